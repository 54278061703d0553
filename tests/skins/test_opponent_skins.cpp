// OpponentSkins: a level's field rides catalogue bicycles and wears catalogue helmets, varied and
// the same every time the level loads.
#include "SkinsTestKit.h"

#include <map>
#include <set>

#include "Authoring.h"
#include "platform/serial/SceneFile.h"
#include "race/NPC.h"
#include "skins/OpponentOutfitter.h"
#include "skins/OpponentSkins.h"

namespace skinstest {
namespace {

class Field : public SkinsWorld {
protected:
    // Rider id -> (bicycle, helmet) of a fresh load of the level.
    std::map<std::string, std::pair<int, int>> Load(const std::string& level) {
        MakePlainWorld();
        std::map<std::string, std::pair<int, int>> field;
        engine::GameObject::Create("OpponentOutfitter").AddComponent<OpponentOutfitter>();
        engine::Scene* scene = engine::SceneFile::Load(engine::Application::AssetsDir() + "/scenes/" + level + ".json",
                                                       engine::LoadSceneMode::Additive);
        EXPECT_TRUE(scene);
        if (!scene) return field;
        EventManager::DoFireLoadLevel(); // as the level controller does once the level is in
        std::vector<OpponentSkins*> riders;
        world->FindObjectsOfType(riders, true);
        for (OpponentSkins* r : riders) {
            field[r->gameObject().id()] = {r->bikeIndex, r->helmetIndex};
            // The plain bicycle is hidden and the catalogue's one rides in its place.
            int shown = 0;
            for (engine::Transform* part : r->cycle->transform().children())
                shown += part->gameObject().activeSelf() ? 1 : 0;
            EXPECT_EQ(shown, 1) << r->gameObject().Path();
            EXPECT_FALSE(r->helmet->activeSelf());
        }
        world.reset();
        EventManager::ClearAll();
        return field;
    }
};

TEST_F(Field, TheFieldIsVariedAndTheSameOnEveryLoad) {
    std::string error;
    ASSERT_TRUE(author::SetUpEngine(engine::Application::AssetsDir(), error)) << error;
    auto first = Load("Level1");
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(Load("Level1"), first);
    std::set<int> bikes, helmets;
    for (auto& [id, worn] : first) {
        bikes.insert(worn.first);
        helmets.insert(worn.second);
        EXPECT_GE(worn.first, 0);
        EXPECT_LT(worn.first, Catalogue().Count(Kind::Cycle) - 1) << "the boss bicycle is the boss's";
        EXPECT_GE(worn.second, 0);
    }
    EXPECT_GE(bikes.size(), 4u);
    EXPECT_GE(helmets.size(), 3u);
}

TEST(OpponentPick, StaysInRangeAndSpreads) {
    std::vector<int> counts(7, 0);
    for (int i = 0; i < 700; ++i) {
        int p = OpponentSkins::Pick("Level1/rider_" + std::to_string(i), 1, 7);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, 7);
        ++counts[static_cast<size_t>(p)];
    }
    for (int c : counts)
        EXPECT_GT(c, 50);
    EXPECT_EQ(OpponentSkins::Pick("x", 1, 0), -1);
    EXPECT_EQ(OpponentSkins::Pick("Level1/rider_3", 5, 6), OpponentSkins::Pick("Level1/rider_3", 5, 6));
}

} // namespace
} // namespace skinstest
