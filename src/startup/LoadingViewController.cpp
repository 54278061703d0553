// LoadingViewController: the configuration steps, each continuing on the main thread when the service answers.
#include "startup/LoadingViewController.h"

#include <cmath>
#include <stdexcept>

#include "ads/AdsManager.h"
#include "config/GameConstants.h"
#include "config/LocalConfigs.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "platform/services/CrashReporting.h"
#include "platform/tween/TweenSystem.h"
#include "startup/LoadingTimeout.h"
#include "startup/StartupWaits.h"
#include "tools/Utility.h"

using engine::Log;

namespace {

// Drives the remote configuration as a chain of callbacks: dependency check, defaults, fetch
// settings, fetch, activation. Each step starts the next from its own callback, so the order holds
// without any polling. Successful, failed and offline routes meet again at LoadLocalConfigs
// followed by OnDoneAllLoading, which fills the bar and logs the launch events. Fetched values
// have to be written before the local keys are read, or the load would miss them. Finishing the
// configuration opens no scene; SetRAM does that separately.
constexpr const char* kLoadingTag = "config";

// "2026-12-25T06:30:00Z" for a Unix time.
std::string UtcText(double unixSeconds) {
    // The cast drops fractions of a second. gmtime_r fills the local tm instead of a shared static
    // one, and a four-digit year gives 20 characters plus the terminator, well within the 32 of
    // the buffer.
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

} // namespace

void LoadingViewController::Visit(engine::FieldVisitor& v) {
    v("firebaseInitialized", firebaseInitialized);
    v("fetchFirbaseCompleted", fetchFirbaseCompleted);
    v("metaFileSynced", metaFileSynced);
    v("languageFileSynced", languageFileSynced);
    v("LoadingBarFill", LoadingBarFill);
    v("timeOfLoading", timeOfLoading);
    v("TIME_OUT", TIME_OUT);
    v("timeoutCounter", timeoutCounter);
    v("inputField", inputField);
}

engine::RemoteConfigService& LoadingViewController::Service() {
    return engine::World::Current().GetSystem<engine::RemoteConfigService>();
}

void LoadingViewController::Awake() {
    firebaseInitialized = false;
    fetchFirbaseCompleted = false;
}

void LoadingViewController::Start() {
    timeoutCounter = 0;
    InitializeFirebaseAndStart();
}

void LoadingViewController::OnDestroy() {
    // Stops tweens that have the bar as their target. The fill started by OnDoneAllLoading has no
    // target, so it runs on and relies on its own check of the bar.
    if (LoadingBarFill) engine::Tweens().KillTweensOf(LoadingBarFill.Get());
}

// Any status other than Available ends the chain here: no local keys are loaded, the bar is not
// filled and firebaseInitialized stays false.
void LoadingViewController::InitializeFirebaseAndStart() {
    auto& crash = engine::World::Current().GetSystem<engine::CrashReporting>();
    crash.CheckAndFixDependenciesAsync(
        [this, &crash](engine::DependencyStatus status) {
            if (status == engine::DependencyStatus::Available) {
                crash.SetReportUncaughtExceptionsAsFatal(true);
                InitializeRemoteConfig();
                return;
            }
            // The loading timeout moves the game on with the values it holds. A build without a service
            // address (the shipped defaults) is no fault of the device: said, not reported as an error.
            const std::string line = std::string("Could not resolve all remote configuration dependencies: ") +
                                     engine::DependencyStatusName(status);
            if (status == engine::DependencyStatus::UnavailableInvalid)
                Log::Info(kLoadingTag, line + " (no urls.remote_config)");
            else
                Log::Error(kLoadingTag, line);
        },
        this);
}

void LoadingViewController::InitializeFirebaseComponents() { InitializeRemoteConfig(); }

void LoadingViewController::InitializeRemoteConfig() {
    // Built before the connection check but used on the online route alone, where it is moved into
    // the service call.
    auto defaults = local_configs::DefaultsForService();
    if (Utility::IsInternetAvailable()) {
        Service().SetDefaultsAsync(
            std::move(defaults),
            [this] {
                Log::Info(kLoadingTag, "RemoteConfig configured and ready!");
                // Tells that the defaults are registered, not that a fetch has succeeded; the
                // settings and the fetch are still to come.
                firebaseInitialized = true;
                // The fetch is nested in the settings callback so that the 5000 ms timeout and the
                // zero minimum interval are in place before it starts.
                Service().SetConfigSettingsAsync(
                    {kFetchTimeoutMs, kMinimumFetchIntervalMs},
                    [this] { Service().FetchAsync([this](engine::FetchOutcome o) { FetchComplete(o); }, this); }, this);
            },
            this);
        return;
    }
    // Offline, the whole route runs inside this call: the defaults are assigned first, then the
    // local keys are read, then the bar starts.
    local_configs::AssignOfflineDefaults();
    LoadLocalConfigs();
    OnDoneAllLoading();
}

void LoadingViewController::FetchDataAsync() {
    Log::Info(kLoadingTag, "Fetching data...");
    Service().FetchAsync(
        0, [this](engine::FetchOutcome o) { FetchComplete(o); }, this);
}

// The task outcome picks a log line and nothing more. The branch that follows goes by the
// service's last fetch status, so a Cancelled task with a Success status still activates and
// applies the values.
void LoadingViewController::FetchComplete(engine::FetchOutcome task) {
    switch (task) {
    case engine::FetchOutcome::Cancelled:
        Log::Info(kLoadingTag, "Fetch canceled.");
        break;
    case engine::FetchOutcome::Faulted:
        Log::Info(kLoadingTag, "Fetch encountered an error.");
        break;
    case engine::FetchOutcome::Completed:
        Log::Info(kLoadingTag, "Fetch completed successfully!");
        break;
    }
    const engine::ConfigInfo& info = Service().Info();
    switch (info.lastFetchStatus) {
    // Returns without loading keys or starting the bar; this call leaves no follow-up behind.
    case engine::LastFetchStatus::Pending:
        Log::Info(kLoadingTag, "Latest Fetch call still pending.");
        return;
    // The failure reason affects the log and, for Error, the flag. Every reason then goes through
    // MetaFileSyncFailed, so the game carries on with the local keys.
    case engine::LastFetchStatus::Failure:
        if (info.lastFetchFailureReason == engine::FetchFailureReason::Throttled) {
            Log::Info(kLoadingTag, "Fetch throttled until " + UtcText(info.throttledEndTime));
        } else if (info.lastFetchFailureReason == engine::FetchFailureReason::Error) {
            Log::Info(kLoadingTag, "Fetch failed for unknown reason");
            firebaseInitialized = true;
        }
        MetaFileSyncFailed();
        return;
    case engine::LastFetchStatus::Success:
        // The values are read in the activation callback, because fetched values become readable
        // through GetValue only once activated. The callback ignores its bool, so applying goes
        // ahead whichever result is reported.
        Service().ActivateAsync(
            [this](bool) {
                Log::Info(kLoadingTag, "Remote data loaded and ready (last fetch time " +
                                           UtcText(Service().Info().fetchTime) + ").");
                ApplyFirebaseFetchedData();
            },
            this);
        return;
    }
}

// Compares the test group served remotely with the one kept in the preferences. It stores nothing
// itself; local_configs decides from the two names.
bool LoadingViewController::ShouldApplyFetchedRemoteConfig() {
    const std::string remoteGroup = Service().GetValue(GameConstants::ABTESTGROUP).StringValue();
    Log::Info(kLoadingTag, ">>>> AB_Testing = " + remoteGroup);
    const std::string storedGroup = engine::Prefs::GetString(GameConstants::LOCAL_GROUPNAMEKEY);
    return local_configs::ShouldApplyFetched(remoteGroup, storedGroup);
}

// When the group rule says no, only the writing is skipped. The local keys are loaded and the bar
// is filled either way, so a refused fetch leaves the earlier stored values in use.
void LoadingViewController::ApplyFirebaseFetchedData() {
    if (ShouldApplyFetchedRemoteConfig()) {
        auto& service = Service();
        // Each key is handed over both as text and as a whole number, so WriteFetched can take the
        // form it needs without knowing the service.
        local_configs::WriteFetched([&service](const std::string& key) {
            engine::ConfigValue v = service.GetValue(key);
            return local_configs::Served{v.StringValue(), v.LongValue()};
        });
        Log::Info(kLoadingTag, ">>> ApplyFirebaseFetchedData");
    }
    LoadLocalConfigs();
    OnDoneAllLoading();
}

void LoadingViewController::LoadLocalConfigs() { local_configs::LoadLocalConfigs(); }

// Takes the closing two steps alone, with no service call and no change to the sync flags.
void LoadingViewController::ApplySavedRemoteConfig() {
    LoadLocalConfigs();
    OnDoneAllLoading();
}

void LoadingViewController::MetaFileSyncSuccessfull() {
    Log::Info(kLoadingTag, "MetaFileSyncSuccessfull");
    metaFileSynced = true;
    LoadLocalConfigs();
    OnDoneAllLoading();
}

// Sets metaFileSynced just as the success route does, so the flag means the attempt has ended, not
// that it worked.
void LoadingViewController::MetaFileSyncFailed() {
    Log::Info(kLoadingTag, "MetaFileSyncFailed");
    metaFileSynced = true;
    LoadLocalConfigs();
    OnDoneAllLoading();
}

// The bar reference is captured by value and checked on each step, so a missing image only loses
// the visible fill; the completion still logs. With waits skipped the duration is 0.
void LoadingViewController::OnDoneAllLoading() {
    engine::Ref<engine::Image> bar = LoadingBarFill;
    // Targets no object: it outlives the scene and still logs the launch events.
    engine::Tweens()
        .FromTo<float>(
            [bar](const float& v) {
                if (bar) bar->SetFillAmount(v);
            },
            0.0f, 1.0f, startup_waits::Seconds(timeOfLoading))
        .OnComplete([] { launch_events::Log(); });
}

void LoadingViewController::SetRAM() {
    int ram = 0;
    try {
        // Parsed before anything is stored or scheduled, so text rejected as invalid leaves both
        // the threshold and the current scene as they were.
        ram = Utility::ToInt(inputField ? inputField->text() : std::string());
    } catch (const std::invalid_argument&) {
        Log::Warning(kLoadingTag, "the memory threshold is not a whole number; nothing changes");
        return;
    }
    Log::Info(kLoadingTag, "RAM " + std::to_string(ram));
    // A missing manager only means the threshold is not stored; the scene change below still goes
    // ahead.
    if (AdsManager* ads = AdsManager::Instance()) ads->AdShow_MemoryThershold = ram;
    // The callback captures nothing, so it does not depend on this component still existing half a
    // second later.
    engine::Tweens().DelayedCall(startup_waits::Seconds(0.5f), [] {
        launch_events::Log();
        launch_events::OpenNextScene();
    });
}
