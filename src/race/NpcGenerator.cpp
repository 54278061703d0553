// NpcGenerator: placing riders, rising speeds, names from the list and cached outfits.
#include "race/NpcGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/render/TextMesh.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"
#include "race/FileReader.h"
#include "race/NPC.h"
#include "race/RaceAuthoring.h"

// Riders are placed along the paths from a template and their followers gathered in npcList; the
// speed, name and outfit passes then walk that list, so they need GenerateNpcs to have filled it.
// GenerateNpcs appends, so RemoveNpcs has to come first when riders are being replaced. Placement,
// speeds and names all draw from engine::Random, so the outcome depends on its state and on the
// order of the calls.
void NpcGenerator::Visit(engine::FieldVisitor& v) {
    v("minOffsetX", minOffsetX)("maxOffsetX", maxOffsetX)("minSpeed", minSpeed)("maxSpeed", maxSpeed);
    v("minDistance", minDistance)("maxDistance", maxDistance)("countPerPath", countPerPath);
    v("npcTemplate", npcTemplate)("paths", paths)("npcList", npcList);
}

void NpcGenerator::RemoveNpcs() {
    // The list refers to followers, so the rider is destroyed through its follower's object; empty
    // references are skipped.
    for (auto& follower : npcList)
        if (follower) engine::DestroyImmediate(follower->gameObject());
    npcList.clear();
}

void NpcGenerator::GenerateNpcs() {
    // Rounded to the nearest whole number; a negative setting becomes 0, and then the loop that
    // divides by count never runs.
    const int count = std::max(0, static_cast<int>(std::lround(countPerPath)));
    const float lo = std::clamp(std::min(minDistance, maxDistance), 0.0f, 1.0f);
    const float hi = std::clamp(std::max(minDistance, maxDistance), 0.0f, 1.0f);
    // Numbering runs on across the paths but restarts at 0 on each call, so riders left from an
    // earlier call would share ids with new ones.
    int made = 0;
    // Ids stay unique in the level file: copies that shared one would share their inner ids too.
    const std::string idStem = (gameObject().id().empty() ? std::string("npcs") : gameObject().id()) + "_rider";
    for (auto& pathRef : paths) {
        engine::SplinePath* path = pathRef.Get();
        if (!path) continue;
        // With the range 0.01..0.5 and 35 riders a slice is 0.014 wide: rider 0 falls in
        // 0.01..0.024, rider 34 in 0.486..0.5.
        for (int i = 0; i < count; ++i) {
            // One rider per equal slice of the range, at a random place inside it: spread out, never bunched.
            const float t =
                lo + (hi - lo) * (static_cast<float>(i) + engine::Random::Value()) / static_cast<float>(count);
            float side = engine::Random::Range(minOffsetX, maxOffsetX);
            // Mirrors about half of the offsets, so with 1..5 the strip within 1 of the path stays
            // free on both sides.
            if (engine::Random::Value() < 0.5f) side = -side;
            std::string error;
            engine::GameObject* rider =
                race_authoring::PlaceTemplate(npcTemplate, transform(), idStem + std::to_string(made), error);
            if (!rider) {
                engine::Log::Error("race", "GenerateNpcs: " + error);
                return;
            }
            engine::SplineFollower* follower = rider->GetComponent<engine::SplineFollower>();
            if (!follower) {
                engine::Log::Error("race", "GenerateNpcs: template '" + npcTemplate.name + "' has no SplineFollower");
                // It has not joined npcList yet, so a later RemoveNpcs could not reach it.
                engine::DestroyImmediate(*rider);
                return;
            }
            rider->SetName("Npc" + std::to_string(made++));
            follower->spline.Reset(path);
            follower->startPercent = t;
            follower->offset = {side, follower->offset.y};
            follower->SetPercent(t); // stands on its start in the saved level
            npcList.emplace_back(follower);
        }
    }
}

void NpcGenerator::AssignSpeeds() {
    for (auto& follower : npcList)
        if (follower) follower->followSpeed = 0;
    float running = 0;
    for (auto& follower : npcList) {
        if (!follower) continue;
        // A running maximum: draws of 6, 5.5 and 8 give speeds of 6, 6 and 8.
        running = std::max(running, engine::Random::Range(minSpeed, maxSpeed));
        follower->followSpeed = running;
    }
}

FileReader* NpcGenerator::NameSource() const {
    if (auto* own = GetComponent<FileReader>()) return own;
    std::vector<FileReader*> readers;
    if (gameObject().scene()) race_authoring::CollectInScene(*gameObject().scene(), readers);
    return readers.empty() ? nullptr : readers.front();
}

void NpcGenerator::AssignNames() {
    FileReader* reader = NameSource();
    if (!reader) {
        engine::Log::Error("race", "AssignNames: the level has no FileReader with the names");
        return;
    }
    if (reader->myList.empty()) reader->ReadFile();
    const auto& names = reader->myList;
    if (names.empty()) return;
    // Draws are independent, so two riders can end up with the same name.
    for (auto& follower : npcList) {
        if (!follower) continue;
        if (auto* label = follower->gameObject().GetComponentInChildren<engine::TextMesh>(true))
            label->SetText(names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))]);
    }
}

void NpcGenerator::CacheSkins() {
    for (auto& follower : npcList) {
        if (!follower) continue;
        if (auto* npc = follower->gameObject().GetComponentInChildren<NPC>(true)) npc->CacheSkin();
    }
}
