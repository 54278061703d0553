// EventManager: the hub of game events; components subscribe while enabled and raise through DoFire*.
#pragma once
#include <vector>

#include "flow/EventChannel.h"
#include "flow/SkinEnums.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h" // PrefabRef

// Joins senders and receivers of game events through static channels, so neither side needs to
// know the other. A receiver adds an EventHandler to a channel; a sender calls the matching fire
// operation, which runs the handlers synchronously with its arguments. The channels are
// process-wide and outlive scenes, so a subscription lasts until it is removed or ClearAll runs. A
// handler holds only a bare pointer to its target, so it has to be removed before that target is
// destroyed.
class EventManager {
public:
    using GameObjectList = std::vector<engine::Ref<engine::GameObject>>;
    using TransformList = std::vector<engine::Ref<engine::Transform>>;

    // Channels, in declaration order. OnAdmobAdClosed is a plain field (+= / -= without an exchange).
    static inline EventChannel<void(int)> OnPlayerSkinChangeShop;
    // The signature fixes the argument order for handlers: index, then type. OnGetOffer has them
    // the other way round.
    static inline EventChannel<void(int, SkinItemType)> OnPlayerSkinChange;
    static inline EventChannel<void(int, ShopSliderType)> OnChangeSliderValue;
    static inline EventChannel<void()> OnTabChanged;
    // The prefab reference is borrowed for the length of the raise.
    static inline EventChannel<void(const engine::PrefabRef&, SkinItemType)> OnCardClicked;
    // Raised by DoFirePlayerDied. The position arrives by value, while the list is the sender's
    // own object and is borrowed only during the call.
    static inline EventChannel<void(engine::Vector3, const GameObjectList&)> OnPlayerDead;
    static inline EventChannel<void(bool)> OnLevelComplete;
    static inline EventChannel<void()> OnLevelFailed;
    static inline EventChannel<void()> OnShowLevelCompleteScreen;
    static inline EventChannel<void()> OnShowLevelFailedScreen;
    // The one channel whose handlers return a value. Since a later answer replaces an earlier one,
    // subscription order decides the result when there are several handlers.
    static inline EventChannel<bool()> OnCheckIfNextLevelIsBoss;
    static inline EventChannel<void(float)> OnToggleCurrentSpeedPercentage;
    static inline EventChannel<void(float)> OnPerformStunt;
    static inline EventChannel<void()> OnBoundaryHit;
    // Raised by ReachFinishLine, the one operation that raises a channel without the DoFire
    // prefix.
    static inline EventChannel<void()> OnFinishLineReached;
    static inline EventChannel<void()> OnLevelStarted;
    static inline EventChannel<void()> OnLevelLoaded;
    static inline EventChannel<void()> OnBossLevelPromptLoaded;
    static inline EventChannel<void()> OnBossLevelLoaded;
    static inline EventChannel<void()> OnShowBonusLevelScreen;
    static inline EventChannel<void()> OnBonusLevelLoaded;
    static inline EventChannel<void()> OnNpcHit;
    static inline EventChannel<void()> OnShowOfferPanel;
    static inline EventChannel<void(SkinItemType, int)> OnGetOffer;
    static inline EventChannel<void(int)> OnToggleCurrentPosition;
    static inline EventChannel<void(bool)> OnToggleFirstPosition;
    // Carries a whole vector, not a fraction or percentage as the name might suggest.
    static inline EventChannel<void(engine::Vector3)> OnToggleCurrentProgress;
    // The list is borrowed from the sender, so a handler that wants the points later must copy it.
    static inline EventChannel<void(const TransformList&)> OnGetSpawnPoints;
    static inline EventChannel<void()> OnStuntComplete;
    static inline EventChannel<void(float)> OnSetTimeScale;
    static inline EventChannel<void()> OnPauseGame;
    static inline EventChannel<void()> OnResumeGame;
    // JoystickInput feeds the three pointer channels from its joystick; nothing here enforces that
    // a down comes before a drag or an up.
    static inline EventChannel<void()> OnPointerDown;
    static inline EventChannel<void(engine::Vector2)> OnPointerDrag;
    static inline EventChannel<void()> OnPointerUp;
    static inline EventChannel<void()> OnClickRetry;
    static inline EventChannel<void()> OnClickNext;
    static inline EventChannel<void()> OnClickHideBossLevelPrompt;
    static inline EventChannel<void()> OnClickPlayBossLevel;
    static inline EventChannel<void()> OnClickUnlockBossBike;
    static inline EventChannel<void()> OnClickRevivePlayer;
    static inline EventChannel<void()> OnClickSkipBonusLevel;
    static inline EventChannel<void()> OnClickPlayBonusLevel;
    static inline EventChannel<void()> OnClickNextOnCompleteScreen;
    static inline EventChannel<void()> OnClickClaimOnCompleteScreen;
    // Separate from OnClickRevivePlayer: a handler on one is not called when the other is raised.
    static inline EventChannel<void()> OnReviveBtnClick;
    // Changes must stay on one thread. If two threads both read the list [a] and write back [a, b]
    // and [a, c], the later write wins and the other handler is lost.
    static inline PlainEventChannel<void()> OnAdmobAdClosed;

    // Fire operations: each reads its channel's list once and calls it in subscription order.
    static void DoFirePlayerSkinChangeShop(int index);
    // Values are forwarded unchecked, so a handler that uses index for a lookup has to test its
    // range itself.
    static void DoFirePlayerSkinChange(int index, SkinItemType skinType);
    static void DoFireChangeSliderValue(int value, ShopSliderType _sliderType);
    static void DoFireTabChanged();
    static void DoFireCardClicked(const engine::PrefabRef& item, SkinItemType skinType);
    // toDisable must stay valid until the call returns, which is after the last handler has run.
    static void DoFirePlayerDied(engine::Vector3 playerPosition, const GameObjectList& toDisable);
    static void DoFireLevelComplete(bool canShowCompleteScreen);
    static void DoFireLevelFailed();
    static void DoFireShowLevelCompleteScreen();
    static void DoFireShowLevelFailedScreen();
    // Every subscriber runs; the answer is the last one's, false with none.
    static bool DoFireCheckIfNextLevelIsBoss();
    static void DoFireToggleCurrentSpeedPercentage(float speedPercentage);
    static void DoFirePerformStunt(float height);
    static void DoFireBoundaryHit();
    // Nothing here guards against repeats: each call raises the event again.
    static void ReachFinishLine();
    static void DoFireStartLevel();
    static void DoFireLoadLevel();
    static void DoFireLoadBossLevelPrompt();
    static void DoFireLoadBossLevel();
    static void DoFireShowBonusLevelScreen();
    static void DoFireLoadBonusLevel();
    static void DoFireNpcHit();
    static void DoFireShowOfferPanel();
    static void DoFireGetOffer(SkinItemType type, int index);
    static void DoFireToggleCurrentPosition(int position);
    static void DoFireToggleFirstPosition(bool isFirstPosition);
    static void DoFireToggleCurrentProgress(engine::Vector3 currentProgress);
    // An empty list is still raised, so handlers must cope with having no points.
    static void DoFireGetSpawnPoints(const TransformList& spawnPoints);
    static void DoFireStuntComplete();
    static void DoFireSetTimeScale(float timeScale);
    static void DoFirePauseGame();
    static void DoFireResumeGame();
    static void DoFirePointerDown();
    static void DoFirePointerDrag(engine::Vector2 pointer);
    static void DoFirePointerUp();
    static void DoFireClickRetry();
    static void DoFireClickNext();
    static void DoFireClickHideBossLevelPrompt();
    static void DoFireClickPlayBossLevel();
    static void DoFireClickUnlockBossBike();
    static void DoFireClickRevivePlayer();
    static void DoFireClickSkipBonusLevel();
    static void DoFireClickPlayBonusLevel();
    static void DoFireClickNextOnCompleteScreen();
    static void DoFireClickClaimOnCompleteScreen();
    static void DoFireReviveBtnClick();
    // Reads the plain channel, so call it on the thread that subscribes and unsubscribes there.
    static void DoFireOnAdmobAdClosed();

    // Drops every subscriber of every channel (tests, and the app between runs).
    static void ClearAll();
};
