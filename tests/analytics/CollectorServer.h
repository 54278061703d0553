// CollectorServer: a small HTTP collector on 127.0.0.1 for the upload tests; answers from a script, or never.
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
#include <string>
#include <thread>
#include <vector>

namespace testnet {

// One request as Read and Parse fill it in: method and path come from the request line, and body
// is cut to exactly the announced content-length.
struct Posted {
    std::string method, path, body;
    std::map<std::string, std::string> headers; // names lower-cased
};

// One background thread handles one connection at a time: accept, read, record, answer, close. The
// test thread shares seen_ and script_ with it under mutex_; stop_ and answered_ are atomics and
// need no lock.
class CollectorServer {
public:
    // silent: reads each request and never answers until the server stops.
    explicit CollectorServer(bool silent = false) : silent_(silent) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        // The zeroed address asked for port 0, so the kernel picked a free port; reading the
        // address back is the only way to learn which one Url must name.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~CollectorServer() {
        // Order matters: the loops of the thread watch stop_, so join would wait long without it,
        // and the socket is closed only once nobody polls it any more.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string Url(const std::string& path = "/collect") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Statuses for the next answers, in order; 200 once they run out.
    void Script(std::vector<int> statuses) {
        std::lock_guard lock(mutex_);
        // Replaces what is left of an earlier script instead of adding to it.
        script_.assign(statuses.begin(), statuses.end());
    }
    std::vector<Posted> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    size_t seenCount() {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }
    size_t answered() const { return answered_; }

private:
    void Serve() {
        for (int round = 0; round < 200000 && !stop_; ++round) { // 25 ms polls; bounded
            pollfd p{fd_, POLLIN, 0};
            // The short timeout lets the loop look at stop_ again even when no client connects.
            if (::poll(&p, 1, 25) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Handle(c);
            ::close(c);
        }
    }

    bool Read(int c, Posted& r) {
        std::string data;
        size_t headerEnd = std::string::npos, need = 0;
        // With a quiet client this gives up after 800 polls of 25 ms, about 20 seconds.
        for (int i = 0; i < 800 && !stop_; ++i) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 25) <= 0) continue;
            char buf[8192];
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<size_t>(n));
            // Headers are parsed once, when the blank line first shows up, however the bytes were
            // split. With headerEnd at 100 and a content-length of 20, the request is complete at
            // 124 bytes; without that header, at 104.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                Parse(data.substr(0, headerEnd), r);
                need = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
            }
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + need) {
                r.body = data.substr(headerEnd + 4, need);
                return true;
            }
        }
        return false;
    }

    static void Parse(const std::string& head, Posted& r) {
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        size_t sp1 = first.find(' '), sp2 = first.find(' ', sp1 + 1);
        r.method = first.substr(0, sp1);
        // For "POST /collect HTTP/1.1" the spaces are at 4 and 13, so the path is the 8 characters
        // from 5 on.
        r.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
        // pos stands on the line break before the next header. The last header has no break after
        // it, so next becomes npos and ends the loop.
        for (size_t pos = lineEnd; pos != std::string::npos && pos + 2 < head.size();) {
            size_t next = head.find("\r\n", pos + 2);
            std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
            if (auto colon = line.find(':'); colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& ch : name)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                size_t v = line.find_first_not_of(' ', colon + 1);
                r.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            pos = next;
        }
    }

    void Handle(int c) {
        Posted r;
        // A request that was cut short is neither recorded nor answered, and uses up no scripted
        // status.
        if (!Read(c, r)) return;
        int status = 200;
        {
            std::lock_guard lock(mutex_);
            // Recorded before the answer goes out, so seenCount can run ahead of answered. A
            // silent server records requests and uses up its script too.
            seen_.push_back(r);
            if (!script_.empty()) {
                status = script_.front();
                script_.pop_front();
            }
        }
        if (silent_) {
            for (int i = 0; i < 6000 && !stop_; ++i) // holds the request open (at most a minute)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        const std::string body = status < 300 ? "{\"ok\":true}" : "{\"ok\":false}";
        // Connection: close matches Serve, which reads a single request per connection and then
        // closes it.
        std::string out = "HTTP/1.1 " + std::to_string(status) + (status < 300 ? " OK" : " Error") +
                          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        ++answered_;
    }

    const bool silent_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> answered_{0};
    std::thread thread_;
    std::mutex mutex_;
    std::deque<int> script_;
    std::vector<Posted> seen_;
};

} // namespace testnet
