// LoopbackHttpServer: a small HTTP/1.1 server on 127.0.0.1 for the network tests (one thread, bounded loops).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

// Answers plain HTTP requests from one background thread and keeps what it read, so that a test
// can compare what a client sent with what it got back. Serve accepts a connection, Handle reads
// and records the request through Read and Parse, then picks the answer by path. The test thread
// and the server thread share script_ and seen_ under mutex_, while stop_ and answered_ are
// atomic. Connections are taken one after another, so a request to /never holds up those behind
// it.
struct SeenRequest {
    std::string method, path, body;
    std::map<std::string, std::string> headers; // names lower-cased
};

// Routes: GET /hello, POST /echo (body and two request headers back), /collect (the next scripted
// status, 200 once the script runs out, with a JSON body), /never (read, recorded, and left hanging until
// the server stops, at most a minute); anything else is 404 "nope". Every request read is recorded.
class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        // The port is known before the thread starts, so Url() is valid as soon as the constructor
        // returns. Starting the thread here in the body also means that the members declared after
        // thread_ already exist when Serve uses them.
        fd_ = Listen(port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        // The order matters: the flag ends the loops, the join waits for the thread to leave them,
        // and only then is the socket closed that the thread was polling.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Statuses for the next /collect answers, in order.
    void Script(std::vector<int> statuses) {
        std::lock_guard lock(mutex_);
        // Replaces whatever is left of an earlier script instead of adding to it.
        script_.assign(statuses.begin(), statuses.end());
    }
    std::vector<SeenRequest> Seen() {
        std::lock_guard lock(mutex_);
        // Returns a copy made under the lock, so the caller can go through it while the thread
        // records more.
        return seen_;
    }
    size_t seenCount() {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }
    size_t answered() const { return answered_; }

    // A socket that listens and never accepts: connections complete in the kernel, nothing answers.
    static int Listen(int& port) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port. getsockname then reads back which one it was,
        // in network byte order, hence the ntohs. The caller owns the returned descriptor.
        addr.sin_port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0)
            throw std::runtime_error("cannot listen on a loopback port");
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        return fd;
    }

private:
    void Serve() {
        for (int round = 0; round < 200000 && !stop_; ++round) { // 25 ms polls: bounded at well over a minute
            pollfd p{fd_, POLLIN, 0};
            // The short timeout brings the loop back to stop_ about 40 times a second, so the
            // destructor does not wait long on an idle server.
            if (::poll(&p, 1, 25) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Handle(c);
            ::close(c);
        }
    }

    // Reads one request (headers, then Content-Length bytes) with a bounded number of reads.
    bool Read(int c, SeenRequest& r) {
        std::string data;
        size_t headerEnd = std::string::npos, need = 0;
        // With a silent client this gives up after 800 polls of 25 ms, about 20 seconds.
        for (int i = 0; i < 800 && !stop_; ++i) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 25) <= 0) continue;
            char buf[8192];
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            // The client closed or the read failed before the request was complete. Handle then
            // returns without recording or answering it.
            if (n <= 0) return false;
            data.append(buf, static_cast<size_t>(n));
            // The search covers all data so far, so a blank line split over two reads is still
            // found. Once headerEnd is set, the headers are not parsed again.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                Parse(data.substr(0, headerEnd), r);
                need = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
            }
            // The 4 is the length of the blank-line marker. With headers ending at 50 and a
            // Content-Length of 5, the request is complete at 59 bytes, and further bytes are
            // ignored.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + need) {
                r.body = data.substr(headerEnd + 4, need);
                return true;
            }
        }
        return false;
    }

    static void Parse(const std::string& head, SeenRequest& r) {
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        // For "GET /hello HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters
        // from position 4.
        size_t sp1 = first.find(' '), sp2 = first.find(' ', sp1 + 1);
        r.method = first.substr(0, sp1);
        r.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
        // pos stands on the line break before the next header. The last header has no break after
        // it, so next is npos there, the rest is taken as the line and the loop ends.
        for (size_t pos = lineEnd; pos != std::string::npos && pos + 2 < head.size();) {
            size_t next = head.find("\r\n", pos + 2);
            std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
            if (auto colon = line.find(':'); colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& ch : name)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                size_t v = line.find_first_not_of(' ', colon + 1);
                // A header with nothing after the colon is stored as an empty string, since substr
                // would throw on npos. A repeated name keeps its last value.
                r.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            pos = next;
        }
    }

    void Handle(int c) {
        SeenRequest r;
        if (!Read(c, r)) return;
        int status = 200;
        {
            // The lock covers only the recording and the script. Held any longer, it would block
            // Seen() and seenCount() for as long as a /never request hangs.
            std::lock_guard lock(mutex_);
            seen_.push_back(r);
            if (r.path == "/collect" && !script_.empty()) {
                status = script_.front();
                script_.pop_front();
            }
        }
        std::string body, extra;
        if (r.path == "/never") {
            for (int i = 0; i < 6000 && !stop_; ++i) // holds the request open (at most a minute)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        } else if (r.path == "/collect") {
            body = status < 300 ? "{\"ok\":true}" : "{\"ok\":false}";
            extra = "Content-Type: application/json\r\n";
        } else if (r.method == "GET" && r.path == "/hello") {
            body = "hello";
            extra = "X-Test: yes\r\n";
        } else if (r.method == "POST" && r.path == "/echo") {
            body = r.body;
            // The lookups use lower-case names because Parse stores them that way. A header that
            // was not sent comes back empty.
            extra = "X-Got: " + r.headers["x-custom"] + "\r\nX-Type: " + r.headers["content-type"] + "\r\n";
        } else {
            status = 404;
            body = "nope";
        }
        const char* reason = status == 200 ? " OK" : status == 404 ? " Not Found" : " Error";
        // Each connection carries one answer, as Serve closes it afterwards. MSG_NOSIGNAL keeps a
        // client that has already hung up from ending the test program with SIGPIPE.
        std::string out = "HTTP/1.1 " + std::to_string(status) + reason +
                          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra +
                          "\r\n" + body;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        // Counted after the send, so a client may hold its answer a moment before the number
        // rises. Requests to /never are not counted.
        ++answered_;
    }

    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> answered_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::deque<int> script_;
    std::vector<SeenRequest> seen_;
};

} // namespace testnet
