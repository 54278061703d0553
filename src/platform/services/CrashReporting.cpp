// CrashReporting: the dependency check on a worker thread, fatal reports from the engine's caught errors.
#include "platform/services/CrashReporting.h"

#include <unistd.h>

#include <cstring>

#include <curl/curl.h>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Outcomes.h"
#include "platform/serial/Settings.h"

namespace engine {

// Checks what the services need on a worker thread and hands the answer to the waiting callers
// from OnInput, which records it through Outcomes or, in a replay, uses the recorded one instead.
// A joinable worker marks a check whose answer is still to be delivered. Separately, a log sink
// picks out the error lines of escaped exceptions and keeps them under a mutex.
const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached by a value outside the enum, such as a recorded byte of 9 cast in OnInput.
    return "UnavailableOther";
}

CrashReporting::CrashReporting() = default;

CrashReporting::~CrashReporting() {
    // The worker writes to members of this object, and destroying a joinable std::thread would end
    // the program.
    if (worker_.joinable()) worker_.join();
    if (sink_ >= 0) Log::RemoveSink(sink_);
}

DependencyStatus CrashReporting::CheckDependencies() {
    // The first failing test decides: a disabled service that also has no address reports
    // UnavailableDisabled.
    if (!Settings::GetBool("crash_reporting.enabled", true)) return DependencyStatus::UnavailableDisabled;
    if (Settings::GetString("urls.remote_config").empty()) return DependencyStatus::UnavailableInvalid;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    bool http = false, https = false;
    for (const char* const* p = info ? info->protocols : nullptr; p && *p; ++p) {
        http = http || std::strcmp(*p, "http") == 0;
        https = https || std::strcmp(*p, "https") == 0;
    }
    if (!http || !https) return DependencyStatus::UnavailableMissing;
    const std::string& dir = Application::DataDir();
    if (!dir.empty() && ::access(dir.c_str(), W_OK) != 0) return DependencyStatus::UnavailablePermission;
    return DependencyStatus::Available;
}

void CrashReporting::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done, const Object* owner) {
    waiting_.push_back(Waiting{std::move(done), owner ? owner->AliveToken() : nullptr});
    if (worker_.joinable()) return; // one check at a time; its answer reaches every caller
    // Cleared before the thread starts, or OnInput could take an earlier check's flag for this
    // one's.
    answered_ = false;
    worker_ = std::thread([this] {
        answer_ = CheckDependencies();
        answered_ = true;
    });
}

void CrashReporting::OnInput() {
    if (Outcomes::Replaying()) {
        // The answer arrives at the recorded frame and is the recorded one, whatever this machine says.
        auto due = Outcomes::TakeDue(Outcomes::Channel::Dependencies);
        if (due.empty() || due.front().payload.size() != 1) return;
        if (worker_.joinable()) worker_.join();
        answer_ = static_cast<DependencyStatus>(static_cast<unsigned char>(due.front().payload[0]));
    } else {
        if (!worker_.joinable() || !answered_) return;
        // After the join the worker is no longer joinable, so a callback below can start a fresh
        // check.
        worker_.join();
        Outcomes::Delivered(Outcomes::Channel::Dependencies, 0, std::string(1, static_cast<char>(answer_)));
    }
    // Emptied first because a callback may queue another request, which then waits for the next
    // answer. A token that reads false skips its callback; a null token, from a call without an
    // owner, does not.
    std::vector<Waiting> waiting;
    waiting.swap(waiting_);
    for (auto& w : waiting)
        if (w.done && !(w.ownerAlive && !*w.ownerAlive)) w.done(answer_);
}

void CrashReporting::SetReportUncaughtExceptionsAsFatal(bool on) {
    // A sink id of 0 or more means reporting is on, so a repeated call adds no second sink.
    if (on == (sink_ >= 0)) return;
    if (!on) {
        Log::RemoveSink(sink_);
        sink_ = -1;
        return;
    }
    // The engine logs an exception that escaped a component call as "<Type>.<hook> on <path> threw: ...".
    sink_ = Log::AddSink([this](LogLevel level, std::string_view tag, std::string_view text) {
        if (level != LogLevel::Error || tag != "core" || text.find(" threw: ") == std::string_view::npos) return;
        std::lock_guard lock(reportsMutex_);
        // The first 100 reports are kept and later ones dropped.
        if (reports_.size() < 100) reports_.emplace_back(text);
    });
}

std::vector<std::string> CrashReporting::fatalReports() const {
    std::lock_guard lock(reportsMutex_);
    return reports_;
}

} // namespace engine
