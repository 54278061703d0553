// RandomVariation: engine::Random, so a seeded run picks the same looks.
#include "tools/RandomVariation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

namespace Keldrin::Tools {

namespace {
// Applies one randomly picked entry of a configured list: a greeting, a texture, a shared
// material, or the one object left active. Pick's result is used directly as an index, so its
// callers first rule out an empty list. The greeting is drawn again at each enable, the other
// looks once in Start.
int Pick(size_t count) { return engine::Random::Range(0, static_cast<int>(count)); }
} // namespace

void ShowOnlyOne(const std::vector<engine::Ref<engine::GameObject>>& objects, int index) {
    for (auto& o : objects)
        if (o) o->SetActive(false);
    // An index outside the list, such as -1, leaves every object off, and so does one that lands
    // on a null entry.
    if (index >= 0 && static_cast<size_t>(index) < objects.size())
        if (auto* chosen = objects[static_cast<size_t>(index)].Get()) chosen->SetActive(true);
}

void RandomGreetingMsg::Visit(engine::FieldVisitor& v) { v("txtMsg", txtMsg)("greetingMsg", greetingMsg); }

void RandomGreetingMsg::OnEnable() {
    if (greetingMsg.empty() || !txtMsg) return;
    txtMsg->SetText(greetingMsg[static_cast<size_t>(Pick(greetingMsg.size()))]);
}

void RandomMatColor::Visit(engine::FieldVisitor& v) { v("bodyColors", bodyColors); }

void RandomMatColor::Start() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer || bodyColors.empty()) return;
    // Recorded before the texture lookup, so material() works even when the name finds no texture
    // and the old one stays.
    _mat = &renderer->material();
    const std::string& name = bodyColors[static_cast<size_t>(Pick(bodyColors.size()))];
    if (auto texture = engine::Texture2D::Find(name)) _mat->mainTexture = texture;
}

void RandomNpc::Visit(engine::FieldVisitor& v) {
    v.Enum("skinType", skinType, {{SkinType::Mesh, "Mesh"}, {SkinType::Mat, "Mat"}});
    v("npcSkin", npcSkin)("npcSkinsMat", npcSkinsMat)("rend", rend);
}

void RandomNpc::Start() {
    if (skinType == SkinType::Mat) {
        if (!rend || npcSkinsMat.empty()) return;
        // Replaces the renderer's shared material, where RandomMatColor changes an instance.
        rend->SetSharedMaterial(npcSkinsMat[static_cast<size_t>(Pick(npcSkinsMat.size()))].Resolve());
    } else if (!npcSkin.empty()) {
        ShowOnlyOne(npcSkin, Pick(npcSkin.size()));
    }
}

void RandomObj::Visit(engine::FieldVisitor& v) { v("objs", objs); }

void RandomObj::Start() {
    if (!objs.empty()) ShowOnlyOne(objs, Pick(objs.size()));
}

} // namespace Keldrin::Tools
