// The shop screen's parts on a fresh store: tabs and pages, the stat bars, the turning preview, the cards;
// and the random skin offer with the bonus gate.
#include "../skins/SkinsTestKit.h"

#include "app/Game.h"
#include "config/RemoteConfig.h"
#include "flow/BonusLevelOffer.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "shop/OfferManager.h"
#include "shop/SkinsHolder.h"
#include "shop/StatsHolder.h"
#include "shop/TabGroup.h"
#include "skins/SkinShopItem.h"

namespace skinstest {
namespace {

// The hub's order of what the tests watch.
struct HubLog {
    std::vector<std::string> lines;
    // The handlers are bound to this object's address, so a log must stay where it is once it
    // listens.
    void Listen() {
        subs.Add(EventManager::OnTabChanged, {this, &HubLog::Tab});
        subs.Add(EventManager::OnPauseGame, {this, &HubLog::Pause});
        subs.Add(EventManager::OnShowBonusLevelScreen, {this, &HubLog::Bonus});
        subs.Add(EventManager::OnGetOffer, {this, &HubLog::Offer});
    }
    // Matches whole lines: "offer Glove_2" does not count towards "offer".
    int Count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }

private:
    void Tab() { lines.emplace_back("tab"); }
    void Pause() { lines.emplace_back("pause"); }
    void Bonus() { lines.emplace_back("bonus"); }
    // The part after "offer " has the form of the item's unlock key, which lets a test compare the
    // line with UnlockKey directly.
    void Offer(Kind k, int i) { lines.push_back(std::string("offer ") + ItemTypeName(k) + "_" + std::to_string(i)); }
    ScopedSubscriptions subs;
};

engine::GameObject& Child(engine::GameObject& parent, const char* name) {
    auto& o = engine::GameObject::Create(name);
    o.transform().SetParent(&parent.transform(), false);
    return o;
}

class ShopParts : public SkinsWorld {
protected:
    // The components are registered before any test makes a prefab such as ShopCard, and the log
    // listens last, once the world stands.
    void SetUp() override {
        SkinsWorld::SetUp();
        spokes::RegisterAllComponents();
        MakePlainWorld();
        log.Listen();
    }
    // The step is fixed at a sixtieth of a second, so the tests count time in frames: 12 are 0.2
    // seconds and 30 are half a second.
    void Frame() { world->Frame(1.0 / 60.0); }
    HubLog log;
};

// ---- tabs ---------------------------------------------------------------------------------------

struct Tabs {
    TabGroup* group = nullptr;
    std::vector<TabButton*> buttons;
    std::vector<engine::GameObject*> pages;
    // Indexed like the buttons. They stay at zero unless a test adds listeners that count into
    // them.
    std::vector<int> selectedRuns, deselectedRuns;
};

// Tab i and page i belong together by their place in the lists. The buttons know their group but
// are not in its tabButtons yet; they enter it when they start, so a test must run a frame before
// it taps.
Tabs MakeTabs(int count) {
    Tabs t;
    auto& root = engine::GameObject::Create("Tabs");
    t.group = &root.AddComponent<TabGroup>();
    t.selectedRuns.assign(static_cast<size_t>(count), 0);
    t.deselectedRuns.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        auto& tab = Child(root, ("Tab" + std::to_string(i)).c_str());
        auto* button = &tab.AddComponent<TabButton>();
        button->selected.Reset(&Child(tab, "Selected"));
        button->unSelected.Reset(&Child(tab, "UnSelected"));
        button->tabGroup.Reset(t.group);
        t.buttons.push_back(button);
        t.pages.push_back(&engine::GameObject::Create("Page" + std::to_string(i)));
        t.group->pages.emplace_back(t.pages.back());
    }
    return t;
}

TEST_F(ShopParts, OneTabChangeRaisesTabChangedOncePerTabAndShowsOnlyItsPage) {
    Tabs t = MakeTabs(4);
    for (size_t i = 0; i < t.buttons.size(); ++i) {
        // The index is captured by value and the tabs by reference, so t has to outlive every tap.
        t.buttons[i]->onTabSelected.AddListener([&t, i] { ++t.selectedRuns[i]; });
        t.buttons[i]->onTabDeselected.AddListener([&t, i] { ++t.deselectedRuns[i]; });
    }
    Frame(); // the buttons join the group as they start
    ASSERT_EQ(t.group->tabButtons.size(), 4u);
    engine::PointerEventData tap;
    // The rows build on each other: each one's previous tab is the one the row before it selected.
    struct Case {
        int tab;
        int previous; // -1: no tab selected before
    } cases[] = {{2, -1}, {1, 2}, {3, 1}};
    for (const Case& c : cases) {
        log.lines.clear();
        t.buttons[static_cast<size_t>(c.tab)]->OnPointerClick(tap);
        // The event comes once for each of the four tabs, not once for the tap, so a listener runs
        // four times per change.
        EXPECT_EQ(log.Count("tab"), 4) << "tab " << c.tab;
        EXPECT_EQ(t.selectedRuns[static_cast<size_t>(c.tab)], 1);
        if (c.previous >= 0) {
            EXPECT_EQ(t.deselectedRuns[static_cast<size_t>(c.previous)], 1);
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t.pages[static_cast<size_t>(i)]->activeSelf(), i == c.tab) << "page " << i;
            EXPECT_EQ(t.buttons[static_cast<size_t>(i)]->IsSelectedShown(), i == c.tab) << "tab " << i;
            EXPECT_EQ(t.buttons[static_cast<size_t>(i)]->unSelected->activeSelf(), i != c.tab) << "tab " << i;
        }
        // Zeroed so that the next row's count of one can only come from its own tap.
        t.selectedRuns.assign(4, 0);
        t.deselectedRuns.assign(4, 0);
    }
}

TEST_F(ShopParts, TappingTheSelectedTabDoesNothing) {
    Tabs t = MakeTabs(4);
    t.buttons[1]->onTabSelected.AddListener([&t] { ++t.selectedRuns[1]; });
    t.buttons[1]->onTabDeselected.AddListener([&t] { ++t.deselectedRuns[1]; });
    Frame();
    engine::PointerEventData tap;
    t.buttons[1]->OnPointerClick(tap);
    // The first tap did select the tab; its traces are wiped so that whatever shows up below comes
    // from the second.
    log.lines.clear();
    t.selectedRuns[1] = 0;
    t.pages[1]->SetActive(false); // a page that moved would come back
    t.buttons[1]->OnPointerClick(tap);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(t.selectedRuns[1], 0);
    // This count was not reset, so it covers both taps: neither may deselect the tab.
    EXPECT_EQ(t.deselectedRuns[1], 0);
    EXPECT_FALSE(t.pages[1]->activeSelf());
}

TEST_F(ShopParts, AFifthOfASecondAfterTheGroupStartsOnlyTheFirstPageIsLeft) {
    Tabs t = MakeTabs(3);
    Frame();
    // One frame after the start all pages are still up; the group hides the others after a delay,
    // not as it starts.
    for (auto* p : t.pages)
        EXPECT_TRUE(p->activeSelf());
    // Twelve frames of a sixtieth make the 0.2 seconds.
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_TRUE(t.pages[0]->activeSelf());
    EXPECT_FALSE(t.pages[1]->activeSelf());
    EXPECT_FALSE(t.pages[2]->activeSelf());
    // Settling on the first page raises the event once for the whole group, unlike a tap, which
    // raises it once per tab.
    EXPECT_EQ(log.Count("tab"), 1);
}

// ---- stat bars ----------------------------------------------------------------------------------

TEST_F(ShopParts, AStatOf75FillsItsBarToExactly075InAbout075Seconds) {
    auto& bar = engine::GameObject::Create("Stat");
    auto& fill = Child(bar, "Fill");
    auto& stats = bar.AddComponent<StatsHolder>();
    stats.sliderFill.Reset(&fill.AddComponent<engine::RectTransform>());
    stats.sliderType = ShopSliderType::Handling;
    // The bar's length is the x scale of its fill, from 0 for empty to 1 for full, so it starts
    // empty here.
    fill.transform().SetLocalScale({0, 1, 1});
    Frame();
    // All bars hear the same event and must pick out their own type. These two values would move
    // the Handling bar if it ignored the type.
    EventManager::DoFireChangeSliderValue(75, ShopSliderType::Speed);
    EventManager::DoFireChangeSliderValue(40, ShopSliderType::Coins);
    Frame();
    EXPECT_FLOAT_EQ(stats.Fill(), 0) << "another statistic's value";
    EventManager::DoFireChangeSliderValue(75, ShopSliderType::Handling);
    // Stays at -1 until the bar arrives. The loop gives up after 120 frames, two seconds, and -1
    // then fails the check below.
    double filled = -1;
    for (int i = 1; i <= 120 && filled < 0; ++i) {
        Frame();
        // An exact comparison is sound because 0.75 has an exact float value; a bar that only came
        // close to its target would not count as filled.
        if (stats.Fill() == 0.75f) filled = i / 60.0;
        EXPECT_LE(stats.Fill(), 0.75f);
    }
    // A fill of 0.75 in 0.75 seconds is one whole bar per second, 45 frames here; the tolerance of
    // 0.05 allows three frames either way.
    EXPECT_NEAR(filled, 0.75, 0.05);
    // Another second passes, in which the bar must neither creep past its target nor fall back.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(stats.Fill(), 0.75f) << "it stops exactly there";
    EXPECT_EQ(fill.transform().localScale(), engine::Vector3(0.75f, 1, 1));
}

// ---- the preview --------------------------------------------------------------------------------

float Yaw(const engine::Transform& t) { return t.localEulerAngles().y; }

TEST_F(ShopParts, AGloveStandsAt270WhileABicycleAndThenAHelmetTurn) {
    auto& holderObject = engine::GameObject::Create("SkinHolder");
    auto& holder = holderObject.AddComponent<SkinsHolder>();
    engine::Transform& t = holderObject.transform();
    EventManager::DoFireCardClicked({"skins/Cycle_0"}, Kind::Cycle);
    EXPECT_TRUE(holder.IsTurning());
    for (int i = 0; i < 30; ++i)
        Frame();
    // The turn starts at a yaw of 1 and has run for half a second. The same half second is
    // expected to reach 37 degrees further down, which fits 1 + 180 / 5, a full turn in five
    // seconds.
    EXPECT_NEAR(Yaw(t), 1 + 360.0f * 0.5f / SkinsHolder::kTurnSeconds, 2.0f);
    EventManager::DoFireCardClicked({"skins/Cycle_2"}, Kind::Cycle);
    Frame();
    // One frame adds a little over a degree to the roughly 37 already turned, while a turn begun
    // anew would stand near 1.
    EXPECT_GT(Yaw(t), 37.0f) << "another bicycle keeps the turn going";

    EventManager::DoFireCardClicked({"skins/Glove_1"}, Kind::Glove);
    // Checked before any frame runs: the click itself has to stop the turn.
    EXPECT_FALSE(holder.IsTurning());
    for (int i = 0; i < 30; ++i) {
        Frame();
        // Looked at in every frame, since a turn still running would leave this tolerance in a
        // single one.
        EXPECT_NEAR(Yaw(t), 270.0f, 0.01f);
    }
    ASSERT_TRUE(holder.skinPrefab);
    EXPECT_EQ(holder.skinPrefab->name(), "Glove_1");
    EXPECT_EQ(t.children().size(), 1u) << "one preview at a time";

    EventManager::DoFireCardClicked({"skins/Helmet_3"}, Kind::Helmet);
    EXPECT_TRUE(holder.IsTurning());
    // Also read before a frame runs, so the click itself must move the holder from the glove's 270
    // back to the starting yaw.
    EXPECT_NEAR(Yaw(t), SkinsHolder::kTurnStartYaw, 0.01f) << "a new turn";
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(Yaw(t), 37.0f, 2.0f);
    // Only the holder turns; the model inside it keeps its own rotation at identity.
    EXPECT_EQ(holder.skinPrefab->transform().localRotation(), engine::math::Identity());
}

// ---- cards ----------------------------------------------------------------------------------------

TEST_F(ShopParts, CardsRefreshTheirPictureAndHighlightFromTheStore) {
    auto& items = Catalogue().Items(Kind::Glove);
    struct Case {
        const char* what;
        std::string icon; // the item's picture; empty: none
        // Two kinds of key are involved: "Glove" holds the index of the equipped glove, "Glove_2"
        // holds 1 once that glove is unlocked. A highlight needs both, so a key of 2 without the
        // unlock leaves the card dark.
        int selectionKey; // -1: absent
        bool unlocked;
        bool highlighted;
        const char* picture;
    } cases[] = {
        {"equipped", "skins/Glove_2", 2, true, true, "skins/Glove_2"},
        {"no icon keeps the old picture", "", 2, true, true, "coin"},
        {"named by the key but locked", "skins/Glove_2", 2, false, false, "skins/Glove_2"},
        {"unlocked, another equipped", "skins/Glove_2", 1, true, false, "skins/Glove_2"},
    };
    for (const Case& c : cases) {
        engine::Prefs::DeleteAll();
        if (c.selectionKey >= 0) engine::Prefs::SetInt("Glove", c.selectionKey);
        if (c.unlocked) engine::Prefs::SetInt("Glove_2", 1);
        // A copy, so the changed icon and the isSelected flag written by the card do not reach the
        // shared catalogue.
        SkinsData::Skin item = items[2];
        item.icon = c.icon;
        engine::GameObject* card = engine::Instantiate(engine::PrefabRef{"ShopCard"});
        ASSERT_TRUE(card);
        auto* view = card->GetComponent<SkinShopItem>();
        // The card starts with a foreign picture and its highlight on. A row that expects another
        // picture, or no highlight, therefore passes only if the card really updates.
        view->imgCharIcon->SetSprite("coin");
        view->selected->SetActive(true);
        view->InitCard(items, item, 2, "Glove", Kind::Glove);
        view->UpdateCard();
        EXPECT_EQ(view->imgCharIcon->spriteName(), c.picture) << c.what;
        EXPECT_EQ(view->IsHighlighted(), c.highlighted) << c.what;
        EXPECT_EQ(item.isSelected, c.highlighted) << c.what;
        EXPECT_EQ(view->disabled->activeSelf(), !c.unlocked) << c.what;
        EXPECT_EQ(view->purchased->activeSelf(), c.unlocked) << c.what;
        EXPECT_EQ(view->imgCharIcon->color, c.unlocked ? engine::Color::White() : view->disabledColor) << c.what;
        // Removed at once, while the item it was given still exists and before the next row
        // empties the store.
        engine::DestroyImmediate(*card);
    }
}

// ---- the random skin offer ----------------------------------------------------------------------

struct Offer {
    OfferManager* manager = nullptr;
    engine::GameObject* input = nullptr;
    engine::GameObject* panel = nullptr;
    engine::GameObject* holder = nullptr;
};

// Wires up an offer with its panel closed. A null controller leaves the manager without one, which
// is enough for tests that open the offer but do not accept it.
Offer MakeOffer(SkinsController* controller) {
    Offer o;
    auto& root = engine::GameObject::Create("SkinOffer");
    // Inactive while it is put together, so the manager comes alive only when its references are
    // set.
    root.SetActive(false);
    o.input = &engine::GameObject::Create("JoystickArea");
    o.panel = &Child(root, "OfferPanel");
    o.panel->SetActive(false);
    o.holder = &Child(root, "OfferHolder");
    o.manager = &root.AddComponent<OfferManager>();
    o.manager->inputCanvas.Reset(o.input);
    o.manager->offerPanel.Reset(o.panel);
    o.manager->offerHolder.Reset(o.holder);
    if (controller) o.manager->skinsController.Reset(controller);
    root.SetActive(true);
    return o;
}

// Only adds keys and removes none: to have the gloves locked, the caller must empty the store
// first.
void UnlockAll(SkinsData& catalogue, bool exceptGloves) {
    for (int k = 0; k < SkinsData::kKindCount; ++k) {
        auto kind = static_cast<Kind>(k);
        if (exceptGloves && kind == Kind::Glove) continue;
        for (int i = 0; i < catalogue.Count(kind); ++i)
            engine::Prefs::SetInt(UnlockKey(kind, i), 1);
    }
}

TEST_F(ShopParts, TheOfferOpensFromItsStartLevelAndPastItsCooldown) {
    struct Case {
        // Not the level of the last offer but the one from which the next may open. LevelNo counts
        // from 0, so 7 is level 8 and stays closed against 9, while 8 is level 9 and opens.
        int levelNo, lastOfferLevel;
        bool opens;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {7, 9, false}, {8, 9, true}};
    RemoteConfig::rv_offer_start_level = 3;
    Offer o = MakeOffer(nullptr);
    for (const Case& c : cases) {
        // Closes what the row before may have opened, which would otherwise pass for this row's
        // offer.
        o.manager->HideOfferPanel();
        GlobalPrefs::SetLevelNo(c.levelNo);
        GlobalPrefs::SetLastRvOfferLevel(c.lastOfferLevel);
        EventManager::DoFireLoadLevel();
        EXPECT_EQ(o.manager->IsOpen(), c.opens) << "LevelNo " << c.levelNo;
        EXPECT_EQ(o.input->activeSelf(), !c.opens) << "LevelNo " << c.levelNo;
        // Previews that went back to the pool may still hang under the holder, so only the active
        // children count.
        int shown = 0;
        for (engine::Transform* child : o.holder->transform().children())
            shown += child->gameObject().activeSelf() ? 1 : 0;
        if (c.opens) {
            EXPECT_EQ(shown, 1) << "LevelNo " << c.levelNo << ": one preview, the last back in the pool";
        }
        Frame();
    }
    // The last row left the offer open, so hiding it here has to close the panel and give the
    // input back.
    o.manager->HideOfferPanel();
    EXPECT_TRUE(o.input->activeSelf());
    EXPECT_FALSE(o.panel->activeSelf());
}

// The rows hold both ends of each band: 1 to 35, 36 to 70, 71 to 85 and 86 to 100, which gives the
// kinds 35, 35, 15 and 15 chances in a hundred.
TEST_F(ShopParts, TheWeightedDrawSplitsOneToAHundredIntoTheFourKinds) {
    struct Case {
        int r;
        Kind kind;
    } cases[] = {{1, Kind::SpeedMeter}, {35, Kind::SpeedMeter}, {36, Kind::Cycle}, {70, Kind::Cycle},
                 {71, Kind::Helmet},    {85, Kind::Helmet},     {86, Kind::Glove}, {100, Kind::Glove}};
    for (const Case& c : cases)
        EXPECT_EQ(OfferManager::KindForDraw(c.r), c.kind) << c.r;
}

// The draws the manager will make from a seed.
std::vector<int> DrawsFrom(uint64_t seed, int n) {
    // Seeding is global and these draws use it up, so a caller must seed again before the manager
    // draws. The upper bound of Range is excluded, hence 101 for draws of 1 to 100.
    engine::Random::InitState(seed);
    std::vector<int> r;
    for (int i = 0; i < n; ++i)
        r.push_back(engine::Random::Range(1, 101));
    return r;
}

TEST_F(ShopParts, AKindWithNothingLockedIsDrawnAgainAtMostFiveTimesInAll) {
    GlobalPrefs::SetLevelNo(4);
    Offer o = MakeOffer(nullptr);
    // Everything unlocked: five draws, all fail, no panel.
    UnlockAll(Catalogue(), false);
    // Five draws for the manager and one more to show where it stopped.
    const std::vector<int> six = DrawsFrom(11, 6);
    engine::Random::InitState(11);
    EventManager::DoFireLoadLevel();
    EXPECT_FALSE(o.manager->IsOpen());
    EXPECT_TRUE(o.input->activeSelf());
    EXPECT_EQ(o.manager->rand, six[4]) << "the fifth draw was the last";
    // The next number from the generator is the sixth, so the manager took exactly five and
    // nothing else drew in between.
    EXPECT_EQ(engine::Random::Range(1, 101), six[5]);

    // Only gloves locked: the offer opens exactly when one of the five draws lands in 86..100.
    engine::Prefs::DeleteAll();
    // The wipe comes first, as the gloves were unlocked above, and the level number is set again
    // after it.
    UnlockAll(Catalogue(), true);
    GlobalPrefs::SetLevelNo(4);
    int opened = 0, missed = 0;
    // A glove turns up within five draws with a chance of 1 - 0.85^5, about 56 percent, so forty
    // seeds should give both outcomes.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const std::vector<int> draws = DrawsFrom(seed, 5);
        // The place of the first draw that hits the gloves, or -1. Draws of 12, 90, 40 give 1: the
        // manager must stop with 90 in rand and leave the 40 undrawn.
        int glove = -1;
        for (int i = 0; i < 5 && glove < 0; ++i)
            if (draws[static_cast<size_t>(i)] >= 86) glove = i;
        o.manager->HideOfferPanel();
        engine::Random::InitState(seed);
        EventManager::DoFireLoadLevel();
        ASSERT_EQ(o.manager->IsOpen(), glove >= 0) << "seed " << seed;
        if (glove >= 0) {
            ++opened;
            EXPECT_EQ(o.manager->itemType, Kind::Glove);
            // No glove is unlocked, so the first locked one is number 0.
            EXPECT_EQ(o.manager->index, 0);
            EXPECT_EQ(o.manager->rand, draws[static_cast<size_t>(glove)]) << "no draw after the hit";
        } else {
            ++missed;
        }
        Frame();
    }
    // Guards the test itself: if all seeds fell on one side, the other branch would have gone
    // unchecked.
    EXPECT_GT(opened, 0);
    EXPECT_GT(missed, 0);
}

TEST_F(ShopParts, AcceptingSetsTheCooldownWhateverTheAdDoes) {
    struct Case {
        const char* what;
        bool ads; // an ads manager over the simulated service
        // Settings for the simulated service; a fill rate of 0 leaves it with no ad to show.
        nlohmann::json script;
        bool granted;
    } cases[] = {{"no ads manager: no answer", false, {}, false},
                 {"nothing to show: false", true, {{"fill_rate", 0.0}}, false},
                 {"watched", true, {}, true}};
    RemoteConfig::rv_offer_level_interval = 3;
    for (const Case& c : cases) {
        engine::Prefs::DeleteAll();
        if (c.ads) {
            // The script has to be set and the service reset before the world is made, so that the
            // ads manager starts under this row's conditions.
            engine::Settings::SetJson(adstest::AdSettings(c.script));
            engine::AdMediation::Instance().Reset();
            engine::Application::RemoveListener(pauseListener); // one pause listener per world made
            MakeWorld();
            if (c.granted) {
                ASSERT_TRUE(RunUntil([&] { return manager->IsRewardedAdLoaded(); }, 10));
            } else {
                Run(5);
            }
        } else {
            MakePlainWorld();
        }
        Page bikes = MakePage(Kind::Cycle);
        Offer o = MakeOffer(bikes.controller);
        GlobalPrefs::SetLevelNo(5);
        EventManager::DoFireLoadLevel();
        ASSERT_TRUE(o.manager->IsOpen()) << c.what;
        // Noted before the offer is accepted, while the manager still holds the item it showed.
        const std::string offered = UnlockKey(o.manager->itemType, o.manager->index);
        log.lines.clear();
        o.manager->GetOffer();
        // LevelNo 5 is level 6, and the interval of 3 makes 9. It is checked right after the call,
        // so the cooldown does not wait for the ad's outcome.
        EXPECT_EQ(GlobalPrefs::LastRvOfferLevel(), 9) << c.what;
        EXPECT_EQ(log.lines, std::vector<std::string>{"offer " + offered}) << c.what;
        if (c.granted) {
            // The unlock is awaited while the ad is still open; it comes with the reward, not with
            // the closing of the ad.
            EXPECT_TRUE(RunUntil([&] { return Key(offered) == 1; }, 30)) << c.what;
            CloseAdAsPlayer();
        } else {
            // Leaves twenty seconds for a late grant to show itself before the key is found
            // absent, which reads as -1.
            Run(20);
            EXPECT_EQ(Key(offered), -1) << c.what << ": nothing without the reward";
        }
        o.manager->HideOfferPanel();
        // LevelNo 7 is level 8, one short of the 9 stored above.
        GlobalPrefs::SetLevelNo(7);
        EventManager::DoFireLoadLevel();
        EXPECT_FALSE(o.manager->IsOpen()) << c.what << ": the cooldown holds";
        // The world goes before the next row empties the store and makes its own.
        world.reset();
    }
}

// ---- the bonus gate -------------------------------------------------------------------------------

TEST_F(ShopParts, TheBonusGatePausesThenOffersOnEveryEntryOfThePlayer) {
    auto& gate = engine::GameObject::Create("BonusGate");
    auto& offer = gate.AddComponent<BonusLevelOffer>();
    auto& player = engine::GameObject::Create("Bike");
    player.SetTag("Player");
    auto& bike = player.AddComponent<engine::BoxCollider>();
    // A collider without the player's tag, which the gate must let pass without a word.
    auto& other = engine::GameObject::Create("Rider").AddComponent<engine::BoxCollider>();
    offer.OnTriggerEnter(other);
    EXPECT_TRUE(log.lines.empty());
    offer.OnTriggerEnter(bike);
    offer.OnTriggerEnter(bike);
    // The pause comes before the offer each time, and the second entry repeats both: the gate does
    // not disarm itself after the first.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"pause", "bonus", "pause", "bonus"}));
}

} // namespace
} // namespace skinstest
