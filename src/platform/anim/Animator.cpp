// Animator: state playback, node binding, the IK pass and the two-bone solve per chain.
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Plays one keyframed state at a time on the nodes below an object, then bends limbs towards IK
// goals. Play picks the state and start time; Evaluate advances that time, writes the sampled pose
// and runs the IK pass on top. In that pass the handlers fill in goals_, which the chains then
// read to solve their joints. Nodes are looked up by path and cached in bound_ and chainNodes_.
void IKChain::Visit(FieldVisitor& v) {
    v.Enum("goal", goal,
           {{AvatarIKGoal::LeftFoot, "LeftFoot"},
            {AvatarIKGoal::RightFoot, "RightFoot"},
            {AvatarIKGoal::LeftHand, "LeftHand"},
            {AvatarIKGoal::RightHand, "RightHand"}});
    v("upper", upper)("middle", middle)("end", end);
}

void Animator::Visit(FieldVisitor& v) {
    v("states", states)("defaultState", defaultState)("speed", speed)("ikChains", ikChains);
}

void Animator::Awake() {
    if (current_ < 0 && !defaultState.empty()) Play(defaultState);
}

void Animator::OnEnable() { World::Current().GetSystem<AnimationSystem>().Add(*this); }

void Animator::OnDisable() {
    if (auto* s = World::Current().FindSystem<AnimationSystem>()) s->Remove(*this);
}

void Animator::OnDestroy() { OnDisable(); }

void Animator::AddState(AnimatorState state) {
    states.push_back(std::move(state));
    bound_.clear(); // indices moved: bind again
}

bool Animator::HasState(const std::string& stateName) const {
    return std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == stateName; });
}

// The start time is scaled by the state's length: 0.5 into a 2 second state sets time_ to 1.
// Negative starts become 0. An unknown name leaves the current state playing. The pose itself
// changes at the next Evaluate.
void Animator::Play(const std::string& stateName, float normalizedTime) {
    auto it = std::find_if(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == stateName; });
    if (it == states.end()) {
        Log::Warning("anim", gameObject().Path() + " [Animator]: no state '" + stateName + "'");
        return;
    }
    current_ = static_cast<int>(it - states.begin());
    time_ = std::max(0.0f, normalizedTime) * it->Length();
}

const std::string& Animator::currentState() const {
    static const std::string kNone;
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[static_cast<size_t>(current_)].name
                                                                       : kNone;
}

float Animator::normalizedTime() const {
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) return 0;
    float len = states[static_cast<size_t>(current_)].Length();
    // A zero-length state counts as finished, and the division is avoided.
    return len > 0 ? time_ / len : 1.0f;
}

bool Animator::IsPlaying() const {
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) return false;
    return states[static_cast<size_t>(current_)].loop || normalizedTime() < 1;
}

// ---- IK goals ------------------------------------------------------------------------------

void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& position) {
    goals_[static_cast<size_t>(goal)].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) {
    goals_[static_cast<size_t>(goal)].rotation = rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    // RunIKPass zeroes the weights before the handlers run, so a weight set outside a handler does
    // not reach the solve.
    goals_[static_cast<size_t>(goal)].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[static_cast<size_t>(goal)].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKHintPosition(AvatarIKGoal goal, const Vector3& position, float weight) {
    auto& g = goals_[static_cast<size_t>(goal)];
    g.hint = position;
    g.hintWeight = std::clamp(weight, 0.0f, 1.0f);
}

// Holds the owner's alive token rather than the owner, so RunIKPass can tell that the owner is
// gone without touching it. Handles count up from 1 and are not reused, so a stale one matches
// nothing.
int Animator::AddIKHandler(const Object& owner, IKHandler handler) {
    handlers_.push_back(std::make_shared<Handler>(Handler{nextHandler_, owner.AliveToken(), std::move(handler)}));
    return nextHandler_++;
}

void Animator::RemoveIKHandler(int handle) {
    for (auto& h : handlers_)
        if (h->id == handle) h->removed = true; // erased after any pass that is walking the list
    // Erasing during a pass would shift the entries under RunIKPass's index; there the flag alone
    // stops the handler.
    if (!inPass_) std::erase_if(handlers_, [](const auto& h) { return h->removed; });
}

// ---- evaluation ----------------------------------------------------------------------------

Transform* Animator::Resolve(Bound& b, const std::string& path, const std::string* stateName) {
    // A cached node skips the path search; an empty path means the animator's own node. A failed
    // search sets missing, so later frames return null without searching or logging until the
    // cache is rebuilt.
    if (Transform* t = b.node.Get()) return t;
    if (b.missing) return nullptr;
    Transform* t = path.empty() ? &transform() : transform().Find(path);
    if (!t) {
        b.missing = true;
        std::string what = stateName ? "state '" + *stateName + "' animates" : std::string("an IK chain names");
        Log::Warning("anim", gameObject().Path() + " [Animator]: " + what + " '" + path + "', which is not below it");
        return nullptr;
    }
    b.node.Reset(t);
    return t;
}

void Animator::Evaluate(float deltaTime) {
    // Both speeds multiply: 0.1 s at speed 2 in a state of speed 0.5 adds 0.1. The time is not
    // wrapped here; ApplyPose wraps its own copy.
    if (current_ >= 0 && current_ < static_cast<int>(states.size()))
        time_ += deltaTime * speed * states[static_cast<size_t>(current_)].speed;
    // The pose comes first because the IK solve starts from the joints as the clip left them.
    ApplyPose();
    RunIKPass();
}

void Animator::ApplyPose() {
    if (current_ < 0 || current_ >= static_cast<int>(states.size())) return;
    if (bound_.size() != states.size()) {
        bound_.assign(states.size(), {});
        for (size_t s = 0; s < states.size(); ++s)
            bound_[s].resize(states[s].tracks.size());
    }
    const AnimatorState& st = states[static_cast<size_t>(current_)];
    auto& binds = bound_[static_cast<size_t>(current_)];
    if (binds.size() != st.tracks.size()) binds.assign(st.tracks.size(), {});
    const float len = st.Length();
    float t = time_;
    if (st.loop && len > 0) {
        // With length 2, a time of 5 samples at 1, and -0.5 stays -0.5 after fmod, then becomes
        // 1.5. A zero length is kept out because fmod by 0 is NaN.
        t = std::fmod(time_, len);
        if (t < 0) t += len; // a negative speed runs the loop backwards
    }
    for (size_t i = 0; i < st.tracks.size(); ++i) {
        const AnimationTrack& track = st.tracks[i];
        if (track.keys.empty()) continue;
        Transform* node = Resolve(binds[i], track.node, &st.name);
        if (!node) continue;
        switch (track.property) {
        case TrackProperty::LocalPosition:
            node->SetLocalPosition(SampleVector(track.keys, t, st.interpolation));
            break;
        case TrackProperty::LocalRotation:
            node->SetLocalRotation(SampleRotation(track.keys, t, st.interpolation));
            break;
        case TrackProperty::LocalScale:
            node->SetLocalScale(SampleVector(track.keys, t, st.interpolation));
            break;
        }
    }
}

void Animator::RunIKPass() {
    if (ikChains.empty() && handlers_.empty()) return;
    // Only the weights are reset; positions, rotations and hints keep their last values, without
    // effect until a handler sets a weight.
    for (auto& g : goals_) {
        g.positionWeight = 0;
        g.rotationWeight = 0;
        g.hintWeight = 0;
    }
    // Handlers may add or remove handlers: walk by index, holding each one while it runs.
    inPass_ = true;
    // The count is fixed up front, so a handler added during the pass first runs in the next one.
    for (size_t i = 0, n = handlers_.size(); i < n; ++i) {
        std::shared_ptr<Handler> h = handlers_[i];
        if (!h->removed && *h->alive) h->fn(*this);
    }
    inPass_ = false;
    std::erase_if(handlers_, [](const auto& h) { return h->removed || !*h->alive; });
    if (chainNodes_.size() != ikChains.size()) chainNodes_.assign(ikChains.size(), {});
    for (size_t i = 0; i < ikChains.size(); ++i) {
        const IKChain& c = ikChains[i];
        const TwoBoneGoal& g = goals_[static_cast<size_t>(c.goal)];
        // A chain without position or rotation weight is skipped before its paths are resolved; a
        // hint weight alone moves nothing.
        if (g.positionWeight <= 0 && g.rotationWeight <= 0) continue;
        Transform* upper = Resolve(chainNodes_[i][0], c.upper, nullptr);
        Transform* middle = Resolve(chainNodes_[i][1], c.middle, nullptr);
        Transform* end = Resolve(chainNodes_[i][2], c.end, nullptr);
        if (upper && middle && end) SolveTwoBoneIK(*upper, *middle, *end, g);
    }
}

} // namespace engine
