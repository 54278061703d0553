// LevelFail: the fail screen. It offers the next locked bicycle as a live preview; taking it grants and
// equips the bicycle and revives the rider near the crash. The first revive after each completed level is
// free, the others cost a rewarded advertisement.
#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {
class Pool;
}

class LevelFail : public engine::Behaviour {
    SPOKES_COMPONENT(LevelFail)
public:
    engine::Ref<engine::Transform> offerHolder;
    engine::Ref<engine::GameObject> shop; // switched on briefly so the skin controller can work
    engine::Ref<engine::GameObject> adIcon;
    // The offered bicycle, its preview template and the preview shown.
    int index = 0;
    engine::PrefabRef offeredPreview;
    engine::Ref<engine::GameObject> spawnedSkin;

    LevelFail();
    ~LevelFail() override;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;

    void Initialize();
    // The revive button.
    void GetBike();

private:
    void Revive();
    std::unique_ptr<engine::Pool> previewPool_;
    engine::PrefabRef poolPrefab_;
};
