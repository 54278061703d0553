// LoadingViewController: the loading scene's configuration work. It checks the services, registers the
// defaults, fetches, applies the fetched values under the test-group rule (or the offline defaults),
// reads the local keys into RemoteConfig and then fills the loading bar and logs the launch events.
#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/services/RemoteConfigService.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"

class LoadingViewController : public engine::Behaviour {
    SPOKES_COMPONENT(LoadingViewController)
public:
    static constexpr const char* DEFAULT = "default";
    static constexpr const char* LOCAL_DEFAULT = "local_default";
    static constexpr uint64_t kFetchTimeoutMs = 5000;
    static constexpr uint64_t kMinimumFetchIntervalMs = 0;

    std::shared_ptr<engine::AsyncOperation> async; // not used
    bool firebaseInitialized = false;
    bool fetchFirbaseCompleted = false;
    bool metaFileSynced = false;
    bool languageFileSynced = false;
    engine::Ref<engine::Image> LoadingBarFill;
    float timeOfLoading = 8;
    float TIME_OUT = 8; // not read
    float timeoutCounter = 0;
    engine::Ref<engine::InputField> inputField;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitializeFirebaseAndStart();
    void InitializeFirebaseComponents();
    void InitializeRemoteConfig();
    void FetchDataAsync();
    void FetchComplete(engine::FetchOutcome task);
    bool ShouldApplyFetchedRemoteConfig();
    void ApplyFirebaseFetchedData();
    void LoadLocalConfigs();
    void ApplySavedRemoteConfig();
    void MetaFileSyncSuccessfull();
    void MetaFileSyncFailed();
    void LanguageFileSyncSuccessfull() { languageFileSynced = true; }
    void LanguageFileSyncFailed() { languageFileSynced = true; }
    void UpdateServerProgress(float /*progress*/, bool /*done*/) {}

    // Fills the bar over timeOfLoading, then logs the launch events; loads no scene.
    void OnDoneAllLoading();
    // The memory-test button: the typed threshold for showing ads, then on to the game.
    void SetRAM();

private:
    engine::RemoteConfigService& Service();
};
