// Steady frames of a shipped level allocate nothing on the main thread: standing at the start and riding.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <filesystem>
#include <new>

#include "../support/TestDir.h"

#include "app/CommandLine.h"
#include "app/Game.h"

namespace fs = std::filesystem;

namespace {

// Only the thread that turns counting on counts: the store's writer and the audio mixer allocate
// on their own threads, outside the frame.
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
bool gTrace = std::getenv("SPOKES_TRACE_ALLOCATIONS") != nullptr;

void Note() {
    if (!tCounting) return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gTrace) {
        tCounting = false; // backtrace allocates
        void* frames[24];
        const int n = backtrace(frames, 24);
        std::fprintf(stderr, "---- allocation\n");
        backtrace_symbols_fd(frames, n, 2);
        tCounting = true;
    }
}

} // namespace

// The replacements below pair malloc with free themselves; GCC cannot see that through operator delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    Note();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    Note();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    Note();
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

struct Window {
    const char* name;
    bool riding;   // the bot rides; else nobody touches and the level stands ready
    uint64_t from; // the first frame counted (frames run before it)
};

class SteadyFrames : public ::testing::TestWithParam<Window> {};

// Level1 in the game scene, the bot riding: 100 frames from a given frame on, counted.
TEST_P(SteadyFrames, HundredFramesOfALevelAllocateNothing) {
    const Window& w = GetParam();
    const fs::path dir = testsupport::FreshTestDir("spokes_steady_");
    spokes::Options options;
    options.headless = true;
    options.autoplay = w.riding;
    options.seed = 3;
    options.seedGiven = true;
    options.dataDir = (dir / "data").string();
    options.scene = std::string(SPOKES_SOURCE_DIR) + "/assets/scenes/Level1.json";
    options.seconds = static_cast<double>(w.from + 101) / 60.0;
    constexpr uint64_t kFrames = 100;
    long counted = -1;
    {
        spokes::Game game(options);
        game.SetFrameObserver([&](uint64_t frames) {
            if (frames == w.from) {
                gAllocations = 0;
                tCounting = true;
            } else if (frames == w.from + kFrames) {
                tCounting = false;
                counted = gAllocations.load();
            }
        });
        EXPECT_EQ(game.Run(), 0);
        tCounting = false;
    }
    ASSERT_GE(counted, 0) << "the run ended before the counted frames";
    EXPECT_EQ(counted, 0) << "allocations in " << kFrames << " steady frames (" << w.name
                          << "); SPOKES_TRACE_ALLOCATIONS=1 prints where";
    fs::remove_all(dir);
}

// From frame 1500 the level stands ready with no touch (the ad network has started by then); from frame 400
// the bot is riding it.
INSTANTIATE_TEST_SUITE_P(Level1, SteadyFrames,
                         ::testing::Values(Window{"Standing", false, 1500}, Window{"Riding", true, 400}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
