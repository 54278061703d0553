// BossScene: the prompt's preview state and the play state, each from its own hub event.
#include "flow/BossScene.h"

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/tween/TweenAnimation.h"

namespace {
// Switches a boss scene between its prompt and its playable state by toggling cameras and name
// objects. Each state is entered through its own EventManager event, heard only between OnEnable
// and OnDisable. References left unset are skipped.
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->SetActive(on);
}
} // namespace

void BossScene::Visit(engine::FieldVisitor& v) {
    v("playerBike", playerBike)("bossAnims", bossAnims)("playerCam", playerCam)("bossCam", bossCam);
    v("promptName", promptName)("actualName", actualName);
}

void BossScene::OnEnable() {
    subscriptions_.Add(EventManager::OnBossLevelPromptLoaded, {this, &BossScene::ShowPrompt});
    subscriptions_.Add(EventManager::OnBossLevelLoaded, {this, &BossScene::PlayLevel});
}

void BossScene::OnDisable() { subscriptions_.Clear(); }

// Leaves bossCam as it is; PlayLevel is what switches it off.
void BossScene::ShowPrompt() {
    Show(playerCam, false);
    Show(playerBike, false);
    Show(actualName, false);
    Show(promptName, true);
}

void BossScene::PlayLevel() {
    Show(playerCam, true);
    Show(promptName, false);
    Show(actualName, true);
    Show(bossCam, false);
    for (auto& anim : bossAnims)
        if (anim) anim->Complete();
}
