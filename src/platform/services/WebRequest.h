// WebRequest and WebResponse: what an HTTP exchange asks for and what comes back.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post };

struct WebRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url; // http or https only
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                 // POST only
    double timeoutSeconds = 30;       // the whole exchange; 0 or less means the default 30
    double connectTimeoutSeconds = 0; // reaching the server; 0 or less: the whole exchange's

    static WebRequest Get(std::string url, double timeoutSeconds = 30);
    static WebRequest Post(std::string url, std::string body, std::string contentType = "application/json",
                           double timeoutSeconds = 30);
};

enum class WebResult {
    Success,         // an answer with status below 400
    ProtocolError,   // an answer with status 400 or more
    ConnectionError, // no answer: refused, unreachable, TLS refused, offline, too large
    Timeout,
    InvalidRequest, // refused before sending: bad address or header
};

const char* WebResultName(WebResult result);

struct WebResponse {
    WebResult result = WebResult::ConnectionError;
    long status = 0;   // HTTP status, 0 without an answer
    std::string error; // empty on success
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // of the final answer, as received
    double seconds = 0;                                       // from sending to the end

    bool ok() const { return result == WebResult::Success; }
    // Case-insensitive; empty when absent.
    std::string Header(const std::string& name) const;
    // Compact bytes of the whole answer, and back (a recording keeps answers as they came).
    std::string Serialize() const;
    static bool Deserialize(const std::string& bytes, WebResponse& out);
};

} // namespace engine
