// Outcomes: the listener and the replay's due entries, main thread only.
#include "platform/core/Outcomes.h"

#include <algorithm>

namespace engine {
namespace {

// One shared state with no lock of its own. A recording uses listener, a replay uses replaying and
// due.
struct OutcomeState {
    std::function<void(const Outcomes::Entry&)> listener;
    bool replaying = false;
    std::vector<Outcomes::Entry> due;
};

OutcomeState& O() {
    static OutcomeState s;
    return s;
}

} // namespace

void Outcomes::SetListener(std::function<void(const Entry&)> listener) { O().listener = std::move(listener); }

bool Outcomes::Listening() { return static_cast<bool>(O().listener); }

void Outcomes::Delivered(Channel channel, uint64_t id, const std::string& payload) {
    if (O().listener) O().listener(Entry{channel, id, payload});
}

// Switching either way empties due, so SetDue has to follow SetReplaying(true); entries handed in
// before it are lost.
void Outcomes::SetReplaying(bool on) {
    O().replaying = on;
    O().due.clear();
}
bool Outcomes::Replaying() { return O().replaying; }
void Outcomes::SetDue(std::vector<Entry> due) { O().due = std::move(due); }

std::vector<Outcomes::Entry> Outcomes::TakeDue(Channel channel) {
    std::vector<Entry> out;
    auto& due = O().due;
    // Moving an entry out may empty its payload but leaves channel intact, so the erase below
    // still matches it. Entries of other channels stay, in order.
    for (auto& e : due)
        if (e.channel == channel) out.push_back(std::move(e));
    std::erase_if(due, [channel](const Entry& e) { return e.channel == channel; });
    return out;
}

} // namespace engine
