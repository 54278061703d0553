// TabGroup and TabButton: the shop's tab row and its pages. A tap on a tab shows the page at the tab's
// place in the row; every background change is announced on OnTabChanged, which the pages and cards
// refresh on.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

class TabButton;

class TabGroup : public engine::Behaviour {
    SPOKES_COMPONENT(TabGroup)
public:
    static constexpr float kHidePagesDelay = 0.1f; // game seconds after the group starts

    std::vector<engine::Ref<engine::GameObject>> pages; // in tab order
    std::vector<engine::Ref<TabButton>> tabButtons;     // filled as the buttons start
    engine::Ref<TabButton> selectedTab;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;

    void Subscribe(TabButton& button);
    void OnTabSelected(TabButton& button);
    void ResetTabs();
    void HidePages();

private:
    engine::Routine HidePagesSoon();
};

class TabButton : public engine::Behaviour, public engine::PointerClickHandler {
    SPOKES_COMPONENT(TabButton)
public:
    engine::Ref<engine::GameObject> selected;   // background while its page shows
    engine::Ref<engine::GameObject> unSelected; // background otherwise
    engine::Ref<TabGroup> tabGroup;
    engine::UiEvent<> onTabSelected;
    engine::UiEvent<> onTabDeselected;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void OnPointerClick(engine::PointerEventData& e) override;

    void SetBackground(bool isSelected);
    void Select() { onTabSelected.Invoke(); }
    void Deselect() { onTabDeselected.Invoke(); }
    bool IsSelectedShown() const;
};
