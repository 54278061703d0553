// CommandLine: the options of the spokes binary.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace spokes {

struct Options {
    bool headless = false;
    bool autoplay = false;
    int levels = 0;       // 0: no limit
    double seconds = 0;   // 0: until quit
    std::string dataDir;  // empty: $XDG_DATA_HOME/spokes or ~/.local/share/spokes
    std::string settings; // override file
    uint64_t seed = 0;
    bool seedGiven = false;
    std::string scene; // run this one scene file
    std::string screenshot;
    double screenshotAt = -1;
    std::string report;
    std::string audioWav; // capture all sound played into this WAV file
    std::string input;    // timed touches and keys to play, as if a player made them
    bool keepLogs = false;
    bool verbose = false; // routine events as debug lines
    bool help = false;
    // --focus-loss AT,BACK: the window loses focus at AT and regains it at BACK (seconds of the run).
    std::vector<std::pair<double, double>> focusLosses;
    std::string replay; // play this recorded run again instead of a new one
};

// Parses argv; on a mistake returns nullopt with a message in error.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string UsageText();
// --data-dir, else $XDG_DATA_HOME/spokes, else ~/.local/share/spokes.
std::string ResolveDataDir(const Options& options);

// The files the run will write (--screenshot, --report, --audio-wav) can be written; else false with
// the option, the path and the reason in error. Nothing is left behind by the check.
bool CheckOutputPaths(const Options& options, std::string& error);
// Empty when a window can open (or none is wanted); else what to say and how to run without one.
std::string MissingDisplayText(const Options& options);
// "runs until ..." : what will end this run.
std::string DescribeRunEnd(const Options& options);

} // namespace spokes
