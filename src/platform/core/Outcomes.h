// Outcomes: what the outside world hands the game at the start of a frame (web answers, the dependency
// check). A recording hears each one as it is delivered; a replay hands the heard ones back at the same
// frame instead of asking the world again, so threads and networks cannot race it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Outcomes {
public:
    enum class Channel : uint8_t { Web = 1, Dependencies = 2 };
    struct Entry {
        Channel channel = Channel::Web;
        uint64_t id = 0;
        std::string payload;
    };

    // Recording: hears every delivery (empty: nobody listens).
    static void SetListener(std::function<void(const Entry&)> listener);
    static bool Listening();
    static void Delivered(Channel channel, uint64_t id, const std::string& payload);

    // Replaying: nothing is asked of the world; only the entries handed in are delivered.
    static void SetReplaying(bool on);
    static bool Replaying();
    // The entries due in the coming frame, in the order they were delivered.
    static void SetDue(std::vector<Entry> due);
    // Takes this frame's due entries of one channel.
    static std::vector<Entry> TakeDue(Channel channel);
};

} // namespace engine
