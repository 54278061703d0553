// SettingsView: the settings panel: sound, music and vibration switches written straight to the store, and
// the privacy policy opened in the system's browser.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace engine {
class Button;
}

class SettingsView : public engine::Behaviour {
    SPOKES_COMPONENT(SettingsView)
public:
    engine::Ref<engine::Button> btnSounds;
    engine::Ref<engine::GameObject> soundOn, soundOff;
    engine::Ref<engine::Button> btnHaptics;
    engine::Ref<engine::GameObject> hapticOn, hapticOff;
    // Optional faces of the music switch (a music control wired in scene data calls ChangeMusic).
    engine::Ref<engine::GameObject> musicOn, musicOff;
    engine::Ref<engine::Button> btnPolicy;
    // Empty: the setting "urls.privacy_policy".
    std::string privacyUrl;
    bool soundToggle = true, musicToggle = true, hapticToggle = true;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void InitUI();
    void ChangeSound();
    void ChangeMusic();
    void ChangeHaptic();
    void PrivacyPolicy();
    std::string PolicyAddress() const;

private:
    void ShowFaces();
};
