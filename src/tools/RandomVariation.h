// Random variation of looks and texts, each pick uniform over all entries (the shared generator).
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"

namespace engine {
class MeshRenderer;
class Text;
} // namespace engine

namespace Keldrin::Tools {

class RandomGreetingMsg : public engine::Behaviour {
    SPOKES_COMPONENT(RandomGreetingMsg)
public:
    engine::Ref<engine::Text> txtMsg;
    std::vector<std::string> greetingMsg;
    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
};

// One of bodyColors (texture names) on its own renderer's material instance.
class RandomMatColor : public engine::Behaviour {
    SPOKES_COMPONENT(RandomMatColor)
public:
    std::vector<std::string> bodyColors;
    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    // The instance it changed (null before Start or without a renderer).
    engine::Material* material() const { return _mat; }

private:
    engine::Material* _mat = nullptr;
};

class RandomNpc : public engine::Behaviour {
    SPOKES_COMPONENT(RandomNpc)
public:
    enum class SkinType { Mesh = 0, Mat = 1 };
    SkinType skinType = SkinType::Mesh;
    std::vector<engine::Ref<engine::GameObject>> npcSkin;
    std::vector<engine::MaterialDesc> npcSkinsMat;
    engine::Ref<engine::MeshRenderer> rend;
    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
};

class RandomObj : public engine::Behaviour {
    SPOKES_COMPONENT(RandomObj)
public:
    std::vector<engine::Ref<engine::GameObject>> objs;
    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
};

// Switches every object off, then the one at index on (nothing for an empty list).
void ShowOnlyOne(const std::vector<engine::Ref<engine::GameObject>>& objects, int index);

} // namespace Keldrin::Tools
