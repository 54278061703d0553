// WebRequests: sends HTTP requests off the main thread and hands each result to its callback on the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/services/WebRequest.h"

namespace engine {

class Object;
class WebTransport;

struct WebRequestHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class WebRequests final : public EngineSystem {
public:
    using Callback = std::function<void(const WebResponse&)>;
    static constexpr size_t kMaxBodyBytes = 16u << 20;

    WebRequests();
    ~WebRequests() override; // in-flight requests are dropped; their callbacks never run

    // Results that arrived since the last frame reach their callbacks here, at the start of a frame.
    void OnInput() override;

    // Never blocks. The callback runs on the main thread in a later frame, unless the request is
    // cancelled first or the owner (when given) has been destroyed by then.
    WebRequestHandle Send(WebRequest request, Callback done, const Object* owner = nullptr);
    // True when the request was still pending; its callback will not run.
    bool Cancel(WebRequestHandle handle);
    size_t pending() const { return pending_.size(); }

private:
    struct Pending {
        Callback done;
        std::shared_ptr<bool> ownerAlive; // null: no owner
    };
    void Finish(uint64_t id, WebResponse response); // any thread

    std::unordered_map<uint64_t, Pending> pending_; // main thread only
    std::mutex mutex_;
    std::vector<std::pair<uint64_t, WebResponse>> finished_; // guarded by mutex_
    std::unique_ptr<WebTransport> transport_;                // started with the first request
    uint64_t nextId_ = 1;
};

} // namespace engine
