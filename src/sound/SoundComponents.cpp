// SoundComponents: scene-file names of the sound module, and the methods buttons may call.
#include "sound/SoundComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/ui/UiEvent.h"
#include "sound/Ambiance.h"
#include "sound/HapticsController.h"
#include "sound/LevelEndSounds.h"
#include "sound/PlayMusicOnStart.h"
#include "sound/PlayRandomClip.h"
#include "sound/PlaySfx.h"
#include "sound/PlaySfxOnClick.h"
#include "sound/PlaySfxOnEnable.h"
#include "sound/SoundAudition.h"
#include "sound/SoundsController.h"
#include "sound/VolumeSetter.h"

namespace {

// Wraps a method without arguments as an action under the component's type name. The string
// argument is ignored. The static_cast checks nothing at run time, so the action must be called on
// a component that really is a T.
template <class T> void Action(const char* method, void (T::*fn)()) {
    engine::UiActions::Register(T::kTypeName, method,
                                [fn](engine::Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); });
}

// "true"/"1" switch on, anything else off.
template <class T> void SwitchAction(const char* method, void (T::*fn)(bool)) {
    // The comparison is exact and case-sensitive, so "True" or "yes" switches off.
    engine::UiActions::Register(T::kTypeName, method, [fn](engine::Component& c, const std::string& arg) {
        (static_cast<T&>(c).*fn)(arg == "true" || arg == "1");
    });
}

} // namespace

void RegisterSoundComponents(engine::ComponentRegistry& registry) {
    registry.Register<SoundsController>();
    registry.Register<PlaySfx>();
    registry.Register<PlaySfxOnClick>();
    registry.Register<PlaySfxOnEnable>();
    registry.Register<Ambiance>();
    registry.Register<VolumeSetter>();
    registry.Register<PlayRandomClip>();
    registry.Register<HapticsController>();
    registry.Register<SoundAudition>();
    registry.Register<PlayMusicOnStart>();
    registry.Register<LevelEndSounds>();

    // Actions are registered under these strings, not under the C++ names. A method can be renamed
    // freely while its string stays, but a changed string no longer matches scene data that uses
    // the old one. Action and SwitchAction differ in the method signature they take, so a bool
    // method needs the latter.
    Action<SoundsController>("PlayMusic", &SoundsController::PlayMusic);
    Action<SoundsController>("StopMusic", &SoundsController::StopMusic);
    SwitchAction<SoundsController>("SetSoundState", &SoundsController::SetSoundState);
    SwitchAction<SoundsController>("SetMusicState", &SoundsController::SetMusicState);
    Action<PlaySfx>("PlaySound", &PlaySfx::PlaySound);
    Action<PlayRandomClip>("Play", &PlayRandomClip::Play);
}
