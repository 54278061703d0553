// AudioListener: the ears of the scene (usually on the camera) and the master volume of all sound.
#pragma once
#include "platform/core/Component.h"

namespace engine {

class AudioListener : public Component {
    SPOKES_COMPONENT(AudioListener)
public:
    // Master volume 0..1, for the whole process.
    static float volume();
    static void SetVolume(float volume);

    // The most recently enabled listener still enabled; sources are heard from it.
    static const AudioListener* Active();

    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
