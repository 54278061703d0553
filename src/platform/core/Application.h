// Application: frame-rate target, device facts, reachability, pause/quit notices, opening URLs.
#pragma once
#include <functional>
#include <string>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrier, ReachableViaLocalArea };
enum class ReachabilityMode { Auto, Online, Offline };

class Application {
public:
    static void SetTargetFrameRate(int fps); // <= 0: unlimited (vsync decides)
    static int TargetFrameRate();
    static void SetMultiTouchEnabled(bool on);
    static bool MultiTouchEnabled();

    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();
    static constexpr int kSleepNever = -1;
    static void SetSleepTimeout(int seconds);
    static int SleepTimeout();

    // From the kernel's memory information (/proc/meminfo); 0 when unknown. An override
    // (settings "device.*_memory_mb", tests) stands in for the kernel's figure.
    static int SystemMemoryMB();
    static int AvailableMemoryMB();
    // False when the available figure can't be read (no override, no readable MemAvailable).
    static bool ReadAvailableMemoryMB(int& megabytes);
    // < 0 puts the kernel's figure back.
    static void OverrideMemoryMB(int totalMB, int availableMB);
    // Where the kernel's memory information is read; tests point it elsewhere ("" = the default).
    static void SetMemInfoPath(const std::string& path);

    static void SetReachabilityMode(ReachabilityMode mode);
    static ReachabilityMode GetReachabilityMode();
    // Auto: a non-loopback interface that carries a default route.
    static NetworkReachability InternetReachability();
    // The route tables' own answer, whatever the mode.
    static bool KernelRouted();
    // What Auto answers instead of the route tables (a replay gives the recorded answer); < 0 reads them.
    static void OverrideRouted(int routed);

    // Hands the address to the system browser without a shell; only http(s) and mailto.
    static bool OpenURL(const std::string& url);
    // Tests and headless runs see the address here instead of a browser.
    static void SetOpenURLHandler(std::function<bool(const std::string&)> handler);

    // Pause (focus lost / backgrounded / covered by a full-screen ad), quit and low-memory notices.
    static int OnPause(std::function<void(bool paused)> fn);
    static int OnQuit(std::function<void()> fn);
    static int OnLowMemory(std::function<void()> fn);
    static void RemoveListener(int id);
    // Why the app is out of the foreground. The app is paused while any cause holds; the
    // notice fires when the whole state changes, so a focus regained under an ad resumes nothing.
    enum class PauseCause { FocusLost, Covered };
    static void SetPaused(PauseCause cause, bool on);
    // Hears every SetPaused call (a recording keeps the window's focus changes).
    static void SetPauseTap(std::function<void(PauseCause, bool)> tap);
    // The notice itself; a resume clears every cause.
    static void NotifyPause(bool paused);
    static void NotifyQuit();
    static void NotifyLowMemory();
    static bool IsPaused();

    static void Quit(const std::string& reason = "quit");
    // The only call a signal handler may make: it sets a flag and nothing else. The quit is
    // then seen by QuitRequested (reason "signal"), also between the objects of a scene load.
    static void QuitFromSignal(int signal);
    static bool QuitRequested();
    static const std::string& QuitReason();
    // The signal that asked to quit; 0 when none did.
    static int QuitSignal();
    static void ResetQuit();

    static bool IsHeadless();
    static void SetHeadless(bool headless);
    static const std::string& DataDir();
    static void SetDataDir(const std::string& dir);
    static const std::string& AssetsDir();
    static void SetAssetsDir(const std::string& dir);
};

} // namespace engine
