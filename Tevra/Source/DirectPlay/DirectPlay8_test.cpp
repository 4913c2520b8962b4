/*
 * Runs real servers and clients in one process over the loopback interface, and tests the
 * advertised record and the message handler by themselves. A Recorder serves as message handler
 * for a server or a client: it logs what arrives and gives the answers a test has set. Results
 * arrive while the main thread pumps events, so tests start an operation, wait in PumpUntil and
 * then inspect the log. The fixture points discovery at the server under test and restores the
 * defaults afterwards.
 */
#include "Tevra/Source/DirectPlay/DirectPlay8.h"
#include "Tevra/Source/DirectPlay/DirectPlayObjects.h"

#include "host/events/EventLoop.h"
#include "host/lan/LanDiscovery.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Tevra;

namespace {

// Runs the main thread's events in slices of 0.01 seconds until the condition holds. The condition
// is tested before the deadline, so one that already holds returns true without pumping. Blocking
// instead would stall network threads that wait for the main thread to run a handler.
bool PumpUntil(const std::function<bool()>& done, double seconds = 120)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0);
    }
    return true;
}

const GUID kApp = {0xA1B2C3D4, 0x0102, 0x0304, {9, 8, 7, 6, 5, 4, 3, 2}};

// What a handler saw, in order, with the fields the tests look at.
struct Seen {
    // Which of the fields below carry a value depends on this id; the rest keep their defaults.
    DWORD id;
    HRESULT result = 0;
    DPNID player = 0;
    DWORD reason = 0;
    std::string data;
    std::u16string hostname;
    UInt32 port = 0;
    std::u16string session;
    DPNHANDLE buffer = 0;
};

// Passed as the handler's context pointer, so it must outlive the object it is registered with.
// The tests declare it before the server or client, which makes it the later one to be destroyed.
struct Recorder {
    std::vector<Seen> seen;
    // Answers.
    std::string enumResponse;
    // The handler gives out pointers into these strings, not copies, so they must stay unchanged
    // while a reply is in use.
    std::string joinReply;
    bool admit = true;
    // While set, received buffers stay with the test, which has to give them back through
    // ReturnBuffer.
    bool keepReceives = false;
    IDirectPlay8Address* host = nullptr; // the first enumerated host, duplicated

    ~Recorder()
    {
        // Gives back the reference that Duplicate handed over.
        if (host)
            host->Release();
    }
    size_t Count(DWORD id) const
    {
        size_t n = 0;
        for (const Seen& s : seen)
            n += s.id == id;
        return n;
    }
    // Searches from the newest entry and returns null if there is none. The pointer leads into the
    // vector, so the next recorded message can invalidate it; copy the entry before pumping again.
    const Seen* Last(DWORD id) const
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }

    // Static so that it can be passed as a plain function pointer; the context brings back the
    // recorder. The entry is appended after the switch, so a waiting test finds it fully filled
    // in. Messages without a case are still logged, with their id alone.
    static HRESULT Handle(void* context, DWORD id, void* message)
    {
        auto* self = static_cast<Recorder*>(context);
        Seen s;
        s.id = id;
        HRESULT answer = DPN_OK;
        switch (id) {
        case DPN_MSGID_ENUM_HOSTS_QUERY: {
            auto* q = static_cast<DPNMSG_ENUM_HOSTS_QUERY*>(message);
            q->pvResponseData = self->enumResponse.empty() ? nullptr : self->enumResponse.data();
            q->dwResponseDataSize = DWORD(self->enumResponse.size());
            break;
        }
        case DPN_MSGID_ENUM_HOSTS_RESPONSE: {
            auto* r = static_cast<DPNMSG_ENUM_HOSTS_RESPONSE*>(message);
            // Zeroed, so a failed lookup leaves an empty hostname in the log.
            char16_t name[64] = {};
            // The size is in bytes: 64 characters make 128.
            DWORD size = sizeof name, type = 0;
            r->pAddressSender->GetComponentByName(u"hostname", name, &size, &type);
            s.hostname = name;
            // Must be set again, because the hostname lookup replaced it with that component's
            // length.
            size = 4;
            r->pAddressSender->GetComponentByName(u"port", &s.port, &size, &type);
            // A null pointer is swapped for an empty literal, since std::string::assign needs a
            // valid pointer.
            s.data.assign(static_cast<const char*>(r->pvResponseData ? r->pvResponseData : ""),
                          r->dwResponseDataSize);
            s.session = reinterpret_cast<const char16_t*>(r->pApplicationDescription->pwszSessionName);
            // The duplicate keeps the address available for Connect after this message is gone.
            // Later responses are logged but do not replace it.
            if (!self->host)
                r->pAddressSender->Duplicate(&self->host);
            break;
        }
        case DPN_MSGID_INDICATE_CONNECT: {
            auto* c = static_cast<DPNMSG_INDICATE_CONNECT*>(message);
            s.data.assign(static_cast<const char*>(c->pvUserConnectData ? c->pvUserConnectData : ""),
                          c->dwUserConnectDataSize);
            c->pvReplyData = self->joinReply.empty() ? nullptr : self->joinReply.data();
            c->dwReplyDataSize = DWORD(self->joinReply.size());
            // The return value decides the join: anything but DPN_OK here makes the client's
            // connect end with a refusal.
            answer = self->admit ? DPN_OK : DPNERR_HOSTREJECTEDCONNECTION;
            break;
        }
        case DPN_MSGID_CONNECT_COMPLETE: {
            auto* c = static_cast<DPNMSG_CONNECT_COMPLETE*>(message);
            s.result = c->hResultCode;
            s.data.assign(static_cast<const char*>(c->pvApplicationReplyData ? c->pvApplicationReplyData : ""),
                          c->dwApplicationReplyDataSize);
            break;
        }
        case DPN_MSGID_CREATE_PLAYER:
            s.player = static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer;
            break;
        case DPN_MSGID_DESTROY_PLAYER:
            s.player = static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dpnidPlayer;
            s.reason = static_cast<DPNMSG_DESTROY_PLAYER*>(message)->dwReason;
            break;
        case DPN_MSGID_TERMINATE_SESSION:
            s.result = static_cast<DPNMSG_TERMINATE_SESSION*>(message)->hResultCode;
            break;
        case DPN_MSGID_RECEIVE: {
            auto* r = static_cast<DPNMSG_RECEIVE*>(message);
            s.player = r->dpnidSender;
            s.data.assign(reinterpret_cast<const char*>(r->pReceiveData), r->dwReceiveDataSize);
            // Kept so that the test can return the buffer later.
            s.buffer = r->hBufferHandle;
            // The pending answer tells the sender of this message that the buffer is still in use.
            if (self->keepReceives)
                answer = DPNSUCCESS_PENDING;
            break;
        }
        default:
            break;
        }
        self->seen.push_back(s);
        return answer;
    }
};

// Holds one reference to an object fresh from a factory. T must be the class the factory really
// creates, since the downcast is unchecked.
template <class T>
struct Ref {
    T* p;
    explicit Ref(Pellum::IUnknown* made) : p(static_cast<T*>(made)) { p->AddRef(); }
    ~Ref() { p->Release(); }
    T* operator->() { return p; }
};

class DirectPlay8 : public ::testing::Test {
protected:
    // Discovery settings are made through free functions and outlast a test, hence the reset in
    // TearDown.
    void SetUp() override { host::lan::SetDiscoveryPort(0); }
    void TearDown() override
    {
        host::lan::SetDiscoveryPort(host::lan::kDefaultPort);
        host::lan::SetDiscoveryTargets({"255.255.255.255:" + std::to_string(host::lan::kDefaultPort)});
    }

    // Hosts on any free port and points discovery at the advertisement.
    void Host(Ref<ImpDirectPlay8Server>& server, Recorder& r, DWORD maxPlayers = 8)
    {
        // A failing ASSERT in a helper leaves just the helper; the calling test carries on.
        ASSERT_EQ(server->Initialize(&r, &Recorder::Handle, 0), DPN_OK);
        Ref<ImpDirectPlay8Address> device(TvrCreateDirectPlay8Address());
        // Zero asks for any free port, so the real one has to be read back from the server
        // afterwards.
        const UInt32 port = 0;
        device->AddComponent(u"port", &port, 4, DPNA_DATATYPE_DWORD);
        DPN_APPLICATION_DESC d = {};
        d.dwSize = sizeof d;
        d.guidApplication = kApp;
        d.dwMaxPlayers = maxPlayers;
        d.pwszSessionName = const_cast<WCHAR*>(u"Arena");
        IDirectPlay8Address* devices[] = {device.p};
        ASSERT_EQ(server->Host(&d, devices, 1, nullptr, nullptr, nullptr, 0), DPN_OK);
        ASSERT_NE(server->Implementation().GetPort(), 0);
        // Must follow the Host call, since the advertising port is read from the running server.
        // With loopback as the single target, enumeration does not search the local network.
        host::lan::SetDiscoveryTargets(
            {"127.0.0.1:" + std::to_string(server->Implementation().GetAdvertisingPort())});
    }

    static void Enumerate(Ref<ImpDirectPlay8Client>& client, Recorder& r)
    {
        ASSERT_EQ(client->Initialize(&r, &Recorder::Handle, 0), DPN_OK);
        // Starts at a value the call does not hand out, which shows that the handle is really
        // written.
        DPNHANDLE handle = 99;
        ASSERT_EQ(client->EnumHosts(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, &r, &handle, 0),
                  DPNSUCCESS_PENDING);
        // Enumerations get handle 2 and connects handle 1; the cancel tests below rely on these
        // numbers.
        EXPECT_EQ(handle, 2u);
        // The recorder sets host on the first response. The client is left enumerating when this
        // returns.
        ASSERT_TRUE(PumpUntil([&] { return r.host != nullptr; }));
    }

    // Needs a host address in the recorder, so Enumerate has to come first.
    static HRESULT Connect(Ref<ImpDirectPlay8Client>& client, Recorder& r, const char* data)
    {
        DPN_PLAYER_INFO info = {};
        info.dwSize = sizeof info;
        info.dwInfoFlags = DPNINFO_NAME;
        info.pwszName = const_cast<WCHAR*>(u"Ann");
        // The name is set before connecting, so that it is in place when the join is made.
        client->SetClientInfo(&info, nullptr, nullptr, 0);
        DPNHANDLE handle = 99;
        // The length comes from strlen, so the terminator is not sent: "hello" travels as 5 bytes.
        const HRESULT h = client->Connect(nullptr, r.host, nullptr, nullptr, nullptr, data, DWORD(std::strlen(data)),
                                          nullptr, &handle, 0);
        EXPECT_EQ(handle, 1u);
        return h;
    }
};

TEST_F(DirectPlay8, AClientFindsConnectsAndExchangesMessagesUntilTheServerCloses)
{
    Recorder hostSide, clientSide;
    // 31 bytes arrive whole; the refused-join test below shows that 32 arrive as nothing.
    hostSide.enumResponse = std::string(31, 'r');
    hostSide.joinReply = "welcome";
    Ref<ImpDirectPlay8Server> server(TvrCreateDirectPlay8Server());
    Host(server, hostSide);
    // Before anyone has joined, the server's own id is this placeholder.
    EXPECT_EQ(server->Implementation().GetOwnId(), DPNID(-2));

    Ref<ImpDirectPlay8Client> client(TvrCreateDirectPlay8Client());
    Enumerate(client, clientSide);
    // The pointer stays good through the checks below because nothing pumps events in between.
    const Seen* found = clientSide.Last(DPN_MSGID_ENUM_HOSTS_RESPONSE);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->hostname, u"127.0.0.1");
    EXPECT_EQ(found->port, server->Implementation().GetPort());
    EXPECT_EQ(found->session, u"Arena");
    EXPECT_EQ(found->data, std::string(31, 'r'));
    EXPECT_GE(hostSide.Count(DPN_MSGID_ENUM_HOSTS_QUERY), 1u);
    // The query handler lent out its response string, and this message tells it that the loan is
    // over.
    EXPECT_GE(hostSide.Count(DPN_MSGID_RETURN_BUFFER), 1u);

    ASSERT_EQ(Connect(client, clientSide, "hello"), DPNSUCCESS_PENDING);
    ASSERT_TRUE(PumpUntil([&] { return clientSide.Count(DPN_MSGID_CONNECT_COMPLETE) == 1; }));
    EXPECT_EQ(clientSide.Last(DPN_MSGID_CONNECT_COMPLETE)->result, DPN_OK);
    EXPECT_EQ(clientSide.Last(DPN_MSGID_CONNECT_COMPLETE)->data, "welcome");
    EXPECT_EQ(hostSide.Last(DPN_MSGID_INDICATE_CONNECT)->data, "hello");
    // A separate wait, because the client may learn of its success before the host's handler has
    // seen the new player.
    ASSERT_TRUE(PumpUntil([&] { return hostSide.Count(DPN_MSGID_CREATE_PLAYER) == 1; }));
    const DPNID player = hostSide.Last(DPN_MSGID_CREATE_PLAYER)->player;
    // The first player to join is taken as the server's own.
    EXPECT_EQ(server->Implementation().GetOwnId(), player);
    DWORD size = sizeof(DPN_PLAYER_INFO);
    DPN_PLAYER_INFO info = {};
    // The player exists, yet its id now equals the server's own, and that one is refused like the
    // unknown id on the next line.
    EXPECT_EQ(server->GetClientInfo(player, &info, &size, 0), DPNERR_INVALIDPLAYER);
    EXPECT_EQ(server->GetClientInfo(player + 100, &info, &size, 0), DPNERR_INVALIDPLAYER);

    // Client to server, kept by the handler until returned.
    hostSide.keepReceives = true;
    BYTE text[] = "ping";
    // Four bytes, leaving out the terminator.
    DPN_BUFFER_DESC buffer = {4, text};
    DPNHANDLE async = 99;
    ASSERT_EQ(client->Send(&buffer, 1, 0, nullptr, &async, DPNSEND_GUARANTEED), DPN_OK);
    // The send finished within the call, so there is no operation to cancel and the handle is 0.
    EXPECT_EQ(async, 0u);
    ASSERT_TRUE(PumpUntil([&] { return hostSide.Count(DPN_MSGID_RECEIVE) == 1; }));
    // A copy, not a pointer, because further messages are recorded while it is still needed.
    const Seen received = *hostSide.Last(DPN_MSGID_RECEIVE);
    EXPECT_EQ(received.player, player);
    EXPECT_EQ(received.data, "ping");
    EXPECT_EQ(server->ReturnBuffer(received.buffer, 0), DPN_OK);
    // A handle is good for one return; the second attempt no longer finds it.
    EXPECT_EQ(server->ReturnBuffer(received.buffer, 0), DPNERR_INVALIDHANDLE);
    hostSide.keepReceives = false;

    DPN_CONNECTION_INFO counts = {};
    // One byte short of the size accepted below.
    counts.dwSize = 91;
    EXPECT_EQ(server->GetConnectionInfo(player, &counts, 0), DP_E_INVALIDARG);
    counts.dwSize = 92;
    ASSERT_EQ(server->GetConnectionInfo(player, &counts, 0), DPN_OK);
    // The single guaranteed "ping" accounts for both figures: 4 bytes in 1 message.
    EXPECT_EQ(counts.dwBytesReceivedGuaranteed, 4u);
    EXPECT_EQ(counts.dwMessagesReceived, 1u);

    // Server to everyone counts on no record; to the player on its record.
    BYTE all[] = "to all";
    // Both texts are 6 bytes long, so the counters below are told apart by their flags and not by
    // length.
    DPN_BUFFER_DESC toAll = {6, all};
    ASSERT_EQ(server->SendTo(0, &toAll, 1, 0, nullptr, &async, DPNSEND_NOLOOPBACK), DPN_OK);
    BYTE one[] = "to one";
    DPN_BUFFER_DESC toOne = {6, one};
    ASSERT_EQ(server->SendTo(player, &toOne, 1, 0, nullptr, &async, DPNSEND_GUARANTEED | DPNSEND_PRIORITY_HIGH),
              DPN_OK);
    ASSERT_TRUE(PumpUntil([&] { return clientSide.Count(DPN_MSGID_RECEIVE) == 2; }));
    // The broadcast was sent first and must arrive first: it is the entry before last, "to one"
    // the last.
    EXPECT_EQ(clientSide.seen[clientSide.seen.size() - 2].data, "to all");
    EXPECT_EQ(clientSide.Last(DPN_MSGID_RECEIVE)->data, "to one");
    server->GetConnectionInfo(player, &counts, 0);
    EXPECT_EQ(counts.dwBytesSentGuaranteed, 6u);
    EXPECT_EQ(counts.dwPacketsSentGuaranteed, 1u);
    // The broadcast went out without the guaranteed flag, so its 6 bytes would show up here if it
    // were counted for this player.
    EXPECT_EQ(counts.dwBytesSentNonGuaranteed, 0u);
    EXPECT_EQ(counts.dwMessagesTransmittedHighPriority, 1u);
    EXPECT_EQ(counts.dwMessagesTransmittedNormalPriority, 0u);

    // A second client without a name: the server's table answers for it.
    Recorder secondSide;
    Ref<ImpDirectPlay8Client> second(TvrCreateDirectPlay8Client());
    second->Initialize(&secondSide, &Recorder::Handle, 0);
    DPNHANDLE h2 = 0;
    // This client never enumerates; it borrows the address the first client found.
    ASSERT_EQ(second->Connect(nullptr, clientSide.host, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &h2, 0),
              DPNSUCCESS_PENDING);
    ASSERT_TRUE(PumpUntil([&] { return hostSide.Count(DPN_MSGID_CREATE_PLAYER) == 2; }));
    const DPNID other = hostSide.Last(DPN_MSGID_CREATE_PLAYER)->player;
    const DWORD full = sizeof(DPN_PLAYER_INFO);
    size = 0;
    // Without a buffer the call is a pure size query and succeeds, even with a given size of 0.
    EXPECT_EQ(server->GetClientInfo(other, nullptr, &size, 0), DPN_OK);
    EXPECT_EQ(size, full);
    // One byte too few fails but writes the full size back, so the retry below can pass the same
    // variable.
    size = full - 1;
    EXPECT_EQ(server->GetClientInfo(other, &info, &size, 0), DPNERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, full);
    ASSERT_EQ(server->GetClientInfo(other, &info, &size, 0), DPN_OK);
    EXPECT_EQ(info.dwInfoFlags, 3u);
    // No SetClientInfo was made for this client, so the server supplies a default name.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.pwszName)), u"Unknown Client");
    EXPECT_EQ(info.pvData, nullptr);

    ASSERT_EQ(server->Close(0), DPN_OK);
    // Checked without pumping: Close delivers the server's own messages before it returns.
    EXPECT_EQ(hostSide.Count(DPN_MSGID_DESTROY_PLAYER), 2u);
    const Seen* destroyed = hostSide.Last(DPN_MSGID_DESTROY_PLAYER);
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(destroyed->player, other);
    EXPECT_EQ(destroyed->reason, 3u);
    // The log ends with the first player, the second player and the end of the session, so the
    // first player is third from the end.
    EXPECT_EQ(hostSide.seen[hostSide.seen.size() - 3].player, player);
    EXPECT_EQ(hostSide.seen[hostSide.seen.size() - 3].reason, 3u);
    ASSERT_EQ(hostSide.seen.back().id, DWORD(DPN_MSGID_TERMINATE_SESSION));
    EXPECT_EQ(hostSide.seen.back().result, DPNERR_HOSTTERMINATEDSESSION);
    EXPECT_EQ(server->Implementation().GetOwnId(), DPNID(-2));
    ASSERT_TRUE(PumpUntil([&] { return clientSide.Count(DPN_MSGID_TERMINATE_SESSION) == 1; }));
    // The two sides see different codes: the host is told that it ended the session, the client
    // that its connection was lost.
    EXPECT_EQ(clientSide.Last(DPN_MSGID_TERMINATE_SESSION)->result, DPNERR_CONNECTIONLOST);
    EXPECT_EQ(client->Implementation().GetState(), TvrDirectPlayClient::kIdle);
}

TEST_F(DirectPlay8, ARefusedJoinAndAnOverlongEnumerationResponse)
{
    Recorder hostSide, clientSide;
    // One byte more than the longest response that gets through; the host is still found, but with
    // no response data.
    hostSide.enumResponse = std::string(32, 'r');
    hostSide.admit = false;
    Ref<ImpDirectPlay8Server> server(TvrCreateDirectPlay8Server());
    Host(server, hostSide);
    Ref<ImpDirectPlay8Client> client(TvrCreateDirectPlay8Client());
    Enumerate(client, clientSide);
    EXPECT_EQ(clientSide.Last(DPN_MSGID_ENUM_HOSTS_RESPONSE)->data, "");
    // Only idle clients enumerate.
    DPNHANDLE handle = 0;
    // The client is still enumerating after the helper returns, which is enough for a second
    // enumeration to be turned down.
    EXPECT_EQ(client->EnumHosts(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, &handle, 0),
              DPNERR_ALREADYCONNECTED);
    // Handle 1 is the one connects use and is known but not cancellable, while 7 belongs to no
    // operation.
    EXPECT_EQ(client->CancelAsyncOperation(1, 0), DPNERR_CANNOTCANCEL);
    EXPECT_EQ(client->CancelAsyncOperation(7, 0), DPNERR_INVALIDHANDLE);

    ASSERT_EQ(Connect(client, clientSide, ""), DPNSUCCESS_PENDING);
    ASSERT_TRUE(PumpUntil([&] { return clientSide.Count(DPN_MSGID_CONNECT_COMPLETE) == 1; }));
    // The refusal arrives as the result of an accepted connect attempt, not as a return value of
    // Connect.
    EXPECT_EQ(clientSide.Last(DPN_MSGID_CONNECT_COMPLETE)->result, DPNERR_HOSTREJECTEDCONNECTION);
    EXPECT_EQ(client->Implementation().GetState(), TvrDirectPlayClient::kIdle);
    EXPECT_EQ(hostSide.Count(DPN_MSGID_CREATE_PLAYER), 0u);
    // Handle 2 could have been cancelled while the client was enumerating; now that it is idle
    // there is nothing to stop.
    EXPECT_EQ(client->CancelAsyncOperation(2, 0), DPNERR_CANNOTCANCEL);
}

TEST_F(DirectPlay8, ConnectReadsTheHostAddress)
{
    Recorder r;
    Ref<ImpDirectPlay8Client> client(TvrCreateDirectPlay8Client());
    client->Initialize(&r, &Recorder::Handle, 0);
    Ref<ImpDirectPlay8Address> address(TvrCreateDirectPlay8Address());
    DPNHANDLE handle = 0;
    // No hostname, then one too long, then one that does not resolve.
    EXPECT_EQ(client->Connect(nullptr, address.p, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &handle, 0),
              DPNERR_DOESNOTEXIST);
    // With the terminator this makes 301 characters, or 602 bytes.
    std::u16string longName(300, u'a');
    address->AddComponent(u"hostname", longName.c_str(), DWORD((longName.size() + 1) * 2), DPNA_DATATYPE_STRING);
    EXPECT_EQ(client->Connect(nullptr, address.p, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &handle, 0),
              DPNERR_BUFFERTOOSMALL);
    // Adding the name again replaces the overlong one. The first part exceeds 255, so this is no
    // valid IPv4 address.
    address->AddComponent(u"hostname", u"256.1.1.1", 20, DPNA_DATATYPE_STRING);
    const UInt32 port = 1;
    address->AddComponent(u"port", &port, 4, DPNA_DATATYPE_DWORD);
    EXPECT_EQ(client->Connect(nullptr, address.p, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &handle, 0),
              DPERR_NONAMESERVERFOUND);
    EXPECT_EQ(client->Implementation().GetState(), TvrDirectPlayClient::kIdle);
    // Nobody listens there: the join fails at once.
    address->AddComponent(u"hostname", u"127.0.0.1", 20, DPNA_DATATYPE_STRING);
    // The port component from the step before is still in place. The failure comes straight from
    // the call, with no completion message to wait for.
    EXPECT_EQ(client->Connect(nullptr, address.p, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &handle, 0),
              DPERR_CONNECTIONLOST);
    EXPECT_EQ(client->Implementation().GetState(), TvrDirectPlayClient::kIdle);
    EXPECT_EQ(client->GetConnectionInfo(nullptr, 0), DP_E_NOTIMPL);

    // An enumeration can be cancelled, once.
    ASSERT_EQ(client->EnumHosts(nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, &handle, 0),
              DPNSUCCESS_PENDING);
    EXPECT_EQ(client->Implementation().GetState(), TvrDirectPlayClient::kEnumerating);
    // Cancelling works while enumerating and returns the client to idle, so the repeat below has
    // nothing left to cancel.
    EXPECT_EQ(client->CancelAsyncOperation(2, 0), DPN_OK);
    EXPECT_EQ(client->Implementation().GetState(), TvrDirectPlayClient::kIdle);
    EXPECT_EQ(client->CancelAsyncOperation(2, 0), DPNERR_CANNOTCANCEL);
}

TEST_F(DirectPlay8, ApplicationDescriptionSizesAndContents)
{
    Recorder r;
    Ref<ImpDirectPlay8Server> server(TvrCreateDirectPlay8Server());
    // Four instead of the helper's default of 8, so the check on dwMaxPlayers shows that the value
    // came from this call.
    Host(server, r, 4);
    const DWORD full = sizeof(DPN_APPLICATION_DESC);
    DPN_APPLICATION_DESC d = {};
    const struct {
        const char* what;
        bool withDescription;
        DWORD given;
        HRESULT result;
    } cases[] = {
        {"no description", false, 0, DPN_OK},
        {"one short", true, full - 1, DPNERR_BUFFERTOOSMALL},
        {"exact", true, full, DPN_OK},
    };
    // Each case expects the full size back, whether the call was a size query, failed or
    // succeeded.
    for (const auto& c : cases) {
        DWORD size = c.given;
        EXPECT_EQ(server->GetApplicationDesc(c.withDescription ? &d : nullptr, &size, 0), c.result) << c.what;
        EXPECT_EQ(size, full) << c.what;
    }
    EXPECT_EQ(server->GetApplicationDesc(&d, nullptr, 0), DP_E_INVALIDARG);
    // The description was filled by the last case of the table.
    EXPECT_EQ(d.dwMaxPlayers, 4u);
    EXPECT_EQ(d.guidApplication, kApp);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d.pwszSessionName)), u"Arena");
    // The instance id carries the address and the port.
    EXPECT_EQ(d.guidInstance.Data2, server->Implementation().GetPort());
    EXPECT_EQ(d.guidInstance.Data3, 0);
    // Both start at 5 so that a count left unwritten would make the sum non-zero.
    DWORD messages = 5, bytes = 5;
    EXPECT_EQ(server->GetSendQueueInfo(0, &messages, &bytes, 0), DPN_OK);
    EXPECT_EQ(messages + bytes, 0u);
    server->Close(0);
}

// Pins the byte layout of the record, field by field. A moved or resized field would break reading
// records written with the present layout.
TEST(DirectPlayRecord, TheAdvertisedRecordInBothByteOrders)
{
    TvrSessionRecord r;
    // Four different bytes, so a wrong byte order cannot go unnoticed.
    r.flags = 0x01020304;
    r.instance = {0x7F000001, 0x1234, 0, {}};
    r.application = {0xAABBCCDD, 0x1122, 0x3344, {1, 2, 3, 4, 5, 6, 7, 8}};
    r.maxPlayers = 8;
    r.currentPlayers = 2;
    r.name[0] = u'A';
    r.password[0] = u'p';
    r.appReservedSize = 3;
    r.appReserved[0] = 0xEE;
    r.responseSize = 1;
    r.reservedSize = 2;
    UInt8 little[kTvrSessionRecordSize], big[kTvrSessionRecordSize];
    TvrSessionRecordToBytes(r, false, little);
    TvrSessionRecordToBytes(r, true, big);
    // Each row gives an offset and the bytes expected there. The offsets also fix the field sizes:
    // the name runs from 44 to 172, which is 128 bytes or 64 two-byte characters.
    const struct {
        size_t at;
        std::vector<UInt8> little, big;
    } fields[] = {
        {0, {4, 3, 2, 1}, {1, 2, 3, 4}},
        {4, {1, 0, 0, 0x7F}, {0x7F, 0, 0, 1}},
        {8, {0x34, 0x12}, {0x12, 0x34}},
        {20, {0xDD, 0xCC, 0xBB, 0xAA, 0x22, 0x11, 0x44, 0x33, 1, 2}, {0xAA, 0xBB, 0xCC, 0xDD, 0x11, 0x22, 0x33, 0x44, 1, 2}},
        {36, {8, 0, 0, 0}, {0, 0, 0, 8}},
        {44, {'A', 0}, {0, 'A'}},
        {172, {'p', 0}, {0, 'p'}},
        {236, {3, 0, 0, 0, 0xEE}, {0, 0, 0, 3, 0xEE}},
        {272, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {308, {2, 0, 0, 0}, {0, 0, 0, 2}},
    };
    for (const auto& f : fields) {
        // The offset is printed on failure, which identifies the field.
        EXPECT_EQ(std::vector<UInt8>(little + f.at, little + f.at + f.little.size()), f.little) << f.at;
        EXPECT_EQ(std::vector<UInt8>(big + f.at, big + f.at + f.big.size()), f.big) << f.at;
    }
    TvrSessionRecord back;
    ASSERT_TRUE(TvrSessionRecordFromBytes(big, sizeof big, true, &back));
    EXPECT_EQ(back.application, r.application);
    EXPECT_EQ(back.currentPlayers, 2u);
    EXPECT_EQ(back.name[0], u'A');
    // Short records are refused; data sizes beyond 32 are clamped.
    EXPECT_FALSE(TvrSessionRecordFromBytes(big, sizeof big - 1, true, &back));
    // In little-endian order the first byte of each size is the lowest, so these writes make the
    // sizes 200 and 33.
    little[236] = 200;
    little[272] = 33;
    ASSERT_TRUE(TvrSessionRecordFromBytes(little, sizeof little, false, &back));
    // The clamp keeps a size taken from received bytes within the 32 bytes that each data area
    // holds.
    EXPECT_EQ(back.appReservedSize, 32u);
    EXPECT_EQ(back.responseSize, 32u);
}

} // namespace

namespace {

// The members are atomic because the handler might run on a network thread, which is the very
// thing offMain records.
struct MainThreadHandler {
    std::atomic<int> calls{0};
    std::atomic<bool> offMain{false};
    static HRESULT Handle(void* context, DWORD id, void*)
    {
        auto* self = static_cast<MainThreadHandler*>(context);
        ++self->calls;
        if (!host::events::IsMainThread())
            self->offMain = true;
        // Returning the id lets each caller check that it got the answer to its own message and
        // not to another thread's.
        return HRESULT(id);
    }
};

TEST(DirectPlayMessageHandler, NetworkThreadsWaitForTheMainThreadEachWithItsOwnResult)
{
    MainThreadHandler seen;
    TvrDirectPlayMsgHandler handler;
    handler.SetHandler(&MainThreadHandler::Handle, &seen);
    // -1 means not answered yet; the ids sent are positive, so no real result can be mistaken for
    // it.
    std::atomic<HRESULT> first{-1}, second{-1};
    std::thread a([&] { first = handler.Deliver(11, nullptr, true); });
    std::thread b([&] { second = handler.Deliver(22, nullptr, true); });
    // Pumping has to come before the joins. Both threads wait for the main thread to run the
    // handler, so joining first would leave nobody to serve them.
    EXPECT_TRUE(PumpUntil([&] { return first != -1 && second != -1; }));
    a.join();
    b.join();
    EXPECT_EQ(first, 11);
    EXPECT_EQ(second, 22);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_FALSE(seen.offMain);
    // On the main thread a cross-thread message is delivered at once.
    EXPECT_EQ(handler.Deliver(33, nullptr, true), 33);

    // Closed: a network thread is answered with a failure without waiting.
    // With no limit, a deliver that waited would never return.
    handler.SetClosed(true);
    // The limit is static and so shared by all handlers, which is why it is set back to a short
    // one after the join.
    TvrDirectPlayMsgHandler::SetWaitLimit(1e9);
    // Starts at 0 so that the failure code must come from Deliver. The plain variable is read
    // after the join, when the thread is done with it.
    HRESULT closed = 0;
    std::thread c([&] { closed = handler.Deliver(44, nullptr, true); });
    c.join();
    TvrDirectPlayMsgHandler::SetWaitLimit(10);
    EXPECT_EQ(closed, E_FAIL);
    // Messages 11, 22 and 33 reached the handler; 44 was answered without calling it.
    EXPECT_EQ(seen.calls, 3);
}

} // namespace
