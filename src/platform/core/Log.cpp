// Log: formats tagged lines and fans them out to stderr, the log file and sinks.
#include "platform/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"

namespace engine {
namespace {

struct SinkEntry {
    int id;
    std::shared_ptr<const Log::Sink> fn;
};

struct LogState {
    // Recursive: sinks run under it and may log or remove themselves.
    std::recursive_mutex mutex;
    std::FILE* file = nullptr;
    bool enabled = true;
    bool pinned = false;
    bool toStderr = true;
    bool debug = false;
    int nextSinkId = 1;
    std::vector<SinkEntry> sinks;
};

// Function-local so logging from other static initialisers is safe.
LogState& State() {
    static LogState state;
    return state;
}

char LevelLetter(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return 'I';
    case LogLevel::Warning:
        return 'W';
    case LogLevel::Error:
        return 'E';
    case LogLevel::Debug:
        return 'D';
    }
    return '?';
}

// Every line of a message carries the prefix, so a reader of the log sees each line's level and tag.
std::string FormatBody(std::string_view prefix, std::string_view text) {
    std::string out;
    out.reserve(prefix.size() + text.size() + 8);
    for (;;) {
        const size_t end = text.find('\n');
        out += prefix;
        out += text.substr(0, end);
        out += '\n';
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::string Prefix(LogLevel level, std::string_view tag) {
    std::string p = "[";
    p += LevelLetter(level);
    p += "] [";
    p += tag;
    p += "] ";
    return p;
}

bool Active(const LogState& s) { return s.enabled || s.pinned; }

} // namespace

void Log::Debug(std::string_view tag, std::string_view text) { Write(LogLevel::Debug, tag, text); }
void Log::Info(std::string_view tag, std::string_view text) { Write(LogLevel::Info, tag, text); }
void Log::Warning(std::string_view tag, std::string_view text) { Write(LogLevel::Warning, tag, text); }
void Log::Error(std::string_view tag, std::string_view text) { Write(LogLevel::Error, tag, text); }

void Log::Write(LogLevel level, std::string_view tag, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (!Active(s) || (level == LogLevel::Debug && !s.debug)) return;
    const std::string prefix = Prefix(level, tag);
    if (s.toStderr) {
        const std::string body = FormatBody(prefix, text);
        std::fwrite(body.data(), 1, body.size(), stderr);
    }
    if (s.file) {
        // Real wall time, even while tests pin the game clock.
        const std::string stamped = FormatBody(Clock::IsoUtcWallNow() + ' ' + prefix, text);
        std::fwrite(stamped.data(), 1, stamped.size(), s.file);
        std::fflush(s.file);
    }
    // Under the lock, so once RemoveSink returns that sink never runs again;
    // a copy, so a sink may remove itself mid-call.
    const std::vector<SinkEntry> sinks = s.sinks;
    for (const SinkEntry& e : sinks)
        (*e.fn)(level, tag, text);
}

bool Log::OpenFile(const std::string& path) {
    if (path.empty()) {
        CloseFile();
        return true;
    }
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::FILE* f = std::fopen(path.c_str(), "ae"); // e: close-on-exec, children don't inherit it
    if (!f) {
        CloseFile();
        Warning("log", "cannot open log file " + path);
        return false;
    }
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = f;
    return true;
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void Log::SetEnabled(bool on) {
    std::lock_guard lock(State().mutex);
    State().enabled = on;
}

bool Log::Enabled() {
    std::lock_guard lock(State().mutex);
    return Active(State());
}

void Log::SetPinned(bool pinned) {
    std::lock_guard lock(State().mutex);
    State().pinned = pinned;
}

void Log::SetStderr(bool on) {
    std::lock_guard lock(State().mutex);
    State().toStderr = on;
}

void Log::SetDebug(bool on) {
    std::lock_guard lock(State().mutex);
    State().debug = on;
}

bool Log::DebugOn() {
    std::lock_guard lock(State().mutex);
    return State().debug;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const int id = s.nextSinkId++;
    s.sinks.push_back({id, std::make_shared<const Sink>(std::move(sink))});
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

} // namespace engine
