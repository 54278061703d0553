// Log: debug/info/warning/error lines to stderr and <data-dir>/player.log, tagged by subsystem.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error, Debug };

class Log {
public:
    // Routine events (a saved file, a vibration, a zone touched): dropped unless debug lines are on.
    static void Debug(std::string_view tag, std::string_view text);
    static void Info(std::string_view tag, std::string_view text);
    static void Warning(std::string_view tag, std::string_view text);
    static void Error(std::string_view tag, std::string_view text);
    static void Write(LogLevel level, std::string_view tag, std::string_view text);

    // Opens (appends to) the log file; an empty path closes it.
    static bool OpenFile(const std::string& path);
    static void CloseFile();

    // The game switches engine logging off at start; --keep-logs pins it on.
    static void SetEnabled(bool on);
    static bool Enabled();
    static void SetPinned(bool pinned);
    static void SetStderr(bool on);
    // Debug lines are off by default; --verbose turns them on.
    static void SetDebug(bool on);
    static bool DebugOn();

    // Every line written while enabled also reaches the sink (tests capture with it).
    using Sink = std::function<void(LogLevel, std::string_view tag, std::string_view text)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

} // namespace engine
