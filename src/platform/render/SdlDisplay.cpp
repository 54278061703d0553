// SdlDisplay: the SDL2 adapter: window or off-screen EGL context, and window events into Input.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/Display.h"
#include "platform/render/Input.h"
#include "platform/render/RenderBackend.h"

namespace engine {

namespace {

// Opens an SDL2 window or off-screen surface with a GL ES 3.0 context, and turns SDL's events into
// input, pause and size changes. CreateSdlDisplay returns a device only when Open has run to its
// end; otherwise the destructor clears up whatever was made. From then on PumpEvents drains SDL's
// queue and Swap presents the drawn frame. The cached drawable size and window scale link the two
// sides: pointer positions are converted with them into drawable pixels with the origin at the
// bottom left, so they must be refreshed after each size change.
Key MapKey(SDL_Keycode k) {
    // The plain cast relies on Key using SDL's own values for letters and digits.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(k);
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(k);
    // SDL numbers F1 to F12 consecutively, so F3 is offset 2 from F1 on both sides.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_ESCAPE:
    // The Android back button acts as Escape.
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    default:
        return Key::None;
    }
}

// GL drivers (Mesa, LLVM) do not like being unloaded and loaded again within one process, and
// their globals would read as leaks once unloaded: pin every loaded driver library for good.
void PinGlDrivers() {
    // Has to run once the context exists, because RTLD_NOLOAD only finds libraries that are
    // already loaded. RTLD_NODELETE then marks them as permanent, and the handle is deliberately
    // not kept.
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) {
            const char* n = info->dlpi_name;
            if (n &&
                (std::strstr(n, "dri") || std::strstr(n, "gallium") || std::strstr(n, "LLVM") ||
                 std::strstr(n, "EGL") || std::strstr(n, "GLES") || std::strstr(n, "glapi") || std::strstr(n, "GLX")))
                dlopen(n, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero tells dl_iterate_phdr to go on to the next library; any other value would end
            // the walk.
            return 0;
        },
        nullptr);
}

// Software GL drivers allocate and free large vertex buffers on every draw; left to the default
// policy, glibc hands that memory back to the kernel each frame and faults it in again.
void KeepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // 256 << 20 is 256 MiB: free memory at the top of the heap goes back to the kernel only beyond
    // that amount.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Each growth of the heap asks for 16 MiB extra, so fewer system calls are needed.
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

// When no display server answers, SDL quietly falls back to a driver that shows nothing; a window
// there is no window unless SDL_VIDEODRIVER asked for that driver by name.
bool WindowCanBeSeen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as not asked. Past this line driver is not null, because
    // invisible requires a name, so the message can append it.
    if (!invisible || (asked && *asked)) return true;
    Log::Error("render", std::string("no display server answered (SDL fell back to its ") + driver + " driver)");
    return false;
}

class SdlDisplay final : public DisplayDevice {
public:
    // The order matters: the backend goes while its context still exists, then the context, then
    // the window it was made for. Left to the member's own destruction, the backend would outlive
    // both. The null checks cover an Open that stopped partway.
    ~SdlDisplay() override {
        backend_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // On failure it returns false and leaves what it has made to the destructor. The hints are set
    // before the video subsystem starts, since that is when SDL picks its driver.
    bool Open(const DisplayOptions& o, bool offscreen) {
        offscreen_ = offscreen;
        // Hints belong to the whole process, so opening a window must undo the override that an
        // earlier off-screen display set. The override also outranks SDL_VIDEODRIVER, which counts
        // again after the reset.
        if (offscreen)
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        else
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        // The mouse is the finger; keep SDL from inventing one from the other.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // A double negative: "0" keeps high-DPI drawing enabled, so the drawable may have more
        // pixels than the window has points.
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error("render",
                       std::string("SDL video (") + (offscreen ? "offscreen" : "window") + "): " + SDL_GetError());
            return false;
        }
        // Off-screen displays skip this check, as an invisible driver is what they ask for.
        if (!offscreen && !WindowCanBeSeen()) return false;
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Shown with its first presented frame, so the player never sees an empty window.
        if (!offscreen) flags |= SDL_WINDOW_HIDDEN;
        window_ =
            SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!window_) {
            Log::Error("render", std::string("SDL window: ") + SDL_GetError());
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            Log::Error("render", std::string("GL ES 3.0 context: ") + SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        PinGlDrivers();
        KeepFreedMemory();
        // The swap interval applies to the current context, so this has to follow
        // SDL_GL_MakeCurrent.
        SetVSync(o.vsync);
        fullscreen_ = o.fullscreen;
        UpdateSize();
        // Created last, with the context current, because GL calls need one.
        backend_ = CreateGlBackend(o.programCacheDir);
        Log::Info("render", std::string("display open: ") + SDL_GetCurrentVideoDriver() + " " + std::to_string(w_) +
                                "x" + std::to_string(h_));
        return true;
    }

    DisplayKind kind() const override { return offscreen_ ? DisplayKind::Offscreen : DisplayKind::Window; }
    int drawableWidth() const override { return w_; }
    int drawableHeight() const override { return h_; }
    RenderBackend* backend() override { return backend_.get(); }
    void Swap() override {
        // The window was created hidden, and only the first Swap shows it. Until a caller swaps,
        // nothing appears.
        if (!shown_) {
            SDL_ShowWindow(window_);
            shown_ = true;
        }
        SDL_GL_SwapWindow(window_);
    }
    bool fullscreen() const override { return fullscreen_; }

    // Does nothing off-screen or when the mode already matches. fullscreen_ changes only if SDL
    // reports success, so it keeps describing the real window. The size is read again at once
    // rather than waiting for the resize event.
    void SetFullscreen(bool on) override {
        if (offscreen_ || on == fullscreen_) return;
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
        UpdateSize();
    }

    void SetVSync(bool on) override {
        // Without vsync the frame-rate cap still paces the loop, so this is no fault.
        if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0 && on && !offscreen_)
            Log::Info("render", "vsync is not available; the frame rate is capped instead");
    }

    // Empties the queue on every call and returns true if a quit was among the events; those
    // queued after the quit are still handled.
    bool PumpEvents() override {
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_WINDOWEVENT:
                OnWindow(e.window);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                SetPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                SetPaused(false);
                break;
            case SDL_APP_LOWMEMORY:
                Application::NotifyLowMemory();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Mouse events that SDL derives from touches are dropped, since the finger events
                // already report them. Only the left button acts as a finger.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
                Input::QueuePointer(mouseDown_ ? PointerEventType::Down : PointerEventType::Up, 0,
                                    FromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                // Hovering is not reported: the mouse moves the pointer only while its button is
                // held, as a finger would.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                Input::QueuePointer(PointerEventType::Move, 0, FromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                PointerEventType t = e.type == SDL_FINGERDOWN ? PointerEventType::Down
                                     : e.type == SDL_FINGERUP ? PointerEventType::Up
                                                              : PointerEventType::Move;
                // SDL gives touches as fractions from the top left. On a 1000 by 500 drawable,
                // (0.25, 0.2) becomes (250, 400).
                Vector2 p(e.tfinger.x * static_cast<float>(w_), (1 - e.tfinger.y) * static_cast<float>(h_));
                // Source 0 is the mouse, so finger ids are shifted by one and finger 0 becomes
                // source 1.
                Input::QueuePointer(t, static_cast<long long>(e.tfinger.fingerId) + 1, p);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                OnKey(e.key);
                break;
            case SDL_TEXTINPUT:
                Input::QueueText(e.text.text);
                break;
            default:
                break;
            }
        }
        return quit;
    }

    // Pushed into SDL's own queue, so a scripted change takes the window event's path.
    void QueueFocus(bool focused) override {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window_);
        e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        // SDL_PushEvent returns 1 on success, 0 when a filter dropped the event and a negative
        // value on error. A queued event takes effect when PumpEvents next polls it.
        if (SDL_PushEvent(&e) != 1) Log::Warning("render", std::string("focus event not queued: ") + SDL_GetError());
    }

private:
    void OnWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetPaused(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetPaused(false);
            break;
        // One resize can raise both events. UpdateSize reads everything afresh, so running it
        // twice changes nothing.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            UpdateSize();
            break;
        default:
            break;
        }
    }

    // Auto-repeats are dropped, so holding F11 toggles the mode once. F11 and F12 act here and are
    // still passed on to Input.
    void OnKey(const SDL_KeyboardEvent& k) {
        Key key = MapKey(k.keysym.sym);
        if (key == Key::None) return;
        bool down = k.type == SDL_KEYDOWN;
        if (down && !k.repeat) {
            if (key == Key::F11) SetFullscreen(!fullscreen_);
            if (key == Key::F12) Display::RequestScreenshot(Display::NextScreenshotPath());
        }
        if (!k.repeat) Input::QueueKey(key, down);
    }

    // Focus and background events both end here, and one switch away can raise both. Only a real
    // change is passed on, so Application hears of it once.
    void SetPaused(bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        Application::SetPaused(Application::PauseCause::FocusLost, paused);
    }

    // A 1000 by 600 window with a 2000 by 1200 drawable gives a scale of 2 on both axes. A window
    // size of 0 falls back to 1 instead of dividing by zero.
    void UpdateSize() {
        SDL_GL_GetDrawableSize(window_, &w_, &h_);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        scaleX_ = ww > 0 ? static_cast<float>(w_) / static_cast<float>(ww) : 1;
        scaleY_ = wh > 0 ? static_cast<float>(h_) / static_cast<float>(wh) : 1;
    }

    // Window points (origin top left) to drawable pixels (origin bottom left).
    Vector2 FromWindow(int x, int y) const {
        // With scale 2 and a drawable height of 1200, window point (100, 50) becomes (200, 1100).
        return {static_cast<float>(x) * scaleX_, static_cast<float>(h_) - static_cast<float>(y) * scaleY_};
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<RenderBackend> backend_;
    bool offscreen_ = false, fullscreen_ = false, paused_ = false, mouseDown_ = false, shown_ = false;
    int w_ = 0, h_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
};

} // namespace

std::unique_ptr<DisplayDevice> CreateSdlDisplay(const DisplayOptions& options, bool offscreen) {
    auto d = std::make_unique<SdlDisplay>();
    // Returning here destroys d, which releases whatever Open had already created; the caller gets
    // null.
    if (!d->Open(options, offscreen)) return nullptr;
    return d;
}

} // namespace engine
