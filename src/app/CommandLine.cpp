// CommandLine: option parsing with a clear message for every mistake.
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace spokes {

namespace {
bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && out >= 0 && out < 1e9;
}
template <class T> bool ParseInt(const std::string& s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
} // namespace

std::string UsageText() {
    return "Usage: spokes [options]\n"
           "  --headless          run without a window (virtual clock, 1/60 s per frame)\n"
           "  --autoplay          let the bot ride\n"
           "  --levels N          stop after N completed levels\n"
           "  --seconds S         stop after S seconds of play\n"
           "  --data-dir DIR      where the store, events and log live\n"
           "  --settings FILE     settings overriding assets/settings.json\n"
           "  --seed N            seed of the shared random generator\n"
           "  --scene FILE        load and run this one scene file\n"
           "  --screenshot FILE   save a PNG of the screen (at --at S seconds, else at exit)\n"
           "  --at S              when to take the screenshot\n"
           "  --report FILE       write a JSON summary at exit\n"
           "  --audio-wav FILE    record every sound played into a WAV file\n"
           "  --keep-logs         keep engine logging on even when the game switches it off\n"
           "  --focus-loss AT,BACK  the window loses focus at AT seconds of the run and gets it back at\n"
           "                      BACK (a player leaving the app and returning); may be given again\n"
           "  --help              show this text\n";
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--keep-logs") o.keepLogs = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--levels") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, o.levels) || o.levels < 0) return error = "--levels needs a whole number, not '" + v + "'", std::nullopt;
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, o.seconds)) return error = "--seconds needs a number of seconds, not '" + v + "'", std::nullopt;
        } else if (a == "--at") {
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, o.screenshotAt)) return error = "--at needs a number of seconds, not '" + v + "'", std::nullopt;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, o.seed)) return error = "--seed needs a whole number, not '" + v + "'", std::nullopt;
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--settings") {
            if (!value(o.settings)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--report") {
            if (!value(o.report)) return std::nullopt;
        } else if (a == "--focus-loss") {
            if (!value(v)) return std::nullopt;
            const size_t comma = v.find(',');
            double at = 0, back = 0;
            if (comma == std::string::npos || !ParseDouble(v.substr(0, comma), at) ||
                !ParseDouble(v.substr(comma + 1), back) || back <= at)
                return error = "--focus-loss needs AT,BACK in seconds with BACK after AT, not '" + v + "'", std::nullopt;
            o.focusLosses.emplace_back(at, back);
        } else if (a == "--audio-wav") {
            if (!value(o.audioWav)) return std::nullopt;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

std::string ResolveDataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/spokes";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/spokes";
    return ".spokes";
}

} // namespace spokes
