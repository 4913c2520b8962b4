/*
 * Exercises the service over loopback sockets and with events fed in by hand. The network tests
 * start an advertiser, aim the discovery targets at its port and pump the event loop until the
 * list changes, because only the timer applies events. The ordering test calls
 * HandleEnumerationEvent and Fire itself and so needs no waiting, and the last test drives the
 * enumerator without the service. Discovery port and targets are shared settings, which is why
 * they are put back afterwards.
 */
#include "platform/foundation/network/CNetworkService.h"

#include "platform/foundation/threads/PumpEvents.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const UInt8 kApp[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Pumps the event loop (the services' timers) until the condition holds.
bool PumpUntil(const std::function<bool()>& done, double seconds = 6)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // pumping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpEvents(kPumpAll, 0, 0.02, kNoThreadID, 0);
    }
    return true;
}

// Unlocks straight away: a list left frozen would keep ProcessQueue from applying anything and
// PumpUntil would run into its limit.
size_t Listed(CNetworkService& service)
{
    const size_t n = service.LockHostList().size();
    service.UnlockHostList();
    return n;
}

std::string NameOf(const NetHostRecord* r)
{
    std::string text;
    // The names used in these tests are plain ASCII, so narrowing each unit to a char loses
    // nothing.
    for (UInt16 i = 0; i < r->nameLength; ++i)
        text += char(r->name[i]);
    return text;
}

class NetworkService : public ::testing::Test {
protected:
    // With port 0 the system picks a free one, which the tests then read from GetAdvertisingPort.
    void SetUp() override { host::lan::SetDiscoveryPort(0); }
    void TearDown() override
    {
        host::lan::SetDiscoveryPort(host::lan::kDefaultPort);
        host::lan::SetDiscoveryTargets({"255.255.255.255:" + std::to_string(host::lan::kDefaultPort)});
    }
    // Call this after StartAdvertising, when the port to aim at is known.
    static void Target(const std::vector<const CNetworkService*>& hosts)
    {
        std::vector<std::string> targets;
        for (const CNetworkService* h : hosts)
            targets.push_back("127.0.0.1:" + std::to_string(h->GetAdvertisingPort()));
        host::lan::SetDiscoveryTargets(targets);
    }
};

TEST_F(NetworkService, TheRecordTravelsInTheTablesLayout)
{
    CNetworkService host;
    ASSERT_EQ(host.StartAdvertising(0xC0A80102, 7777, kApp, CString("Ab"), nullptr, nullptr, 3, "xyz"), 0);
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(host.GetAdvertisingPort());
    ASSERT_EQ(sendto(s, "LANQ1", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 5);
    // The timeout makes a missing answer fail the test after five seconds instead of blocking it.
    timeval wait{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    uint8_t answer[1024];
    const ssize_t got = recv(s, answer, sizeof answer, 0);
    close(s);
    // Five tag bytes, 542 fixed bytes and three of custom data.
    ASSERT_EQ(got, 5 + 542 + 3);
    const uint8_t* r = answer + 5;
    EXPECT_EQ(std::vector<uint8_t>(r, r + 4), (std::vector<uint8_t>{192, 168, 1, 2}));
    EXPECT_EQ(std::vector<uint8_t>(r + 4, r + 6), (std::vector<uint8_t>{0x1E, 0x61})); // 7777
    EXPECT_EQ(std::vector<uint8_t>(r + 6, r + 8), (std::vector<uint8_t>{0, 2}));
    EXPECT_EQ(std::vector<uint8_t>(r + 8, r + 12), (std::vector<uint8_t>{0, 'A', 0, 'b'}));
    EXPECT_EQ(r[12], 0); // units past the length are zero
    // The name starts at 8 and takes 255 units of two bytes, which puts the id at 518 and the
    // custom length at 534.
    EXPECT_EQ(std::memcmp(r + 518, kApp, 16), 0);
    EXPECT_EQ(std::vector<uint8_t>(r + 534, r + 538), (std::vector<uint8_t>{0, 0, 0, 3}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 542), 3), "xyz");
}

TEST_F(NetworkService, EnumerationListsAdvertisedHostsAndHonoursTheFilter)
{
    CNetworkService host;
    ASSERT_EQ(host.StartAdvertising(0, 4000, kApp, CString("Game One"), nullptr, nullptr, 4, "data"), 0);
    Target({&host});
    CNetworkService all, same, other;
    UInt8 otherApp[16];
    std::memcpy(otherApp, kApp, 16);
    // Only the last byte differs, 17 instead of 16, so the filter has to compare the whole id.
    otherApp[15] ^= 1;
    ASSERT_EQ(all.StartEnumeration(nullptr), 0);
    ASSERT_EQ(same.StartEnumeration(kApp), 0);
    ASSERT_EQ(other.StartEnumeration(otherApp), 0);
    EXPECT_TRUE(all.IsEnumerating());
    ASSERT_TRUE(PumpUntil([&] { return Listed(all) == 1 && Listed(same) == 1; }));
    const NetHostRecord* r = all.LockHostList()[0];
    // Unary plus makes a temporary, because EXPECT_EQ takes references and the packed record does
    // not align its UInt32 fields to four bytes.
    EXPECT_EQ(+r->address, 0x7F000001u); // where the answer came from
    EXPECT_EQ(+r->port, 4000);
    EXPECT_EQ(NameOf(r), "Game One");
    ASSERT_EQ(+r->customLength, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(NetHostCustomData(r)), 4), "data");
    all.UnlockHostList();
    // Another query round has passed for the filtered one too.
    PumpUntil([] { return false; }, 1.5);
    // An absence cannot be waited for, so the pump above runs its full 1.5 seconds before this is
    // checked.
    EXPECT_EQ(Listed(other), 0u);

    // A host that stops answering leaves the lists.
    host.StopAdvertising();
    // The limit is longer than the default because the enumerator must first notice that the
    // answers have stopped.
    EXPECT_TRUE(PumpUntil([&] { return Listed(all) == 0; }, 8));
}

TEST_F(NetworkService, ReplyHandlerRewritesWhatEnumeratorsReceive)
{
    CNetworkService host;
    // Static, so that the lambda needs no capture and can convert to the plain function pointer
    // ReplyHandler.
    static int replies;
    // Reset here because a static keeps its count if the test is repeated in one process.
    replies = 0;
    const CNetworkService::ReplyHandler rewrite = [](void*, UInt32 length, UInt8* custom) {
        ++replies;
        std::memset(custom, 'R', length);
    };
    ASSERT_EQ(host.StartAdvertising(0, 1, kApp, CString(""), rewrite, nullptr, 2, "ab"), 0);
    Target({&host});
    CNetworkService player;
    ASSERT_EQ(player.StartEnumeration(nullptr), 0);
    ASSERT_TRUE(PumpUntil([&] { return Listed(player) == 1; }));
    const NetHostRecord* r = player.LockHostList()[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(NetHostCustomData(r)), 2), "RR");
    EXPECT_EQ(+r->nameLength, 0); // an empty name round-trips
    player.UnlockHostList();
    // More than one query may have been answered by now, so only a lower bound holds.
    EXPECT_GE(replies, 1);
}

// Records as the discovery thread hands them over: wire order.
std::vector<uint8_t> WireRecord(UInt32 address, UInt16 port, const char* name)
{
    // Just the fixed part, the shortest record HandleEnumerationEvent accepts, with a custom
    // length of 0.
    std::vector<uint8_t> bytes(sizeof(NetHostRecord), 0);
    auto* r = reinterpret_cast<NetHostRecord*>(bytes.data());
    r->address = address;
    r->port = port;
    r->nameLength = UInt16(std::strlen(name));
    for (UInt16 i = 0; i < r->nameLength; ++i)
        r->name[i] = UInt16(name[i]);
    std::memcpy(r->applicationId, kApp, 16);
    // Must come last, since the loop above uses nameLength in host order.
    NetHostRecordToNetwork(r);
    return bytes;
}

TEST_F(NetworkService, EventsWaitWhileTheListIsFrozenAndApplyInOrder)
{
    // Enumeration is never started, so no timer or discovery thread interferes and events apply
    // only at the explicit Fire calls.
    CNetworkService service;
    // The service lists pointers into these buffers, so they must neither be resized nor destroyed
    // while listed.
    auto a = WireRecord(1, 10, "A"), b = WireRecord(2, 20, "B"), gone = WireRecord(3, 30, "C");
    const auto& list = service.LockHostList();
    CNetworkService::HandleEnumerationEvent(&service, host::lan::Enumerator::kAdded, a.data(), a.size());
    CNetworkService::HandleEnumerationEvent(&service, host::lan::Enumerator::kAdded, b.data(), b.size());
    // The list is frozen, so both adds must stay in the queue.
    service.Fire();
    EXPECT_TRUE(list.empty());
    service.UnlockHostList();
    EXPECT_TRUE(service.LockHostList().empty()); // nothing applies before the next tick
    service.UnlockHostList();
    service.Fire();
    ASSERT_EQ(service.LockHostList().size(), 2u);
    EXPECT_EQ(NameOf(service.LockHostList()[0]), "A");
    EXPECT_EQ(NameOf(service.LockHostList()[1]), "B");
    // One unlock undoes the three locks above, because the freeze is a flag and not a count.
    service.UnlockHostList();

    // A delete for a host that is not listed changes nothing; one for B removes it.
    auto* converted = reinterpret_cast<NetHostRecord*>(gone.data());
    // A delete is matched without conversion. This record never went through an add, so it is
    // converted by hand; b was converted when it was added.
    NetHostRecordToHost(converted);
    CNetworkService::HandleEnumerationEvent(&service, host::lan::Enumerator::kDeleted, gone.data(), gone.size());
    service.Fire();
    EXPECT_EQ(Listed(service), 2u);
    CNetworkService::HandleEnumerationEvent(&service, host::lan::Enumerator::kDeleted, b.data(), b.size());
    service.Fire();
    ASSERT_EQ(Listed(service), 1u);
    // An update points the entry at the new record; a clear empties the list.
    auto renamed = WireRecord(1, 10, "A2");
    // Address, port and application id equal those of A, so the entry is found although the name
    // differs.
    CNetworkService::HandleEnumerationEvent(&service, host::lan::Enumerator::kUpdated, renamed.data(), renamed.size());
    service.Fire();
    EXPECT_EQ(NameOf(service.LockHostList()[0]), "A2");
    service.UnlockHostList();
    // A clear does not read the record; a is passed to satisfy the length check.
    CNetworkService::HandleEnumerationEvent(&service, host::lan::Enumerator::kCleared, a.data(), a.size());
    service.Fire();
    EXPECT_EQ(Listed(service), 0u);
}

TEST(LanDiscovery, MalformedAnswersAreDropped)
{
    struct Seen {
        static void Hook(void* count, int, uint8_t*, size_t) { ++*static_cast<std::atomic<int>*>(count); }
    };
    // Atomic because the hook runs on the discovery thread while this one polls the count.
    std::atomic<int> events = 0;
    host::lan::Enumerator enumerator;
    // With no targets there is no host to query, so the datagrams sent below are the ones that
    // count.
    host::lan::SetDiscoveryTargets({});
    ASSERT_TRUE(enumerator.Start(&Seen::Hook, &events));
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(enumerator.Port());
    // An all-zero record behind the tag is well formed: an empty name and no custom data. Each
    // malformed variant departs from it in one respect.
    std::vector<uint8_t> record(5 + 542, 0);
    std::memcpy(record.data(), "LANA1", 5);
    std::vector<std::vector<uint8_t>> junk;
    junk.push_back({'L', 'A', 'N', 'A', '1', 0, 0});               // too short
    junk.push_back(record);
    // Offset 6 is the high byte of the name length, so 1 there means 256, one above the maximum.
    junk.back()[5 + 6] = 1;                                        // a name of 256 units
    junk.push_back(record);
    // Offset 537 is the low byte of the custom length, which now promises 9 bytes.
    junk.back()[5 + 537] = 9;                                      // custom data that is not there
    junk.push_back(std::vector<uint8_t>(record.begin(), record.end() - 1)); // one byte short
    for (const auto& j : junk)
        sendto(s, j.data(), j.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sendto(s, record.data(), record.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to); // whole
    close(s);
    // Datagrams on loopback reach one socket in the order they were sent: once
    // the whole record is seen, every malformed one before it has been read.
    for (int i = 0; i < 3000 && events == 0; ++i)
        usleep(1000);
    // Stopping first means no late event can change the count before it is compared.
    enumerator.Stop();
    EXPECT_EQ(events, 1);
    // This test has no fixture to restore the targets, so it does so itself.
    host::lan::SetDiscoveryTargets({"255.255.255.255:" + std::to_string(host::lan::kDefaultPort)});
}

} // namespace
