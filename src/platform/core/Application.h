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

    // From the kernel's memory information; 0 when unknown.
    static int SystemMemoryMB();
    static int AvailableMemoryMB();

    static void SetReachabilityMode(ReachabilityMode mode);
    static ReachabilityMode GetReachabilityMode();
    // Auto: a non-loopback interface that carries a default route.
    static NetworkReachability InternetReachability();

    // Hands the address to the system browser without a shell; only http(s) and mailto.
    static bool OpenURL(const std::string& url);
    // Tests and headless runs see the address here instead of a browser.
    static void SetOpenURLHandler(std::function<bool(const std::string&)> handler);

    // Pause (focus lost / backgrounded) and quit notices.
    static int OnPause(std::function<void(bool paused)> fn);
    static int OnQuit(std::function<void()> fn);
    static void RemoveListener(int id);
    static void NotifyPause(bool paused);
    static void NotifyQuit();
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
