// DueCalls: a simulated service's pending callbacks, run in time order once they are due.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class DueCalls {
public:
    void Add(double at, std::function<void()> fire) { due_.push_back({at, nextOrder_++, std::move(fire)}); }

    // Only what was queued before this call runs: a callback's follow-up waits for a later frame.
    void RunDue(double now) {
        const uint64_t limit = nextOrder_;
        for (;;) {
            auto next = due_.end();
            for (auto it = due_.begin(); it != due_.end(); ++it)
                if (it->at <= now && it->order < limit &&
                    (next == due_.end() || it->at < next->at || (it->at == next->at && it->order < next->order)))
                    next = it;
            if (next == due_.end()) break;
            auto fire = std::move(next->fire);
            due_.erase(next);
            fire();
        }
    }

private:
    struct Due {
        double at;
        uint64_t order;
        std::function<void()> fire;
    };
    std::vector<Due> due_;
    uint64_t nextOrder_ = 1;
};

} // namespace engine
