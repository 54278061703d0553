// TimerCountDown: shows its caption, counts game time down and hides itself.
#include "screens/TimerCountDown.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

// A new field has to be added here by name, or scene data cannot set it.
void TimerCountDown::Visit(engine::FieldVisitor& v) { v("TimerTxt", TimerTxt)("seconds", seconds); }

void TimerCountDown::OnEnable() {
    TimerOn = true;
    TimeLeft = seconds;
    if (engine::Text* label = TimerTxt.Get()) label->SetText(kCaption);
}

// With seconds at 5 the object goes off in the first frame where the summed frame times reach 5.
void TimerCountDown::Update() {
    if (!TimerOn) return;
    TimeLeft -= engine::Time::deltaTime();
    if (TimeLeft > 0) return;
    TimeLeft = 0;
    TimerOn = false;
    gameObject().SetActive(false);
}
