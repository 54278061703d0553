// Components for building and checking scenes rather than play: the log switch, tween companions,
// a map-insertion check, and the grid layout tool.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {
class TweenAnimation;
}

// Switches the game's log output off when it starts (--keep-logs keeps it on).
class DebugLogStatus : public engine::Behaviour {
    SPOKES_COMPONENT(DebugLogStatus)
public:
    void Start() override;
};

// Plays its object's scene-data tween when enabled (if set to play by itself), rewinds it when disabled.
class DoTweenCustomManager : public engine::Behaviour {
    SPOKES_COMPONENT(DoTweenCustomManager)
public:
    engine::Ref<engine::TweenAnimation> doTweenAnimation;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // For buttons: plays it backwards.
    void Hide();
};

class DoTweenRewindOnEnable : public engine::Behaviour {
    SPOKES_COMPONENT(DoTweenRewindOnEnable)
public:
    engine::Ref<engine::TweenAnimation> anim;
    void OnEnable() override;
};

// Three records under one name by assignment: the map keeps the last one.
class DictionaryDuplicate : public engine::Behaviour {
    SPOKES_COMPONENT(DictionaryDuplicate)
public:
    struct TestClass {
        std::string name;
        int dummyInt = 0;
    };
    std::map<std::string, TestClass> dummyDictionary;
    void Start() override;
};

namespace Keldrin::Tools {

// Lays copies of a block template out on a grid below itself.
class GridGenerator : public engine::Behaviour {
    SPOKES_COMPONENT(GridGenerator)
public:
    engine::PrefabRef gridBlockPrefab;
    engine::Vector3 gridOffset{1, 1, 1};
    engine::Vector3 gridSize{0, 0, 0}; // cell counts; whole numbers
    engine::Vector3 blockSize{1, 1, 1};
    std::vector<engine::Ref<engine::GameObject>> gridItems;
    bool centerPivot = false;
    engine::Vector3 center{0, 0, 0};
    engine::Vector3 pos{0, 0, 0};
    bool generateOnStart = false; // the editor's button, for scenes built at run time

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void ClearGrid();
    void GenerateGrid();
};

} // namespace Keldrin::Tools
