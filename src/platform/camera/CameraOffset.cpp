// CameraOffset: the offset is in the camera's axes, after it has turned to its target.
#include "platform/camera/CameraOffset.h"

#include "platform/serial/FieldVisitor.h"

namespace engine {

void CameraOffset::Visit(FieldVisitor& v) { v("offset", offset); }

void CameraOffset::PostPipeline(VirtualCamera&, CameraState& state, float) {
    state.position += state.rotation * offset;
}

} // namespace engine
