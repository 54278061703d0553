// AmplitudeManager: no behaviour; the component exists so scene data naming it loads.
#include "analytics/AmplitudeManager.h"
