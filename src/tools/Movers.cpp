// Movers: every frame, on game time.
#include "tools/Movers.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/serial/FieldVisitor.h"

namespace Keldrin::Tools {

// Moves, turns and scrolls objects at a steady rate. The rotator and the mover add speed times
// frame time to their transform each frame, while the scroller works its offset out afresh from
// total game time, on the renderer it looked up in Awake.
void RotateObject::Visit(engine::FieldVisitor& v) { v("rotationSpeed", rotationSpeed); }

void RotateObject::Update() { transform().Rotate(rotationSpeed * engine::Time::deltaTime(), engine::Space::Self); }

void TranslateObject::Visit(engine::FieldVisitor& v) { v("speed", speed); }

void TranslateObject::Update() { transform().Translate(engine::math::kForward * (speed * engine::Time::deltaTime())); }

void UVScroller::Visit(engine::FieldVisitor& fv) { fv("scrollSpeed", scrollSpeed)("u", u)("v", v); }

void UVScroller::Awake() { _rend.Reset(GetComponent<engine::MeshRenderer>()); }

void UVScroller::Update() {
    engine::MeshRenderer* rend = _rend.Get();
    if (!rend || (!u && !v)) return;
    // fmod keeps the sign, as the offset of a texture scrolling backwards should.
    const float o = static_cast<float>(std::fmod(engine::Time::time() * scrollSpeed, 1.0));
    // An axis that is off is written as 0, so any offset it had before is lost once the other axis
    // scrolls.
    rend->material().mainTextureOffset = {u ? o : 0.0f, v ? o : 0.0f};
}

} // namespace Keldrin::Tools
