// Knock-down labels: the riding counter and the level-complete label read the level's count.
#include "RaceScene.h"

#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "race/NpcHitSetter.h"
#include "race/NpcHitUI.h"

using namespace engine;

class HitLabels : public RaceScene {};

TEST_F(HitLabels, BothLabelsShowTheCounterWheneverTheyAreShown) {
    Keldrin::Tools::GlobalPrefs::SetNpcHitCounter(3);
    Text& riding = Label();
    // The component is already enabled when it gets its text, so the label is hidden and shown
    // once more to have the count written with the reference in place.
    riding.gameObject().AddComponent<NpcHitUI>().npcText.Reset(&riding);
    riding.gameObject().SetActive(false);
    riding.gameObject().SetActive(true);
    Text& complete = Label();
    // Hidden before the component is added, so showing the label is what first enables it.
    complete.gameObject().SetActive(false);
    complete.gameObject().AddComponent<NpcHitSetter>();
    complete.gameObject().SetActive(true);
    EXPECT_EQ(riding.text(), "3");
    EXPECT_EQ(complete.text(), "3");
    Keldrin::Tools::GlobalPrefs::SetNpcHitCounter(5);
    // Checked after hiding and showing again, which is when the label must pick up the new count.
    complete.gameObject().SetActive(false);
    complete.gameObject().SetActive(true);
    EXPECT_EQ(complete.text(), "5");
}
