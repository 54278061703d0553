// Interface components from scene data: fields arrive, a button wired in the file calls a registered method.
#include "UiTestKit.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAutomation.h"
#include "platform/ui/UiComponents.h"

using namespace engine;
using namespace engine::test;

namespace {

// Records what the button's call delivers: how often it came and with which argument.
struct Counter : Behaviour {
    SPOKES_COMPONENT(Counter)
public:
    int nexts = 0;
    std::string lastArgument;
};

// The button names its target by id, and "flow" comes later in the file, so the link cannot depend
// on the target having been read already.
const char* kScene = R"({
  "name": "Menu",
  "objects": [
    { "id": "canvas", "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
      "children": [
        { "id": "next", "name": "Next",
          "components": [
            { "type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
              "anchoredPosition": [0, 120], "sizeDelta": [600, 150] },
            { "type": "Image", "color": "#3CCB5A", "cornerRadius": 40 },
            { "type": "Button", "onClick": [ { "target": "flow", "component": "Counter", "method": "Next", "argument": "complete" } ] }
          ],
          "children": [
            { "id": "label", "name": "Label", "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "type": "Text", "text": "<sprite=0> NEXT", "fontSize": 64, "alignment": "MiddleCenter", "raycastTarget": false } ] }
          ] }
      ] },
    { "id": "flow", "name": "Flow", "components": [ { "type": "Counter" } ] }
  ]
})";

} // namespace

class SceneData : public UiTest {};

TEST_F(SceneData, ButtonWiredInTheFileCallsItsMethod) {
    auto& registry = ComponentRegistry::Instance();
    // The component types and the action are registered before the file is read, because the scene
    // refers to them by name.
    RegisterUiComponents(registry);
    registry.Register<Counter>();
    UiActions::Register("Counter", "Next", [](Component& c, const std::string& arg) {
        // The action is registered under "Counter", so the component passed in is taken to be one
        // and the cast is unchecked.
        auto& counter = static_cast<Counter&>(c);
        ++counter.nexts;
        counter.lastArgument = arg;
    });

    Scene* scene = world->scenes().CreateScene("Menu");
    std::vector<GameObject*> created;
    std::string error;
    ASSERT_TRUE(SceneFile::ReadJson(Json::parse(kScene), "menu.json", *scene, created, error)) << error;
    // The objects gathered by the read are handed over here, before the test looks them up or
    // presses them.
    world->FinishConstruction(created);

    GameObject* next = UiAutomation::Find("/Canvas/Next");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetComponent<Image>()->cornerRadius, 40);
    // The call from the file is held in persistentCalls.
    EXPECT_EQ(next->GetComponent<Button>()->onClick.persistentCalls.size(), 1u);
    EXPECT_EQ(UiAutomation::Find("Next/Label")->GetComponent<Text>()->text(), "<sprite=0> NEXT");
    ui().Rebuild();
    // 600 x 150 at the bottom centre, 120 up: screen pixels at half scale.
    Rect r = next->GetComponent<RectTransform>()->WorldRect();
    // The centre of the 1080-unit canvas is pixel 270, and half of 600 units is 150 pixels, so the
    // left edge is at 120. The pivot is on the bottom edge, so y is 120 / 2 = 60.
    EXPECT_NEAR(r.x, 270 - 150, 0.01f);
    EXPECT_NEAR(r.y, 60, 0.01f);

    // The label stretches over the button but has raycastTarget off in the file, so the press
    // lands on the button itself.
    EXPECT_TRUE(UiAutomation::Press("/Canvas/Next"));
    auto* counter = world->Find("Flow")->GetComponent<Counter>();
    EXPECT_EQ(counter->nexts, 1);
    EXPECT_EQ(counter->lastArgument, "complete");

    // Written back, the wiring and the layout fields are there to read again.
    Json out;
    ASSERT_TRUE(SceneFile::Write(*scene, out, error)) << error;
    std::string text = SceneFile::Dump(out);
    // The search text includes the space after the colon, so it depends on how Dump formats its
    // output as well as on the wiring being written.
    EXPECT_NE(text.find("\"method\": \"Next\""), std::string::npos);
    EXPECT_NE(text.find("\"anchoredPosition\""), std::string::npos);
}
