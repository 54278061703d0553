// SpawnPointHandler: collecting the revival points and raising OnGetSpawnPoints once.
#include "flow/SpawnPointHandler.h"

#include "flow/EventManager.h"

namespace {

void Collect(engine::Transform& t, std::vector<engine::Ref<engine::Transform>>& out) {
    out.emplace_back(&t);
    for (engine::Transform* child : t.children())
        Collect(*child, out);
}

} // namespace

void SpawnPointHandler::Start() {
    spawnPoints.clear();
    Collect(transform(), spawnPoints);
    EventManager::DoFireGetSpawnPoints(spawnPoints);
}
