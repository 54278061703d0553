// PlayRandomClip: plays one of its clips, picked at random, on an audio source.
#pragma once
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

class PlayRandomClip : public engine::Behaviour {
    SPOKES_COMPONENT(PlayRandomClip)
public:
    std::vector<engine::AudioClipPtr> clips;
    engine::Ref<engine::AudioSource> audioSource; // the one on this object when unset
    bool playOnStart = true;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    // The draw runs over all but the last clip, so with two or more the last one never plays.
    void Play();
};
