/*
 * Runs the HTTP client against a small server on the loopback interface and checks what it sends,
 * broadcasts and returns. The server answers on its own thread, while the client makes progress
 * only as the test thread pumps events, either in RunUntilEnded or inside the waiting calls.
 * Recorder turns the broadcasts into a list whose order the tests compare. The fixture clears the
 * proxy variables, so that a connection is direct unless a test sets one.
 */
#include "platform/foundation/network/CClientHTTP.h"

#include "platform/foundation/network/CSynchronousWait.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A one-connection-at-a-time HTTP server on 127.0.0.1 that hands each whole
// request to the test's answer; an empty answer keeps the connection silent.
class LoopbackServer {
public:
    using Answer = std::function<std::string(const std::string& request)>;

    // The address is bound with port 0, so the kernel picks a free port and getsockname reads it
    // back. The thread starts last because Serve uses the listener.
    explicit LoopbackServer(Answer answer) : answer_(std::move(answer))
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(listener_, 8);
        socklen_t length = sizeof at;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The flag is set before the shutdown, which wakes a blocked accept4 on Linux; without that
    // the join could wait forever. A silent connection is released when the client closes its end,
    // so the tests declare the server before the client, which is then destroyed first.
    ~LoopbackServer()
    {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy made under the lock, because Serve appends on its own thread.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> held(lock_);
        return requests_;
    }

private:
    // Handles connections one after another until accept4 fails. Each request is recorded before
    // it is answered, so a test that has received the reply will find the request in Requests().
    void Serve()
    {
        while (!stop_) {
            const int c = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            std::string request;
            char buffer[4096];
            for (;;) {
                // A request can arrive in pieces, so the search is repeated after each read. It is
                // whole once the header, the 4 bytes of the blank line and the announced body are
                // there: with the header ending at 100 and a length of 14, that takes 118 bytes.
                const size_t headerEnd = request.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    size_t body = 0;
                    const size_t field = request.find("Content-Length: ");
                    // The field must lie before the blank line, so the same text inside a body is
                    // not taken for a header. The 16 skips "Content-Length: " itself.
                    if (field != std::string::npos && field < headerEnd)
                        body = std::strtoul(request.c_str() + field + 16, nullptr, 10);
                    if (request.size() >= headerEnd + 4 + body)
                        break;
                }
                const ssize_t got = recv(c, buffer, sizeof buffer, 0);
                // The client closed or failed early; what has arrived is still recorded and
                // answered.
                if (got <= 0)
                    break;
                request.append(buffer, size_t(got));
            }
            {
                std::lock_guard<std::mutex> held(lock_);
                requests_.push_back(request);
            }
            const std::string reply = answer_(request);
            if (reply.empty()) {
                // Silent: hold the connection until the client gives up.
                while (!stop_ && recv(c, buffer, sizeof buffer, 0) > 0) {
                }
            } else {
                // MSG_NOSIGNAL keeps a client that has already gone from ending the test process
                // with SIGPIPE.
                send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            close(c);
        }
    }

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> requests_;
};

// Without the length header the end of the body is marked only by the closing of the connection,
// which Serve does right after sending.
std::string Reply(int code, const std::string& body, bool withLength = true)
{
    std::string r = "HTTP/1.1 " + std::to_string(code) + (code == 200 ? " OK" : " Not Found") +
                    "\r\nX-Test: yes\r\nConnection: close\r\n";
    if (withLength)
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

// Records what the client broadcasts, in order.
struct Recorder : CMsgListener {
    // The meaning of a, b and c depends on the message: status and value, or total, done and
    // percent, or the status code alone.
    struct Entry {
        UInt32 message;
        SInt32 a, b, c;
        std::string body;
    };
    std::vector<Entry> entries;
    bool complete = false, ended = false;
    void ListenToMessage(UInt32 message, void* parameter) override
    {
        if (message == kMsgHTTPStatus) {
            const auto* s = static_cast<HTTPStatusMessage*>(parameter);
            entries.push_back({message, s->status, s->value, 0, {}});
            if (s->status == kHTTPStatusDisconnected)
                ended = true;
        } else if (message == kMsgHTTPProgress) {
            const auto* p = static_cast<HTTPProgressMessage*>(parameter);
            entries.push_back({message, p->total, p->done, p->percent, {}});
        } else if (message == kMsgHTTPComplete) {
            const auto* r = static_cast<HTTPResponse*>(parameter);
            std::string body;
            // The bytes are copied because the client releases the body once the broadcast
            // returns.
            if (r->body)
                body.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(r->body)), size_t(CFDataGetLength(r->body)));
            entries.push_back({message, r->statusCode, 0, 0, body});
            complete = true;
        }
    }
    // How many progress messages arrive depends on how the network splits the body, so a run of
    // them becomes a single "htpr" and the order can be compared exactly.
    std::vector<std::string> Sequence() const
    {
        std::vector<std::string> out;
        for (const Entry& e : entries) {
            if (e.message == kMsgHTTPStatus)
                out.push_back("htst " + std::to_string(e.a));
            else if (e.message == kMsgHTTPComplete)
                out.push_back("htcm " + std::to_string(e.a));
            else if (out.empty() || out.back() != "htpr")
                out.push_back("htpr"); // a run of progress messages counts once
        }
        return out;
    }
};

// Pumps until the client is idle and the disconnected status has been seen. A completion is
// broadcast in the same call right after that status, so it is recorded by the time the loop looks
// again. The limit on rounds turns a lost ending into a failed check instead of a hang.
void RunUntilEnded(const Recorder& r, CClientHTTP& client)
{
    for (int i = 0; i < 3000 && (client.IsBusy() || !r.ended); ++i)
        PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0);
}

// Proxy variables of the environment are put back after each test.
class HTTPClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept apart from an empty one, so TearDown can unset the former
            // and restore the latter.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(HTTPHeaders, SetHeaderModes)
{
    CClientHTTP_CF client(CString("agent/1"));
    EXPECT_EQ(client.GetHeader(CString("User-Agent")).GetStdString(), "agent/1");
    const struct {
        SInt32 mode;
        const char* expected;
    } cases[] = {{1, "a, b"}, {2, "a; b"}, {7, "a; b"}, {0, "b"}};
    // Each round first puts "a" back with mode 0, so the cases do not build on each other. The
    // last case replaces the value and leaves "b", which the refusals further down must not
    // change.
    for (const auto& c : cases) {
        ASSERT_TRUE(client.SetHeader(CString("X"), CString("a"), 0));
        ASSERT_TRUE(client.SetHeader(CString("X"), CString("b"), c.mode));
        EXPECT_EQ(client.GetHeader(CString("X")).GetStdString(), c.expected) << c.mode;
    }
    EXPECT_TRUE(client.SetHeader(CString("Empty"), CString("b"), 1)); // absent: simply set
    EXPECT_EQ(client.GetHeader(CString("Empty")).GetStdString(), "b");
    // Line breaks would let a value add headers of its own.
    EXPECT_FALSE(client.SetHeader(CString("X"), CString("b\r\nInjected: 1"), 0));
    EXPECT_FALSE(client.SetHeader(CString("X\n"), CString("b"), 0));
    EXPECT_EQ(client.GetHeader(CString("X")).GetStdString(), "b");
    EXPECT_EQ(client.GetHeader(CString("Missing")).GetStdString(), "");
    EXPECT_EQ(client.GetTimeout(), 0xFFFFFFFFu);
}

TEST_F(HTTPClient, GetReportsStatusesProgressAndTheResponse)
{
    LoopbackServer server([](const std::string&) { return Reply(200, "hello body"); });
    CClientHTTP_CF client(CString("agent/1"));
    client.SetHeader(CString("Authorization"), CString("Basic c2VjcmV0"), 0);
    Recorder recorder;
    client.AddListener(&recorder);
    ASSERT_EQ(client.GetURL(CString(server.Url("/path/file?x=1").c_str()), 1), 0);
    EXPECT_TRUE(client.IsBusy());
    RunUntilEnded(recorder, client);
    // The disconnected status, 2, comes before the completion because the client closes its
    // streams before it hands over the response.
    EXPECT_EQ(recorder.Sequence(),
              (std::vector<std::string>{"htst 0", "htst 1", "htst 4", "htpr", "htst 2", "htcm 200"}));
    EXPECT_EQ(recorder.entries.back().body, "hello body");
    // The last three entries are the final progress, the disconnect and the completion, so the
    // third from the end holds the totals: 10 of 10 bytes, 100 percent.
    const auto& lastProgress = recorder.entries[recorder.entries.size() - 3];
    EXPECT_EQ(lastProgress.message, kMsgHTTPProgress);
    EXPECT_EQ(lastProgress.a, 10);
    EXPECT_EQ(lastProgress.b, 10);
    EXPECT_EQ(lastProgress.c, 100);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_EQ(request.rfind("GET /path/file?x=1 HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nUser-Agent: agent/1\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"), std::string::npos);
    const std::string transcript = client.GetTranscript().GetStdString();
    EXPECT_EQ(transcript.rfind("GetURL Begun...\nurl:", 0), 0u);
    EXPECT_NE(transcript.find("\tResult code:200\n"), std::string::npos);
    EXPECT_EQ(transcript.find("c2VjcmV0"), std::string::npos); // credentials stay out
    EXPECT_FALSE(client.IsBusy());
}

TEST_F(HTTPClient, BodiesAreSentWithTheirLengthForPostAndGet)
{
    LoopbackServer server([](const std::string&) { return Reply(200, "ok"); });
    for (SInt32 mode : {0, 1}) {
        CClientHTTP_CF client(CString("agent/1"));
        client.SetBody(CString("name=value&x=1"));
        CData body;
        EXPECT_EQ(client.SendRequest(CString(server.Url("/form").c_str()), body), 0);
        // SendRequest uses GET in both rounds; only the first round adds a POST through
        // SendAndWait. The server therefore sees GET, POST, GET, three requests in all.
        if (mode == 0) {
            HTTPResponse response;
            EXPECT_EQ(CClientHTTP::SendAndWait(&client, CString(server.Url("/form").c_str()), response, 0), 0);
            if (response.body)
                CFRelease(response.body);
            if (response.headerFields)
                CFRelease(response.headerFields);
        }
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const std::string& r : requests) {
        // "name=value&x=1" is 14 bytes long, and those must also be the last 14 of the request.
        EXPECT_NE(r.find("\r\nContent-Length: 14\r\n"), std::string::npos) << r;
        EXPECT_EQ(r.substr(r.size() - 14), "name=value&x=1");
    }
    EXPECT_EQ(requests[0].rfind("GET ", 0), 0u);
    EXPECT_EQ(requests[1].rfind("POST ", 0), 0u);
}

TEST_F(HTTPClient, WithoutContentLengthProgressStaysAtZeroPercent)
{
    LoopbackServer server([](const std::string&) { return Reply(200, std::string(5000, 'x'), false); });
    CClientHTTP_CF client(CString("agent/1"));
    Recorder recorder;
    client.AddListener(&recorder);
    ASSERT_EQ(client.GetURL(CString(server.Url("/").c_str()), 1), 0);
    RunUntilEnded(recorder, client);
    int progress = 0;
    for (const auto& e : recorder.entries)
        if (e.message == kMsgHTTPProgress) {
            ++progress;
            EXPECT_EQ(e.a, 0);
            EXPECT_EQ(e.c, 0);
        }
    // At least one message comes with the arriving bytes and one more when the request completes.
    EXPECT_GE(progress, 2);
    ASSERT_TRUE(recorder.complete);
    EXPECT_EQ(recorder.entries.back().body.size(), 5000u);
}

TEST_F(HTTPClient, SilentServerTimesOut)
{
    LoopbackServer server([](const std::string&) { return std::string(); });
    CClientHTTP_CF client(CString("agent/1"));
    client.SetTimeout(1);
    Recorder recorder;
    client.AddListener(&recorder);
    HTTPResponse response;
    EXPECT_EQ(CClientHTTP::SendAndWait(&client, CString(server.Url("/").c_str()), response, 1), -1);
    // No proxy is set, so the time-out is not followed by a second attempt: the unexpected
    // disconnect, 5, comes at once, then the plain one, 2.
    EXPECT_EQ(recorder.Sequence(), (std::vector<std::string>{"htst 0", "htst 1", "htst 5", "htst 2"}));
    EXPECT_FALSE(recorder.complete);
    EXPECT_EQ(response.statusCode, 0);
}

TEST_F(HTTPClient, RefusingProxyIsFollowedByOneDirectAttempt)
{
    LoopbackServer server([](const std::string&) { return Reply(200, "direct"); });
    // A port with nothing listening on it.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 and closing the socket again yields a port number that was free a moment
    // ago, so a connection to it is refused.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(closed, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    getsockname(closed, reinterpret_cast<sockaddr*>(&at), &length);
    const std::string proxy = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port));
    close(closed);
    setenv("http_proxy", proxy.c_str(), 1);

    CClientHTTP_CF client(CString("agent/1"));
    CData body;
    // The first attempt goes to the closed port and fails, the second goes direct; the caller sees
    // just the final 0 and the body.
    EXPECT_EQ(client.SendRequest(CString(server.Url("/").c_str()), body), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(body.GetPtr()), body.GetSize()), "direct");
    // The refused attempt never reached the server, so a single request is recorded.
    EXPECT_EQ(server.Requests().size(), 1u);
    const std::string transcript = client.GetTranscript().GetStdString();
    EXPECT_NE(transcript.find("\nProxy Selected: " + proxy + "\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("\nNo Proxy setting found, trying with none.\n"), std::string::npos) << transcript;

    // "no_proxy" naming the host skips the proxy altogether.
    setenv("no_proxy", "localhost,127.0.0.1", 1);
    CData again;
    EXPECT_EQ(client.SendRequest(CString(server.Url("/").c_str()), again), 0);
    // The transcript starts anew with each GetURL, so the proxy lines of the first request cannot
    // show up here.
    EXPECT_EQ(client.GetTranscript().GetStdString().find("Proxy Selected"), std::string::npos);
}

TEST_F(HTTPClient, WaitingResults)
{
    LoopbackServer server([](const std::string& request) {
        // The explicit length of 11 keeps the zero byte and what follows it; a plain literal would
        // end at "exact".
        return request.find("GET /missing") == 0 ? Reply(404, "not here") : Reply(200, std::string("exact\0bytes", 11));
    });
    CClientHTTP_CF client(CString("agent/1"));
    HTTPResponse response;
    EXPECT_EQ(CClientHTTP::SendAndWait(&client, CString(server.Url("/missing").c_str()), response, 1), 404);
    EXPECT_EQ(response.statusCode, 404);
    ASSERT_NE(response.body, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(response.body)),
                          size_t(CFDataGetLength(response.body))),
              "not here");
    ASSERT_NE(response.headerFields, nullptr);
    CFStringRef key = CFStringCreateWithCString(nullptr, "X-Test", kCFStringEncodingUTF8);
    EXPECT_NE(CFDictionaryGetValue(response.headerFields, key), nullptr);
    CFRelease(key);
    CFRelease(response.body);
    CFRelease(response.headerFields);

    CData body;
    // The buffer starts with 3 bytes to show that the body is appended, not written over them: 3 +
    // 11 gives the 14 compared below.
    body.Append(3, "pre");
    EXPECT_EQ(client.SendRequest(CString(server.Url("/ok").c_str()), body), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(body.GetPtr()), body.GetSize()), std::string("preexact\0bytes", 14));

    // Both URLs must be refused before any connection is made, which the unchanged request count
    // confirms, and the client must be idle again afterwards.
    const size_t before = server.Requests().size();
    EXPECT_EQ(client.SendRequest(CString("not a url"), body), memFullErr);
    EXPECT_EQ(client.SendRequest(CString("ftp://127.0.0.1/"), body), memFullErr);
    EXPECT_EQ(server.Requests().size(), before);
    EXPECT_FALSE(client.IsBusy());
}

TEST(HTTPWait, ProgressAndOtherStatusesLeaveTheWaiterPending)
{
    CSynchronousWait waiter;
    HTTPStatusMessage status{nullptr, kHTTPStatusConnected, 0};
    HTTPProgressMessage progress{nullptr, 10, 5, 50};
    // The plain disconnect, 2, belongs to this list because the client sends it just before a
    // completion: a waiter that stopped there would miss the response. An unknown status such as 9
    // is ignored as well.
    for (SInt32 s : {0, 1, 2, 3, 4, 9}) {
        status.status = s;
        waiter.ListenToMessage(kMsgHTTPStatus, &status);
    }
    waiter.ListenToMessage(kMsgHTTPProgress, &progress);
    EXPECT_TRUE(waiter.IsPending());
    // Only the unexpected disconnect ends the wait without a completion. The waiter's own result
    // stays 0.
    status.status = kHTTPStatusUnexpectedDisconnect;
    waiter.ListenToMessage(kMsgHTTPStatus, &status);
    EXPECT_FALSE(waiter.IsPending());
    EXPECT_EQ(waiter.GetResult(), 0);
}

} // namespace
