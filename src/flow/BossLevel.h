// BossLevel: one boss level of the level controller's list.
#pragma once
#include <string>

#include "platform/serial/FieldVisitor.h"

struct BossLevel {
    std::string sceneName;
    int bikeToUnlock = 0; // no component reads it

    const std::string& SceneName() const { return sceneName; }
    int BikeToUnlock() const { return bikeToUnlock; }

    void Visit(engine::FieldVisitor& v) {
        v("sceneName", sceneName);
        v("bikeToUnlock", bikeToUnlock);
    }
};
