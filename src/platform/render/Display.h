// Display: the game's window and GL ES 3 context (or an off-screen one, or none), its events and screenshots.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct DisplayOptions {
    int width = 540; // window size in screen points; portrait by default
    int height = 960;
    bool headless = false;  // no window: off-screen pixels, or none at all
    bool needPixels = true; // headless only: false gives the null display (nothing drawn)
    bool vsync = true;
    bool fullscreen = false;
    bool resizable = true;
    bool offscreenFallback = true; // a window that cannot open draws off-screen instead
    std::string title = "Spokes";
    std::string programCacheDir; // linked shader programs kept here between runs (empty: not kept)
};

enum class DisplayKind { None, Window, Offscreen, Null };

class RenderBackend;

// The platform side of a display (the SDL adapter, or the null one).
class DisplayDevice {
public:
    virtual ~DisplayDevice() = default;
    virtual DisplayKind kind() const = 0;
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    // Pumps window events into Input and the pause notices; true when the window asked to close.
    virtual bool PumpEvents() = 0;
    virtual void Swap() = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual bool fullscreen() const = 0;
    virtual void SetVSync(bool on) = 0;
    virtual RenderBackend* backend() = 0;
    // A focus change as the window system would send it; it arrives with the next PumpEvents.
    virtual void QueueFocus(bool focused) = 0;
};

class Display {
public:
    // Window by default; headless gives the SDL "offscreen" driver (EGL, no display server),
    // or the null display when no pixels are needed. A window that cannot open falls back to
    // off-screen with a warning (unless offscreenFallback is off). False (logged) when nothing could be opened.
    static bool Open(const DisplayOptions& options);
    static void Close();
    static bool IsOpen();
    static DisplayKind kind();
    // True when frames are really drawn (window or off-screen).
    static bool HasPixels();
    // Drawable size in pixels (high-DPI screens have more pixels than points).
    static int width();
    static int height();

    // Window events into Input; focus loss and gain become the application's pause and resume
    // notices (a low-memory event its low-memory notice); F11 toggles full screen, F12 saves the
    // next frame as a screenshot into the data directory.
    // Returns true when the user asked to quit (window closed).
    static bool PumpEvents();
    // Shows the frame the render system just drew (it calls this at the end of OnRender).
    // A window stays hidden until its first frame is presented.
    static void Present();
    // Frames shown since the display opened.
    static uint64_t framesPresented();
    // Scripted focus loss and regain (headless runs, tests): the same path as the window's own events.
    static void QueueFocus(bool focused);

    static void SetFullscreen(bool on);
    static bool fullscreen();
    static void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
    static void SetVSync(bool on);
    // Waits until the GPU has finished the frames drawn so far (benchmarks time real work).
    static void WaitForGpu();

    // The last drawn frame as a PNG file. A window's frame is gone once shown, so there the next
    // presented frame is saved, read just before it is shown (true: asked for). False (logged)
    // without pixels.
    static bool SaveScreenshot(const std::string& path);
    // The next presented frame is saved to path, read before it is shown; nothing is copied in
    // the frames between.
    static void RequestScreenshot(const std::string& path);
    // A requested screenshot waits for its frame.
    static bool ScreenshotPending();
    // The last drawn frame, RGBA rows top to bottom. False without pixels (and in a window, whose
    // frame is only readable while it is presented).
    static bool ReadPixels(std::vector<uint8_t>& rgbaTopDown, int& width, int& height);
    // "<data-dir>/screenshot-YYYYMMDD-HHMMSS.png" (what F12 writes).
    static std::string NextScreenshotPath();

    // Tests may drive a display device of their own.
    static void OpenWith(std::unique_ptr<DisplayDevice> device);
};

// Made by the SDL adapter; nullptr (logged) on failure.
std::unique_ptr<DisplayDevice> CreateSdlDisplay(const DisplayOptions& options, bool offscreen);

} // namespace engine
