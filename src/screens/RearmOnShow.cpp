// RearmOnShow: the objects come back with the panel.
#include "screens/RearmOnShow.h"

#include "platform/serial/FieldVisitor.h"

void RearmOnShow::Visit(engine::FieldVisitor& v) { v("objects", objects); }

void RearmOnShow::OnEnable() {
    for (const auto& o : objects)
        if (engine::GameObject* g = o.Get()) g->SetActive(true);
}
