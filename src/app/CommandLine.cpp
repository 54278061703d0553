// CommandLine: option parsing with a clear message for every mistake.
#include "app/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace spokes {

namespace {
// Turns the argument list into an Options value and answers the questions asked of it before a
// run: where data lives, whether output files can be written, whether a window can open and what
// will end the run. ParseCommandLine fills the options through the strict number parsers here,
// then checks combinations once all arguments are read. The other public functions take the
// finished Options and do not change it. Mistakes come back as message text for the caller to
// show, and nothing here prints or exits.
bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The end pointer must reach the terminator, so "5s" is refused. The range test also turns
    // away negative numbers, infinity and NaN, since comparisons with NaN are false.
    return !s.empty() && end && *end == '\0' && out >= 0 && out < 1e9;
}
// from_chars takes no leading space or plus sign and reports overflow, and the pointer test
// refuses leftovers such as "12x". For an unsigned T, a minus sign is refused too.
template <class T> bool ParseInt(const std::string& s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// %g drops trailing zeros and keeps six significant digits: 90 gives "90 s" and 1.5 gives "1.5 s".
std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", s);
    return buf;
}

// "a", "a or b", "a, b or c".
std::string OneOf(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        // The separator goes in front of an item, and the last item gets " or ". With three items,
        // i = 1 adds ", " and i = 2 adds " or ", giving "a, b or c".
        if (i > 0) out += i + 1 == items.size() ? " or " : ", ";
        out += items[i];
    }
    return out;
}

// Writes nothing that stays: an existing file is only checked, a new one is made and removed.
bool Writable(const std::string& path, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overload does not throw. A missing file simply fails both tests below and
    // goes on to the trial creation.
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return why = "it is a folder", false;
    if (fs::exists(st)) {
        // Asks for permission without opening the file, so its contents and modification time stay
        // as they are.
        if (::access(path.c_str(), W_OK) == 0) return true;
        return why = std::strerror(errno), false;
    }
    // O_EXCL makes the call fail if something has appeared at the path since the status check, so
    // the unlink below removes just a file that this call created. A missing parent folder or a
    // lack of permission also shows up here, through errno.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return why = std::strerror(errno), false;
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}
} // namespace

// The text is built at run time because it includes the data folder that default options resolve
// to in the current environment.
std::string UsageText() {
    return "Usage: spokes [options]\n"
           "\n"
           "Controls: hold the mouse button (your finger) to pedal, drag sideways to steer, Esc quits.\n"
           "F11 toggles full screen, F12 saves a screenshot into the data folder.\n"
           "\n"
           "  --headless          run without a window (virtual clock, 1/60 s per frame)\n"
           "  --autoplay          let the bot ride\n"
           "  --levels N          stop after N completed levels\n"
           "  --seconds S         stop after S seconds of play\n"
           "  --data-dir DIR      where the store, events and log live\n"
           "                      (default: $XDG_DATA_HOME/spokes, else ~/.local/share/spokes; here " +
           ResolveDataDir(Options{}) +
           ")\n"
           "  --settings FILE     settings overriding assets/settings.json\n"
           "  --seed N            seed of the shared random generator\n"
           "  --scene FILE        load and run this one scene file; a level scene runs with the game's\n"
           "                      interface, e.g. --scene assets/scenes/Level2.json\n"
           "  --screenshot FILE   save a PNG of the screen (at --at S seconds, else at exit)\n"
           "  --at S              when to take the screenshot\n"
           "  --report FILE       write a JSON summary at exit\n"
           "  --audio-wav FILE    record every sound played into a WAV file\n"
           "  --input FILE        play timed touches and keys from FILE, one per line:\n"
           "                      \"<s> down <x> <y>\", \"<s> drag <x> <y>\", \"<s> up\", \"<s> key escape\"\n"
           "  --keep-logs         keep engine logging on even when the game switches it off\n"
           "  --focus-loss AT,BACK  the window loses focus at AT seconds of the run and gets it back at\n"
           "                      BACK (a player leaving the app and returning); may be given again\n"
           "  --replay FILE       play a recorded run again (every run records one into\n"
           "                      <data-dir>/replays/, the newest 20 kept): the same frames, report and\n"
           "                      stores, in a window or --headless, into an empty --data-dir (default: a new\n"
           "                      folder under the system's temporary one); the seed, settings and options\n"
           "                      come from the file\n"
           "  --verbose           also log routine events (debug lines)\n"
           "  --help              show this text\n"
           "\n"
           "Exit status: 0 after a normal stop, 1 when the game could not start, 2 for a mistake in the options,\n"
           "3 for a replay file that cannot be played (another version, cut short, damaged), 4 when a replay\n"
           "did not reach the recorded report and stores.\n";
}

// Reads from left to right and stops at the first mistake. A repeated option overwrites its
// earlier value, except --focus-loss, which adds to a list. Rules that involve two options wait
// until after the loop, so the order in which they are given does not matter.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool atGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            // A following argument that begins with "--" counts as the next option, so "--report
            // --headless" is reported as a missing value. A single dash gets through: "-1" is
            // taken as a value and left to the number checks.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            // Advancing i here consumes the value, so the loop does not then read it as an option.
            out = args[++i];
            return true;
        };
        auto wholeNumber = [&](const std::string& v) {
            // The comma expression sets the message and yields nullopt, which lets a caller report
            // and return in one statement.
            return error = a + " must be a non-negative whole number, not '" + v + "'", std::nullopt;
        };
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--keep-logs")
            o.keepLogs = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--levels") {
            if (!value(v)) return std::nullopt;
            // levels is signed, so ParseInt accepts "-3" and the sign needs its own test. Zero is
            // allowed and means no limit.
            if (!ParseInt(v, o.levels) || o.levels < 0) return wholeNumber(v);
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, o.seconds))
                return error = "--seconds needs a number of seconds, not '" + v + "'", std::nullopt;
        } else if (a == "--at") {
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, o.screenshotAt))
                return error = "--at needs a number of seconds, not '" + v + "'", std::nullopt;
            // Remembered separately so that the check after the loop can tell whether --at was
            // given, even if --screenshot comes later.
            atGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            // The seed is unsigned, so ParseInt itself refuses a minus sign.
            if (!ParseInt(v, o.seed)) return wholeNumber(v);
            // Zero is a valid seed, so the value alone could not show whether one was given.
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
            // The text is split at the first comma: "10,25" becomes 10 and 25. "10,25,30" fails
            // because "25,30" is not a number, and "25,10" fails because BACK must be later than
            // AT.
            if (comma == std::string::npos || !ParseDouble(v.substr(0, comma), at) ||
                !ParseDouble(v.substr(comma + 1), back) || back <= at)
                return error = "--focus-loss needs AT,BACK in seconds with BACK after AT, not '" + v + "'",
                       std::nullopt;
            o.focusLosses.emplace_back(at, back);
        } else if (a == "--audio-wav") {
            if (!value(o.audioWav)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.input)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    // A replay takes these settings from its file, so giving one as well is refused instead of
    // silently ignored. Options outside the table, such as --headless, --data-dir or --report, may
    // still be combined with it.
    if (!o.replay.empty()) {
        const std::pair<bool, const char*> fromFile[] = {
            {o.autoplay, "--autoplay"},    {o.levels > 0, "--levels"},
            {o.seconds > 0, "--seconds"},  {o.seedGiven, "--seed"},
            {!o.scene.empty(), "--scene"}, {!o.settings.empty(), "--settings"},
            {!o.input.empty(), "--input"}, {!o.focusLosses.empty(), "--focus-loss"}};
        // Only the first conflict in table order is named, whatever the order on the command line.
        for (const auto& [given, option] : fromFile)
            if (given)
                return error = std::string(option) + " comes from the replay file; it cannot be given with --replay",
                       std::nullopt;
    }
    if (atGiven && o.screenshot.empty())
        return error = "--at says when to take the screenshot: it needs --screenshot FILE", std::nullopt;
    return o;
}

std::string ResolveDataDir(const Options& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    // A variable that is set but empty counts as unset, which avoids a path such as "/spokes" at
    // the root.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/spokes";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/spokes";
    // With neither variable usable, the folder is relative to the current directory. The path is
    // only worked out here; nothing is created.
    return ".spokes";
}

bool CheckOutputPaths(const Options& options, std::string& error) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--screenshot", &options.screenshot}, {"--report", &options.report}, {"--audio-wav", &options.audioWav}};
    for (const auto& [option, path] : outputs) {
        std::string why;
        // An empty path means the option was not given, so there is nothing to check. The first
        // path that fails ends the loop, with its reason in why.
        if (path->empty() || Writable(*path, why)) continue;
        error = std::string("cannot write the ") + option + " file " + *path + ": " + why;
        return false;
    }
    return true;
}

std::string MissingDisplayText(const Options& options) {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // An empty variable is treated like a missing one.
        return v && *v;
    };
    // SDL_VIDEODRIVER names a driver on purpose (offscreen, kmsdrm): let SDL try it.
    if (options.headless || set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return {};
    return "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open.\n"
           "To run without a window add --headless, e.g.\n"
           "  spokes --headless --autoplay --levels 1 --report run.json   (the bot rides one level)\n"
           "or give it a virtual display: xvfb-run scripts/play";
}

// Collects the conditions that can end the run and joins them into one sentence. With --headless
// --levels 1 the result is "runs until 1 level is completed or a signal arrives".
std::string DescribeRunEnd(const Options& o) {
    std::vector<std::string> ends;
    if (o.levels > 0)
        ends.push_back(std::to_string(o.levels) + (o.levels == 1 ? " level is" : " levels are") + " completed");
    if (o.seconds > 0) ends.push_back(Seconds(o.seconds) + " of play have passed");
    // A headless run with nothing else to wait for ends with its picture.
    if (o.headless && o.levels <= 0 && o.seconds <= 0 && !o.screenshot.empty() && o.screenshotAt >= 0)
        ends.push_back("the screenshot at " + Seconds(o.screenshotAt) + " is taken");
    // Esc and closing the window are listed only for a run that has a window.
    if (!o.headless) {
        ends.push_back("Esc is pressed");
        ends.push_back("the window is closed");
    }
    // Only a headless run can get here with an empty list, since a windowed run has just added two
    // entries.
    if (ends.empty()) {
        return std::string("runs until quit or a signal") +
               (o.autoplay ? "" : "; nobody rides it (--autoplay lets the bot ride, --seconds S stops it)");
    }
    // Added after the empty test, because a signal would otherwise always fill the list and hide
    // the case above. It also means OneOf gets at least two items.
    ends.push_back("a signal arrives");
    return "runs until " + OneOf(ends);
}

} // namespace spokes
