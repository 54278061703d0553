// Application: process-wide settings, /proc device facts, listener lists and a shell-free URL launcher.
#include "platform/core/Application.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// Keeps the process-wide settings in one AppState, where atomics hold the plain values and a mutex
// guards strings, callbacks and listeners. Memory and routing questions are answered from an
// override when one is set, otherwise by parsing the kernel's text tables on each call. Notices go
// out from a copied listener list, so the mutex is not held while a callback runs. A quit comes
// either through Quit, which stores a reason and raises a flag, or from a signal handler, which
// only stores a number that QuitRequested later turns into the same flag and a reason.
extern char** environ;

namespace engine {
namespace {

constexpr std::string_view kTag = "app";

// Outside AppState: a signal handler must not run a function-local static's first-use guard.
std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

// Each registration fills one of the three callbacks and leaves the others empty, so every notice
// tests its own callback before calling it.
struct Listener {
    int id;
    std::function<void(bool)> pause;
    std::function<void()> quit;
    std::function<void()> lowMemory;
};

struct AppState {
    std::atomic<int> frameRate{-1};
    std::atomic<bool> multiTouch{true};
    std::atomic<int> width{540}, height{960};
    std::atomic<int> sleepTimeout{Application::kSleepNever};
    std::atomic<ReachabilityMode> reachMode{ReachabilityMode::Auto};
    std::atomic<bool> paused{false}, quitRequested{false}, headless{false};
    // -1 means no override; 0 is a real pinned answer.
    std::atomic<int> totalOverride{-1}, availableOverride{-1}, routedOverride{-1};

    std::mutex mutex; // guards everything below
    std::function<bool(const std::string&)> urlHandler;
    std::vector<Listener> listeners;
    int nextListenerId = 1;
    std::string quitReason;
    std::string dataDir = ".";
    std::string assetsDir = "assets";
    std::string memInfoPath = "/proc/meminfo";
    unsigned pauseCauses = 0; // bits of PauseCause
    std::function<void(Application::PauseCause, bool)> pauseTap;
};

// Built on first use, so it is ready even for callers that run during static initialisation.
AppState& State() {
    static AppState state;
    return state;
}

// Returns a copy, so the file is opened and read with the mutex released.
std::string MemInfoPath() {
    std::lock_guard lock(State().mutex);
    return State().memInfoPath;
}

// A meminfo field ("MemTotal", ...) in whole MB (kB / 1024, rounded down); false when absent.
bool MemInfoMB(std::string_view field, int& mb) {
    std::ifstream in(MemInfoPath());
    std::string name;
    long long kb = 0;
    // Takes a name and a number, then drops the rest of the line, such as the unit. A line with no
    // number after its name ends the loop, and a field further down counts as absent.
    while (in >> name >> kb) {
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        // The length test leaves room for the colon alone: "MemTotal:" has 9 characters against
        // the field's 8, so a longer name with the same start doesn't match.
        if (name.size() == field.size() + 1 && name.starts_with(field) && name.back() == ':') {
            if (kb < 0) return false;
            // Clamped while still 64 bits wide, then narrowed: 2097152 kB gives 2048 MB.
            mb = static_cast<int>(std::min<long long>(kb / 1024, std::numeric_limits<int>::max()));
            return true;
        }
    }
    return false;
}

// Calls f with each line of a kernel table (the newline dropped), without allocating: the connectivity
// check asks every second of play. Lines longer than the buffer are skipped.
template <class F> void ForEachLine(const char* path, F f) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char chunk[4096];
    char line[512];
    size_t length = 0;
    bool overlong = false;
    // A line may straddle two reads, so its text, length and overlong mark live outside this loop.
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                if (!overlong) f(std::string_view(line, length));
                length = 0;
                overlong = false;
            } else if (length < sizeof line) {
                line[length++] = chunk[i];
            } else {
                // 512 characters still fit; the next one marks the line, which is then dropped
                // whole instead of being passed on cut short.
                overlong = true;
            }
        }
    }
    // A last line without a newline is still delivered.
    if (length > 0 && !overlong) f(std::string_view(line, length));
    ::close(fd);
}

// The first `count` white-space separated fields of a line; false when it has fewer.
template <size_t N> bool Fields(std::string_view line, std::array<std::string_view, N>& out) {
    size_t at = 0;
    for (auto& field : out) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const size_t from = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        // Nothing left on the line: too few fields, and out may be partly filled. Fields beyond N
        // are ignored.
        if (at == from) return false;
        // The views point into the caller's line buffer, which ForEachLine reuses, so they hold
        // only during the callback.
        field = line.substr(from, at - from);
    }
    return true;
}

// A route is the default when destination and mask are both zero, since it then matches every
// address.
bool HasDefaultRouteV4() {
    bool found = false, titles = true;
    ForEachLine("/proc/net/route", [&](std::string_view line) {
        // ForEachLine can't be stopped early, so once a route is found the remaining lines return
        // here.
        if (std::exchange(titles, false) || found) return; // the first line holds the column titles
        std::array<std::string_view, 8> f;                 // iface dest gateway flags refcnt use metric mask
        if (Fields(line, f) && f[0] != "lo" && f[1] == "00000000" && f[7] == "00000000") found = true;
    });
    return found;
}

// The IPv6 default is a prefix length of 00 with a destination of 32 zero digits. Reject routes
// have that shape too, hence the flag test.
bool HasDefaultRouteV6() {
    constexpr unsigned long kRouteReject = 0x0200; // "unreachable" placeholders on lo
    bool found = false;
    ForEachLine("/proc/net/ipv6_route", [&](std::string_view line) {
        if (found) return;
        // dest destLen src srcLen nextHop metric refCnt use flags iface
        std::array<std::string_view, 10> f;
        if (!Fields(line, f) || f[9] == "lo" || f[1] != "00") return;
        if (f[0].size() != 32 || f[0].find_first_not_of('0') != std::string_view::npos) return;
        unsigned long flags = 0;
        std::from_chars(f[8].data(), f[8].data() + f[8].size(), flags, 16); // unreadable flags read 0
        if ((flags & kRouteReject) == 0) found = true;
    });
    return found;
}

// Only the text is folded, and only A to Z, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != prefix[i]) return false;
    }
    return true;
}

bool IsAllowedUrl(std::string_view url) {
    // A leading dash could be taken for an option by the launched program.
    if (url.empty() || url.front() == '-') return false;
    // Unsigned, so bytes from 0x80 up don't turn negative and fail the control-character test.
    for (const unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
        // Strictly longer, so a bare "mailto:" with nothing after it is refused.
        if (url.size() > scheme.size() && StartsWithNoCase(url, scheme)) return true;
    }
    return false;
}

// Safe to print: control characters masked, length capped.
std::string Preview(std::string_view url) {
    std::string out(url.substr(0, 80));
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

// A blocked signal mask and ignored signals pass on to a started program, so the child gets an
// empty mask and the default SIGPIPE. The two flags are what make the spawn apply them.
bool LaunchBrowser(const std::string& url) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char program[] = "xdg-open";
    // argv wants writable strings, hence the local copies.
    std::string arg = url;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    // Searches PATH and returns the error number itself, so the message uses rc and not errno.
    const int rc = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        Log::Warning(kTag, "cannot start xdg-open: " + std::string(std::strerror(rc)));
        return false;
    }
    // Reap without blocking the caller; only this pid, so others' children are untouched.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so it is retried. Without it the finished child would
        // stay a zombie while this process lives.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // True says that the launcher started, not that a page opened.
    return true;
}

// The mutex isn't recursive: a listener that called RemoveListener while it was held would
// deadlock, so notices walk this copy. A listener added during a notice first hears the next one.
std::vector<Listener> ListenersSnapshot() {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    return s.listeners;
}

bool StillListening(int id) {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    for (const Listener& l : s.listeners) {
        if (l.id == id) return true;
    }
    return false;
}

int AddListener(Listener listener) {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    // Replaces the 0 that callers pass in. Numbers start at 1 and are not handed out again after a
    // removal.
    listener.id = s.nextListenerId++;
    s.listeners.push_back(std::move(listener));
    return s.listeners.back().id;
}

} // namespace

void Application::SetTargetFrameRate(int fps) { State().frameRate = fps; }
int Application::TargetFrameRate() { return State().frameRate; }
void Application::SetMultiTouchEnabled(bool on) { State().multiTouch = on; }
bool Application::MultiTouchEnabled() { return State().multiTouch; }

void Application::SetScreenSize(int width, int height) {
    State().width = width;
    State().height = height;
}
int Application::ScreenWidth() { return State().width; }
int Application::ScreenHeight() { return State().height; }
void Application::SetSleepTimeout(int seconds) { State().sleepTimeout = seconds; }
int Application::SleepTimeout() { return State().sleepTimeout; }

int Application::SystemMemoryMB() {
    if (const int pinned = State().totalOverride; pinned >= 0) return pinned;
    int mb = 0;
    return MemInfoMB("MemTotal", mb) ? mb : 0;
}

int Application::AvailableMemoryMB() {
    int mb = 0;
    return ReadAvailableMemoryMB(mb) ? mb : 0;
}

// A failed read leaves megabytes untouched. This tells a real 0 from an unknown figure, which
// AvailableMemoryMB reports alike.
bool Application::ReadAvailableMemoryMB(int& megabytes) {
    if (const int pinned = State().availableOverride; pinned >= 0) {
        megabytes = pinned;
        return true;
    }
    return MemInfoMB("MemAvailable", megabytes);
}

// The two figures are pinned separately: (4096, -1) fixes the total and leaves the available one
// to the kernel.
void Application::OverrideMemoryMB(int totalMB, int availableMB) {
    State().totalOverride = totalMB < 0 ? -1 : totalMB;
    State().availableOverride = availableMB < 0 ? -1 : availableMB;
}

void Application::SetMemInfoPath(const std::string& path) {
    std::lock_guard lock(State().mutex);
    State().memInfoPath = path.empty() ? "/proc/meminfo" : path;
}

void Application::SetReachabilityMode(ReachabilityMode mode) { State().reachMode = mode; }
ReachabilityMode Application::GetReachabilityMode() { return State().reachMode; }

NetworkReachability Application::InternetReachability() {
    switch (State().reachMode.load()) {
    case ReachabilityMode::Online:
        return NetworkReachability::ReachableViaLocalArea;
    case ReachabilityMode::Offline:
        return NetworkReachability::NotReachable;
    case ReachabilityMode::Auto:
        break;
    }
    // Reached only in Auto mode, so a forced Online or Offline also beats this override.
    const int pinned = State().routedOverride.load();
    const bool routed = pinned >= 0 ? pinned > 0 : KernelRouted();
    return routed ? NetworkReachability::ReachableViaLocalArea : NetworkReachability::NotReachable;
}

// The IPv6 table is read only when IPv4 shows no default route.
bool Application::KernelRouted() { return HasDefaultRouteV4() || HasDefaultRouteV6(); }
void Application::OverrideRouted(int routed) { State().routedOverride = routed < 0 ? -1 : (routed > 0 ? 1 : 0); }

bool Application::OpenURL(const std::string& url) {
    // Checked before anything else, so a custom handler also sees only accepted addresses.
    if (!IsAllowedUrl(url)) {
        Log::Warning(kTag, "OpenURL refused '" + Preview(url) + "': only http(s) and mailto addresses");
        return false;
    }
    std::function<bool(const std::string&)> handler;
    {
        std::lock_guard lock(State().mutex);
        // Copied and then called unlocked, so the handler may itself call SetOpenURLHandler. An
        // installed handler also takes precedence over headless mode.
        handler = State().urlHandler;
    }
    if (handler) return handler(url);
    if (IsHeadless()) {
        Log::Info(kTag, "headless: not opening " + url);
        return true;
    }
    return LaunchBrowser(url);
}

void Application::SetOpenURLHandler(std::function<bool(const std::string&)> handler) {
    std::lock_guard lock(State().mutex);
    State().urlHandler = std::move(handler);
}

int Application::OnPause(std::function<void(bool paused)> fn) { return AddListener({0, std::move(fn), {}, {}}); }
int Application::OnQuit(std::function<void()> fn) { return AddListener({0, {}, std::move(fn), {}}); }
int Application::OnLowMemory(std::function<void()> fn) { return AddListener({0, {}, {}, std::move(fn)}); }

void Application::RemoveListener(int id) {
    AppState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](const Listener& l) { return l.id == id; });
}

void Application::SetPauseTap(std::function<void(PauseCause, bool)> tap) {
    std::lock_guard lock(State().mutex);
    State().pauseTap = std::move(tap);
}

// Each cause owns one bit, and only a change between none and some sends a notice. With both held
// the bits are 3; regaining focus leaves 2 and stays quiet, and uncovering gives 0 and resumes.
void Application::SetPaused(PauseCause cause, bool on) {
    const unsigned bit = 1u << static_cast<unsigned>(cause);
    bool was = false, now = false;
    std::function<void(PauseCause, bool)> tap;
    {
        std::lock_guard lock(State().mutex);
        tap = State().pauseTap;
        unsigned& causes = State().pauseCauses;
        was = causes != 0;
        causes = on ? (causes | bit) : (causes & ~bit);
        now = causes != 0;
    }
    // Called for each SetPaused, even one that changes nothing, and ahead of the listeners.
    if (tap) tap(cause, on);
    if (was != now) NotifyPause(now);
}

// Listeners run from a copy, so one may add or remove listeners; a removed one is skipped.
void Application::NotifyPause(bool paused) {
    // A leftover bit would make the next SetPaused believe the app was already paused and skip its
    // notice.
    if (!paused) {
        std::lock_guard lock(State().mutex);
        State().pauseCauses = 0;
    }
    // Set before the callbacks, so a listener that asks IsPaused gets the new state.
    State().paused = paused;
    for (const Listener& l : ListenersSnapshot()) {
        if (l.pause && StillListening(l.id)) l.pause(paused);
    }
}

void Application::NotifyQuit() {
    for (const Listener& l : ListenersSnapshot()) {
        if (l.quit && StillListening(l.id)) l.quit();
    }
}

void Application::NotifyLowMemory() {
    Log::Warning(kTag, "the system is low on memory");
    for (const Listener& l : ListenersSnapshot()) {
        if (l.lowMemory && StillListening(l.id)) l.lowMemory();
    }
}

bool Application::IsPaused() { return State().paused; }

void Application::Quit(const std::string& reason) {
    {
        std::lock_guard lock(State().mutex);
        State().quitReason = reason;
    }
    // Raised after the reason is stored, so whoever sees the flag finds the reason in place.
    State().quitRequested = true;
    Log::Info(kTag, "quit requested: " + reason);
}

void Application::QuitFromSignal(int signal) { g_quitSignal.store(signal); }

bool Application::QuitRequested() {
    // Once the flag is up the signal is not looked at, so the reason of an earlier Quit is kept
    // and the signal is logged once.
    if (State().quitRequested) return true;
    if (g_quitSignal.load() == 0) return false;
    // First seen on the main thread: now it may take the lock and log.
    {
        std::lock_guard lock(State().mutex);
        State().quitReason = "signal";
    }
    State().quitRequested = true;
    Log::Info(kTag, "quit requested: signal " + std::to_string(g_quitSignal.load()));
    return true;
}

const std::string& Application::QuitReason() {
    // Turns a pending signal into a quit first, so its reason is there even if nobody has polled
    // yet.
    QuitRequested();
    return State().quitReason;
}

int Application::QuitSignal() { return g_quitSignal.load(); }

void Application::ResetQuit() {
    // Cleared before the flag: in the other order a QuitRequested call in between would raise the
    // quit again from the old signal.
    g_quitSignal = 0;
    State().quitRequested = false;
    std::lock_guard lock(State().mutex);
    State().quitReason.clear();
}

bool Application::IsHeadless() { return State().headless; }
void Application::SetHeadless(bool headless) { State().headless = headless; }
const std::string& Application::DataDir() { return State().dataDir; }
void Application::SetDataDir(const std::string& dir) { State().dataDir = dir; }
const std::string& Application::AssetsDir() { return State().assetsDir; }
void Application::SetAssetsDir(const std::string& dir) { State().assetsDir = dir; }

} // namespace engine
