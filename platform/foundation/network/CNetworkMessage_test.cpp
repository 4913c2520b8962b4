/*
 * Checks the translation by building raw messages with the session library's allocator and reading
 * the resulting records back. Message and Words build the input and WordAt reads the output.
 * Records built with release set give their message back when they go out of scope, so only the
 * last test, which passes false, has to release one by hand.
 */
#include "platform/foundation/network/CNetworkMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace ns = host::netsession;

namespace {

// The default sender and addressee differ from each other and from the unset -2, so swapping or
// losing one would show.
uint8_t* Message(uint32_t code, const std::vector<uint8_t>& body, int32_t from = 3, int32_t to = 9)
{
    uint8_t* m = ns::AllocateMessage(uint32_t(ns::kMessageHeaderSize + body.size()), int32_t(code), from, to);
    // The data pointer of an empty vector may be null, which memcpy must not be given even for 0
    // bytes.
    if (!body.empty())
        std::memcpy(m + ns::kMessageHeaderSize, body.data(), body.size());
    return m;
}

// Uses the machine's own byte order, which is also how Load reads the words.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t at = 0;
    for (uint32_t w : words) {
        std::memcpy(bytes.data() + at, &w, 4);
        at += 4;
    }
    return bytes;
}

uint32_t WordAt(const CNetworkMessage& m, size_t at)
{
    uint32_t w;
    std::memcpy(&w, static_cast<const uint8_t*>(m.GetData()) + at, 4);
    return w;
}

TEST(NetworkMessage, DefaultsAndSet)
{
    CNetworkMessage m;
    EXPECT_EQ(m.GetType(), 0);
    EXPECT_EQ(m.GetFrom(), -2);
    EXPECT_EQ(m.GetTo(), -2);
    EXPECT_EQ(m.GetLength(), 0u);
    EXPECT_EQ(m.GetData(), nullptr);
    const char body[] = "abc";
    m.Set(1001, 4, 5, 3, body);
    EXPECT_EQ(m.GetType(), 1001);
    EXPECT_EQ(m.GetData(), body);
}

TEST(NetworkMessage, SessionEventsTranslate)
{
    // The player id is the second body word, so Words({0, 42}) must come out as 42.
    const struct {
        uint32_t code;
        std::vector<uint8_t> body;
        int32_t type;
        uint32_t length;
    } cases[] = {
        {0x80000002, {}, 3, 0},
        {0x80000003, {}, 4, 0},
        {0x80000004, Words({0, 42}), 5, 4},
        {0x80000005, Words({0, 43, 7}), 6, 8},
        {0x80000007, {}, 7, 0},
        {0x80000001, Words({1, 2}), 1, 0},
        {0x80000006, {}, 1, 0},
        {0x80000008, {}, 1, 0},
        {0x8000000C, {}, 1, 0},
        {999, Words({5}), 1, 0}, // an application may not use codes below 1000
        {0, {}, 1, 0},
    };
    for (const auto& c : cases) {
        CNSpMessage m(nullptr, Message(c.code, c.body), true);
        EXPECT_EQ(m.GetType(), c.type) << std::hex << c.code;
        EXPECT_EQ(m.GetLength(), c.length) << std::hex << c.code;
        EXPECT_EQ(m.GetFrom(), 3);
        EXPECT_EQ(m.GetTo(), 9);
        EXPECT_EQ(m.GetData() == nullptr, c.length == 0) << std::hex << c.code;
    }
    CNSpMessage joined(nullptr, Message(0x80000004, Words({0, 42})), true);
    EXPECT_EQ(WordAt(joined, 0), 42u);
    // The third word, 7, is sent to show that it is not carried over.
    CNSpMessage left(nullptr, Message(0x80000005, Words({0, 43, 7})), true);
    EXPECT_EQ(WordAt(left, 0), 43u);
    EXPECT_EQ(WordAt(left, 4), 0u); // the reason is always 0
    // A player event without its id reads 0 rather than past the message.
    CNSpMessage shortJoined(nullptr, Message(0x80000004, {}), true);
    EXPECT_EQ(WordAt(shortJoined, 0), 0u);
}

TEST(NetworkMessage, JoinReplyKeepsTheCountAndAtMost1280Bytes)
{
    std::vector<uint8_t> body = Words({2000});
    for (int i = 0; i < 2000; ++i)
        body.push_back(uint8_t(i));
    CNSpMessage m(nullptr, Message(0x8000000D, body), true);
    EXPECT_EQ(m.GetType(), 2);
    // The count word and the 1280 bytes kept of the 2000 sent make 1284.
    EXPECT_EQ(m.GetLength(), 1284u);
    EXPECT_EQ(WordAt(m, 0), 2000u);
    const auto* reply = static_cast<const uint8_t*>(m.GetData()) + 4;
    EXPECT_EQ(reply[0], 0);
    // uint8_t(1279) is 255, so a copy that stopped early would leave a 0 here and fail.
    EXPECT_EQ(reply[1279], uint8_t(1279));

    // A count beyond the bytes that arrived copies only those.
    std::vector<uint8_t> shortBody = Words({500});
    shortBody.push_back(9);
    shortBody.push_back(8);
    CNSpMessage truncated(nullptr, Message(0x8000000D, shortBody), true);
    EXPECT_EQ(WordAt(truncated, 0), 500u);
    const auto* copied = static_cast<const uint8_t*>(truncated.GetData()) + 4;
    EXPECT_EQ(copied[0], 9);
    EXPECT_EQ(copied[1], 8);
    // This byte never arrived; it is 0 because fReply starts out zeroed.
    EXPECT_EQ(copied[2], 0);
}

TEST(NetworkMessage, ApplicationBodyStaysInTheReceivedMessage)
{
    uint8_t* raw = Message(1000, {1, 2, 3, 4, 5});
    CNSpMessage m(nullptr, raw, true);
    EXPECT_EQ(m.GetType(), 1000);
    EXPECT_EQ(m.GetLength(), 5u);
    EXPECT_EQ(m.GetData(), raw + 28);

    uint8_t* headerOnly = Message(4242, {});
    CNSpMessage empty(nullptr, headerOnly, true);
    EXPECT_EQ(empty.GetType(), 4242);
    EXPECT_EQ(empty.GetLength(), 0u);
    // Without a body the pointer is still not null, so a reader must go by the length.
    EXPECT_EQ(empty.GetData(), headerOnly + 28);
}

TEST(NetworkMessage, WithoutReleaseTheMessageStaysTheCallers)
{
    uint8_t* raw = Message(1000, {7});
    {
        // The inner scope runs the destructor before the byte is read again.
        CNSpMessage m(nullptr, raw, false);
    }
    EXPECT_EQ(raw[28], 7); // still readable: the record did not free it
    ns::ReleaseMessage(nullptr, raw);
}

} // namespace
