// CheckpointHandler and Checkpoint: a chain of trigger volumes shown one at a time; passing the
// shown one reveals the next.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace Keldrin::Tools {

class Checkpoint;

class CheckpointHandler : public engine::Behaviour {
    SPOKES_COMPONENT(CheckpointHandler)
public:
    std::string tagToCompare = "Player";
    std::string checkpointPrefix = "Checkpoint: ";
    std::vector<engine::Ref<Checkpoint>> checkpoints;
    int _currentCheckPoint = 0;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;

    // The list from the direct children that hold a Checkpoint, renamed prefix + position (from 1).
    void LoadCheckpoints();
    void ProcessNextCheckpoint();
    const std::string& CompareTag() const { return tagToCompare; }
};

class Checkpoint : public engine::Behaviour {
    SPOKES_COMPONENT(Checkpoint)
public:
    engine::Ref<CheckpointHandler> _checkpointHandler;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

} // namespace Keldrin::Tools
