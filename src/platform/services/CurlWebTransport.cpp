// CurlWebTransport: the libcurl adapter; one worker thread drives every request through a multi handle.
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/services/WebTransport.h"

namespace engine {

namespace {

// Moves requests from the calling threads to one worker that runs them side by side and passes
// results to the sink. Start and Cancel only fill queues under the mutex and wake the worker; Run
// swaps the queues out, builds a Job per request, drives the transfers, then reports and drops the
// finished ones. Jobs and easy handles belong to the worker, so they need no lock. The sink runs
// on the worker with the mutex free, so it may call Start or Cancel, but destroying the transport
// from it would make the thread join itself.
struct Job {
    uint64_t id = 0;
    WebRequest request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    WebResponse response;
    size_t maxBody = 0;
    bool tooLarge = false;
    char errbuf[CURL_ERROR_SIZE] = {};

    ~Job() {
        // The handle goes first, since it still points to the header list, errbuf and request body
        // that this Job owns.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never passes maxBody: with a limit of 10 and 8 bytes
    // held, 2 more fit and 3 are refused whole.
    if (job->response.body.size() + n > job->maxBody) {
        job->tooLarge = true;
        return 0; // aborts the transfer
    }
    job->response.body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.rfind("HTTP/", 0) == 0)
        job->response.headers.clear(); // a new answer (redirect, 100 Continue)
    else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
        // Blanks after the colon are skipped: "Age:  5" gives the name "Age" and the value "5". A
        // line with nothing after the colon gives an empty value.
        size_t v = line.find_first_not_of(" \t", colon + 1);
        job->response.headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
    }
    return n;
}

class CurlWebTransport final : public WebTransport {
public:
    CurlWebTransport(Sink sink, size_t maxBody) : sink_(std::move(sink)), maxBody_(maxBody) {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        // Started last, in the body, because Run uses multi_ as well as mutex_ and the queues,
        // which are declared after worker_ and so constructed later.
        worker_ = std::thread([this] { Run(); });
    }

    ~CurlWebTransport() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        // libcurl allows this call from another thread. It cuts a poll short, and when sent before
        // the poll begins it makes that poll return at once, so a stop is not missed.
        curl_multi_wakeup(multi_);
        worker_.join();
        curl_multi_cleanup(multi_);
    }

    void Start(uint64_t id, WebRequest request) override {
        {
            std::lock_guard lock(mutex_);
            incoming_.emplace_back(id, std::move(request));
        }
        curl_multi_wakeup(multi_);
    }

    void Cancel(uint64_t id) override {
        {
            std::lock_guard lock(mutex_);
            cancels_.push_back(id);
        }
        curl_multi_wakeup(multi_);
    }

private:
    std::unique_ptr<Job> Make(uint64_t id, WebRequest request) {
        auto job = std::make_unique<Job>();
        job->id = id;
        // The request must settle in the Job before the options are set: libcurl keeps a pointer
        // to the POST body instead of copying it.
        job->request = std::move(request);
        job->maxBody = maxBody_;
        CURL* e = job->easy = curl_easy_init();
        if (!e) return nullptr;
        const WebRequest& r = job->request;
        const long timeoutMs = static_cast<long>(r.timeoutSeconds * 1000);
        // The connect limit never exceeds the total: 20 s under a total of 10 s becomes 10 s, and
        // zero or less takes the total.
        const double connect =
            r.connectTimeoutSeconds > 0 ? std::min(r.connectTimeoutSeconds, r.timeoutSeconds) : r.timeoutSeconds;
        const long connectMs = static_cast<long>(connect * 1000);
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L); // signals and threads do not mix
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
#if LIBCURL_VERSION_NUM >= 0x075500
        // 0x075500 is 7.85.0, where these string options replace the bit masks below. Redirects
        // are held to the same two schemes.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(e, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Spokes/1.0");
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errbuf);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, job.get());
        for (const auto& [name, value] : r.headers)
            job->headers = curl_slist_append(job->headers, (name + ": " + value).c_str());
        if (r.method == HttpMethod::Post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            job->headers = curl_slist_append(job->headers, "Expect:"); // no 100-continue round trip
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);
        return job;
    }

    void Report(Job& job, CURLcode code) {
        WebResponse& resp = job.response;
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &resp.status);
        curl_off_t micros = 0;
        curl_easy_getinfo(job.easy, CURLINFO_TOTAL_TIME_T, &micros);
        resp.seconds = static_cast<double>(micros) / 1e6;
        if (code == CURLE_OK) {
            // An HTTP error still counts as CURLE_OK here, so the status decides: 404 becomes
            // ProtocolError with "HTTP 404" and keeps its body.
            resp.result = resp.status >= 400 ? WebResult::ProtocolError : WebResult::Success;
            if (resp.status >= 400) resp.error = "HTTP " + std::to_string(resp.status);
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            resp.result = WebResult::Timeout;
            resp.error = "timed out after " + std::to_string(job.request.timeoutSeconds) + " s";
        } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
            resp.result = WebResult::InvalidRequest;
            resp.error = job.errbuf[0] ? job.errbuf : curl_easy_strerror(code);
        } else {
            resp.result = WebResult::ConnectionError;
            // A body over the limit ends as a write error, whose own text would hide the cause, so
            // tooLarge is asked first.
            resp.error = job.tooLarge ? "answer larger than " + std::to_string(job.maxBody) + " bytes"
                                      : (job.errbuf[0] ? job.errbuf : curl_easy_strerror(code));
        }
        if (resp.result == WebResult::ConnectionError || resp.result == WebResult::Timeout) resp.body.clear();
        sink_(job.id, std::move(resp));
    }

    void Run() {
        std::unordered_map<CURL*, std::unique_ptr<Job>> jobs;
        auto drop = [&](CURL* easy) {
            // Removal comes before the erase, which destroys the Job and with it the easy handle.
            curl_multi_remove_handle(multi_, easy);
            jobs.erase(easy);
        };
        for (;;) {
            std::vector<std::pair<uint64_t, WebRequest>> in;
            std::vector<uint64_t> cancels;
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                in.swap(incoming_);
                cancels.swap(cancels_);
            }
            for (auto& [id, request] : in) {
                auto job = Make(id, std::move(request));
                if (!job) {
                    WebResponse r;
                    r.error = "cannot create a transfer";
                    sink_(id, std::move(r));
                    continue;
                }
                curl_multi_add_handle(multi_, job->easy);
                jobs.emplace(job->easy, std::move(job));
            }
            // New requests are added first, so a Start and its Cancel picked up together end
            // without a report. An id that is no longer running matches nothing and is ignored.
            for (uint64_t id : cancels) {
                for (auto& [easy, job] : jobs)
                    if (job->id == id) {
                        drop(easy);
                        // The loop must end here, because drop has erased the entry it stands on.
                        break;
                    }
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = jobs.find(msg->easy_handle);
                if (it == jobs.end()) continue;
                Report(*it->second, msg->data.result);
                // Comes last because removing the handle invalidates msg.
                drop(msg->easy_handle);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr); // woken early by new work or curl's own timers
        }
        // On a stop, transfers still running are detached without a report; the map then destroys
        // their Jobs before the destructor frees multi_.
        for (auto& [easy, job] : jobs)
            curl_multi_remove_handle(multi_, easy);
    }

    Sink sink_;
    size_t maxBody_;
    CURLM* multi_ = nullptr;
    std::thread worker_;
    std::mutex mutex_;
    bool stop_ = false;
    std::vector<std::pair<uint64_t, WebRequest>> incoming_;
    std::vector<uint64_t> cancels_;
};

} // namespace

std::unique_ptr<WebTransport> CreateCurlTransport(WebTransport::Sink sink, size_t maxBodyBytes) {
    return std::make_unique<CurlWebTransport>(std::move(sink), maxBodyBytes);
}

} // namespace engine
