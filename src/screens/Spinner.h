// Spinner: a swinging needle over multiplier segments; the segment under the needle sets the multiplier the
// claim button offers. The needle's swing is an animation in scene data; the spinner only reads it.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace engine {
class Text;
}

class Spinner : public engine::Behaviour {
    SPOKES_COMPONENT(Spinner)
public:
    struct Segment {
        std::string name;
        engine::Ref<engine::Transform> segmentText;
        int multiplier = 1;
        // Range of the z component of the needle's local rotation quaternion that points at this segment.
        float minZ = 0, maxZ = 0;
        void Visit(engine::FieldVisitor& v);
    };

    engine::Ref<engine::Transform> needle;
    engine::Ref<engine::Text> multiplierText;
    float targetScale = 1.2f;
    float scaleSpeed = 5;
    std::vector<Segment> segments;

    // The multiplier of the segment the needle pointed at last; kept between levels, never reset.
    static int CurrentMultiplier() { return currentMultiplier; }

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Update() override;
    void SetMultiplier(int multiplier);

private:
    static inline int currentMultiplier = 0;
    int shownMultiplier_ = -1, shownReward_ = -1; // what the claim label shows now
};
