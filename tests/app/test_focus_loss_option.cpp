// --focus-loss: scripted absences from the app, as the command line takes them.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using spokes::ParseCommandLine;

namespace {

// Each accepted --focus-loss adds one leave and return pair, in command-line order, while a
// malformed value yields no options and an error that shows the expected form.
TEST(FocusLossOption, TakesLeaveAndReturnTimesAndMayRepeat) {
    std::string error;
    auto o = ParseCommandLine({"--focus-loss", "20,32", "--focus-loss", "40.5,41"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->focusLosses, (std::vector<std::pair<double, double>>{{20, 32}, {40.5, 41}}));
    // A return must come strictly after its leave, so "20,20" fails like "32,20".
    for (const char* bad : {"20", "32,20", "20,20", "a,b", "20,", "-1,2"}) {
        EXPECT_FALSE(ParseCommandLine({"--focus-loss", bad}, error)) << bad;
        EXPECT_NE(error.find("--focus-loss needs AT,BACK"), std::string::npos) << error;
    }
    EXPECT_NE(spokes::UsageText().find("--focus-loss AT,BACK"), std::string::npos);
}

} // namespace
