// SoundAudition: the audition routine.
#include "sound/SoundAudition.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"
#include "sound/SoundsController.h"

namespace {

// How long a sound lasts when played: its clip (or longest variant) at its table pitch.
double Length(SoundType sound, bool variants) {
    SoundsController* c = SoundsController::_soundController();
    const SoundsData* data = c ? c->soundsData() : nullptr;
    // Without a controller or its table the length is 0, so Slot is given no time to wait and Run
    // still goes through its lists.
    if (!data) return 0;
    double seconds = 0;
    if (!variants) {
        if (auto clip = data->Clip(sound)) seconds = clip->length();
    } else if (const MultiSoundEffect* row = data->Variants(sound)) {
        // PlayMultiSound picks the variant itself and does not report which, so the wait has to
        // fit the longest: variants of 0.4 s and 0.9 s give 0.9 s.
        for (const auto& clip : row->clip)
            seconds = std::max(seconds, clip->length());
    }
    // A higher pitch plays faster: a 1.2 s clip at pitch 1.5 lasts 0.8 s. Reading the table
    // refuses a pitch of 0 or below and a missing row gives 1, so such a table never makes this
    // divide by zero.
    return seconds / data->Pitch(sound);
}

} // namespace

void SoundAudition::Visit(engine::FieldVisitor& v) {
    v("startDelay", startDelay)("gap", gap)("sounds", sounds)("variants", variants)("music", music);
    v("musicSeconds", musicSeconds)("musicFade", musicFade)("quitWhenDone", quitWhenDone)("label", label);
}

void SoundAudition::Start() { StartRoutine(Run()); }

void SoundAudition::Show(const std::string& text) {
    if (engine::Text* t = label.Get()) t->SetText(text);
}

// Run starts the sound first and then awaits this, which keeps the label up for the given time and
// so holds back the next sound.
engine::Routine SoundAudition::Slot(const char* how, SoundType sound, double seconds) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %s at %.2f s for %.2f s", how, SoundTypeName(sound), engine::Time::time(),
                  seconds);
    engine::Log::Info("audition", line);
    Show(std::string(how) + " " + SoundTypeName(sound));
    co_await engine::WaitForSeconds(seconds);
    Show("");
}

engine::Routine SoundAudition::Run() {
    co_await engine::WaitForSeconds(startDelay);
    for (SoundType s : sounds) {
        SoundsController::PlaySound(s);
        co_await Slot("sound", s, Length(s, false));
        co_await engine::WaitForSeconds(gap);
    }
    for (SoundType s : variants) {
        SoundsController::PlayMultiSound(s);
        co_await Slot("variant of", s, Length(s, true));
        co_await engine::WaitForSeconds(gap);
    }
    if (music != SoundType::Empty) {
        SoundsController::PlayMusicSound(music);
        co_await Slot("music", music, musicSeconds);
        SoundsController::StopMusicSound(musicFade);
        // StopMusicSound returns at once while its fade runs on, so this wait covers the fade as
        // well as the gap: 1 + 0.5 = 1.5 s with the defaults.
        co_await engine::WaitForSeconds(musicFade + gap);
    }
    engine::Log::Info("audition", "done");
    Show("done");
    if (quitWhenDone) engine::Application::Quit("sound audition done");
}
