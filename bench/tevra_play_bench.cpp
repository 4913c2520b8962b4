// Application messages through the DirectPlay 8 server and client on
// loopback, beside the same messages through the message server below them.
#include "Tevra/Source/DirectPlay/DirectPlay8.h"
#include "Tevra/Source/DirectPlay/DirectPlayObjects.h"

#include "host/lan/LanDiscovery.h"
#include "platform/foundation/network/CMessageServer.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace Tevra;

namespace {

// 1001 messages make 20 full runs of 50 and a last run of one.
constexpr int kMessages = 1001;
constexpr int kRun = 50; // within the receive queue's 100 messages

// Both ends pass their own Counter as the context and share the one static handler, so a Counter
// must outlive the object that reports to it.
struct Counter {
    int received = 0;
    int created = 0;
    bool connected = false;
    DPNID player = 0;
    static HRESULT Handle(void* context, DWORD id, void* message)
    {
        auto* self = static_cast<Counter*>(context);
        if (id == DPN_MSGID_RECEIVE)
            ++self->received;
        else if (id == DPN_MSGID_CONNECT_COMPLETE)
            self->connected = static_cast<DPNMSG_CONNECT_COMPLETE*>(message)->hResultCode == DPN_OK;
        else if (id == DPN_MSGID_CREATE_PLAYER) {
            ++self->created;
            // The id of the newest player, which the benchmark later uses as the target of the
            // server's SendTo.
            self->player = static_cast<DPNMSG_CREATE_PLAYER*>(message)->dpnidPlayer;
        }
        return DPN_OK;
    }
};

// Pumps events until done() holds or ten seconds pass. It returns nothing, so a caller must test
// its condition again to tell the two apart.
template <class F>
void PumpUntil(F done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        PumpEvents(kPumpAll, 0, 0.005, kNoThreadID, 0);
}

void BM_DirectPlay8SendTo1001Messages(benchmark::State& state)
{
    host::lan::SetDiscoveryPort(0);
    auto* server = static_cast<ImpDirectPlay8Server*>(TvrCreateDirectPlay8Server());
    auto* client = static_cast<ImpDirectPlay8Client*>(TvrCreateDirectPlay8Client());
    server->AddRef();
    client->AddRef();
    Counter hostSide, clientSide;
    server->Initialize(&hostSide, &Counter::Handle, 0);
    client->Initialize(&clientSide, &Counter::Handle, 0);
    auto* device = static_cast<ImpDirectPlay8Address*>(TvrCreateDirectPlay8Address());
    device->AddRef();
    // Port 0 leaves the choice of a free port to the system; GetPort reads that choice after Host,
    // for the client's address.
    const UInt32 any = 0;
    device->AddComponent(u"port", &any, 4, DPNA_DATATYPE_DWORD);
    DPN_APPLICATION_DESC d = {};
    d.dwSize = sizeof d;
    d.dwMaxPlayers = 4;
    d.pwszSessionName = const_cast<WCHAR*>(u"Bench");
    IDirectPlay8Address* devices[] = {device};
    server->Host(&d, devices, 1, nullptr, nullptr, nullptr, 0);
    auto* address = static_cast<ImpDirectPlay8Address*>(TvrCreateDirectPlay8Address());
    address->AddRef();
    // The size is in bytes with the terminator: nine characters and a null, two bytes each, make
    // 20.
    address->AddComponent(u"hostname", u"127.0.0.1", 20, DPNA_DATATYPE_STRING);
    const UInt32 port = server->Implementation().GetPort();
    address->AddComponent(u"port", &port, 4, DPNA_DATATYPE_DWORD);
    DPNHANDLE handle;
    client->Connect(nullptr, address, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &handle, 0);
    // The server's player id comes with CREATE_PLAYER, apart from the client's own completion
    // message, so both are awaited before anything is sent.
    PumpUntil([&] { return clientSide.connected && hostSide.created == 1; });
    if (!clientSide.connected) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<BYTE> body(64, 7);
    DPN_BUFFER_DESC buffer = {DWORD(body.size()), body.data()};
    for (auto _ : state) {
        clientSide.received = 0;
        for (int sent = 0; sent < kMessages;) {
            const int run = std::min(kRun, kMessages - sent);
            for (int i = 0; i < run; ++i)
                server->SendTo(hostSide.player, &buffer, 1, 0, nullptr, &handle, DPNSEND_NOLOOPBACK);
            sent += run;
            // The next run waits until this one has arrived, so at most 50 messages are
            // outstanding and the receive queue stays within its limit. received counts across the
            // runs of one pass, hence the comparison with sent.
            while (clientSide.received < sent)
                client->Implementation().Fire();
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    client->Close(0);
    server->Close(0);
    address->Release();
    device->Release();
    client->Release();
    server->Release();
}
BENCHMARK(BM_DirectPlay8SendTo1001Messages)->Unit(benchmark::kMillisecond);

// Polls without sleeping until a message comes, and takes ownership of it, so the caller frees it
// by dropping the pointer.
std::unique_ptr<CNetworkMessage> NextMessage(CMessageServer& server)
{
    for (;;)
        if (CNetworkMessage* m = server.GetNextMessage())
            return std::unique_ptr<CNetworkMessage>(m);
}

void BM_MessageServer1001Messages(benchmark::State& state)
{
    CMessageServer host, joiner;
    host.Host(0, 4, CString("Bench"), CString(""), 0, nullptr, nullptr);
    joiner.Join(0x7F000001, host.GetPort(), CString("p"), CString(""), 0, 0, nullptr);
    // The joiner's first message is addressed to it, so its To field gives the id the host sends
    // to. The host's own first message is then taken off before timing starts.
    const SInt32 id = NextMessage(joiner)->GetTo();
    NextMessage(host);
    const std::vector<UInt8> body(64, 7);
    for (auto _ : state) {
        for (int sent = 0; sent < kMessages;) {
            const int run = std::min(kRun, kMessages - sent);
            for (int i = 0; i < run; ++i)
                host.SendMessageTo(id, kNetSendNotToSelf, 1001, UInt32(body.size()), body.data());
            // A run is drained before the next begins, as in the DirectPlay benchmark, so both are
            // timed under the same pattern of sends.
            for (int i = 0; i < run; ++i)
                benchmark::DoNotOptimize(NextMessage(joiner));
            sent += run;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    joiner.Leave();
    host.Close();
}
BENCHMARK(BM_MessageServer1001Messages)->Unit(benchmark::kMillisecond);

} // namespace
