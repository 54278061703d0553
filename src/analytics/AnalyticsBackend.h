// AnalyticsBackend: the app's start-up and quit calls for the event store and its uploader.
#pragma once
#include <string>

#include "platform/services/EventUploader.h"

class AnalyticsBackend {
public:
    // Opens <dataDir>/analytics.sqlite and, when settings name a collector ("analytics.collector_url"),
    // starts the uploader. False when the store could not be opened (logged once; the
    // game runs on).
    static bool Open(const std::string& dataDir);
    // Stops the uploader at once and writes what is queued; safe to call twice.
    static void Close();
    static bool Uploading();

    // The uploader's options as the settings give them (url empty: no uploads).
    static engine::EventUploader::Options UploadOptionsFromSettings();
};
