// StartupWaits: one setting read in one place.
#include "startup/StartupWaits.h"

#include "platform/serial/Settings.h"

namespace startup_waits {

bool Skipped() { return engine::Settings::GetBool("startup.skip_waits", false); }
float Seconds(float seconds) { return Skipped() ? 0.0f : seconds; }

} // namespace startup_waits
