// Recorder and Player: the header, the pins, and the per-frame facts in both directions.
#include "replay/ReplaySession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Outcomes.h"
#include "platform/core/World.h"
#include "platform/render/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/ScriptedInput.h"
#include "platform/serial/Settings.h"
#include "replay/StoreSnapshot.h"

namespace replay {

namespace fs = std::filesystem;
using engine::Application;
using engine::Log;

namespace {

// Records what a run takes from the outside world and feeds it back on replay. Recorder::Open pins
// the machine's answers, snapshots the stores into the header and installs taps that fill frame_;
// then BeginFrame, AfterPump and EndFrame run in that order for each frame, and Finish stores what
// the run should end with. Player goes the other way: Load, PrepareDataDir and Start set up the
// recorded state, BeginFrame and AfterPump apply the frame at next_, and Compare checks the
// outcome. Both sides keep a running clockMs_ and pin the engine's clock to it, so they must
// change together.
int64_t WallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Dividing by 1000.0 keeps the milliseconds as a fraction: 1500 is pinned as 1.5 seconds.
void PinClock(int64_t ms) { engine::Clock::OverrideUnixSeconds(static_cast<double>(ms) / 1000.0); }

// The machine answers for itself again (the next run in this process records afresh).
void Unpin() {
    engine::Clock::OverrideUnixSeconds(-1);
    Application::OverrideRouted(-1);
}

// "20261225-084300.123": sorts as it was recorded.
std::string FileStem(int64_t ms) {
    // Whole seconds go through the calendar and the rest becomes the last three digits: 1500 gives
    // 19700101-000001.500. UTC keeps the order of names free of time zone and daylight saving
    // changes.
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d.%03d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

// The oldest replays beyond the newest kKept go.
void KeepNewest(const std::string& dir) {
    std::vector<fs::path> files;
    // With an error code, a folder that cannot be listed gives no entries instead of throwing, and
    // a file that cannot be removed is passed over.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".replay") files.push_back(e.path());
    if (files.size() <= kKept) return;
    std::sort(files.begin(), files.end());
    // Names sort by time, so the oldest come first. Adding to i avoids an unsigned subtraction; if
    // kKept were 10, 12 files would lose those at 0 and 1.
    for (size_t i = 0; i + kKept < files.size(); ++i)
        fs::remove(files[i], ec);
}

std::string StorePath(const std::string& dataDir, const StoreFile& s) { return dataDir + "/" + s.file; }

// Used both when a recording ends and when a replay is compared, so the two sides hash the stores
// in the same form.
nlohmann::json StoreDigests(const std::string& dataDir) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& s : RunStores())
        out[s.file] = Digest(DumpStore(StorePath(dataDir, s), s.timeStamps));
    return out;
}

} // namespace

std::string ReplaysDir(const std::string& dataDir) { return dataDir + "/replays"; }

// Mixes in one byte at a time, wrapping at 64 bits, and prints 16 zero-padded hex digits.
// Recordings hold these strings, so a change here makes their digests stop matching.
std::string Digest(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Walks both documents depth first and returns the first mismatch with its path, or an empty
// string when they are equal. {"a":[1,2]} against {"a":[1,3]} gives "a[1]: 2 / 3".
std::string FirstDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& at) {
    // Differing types are still compared by value, because the JSON library keeps signed, unsigned
    // and floating numbers as separate types: a 1 read back as unsigned must equal a signed 1.
    if (a.type() != b.type() || (!a.is_object() && !a.is_array())) {
        if (a == b) return {};
        return (at.empty() ? "the document" : at) + ": " + a.dump() + " / " + b.dump();
    }
    if (a.is_array()) {
        // Runs to the longer length, so an extra element is reported as being on one side.
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
            const std::string here = at + "[" + std::to_string(i) + "]";
            if (i >= a.size() || i >= b.size())
                return here + ": " + (i < a.size() ? "only in the first" : "only in the second");
            if (std::string d = FirstDifference(a[i], b[i], here); !d.empty()) return d;
        }
        return {};
    }
    for (const auto& [k, v] : a.items()) {
        const std::string here = at.empty() ? k : at + "." + k;
        if (!b.contains(k)) return here + ": only in the first";
        if (std::string d = FirstDifference(v, b[k], here); !d.empty()) return d;
    }
    // Shared keys were compared above, so this pass just looks for keys that the first document
    // lacks.
    for (const auto& [k, v] : b.items())
        if (!a.contains(k)) return (at.empty() ? k : at + "." + k) + ": only in the second";
    return {};
}

// Takes a copy and drops the one field left out of the comparison. Finish applies it before saving
// and Compare before checking, so a field removed here is gone on both sides.
nlohmann::json ComparableReport(nlohmann::json report) {
    if (report.is_object()) report.erase("wall_seconds");
    return report;
}

// ---- Recorder ----

Recorder::Recorder() = default;
// The taps hold this, so they are taken down before the object goes. pinned_ is tested apart from
// listening_ because an Open that failed halfway may have pinned the clock without installing the
// taps.
Recorder::~Recorder() {
    Stop();
    if (pinned_) Unpin();
}

// Can be called twice: Finish calls it and the destructor does so again, where listening_ makes it
// a no-op.
void Recorder::Stop() {
    if (!listening_) return;
    engine::Input::SetFrameTap({});
    engine::Outcomes::SetListener({});
    Application::SetPauseTap({});
    listening_ = false;
}

// JSON and file system calls inside may throw; the caller gets those failures as a message, like
// the others.
bool Recorder::Open(const std::string& dataDir, const nlohmann::json& run, const nlohmann::json& settingsOverride,
                    std::string& error) {
    try {
        return OpenFile(dataDir, run, settingsOverride, error);
    } catch (const std::exception& e) {
        return error = std::string("cannot write the replay's header: ") + e.what(), false;
    }
}

// The order matters: the clock and the machine's answers are pinned before the stores are
// snapshotted, and the taps go in last, so a failure on the way leaves no tap behind.
bool Recorder::OpenFile(const std::string& dataDir, const nlohmann::json& run, const nlohmann::json& settingsOverride,
                        std::string& error) {
    const std::string dir = ReplaysDir(dataDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return error = "cannot create " + dir + ": " + ec.message(), false;

    // Goes into the header and is also the base from which the first frame's clock delta is
    // measured.
    clockMs_ = WallMs();
    PinClock(clockMs_);
    pinned_ = true;
    // The machine's answers as they are now, held for the run so the replay can give the same ones.
    int available = 0;
    // Available memory that could not be read is kept as -1, which Player::Start turns back into
    // an unreadable figure.
    const bool availableKnown = Application::ReadAvailableMemoryMB(available);
    const int total = Application::SystemMemoryMB();
    Application::OverrideMemoryMB(total, availableKnown ? available : -1);
    const int graphics = engine::SystemInfo::graphicsMemorySize();
    engine::SystemInfo::OverrideGraphicsMemoryMB(graphics);
    routed_ = Application::KernelRouted() ? 1 : 0;
    Application::OverrideRouted(routed_);
    mode_ = static_cast<int>(Application::GetReachabilityMode());
    width_ = Application::ScreenWidth();
    height_ = Application::ScreenHeight();

    // Taken before the run can change the stores, because a replay has to begin from the same
    // contents.
    nlohmann::json stores = nlohmann::json::object();
    for (const auto& s : RunStores()) {
        nlohmann::json snap;
        if (!SnapshotStore(StorePath(dataDir, s), snap, error)) return false;
        stores[s.file] = std::move(snap);
    }
    const nlohmann::json header = {
        {"version", GameVersion()},
        {"clock_ms", clockMs_},
        {"run", run},
        {"settings_digest", Digest(engine::Settings::Json().dump())},
        {"settings_override", settingsOverride},
        {"headless", Application::IsHeadless()},
        {"screen", {width_, height_}},
        {"memory", {{"total", total}, {"available", availableKnown ? available : -1}}},
        {"graphics_memory", graphics},
        {"routed", routed_},
        {"reachability", mode_},
        {"stores", stores},
    };
    std::string stem = FileStem(clockMs_);
    path_ = dir + "/" + stem + ".replay";
    // Two recordings can start in the same millisecond, so a taken name gets -1, then -2 and so
    // on.
    for (int n = 1; fs::exists(path_, ec); ++n)
        path_ = dir + "/" + stem + "-" + std::to_string(n) + ".replay";
    if (!writer_.Open(path_, header, error)) return false;
    // Runs once the new file exists, so that file counts among those kept.
    KeepNewest(dir);

    // Appends, so several calls within one frame add up until BeginFrame clears the record.
    engine::Input::SetFrameTap([this](const std::vector<engine::QueuedInput>& queued) {
        frame_.inputs.insert(frame_.inputs.end(), queued.begin(), queued.end());
    });
    engine::Outcomes::SetListener([this](const engine::Outcomes::Entry& e) { frame_.outcomes.push_back(e); });
    // Other pause causes are left out of the recording; focus changes are stored as 1 for lost and
    // 0 for regained.
    Application::SetPauseTap([this](Application::PauseCause cause, bool on) {
        if (cause == Application::PauseCause::FocusLost) frame_.focus.push_back(on ? 1 : 0);
    });
    listening_ = true;
    return true;
}

// Must come first in the frame, since it clears what the taps gathered for the one before. The
// clock is stored as a difference: from 1000 to 1016 gives 16, and it is negative if the system
// clock was set back.
void Recorder::BeginFrame(int64_t deltaNs) {
    frame_.Clear();
    frame_.deltaNs = deltaNs;
    const int64_t now = WallMs();
    frame_.clockDeltaMs = now - clockMs_;
    clockMs_ = now;
    PinClock(now);
    const int routed = Application::KernelRouted() ? 1 : 0;
    if (routed != routed_) {
        routed_ = routed;
        frame_.routed = routed;
        Application::OverrideRouted(routed);
    }
}

// Compares the screen with the last known size and stores it just when it differs, so most frames
// carry none.
void Recorder::AfterPump() {
    if (Application::ScreenWidth() != width_ || Application::ScreenHeight() != height_) {
        width_ = Application::ScreenWidth();
        height_ = Application::ScreenHeight();
        frame_.screen = std::pair{width_, height_};
    }
    // quitNoted_ lets the first request through once; a request that stays set would otherwise be
    // written into each later frame.
    if (Application::QuitRequested() && !quitNoted_) {
        quitNoted_ = true;
        frame_.quit = Application::QuitReason();
    }
}

// Comes last, because Add encodes frame_ at once and anything noted afterwards would miss this
// frame. The mode is read here to catch a change made while the frame ran.
void Recorder::EndFrame() {
    const int mode = static_cast<int>(Application::GetReachabilityMode());
    if (mode != mode_) frame_.mode = mode_ = mode;
    writer_.Add(frame_);
}

// The taps come down first, then the stores are hashed as they are on disk, so the run's last
// saves must be done before this call.
void Recorder::Finish(uint64_t frames, const std::string& exitReason, const nlohmann::json& report,
                      const std::string& dataDir) {
    Stop();
    writer_.Finish({{"frames", frames},
                    {"exit_reason", exitReason},
                    {"report", ComparableReport(report)},
                    {"stores", StoreDigests(dataDir)}});
}

// ---- Player ----

Player::~Player() {
    // A Player that was loaded but not started has changed no global state, so there is nothing to
    // undo.
    if (!started_) return;
    engine::Outcomes::SetReplaying(false);
    Application::SetMemInfoPath("");
    Unpin();
}

bool Player::Load(const std::string& path, std::string& error) {
    try {
        if (!ReadReplay(path, recording_, error)) return false;
        // A header without "run" becomes an empty object here and is then refused by the lookups
        // below, which throw on a missing field.
        run_ = recording_.header.value("run", nlohmann::json::object());
        // Every field the replay reads, read once here: a header that lacks one is refused now.
        const auto& h = recording_.header;
        (void)h.at("clock_ms").get<int64_t>(), h.at("screen").at(1).get<int>(), h.at("memory").at("total").get<int>();
        (void)run_.at("seed").get<uint64_t>(), run_.at("levels").get<int>(), run_.at("seconds").get<double>();
        (void)run_.at("autoplay").get<bool>(), run_.at("scene").get<std::string>();
    } catch (const std::exception& e) {
        recording_ = {};
        return error = path + " has a header this Spokes cannot read (" + e.what() + "): it cannot be replayed", false;
    }
    return true;
}

// All stores are checked before the first is restored, so a folder refused for holding one is left
// as it was.
bool Player::PrepareDataDir(const std::string& dir, std::string& error) const {
    std::error_code ec;
    for (const auto& s : RunStores())
        if (fs::exists(StorePath(dir, s), ec)) {
            error = dir + " already holds " + s.file +
                    "; a replay starts from the recording's own stores: give an empty --data-dir";
            return false;
        }
    const nlohmann::json& stores = recording_.header.value("stores", nlohmann::json::object());
    // A store that the header lacks is handed on as null.
    for (const auto& s : RunStores())
        if (!RestoreStore(StorePath(dir, s), stores.value(s.file, nlohmann::json()), error)) return false;
    return true;
}

// Compares digests of the whole settings document, so it can tell that something differs but not
// which setting.
bool Player::SameSettings(std::string& error) const {
    const std::string want = recording_.header.value("settings_digest", "");
    if (Digest(engine::Settings::Json().dump()) == want) return true;
    error = "the settings here differ from the ones the replay was recorded with (was assets/settings.json "
            "changed?): it cannot be replayed";
    return false;
}

// Needs a successful Load. It puts back the answers that OpenFile pinned, and sets started_ so
// that the destructor undoes the overrides.
void Player::Start() {
    const auto& h = recording_.header;
    clockMs_ = h.value("clock_ms", int64_t{0});
    PinClock(clockMs_);
    const auto memory = h.value("memory", nlohmann::json::object());
    const int available = memory.value("available", -1);
    // A figure the recording could not read stays unreadable here.
    if (available < 0) Application::SetMemInfoPath("/nonexistent/meminfo");
    Application::OverrideMemoryMB(memory.value("total", 0), available);
    engine::SystemInfo::OverrideGraphicsMemoryMB(h.value("graphics_memory", 0));
    Application::OverrideRouted(h.value("routed", 0));
    Application::SetReachabilityMode(static_cast<engine::ReachabilityMode>(h.value("reachability", 0)));
    Application::SetHeadless(h.value("headless", true));
    const auto screen = h.value("screen", nlohmann::json::array({540, 960}));
    width_ = screen.at(0).get<int>();
    height_ = screen.at(1).get<int>();
    Application::SetScreenSize(width_, height_);
    engine::Outcomes::SetReplaying(true);
    started_ = true;
}

// next_ must be below the number of recorded frames. Deltas add up from the header's clock, so
// skipping a frame would shift the time of all later ones.
void Player::BeginFrame(engine::World& world) {
    const FrameRecord& f = recording_.frames[next_];
    clockMs_ += f.clockDeltaMs;
    PinClock(clockMs_);
    // Present just on frames where the answer changed; otherwise the earlier override stays in
    // force.
    if (f.routed) Application::OverrideRouted(*f.routed);
    engine::Outcomes::SetDue(f.outcomes);
    // A mode change came from the frame's own input step; a one-step script puts it there again.
    if (f.mode)
        world.GetSystem<engine::InputSystem>().SetScript(
            engine::ScriptedInput().Network(0, static_cast<engine::ReachabilityMode>(*f.mode)));
}

// Live input is discarded before the recorded input is queued; the other way round the recorded
// events would be thrown away too.
void Player::AfterPump(bool window) {
    const FrameRecord& f = recording_.frames[next_];
    if (window) engine::Input::DiscardQueued(); // the mouse over a replay's window plays no part
    // Replayed one by one, as focus can be lost and regained within a single frame.
    for (uint8_t lost : f.focus)
        Application::SetPaused(Application::PauseCause::FocusLost, lost != 0);
    if (f.screen) width_ = f.screen->first, height_ = f.screen->second;
    // Set on each frame, even without a recorded change, so resizing the replay's window does not
    // alter the size the game sees.
    Application::SetScreenSize(width_, height_);
    for (const auto& q : f.inputs)
        engine::Input::Queue(q);
    if (f.quit) Application::Quit(*f.quit);
}

// A finished recording without a reason counts as "quit"; one with no end block gets its own text.
std::string Player::EndReason() const {
    return recording_.end ? recording_.end->value("exit_reason", "quit") : std::string("replay ended");
}

// Returns one line for each difference, so an empty list means a match, or a recording with no end
// block and thus nothing to compare with. Stores are compared by digest, which names the store
// that differs but not the place.
std::vector<std::string> Player::Compare(const nlohmann::json& report, const std::string& dataDir) const {
    std::vector<std::string> out;
    if (!recording_.end) return out;
    const auto& end = *recording_.end;
    if (std::string d = FirstDifference(end.value("report", nlohmann::json()), ComparableReport(report)); !d.empty())
        out.push_back("the report differs at " + d + " (recorded / replayed)");
    const nlohmann::json stores = StoreDigests(dataDir);
    for (const auto& s : RunStores())
        if (end.value("stores", nlohmann::json::object()).value(s.file, "") != stores.value(s.file, ""))
            out.push_back(std::string(s.file) + " differs from the recorded one");
    return out;
}

} // namespace replay
