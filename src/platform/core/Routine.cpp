// Routine: frame ownership and nesting; the world's runner does the scheduling.
#include "platform/core/Routine.h"

#include "platform/core/World.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle parent) {
    uint64_t child = World::Current().StartChildRoutine(Release());
    if (child == 0) return false; // finished at once: carry on without suspending
    parent.promise().wait = RoutineWait{RoutineWait::Kind::Child, 0, {}, child};
    return true;
}

} // namespace engine
