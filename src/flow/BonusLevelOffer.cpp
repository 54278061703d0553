// BonusLevelOffer: the pause comes first, then the offer; every entry opens it again.
#include "flow/BonusLevelOffer.h"

#include "flow/EventManager.h"
#include "platform/physics/Collider.h"
#include "platform/serial/FieldVisitor.h"

void BonusLevelOffer::Visit(engine::FieldVisitor& v) { v("playerTag", playerTag); }

void BonusLevelOffer::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(playerTag)) return;
    EventManager::DoFirePauseGame();
    EventManager::DoFireShowBonusLevelScreen();
}
