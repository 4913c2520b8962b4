/*
 * Exercises the DirectPlay 4 object by running several peers in one process over the loopback
 * address. A host opens its session on a port the system picks, and the fixture points discovery
 * at that host, so a peer can find it by enumeration or join it directly by port. Network effects
 * show up only after a delay, so the tests pump events until a table or queue reaches the expected
 * state, then drain the queues and compare exact contents. Discovery settings and the wait limit
 * are shared by the whole process, which is why the fixture sets and restores them around each
 * test.
 */
#include "Tevra/Source/DirectPlay/DirectPlay4.h"
#include "Tevra/Source/DirectPlay/DirectPlayObjects.h"

#include "host/lan/LanDiscovery.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace Tevra;

namespace {

const GUID kIDirectPlay = {0x5454E9A0, 0xDB65, 0x11CE, {0x92, 0x1C, 0x00, 0xAA, 0x00, 0x6C, 0x49, 0x72}};
const GUID kIDirectPlay4A = {0x0AB1C531, 0x4745, 0x11D1, {0xA7, 0xA1, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kIDirectPlay3 = {0x133EFE40, 0x32DC, 0x11D0, {0x9C, 0xFB, 0x00, 0xA0, 0xC9, 0x0A, 0x43, 0xCB}};
const GUID kIDirectPlay2A = {0x9D460580, 0xA822, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0x53, 0x4E, 0x82}};
// Serves as the application id of the sessions opened here, and in the interface test as an id
// that no interface answers to.
const GUID kApp = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// Holds one reference for its lifetime. The object starts without one, so the constructor's AddRef
// brings the count to the 1 that the interface test expects, and the destructor gives it back. A
// copy would release twice, so peers are passed by reference.
struct Peer {
    ImpDirectPlay* dp = static_cast<ImpDirectPlay*>(TvrCreateDirectPlay(kIDirectPlay4A));
    Peer() { dp->AddRef(); }
    ~Peer() { dp->Release(); }
    ImpDirectPlay* operator->() { return dp; }
    TvrDirectPlay& Imp() { return dp->Implementation(); }
};

// The description borrows the two strings, so they must outlive it; the tests pass literals. The
// value in dwUser1 is a marker that a joiner later reads back to show that it received the host's
// record.
DPSESSIONDESC2 Description(const char* name, const char* password = nullptr, DWORD maxPlayers = 0)
{
    DPSESSIONDESC2 d = {};
    d.dwSize = sizeof d;
    d.guidApplication = kApp;
    d.dwMaxPlayers = maxPlayers;
    d.lpszSessionNameA = const_cast<char*>(name);
    d.lpszPasswordA = const_cast<char*>(password);
    d.dwUser1 = 0xABCD;
    return d;
}

// Collects what an enumeration reports. The descriptions are copied with their pointers, while the
// name is copied as text during the callback, so later checks read names and not the pointers left
// in sessions.
struct Found {
    std::vector<DPSESSIONDESC2> sessions;
    std::vector<std::string> names;
    static BOOL Add(const DPSESSIONDESC2* d, DWORD* timeOut, DWORD flags, void* context)
    {
        auto* self = static_cast<Found*>(context);
        // Only calls that report a session are expected: a closing timeout call would carry a flag
        // and fail here.
        EXPECT_EQ(timeOut, nullptr);
        EXPECT_EQ(flags, 0u);
        self->sessions.push_back(*d);
        self->names.push_back(d->lpszSessionNameA);
        return TRUE;
    }
};

// Reads the connection text and its display name through the callback. With several connections
// the last one reported would win, since each call overwrites the same record.
std::string ConnectionOf(ImpDirectPlay* dp, std::string* name)
{
    struct Seen {
        std::string text, name;
        GUID sp;
    } seen;
    dp->EnumConnections(
        nullptr,
        [](const GUID* sp, void* connection, DWORD size, const DPNAME* n, DWORD, void* context) -> BOOL {
            auto* s = static_cast<Seen*>(context);
            // The size counts the terminating zero, which must not become part of the string.
            s->text.assign(static_cast<const char*>(connection), size - 1);
            s->name = n->lpszShortNameA;
            s->sp = *sp;
            return TRUE;
        },
        &seen, 0);
    EXPECT_EQ(seen.sp, DPSPGUID_TCPIP);
    *name = seen.name;
    return seen.text;
}

// How long a test waits for a condition the network must bring about: long
// enough for a loaded machine, and only ever reached when the test fails.
constexpr auto kPatience = std::chrono::seconds(120);

// Asks until the host's advertisement has been heard (the program's own loop
// pumps events between its calls).
void EnumerateUntilFound(Peer& p, DPSESSIONDESC2& filter, Found& found, DWORD flags)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (found.sessions.empty() && std::chrono::steady_clock::now() < end) {
        // A failed assertion leaves only this helper, not the test, so callers check the number of
        // sessions again afterwards.
        ASSERT_EQ(p->EnumSessions(&filter, 0, &Found::Add, &found, flags), DP_OK);
        if (found.sessions.empty())
            PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0.25);
    }
}

// Takes every queued entry: (from, to, first word).
std::vector<std::vector<DWORD>> Drain(Peer& p, std::vector<std::string>* created = nullptr)
{
    std::vector<std::vector<DWORD>> out;
    for (;;) {
        // Aligned because the bytes are later read as a message structure that holds pointers. An
        // entry of more than 256 bytes would end the loop just as an empty queue does.
        alignas(8) UInt8 buffer[256];
        // Set again on each round, because Receive replaces it with the length of the entry.
        DWORD size = sizeof buffer;
        DPID from = 0, to = 0;
        if (p->Receive(&from, &to, 0, buffer, &size) != DP_OK)
            return out;
        DWORD first = 0;
        // An entry shorter than a word leaves the remaining bytes of first at zero.
        std::memcpy(&first, buffer, std::min<DWORD>(size, 4));
        out.push_back({from, to, first});
        // The sender is checked too, since a player's own message may begin with the same word.
        // The name is read at once, before the next round reuses the buffer.
        if (created && from == DPID_SYSMSG && first == DPSYS_CREATEPLAYERORGROUP) {
            const auto* m = reinterpret_cast<const DPMSG_CREATEPLAYERORGROUP*>(buffer);
            created->push_back(m->dpnName.lpszShortNameA ? m->dpnName.lpszShortNameA : "(none)");
        }
    }
}

class DirectPlay4 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free discovery port, so a program already listening on
        // the default one does not disturb the test. HostOn then looks up the number chosen.
        host::lan::SetDiscoveryPort(0);
        TvrDirectPlay::SetWaitLimit(std::chrono::duration<double>(kPatience).count());
    }
    void TearDown() override
    {
        TvrDirectPlay::SetWaitLimit(30);
        host::lan::SetDiscoveryPort(host::lan::kDefaultPort);
        // Back to broadcasting on the default port, since HostOn narrowed the targets to a single
        // loopback port.
        host::lan::SetDiscoveryTargets({"255.255.255.255:" + std::to_string(host::lan::kDefaultPort)});
    }
    // Opens a session on any free port. The discovery targets can be set only after Open, because
    // the advertising port is not known before. A failed assertion returns from here while the
    // calling test goes on.
    static void HostOn(Peer& host, DPSESSIONDESC2 d)
    {
        ASSERT_EQ(host->InitializeConnection(const_cast<char*>("127.0.0.1:0"), 0), DP_OK);
        ASSERT_EQ(host->Open(&d, DPOPEN_CREATE), DP_OK);
        ASSERT_NE(host.Imp().GetPort(), 0);
        host::lan::SetDiscoveryTargets({"127.0.0.1:" + std::to_string(host.Imp().GetAdvertisingPort())});
    }
    // Joins by the host's real port without discovery. The result of Open is returned unchecked so
    // that a test can also expect a refusal, and EXPECT is used because ASSERT cannot leave a
    // function that returns a value.
    static HRESULT JoinDirect(Peer& joiner, Peer& host, const char* password = nullptr)
    {
        const std::string to = "127.0.0.1:" + std::to_string(host.Imp().GetPort());
        EXPECT_EQ(joiner->InitializeConnection(const_cast<char*>(to.c_str()), 0), DP_OK);
        DPSESSIONDESC2 d = Description("", password);
        return joiner->Open(&d, DPOPEN_JOIN);
    }
};

TEST_F(DirectPlay4, InterfacesAndTheOneConnection)
{
    Peer p;
    EXPECT_EQ(p.dp->GetRefCount(), 1);
    const struct {
        const GUID* id;
        HRESULT result;
    } cases[] = {{&kIDirectPlay4A, DP_OK}, {&kIDirectPlay3, DP_OK}, {&kIDirectPlay2A, DP_OK},
                 {&kIDirectPlay, DP_E_NOINTERFACE}, {&kApp, DP_E_NOINTERFACE}};
    for (const auto& c : cases) {
        // Starts as a non-null pointer, so that null after a refused query proves that
        // QueryInterface cleared it.
        void* out = &p;
        EXPECT_EQ(p->QueryInterface(*c.id, &out), c.result);
        if (c.result == DP_OK) {
            EXPECT_EQ(out, p.dp);
            // A successful query adds a reference. Releasing it each time lets the check after the
            // loop show that neither outcome leaves the count changed.
            p.dp->Release();
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
    EXPECT_EQ(p.dp->GetRefCount(), 1);
    EXPECT_TRUE(TvrDirectPlayIdIsWide(kIDirectPlay3));
    EXPECT_FALSE(TvrDirectPlayIdIsWide(kIDirectPlay4A));

    std::string name;
    const std::string connection = ConnectionOf(p.dp, &name);
    EXPECT_EQ(connection, FormatIPv4Address(GetLocalIPv4Address()).GetStdString() + ":2302");
    EXPECT_EQ(name, "Internet TCP/IP Connection For DirectPlay");
    // 256 does not fit in one part of an IPv4 address, so the text names no host.
    EXPECT_EQ(p->InitializeConnection(const_cast<char*>("256.0.0.1:2302"), 0), DPERR_NONAMESERVERFOUND);

    DPID from, to;
    DWORD size = 8;
    UInt8 buffer[8];
    EXPECT_EQ(p->Receive(&from, &to, 0, buffer, &size), DPERR_NOMESSAGES);
    EXPECT_EQ(p->Send(0, 0, 0, buffer, 1), DP_E_NOTIMPL);
    DPSESSIONDESC2 d;
    // One byte short: the call must fail and still write the size it needs.
    size = sizeof d - 1;
    EXPECT_EQ(p->GetSessionDesc(&d, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, sizeof d);
}

TEST_F(DirectPlay4, ThreePeersCreatePlayersAndExchangeMessages)
{
    Peer a, b, c;
    HostOn(a, Description("Arena", nullptr, 8));
    // The host is network id 1, and the server player created below gets the same number. Other
    // players are numbered from 101 in order of creation, whichever peer creates them.
    EXPECT_EQ(a.Imp().GetOwnNetworkId(), 1);

    // The host's session is found from its big-endian advertisement.
    Found found;
    DPSESSIONDESC2 filter = Description("");
    EnumerateUntilFound(b, filter, found, 0);
    ASSERT_EQ(found.sessions.size(), 1u);
    EXPECT_EQ(found.names[0], "Arena");
    EXPECT_EQ(found.sessions[0].dwMaxPlayers, 8u);
    // The instance id carries the host's game port, which a joiner needs besides the address.
    EXPECT_EQ(found.sessions[0].guidInstance.Data2, a.Imp().GetPort());
    DPSESSIONDESC2 join = found.sessions[0];
    // The copied record still holds string pointers from the enumeration callback, so they are
    // cleared before the record is used again.
    join.lpszSessionNameA = nullptr;
    join.lpszPasswordA = nullptr;
    ASSERT_EQ(b->Open(&join, DPOPEN_JOIN), DP_OK);
    ASSERT_EQ(JoinDirect(c, a), DP_OK);
    // The joiner's session record is the host's.
    DPSESSIONDESC2 d;
    DWORD size = sizeof d;
    ASSERT_EQ(c->GetSessionDesc(&d, &size), DP_OK);
    EXPECT_EQ(std::string(d.lpszSessionNameA), "Arena");
    EXPECT_EQ(d.dwUser1, 0xABCDu);

    DPNAME name = {};
    name.dwSize = sizeof name;
    name.lpszShortNameA = const_cast<char*>("Host");
    DPID ida = 0, idb = 0, idc = 0;
    ASSERT_EQ(a->CreatePlayer(&ida, &name, nullptr, nullptr, 0, DPPLAYER_SERVERPLAYER), DP_OK);
    name.lpszShortNameA = const_cast<char*>("Bea");
    ASSERT_EQ(b->CreatePlayer(&idb, &name, nullptr, nullptr, 0, 0), DP_OK);
    // A player without a name must appear as "Unknown" in the other peers' tables.
    name.lpszShortNameA = nullptr;
    ASSERT_EQ(c->CreatePlayer(&idc, &name, nullptr, nullptr, 0, 0), DP_OK);
    EXPECT_EQ(ida, 1u);
    EXPECT_EQ(idb, 101u);
    EXPECT_EQ(idc, 102u);
    // The other peers' copies of the table, and every peer's system messages,
    // arrive in their own time.
    const auto settle = std::chrono::steady_clock::now() + kPatience;
    // The queue lengths waited for are the totals checked below: 2 + 3 at the host, 1 + 3 at b and
    // 1 + 2 at c.
    while ((b.Imp().GetPlayers().size() < 3 || c.Imp().GetPlayers().size() < 3 || a.Imp().GetQueueLength() < 5 ||
            b.Imp().GetQueueLength() < 4 || c.Imp().GetQueueLength() < 3) &&
           std::chrono::steady_clock::now() < settle)
        PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0);
    for (Peer* p : {&a, &b, &c})
        ASSERT_EQ(p->Imp().GetPlayers().size(), 3u);
    EXPECT_EQ(b.Imp().GetPlayers().at(102).name, u"Unknown");
    EXPECT_EQ(c.Imp().GetPlayers().at(101).name, u"Bea");

    // System messages: once per player in the peer's table at the time.
    std::vector<std::string> namesAtB;
    const auto sa = Drain(a), sb = Drain(b, &namesAtB), sc = Drain(c);
    // Player 1 is reported once and player 102 three times. Bea is missing because a peer gets no
    // entry for a player it created itself.
    EXPECT_EQ(namesAtB, (std::vector<std::string>{"Host", "Unknown", "Unknown", "Unknown"}));
    EXPECT_EQ(sa.size(), 2u + 3u); // 101 created with two players known, 102 with three
    EXPECT_EQ(sb.size(), 1u + 3u); // 1 created with one player known, 102 with three
    EXPECT_EQ(sc.size(), 1u + 2u); // 1, then 101
    for (const auto& e : sa) {
        EXPECT_EQ(e[0], DPID_SYSMSG);
        EXPECT_EQ(e[2], DWORD(DPSYS_CREATEPLAYERORGROUP));
    }

    // To everybody: a copy for each other player, each queued once.
    const DWORD word = 0x5A5A;
    ASSERT_EQ(b->SendEx(idb, DPID_ALLPLAYERS, DPSEND_GUARANTEED, const_cast<DWORD*>(&word), 4, 0, 0, nullptr, nullptr),
              DP_OK);
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while ((a.Imp().GetQueueLength() < 1 || c.Imp().GetQueueLength() < 1) && std::chrono::steady_clock::now() < until)
        PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0);
    // Pumps a little longer, so that a second copy sent by mistake would have time to arrive
    // before the exact counts are checked.
    PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0.2);
    EXPECT_EQ(a.Imp().GetQueueLength(), 1u);
    EXPECT_EQ(b.Imp().GetQueueLength(), 0u);
    ASSERT_EQ(c.Imp().GetQueueLength(), 1u);

    // Too small a buffer keeps the entry.
    UInt8 buffer[8];
    DPID from = 0, to = 0;
    // Three bytes are too few for a four-byte message. The call reports the size needed, and the
    // next one succeeds only if the entry is still queued.
    size = 3;
    EXPECT_EQ(c->Receive(&from, &to, 0, buffer, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, 4u);
    size = 4;
    ASSERT_EQ(c->Receive(&from, &to, 0, buffer, &size), DP_OK);
    EXPECT_EQ(from, idb);
    EXPECT_EQ(to, idc);
    EXPECT_EQ(std::memcmp(buffer, &word, 4), 0);
    // The copy is addressed to the host's own player and not to the everybody id it was sent to.
    EXPECT_EQ(Drain(a), (std::vector<std::vector<DWORD>>{{idb, ida, word}}));
    EXPECT_EQ(c->SendEx(idc, 77, 0, buffer, 4, 0, 0, nullptr, nullptr), DPERR_INVALIDPLAYER);

    // Destroying a player tells the other peers.
    ASSERT_EQ(c->DestroyPlayer(idc), DP_OK);
    const auto gone = std::chrono::steady_clock::now() + kPatience;
    while (b.Imp().GetPlayers().count(idc) && std::chrono::steady_clock::now() < gone)
        PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0);
    EXPECT_EQ(a.Imp().GetPlayers().count(idc), 0u);
    EXPECT_EQ(b.Imp().GetPlayers().count(idc), 0u);
    EXPECT_EQ(c.Imp().GetPlayers().count(idc), 0u);
    const auto destroyed = Drain(b);
    // Two entries because two players remain in b's table, the same rule as for creation. The peer
    // that destroyed its own player gets none.
    ASSERT_EQ(destroyed.size(), 2u);
    EXPECT_EQ(destroyed[0][2], DWORD(DPSYS_DESTROYPLAYERORGROUP));
    EXPECT_TRUE(Drain(c).empty());

    char address[32];
    size = 1;
    EXPECT_EQ(a->GetPlayerAddress(idb, address, &size), DPERR_BUFFERTOOSMALL);
    // Nine characters of address and the terminator. The call left 10 in size, so the next one has
    // the room it needs.
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(a->GetPlayerAddress(idb, address, &size), DP_OK);
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(a->GetPlayerAddress(999, address, &size), DPERR_INVALIDPLAYER);

    std::vector<DPID> listed;
    a->EnumPlayers(
        nullptr,
        [](DPID id, DWORD type, const DPNAME*, DWORD, void* context) -> BOOL {
            EXPECT_EQ(type, DWORD(DPPLAYERTYPE_PLAYER));
            static_cast<std::vector<DPID>*>(context)->push_back(id);
            return TRUE;
        },
        &listed, 0);
    EXPECT_EQ(listed, (std::vector<DPID>{1, 101}));

    // The host ends the session: the others lose its players.
    a->Close();
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (b.Imp().GetPlayers().count(1) && std::chrono::steady_clock::now() < end)
        PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0);
    EXPECT_EQ(b.Imp().GetPlayers().count(1), 0u);
    const auto lost = Drain(b);
    ASSERT_FALSE(lost.empty());
    // Entries for the lost players may come first; the notice about the session itself must be the
    // last.
    EXPECT_EQ(lost.back()[2], DWORD(DPSYS_SESSIONLOST));
}

TEST_F(DirectPlay4, ARefusedJoinEndsAtOnceAndPasswordSessionsAreFiltered)
{
    Peer a, b;
    HostOn(a, Description("Locked", "Secret"));
    // The refusal itself ends the wait: with no limit, a join that waited on
    // would never return.
    TvrDirectPlay::SetWaitLimit(1e9);
    EXPECT_EQ(JoinDirect(b, a, "wrong"), DPERR_CANTCREATESESSION);
    TvrDirectPlay::SetWaitLimit(std::chrono::duration<double>(kPatience).count());
    // A refused joiner is back in the state of a peer that never joined, so the same peer can try
    // again below.
    EXPECT_EQ(b.Imp().GetOwnNetworkId(), kNetPlayerUnset);

    Found plain, withPasswords;
    DPSESSIONDESC2 filter = Description("");
    EnumerateUntilFound(b, filter, withPasswords, DPENUMSESSIONS_PASSWORDREQUIRED);
    ASSERT_EQ(withPasswords.sessions.size(), 1u);
    // No password text is advertised.
    EXPECT_EQ(withPasswords.sessions[0].lpszPasswordA, nullptr);
    EXPECT_NE(withPasswords.sessions[0].dwFlags & DPSESSION_PASSWORDREQUIRED, 0u);
    // The session was heard just before, so an empty list here comes from the filter and not from
    // a late advertisement.
    b->EnumSessions(&filter, 0, &Found::Add, &plain, 0);
    EXPECT_TRUE(plain.sessions.empty());
    // Another application's sessions are not listed.
    Found other;
    DPSESSIONDESC2 otherApp = filter;
    // Changing one bit is enough to make it a different application.
    otherApp.guidApplication.Data1 ^= 1;
    b->EnumSessions(&otherApp, 0, &Found::Add, &other, DPENUMSESSIONS_PASSWORDREQUIRED);
    EXPECT_TRUE(other.sessions.empty());

    EXPECT_EQ(JoinDirect(b, a, "Secret"), DP_OK);
}

TEST_F(DirectPlay4, AFullSessionIsSkippedAndMakesNoPlayer)
{
    Peer a, b;
    HostOn(a, Description("Small", nullptr, 1));
    // The limit counts players, not peers: b joins a session for one player and is refused only
    // when it asks for a player of its own.
    ASSERT_EQ(JoinDirect(b, a), DP_OK);
    DPID id = 0;
    ASSERT_EQ(a->CreatePlayer(&id, nullptr, nullptr, nullptr, 0, 0), DP_OK);
    EXPECT_EQ(id, 101u);
    EXPECT_EQ(b->CreatePlayer(&id, nullptr, nullptr, nullptr, 0, 0), DPERR_CANTCREATEPLAYER);
    // Lets the host advertise its new player count before c starts to listen.
    PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 1.2);
    Found all, available;
    DPSESSIONDESC2 filter = Description("");
    Peer c;
    EnumerateUntilFound(c, filter, all, 0);
    ASSERT_EQ(all.sessions.size(), 1u);
    EXPECT_EQ(all.sessions[0].dwCurrentPlayers, 1u);
    // With one player of at most one, the session is full and must drop out of this list, although
    // the enumeration just before reported it.
    c->EnumSessions(&filter, 0, &Found::Add, &available, DPENUMSESSIONS_AVAILABLE);
    EXPECT_TRUE(available.sessions.empty());
}

} // namespace
