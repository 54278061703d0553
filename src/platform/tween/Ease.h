// Ease: the standard easing curves, mapping a tween's linear progress 0..1 to its shaped progress.
#pragma once
#include <string>

namespace engine {

class FieldVisitor;

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// What a tween uses when nobody chose a curve.
constexpr Ease kDefaultEase = Ease::OutQuad;

// Shaped progress at t (0..1); back and elastic curves leave 0..1 on the way.
float EvaluateEase(Ease ease, float t);

const char* EaseName(Ease ease);
// False for an unknown name (ease is left as it was).
bool ParseEase(const std::string& name, Ease& ease);

// Scene-data field holding a curve by name ("OutQuad"), for every component with an ease field.
void VisitEase(FieldVisitor& v, const char* field, Ease& ease);

} // namespace engine
