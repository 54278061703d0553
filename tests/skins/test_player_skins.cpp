// PlayerSkinInGame: the equipped items on the player template, at the start and at once on a change.
#include "SkinsTestKit.h"

#include "Authoring.h"

#include "platform/serial/SceneFile.h"
#include "skins/PlayerSkinInGame.h"

namespace skinstest {
namespace {

// Fixture for the component that shows one equipped model out of a list. Holder builds such a
// component and Shown reads back which models are active, by index. The component takes its item
// from the store when it becomes active, so the tests write their keys before calling Holder and
// use events only for later changes.
class Worn : public SkinsWorld {
protected:
    // A component of `kind` with three plain models, made on an active object.
    PlayerSkinInGame& Holder(Kind kind) {
        auto& o = engine::GameObject::Create("Holder");
        // The object sleeps while the kind and models are filled in, so the component first wakes
        // with its full setup and not with an empty list.
        o.SetActive(false);
        auto& c = o.AddComponent<PlayerSkinInGame>();
        c.itemType = kind;
        for (int i = 0; i < 3; ++i) {
            auto& m = engine::GameObject::Create("Model" + std::to_string(i));
            m.transform().SetParent(&o.transform(), false);
            // A model's place in this list is its item index.
            c.skins.emplace_back(&m);
        }
        o.SetActive(true);
        return c;
    }
    static std::vector<bool> Shown(const PlayerSkinInGame& c) {
        std::vector<bool> v;
        for (auto& m : c.skins)
            v.push_back(m->activeSelf());
        return v;
    }
};

TEST_F(Worn, AFreshBicycleShowsTheFirstBikeAndStoresItsUnlock) {
    MakePlainWorld();
    auto& bike = Holder(Kind::Cycle);
    // The test stored nothing, so the 1 was written by the component itself.
    EXPECT_EQ(Key("Cycle_0"), 1);
    EXPECT_EQ(Shown(bike), (std::vector<bool>{true, false, false}));
    // Compares the pointers, not the contents: a second loaded copy would fail here.
    EXPECT_EQ(ShopData::skinsData.get(), SkinsData::Load().get()) << "one shared catalogue";
}

// Only a stored 1 counts as unlocked; the case with 2 shows nothing, just like 0 or a missing key.
TEST_F(Worn, ASelectedItemThatIsNotUnlockedShowsNothing) {
    MakePlainWorld();
    struct Case {
        const char* what;
        int stored; // -1: absent
    } cases[] = {{"absent", -1}, {"zero", 0}, {"two", 2}};
    for (const Case& c : cases) {
        engine::Prefs::DeleteAll();
        // "Helmet" holds the selected index and "Helmet_1" the unlock flag of that item; the two
        // are independent keys.
        engine::Prefs::SetInt("Helmet", 1);
        if (c.stored >= 0) engine::Prefs::SetInt("Helmet_1", c.stored);
        auto& helmet = Holder(Kind::Helmet);
        EXPECT_EQ(Shown(helmet), (std::vector<bool>{false, false, false})) << c.what;
        EXPECT_FALSE(helmet.currentSkin);
    }
    // The selection of 1 is still stored from the last case, so changing the flag from 2 to 1 is
    // all it takes.
    engine::Prefs::SetInt("Helmet_1", 1);
    auto& helmet = Holder(Kind::Helmet);
    EXPECT_EQ(Shown(helmet), (std::vector<bool>{false, true, false}));
}

TEST_F(Worn, AChangeOfAnotherKindChangesNothingAndOfItsOwnSwapsAtOnce) {
    MakePlainWorld();
    engine::Prefs::SetInt("Glove_2", 1);
    engine::Prefs::SetInt("Glove", 2);
    auto& gloves = Holder(Kind::Glove);
    ASSERT_EQ(Shown(gloves), (std::vector<bool>{false, false, true}));
    // Indices 0 and 1 both exist among the three gloves, so only the kind in the event can make
    // the component ignore them.
    EventManager::DoFirePlayerSkinChange(0, Kind::Helmet);
    EventManager::DoFirePlayerSkinChange(1, Kind::Cycle);
    EXPECT_EQ(Shown(gloves), (std::vector<bool>{false, false, true}));
    // Glove_1 was never stored as unlocked: on an event the component goes by the index it is
    // given and does not ask for the flag.
    EventManager::DoFirePlayerSkinChange(1, Kind::Glove);
    EXPECT_EQ(Shown(gloves), (std::vector<bool>{false, true, false}));
    EventManager::DoFirePlayerSkinChange(7, Kind::Glove); // no such model: the worn one stays
    EXPECT_EQ(Shown(gloves), (std::vector<bool>{false, true, false}));
    // Changed while asleep: shown again, it wears what the store names.
    gloves.gameObject().SetActive(false);
    // No event is fired here, so only reading the store again on waking can bring item 0 up. Its
    // flag is needed too, as a locked selection shows nothing.
    engine::Prefs::SetInt("Glove_0", 1);
    engine::Prefs::SetInt("Glove", 0);
    gloves.gameObject().SetActive(true);
    EXPECT_EQ(Shown(gloves), (std::vector<bool>{true, false, false}));
}

// The shipped template: every place that shows a kind follows the shop at once.
TEST_F(Worn, ThePlayerTemplateWearsWhatTheShopEquipsInEveryPlace) {
    std::string error;
    ASSERT_TRUE(author::SetUpEngine(engine::Application::AssetsDir(), error)) << error;
    MakePlainWorld();
    engine::Prefs::SetInt("Cycle_4", 1);
    engine::Prefs::SetInt("Cycle", 4);
    engine::GameObject* player = engine::Instantiate(engine::PrefabRef{"Player"});
    ASSERT_TRUE(player);
    std::vector<PlayerSkinInGame*> all;
    // The true includes sleeping objects; without it the full body and the ragdoll would be
    // missing from the counts.
    player->GetComponentsInChildren(all, true);
    int places[4] = {};
    for (PlayerSkinInGame* c : all) {
        ++places[static_cast<int>(c->itemType)];
        // Models are picked by item index, so each list needs exactly one entry per catalogue
        // item.
        EXPECT_EQ(c->skins.size(), static_cast<size_t>(Catalogue().Count(c->itemType))) << c->gameObject().Path();
    }
    EXPECT_EQ(places[0], 4) << "frame, two wheels, handlebar";
    EXPECT_EQ(places[1], 4) << "first-person hands and the whole rider's";
    EXPECT_EQ(places[2], 2) << "the whole rider's head and the ragdoll's";
    EXPECT_EQ(places[3], 1);
    auto shownIndex = [](const PlayerSkinInGame& c) {
        for (size_t i = 0; i < c.skins.size(); ++i)
            if (c.skins[i]->activeSelf()) return static_cast<int>(i);
        return -1;
    };
    // Only a bicycle is stored as unlocked, so the other three kinds show nothing yet.
    for (PlayerSkinInGame* c : all)
        EXPECT_EQ(shownIndex(*c), c->itemType == Kind::Cycle ? 4 : -1) << c->gameObject().Path();

    // Each grant goes to the store and out as an event: places already awake follow the event,
    // sleeping ones read the store later.
    MakePage(Kind::Helmet).controller->SkinUnlockedOnOfferWithoutAd(Kind::Helmet, 3);
    MakePage(Kind::Glove).controller->SkinUnlockedOnOfferWithoutAd(Kind::Glove, 5);
    // The whole rider (finish camera) and the ragdoll (death camera) wake up wearing the same.
    for (const char* hidden : {"BikeParent/FullBody", "DeadBody"})
        player->transform().Find(hidden)->gameObject().SetActive(true);
    // No speed meter was granted, so its place still expects -1.
    for (PlayerSkinInGame* c : all) {
        int expected = c->itemType == Kind::Cycle    ? 4
                       : c->itemType == Kind::Helmet ? 3
                       : c->itemType == Kind::Glove  ? 5
                                                     : -1;
        EXPECT_EQ(shownIndex(*c), expected) << c->gameObject().Path();
    }
}

} // namespace
} // namespace skinstest
