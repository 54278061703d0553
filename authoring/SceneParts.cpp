// SceneParts: object ids, looks, and the placed-primitive helpers.
#include "SceneParts.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace author {

GameObject& SceneBuilder::Make(const std::string& name, GameObject* parent, const Vector3& localPos,
                               const Vector3& localEuler, const std::string& id) {
    GameObject& go = GameObject::Create(name, &scene_);
    std::string key = id;
    if (key.empty()) {
        std::string stem;
        for (char c : name)
            stem += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
        key = stem + "_" + std::to_string(counters_[stem]++);
    }
    go.SetId(key);
    if (parent) go.transform().SetParent(&parent->transform(), false);
    go.transform().SetLocalPosition(localPos);
    go.transform().SetLocalRotation(engine::math::Euler(localEuler));
    return go;
}

Look Lit(float r, float g, float b, float a) {
    Look l;
    l.color = Color(r, g, b, a);
    l.transparent = a < 1;
    return l;
}

GameObject& Tube(SceneBuilder& b, const std::string& name, GameObject& parent, const Vector3& from, const Vector3& to,
                 float radius, const Look& look, const char* mesh) {
    Vector3 d = to - from;
    float len = glm::length(d);
    GameObject& go = b.Make(name, &parent, (from + to) * 0.5f);
    go.transform().SetLocalRotation(
        engine::math::FromToRotation(engine::math::kUp, len > 1e-6f ? d / len : engine::math::kUp));
    go.transform().SetLocalScale({radius * 2, len * 0.5f, radius * 2});
    AddPrimitive(go, mesh, look);
    return go;
}

GameObject& Shape(SceneBuilder& b, const std::string& name, GameObject& parent, const char* mesh, const Vector3& pos,
                  const Vector3& scale, const Look& look, const Vector3& euler) {
    GameObject& go = b.Make(name, &parent, pos, euler);
    go.transform().SetLocalScale(scale);
    AddPrimitive(go, mesh, look);
    return go;
}

} // namespace author
