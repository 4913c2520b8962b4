/*
 * Runs the socket layer over real loopback connections. LoopbackServer accepts one connection per
 * script on its own thread, reads the eight-byte hello and hands the connection to the script,
 * which plays the host. HostLinkTest resets the file layer's globals (current device, too-old
 * flag, rule count) before each test and shortens the link's delays. Tests that use a server copy
 * its port into link.port, because RyHostLinkConnect does not read its port argument.
 */
#include "ry2api/rynet/rysocket.h"

#include "Pellum/WinSock.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A TCP server on 127.0.0.1 that runs one script per accepted connection.
class LoopbackServer {
public:
    using Script = std::function<void(int connection)>;

    explicit LoopbackServer(std::vector<Script> scripts) : m_scripts(std::move(scripts))
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one, which getsockname reads back below. Binding and
        // listening finish before the thread starts, so a client can connect as soon as the
        // constructor returns.
        address.sin_port = 0;
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 4);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (Script& script : m_scripts) {
                int connection = accept(m_listener, nullptr, nullptr);
                // The destructor's shutdown makes accept fail, which ends the thread even when
                // scripts are left over.
                if (connection < 0) return;
                m_connection = connection;
                char hello[8] = {};
                size_t got = 0;
                // The hello may arrive in pieces. A client that leaves early ends the loop, and
                // what came so far is recorded.
                while (got < 8) {
                    ssize_t n = recv(connection, hello + got, 8 - got, 0);
                    if (n <= 0) break;
                    got += static_cast<size_t>(n);
                }
                m_hellos.emplace_back(hello, got);
                script(connection);
                // Cleared before the close, so a destructor reading it later finds no connection
                // instead of a closed descriptor.
                m_connection = -1;
                close(connection);
            }
        });
    }
    ~LoopbackServer()
    {
        // Order matters: the two shutdowns wake a thread blocked in accept or recv, the join waits
        // for it to finish, and only then is the listener closed.
        shutdown(m_listener, SHUT_RDWR);
        int connection = m_connection;
        if (connection >= 0) shutdown(connection, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }
    // Filled by the thread without a lock. A connection's entry is added before its script starts,
    // so a test should read it only after receiving that script's reply.
    const std::vector<std::string>& Hellos() const { return m_hellos; }

private:
    std::vector<Script> m_scripts;
    int m_listener = -1;
    std::atomic<int> m_connection{-1};
    int m_port = 0;
    std::thread m_thread;
    std::vector<std::string> m_hellos;
};

LoopbackServer::Script Reply(const std::string& version, const std::string& rules)
{
    // Captures copies, because the script runs later on the server thread, when the arguments may
    // be gone.
    return [=](int c) {
        send(c, version.data(), version.size(), MSG_NOSIGNAL);
        if (!rules.empty()) send(c, rules.data(), rules.size(), MSG_NOSIGNAL);
        // Wait for the client to hang up.
        char b;
        // Returning would close the connection, so the script stays here until the client drops
        // its socket.
        while (recv(c, &b, 1, 0) > 0) {
        }
    };
}

struct HostLinkTest : ::testing::Test {
    RyHostLink link{};
    RyFileDevicePC device; // a device the link may make the default one
    void SetUp() override
    {
        RyMemInit();
        RyFileSetCurrentDevice(&RyFileHostDevice);
        RyFileHostTooOld = 0;
        RyFilePathRuleCount = 0;
        link.port = 0;
        // Three attempts 10 ms apart keep the failing cases short; left at zero, these fields
        // would mean ten attempts a second apart.
        link.connectAttempts = 3;
        link.retryDelayMs = 10;
        link.receiveTimeoutMs = 2000;
    }
    void TearDown() override
    {
        RyHostLinkDrop(&link);
        RyFileSetCurrentDevice(&RyFileHostDevice);
        RyFilePathRuleCount = 0;
    }
};

} // namespace

TEST(Socket, OpenConnectAndExchangeOnLoopback)
{
    RyMemInit();
    std::string received;
    LoopbackServer server({[&](int c) {
        char buffer[16] = {};
        ssize_t n = recv(c, buffer, sizeof buffer, 0);
        received.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
        send(c, "pong", 4, MSG_NOSIGNAL);
    }});
    RySocket unstarted{-1, RY_SOCKET_TCP, 0};
    EXPECT_EQ(RySocketCreate(&unstarted), 0); // the socket system is not started

    ASSERT_TRUE(RySocketSystemStart());
    RySocket s{-1, RY_SOCKET_TCP, 0};
    ASSERT_EQ(RySocketCreate(&s), 1);
    ASSERT_EQ(RySocketConnect(&s, "127.0.0.1", server.Port()), 1);
    // The server's hello loop takes the first eight bytes, so the script receives only "ping".
    ASSERT_EQ(send(s.handle, "__PC0304ping", 12, MSG_NOSIGNAL), 12);
    char reply[4];
    // MSG_WAITALL holds the call until all four bytes are in, even if they arrive in pieces.
    ASSERT_EQ(recv(s.handle, reply, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(reply, 4), "pong");
    closesocket(s.handle);

    RySocket udp{-1, RY_SOCKET_UDP, 0};
    EXPECT_EQ(RySocketCreate(&udp), 1);
    EXPECT_EQ(RySocketConnect(&udp, "127.0.0.1", server.Port()), 0); // TCP only
    closesocket(udp.handle);

    RySocket failed{-1, RY_SOCKET_TCP, 1};
    EXPECT_EQ(RySocketConnect(&failed, "127.0.0.1", server.Port()), 0);
    RySocket nowhere{-1, RY_SOCKET_TCP, 0};
    ASSERT_EQ(RySocketCreate(&nowhere), 1);
    // The name must fail to resolve: it contains spaces and ends in the reserved .invalid domain.
    EXPECT_EQ(RySocketConnect(&nowhere, "no such host.invalid", 1), 0);
    closesocket(nowhere.handle);
    RySocketSystemRelease();
    EXPECT_EQ(received, "ping");
}

TEST(Socket, LocalAddressReleasesTheSystem)
{
    char address[16];
    int users = RySocketSystemUsers();
    EXPECT_EQ(RySocketGetLocalAddress(address), 1);
    EXPECT_GT(std::strlen(address), 6u);
    EXPECT_EQ(RySocketSystemUsers(), users);
}

TEST_F(HostLinkTest, VersionsAcceptedAndRefused)
{
    struct Case {
        const char* version;
        int result;
    };
    // The cases differ from "0304" at different places: "0303" only in the last character, "0310"
    // in the third, "0204" in the second, where its final 4 no longer helps.
    const Case cases[] = {{"0304", 1}, {"0400", 1}, {"1000", 1}, {"0310", 1}, {"0303", 0}, {"0299", 0}, {"0204", 0}};
    for (const Case& c : cases) {
        RyFileHostTooOld = 0;
        // The single zero byte means no rules. With nothing after an accepted version, the client
        // would wait for its time-out and try again.
        LoopbackServer server({Reply(c.version, std::string(1, '\0'))});
        link.port = server.Port();
        EXPECT_EQ(RyHostLinkConnect(&link, "127.0.0.1", 0, nullptr), c.result) << c.version;
        EXPECT_EQ(RyFileHostTooOld, c.result ? 0 : 1) << c.version;
        EXPECT_EQ(std::string(link.serverVersion, 4), c.version);
        EXPECT_NE(link.socket, nullptr); // a refused link stays connected
        RyHostLinkDrop(&link);
        // A single hello shows that a refused version is not retried.
        ASSERT_EQ(server.Hellos().size(), 1u);
        EXPECT_EQ(server.Hellos()[0], "__PC0304");
    }
}

TEST_F(HostLinkTest, RuleReplies)
{
    const std::string zero(1, '\0');
    struct Case {
        const char* name;
        std::string reply;
        int rules;
        int firstKind;
        int firstLength;
        bool deviceMadeCurrent;
    };
    // In the fourth case byte 3 is stored as kind 4 with the three characters x, backslash, y, and
    // byte 6 starts a second rule. The last case has no closing zero, so the three bytes left
    // after the kind byte are its text.
    const Case cases[] = {
        {"tagged, one rule", "RULE" + std::string(1, '\1') + "abcde" + zero + zero, 1, 1, 5, false},
        {"no rules", zero, 0, 0, 0, true},
        {"tag only", "RULE", 0, 0, 0, true},
        {"kind byte 3", std::string(1, '\3') + "x\\y" + zero + std::string(1, '\6') + "z" + zero + zero, 2, 4, 3, false},
        {"text cut at the reply's end", std::string(1, '\2') + "abc", 1, 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RyFileSetCurrentDevice(&RyFileHostDevice);
        LoopbackServer server({Reply("0304", c.reply)});
        link.port = server.Port();
        ASSERT_EQ(RyFileTMConnect(&link, "127.0.0.1", 0, &device), 1);
        EXPECT_EQ(RyFilePathRuleCount, c.rules);
        if (c.rules) {
            EXPECT_EQ(RyFilePathRules[0].kind, c.firstKind);
            EXPECT_EQ(RyFilePathRules[0].length, c.firstLength);
            EXPECT_EQ(std::strlen(RyFilePathRules[0].text), static_cast<size_t>(c.firstLength));
        }
        EXPECT_EQ(RyFileDefaultDevice == &device, c.deviceMadeCurrent);
        RyHostLinkDrop(&link);
    }
    // The fourth case filled entry 1 and the last stored a single rule, so a zero kind here shows
    // that the old entry was cleared.
    EXPECT_EQ(RyFilePathRules[1].kind, 0);
}

TEST_F(HostLinkTest, MoreThan32RulesKeepTheFirst32)
{
    std::string reply;
    // Ten rules of four bytes, thirty of five and the end mark make 191 bytes, well within the
    // 1024 of one reply.
    for (int i = 0; i < 40; ++i) reply += std::string(1, '\1') + "r" + std::to_string(i) + std::string(1, '\0');
    reply += std::string(1, '\0');
    LoopbackServer server({Reply("0304", reply)});
    link.port = server.Port();
    ASSERT_EQ(RyHostLinkConnect(&link, "127.0.0.1", 0, nullptr), 1);
    EXPECT_EQ(RyFilePathRuleCount, 32);
    // Numbering starts at 0, so the last rule kept is r31; r32 to r39 are dropped.
    EXPECT_STREQ(RyFilePathRules[31].text, "r31");
}

TEST_F(HostLinkTest, FailedReplyReconnectsWithoutRecursion)
{
    // The first server hangs up after its version; the second answers.
    LoopbackServer server({[](int c) { send(c, "0304", 4, MSG_NOSIGNAL); },
                           Reply("0304", std::string(1, '\1') + "data" + std::string(2, '\0'))});
    // When the first script returns, its connection closes and the client's wait for rules ends
    // with 0 bytes. That attempt counts as failed, and the next one meets the second script.
    link.port = server.Port();
    ASSERT_EQ(RyHostLinkConnect(&link, "127.0.0.1", 0, nullptr), 1);
    EXPECT_EQ(RyFilePathRuleCount, 1);
    EXPECT_EQ(server.Hellos().size(), 2u);
}

TEST_F(HostLinkTest, UnreachableOrUnsetHostIsDownNotTooOld)
{
    // A port nobody listens on: bind one, then close it.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    link.port = ntohs(address.sin_port);
    // Compared with the count after the connect, to show that every attempt gave its socket back.
    int live = RySocketLiveCount();
    EXPECT_EQ(RyHostLinkConnect(&link, "127.0.0.1", 0, nullptr), 0);
    EXPECT_EQ(link.down, 1);
    EXPECT_EQ(RyFileHostTooOld, 0);
    EXPECT_EQ(link.socket, nullptr);
    EXPECT_EQ(RySocketLiveCount(), live);

    RyHostLink off{};
    // The name is empty and null leaves it so; no attempt runs, and the default one-second waits
    // never come into play.
    EXPECT_EQ(RyHostLinkConnect(&off, nullptr, 0, nullptr), 0);
    EXPECT_EQ(off.down, 1);
    // One critical section per link, kept over reconnects.
    int section = link.criticalSection;
    // Null keeps the host name from the first connect, so this tries the closed port again with
    // the section already made.
    RyHostLinkConnect(&link, nullptr, 0, nullptr);
    EXPECT_EQ(link.criticalSection, section);
}

TEST(HostLink, CreatedLinkNamesTheBuiltInHost)
{
    RyMemInit();
    RyHostLink* link = RyHostLinkCreate();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(link) % 32, 0u);
    EXPECT_STREQ(link->hostName, "127.0.0.1");
    EXPECT_EQ(link->port, 51000);
    EXPECT_EQ(link->socket, nullptr);
    // Zero because the section is created only by the first connect.
    EXPECT_EQ(link->criticalSection, 0);
    RyMemFree(0, link);
}
