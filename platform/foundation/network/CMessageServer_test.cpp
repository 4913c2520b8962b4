/*
 * Runs hosts and joiners in one process over loopback connections and checks what each side gets
 * from GetNextMessage. Hosts ask for port 0 and joiners read the real one from GetPort, so tests
 * do not depend on a fixed port. Delivery takes time, so expected messages are polled for with
 * Next; GetNextMessage is called directly where a message must already be queued or must not
 * exist. Queues keep their order, so a test has to take the join messages out before it looks for
 * its own.
 */
#include "platform/foundation/network/CMessageServer.h"

#include "platform/foundation/files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// The first dotted part sits in the high byte: 7F, 00, 00, 01 is 127.0.0.1.
constexpr UInt32 kLoopback = 0x7F000001;

using Message = std::unique_ptr<CNetworkMessage>;

// The next message within a few seconds, or null.
Message Next(CMessageServer& server)
{
    // 500 tries with pauses of 10 milliseconds give up after about five seconds. A message already
    // queued is returned without sleeping.
    for (int i = 0; i < 500; ++i) {
        if (CNetworkMessage* m = server.GetNextMessage())
            return Message(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

// Reads a 32-bit value at a byte offset. There is no length check, so the body must hold at least
// at + 4 bytes.
SInt32 WordOf(const CNetworkMessage& m, size_t at)
{
    SInt32 w;
    std::memcpy(&w, static_cast<const uint8_t*>(m.GetData()) + at, 4);
    return w;
}

// The state is static because a NetJoinHandler is a plain function pointer and these tests pass a
// null context. Screen runs on the session's thread, so tests read calls and custom only after the
// answer to the join has come back.
struct Handler {
    static inline int calls;
    static inline SInt32 count;
    static inline bool admit;
    static inline std::string custom;
    static bool Screen(void*, UInt32 length, const void* data, NetJoinReply* reply)
    {
        ++calls;
        // A join without custom data delivers a null pointer and length 0; the empty literal keeps
        // assign from being handed null.
        custom.assign(static_cast<const char*>(data ? data : ""), length);
        reply->count = count;
        // Fills the whole buffer with a pattern that shows shifted or missing bytes: index 1 holds
        // 7, and index 1279 holds 249, the low eight bits of 8953.
        for (size_t i = 0; i < sizeof reply->data; ++i)
            reply->data[i] = UInt8(i * 7);
        return admit;
    }
    static void Reset(SInt32 c = 0, bool a = true)
    {
        calls = 0;
        count = c;
        admit = a;
        custom.clear();
    }
};

class MessageServer : public ::testing::Test {
protected:
    void SetUp() override { Handler::Reset(); }
    // The file switches the trace on by existing, so it must not survive into the next test.
    // Removing a file that was never created is not an error.
    void TearDown() override { std::filesystem::remove(TracePath()); }
    static std::filesystem::path TracePath() { return ry::test::FilesRoot() / "Apps/CMessageServer.log"; }
    // The assertions leave only this helper when they fail; the calling test carries on.
    void HostGame(CMessageServer& host, const char* password, NetJoinHandler handler = nullptr)
    {
        ASSERT_EQ(host.Host(0, 8, CString("Game"), CString(password), 5, handler, nullptr), 0);
        ASSERT_EQ(host.GetState(), CMessageServer::kHosting);
        ASSERT_NE(host.GetPort(), 0);
    }
    static SInt32 JoinGame(CMessageServer& joiner, const CMessageServer& host, const char* password,
                           const std::string& custom = "")
    {
        return joiner.Join(kLoopback, host.GetPort(), CString("Player"), CString(password), 3, UInt32(custom.size()),
                           custom.data());
    }
};

TEST_F(MessageServer, JoinWithTheHostsPasswordIsApproved)
{
    CMessageServer host, joiner;
    HostGame(host, "Secret", &Handler::Screen);
    ASSERT_EQ(JoinGame(joiner, host, "Secret", "custom bytes"), 0);
    EXPECT_EQ(joiner.GetState(), CMessageServer::kJoined);
    Message approved = Next(joiner);
    ASSERT_TRUE(approved);
    EXPECT_EQ(approved->GetType(), kNetMessageJoinApproved);
    Message joined = Next(host);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetType(), kNetMessagePlayerJoined);
    // The first word of the notice is the new player's id, the same id to which the approval was
    // addressed.
    EXPECT_EQ(WordOf(*joined, 0), approved->GetTo());
    EXPECT_EQ(Handler::calls, 1);
    EXPECT_EQ(Handler::custom, "custom bytes");

    NetPlayerInfo info;
    host.GetPlayerInfo(approved->GetTo(), info);
    EXPECT_EQ(info.id, approved->GetTo());
    EXPECT_EQ(info.type, 3u);
    EXPECT_EQ(info.name.GetStdString(), "Player");
    EXPECT_EQ(info.address.GetStdString(), "127.0.0.1");

    // The host ends the game while the joiner is still in it. The joiner keeps its own game until
    // Leave and can therefore still read the termination notice.
    host.Close();
    Message ended = Next(joiner);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->GetType(), kNetMessageGameTerminated);
    joiner.Leave();
}

TEST_F(MessageServer, PasswordsCompareExactly)
{
    // The cases differ in letter case, in length with a correct beginning, and in an empty
    // password on both sides or on one.
    const struct {
        const char* hosted;
        const char* given;
        SInt32 type;
    } cases[] = {{"Secret", "secret", kNetMessageJoinDenied},
                 {"Secret", "Secret!", kNetMessageJoinDenied},
                 {"", "", kNetMessageJoinApproved},
                 {"", "x", kNetMessageJoinDenied}};
    for (const auto& c : cases) {
        CMessageServer host, joiner;
        HostGame(host, c.hosted);
        // Join returns 0 for a wrong password too; the refusal comes as a message.
        ASSERT_EQ(JoinGame(joiner, host, c.given), 0);
        Message answer = Next(joiner);
        ASSERT_TRUE(answer) << c.given;
        EXPECT_EQ(answer->GetType(), c.type) << "'" << c.hosted << "' / '" << c.given << "'";
        joiner.Leave();
        host.Close();
    }
}

TEST_F(MessageServer, JoinReplyDataReachesTheJoiner)
{
    CMessageServer host, joiner;
    // 2000 is deliberately more than the 1280 bytes a reply can carry.
    Handler::Reset(2000, true);
    HostGame(host, "", &Handler::Screen);
    ASSERT_EQ(JoinGame(joiner, host, ""), 0);
    // Reply data travels as a message of its own, ahead of the approval, so the two are fetched in
    // this order.
    Message reply = Next(joiner);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->GetType(), kNetMessageJoinReply);
    // 4 bytes of count and the 1280 that fit. The count itself still reads 2000.
    EXPECT_EQ(reply->GetLength(), 1284u);
    EXPECT_EQ(WordOf(*reply, 0), 2000);
    const auto* bytes = static_cast<const uint8_t*>(reply->GetData()) + 4;
    EXPECT_EQ(bytes[1], 7);
    EXPECT_EQ(bytes[1279], UInt8(1279 * 7));
    Message approved = Next(joiner);
    ASSERT_TRUE(approved);
    EXPECT_EQ(approved->GetType(), kNetMessageJoinApproved);
    joiner.Leave();
    host.Close();

    // A refusing handler denies; a negative count sends no reply data.
    CMessageServer host2, joiner2;
    Handler::Reset(-5, false);
    HostGame(host2, "", &Handler::Screen);
    ASSERT_EQ(JoinGame(joiner2, host2, ""), 0);
    // The denial is the first message to arrive, which shows that no join reply went before it.
    Message denied = Next(joiner2);
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->GetType(), kNetMessageJoinDenied);
    joiner2.Leave();
    host2.Close();
}

TEST_F(MessageServer, SendingToAllPlayersWithAndWithoutSelf)
{
    CMessageServer host, joiner;
    HostGame(host, "");
    ASSERT_EQ(JoinGame(joiner, host, ""), 0);
    // The approval and the host's notice are taken out first; otherwise the Next calls below would
    // return them instead of the payload.
    Message approved = Next(joiner);
    ASSERT_TRUE(approved);
    ASSERT_TRUE(Next(host)); // player joined

    const char body[] = "payload";
    // Flags 0 include the sender, so the host gets its own copy. sizeof counts the terminating
    // zero, which makes 8 bytes.
    ASSERT_EQ(host.SendMessageTo(kNetAllPlayers, 0, 1001, sizeof body, body), 0);
    Message toJoiner = Next(joiner);
    Message toHost = Next(host);
    ASSERT_TRUE(toJoiner);
    ASSERT_TRUE(toHost);
    for (const Message* m : {&toJoiner, &toHost}) {
        EXPECT_EQ((*m)->GetType(), 1001);
        ASSERT_EQ((*m)->GetLength(), sizeof body);
        EXPECT_EQ(std::memcmp((*m)->GetData(), body, sizeof body), 0);
        EXPECT_EQ((*m)->GetFrom(), 1);
    }
    ASSERT_EQ(host.SendMessageTo(kNetAllPlayers, kNetSendNotToSelf, 1002, 0, nullptr), 0);
    Message only = Next(joiner);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->GetType(), 1002);
    // Called directly because nothing should come; Next would wait out its full five seconds.
    EXPECT_EQ(host.GetNextMessage(), nullptr);

    // A joiner's message to the host arrives from the joiner's id.
    ASSERT_EQ(joiner.SendMessageTo(kNetHostOnly, kNetSendRegistered | kNetSendNotToSelf, 1003, 4, "abcd"), 0);
    Message fromJoiner = Next(host);
    ASSERT_TRUE(fromJoiner);
    EXPECT_EQ(fromJoiner->GetType(), 1003);
    EXPECT_EQ(fromJoiner->GetFrom(), approved->GetTo());
    // The record keeps the address the sender used, not the id of the player who received it.
    EXPECT_EQ(only->GetTo(), kNetAllPlayers);
    joiner.Leave();
    Message left = Next(host);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->GetType(), kNetMessagePlayerLeft);
    EXPECT_EQ(left->GetLength(), 8u);
    EXPECT_EQ(WordOf(*left, 4), 0);
    host.Close();
}

TEST_F(MessageServer, InternalMessagesAreSkippedInOneCall)
{
    // Has to exist before the first server is constructed, since that is when the trace looks for
    // it.
    std::ofstream(TracePath()) << "";
    CMessageServer host, joiner;
    HostGame(host, "");
    ASSERT_EQ(JoinGame(joiner, host, ""), 0);
    ASSERT_TRUE(Next(joiner));
    ASSERT_TRUE(Next(host));
    // 999 here and 1000 below lie on either side of the limit: the first is skipped as internal,
    // the second is delivered.
    for (SInt32 code : {5, 999, 17})
        ASSERT_EQ(joiner.SendMessageTo(kNetHostOnly, kNetSendNotToSelf, code, 2, "xy"), 0);
    ASSERT_EQ(joiner.SendMessageTo(kNetHostOnly, kNetSendNotToSelf, 1000, 2, "ok"), 0);
    // The host routes one player's messages in order: once a message to everyone
    // comes back to the joiner, the four before it are in the host's queue.
    ASSERT_EQ(joiner.SendMessageTo(kNetAllPlayers, 0, 1001, 2, "go"), 0);
    Message echo;
    // Drops whatever precedes the joiner's own 1001. A timeout ends the loop as well, with a null
    // echo that the next assertion catches.
    while ((echo = Next(joiner)) && echo->GetType() != 1001) {
    }
    ASSERT_TRUE(echo);
    // A single direct call has to pass over 5, 999 and 17 and return 1000. Polling with Next would
    // hide an early null.
    Message m(host.GetNextMessage());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetType(), 1000);
    Message marker = Next(host);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->GetType(), 1001);
    EXPECT_EQ(host.GetNextMessage(), nullptr);
    joiner.Leave();
    host.Close();

    // Both servers still exist and hold the trace open, yet the text can be read because each line
    // is flushed as it is written.
    std::ifstream in(TracePath());
    std::stringstream text;
    text << in.rdbuf();
    const std::string trace = text.str();
    EXPECT_NE(trace.find(", Got Internal Message(5) ["), std::string::npos) << trace;
    EXPECT_NE(trace.find(", GetNextMessage(1000) ["), std::string::npos);
    // Only a delivered message can give this line, as internal ones count their header too.
    EXPECT_NE(trace.find("* Read 2 bytes\n"), std::string::npos);
    EXPECT_NE(trace.find(", SendMessageTo(1000) ["), std::string::npos);
    // The trace shows the caller's flags, here 2 for kNetSendNotToSelf, not the library's.
    EXPECT_NE(trace.find("* Sent 2 bytes, flags 2, result 0\n"), std::string::npos);
}

TEST_F(MessageServer, SendingWithoutAGameFailsAndTracesNothing)
{
    std::ofstream(TracePath()) << "";
    CMessageServer server;
    EXPECT_EQ(server.SendMessageTo(kNetAllPlayers, 0, 1001, 0, nullptr), kNetNoGameErr);
    EXPECT_EQ(server.GetNextMessage(), nullptr);
    // Both calls return before reaching the trace, so the file is open but still empty.
    EXPECT_EQ(std::filesystem::file_size(TracePath()), 0u);
    EXPECT_EQ(server.Join(0x7F000001, 1, CString("p"), CString(""), 0, 0, nullptr) != 0, true); // nothing listens
    EXPECT_EQ(server.GetState(), CMessageServer::kIdle);
}

TEST_F(MessageServer, BeyondThirtyTwoHostedGamesTheHandlerIsNotCalled)
{
    std::vector<std::unique_ptr<CMessageServer>> hosts;
    // One more than the registry holds, so the last host gets no entry for its handler.
    for (int i = 0; i < 33; ++i) {
        hosts.push_back(std::make_unique<CMessageServer>());
        ASSERT_EQ(hosts.back()->Host(0, 8, CString("G"), CString("pw"), 5, &Handler::Screen, nullptr), 0);
    }
    CMessageServer joiner;
    ASSERT_EQ(JoinGame(joiner, *hosts.back(), "pw"), 0);
    Message answer = Next(joiner);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->GetType(), kNetMessageJoinApproved);
    EXPECT_EQ(Handler::calls, 0);
    joiner.Leave();
    // The password is compared before the registry is consulted, so it still guards the
    // unregistered game; "PW" differs from "pw" only in letter case.
    CMessageServer wrong;
    ASSERT_EQ(JoinGame(wrong, *hosts.back(), "PW"), 0);
    Message denied = Next(wrong);
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->GetType(), kNetMessageJoinDenied);
    wrong.Leave();
    // Destroying a server does not end its game, so each one is closed explicitly. This also frees
    // the registry for later tests.
    for (auto& h : hosts)
        h->Close();
}

// Raw bytes from a peer that does not speak the protocol.
TEST_F(MessageServer, MalformedFramesDisconnectOnlyTheirPeer)
{
    CMessageServer host, joiner;
    HostGame(host, "");
    // The first four bytes of a frame give its length, high byte first: 0, 0, 0, 4 announces the
    // four bytes that follow.
    const std::vector<std::vector<uint8_t>> junk = {
        {0, 0, 0, 4, 1, 2, 3, 4},             // shorter than a header
        {0xFF, 0xFF, 0xFF, 0xFF},              // beyond the frame cap
        std::vector<uint8_t>(4 + 28, 0),       // a header whose length field disagrees
    };
    for (const auto& bytes : junk) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(host.GetPort());
        ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        std::vector<uint8_t> frame = bytes;
        // Only the third case is 32 bytes long, 4 of length and 28 of header.
        if (frame.size() == 32)
            frame[3] = 28; // frame length 28, header length field 0
        // MSG_NOSIGNAL turns a write to a connection the host has already closed into an error
        // return; SIGPIPE would end the test program.
        send(s, frame.data(), frame.size(), MSG_NOSIGNAL);
        char c;
        // If the host kept the connection open, recv would fail with -1 after five seconds instead
        // of blocking forever, and the check for 0 would report it.
        timeval wait{5, 0};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        EXPECT_EQ(recv(s, &c, 1, 0), 0); // the host hung up
        close(s);
    }
    // An ordinary join after all three bad peers shows that the host is still serving.
    ASSERT_EQ(JoinGame(joiner, host, ""), 0);
    Message approved = Next(joiner);
    ASSERT_TRUE(approved);
    EXPECT_EQ(approved->GetType(), kNetMessageJoinApproved);
    joiner.Leave();
    host.Close();
}

} // namespace
