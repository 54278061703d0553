// DriverChatter: OpenAL Soft's log level by its environment variable, ALSA's error printer by its handler.
#include "platform/audio/DriverChatter.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/core/Log.h"

namespace engine {

namespace {
// ALSA's snd_lib_error_handler_t.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
using SetAlsaErrorHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
} // namespace

void QuietDriverChatter() {
    if (Log::DebugOn()) return;
    // Read once, at OpenAL's first call: this has to come before it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // OpenAL loads libasound itself when it tries ALSA; loaded here first, it is the same library
    // and keeps the handler. Never unloaded. No libasound, nothing to quiet.
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return false;
        auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set && set(IgnoreAlsaError) == 0;
    }();
    (void)done;
}

} // namespace engine
