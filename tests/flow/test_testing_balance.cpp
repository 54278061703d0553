// Testing: a test scene's coin balance, written when the component is created and only when asked.
#include "FlowTestSupport.h"
#include "flow/FlowComponents.h"
#include "flow/Testing.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"

using namespace engine;
using Keldrin::Tools::GlobalPrefs;

namespace {

// Loads small JSON scenes through SceneFile and compares the coin total in GlobalPrefs before and
// after. SetUp lets FreshStore prepare first and then registers the flow components, which the
// reader needs before it can build a Testing from its type name. Create reads the scene, finishes
// construction and hands back the component, so the balance has already been written, or left
// alone, by the time a test looks at it.
class TestingBalance : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        RegisterFlowComponents(ComponentRegistry::Instance());
    }
    // A scene holding one Testing component, read and woken as a loaded scene is.
    Testing* Create(bool testing, int cash) {
        const std::string text = R"({"name": "Balance", "objects": [{"id": "t", "name": "Testing", "components": [
            {"type": "Testing", "testing": )" +
                                 std::string(testing ? "true" : "false") + R"(, "testCash": )" + std::to_string(cash) +
                                 "}]}]}";
        std::vector<GameObject*> created;
        std::string error;
        // The counter gives each scene of a test its own name: Balance1, Balance2 and so on.
        Scene& scene = *world.scenes().CreateScene("Balance" + std::to_string(++scenes));
        EXPECT_TRUE(SceneFile::ReadText(text, "Balance.json", scene, created, error)) << error;
        world.FinishConstruction(created);
        return world.FindObjectOfType<Testing>();
    }
    World world;
    int scenes = 0;
};

TEST_F(TestingBalance, SetOverwritesTheBalanceAtEveryCreationClearLeavesItAlone) {
    GlobalPrefs::SetTotalCash(500);
    Testing* first = Create(true, 1000);
    EXPECT_EQ(GlobalPrefs::TotalCash(), 1000);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->testing);
    // Gone before the next Create, whose FindObjectOfType could otherwise return this older
    // component.
    DestroyImmediate(first->gameObject());

    GlobalPrefs::SetTotalCash(2000); // coins earned meanwhile
    DestroyImmediate(Create(true, 1000)->gameObject());
    EXPECT_EQ(GlobalPrefs::TotalCash(), 1000);

    GlobalPrefs::SetTotalCash(2000);
    Create(false, 1000);
    EXPECT_EQ(GlobalPrefs::TotalCash(), 2000);
}

} // namespace
