// SettingsView: switch states from the store at each showing, written back at each press.
#include "screens/SettingsView.h"

#include "flow/GlobalPrefs.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/serial/Settings.h"
#include "platform/ui/Button.h"
#include "sound/SoundType.h"
#include "sound/SoundsController.h"

using Keldrin::Tools::GlobalPrefs;

namespace {
// Shows the sound, music and haptics switches and keeps them in step with the stored preferences.
// Each showing loads the three flags from GlobalPrefs; each press flips one flag, stores it,
// passes sound and music changes to SoundsController, and redraws the on and off faces. The policy
// button opens a web address instead.
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.Get()) g->SetActive(on);
}
} // namespace

void SettingsView::Visit(engine::FieldVisitor& v) {
    v("btnSounds", btnSounds)("soundOn", soundOn)("soundOff", soundOff);
    v("btnHaptics", btnHaptics)("hapticOn", hapticOn)("hapticOff", hapticOff);
    v("musicOn", musicOn)("musicOff", musicOff)("btnPolicy", btnPolicy)("privacyUrl", privacyUrl);
}

void SettingsView::OnEnable() {
    // Each listener is registered under this object so that OnDisable can remove it. Left in
    // place, it would be added again at the next showing, and one press would flip the switch
    // twice, back to where it was.
    if (engine::Button* b = btnSounds.Get()) b->onClick.AddListener(this, [this] { ChangeSound(); });
    if (engine::Button* b = btnHaptics.Get()) b->onClick.AddListener(this, [this] { ChangeHaptic(); });
    if (engine::Button* b = btnPolicy.Get()) b->onClick.AddListener(this, [this] { PrivacyPolicy(); });
    InitUI();
}

void SettingsView::OnDisable() {
    if (engine::Button* b = btnSounds.Get()) b->onClick.RemoveListenersOf(this);
    if (engine::Button* b = btnHaptics.Get()) b->onClick.RemoveListenersOf(this);
    if (engine::Button* b = btnPolicy.Get()) b->onClick.RemoveListenersOf(this);
}

void SettingsView::InitUI() {
    // Any stored value above 0 counts as on; the handlers write back just 1 or 0. Loading changes
    // the faces and makes no call to SoundsController.
    soundToggle = GlobalPrefs::Sound() > 0;
    musicToggle = GlobalPrefs::Music() > 0;
    hapticToggle = GlobalPrefs::Haptics() > 0;
    ShowFaces();
}

void SettingsView::ShowFaces() {
    Show(soundOn, soundToggle);
    Show(soundOff, !soundToggle);
    Show(hapticOn, hapticToggle);
    Show(hapticOff, !hapticToggle);
    Show(musicOn, musicToggle);
    Show(musicOff, !musicToggle);
}

void SettingsView::ChangeSound() {
    soundToggle = !soundToggle;
    GlobalPrefs::SetSound(soundToggle ? 1 : 0);
    SoundsController::SetSoundSfxState(soundToggle);
    ShowFaces();
}

void SettingsView::ChangeMusic() {
    musicToggle = !musicToggle;
    GlobalPrefs::SetMusic(musicToggle ? 1 : 0);
    SoundsController::SetMusicSoundState(musicToggle);
    // Music needs more than the state flag: the track is started again when switched on and
    // stopped when switched off.
    if (musicToggle)
        SoundsController::PlayMusicSound(SoundType::BG_Music);
    else
        SoundsController::StopMusicSound(0.5f);
    ShowFaces();
}

// Only the preference changes here; no other system is told about it.
void SettingsView::ChangeHaptic() {
    hapticToggle = !hapticToggle;
    GlobalPrefs::SetHaptics(hapticToggle ? 1 : 0);
    ShowFaces();
}

std::string SettingsView::PolicyAddress() const {
    // An address set on the component wins over the one in the settings.
    return privacyUrl.empty() ? engine::Settings::GetString("urls.privacy_policy") : privacyUrl;
}

void SettingsView::PrivacyPolicy() {
    const std::string url = PolicyAddress();
    engine::Log::Info("screens", "privacy policy: " + url);
    engine::Application::OpenURL(url);
}
