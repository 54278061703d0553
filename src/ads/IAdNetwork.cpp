// IAdNetwork: the shared scene field.
#include "ads/IAdNetwork.h"

#include "platform/serial/FieldVisitor.h"

void IAdNetwork::VisitNetwork(engine::FieldVisitor& v) { v("debugLogs", debugLogs); }
