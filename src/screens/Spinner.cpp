// Spinner: segment under the needle, label scale easing, the claim button's amount.
#include "screens/Spinner.h"

#include "flow/GlobalPrefs.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"
#include "screens/CurrencyConverter.h"

void Spinner::Segment::Visit(engine::FieldVisitor& v) {
    v("name", name)("segmentText", segmentText)("multiplier", multiplier)("minZ", minZ)("maxZ", maxZ);
}

void Spinner::Visit(engine::FieldVisitor& v) {
    v("needle", needle)("multiplierText", multiplierText)("targetScale", targetScale)("scaleSpeed", scaleSpeed);
    v("segments", segments);
}

// A new showing may come with a new reward: the label is read afresh.
void Spinner::OnEnable() { shownMultiplier_ = shownReward_ = -1; }

void Spinner::Update() {
    engine::Transform* n = needle.Get();
    if (!n) return;
    const float z = n->localRotation().z;
    const float step = engine::math::Clamp01(scaleSpeed * engine::Time::deltaTime());
    for (const Segment& s : segments) {
        const bool under = z >= s.minZ && z <= s.maxZ;
        if (under) SetMultiplier(s.multiplier);
        engine::Transform* label = s.segmentText.Get();
        if (!label) continue;
        const float goal = under ? targetScale : 1.0f;
        const engine::Vector3 old = label->localScale();
        label->SetLocalScale(old + (engine::Vector3(goal) - old) * step);
    }
}

void Spinner::SetMultiplier(int multiplier) {
    currentMultiplier = multiplier;
    engine::Text* label = multiplierText.Get();
    if (!label) return;
    // The label changes only with the segment (or a new reward): no text work in the frames between.
    const int reward = shownMultiplier_ == multiplier ? shownReward_ : Keldrin::Tools::GlobalPrefs::TotalLevelReward();
    if (multiplier == shownMultiplier_ && reward == shownReward_) return;
    shownMultiplier_ = multiplier;
    shownReward_ = reward;
    char buf[48];
    const float amount = static_cast<float>(multiplier) * static_cast<float>(reward);
    label->SetText(
        std::string(buf, CurrencyConverter::Format(amount, CurrencyConverter::Icon::After, buf, sizeof buf)));
}
