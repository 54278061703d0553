// AnalyticsBackend: one event store and at most one uploader per run.
#include "analytics/AnalyticsBackend.h"

#include <memory>

#include "platform/core/Log.h"
#include "platform/serial/Settings.h"
#include "platform/services/EventStore.h"

using engine::Settings;

namespace {
constexpr const char* kTag = "analytics";
std::unique_ptr<engine::EventUploader> g_uploader;

bool IsHttpAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
} // namespace

engine::EventUploader::Options AnalyticsBackend::UploadOptionsFromSettings() {
    engine::EventUploader::Options o;
    // The analytics block's own key wins; the shared address list is read when it is absent.
    o.url = Settings::GetString("analytics.collector_url");
    if (!o.url.empty() && !IsHttpAddress(o.url)) {
        // The address itself is not logged: it may carry a key.
        engine::Log::Warning(kTag, "analytics.collector_url is not an http(s) address; nothing is uploaded");
        o.url.clear();
    }
    if (Settings::GetBool("analytics.upload_diagnostics", false)) o.services.push_back("diagnostics");
    // The uploader checks its own range too; tests run it as fast as 0.01 s.
    o.intervalSeconds = Settings::GetNumber(engine::EventUploader::kIntervalKey, o.intervalSeconds, 0.01, 86400);
    return o;
}

bool AnalyticsBackend::Open(const std::string& dataDir) {
    Close();
    auto& store = engine::EventStore::Instance();
    if (!store.Open(dataDir + "/analytics.sqlite")) return false;
    auto options = UploadOptionsFromSettings();
    if (options.url.empty()) return true; // nothing leaves the machine
    g_uploader = std::make_unique<engine::EventUploader>(store, engine::CreateWebUploadTransport());
    g_uploader->Start(std::move(options));
    engine::Log::Info(kTag, "analytics uploads to the collector are on");
    return true;
}

void AnalyticsBackend::Close() {
    g_uploader.reset(); // stops without waiting for the collector
    engine::EventStore::Instance().Close();
}

bool AnalyticsBackend::Uploading() { return g_uploader && g_uploader->running(); }
