// AudioSource: plays a clip from its object (volume, pitch, loop, pause, one-shots), 2D or placed in the world.
#pragma once
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
    SPOKES_COMPONENT(AudioSource)
public:
    AudioClipPtr clip;
    float volume = 1;
    float pitch = 1; // playback rate: 2 plays an octave up in half the time
    bool loop = false;
    bool playOnStart = true; // plays the clip each time the source is enabled
    bool mute = false;
    float spatialBlend = 0; // 0: flat 2D, 1: positioned and attenuated by distance
    float panStereo = 0;    // -1 left .. 1 right, for the 2D part
    float minDistance = 1, maxDistance = 500;

    // Starts the clip from its beginning; one already playing starts over.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays another clip over whatever is playing, at volume × volumeScale; stopped by Stop.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);

    // The clip or a one-shot is sounding (paused does not count).
    bool isPlaying() const;
    // Seconds into the clip (at pitch 1 rate).
    double time() const;

    void Visit(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioSystem* System() const; // null before the first sound
    uint64_t main_ = 0;
    std::vector<uint64_t> oneShots_;
};

} // namespace engine
