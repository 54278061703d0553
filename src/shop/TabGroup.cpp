// TabGroup: one selection at a time; the old page stays up while the backgrounds change, then the page at
// the tapped tab's sibling place comes up and the others go.
#include "shop/TabGroup.h"

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

// Runs a tab row in which buttons add themselves to their group at start and pass their clicks to
// it. The group moves the selection, repaints the backgrounds and switches the pages. Page order
// must match the tabs' sibling order, since the index is the only link between them.
void TabGroup::Visit(engine::FieldVisitor& v) { v("pages", pages)("selectedTab", selectedTab); }

void TabGroup::Start() { StartRoutine(HidePagesSoon()); }

engine::Routine TabGroup::HidePagesSoon() {
    co_await engine::WaitForSeconds(kHidePagesDelay);
    HidePages();
}

void TabGroup::Subscribe(TabButton& button) { tabButtons.emplace_back(&button); }

void TabGroup::OnTabSelected(TabButton& button) {
    // A second tap on the selected tab does nothing: no events, no page switch.
    if (selectedTab.Get() == &button) return;
    if (TabButton* old = selectedTab.Get()) old->Deselect();
    selectedTab.Reset(&button);
    button.Select();
    ResetTabs();
    button.SetBackground(true);
    const int shown = button.transform().GetSiblingIndex();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]) pages[i]->SetActive(static_cast<int>(i) == shown);
}

void TabGroup::ResetTabs() {
    // The selected tab is skipped, so a tap in a row of four started tabs announces three changes
    // here and one more from OnTabSelected.
    for (auto& tab : tabButtons)
        if (tab && tab.Get() != selectedTab.Get()) tab->SetBackground(false);
}

void TabGroup::HidePages() {
    // Starts at 1 so that the first page stays up.
    for (size_t i = 1; i < pages.size(); ++i)
        if (pages[i]) pages[i]->SetActive(false);
    EventManager::DoFireTabChanged();
}

void TabButton::Visit(engine::FieldVisitor& v) {
    v("selected", selected)("unSelected", unSelected)("tabGroup", tabGroup);
    v("onTabSelected", onTabSelected.persistentCalls)("onTabDeselected", onTabDeselected.persistentCalls);
}

void TabButton::Start() {
    if (tabGroup) tabGroup->Subscribe(*this);
}

void TabButton::OnPointerClick(engine::PointerEventData&) {
    if (tabGroup) tabGroup->OnTabSelected(*this);
}

void TabButton::SetBackground(bool isSelected) {
    EventManager::DoFireTabChanged();
    if (selected) selected->SetActive(isSelected);
    if (unSelected) unSelected->SetActive(!isSelected);
}

bool TabButton::IsSelectedShown() const { return selected && selected->activeSelf(); }
