// Arrow: points at the finish.
#include "rider/Arrow.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"
#include "rider/FinishLine.h"

using namespace engine;

void Arrow::Visit(FieldVisitor& v) { v("lookSpeed", lookSpeed); }

void Arrow::Awake() { target.Reset(FinishLine::FinishArrowTarget()); }

// The finish line may wake after this arrow in the same file; ask again once all are awake.
void Arrow::Start() {
    if (!target) target.Reset(FinishLine::FinishArrowTarget());
}

void Arrow::Update() {
    if (!target) return;
    dir = target->position() - transform().position();
    lookRot = math::LookRotation(dir);
    transform().SetRotation(math::Slerp(transform().rotation(), lookRot, lookSpeed * Time::deltaTime()));
}
