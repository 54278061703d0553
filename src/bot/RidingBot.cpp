// RidingBot: finger down, drags as the joystick reports them, and the screens' buttons pressed through the
// interface automation, as a finger would: seeded answers to the boss prompt and the bonus offer, Next or the
// claim button after a completion, revive or Retry after a crash.
#include "bot/RidingBot.h"

#include <algorithm>
#include <cmath>

#include "bot/RateUsBot.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/AdOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiAutomation.h"
#include "rider/BicycleController.h"
#include "skins/SkinShopItem.h"

using engine::Vector3;

namespace {
constexpr float kRadToDeg = 57.2957795f;
constexpr float kHazardReach = 38; // how far ahead obstacles are looked at
// An obstacle just passed still blocks its lane for this distance, so the bot does not swing back
// into it while alongside.
constexpr float kHazardBehind = 3;

// Steering and road distances are measured on the ground plane, so slopes and jumps do not change
// them.
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
} // namespace

// The object outlives scene loads, which lets its subscriptions, counters and random streams run
// on from level to level.
RidingBot& RidingBot::Attach(uint64_t seed) {
    engine::GameObject& go = engine::GameObject::Create("RidingBot");
    engine::Scenes().DontDestroyOnLoad(go);
    RidingBot& bot = go.AddComponent<RidingBot>();
    bot.SetSeed(seed);
    go.AddComponent<RateUsBot>().SetSeed(seed); // answers the rate-us panel and the store's sheet
    return bot;
}

void RidingBot::Visit(engine::FieldVisitor& v) {
    v("startDelay", startDelay)("nextDelay", nextDelay)("retryDelay", retryDelay)("answerDelay", answerDelay);
    v("lookAhead", lookAhead)("steerGain", steerGain)("laneWidth", laneWidth)("moveOn", moveOn);
    v("bossAcceptChance", bossAcceptChance)("bonusAcceptChance", bonusAcceptChance)("claimChance", claimChance);
    v("reviveChance", reviveChance)("giveUpSeconds", giveUpSeconds)("crashChance", crashChance);
    v("offerAcceptChance", offerAcceptChance)("shopVisitChance", shopVisitChance)("shopAdChance", shopAdChance);
}

// The three load events share one handler, so each kind of level resets the bot the same way.
// Every pair added here needs its match in OnDisable, or the hub keeps a callback to a bot that is
// disabled or gone.
void RidingBot::OnEnable() {
    EventManager::OnLevelComplete.Subscribe({this, &RidingBot::OnComplete});
    EventManager::OnLevelFailed.Subscribe({this, &RidingBot::OnFailed});
    EventManager::OnLevelLoaded.Subscribe({this, &RidingBot::OnLoaded});
    EventManager::OnBossLevelLoaded.Subscribe({this, &RidingBot::OnLoaded});
    EventManager::OnBonusLevelLoaded.Subscribe({this, &RidingBot::OnLoaded});
    EventManager::OnBossLevelPromptLoaded.Subscribe({this, &RidingBot::OnBossPrompt});
    EventManager::OnShowBonusLevelScreen.Subscribe({this, &RidingBot::OnBonusOffer});
}

void RidingBot::OnDisable() {
    EventManager::OnLevelComplete.Unsubscribe({this, &RidingBot::OnComplete});
    EventManager::OnLevelFailed.Unsubscribe({this, &RidingBot::OnFailed});
    EventManager::OnLevelLoaded.Unsubscribe({this, &RidingBot::OnLoaded});
    EventManager::OnBossLevelLoaded.Unsubscribe({this, &RidingBot::OnLoaded});
    EventManager::OnBonusLevelLoaded.Unsubscribe({this, &RidingBot::OnLoaded});
    EventManager::OnBossLevelPromptLoaded.Unsubscribe({this, &RidingBot::OnBossPrompt});
    EventManager::OnShowBonusLevelScreen.Unsubscribe({this, &RidingBot::OnBonusOffer});
}

// Update carries the bot from Searching through Waiting to Riding. The event handlers move it out
// of that path: a completion or a crash to Finished, an offer to Answering, and a load back to
// Searching.
void RidingBot::Update() {
    switch (phase_) {
    case Phase::Searching:
        if (FindBike()) {
            ReadTrack();
            waited_ = 0;
            // A new attempt (a load, not a revive) may hold a mistake somewhere in its middle.
            crashAt_ = -1;
            // Only OnLoaded clears this flag. A search after a revive therefore skips the draw and
            // leaves crashAt_ at -1, so the revived ride has no planned mistake.
            if (!attemptDrawn_) {
                attemptDrawn_ = true;
                // The draw stands last, so crashRng_ does not advance when mistakes are off,
                // during the warm-up or without a centre-line.
                if (crashChance > 0 && completions_ >= warmUpLevels && !chainAlong_.empty() &&
                    DrawFrom(crashRng_, crashChance)) {
                    // Called for the number alone; the chance of 1 plays no part because the
                    // result is dropped.
                    double where = 0;
                    DrawFrom(crashRng_, 1, &where);
                    // The mistake falls between 30% and 65% of the road's length. On 400 m, a draw
                    // of 0.5 gives 400 * 0.475 = 190 m.
                    crashAt_ = chainAlong_.back() * static_cast<float>(0.3 + 0.35 * where);
                    engine::Log::Debug("bot", "this attempt goes wrong " + std::to_string(static_cast<int>(crashAt_)) +
                                                  " m down the road, " + std::to_string(hazards_.size()) +
                                                  " obstacles");
                }
            }
            // A bicycle already riding (a revived one) needs no first touch.
            phase_ = bike_->isActiveAndEnabled() ? Phase::Riding : Phase::Waiting;
        }
        break;
    case Phase::Waiting:
        waited_ += engine::Time::unscaledDeltaTime();
        // The wait keeps counting while beforeRide_ is set, so after a long shop visit the first
        // touch follows as soon as the flag clears.
        if (waited_ >= startDelay && !beforeRide_) Touch();
        break;
    case Phase::Riding:
        if (!bike_ || bike_->isDead() || !bike_->gameObject().activeInHierarchy()) {
            phase_ = Phase::Searching; // a revive brings a new bicycle
            bike_.Reset();
            break;
        }
        Steer();
        break;
    case Phase::Answering: // the game is paused under an offer
    case Phase::Finished:
        break;
    }
}

// Dead and stopped bicycles are passed over, so a wreck still in the world is not taken for the
// revived one. Finding none is no error: Update stays in Searching and asks again next frame.
bool RidingBot::FindBike() {
    std::vector<BicycleController*> bikes;
    engine::World::Current().FindObjectsOfType<BicycleController>(bikes);
    for (BicycleController* b : bikes)
        if (!b->isDead() && !b->hasBikeStopped()) {
            bike_.Reset(b);
            return true;
        }
    return false;
}

// The centre-line: the children of the level's "Waypoints" object, and the obstacles along it.
void RidingBot::ReadTrack() {
    // Everything read from the previous level or attempt goes first, since the early return below
    // must not leave old obstacles or an old segment behind.
    chain_.clear();
    chainAlong_.clear();
    hazards_.clear();
    segment_ = 0;
    lane_ = 0;
    engine::Scene* scene = bike_->gameObject().scene();
    if (scene)
        for (engine::GameObject* root : scene->rootObjects()) {
            // The order of the children is taken as the order of the road, and only the first root
            // with this name is read.
            if (root->name() != "Waypoints") continue;
            for (engine::Transform* t : root->transform().children())
                chain_.push_back(t->position());
            break;
        }
    // chainAlong_ holds the flat distance from the first point to each point: segments of 10 and
    // 15 give 0, 10, 25. It stays the same size as chain_, which the lookups by segment rely on.
    float along = 0;
    for (size_t i = 0; i < chain_.size(); ++i) {
        if (i > 0) along += glm::length(Flat(chain_[i] - chain_[i - 1]));
        chainAlong_.push_back(along);
    }
    // Project and PointAt both read a point and its successor, so they need at least two points.
    // Steer makes the same test before calling them.
    if (chain_.size() < 2) {
        engine::Log::Warning("bot", "no centre-line in this level; riding straight");
        return;
    }
    int seg = 0;
    Project(bike_->transform().position(), seg, along, lane_);
    segment_ = seg;
    // Project wrote the bicycle's sideways offset into lane_, which served only as a place to put
    // it; the ride begins aiming at the centre-line.
    lane_ = 0;
    for (engine::GameObject* o : engine::World::Current().FindGameObjectsWithTag("Obstacle")) {
        // The tag search covers the whole world, so obstacles of other loaded scenes are dropped
        // here.
        if (o->scene() != scene) continue;
        // Obstacles lie anywhere along the chain: take the nearest segment of all.
        Vector3 p = o->transform().position();
        float best = 1e30f, a = 0, lat = 0;
        for (int i = 0; i + 1 < static_cast<int>(chain_.size()); ++i) {
            Vector3 s0 = Flat(chain_[static_cast<size_t>(i)]), ab = Flat(chain_[static_cast<size_t>(i) + 1]) - s0;
            float len2 = glm::dot(ab, ab);
            float t = len2 > 1e-6f ? std::clamp(glm::dot(Flat(p) - s0, ab) / len2, 0.0f, 1.0f) : 0;
            // The height difference is added so that a road crossing above another does not catch
            // its obstacles. A segment 1 away on the flat but 10 higher scores 11 and loses to one
            // 3 away at the obstacle's own height.
            float d = glm::length(Flat(p) - (s0 + ab * t)) + std::abs(p.y - chain_[static_cast<size_t>(i)].y);
            if (d >= best) continue;
            best = d;
            float len = std::sqrt(len2);
            Vector3 dir = len > 1e-6f ? ab / len : Vector3(0, 0, 1);
            a = chainAlong_[static_cast<size_t>(i)] + len * t;
            // The vector points to the right of the road: heading along +z it is +x. Lateral
            // values are therefore positive on the right, the same sign as in Project and lane_.
            lat = glm::dot(Flat(p) - s0, Vector3(dir.z, 0, -dir.x));
        }
        hazards_.push_back({a, lat});
    }
}

// The press comes before the drag, as from a real finger. The zero drag and lastDx_ agree, so
// Steer's first comparison starts from what was last sent.
void RidingBot::Touch() {
    EventManager::DoFirePointerDown();
    EventManager::DoFirePointerDrag({0, 0});
    lastDx_ = 0;
    phase_ = Phase::Riding;
}

// segment is both the hint and the result: the search starts around the value passed in and writes
// back the segment found. Callers must keep it between frames, and chain_ must hold at least two
// points.
void RidingBot::Project(const Vector3& p, int& segment, float& along, float& lateral) const {
    int n = static_cast<int>(chain_.size());
    int best = std::clamp(segment, 0, n - 2);
    float bestD = 1e30f, bestT = 0;
    // A short window forward (and one back), so a jump's projection does not skip ahead.
    for (int i = std::max(0, segment - 1); i <= std::min(n - 2, segment + 4); ++i) {
        Vector3 a = Flat(chain_[static_cast<size_t>(i)]), b = Flat(chain_[static_cast<size_t>(i) + 1]);
        Vector3 ab = b - a;
        float len2 = glm::dot(ab, ab);
        // t stays unclamped for the result while tc, held to the segment, is used to compare
        // distances. Past the end of the road the distance goes on growing: a last segment of
        // length 10 starting at 90, with t 1.3, gives 103.
        float t = len2 > 1e-6f ? glm::dot(Flat(p) - a, ab) / len2 : 0;
        float tc = std::clamp(t, 0.0f, 1.0f);
        float d = glm::length(Flat(p) - (a + ab * tc));
        // Two segments meeting at a corner can be equally near. The small margin keeps the earlier
        // one, so rounding does not make the choice flicker.
        if (d < bestD - 1e-4f) bestD = d, best = i, bestT = t;
    }
    segment = best;
    Vector3 a = Flat(chain_[static_cast<size_t>(best)]), b = Flat(chain_[static_cast<size_t>(best) + 1]);
    float len = glm::length(b - a);
    // Behind the segment's start the distance is held at that start, so a bicycle placed before
    // the first point reads 0 and not a negative value.
    along = chainAlong_[static_cast<size_t>(best)] + len * std::max(bestT, 0.0f);
    Vector3 dir = len > 1e-6f ? (b - a) / len : Vector3(0, 0, 1);
    Vector3 right(dir.z, 0, -dir.x);
    lateral = glm::dot(Flat(p) - a, right);
}

// Needs two points or more. With chainAlong_ 0, 10, 25, a distance of 16 lies in the second
// segment at t = 6 / 15 = 0.4. The walk stops at the last segment, so 31 gives t = 1.4, a point
// straight on past the end. This keeps a target ahead of the bicycle at the finish.
Vector3 RidingBot::PointAt(float along, Vector3* right) const {
    size_t n = chain_.size();
    size_t i = 0;
    while (i + 2 < n && chainAlong_[i + 1] < along)
        ++i;
    float len = chainAlong_[i + 1] - chainAlong_[i];
    float t = len > 1e-6f ? (along - chainAlong_[i]) / len : 0;
    Vector3 a = chain_[i], b = chain_[i + 1];
    Vector3 dir = Flat(b - a);
    float dl = glm::length(dir);
    dir = dl > 1e-6f ? dir / dl : Vector3(0, 0, 1);
    if (right) *right = Vector3(dir.z, 0, -dir.x);
    return a + (b - a) * t;
}

// The lane (-1, 0, +1 times laneWidth) clear of the obstacles ahead, preferring the current one.
float RidingBot::ChooseLane(float along, float lateral) const {
    // Obstacles stand in lanes; dodge into the lanes they use, not further out towards the walls.
    float step = laneWidth;
    // An obstacle within 1 of the centre says nothing about lane width and is ignored. Among the
    // others the last in the list sets the step; with none, laneWidth stands.
    for (const Hazard& h : hazards_)
        if (std::abs(h.lateral) > 1) step = std::abs(h.lateral);
    float best = lane_, bestCost = 1e30f;
    for (int k = -1; k <= 1; ++k) {
        float lane = step * static_cast<float>(k);
        // These small costs only settle choices between clear lanes: keep the lane, stay near the
        // present position, stay near the centre. With a step of 3, from the centre, a side lane
        // costs 0.45 + 0.15 + 0.06 = 0.66.
        float cost = 0.15f * std::abs(lane - lane_) + 0.05f * std::abs(lane - lateral) + 0.02f * std::abs(lane);
        for (const Hazard& h : hazards_) {
            float ahead = h.along - along;
            if (ahead < -kHazardBehind || ahead > kHazardReach) continue;
            // An obstacle 19 ahead adds 100 / 20 = 5, far above the 0.66 of a lane change, so the
            // bot dodges. Nearer ones weigh more, so with all lanes blocked the one with more room
            // tends to win. The max keeps the divisor at 1 or above for obstacles alongside or
            // just behind.
            if (std::abs(lane - h.lateral) < 2.0f) cost += 100.0f / (1.0f + std::max(ahead, 0.0f));
        }
        // The strict comparison lets the first of two equal lanes win, and the loop begins at the
        // left.
        if (cost < bestCost) bestCost = cost, best = lane;
    }
    return best;
}

void RidingBot::Steer() {
    float dx = 0;
    const engine::Transform& t = bike_->transform();
    if (chain_.size() >= 2) {
        float along = 0, lateral = 0;
        // Passing segment_ itself moves the search window along with the bicycle from frame to
        // frame.
        Project(t.position(), segment_, along, lateral);
        along_ = along;
        lane_ = ChooseLane(along, lateral);
        // A negative crashAt_ means no mistake is planned. Once past the mark the test holds on
        // every later frame, so the bot keeps aiming wrong until the attempt ends.
        if (crashAt_ >= 0 && along >= crashAt_) {
            // The mistake: into the next obstacle ahead, or hard over off the road when there is none.
            const Hazard* next = nullptr;
            // hazards_ is in the order the tag search gave, not sorted by distance, so the whole
            // list is scanned for the nearest one more than 2 ahead.
            for (const Hazard& h : hazards_)
                if (h.along > along + 2 && (!next || h.along < next->along)) next = &h;
            if (!next) {
                // The full drag is sent once and then held. Returning before the normal steering
                // keeps the road ahead from pulling the bicycle back.
                if (lastDx_ != 1) {
                    lastDx_ = 1;
                    EventManager::DoFirePointerDrag({1, 0});
                }
                return;
            }
            lane_ = next->lateral;
        }
        Vector3 right(1, 0, 0);
        // The right vector is taken at the target point, not at the bicycle, so in a bend the lane
        // offset is square to the road where the bicycle is heading.
        Vector3 ahead = PointAt(along + lookAhead, &right);
        ahead += right * lane_;
        Vector3 f = Flat(t.forward()), d = Flat(ahead - t.position());
        // A vector of nearly no length has no direction to normalise; dx then stays 0 and the bot
        // steers straight.
        if (glm::length(f) > 1e-4f && glm::length(d) > 1e-4f) {
            f = glm::normalize(f);
            d = glm::normalize(d);
            // Facing +z with the target towards +x, the first argument is 1 and the angle +90. The
            // gain turns degrees into joystick travel: with a steerGain of 0.05, 10 degrees give
            // 0.5, and 20 or more give full lock.
            float err = std::atan2(f.z * d.x - f.x * d.z, glm::dot(f, d)) * kRadToDeg; // + is to the right
            dx = std::clamp(err * steerGain, -1.0f, 1.0f);
        }
    }
    // The joystick reports only when the finger moves.
    if (std::abs(dx - lastDx_) > 0.01f || (dx == 0 && lastDx_ != 0)) {
        // A return to exactly 0 is sent even when the change is tiny: 0.008 to 0 is below the 0.01
        // threshold but still centres the stick.
        lastDx_ = dx;
        EventManager::DoFirePointerDrag({dx, 0});
    }
}

void RidingBot::OnComplete(bool canShowCompleteScreen) {
    ++completions_;
    phase_ = Phase::Finished;
    // Without the complete screen the boss prompt is on its way: it gets an answer, not a Next.
    if (moveOn && canShowCompleteScreen) StartRoutine(LeaveComplete(nextDelay));
}

// The count rises before LeaveFail starts, so its copy includes this crash and only a later crash
// makes the two differ.
void RidingBot::OnFailed() {
    ++failures_;
    phase_ = Phase::Finished;
    if (moveOn) StartRoutine(LeaveFail());
}

void RidingBot::OnLoaded() {
    // The new ticket makes the waiting routines of the previous level stale. It must change before
    // BeforeRide starts, because that routine takes its own copy.
    ++ticket_;
    attemptDrawn_ = false;
    bike_.Reset();
    phase_ = Phase::Searching;
    // This holds back the first touch until BeforeRide clears it. With moveOn off that routine is
    // not started, so the flag has to stay false or the ride would not begin.
    beforeRide_ = moveOn;
    if (moveOn) StartRoutine(BeforeRide());
}

void RidingBot::OnBossPrompt() {
    if (!moveOn) return;
    // The answer is drawn as the prompt opens, before any waiting, so the delay has no effect on
    // which draw it gets.
    StartRoutine(AnswerBossPrompt(Draw(bossAcceptChance)));
}

void RidingBot::OnBonusOffer() {
    if (phase_ == Phase::Answering) return; // one answer per open offer
    // Skipping the offer restores this phase. Without the guard above, a second event would store
    // Answering here and the skip would leave the bot not steering.
    resumePhase_ = phase_;
    phase_ = Phase::Answering;
    // During the warm-up the offer is skipped without a draw, so the later answers keep their seeds.
    const bool warmingUp = crashChance > 0 && completions_ < warmUpLevels;
    const bool accept = !warmingUp && Draw(bonusAcceptChance);
    StartRoutine(AnswerBonusOffer(accept));
}

// splitmix64: the bot's own stream, so its choices leave the game's shared generator untouched.
bool RidingBot::Draw(float chance) { return DrawFrom(rng_, chance); }

// Each call advances the given state by one step whatever the chance, so adding or dropping a call
// shifts all later answers of that stream.
bool RidingBot::DrawFrom(uint64_t& state, float chance, double* value) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 53 bits become a fraction from 0 up to but not including 1; a z of 2^63 gives 0.5. A
    // chance of 0 therefore fails each time and a chance of 1 succeeds each time.
    const double u = static_cast<double>(z >> 11) * 0x1.0p-53;
    if (value) *value = u;
    return u < static_cast<double>(chance);
}

// A missing button, one that is not interactable yet and a press that does not land all return
// false, so callers can simply try again each frame.
bool RidingBot::TryPress(const char* path) {
    engine::GameObject* o = engine::UiAutomation::Find(path);
    if (!o) return false;
    auto* button = o->GetComponent<engine::Button>();
    if (!button || !button->IsInteractable()) return false;
    return static_cast<bool>(engine::UiAutomation::Press(*o));
}

// Tells only that the object is found, not that it can be pressed. The routines use it to notice a
// screen going away.
bool RidingBot::Shown(const char* path) const { return engine::UiAutomation::Find(path) != nullptr; }

namespace {
// The screens come up while game time may be paused or slowed, so the time limits run on the
// unscaled clock.
double RealNow() { return engine::Time::unscaledTime(); }
} // namespace

// Next at once, or the claim button (a rewarded ad) once it has faded in; Next after all when the claim
// leads nowhere.
engine::Routine RidingBot::LeaveComplete(float delay) {
    // A routine outlives the moment it was started for. Its copy of the ticket is checked after
    // each wait, so it does not press buttons that belong to a later level.
    const int ticket = ticket_;
    co_await engine::WaitForRealSeconds(delay);
    if (Stale(ticket)) co_return;
    // The claim is offered from a level on (and in bonus levels): only then is there a choice to draw.
    if (Shown(kClaimButton) && Draw(claimChance)) {
        bool claimed = false;
        const double start = RealNow();
        // The press is retried each frame for up to 8 seconds. On a timeout claimed stays false
        // and the routine goes on to Next.
        while (!Stale(ticket) && !(claimed = TryPress(kClaimButton)) && RealNow() - start < 8)
            co_await engine::NextFrame();
        if (Stale(ticket)) co_return;
        if (claimed) {
            ++claims_;
            engine::Log::Info("bot", "complete screen: claim");
            const double asked = RealNow();
            // A claim that works ends in a new load, which makes the ticket stale. Reaching the
            // time limit is what shows that it failed.
            while (!Stale(ticket) && RealNow() - asked < giveUpSeconds)
                co_await engine::NextFrame();
            if (Stale(ticket)) co_return;
            engine::Log::Info("bot", "the claim led nowhere; Next");
        }
    }
    const double start = RealNow();
    while (!Stale(ticket) && !TryPress(kNextButton)) {
        if (RealNow() - start > giveUpSeconds) {
            engine::Log::Warning("bot", "no Next button to press");
            co_return;
        }
        co_await engine::NextFrame();
    }
    // The loop also ends when another level loads, and then no press of Next may be reported.
    if (!Stale(ticket)) engine::Log::Info("bot", "complete screen: next");
}

// Revive (free once per completed level, else an ad) or Retry; Retry after all when the revive does not come.
engine::Routine RidingBot::LeaveFail() {
    const int ticket = ticket_;
    // A revive loads no level, so the ticket cannot tell one crash from the next within an
    // attempt. The failure count does, and a routine left from an earlier crash stops here.
    const int fails = failures_;
    co_await engine::WaitForRealSeconds(retryDelay);
    if (Stale(ticket) || fails != failures_) co_return;
    if (Draw(reviveChance)) {
        bool pressed = false;
        const double start = RealNow();
        while (!Stale(ticket) && !(pressed = TryPress(kReviveButton)) && RealNow() - start < 5)
            co_await engine::NextFrame();
        if (pressed) {
            ++revives_;
            engine::Log::Info("bot", "fail screen: revive");
            const double asked = RealNow();
            // The revive button going away is the sign that the revive came; if it is still there
            // at the time limit, the routine falls back to Retry.
            while (!Stale(ticket) && Shown(kReviveButton) && RealNow() - asked < giveUpSeconds)
                co_await engine::NextFrame();
            if (Stale(ticket) || !Shown(kReviveButton) || fails != failures_) co_return; // riding again
            engine::Log::Info("bot", "the revive did not come; Retry");
        }
    }
    const double start = RealNow();
    while (!Stale(ticket) && !TryPress(kRetryButton)) {
        if (RealNow() - start > giveUpSeconds) {
            engine::Log::Warning("bot", "no Retry button to press");
            co_return;
        }
        co_await engine::NextFrame();
    }
    if (!Stale(ticket)) {
        ++retries_;
        engine::Log::Info("bot", "fail screen: retry");
    }
}

// The prompt's two buttons; declined, the complete screen comes back and is left as after any level.
engine::Routine RidingBot::AnswerBossPrompt(bool accept) {
    const int ticket = ticket_;
    co_await engine::WaitForRealSeconds(answerDelay);
    if (Stale(ticket)) co_return;
    const char* path = accept ? kPlayBossButton : kNoThanksBossButton;
    const double start = RealNow();
    while (!Stale(ticket) && !TryPress(path)) {
        if (RealNow() - start > giveUpSeconds) {
            engine::Log::Warning("bot", "no boss prompt to answer");
            co_return;
        }
        co_await engine::NextFrame();
    }
    if (Stale(ticket)) co_return;
    // The answer is recorded only once the press has landed, so a prompt that timed out leaves it
    // unchanged.
    bossAnswer_ = accept ? Answer::Accepted : Answer::Declined;
    engine::Log::Info("bot", accept ? "boss prompt: play" : "boss prompt: no thanks");
    // OnComplete started no routine when the prompt replaced the complete screen, so the way to
    // Next has to be started here.
    if (!accept) StartRoutine(LeaveComplete(nextDelay));
}

// The offer's two buttons (both resume the game the gate paused); Skip after all when the bonus level does
// not come (its ad was not there).
engine::Routine RidingBot::AnswerBonusOffer(bool accept) {
    const int ticket = ticket_;
    co_await engine::WaitForRealSeconds(answerDelay);
    if (Stale(ticket)) co_return;
    bool skip = !accept;
    if (accept) {
        const double start = RealNow();
        bool pressed = false;
        while (!Stale(ticket) && !(pressed = TryPress(kPlayBonusButton)) && RealNow() - start < 5)
            co_await engine::NextFrame();
        if (Stale(ticket)) co_return;
        if (pressed) {
            bonusAnswer_ = Answer::Accepted;
            engine::Log::Info("bot", "bonus offer: play");
            // Taken after the press, so a crash during the wait shows as a difference and the
            // routine leaves that screen to LeaveFail.
            const int fails = failures_;
            const double asked = RealNow();
            while (!Stale(ticket) && Shown(kPlayBonusButton) && RealNow() - asked < giveUpSeconds)
                co_await engine::NextFrame();
            // Loading the bonus level, or a crash has taken over.
            if (Stale(ticket) || !Shown(kPlayBonusButton) || fails != failures_) co_return;
            engine::Log::Info("bot", "the bonus level did not come; skip");
        }
        // Reached both when the play button could not be pressed and when the bonus level did not
        // come; either way the offer must be closed for the ride to go on.
        skip = true;
    }
    if (!skip) co_return;
    const double start = RealNow();
    while (!Stale(ticket) && !TryPress(kSkipBonusButton)) {
        if (RealNow() - start > giveUpSeconds) {
            engine::Log::Warning("bot", "no bonus offer to skip");
            co_return;
        }
        co_await engine::NextFrame();
    }
    if (Stale(ticket)) co_return;
    if (!accept) bonusAnswer_ = Answer::Declined;
    engine::Log::Info("bot", "bonus offer: skip");
    // A crash during the wait has already set Finished, and that phase must not be overwritten
    // with the stored one.
    if (phase_ == Phase::Answering) phase_ = resumePhase_;
}

// ---- before the ride: the skin offer and the shop -------------------------------------------------

namespace {
// These words build both the tab and the page paths, so index 0 gives Tabs/TabCycle and
// Pages/PageCycle. VisitShop draws an index from 0 to 3, which must match the number of entries.
constexpr const char* kKinds[] = {"Cycle", "Glove", "Helmet", "SpeedMeter"};

std::string PagePath(int kind, const char* what) { return std::string("Pages/Page") + kKinds[kind] + "/" + what; }

bool FullScreenAdUp() { return engine::AdOverlay::Instance().FullScreenShowing(); }
} // namespace

// While this runs, beforeRide_ keeps Update from touching the screen. Each way out either clears
// the flag or finds the ticket stale, in which case the flag belongs to the newer load's routine.
engine::Routine RidingBot::BeforeRide() {
    const int ticket = ticket_;
    co_await engine::NextFrame(); // the offer opens at the same load
    if (Stale(ticket)) co_return;
    const bool offer = Shown(kOfferPanel);
    // The draw comes from the shop's own stream, and only when the shop button is there, so shop
    // visits do not shift the boss, bonus, claim or revive answers.
    const bool shop = Shown(kShopButton) && DrawFrom(shopRng_, shopVisitChance);
    if (!offer && !shop) {
        beforeRide_ = false; // nothing in the way: the ride starts as it always did
        co_return;
    }
    co_await engine::WaitForRealSeconds(answerDelay);
    if (Stale(ticket)) co_return;
    if (offer && Shown(kOfferPanel)) {
        const bool take = DrawFrom(shopRng_, offerAcceptChance);
        const char* path = take ? kGetOfferButton : kNoThanksOfferButton;
        const double start = RealNow();
        bool pressed = false;
        while (!Stale(ticket) && Shown(kOfferPanel) && !(pressed = TryPress(path)) && RealNow() - start < giveUpSeconds)
            co_await engine::NextFrame();
        if (Stale(ticket)) co_return;
        if (pressed) {
            engine::Log::Info("bot", take ? "skin offer: take it" : "skin offer: no thanks");
            if (take) {
                ++offersTaken_;
                // The ad comes up over the level and goes when the player (the overlay) closes it.
                const double asked = RealNow();
                // The ad gets 2 seconds to appear before its closing is waited for; otherwise the
                // second loop would end at once, before the ad was up.
                while (!Stale(ticket) && RealNow() - asked < 2 && !FullScreenAdUp())
                    co_await engine::NextFrame();
                while (!Stale(ticket) && FullScreenAdUp() && RealNow() - asked < giveUpSeconds)
                    co_await engine::NextFrame();
                co_await engine::WaitForRealSeconds(1.0);
                if (Stale(ticket)) co_return;
            }
        }
    }
    // The shop is awaited, so the first touch stays blocked until the visit is over.
    if (shop && !Stale(ticket)) co_await VisitShop(ticket);
    if (!Stale(ticket)) beforeRide_ = false;
}

engine::Routine RidingBot::VisitShop(int ticket) {
    if (!TryPress(kShopButton)) co_return;
    ++shopVisits_;
    co_await engine::WaitForRealSeconds(0.6);
    double u = 0;
    DrawFrom(shopRng_, 1, &u);
    // A draw of 0.6 gives 2.4, cut to 2, the Helmet page. The min keeps the index inside the
    // table.
    const int kind = std::min(3, static_cast<int>(u * 4));
    const std::string tab = std::string("Tabs/Tab") + kKinds[kind];
    // A tab takes the tap itself (it has no button).
    for (int i = 0; i < 30 && !Stale(ticket) && !engine::UiAutomation::Press(tab); ++i)
        co_await engine::NextFrame();
    co_await engine::WaitForRealSeconds(0.5);
    if (Stale(ticket)) co_return;
    engine::Log::Info("bot", std::string("shop: the ") + kKinds[kind] + " page");

    std::vector<SkinShopItem*> cards;
    if (engine::GameObject* content = engine::UiAutomation::Find(PagePath(kind, "Cards/Content")))
        for (engine::Transform* t : content->transform().children())
            if (auto* card = t->gameObject().GetComponent<SkinShopItem>(); card && card->skin) cards.push_back(card);
    const int cash = Keldrin::Tools::GlobalPrefs::TotalCash();
    SkinShopItem* buy = nullptr;
    // The first locked card within the cash is bought, in row order and not by price: with 500
    // coins and prices of 800, 400 and 300, the one at 400.
    for (SkinShopItem* card : cards)
        if (!card->IsUnlocked() && card->skin->skinPrice <= cash) {
            buy = card;
            break;
        }
    bool withAd = false;
    // The ad is considered only when nothing is affordable, and only then is a number drawn for
    // it.
    if (!buy && DrawFrom(shopRng_, shopAdChance))
        for (SkinShopItem* card : cards)
            if (!card->IsUnlocked()) {
                buy = card;
                withAd = true;
                break;
            }
    if (buy) {
        // The card may be destroyed during the waits below. The reference shows that, and the key
        // and price are copied now so the log does not need the card.
        engine::Ref<SkinShopItem> item(buy);
        const std::string key = buy->skin->prefKey;
        const int price = buy->skin->skinPrice;
        bool pressed = false;
        // Pressing the card selects it; the page's own button then makes the purchase, so it is
        // tried only when the card was really pressed.
        co_await PressCard(&buy->gameObject(), ticket, &pressed);
        co_await engine::WaitForRealSeconds(0.4);
        const std::string button = PagePath(kind, withAd ? "AdButton" : "CashButton");
        if (pressed && !Stale(ticket) && TryPress(button.c_str())) {
            if (withAd) {
                const double asked = RealNow();
                while (!Stale(ticket) && item && !item->IsUnlocked() && RealNow() - asked < giveUpSeconds)
                    co_await engine::NextFrame();
                co_await engine::WaitForRealSeconds(1.0);
            } else {
                co_await engine::NextFrame();
            }
            if (Stale(ticket)) co_return;
            // A press alone does not count as a purchase: the card has to be unlocked afterwards.
            if (item && item->IsUnlocked()) {
                ++purchases_;
                engine::Log::Info("bot", "shop: " + key +
                                             (withAd ? " for an ad" : " for " + std::to_string(price) + " coins"));
            } else {
                engine::Log::Info("bot", "shop: " + key + " did not come");
            }
        }
    } else {
        // Nothing to buy here: wear another of the unlocked ones now and then.
        std::vector<SkinShopItem*> owned;
        for (SkinShopItem* card : cards)
            if (card->IsUnlocked()) owned.push_back(card);
        if (!owned.empty()) {
            DrawFrom(shopRng_, 1, &u);
            // With 3 owned cards a draw of 0.7 gives 2.1, cut to index 2. The min guards the upper
            // end of the list.
            SkinShopItem* wear =
                owned[std::min(owned.size() - 1, static_cast<size_t>(u * static_cast<double>(owned.size())))];
            const std::string key = wear->skin->prefKey;
            bool pressed = false;
            co_await PressCard(&wear->gameObject(), ticket, &pressed);
            if (pressed) engine::Log::Info("bot", "shop: wears " + key);
        }
    }
    co_await engine::WaitForRealSeconds(0.5);
    for (int i = 0; i < 60 && !Stale(ticket) && !TryPress(kShopCloseButton); ++i)
        co_await engine::NextFrame();
    engine::Log::Info("bot", "shop: closed");
}

// The result goes through the caller's variable, which must live until this routine ends;
// VisitShop awaits it, so its local does. It stays false when the card vanishes, the level changes
// or all eight attempts run out.
engine::Routine RidingBot::PressCard(engine::GameObject* card, int ticket, bool* pressed) {
    engine::Ref<engine::GameObject> target(card);
    const float w = static_cast<float>(engine::Application::ScreenWidth());
    for (int attempt = 0; attempt < 8 && target && !Stale(ticket); ++attempt) {
        const engine::Vector2 c = engine::UiAutomation::ScreenCentre(*target);
        const float margin = w * 0.12f;
        // Only a card clear of the row's edges is tapped: on a screen 1000 wide its centre must
        // lie between 120 and 880.
        if (c.x >= margin && c.x <= w - margin) {
            *pressed = static_cast<bool>(engine::UiAutomation::Press(*target));
            co_return;
        }
        // Drag the row so the card comes towards the middle.
        const float dx = std::clamp(c.x - w * 0.5f, -w * 0.6f, w * 0.6f);
        // The drag starts on the card's side and runs towards the other. At width 1000, a card at
        // 950 gives dx 450 and a drag from 800 to 350; one at 1500 is held to 600, from 800 to
        // 200, and needs another attempt.
        const float from = dx > 0 ? w * 0.8f : w * 0.2f;
        engine::UiAutomation::Drag({from, c.y}, {from - dx, c.y}, 12);
        co_await engine::WaitForRealSeconds(0.4);
    }
}
