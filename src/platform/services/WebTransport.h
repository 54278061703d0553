// WebTransport: runs HTTP exchanges off the main thread and reports each result through a sink.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/services/WebRequest.h"

namespace engine {

class WebTransport {
public:
    // Called on the transport's own thread; must only queue.
    using Sink = std::function<void(uint64_t id, WebResponse response)>;
    virtual ~WebTransport() = default; // abandons whatever is in flight, without reporting it
    virtual void Start(uint64_t id, WebRequest request) = 0;
    virtual void Cancel(uint64_t id) = 0;
};

// libcurl on one worker thread serving every request at once; TLS peers are verified.
std::unique_ptr<WebTransport> CreateCurlTransport(WebTransport::Sink sink, size_t maxBodyBytes);

} // namespace engine
