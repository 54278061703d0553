// Checkpoints: the handler owns the order; each checkpoint only reports that it was passed.
#include "tools/Checkpoints.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/serial/FieldVisitor.h"

namespace Keldrin::Tools {

// Reveals a chain of trigger volumes one by one. The handler holds the ordered list and the
// current index; a checkpoint touched by a collider with the right tag hides itself and asks the
// handler to show the next.
void CheckpointHandler::Visit(engine::FieldVisitor& v) {
    v("tagToCompare", tagToCompare)("checkpointPrefix", checkpointPrefix)("checkpoints", checkpoints);
}

// Names follow the child index, not the list index: if the second of three children has no
// Checkpoint, the others are named 1 and 3 but sit at 0 and 1 in the list.
void CheckpointHandler::LoadCheckpoints() {
    checkpoints.clear();
    engine::Transform& self = transform();
    for (int i = 0; i < self.childCount(); ++i) {
        engine::GameObject& child = self.GetChild(i)->gameObject();
        if (auto* checkpoint = child.GetComponent<Checkpoint>()) {
            checkpoints.emplace_back(checkpoint);
            child.SetName(checkpointPrefix + std::to_string(i + 1));
        }
    }
}

// Enabling the handler again restarts the chain from the first checkpoint.
void CheckpointHandler::OnEnable() {
    for (size_t i = 1; i < checkpoints.size(); ++i)
        if (auto* c = checkpoints[i].Get()) c->gameObject().SetActive(false);
    _currentCheckPoint = 0;
    if (!checkpoints.empty())
        if (auto* first = checkpoints[0].Get()) first->gameObject().SetActive(true);
}

// With three checkpoints, passing the last makes the index 3, which is out of range, so nothing
// more is shown.
void CheckpointHandler::ProcessNextCheckpoint() {
    ++_currentCheckPoint;
    if (_currentCheckPoint >= 0 && static_cast<size_t>(_currentCheckPoint) < checkpoints.size())
        if (auto* next = checkpoints[static_cast<size_t>(_currentCheckPoint)].Get()) next->gameObject().SetActive(true);
}

void Checkpoint::Start() {
    // A handler that is already assigned is kept; the parents are searched only when there is
    // none.
    if (!_checkpointHandler) _checkpointHandler.Reset(GetComponentInParent<CheckpointHandler>());
}

void Checkpoint::OnTriggerEnter(engine::Collider& other) {
    CheckpointHandler* handler = _checkpointHandler.Get();
    if (!handler || !other.CompareTag(handler->CompareTag())) return;
    gameObject().SetActive(false);
    handler->ProcessNextCheckpoint();
}

} // namespace Keldrin::Tools
