// Utility: the metric coin notation, the invariant parsers, dictionaries, screen shape and delayed calls.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "tools/ActionHelper.h"
#include "tools/HelperFunctions.h"
#include "tools/Utility.h"

using engine::Application;

namespace {

// Covers the stateless helpers of Utility first: number notation, parsers, dictionaries and random
// picks, mostly as tables of input and expected output. The later tests depend on shared state:
// the screen size with its remembered aspect ratio, and a World whose frames drive delayed calls.
// Those tests must set the state in the right order, and bad text is expected to surface as
// std::invalid_argument.
TEST(Utility, MetricPrefixNotationCutsToOneDecimalOfTheNextThousand) {
    // Scaling starts at 900, not 1000, and digits are cut, not rounded. 999999 becomes 999.999,
    // which is still at least 900, so it is divided again to 0.999999 and cut to 0.9M. Negative
    // numbers are not scaled. After T come letter pairs: 1e15 is aa, and five more steps of a
    // thousand bring 1e30 to af.
    struct Case {
        float in;
        const char* out;
    } cases[] = {
        {0, "0"},         {899, "899"},    {900, "0.9k"},  {1500, "1.5k"},   {12345, "12.3k"},
        {999999, "0.9M"}, {1000000, "1M"}, {1999, "1.9k"}, {-5000, "-5000"}, {12.5f, "12.5"},
        {2e9f, "2B"},     {1e12f, "1T"},   {1e15f, "1aa"}, {1e30f, "1af"},
    };
    for (auto c : cases)
        EXPECT_EQ(Utility::ConvertToMetricPrefixNotation(c.in), c.out) << c.in;
    // Infinity runs through every suffix and stops at the last one instead of leaving the table.
    std::string inf = Utility::ConvertToMetricPrefixNotation(std::numeric_limits<float>::infinity());
    EXPECT_EQ(inf.substr(inf.size() - 2), "bz");
}

TEST(Utility, NumberParsersReadInvariantTextAndRefuseTheRest) {
    // The fraction is dropped towards zero, so 7.99 gives 7 and -12.9 gives -12. Empty text and a
    // lone minus count as zero and do not throw.
    EXPECT_EQ(Utility::ToInt("7.99"), 7);
    EXPECT_EQ(Utility::ToInt(""), 0);
    EXPECT_EQ(Utility::ToInt("-"), 0);
    EXPECT_EQ(Utility::ToInt("-12.9"), -12);
    EXPECT_EQ(Utility::ToLong("5000000000.5"), 5000000000LL);
    EXPECT_DOUBLE_EQ(Utility::ToDouble("0.5"), 0.5);
    EXPECT_FLOAT_EQ(Utility::ToFloat(" 27 "), 27.0f);
    EXPECT_FLOAT_EQ(Utility::ToFloat("+1.5"), 1.5f);
    EXPECT_FLOAT_EQ(Utility::ToFloat("-"), 0.0f);
    // A lone plus is refused although a lone minus reads as zero. The words for infinity and
    // not-a-number are refused too, so they cannot slip in from text.
    for (const char* bad : {"abc", "1,5", "1.5x", "+-1", "inf", "nan", " ", "+"})
        EXPECT_THROW(Utility::ToFloat(bad), std::invalid_argument) << bad;
    // A value too large for an int throws and does not wrap around, and a number must have a digit
    // before its point.
    for (const char* bad : {"x", "99999999999", ".5", "--1"})
        EXPECT_THROW(Utility::ToInt(bad), std::invalid_argument) << bad;
}

TEST(Utility, ToBoolTakesTheTwoWordsInAnyCase) {
    // Whitespace around the word is ignored, but a space inside it is an error.
    EXPECT_TRUE(Utility::ToBool("true"));
    EXPECT_TRUE(Utility::ToBool(" TRUE\n"));
    EXPECT_FALSE(Utility::ToBool("False"));
    for (const char* bad : {"", "1", "yes", "tru e"})
        EXPECT_THROW(Utility::ToBool(bad), std::invalid_argument) << bad;
}

TEST(Utility, ToVector3AndToListString) {
    // Colons separate the parts and the brackets are optional. A fourth part is ignored, while
    // fewer than three throw; empty text and a lone minus mean the zero vector.
    EXPECT_EQ(Utility::ToVector3("(1.5:2:3)"), engine::Vector3(1.5f, 2, 3));
    EXPECT_EQ(Utility::ToVector3("1:2:3:4"), engine::Vector3(1, 2, 3));
    EXPECT_EQ(Utility::ToVector3("-"), engine::Vector3(0));
    EXPECT_EQ(Utility::ToVector3(""), engine::Vector3(0));
    EXPECT_THROW(Utility::ToVector3("(1:2)"), std::invalid_argument);
    EXPECT_THROW(Utility::ToVector3("((1:2:3))"), std::invalid_argument); // only one pair is dropped

    // Empty fields are kept, even the one after the last semicolon, so this text gives four
    // entries. Wholly empty text gives no entries, not one empty entry.
    EXPECT_EQ(Utility::ToListString("a;;b;"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_TRUE(Utility::ToListString("-").empty());
    EXPECT_TRUE(Utility::ToListString("").empty());
}

TEST(Utility, DictionariesRoundTripAndRefuseRepeatedKeys) {
    // An entry counts only if it splits at the equals sign into exactly two parts. "junk" has one
    // and "c=3=4" has three, so both are dropped without an error, while "d=" is kept with an
    // empty value.
    auto d = Utility::StringToDictionary("a=1;b=2;junk;c=3=4;d=");
    EXPECT_EQ(d, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"d", ""}}));
    EXPECT_EQ(Utility::DictionaryToString(d), "a=1;b=2;d=");
    EXPECT_THROW(Utility::StringToDictionary("a=1;a=2"), std::invalid_argument);

    std::map<std::string, int> source{{"a", 1}}, extra{{"a", 9}, {"b", 2}};
    // Merging only adds missing keys: a keeps its 1 although extra holds 9, and b is new.
    Utility::AddDictionaryElementInDictionary(source, extra);
    EXPECT_EQ(source, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(Utility::GetValue<int>(source, "b"), 2);
    EXPECT_EQ(Utility::GetValue<int>(source, "zz"), 0);
}

TEST(Utility, RandomValueSkipsExclusionsAndRefusesAnEmptyRange) {
    std::set<int> seen;
    // The upper end is exclusive, so 5 must not appear. With only three values possible, 200 draws
    // make it practically certain that each one turns up.
    for (int i = 0; i < 200; ++i)
        seen.insert(Utility::GetRandomValueExceptArray(0, 5, {1, 3}));
    EXPECT_EQ(seen, (std::set<int>{0, 2, 4}));
    // Excluding both 0 and 1 leaves nothing to pick from, which throws just like a range whose
    // ends are equal.
    EXPECT_THROW(Utility::GetRandomValueExceptArray(0, 2, {0, 1}), std::invalid_argument);
    EXPECT_THROW(Utility::GetRandomValueExceptArray(3, 3, {}), std::invalid_argument);
}

TEST(Utility, ScreenShape) {
    // Orientation does not matter. 1600 / 900 is about 1.78 and not ultra wide; 1950 / 900 is
    // about 2.17 and is, upright or lying.
    struct Case {
        int w, h;
        bool ultraWide;
    } cases[] = {{900, 1600, false}, {900, 1950, true}, {1950, 900, true}, {1080, 1080, false}};
    for (auto c : cases) {
        Application::SetScreenSize(c.w, c.h);
        // Without this the ratio kept from an earlier screen could answer for the new one.
        Utility::ForgetAspectRatio();
        EXPECT_EQ(Utility::IsUltraWide(), c.ultraWide) << c.w << "x" << c.h;
        EXPECT_LE(Utility::ScreenRatio(), 1.0f);
    }
    Application::SetScreenSize(1125, 2436);
    // Runs after the new size is set. The device ratio is the long side over the short one, 2436 /
    // 1125 or about 2.165, even on an upright screen.
    Utility::Initialize();
    EXPECT_TRUE(Utility::IsIphoneX());
    EXPECT_TRUE(Utility::IsOldIphone());
    EXPECT_NEAR(Utility::DeviceAspectRatio(), 2436.0f / 1125.0f, 1e-5f);
    // Kept from its first use, whatever the screen does later.
    Utility::ForgetAspectRatio();
    float first = Utility::AspectRatio();
    // This screen would give a ratio of 2, so an unchanged answer shows that the kept value was
    // used.
    Application::SetScreenSize(2000, 1000);
    EXPECT_FLOAT_EQ(Utility::AspectRatio(), first);
    // Leaves no remembered ratio behind for tests that run later.
    Utility::ForgetAspectRatio();
}

TEST(Utility, TrimBundleVersionString) {
    EXPECT_EQ(Utility::TrimBundleVersionString("  1.2.3 \n"), "123");
    EXPECT_EQ(Utility::TrimBundleVersionString("10"), "10");
}

class Waiter : public engine::Behaviour {
    SPOKES_COMPONENT(Waiter)
};

TEST(Utility, RunAfterDelayWaitsGameTimeAndSkipsDisabledBehaviours) {
    engine::World world;
    world.scenes().CreateScene("Test");
    auto& go = engine::GameObject::Create("Waiter");
    auto& waiter = go.AddComponent<Waiter>();
    int calls = 0;
    // The time scale changes only after this call and still stretches the delay, so the wait is
    // measured frame by frame.
    Utility::RunAfterDelay(waiter, 0.5f, [&] { ++calls; });
    engine::Time::SetTimeScale(0.5f); // game time runs at half speed: 1 real second for the delay
    // 45 frames at half speed are 0.375 s of game time, short of 0.5. The next 20 bring it to
    // about 0.54, and the call happens once.
    for (int i = 0; i < 45; ++i)
        world.Frame(1.0 / 60);
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 20; ++i)
        world.Frame(1.0 / 60);
    EXPECT_EQ(calls, 1);

    waiter.SetEnabled(false);
    // A disabled behaviour gets no coroutine, even for a zero delay, and calls is still 1 when
    // checked below.
    EXPECT_FALSE(Utility::RunAfterDelayAndReturnCoroutine(waiter, 0, [&] { ++calls; }));
    waiter.SetEnabled(true);
    EXPECT_TRUE(Utility::RunAfterDelayAndReturnCoroutine(waiter, 0.1f, nullptr)); // no callback is fine
    for (int i = 0; i < 30; ++i)
        world.Frame(1.0 / 60);
    EXPECT_EQ(calls, 1);

    // Adding 10 keeps this action apart from the earlier counter: 11 means one delayed call and
    // one action. The 30 frames are 0.25 s of game time, enough for the 0.1 s delay.
    waiter.StartRoutine(ActionHelper::StartAction([&] { calls += 10; }, 0.1f));
    for (int i = 0; i < 30; ++i)
        world.Frame(1.0 / 60);
    EXPECT_EQ(calls, 11);
}

TEST(HelperFunctions, ContainsMaskTakesTheLayerModulo32) {
    using Keldrin::Tools::HelperFunctions;
    // Layer 33 wraps to bit 1, which is set in the mask, and layer 32 wraps to bit 0, which is
    // not.
    EXPECT_TRUE(HelperFunctions::ContainsMask(0b10, 33));
    EXPECT_FALSE(HelperFunctions::ContainsMask(0b10, 32));
    EXPECT_TRUE(HelperFunctions::ContainsMask(static_cast<int>(0x80000000u), 31));
    // Layer -1 wraps to bit 31, the sign bit of the mask, so a negative mask has to work as well.
    EXPECT_TRUE(HelperFunctions::ContainsMask(static_cast<int>(0x80000000u), -1));
    EXPECT_EQ(HelperFunctions::WithAlpha(engine::Color(1, 0.5f, 0, 1), 0.25f), engine::Color(1, 0.5f, 0, 0.25f));
}

} // namespace
