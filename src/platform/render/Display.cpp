// Display: picks and owns the display device, and serves screenshots from the drawn frame.
#include "platform/render/Display.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/render/RenderBackend.h"

namespace engine {

namespace {

// Owns the process's one display device and keeps the frame flow around it: events are pumped in,
// the renderer draws, and Present saves a requested screenshot and then swaps. The Display
// functions go through the device slot below, and a null slot means closed, so most calls then do
// nothing or return zero. Open chooses between a device without pixels, an off-screen one and a
// window, and closes the previous device first. Screenshots share one path to disk, but a window's
// frame can be read only inside Present, so a window's request waits there. The drawable size is
// passed on to Application after opening, pumping and full-screen changes.
class NullDisplay : public DisplayDevice {
public:
    NullDisplay(int w, int h) : w_(w), h_(h) {}
    DisplayKind kind() const override { return DisplayKind::Null; }
    int drawableWidth() const override { return w_; }
    int drawableHeight() const override { return h_; }
    bool PumpEvents() override {
        // Replays the queued focus changes in order and drops those that change nothing: a queue
        // of false, false, true pauses once and resumes once.
        for (bool focused : focus_) {
            if (focused == focused_) continue;
            focused_ = focused;
            Application::SetPaused(Application::PauseCause::FocusLost, !focused);
        }
        focus_.clear();
        return false;
    }
    void QueueFocus(bool focused) override { focus_.push_back(focused); }
    void Swap() override {}
    void SetFullscreen(bool) override {}
    bool fullscreen() const override { return false; }
    void SetVSync(bool) override {}
    RenderBackend* backend() override { return nullptr; }

private:
    int w_, h_;
    std::vector<bool> focus_;
    bool focused_ = true;
};

// The slot is a function-local static, so it is built on first use and callers can both test and
// replace the device through the returned reference.
std::unique_ptr<DisplayDevice>& Device() {
    static std::unique_ptr<DisplayDevice> device;
    return device;
}

uint64_t& Presented() {
    static uint64_t frames = 0;
    return frames;
}

// Holds a single path, and empty means no request. A second request before the next Present
// replaces the first.
std::string& PendingScreenshot() {
    static std::string path;
    return path;
}

// Seconds since the process started (from the kernel's start time, to its 10 ms tick); < 0 unknown.
double SecondsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos) return -1;
    // Skipping the bracket and the space after it makes the next word field 3 of the stat line,
    // which is why the count below starts at 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) {
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            // Field 22 is the start time in clock ticks since boot. With 100 ticks a second, 12345
            // gives 123.45 s, and a boot clock of 124.00 s makes the process 0.55 s old.
            const double started = std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
            return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
        }
    return -1;
}

// Between drawing and presenting, the frame is readable on every display.
bool g_presenting = false;

bool WriteFrame(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!Display::ReadPixels(rgba, w, h)) {
        Log::Warning("render", "screenshot " + path + " not saved: nothing is drawn on this display");
        return false;
    }
    std::string err;
    if (!ImageFile::WritePng(path, rgba.data(), w, h, err)) {
        Log::Error("render", err);
        return false;
    }
    Log::Debug("render", "screenshot saved to " + path);
    return true;
}

void PublishSize() {
    if (auto& d = Device()) Application::SetScreenSize(d->drawableWidth(), d->drawableHeight());
}

} // namespace

RenderBackend* ActiveRenderBackend() { return Device() ? Device()->backend() : nullptr; }

bool Display::Open(const DisplayOptions& options) {
    // The old device goes before a new one is made, as a GL backend's destructor clears the alive
    // flag that the next one's constructor sets. A failed Open therefore leaves no display at all.
    Close();
    if (options.headless && !options.needPixels) {
        Device() = std::make_unique<NullDisplay>(options.width, options.height);
    } else if (options.headless) {
        Device() = CreateSdlDisplay(options, true);
    } else {
        Device() = CreateSdlDisplay(options, false);
        if (!Device() && options.offscreenFallback) {
            Log::Warning("render", "no window could be opened; drawing off-screen instead");
            Device() = CreateSdlDisplay(options, true);
        }
    }
    if (!Device()) {
        Log::Error("render", "no display could be opened");
        return false;
    }
    PublishSize();
    return true;
}

void Display::OpenWith(std::unique_ptr<DisplayDevice> device) {
    Close();
    Device() = std::move(device);
    PublishSize();
}

void Display::Close() {
    // The frame count and the waiting screenshot belong to the device, so they go with it and a
    // reopened display starts from zero.
    Device().reset();
    Presented() = 0;
    PendingScreenshot().clear();
}
bool Display::IsOpen() { return Device() != nullptr; }
DisplayKind Display::kind() { return Device() ? Device()->kind() : DisplayKind::None; }
bool Display::HasPixels() { return ActiveRenderBackend() != nullptr; }
int Display::width() { return Device() ? Device()->drawableWidth() : 0; }
int Display::height() { return Device() ? Device()->drawableHeight() : 0; }

bool Display::PumpEvents() {
    if (!Device()) return false;
    bool quit = Device()->PumpEvents();
    // Pumping may have handled a resize, so the size is published again before the caller lays out
    // or draws the next frame.
    PublishSize();
    return quit;
}

void Display::Present() {
    if (!Device()) return;
    if (!PendingScreenshot().empty()) {
        // The request is taken out before the file is written, so a failed save is not tried again
        // on every frame. The explicit clear is needed because a moved-from string has no promised
        // content.
        const std::string path = std::move(PendingScreenshot());
        PendingScreenshot().clear();
        g_presenting = true;
        WriteFrame(path);
        g_presenting = false;
    }
    // The swap comes after the read, since a window's back buffer has no defined content once
    // swapped.
    Device()->Swap();
    if (++Presented() == 1 && Device()->kind() == DisplayKind::Window) {
        char line[80];
        std::snprintf(line, sizeof line, "first frame shown %.3f s after the process started",
                      SecondsSinceProcessStart());
        Log::Info("render", line);
    }
}
uint64_t Display::framesPresented() { return Presented(); }

void Display::QueueFocus(bool focused) {
    if (Device())
        Device()->QueueFocus(focused);
    else
        Application::SetPaused(Application::PauseCause::FocusLost, !focused); // nothing to pump: at once
}

void Display::SetFullscreen(bool on) {
    if (Device()) Device()->SetFullscreen(on);
    PublishSize();
}
bool Display::fullscreen() { return Device() && Device()->fullscreen(); }
void Display::SetVSync(bool on) {
    if (Device()) Device()->SetVSync(on);
}

void Display::WaitForGpu() {
    if (auto* b = ActiveRenderBackend()) b->Finish();
}

bool Display::ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    auto* backend = ActiveRenderBackend();
    // Off-screen frames can be read at any time after drawing, but a window's only while Present
    // has the flag raised.
    if (!backend || (kind() == DisplayKind::Window && !g_presenting)) return false;
    if (!backend->ReadFrame(rgba, w, h)) return false;
    // GL returns the bottom row first, while callers and the PNG writer expect the top row first.
    ImageFile::FlipRows(rgba, w, h);
    return true;
}

bool Display::SaveScreenshot(const std::string& path) {
    // Without a window the last frame is still there and is written at once, so the result tells
    // whether the file was saved. With a window only the request is recorded.
    if (kind() != DisplayKind::Window) return WriteFrame(path);
    RequestScreenshot(path);
    return true;
}

void Display::RequestScreenshot(const std::string& path) {
    if (!HasPixels()) {
        Log::Warning("render", "screenshot " + path + " not saved: nothing is drawn on this display");
        return;
    }
    PendingScreenshot() = path;
}

bool Display::ScreenshotPending() { return !PendingScreenshot().empty(); }

std::string Display::NextScreenshotPath() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    // The stamp is local time in whole seconds, so two calls within one second give the same path.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return Application::DataDir() + "/screenshot-" + stamp + ".png";
}

} // namespace engine
