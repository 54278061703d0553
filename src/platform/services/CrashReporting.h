// CrashReporting: the crash-reporting service. Its dependency check runs off the main thread and answers
// on it; once uncaught exceptions are to be reported as fatal, every exception a component call let
// out (the engine catches and logs it) is kept as a fatal report.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace engine {

class Object;

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,   // switched off by the setting "crash_reporting.enabled"
    UnavailableInvalid,    // the services are not set up: no "urls.remote_config" address
    UnavailableMissing,    // the HTTP library lacks http or https
    UnavailablePermission, // the data directory cannot be written
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

class CrashReporting final : public EngineSystem {
public:
    CrashReporting();
    ~CrashReporting() override; // waits for a check in progress; its answer is dropped
    void OnInput() override;

    // Answers in a later frame on the main thread, unless the owner (when given) is gone by then.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done, const Object* owner = nullptr);
    void SetReportUncaughtExceptionsAsFatal(bool on);
    bool reportUncaughtExceptionsAsFatal() const { return sink_ >= 0; }
    std::vector<std::string> fatalReports() const;

    // The check itself, on the calling thread.
    static DependencyStatus CheckDependencies();

private:
    struct Waiting {
        std::function<void(DependencyStatus)> done;
        std::shared_ptr<bool> ownerAlive;
    };
    std::vector<Waiting> waiting_;
    std::thread worker_;
    std::atomic<bool> answered_{false};
    DependencyStatus answer_ = DependencyStatus::UnavailableOther; // written by the worker before answered_
    int sink_ = -1;
    mutable std::mutex reportsMutex_;
    std::vector<std::string> reports_;
};

} // namespace engine
