// Editing and debug components: the grid tool's counts, the log switch and the map-insertion check.
#include <string>
#include <vector>

#include "ToolsTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "tools/EditingComponents.h"

using namespace engine;
using Keldrin::Tools::GridGenerator;

namespace {

// Runs three small editing components in the ToolWorld fixture and checks what they leave behind:
// child blocks, log lines or a dictionary. The assets folder and the log are shared beyond a
// single test, so each test puts back what it changed before it ends. The two log tests collect
// text through a temporary sink and advance a frame to let the component start.
TEST_F(ToolWorld, GridWithAnyCountOfZeroOrLessCreatesNothingButComputesTheCentre) {
    RegisterToolTestComponents();
    const std::string assets = Application::AssetsDir();
    Application::SetAssetsDir(SPOKES_SOURCE_DIR "/tests/data/tools");
    struct Case {
        Vector3 size;
        size_t blocks;
        Vector3 center;
    } cases[] = {
        {{0, 2, 2}, 0, {-1, 1, 1}},
        {{3, -1, 2}, 0, {2, -2, 1}},
        {{2, 2, 0}, 0, {1, 1, -1}},
        {{2, 1, 3}, 6, {1, 0, 2}},
    };
    GameObject& go = GameObject::Create("Grid");
    auto& grid = go.AddComponent<GridGenerator>();
    grid.gridBlockPrefab.name = "GridBlock";
    grid.gridOffset = {2, 2, 2};
    // One grid serves all cases, so each call must also replace the result of the one before. The
    // centre is (size - 1) * offset / 2 on each axis: size 3 with offset 2 gives 2, and size 0
    // gives -1, even though no block is made.
    for (const Case& c : cases) {
        grid.gridSize = c.size;
        grid.GenerateGrid();
        EXPECT_EQ(grid.gridItems.size(), c.blocks) << c.size.x << "," << c.size.y << "," << c.size.z;
        EXPECT_EQ(grid.center, c.center);
        EXPECT_EQ(go.transform().childCount(), static_cast<int>(c.blocks)); // earlier blocks are gone
    }
    // y outermost, then x, then z; centred when asked.
    grid.centerPivot = true;
    // The size is still {2, 1, 3} from the last case, which is where the six blocks come from.
    grid.GenerateGrid();
    ASSERT_EQ(grid.gridItems.size(), 6u);
    // Each position is index * offset minus the centre {1, 0, 2}. Block 0 gives {-1, 0, -2}, block
    // 1 is one step in z, and block 3 is the first with x index 1, as z takes three values.
    EXPECT_EQ(grid.gridItems[0]->transform().localPosition(), Vector3(-1, 0, -2));
    EXPECT_EQ(grid.gridItems[1]->transform().localPosition(), Vector3(-1, 0, 0));
    EXPECT_EQ(grid.gridItems[3]->transform().localPosition(), Vector3(1, 0, -2));
    grid.ClearGrid();
    EXPECT_EQ(go.transform().childCount(), 0);
    Application::SetAssetsDir(assets);
}

TEST_F(ToolWorld, DebugLogStatusSilencesTheLogWhenItStarts) {
    std::vector<std::string> lines;
    const int sink = Log::AddSink([&](LogLevel, std::string_view, std::string_view text) { lines.emplace_back(text); });
    GameObject::Create("Debug").AddComponent<DebugLogStatus>();
    // Logged before the first frame, this line still arrives: adding the component does not
    // silence the log, only its start does.
    Log::Info("test", "before");
    Frames(1);
    Log::Error("test", "after");
    // The switch belongs to the log, not to the component, so it must be turned on again or later
    // tests would log nothing.
    Log::SetEnabled(true);
    Log::RemoveSink(sink);
    EXPECT_EQ(lines, std::vector<std::string>{"before"});
}

TEST_F(ToolWorld, DictionaryDuplicateKeepsTheLastRecordUnderTheSharedName) {
    std::vector<std::string> lines;
    const int sink = Log::AddSink([&](LogLevel, std::string_view, std::string_view text) { lines.emplace_back(text); });
    auto& check = GameObject::Create("Dictionary").AddComponent<DictionaryDuplicate>();
    Frames(1);
    // The sink holds a reference to the local lines vector and must be gone before that vector is
    // destroyed.
    Log::RemoveSink(sink);
    ASSERT_EQ(check.dummyDictionary.size(), 1u);
    EXPECT_EQ(check.dummyDictionary.begin()->second.dummyInt, 30);
    EXPECT_EQ(lines, (std::vector<std::string>{"Bob 30", "1"}));
}

} // namespace
