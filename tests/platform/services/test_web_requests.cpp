// Web requests against a real loopback server: answers, errors, timeouts, cancellation, main-thread delivery.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "../../support/LoopbackHttpServer.h"
#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/services/WebRequests.h"

using namespace engine;
using testnet::LoopbackHttpServer;

namespace {

// A component with no behaviour of its own, there to own a request and be destroyed before the
// answer.
struct Host : Behaviour {
    SPOKES_COMPONENT(Host)
};

// Answers are handed over by world.Frame, so a test sends, pumps frames and then looks at what was
// recorded. The real pauses in Pump let the loopback server and the transfers get on.
class WebRequestsTest : public ::testing::Test {
protected:
    World world;
    WebRequests& web = world.GetSystem<WebRequests>();
    const std::thread::id mainThread = std::this_thread::get_id();
    bool inFrame = false;
    // Counts over all Pump calls of a test, to show that a waiting request does not stop the game.
    int frames = 0;

    // Frames with a short real pause each, until done() or about `seconds` of wall time.
    template <class Pred> bool Pump(Pred done, double seconds = 5) {
        // The condition is asked before each frame and once more after the deadline. One that
        // never holds turns Pump into a wait of fixed length.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            inFrame = true;
            world.Frame(1.0 / 60);
            inFrame = false;
            ++frames;
        }
        return done();
    }

    // Sends and records the answer, checking it arrives on the main thread inside a frame.
    WebRequestHandle Send(WebRequest r, std::optional<WebResponse>& out, const Object* owner = nullptr) {
        // The answer is written through a reference, so out must stay alive and in place until the
        // request is answered, cancelled or dropped. A null owner ties the request to no object.
        return web.Send(
            std::move(r),
            [this, &out](const WebResponse& resp) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                EXPECT_TRUE(inFrame);
                out = resp;
            },
            owner);
    }
};

TEST_F(WebRequestsTest, GetAndPostReachTheServerAndAnswerOnTheMainThread) {
    LoopbackHttpServer server;
    std::optional<WebResponse> got, posted;
    Send(WebRequest::Get(server.Url("/hello")), got);
    WebRequest post = WebRequest::Post(server.Url("/echo"), R"({"n":1})");
    post.headers.emplace_back("X-Custom", "bell");
    Send(post, posted);
    EXPECT_FALSE(got || posted); // never inside Send
    // A request counts as pending until its answer is delivered; the count is back to 0 once both
    // callbacks have run.
    EXPECT_EQ(web.pending(), 2u);
    ASSERT_TRUE(Pump([&] { return got && posted; }));

    EXPECT_EQ(got->result, WebResult::Success);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "hello");
    EXPECT_EQ(got->Header("x-test"), "yes");
    EXPECT_TRUE(got->error.empty());

    EXPECT_TRUE(posted->ok());
    EXPECT_EQ(posted->body, R"({"n":1})");
    EXPECT_EQ(posted->Header("X-Got"), "bell");
    EXPECT_EQ(posted->Header("X-Type"), "application/json");
    auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(web.pending(), 0u);
}

TEST_F(WebRequestsTest, FailuresAreSortedAndNamed) {
    LoopbackHttpServer server;
    // Listen writes the port it was given into this variable; closing that socket leaves an
    // address that refuses connections.
    int closedPort = 0;
    ::close(LoopbackHttpServer::Listen(closedPort)); // nothing listens there any more
    struct Case {
        WebRequest request;
        WebResult result;
        long status;
        const char* errorHas;
    };
    WebRequest badHeader = WebRequest::Get(server.Url("/hello"));
    // A line break in the value would end this header and start another one, so the whole request
    // has to be refused.
    badHeader.headers.emplace_back("X-Evil", "a\r\nInjected: 1");
    std::vector<Case> cases = {
        {WebRequest::Get(server.Url("/missing")), WebResult::ProtocolError, 404, "HTTP 404"},
        {WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/"), WebResult::ConnectionError, 0, ""},
        {WebRequest::Get("ftp://127.0.0.1/file"), WebResult::InvalidRequest, 0, "not an http or https address"},
        {WebRequest::Get("http://127.0.0.1/a b"), WebResult::InvalidRequest, 0, "space"},
        {badHeader, WebResult::InvalidRequest, 0, "line break"},
    };
    // Sized in advance because Send keeps a reference to each element; growing the vector later
    // would move them.
    std::vector<std::optional<WebResponse>> out(cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        Send(cases[i].request, out[i]);
    ASSERT_TRUE(Pump([&] { return std::all_of(out.begin(), out.end(), [](auto& o) { return o.has_value(); }); }));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].request.url);
        // Names are compared instead of enum values so that a mismatch prints readable text; the
        // std::string makes it a comparison of contents.
        EXPECT_EQ(WebResultName(out[i]->result), std::string(WebResultName(cases[i].result)));
        // The status is 0 wherever no HTTP answer came, whether the connection failed or the
        // request was never sent.
        EXPECT_EQ(out[i]->status, cases[i].status);
        EXPECT_NE(out[i]->error.find(cases[i].errorHas), std::string::npos) << out[i]->error;
        EXPECT_FALSE(out[i]->error.empty());
    }
    EXPECT_EQ(out[0]->body, "nope");     // an error answer keeps its body
    EXPECT_EQ(server.Seen().size(), 1u); // the refused ones never left
}

TEST_F(WebRequestsTest, TimeoutAgainstAPortThatNeverAnswersWhileFramesRunOn) {
    int port = 0;
    // A listening socket that nobody accepts from: the connection can be made, but no answer
    // follows. It stays open until the wait is over, as closing it sooner could turn the timeout
    // into a connection error.
    int silent = LoopbackHttpServer::Listen(port);
    std::optional<WebResponse> out;
    Send(WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/", 0.3), out);
    ASSERT_TRUE(Pump([&] { return out.has_value(); }));
    ::close(silent);
    EXPECT_EQ(out->result, WebResult::Timeout);
    EXPECT_EQ(out->status, 0);
    EXPECT_NE(out->error.find("timed out"), std::string::npos);
    // A loose bound: 0.3 seconds with pauses of 2 ms leave room for up to about 150 frames.
    EXPECT_GT(frames, 10); // the game kept running frames while it waited
}

TEST_F(WebRequestsTest, CancelledOrOrphanedRequestsNeverCallBack) {
    LoopbackHttpServer server;
    std::optional<WebResponse> slow, done, orphan, control;
    auto slowHandle = Send(WebRequest::Get(server.Url("/never")), slow);
    // Waits until the server has the request, so that the cancel meets a transfer under way and
    // not one still to start.
    ASSERT_TRUE(Pump([&] { return !server.Seen().empty(); }));
    EXPECT_TRUE(web.Cancel(slowHandle));
    EXPECT_FALSE(web.Cancel(slowHandle)); // once only
    // Keeps frames running for a while, so that a callback that wrongly survived the cancel would
    // show.
    Pump([] { return false; }, 0.2);
    EXPECT_FALSE(slow);
    EXPECT_EQ(web.pending(), 0u);

    // Cancelling after the answer arrived but before the frame that would deliver it.
    LoopbackHttpServer second;
    auto doneHandle = Send(WebRequest::Get(second.Url("/hello")), done);
    // Sleeps without running frames on purpose: the answer can arrive but cannot be delivered. The
    // wait gives up after 500 rounds of 5 ms, 2.5 seconds.
    for (int i = 0; i < 500 && second.answered() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The server counts the answer on its own side; this leaves the client time to read it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    web.Cancel(doneHandle);

    // A request tied to an object destroyed before the answer.
    auto& owner = GameObject::Create("Asker").AddComponent<Host>();
    Send(WebRequest::Get(second.Url("/hello")), orphan, &owner);
    DestroyImmediate(owner.gameObject());
    // Sent last and without an owner. When it has been answered, the orphan has had its chance
    // too, and the short pump after it allows for a late one.
    Send(WebRequest::Get(second.Url("/hello")), control);
    ASSERT_TRUE(Pump([&] { return control.has_value(); }));
    Pump([] { return false; }, 0.1);
    EXPECT_FALSE(done);
    EXPECT_FALSE(orphan);
}

TEST_F(WebRequestsTest, OfflineModeRefusesOutsideAddressesButNotLoopback) {
    LoopbackHttpServer server;
    // The mode is shared by the whole process. It is put back straight after the two sends, before
    // an assertion could leave the test early, so the offline refusal has to be settled by the
    // mode at the time of sending.
    const auto saved = Application::GetReachabilityMode();
    Application::SetReachabilityMode(ReachabilityMode::Offline);
    std::optional<WebResponse> outside, local;
    Send(WebRequest::Get("https://spokes.example/generate_204"), outside);
    Send(WebRequest::Get(server.Url("/hello")), local);
    Application::SetReachabilityMode(saved);
    ASSERT_TRUE(Pump([&] { return outside && local; }));
    EXPECT_EQ(outside->result, WebResult::ConnectionError);
    EXPECT_NE(outside->error.find("offline"), std::string::npos);
    EXPECT_TRUE(local->ok());
}

// Uses no fixture, because the end of the world is the event under test and needs a scope of its
// own. The server and the flag are declared outside it and so outlive the request that refers to
// them.
TEST(WebRequests, AWorldEndingMidRequestDropsItWithoutWaiting) {
    LoopbackHttpServer server;
    bool called = false;
    {
        World world;
        world.GetSystem<WebRequests>().Send(WebRequest::Get(server.Url("/never")),
                                            [&](const WebResponse&) { called = true; });
        // No frame runs here; the loop just waits until the server holds the request, so that the
        // world ends in the middle of the transfer.
        for (int i = 0; i < 500 && server.Seen().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } // joins the worker, which drops the transfer
    EXPECT_FALSE(called);
}

} // namespace
