// EditingComponents: the grid is y outermost, then x, then z; cells gridOffset apart.
#include "tools/EditingComponents.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/serial/SceneFile.h"
#include "platform/tween/TweenAnimation.h"

// Holds small independent scene helpers and a grid builder. The helpers switch logging off, play
// or rewind a tween animation as their object is enabled and disabled, and log the contents of a
// small dictionary. GridGenerator fills its transform with copies of a template and records them
// in gridItems, which is how the next build finds and destroys the old ones.
void DebugLogStatus::Start() { engine::Log::SetEnabled(false); }

void DoTweenCustomManager::Awake() { doTweenAnimation.Reset(GetComponent<engine::TweenAnimation>()); }

// Relies on Awake having looked up the animation, which happens before the first enable. Without
// autoPlay the animation is left alone.
void DoTweenCustomManager::OnEnable() {
    if (auto* anim = doTweenAnimation.Get(); anim && anim->autoPlay) anim->PlayForward();
}

void DoTweenCustomManager::OnDisable() {
    // Returns the animation to its start, so the next enable plays it from the beginning.
    if (auto* anim = doTweenAnimation.Get()) anim->Rewind();
}

void DoTweenCustomManager::Hide() {
    if (auto* anim = doTweenAnimation.Get()) anim->PlayBackwards();
}

void DoTweenRewindOnEnable::OnEnable() {
    anim.Reset(GetComponent<engine::TweenAnimation>());
    if (auto* a = anim.Get()) a->Rewind();
}

void DictionaryDuplicate::Start() {
    dummyDictionary.clear();
    for (int number : {10, 20, 30}) {
        TestClass record{"Bob", number};
        // All three records share the key "Bob", so each replaces the one before: the log shows
        // "Bob 30" and then a size of 1.
        dummyDictionary[record.name] = record;
    }
    for (const auto& [key, record] : dummyDictionary)
        engine::Log::Info("tools", record.name + " " + std::to_string(record.dummyInt));
    engine::Log::Info("tools", std::to_string(dummyDictionary.size()));
}

namespace Keldrin::Tools {

void GridGenerator::Visit(engine::FieldVisitor& v) {
    v("gridBlockPrefab", gridBlockPrefab)("gridOffset", gridOffset)("gridSize", gridSize)("blockSize", blockSize);
    v("gridItems", gridItems)("centerPivot", centerPivot)("center", center)("generateOnStart", generateOnStart);
}

void GridGenerator::Start() {
    if (generateOnStart) GenerateGrid();
}

void GridGenerator::ClearGrid() {
    // Blocks already destroyed elsewhere come back as null and are skipped.
    for (auto& item : gridItems)
        if (auto* block = item.Get()) engine::DestroyImmediate(*block);
    gridItems.clear();
}

void GridGenerator::GenerateGrid() {
    ClearGrid();
    // Sizes are rounded down, so 2.9 gives 2 cells; an axis below 1 gives none and the grid stays
    // empty.
    const int nx = static_cast<int>(std::floor(gridSize.x));
    const int ny = static_cast<int>(std::floor(gridSize.y));
    const int nz = static_cast<int>(std::floor(gridSize.z));
    // Half the distance between the first and last cell. With 3 cells 2 apart it is 2, so centring
    // turns x positions 0, 2, 4 into -2, 0, 2.
    center = engine::Vector3(gridOffset.x * static_cast<float>(nx - 1), gridOffset.y * static_cast<float>(ny - 1),
                             gridOffset.z * static_cast<float>(nz - 1)) *
             0.5f;
    gridItems.clear();
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            for (int z = 0; z < nz; ++z) {
                pos = engine::Vector3(static_cast<float>(x) * gridOffset.x, static_cast<float>(y) * gridOffset.y,
                                      static_cast<float>(z) * gridOffset.z);
                if (centerPivot) pos -= center;
                if (gridBlockPrefab.empty()) continue;
                engine::GameObject* block = engine::Instantiate(gridBlockPrefab, &transform());
                if (!block) {
                    engine::Log::Error("tools", "GridGenerator: no block template \"" + gridBlockPrefab.name + "\"");
                    // One failure ends the whole build. Blocks made before it remain in gridItems,
                    // so the next ClearGrid still removes them.
                    return;
                }
                block->SetName(gridBlockPrefab.name + " " + std::to_string(x) + "," + std::to_string(y) + "," +
                               std::to_string(z));
                // The position is local because the block is a child of this transform; the grid
                // moves and turns with its generator.
                block->transform().SetLocalPosition(pos);
                block->transform().SetLocalScale(blockSize);
                gridItems.emplace_back(block);
            }
}

} // namespace Keldrin::Tools
