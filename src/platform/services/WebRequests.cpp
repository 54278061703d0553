// WebRequests: request checks, the main-thread callback table and the hand-over queue from the worker.
#include "platform/services/WebRequests.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Outcomes.h"
#include "platform/services/WebTransport.h"

namespace engine {

namespace {

// Sends web requests through a worker and gives each answer to its callback during OnInput. Send
// files the callback under a new id, then starts the transport or makes up a refusal; both end in
// Finish, which adds to a list guarded by a mutex. OnInput empties that list and looks up each id,
// so an id without an entry is dropped. While replaying, nothing is sent and the answers come from
// the recording. The callback table has no lock, so Send, Cancel and OnInput must share one
// thread.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The host part of an http(s) address; empty when the address is not one.
std::string HostOf(const std::string& url) {
    const std::string lower = Lower(url);
    size_t start;
    if (lower.rfind("http://", 0) == 0)
        start = 7;
    else if (lower.rfind("https://", 0) == 0)
        start = 8;
    else
        return {};
    size_t end = lower.find_first_of("/?#", start);
    std::string authority = lower.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Cut before the port: in "a:b@localhost:80" the first colon belongs to the part before the
    // '@', and a host cut there would read "a".
    if (auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    // A bracketed IPv6 host has colons of its own, so it ends at the bracket: "[::1]:80" gives
    // "[::1]". With no closing bracket, npos + 1 wraps to 0 and the empty host is refused.
    if (!authority.empty() && authority[0] == '[') return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

std::string CheckRequest(const WebRequest& r) {
    if (HostOf(r.url).empty()) return "not an http or https address: \"" + r.url + "\"";
    for (unsigned char c : r.url)
        if (c <= 0x20 || c == 0x7F) return "the address holds a space or control character";
    for (const auto& [name, value] : r.headers) {
        if (name.empty()) return "empty header name";
        for (unsigned char c : name)
            if (c <= 0x20 || c == ':' || c >= 0x7F) return "bad character in header name \"" + name + "\"";
        // A line break would end this header and start another. Bytes from 0x80 up pass here,
        // though not in names.
        for (unsigned char c : value)
            if (c == '\r' || c == '\n' || c == 0) return "line break in the value of header \"" + name + "\"";
    }
    return {};
}

} // namespace

WebRequest WebRequest::Get(std::string url, double timeoutSeconds) {
    WebRequest r;
    r.url = std::move(url);
    r.timeoutSeconds = timeoutSeconds;
    return r;
}

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType, double timeoutSeconds) {
    WebRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", std::move(contentType));
    r.timeoutSeconds = timeoutSeconds;
    return r;
}

const char* WebResultName(WebResult r) {
    switch (r) {
    case WebResult::Success:
        return "Success";
    case WebResult::ProtocolError:
        return "ProtocolError";
    case WebResult::ConnectionError:
        return "ConnectionError";
    case WebResult::Timeout:
        return "Timeout";
    case WebResult::InvalidRequest:
        return "InvalidRequest";
    }
    return "?";
}

std::string WebResponse::Header(const std::string& name) const {
    const std::string want = Lower(name);
    for (const auto& [k, v] : headers)
        if (Lower(k) == want) return v;
    return {};
}

std::string WebResponse::Serialize() const {
    // The body goes in as binary because it may hold bytes that are not valid text.
    nlohmann::json j = {{"result", static_cast<int>(result)},
                        {"status", status},
                        {"error", error},
                        {"body", nlohmann::json::binary(std::vector<uint8_t>(body.begin(), body.end()))},
                        {"headers", headers},
                        {"seconds", seconds}};
    const std::vector<uint8_t> bytes = nlohmann::json::to_cbor(j);
    return std::string(bytes.begin(), bytes.end());
}

bool WebResponse::Deserialize(const std::string& bytes, WebResponse& out) {
    // Strict and without exceptions: malformed or trailing bytes give a discarded value, which is
    // no object and fails the next test.
    const nlohmann::json j = nlohmann::json::from_cbor(bytes, true, false);
    if (!j.is_object() || !j.contains("body") || !j["body"].is_binary()) return false;
    try {
        out.result = static_cast<WebResult>(j.at("result").get<int>());
        out.status = j.at("status").get<long>();
        out.error = j.at("error").get<std::string>();
        const auto& body = j["body"].get_binary();
        out.body.assign(body.begin(), body.end());
        out.headers = j.at("headers").get<std::vector<std::pair<std::string, std::string>>>();
        out.seconds = j.at("seconds").get<double>();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

WebRequests::WebRequests() = default;

WebRequests::~WebRequests() { transport_.reset(); } // joins the worker before the queue goes

void WebRequests::Finish(uint64_t id, WebResponse response) {
    std::lock_guard lock(mutex_);
    finished_.emplace_back(id, std::move(response));
}

WebRequestHandle WebRequests::Send(WebRequest request, Callback done, const Object* owner) {
    const uint64_t id = nextId_++;
    pending_[id] = Pending{std::move(done), owner ? owner->AliveToken() : nullptr};
    if (request.timeoutSeconds <= 0) request.timeoutSeconds = 30;
    // The id is still used up: recorded answers are matched by id, so a replay must make its Send
    // calls in the recorded order.
    if (Outcomes::Replaying()) return WebRequestHandle{id}; // its answer comes from the recording

    WebResponse refused;
    if (std::string problem = CheckRequest(request); !problem.empty()) {
        refused.result = WebResult::InvalidRequest;
        refused.error = problem;
    } else if (Application::GetReachabilityMode() == ReachabilityMode::Offline && !IsLoopback(HostOf(request.url))) {
        refused.error = "offline (network.reachability is \"offline\")";
    } else {
        // Made on the first request that passes the checks; a run that only replays or refuses has
        // no transport.
        if (!transport_)
            transport_ =
                CreateCurlTransport([this](uint64_t i, WebResponse r) { Finish(i, std::move(r)); }, kMaxBodyBytes);
        transport_->Start(id, std::move(request));
        return WebRequestHandle{id};
    }
    Finish(id, std::move(refused)); // still answered in a later frame, like any other result
    return WebRequestHandle{id};
}

bool WebRequests::Cancel(WebRequestHandle handle) {
    // Erasing the entry is what silences the callback, even if the answer already waits in the
    // list. A second Cancel, or one after delivery, returns false.
    if (!pending_.erase(handle.id)) return false;
    if (transport_) transport_->Cancel(handle.id);
    return true;
}

void WebRequests::OnInput() {
    std::vector<std::pair<uint64_t, WebResponse>> batch;
    if (Outcomes::Replaying()) {
        for (auto& e : Outcomes::TakeDue(Outcomes::Channel::Web)) {
            WebResponse r;
            if (!WebResponse::Deserialize(e.payload, r)) {
                // Deserialize may have filled some fields before failing, so start again from an
                // empty response, whose result is ConnectionError.
                r = WebResponse{};
                r.error = "the recorded answer could not be read";
            }
            batch.emplace_back(e.id, std::move(r));
        }
        if (batch.empty()) return;
    } else {
        std::lock_guard lock(mutex_);
        if (finished_.empty()) return;
        // Swapped out so the lock ends with this block: a callback may call Send, whose refusal
        // path takes the same mutex in Finish.
        batch.swap(finished_);
    }
    for (auto& [id, response] : batch) {
        // Recorded before the checks for cancelled requests and lost owners, so the recording
        // holds those answers too.
        if (Outcomes::Listening()) Outcomes::Delivered(Outcomes::Channel::Web, id, response.Serialize());
        auto it = pending_.find(id);
        if (it == pending_.end()) continue; // cancelled
        // Moved out and erased before the call, as the callback may send or cancel and so change
        // the table.
        Pending p = std::move(it->second);
        pending_.erase(it);
        if (p.ownerAlive && !*p.ownerAlive) continue;
        if (!p.done) continue;
        try {
            p.done(response);
        } catch (const std::exception& e) {
            Log::Error("web", std::string("request callback threw: ") + e.what());
        } catch (...) {
            Log::Error("web", "request callback threw");
        }
    }
}

} // namespace engine
