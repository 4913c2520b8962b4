/*
 * Wraps one session-library game per CMessageServer and adds two things shared by the whole
 * process: a registry that leads from a hosted game to its join handler, and one trace. Host
 * enters the game in the registry, ScreenJoin looks it up for each join request, and Close or the
 * destructor takes it out. Messages pass straight to and from the library, with a trace entry for
 * each successful send and each message received.
 */
#include "platform/foundation/network/CMessageServer.h"

#include "platform/foundation/network/CDataDump.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/system/Clock.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace ns = host::netsession;

namespace {

// The 33rd game hosted at one time finds no free entry. It still runs, but ScreenJoin then decides
// on the password alone.
constexpr size_t kRegistrySize = 32;

// An entry counts as free while its game is null.
struct HostEntry {
    CMessageServer* server = nullptr;
    ns::Game* game = nullptr;
    NetJoinHandler handler = nullptr;
    void* context = nullptr;
};

std::mutex gLock; // the registry, the shared trace and its users
std::array<HostEntry, kRegistrySize> gRegistry;
bool gSessionReady = false;

// One trace for every server of the process (a second open would truncate it),
// open while any server lives.
int gTraceUsers = 0;
// Allocated once and not deleted, so a server destroyed late in process exit still has a valid
// trace to close.
CDataDump& SharedTrace()
{
    static CDataDump* trace = new CDataDump(CString());
    return *trace;
}

// memcpy rather than a pointer cast, because p + at need not be aligned for a 32-bit read. The
// bytes are taken in the machine's own order.
UInt32 Word(const uint8_t* p, size_t at)
{
    UInt32 v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// Wraps to fit the "%d" in the trace lines: a count past 2147483647 milliseconds is printed as a
// negative number.
SInt32 Clock()
{
    return SInt32(UInt32(GetMilliseconds()));
}

// Runs on the session's thread for every join request of a hosted game.
bool ScreenJoin(ns::Game* game, const uint8_t* request, uint32_t requestLength, uint8_t* response)
{
    uint8_t info[ns::kGameInfoSize];
    if (!ns::GetGameInfo(game, info))
        return false;
    // Exactly, letter case included.
    const uint8_t* given = request + ns::kJoinPasswordAt;
    const uint8_t* expected = info + ns::kGameInfoPasswordAt;
    // Both passwords start with a length byte. Comparing it first means memcmp sees equal lengths
    // only: "Secret" (6) against "Secret!" (7) fails at once, and two empty passwords match with
    // no bytes compared.
    if (given[0] != expected[0] || std::memcmp(given + 1, expected + 1, given[0]) != 0)
        return false;
    // Copied out so that the handler runs without gLock. The mutex is not recursive, so a handler
    // that created or closed a server on this thread would otherwise deadlock.
    HostEntry entry;
    {
        std::lock_guard<std::mutex> held(gLock);
        for (const HostEntry& e : gRegistry)
            if (e.game == game)
                entry = e;
    }
    // Without a registered handler the matching password is enough to be admitted.
    if (!entry.server || !entry.handler)
        return true;
    NetJoinReply reply;
    // Clears the whole record, so a handler that sets only the count sends zeros and not leftover
    // stack bytes.
    std::memset(&reply, 0, sizeof reply);
    const UInt32 customLength = Word(request, ns::kJoinCustomLengthAt);
    const bool admit = entry.handler(entry.context, customLength,
                                     customLength ? request + ns::kJoinCustomAt : nullptr, &reply);
    (void)requestLength; // the session checked the custom data against it
    // The count is passed on as the handler set it, while the data is capped: 2000 sends the
    // number 2000 and 1280 bytes, -5 writes the count alone, and 0 leaves the response untouched.
    // This happens whether or not the player is admitted.
    if (reply.count != 0) {
        std::memcpy(response + ns::kMessageHeaderSize, &reply.count, 4);
        if (reply.count > 0)
            std::memcpy(response + ns::kMessageHeaderSize + 4, reply.data,
                        std::min<UInt32>(UInt32(reply.count), kNetJoinReplyMax));
    }
    return (UInt8(admit) & 0xFF) != 0;
}

// A length byte can express at most 255, so longer text is cut: 300 bytes become 255. The limit
// counts bytes, not characters.
std::string Pascal255(const CString& text)
{
    std::string s = text.GetStdString();
    if (s.size() > 255)
        s.resize(255);
    return s;
}

} // namespace

CMessageServer::CMessageServer() : fTrace(SharedTrace())
{
    std::lock_guard<std::mutex> held(gLock);
    // One screen serves every hosted game, so the first server installs it, before this class can
    // host anything.
    if (!gSessionReady) {
        ns::SetJoinScreen(&ScreenJoin);
        gSessionReady = true;
    }
    // The log file is looked for only at this moment. One created while servers live goes
    // unnoticed until the last of them is gone and a new one is made.
    if (gTraceUsers++ == 0)
        fTrace.Open(CString("CMessageServer.log"));
}

CMessageServer::~CMessageServer()
{
    std::lock_guard<std::mutex> held(gLock);
    // Otherwise a later join request could call the handler with a context whose owner no longer
    // exists.
    for (HostEntry& e : gRegistry)
        if (e.server == this)
            e = HostEntry{};
    if (--gTraceUsers == 0)
        fTrace.Close();
}

SInt32 CMessageServer::Host(UInt16 port, SInt32 maxPlayers, const CString& gameName, const CString& password,
                            UInt32 playerType, NetJoinHandler handler, void* context)
{
    const std::string name = Pascal255(gameName);
    ns::Game* game = nullptr;
    const SInt32 status = ns::HostGame(&game, port, maxPlayers, name, Pascal255(password), name, playerType);
    if (status != 0)
        return status;
    {
        std::lock_guard<std::mutex> held(gLock);
        for (HostEntry& e : gRegistry)
            if (!e.game) {
                e = HostEntry{this, game, handler, context};
                break;
            }
    }
    fGame = game;
    fJoinHandler = handler;
    fJoinContext = context;
    fState = kHosting;
    return 0;
}

SInt32 CMessageServer::Join(UInt32 address, UInt16 port, const CString& playerName, const CString& password,
                            UInt32 playerType, UInt32 customLength, const void* custom)
{
    const std::string text = FormatIPAddress(address).GetStdString();
    ns::Game* game = nullptr;
    const SInt32 status =
        ns::JoinGame(&game, text, port, Pascal255(playerName), Pascal255(password), playerType, custom, customLength);
    if (status == ns::kSessionBadAddress)
        return kNetBadAddressErr;
    // Success does not yet mean admission. The host's verdict arrives later through GetNextMessage
    // as an approved or denied message, so the state is already kJoined while it is pending. On
    // failure the server keeps its previous game and state.
    if (status == 0) {
        fGame = game;
        fState = kJoined;
    }
    return status;
}

void CMessageServer::Leave()
{
    if (fState == kJoined)
        ns::DisposeGame(fGame, false);
    fGame = nullptr;
    fState = kIdle;
}

void CMessageServer::Close()
{
    if (fGame) {
        {
            // Unregistering comes first, so a join request that arrives during disposal no longer
            // reaches the owner's handler. The lock is released before DisposeGame, which
            // therefore does not hold up other servers' requests.
            std::lock_guard<std::mutex> held(gLock);
            for (HostEntry& e : gRegistry)
                if (e.game == fGame)
                    e = HostEntry{};
        }
        ns::DisposeGame(fGame, true);
    }
    fGame = nullptr;
    fState = kIdle;
}

SInt32 CMessageServer::SendMessageTo(SInt32 to, UInt32 flags, SInt32 type, UInt32 length, const void* body)
{
    if (!fGame)
        return kNetNoGameErr;
    // The self flag has the opposite sense in the library: flags 0 become kSendNormal with
    // kSendSelf, 2 becomes kSendNormal alone, and 3 becomes kSendRegistered alone.
    UInt32 sessionFlags = (flags & kNetSendRegistered) ? ns::kSendRegistered : ns::kSendNormal;
    if (!(flags & kNetSendNotToSelf))
        sessionFlags |= ns::kSendSelf;
    const SInt32 status = ns::SendMessage(fGame, to, type, body, length, sessionFlags);
    if (status != 0)
        return status;
    // A failed send has already returned, which is why the result is printed as a constant 0.
    if (fTrace.IsOpen()) {
        fTrace.Printf("* %d, SendMessageTo(%d) [%d->%d]", Clock(), type, ns::MyPlayerId(fGame), to);
        fTrace.Printf("* Sent %d bytes, flags %d, result %d", SInt32(length), SInt32(flags), 0);
        fTrace.HexDump(length, body, '>', false);
        fTrace.Printf("%s", "");
    }
    return 0;
}

CNetworkMessage* CMessageServer::GetNextMessage()
{
    if (!fGame)
        return nullptr;
    for (;;) {
        uint8_t* raw = ns::ReceiveMessage(fGame);
        if (!raw)
            return nullptr;
        auto record = std::make_unique<CNSpMessage>(fGame, raw, true);
        // Skipping loops on instead of returning null, because callers take null to mean that
        // nothing is waiting. The unique_ptr deletes the skipped record.
        if (record->GetType() == kNetMessageInternal) {
            if (fTrace.IsOpen()) {
                // An internal message is dumped whole, header included, with the length taken from
                // that header. Delivered messages below show only their body.
                const UInt32 total = Word(raw, ns::kMessageLengthAt);
                fTrace.Printf("* %d, Got Internal Message(%d) [%d->%d]", Clock(), SInt32(Word(raw, ns::kMessageCodeAt)),
                              record->GetFrom(), record->GetTo());
                fTrace.Printf("* Read %d bytes", SInt32(total));
                fTrace.HexDump(total, raw, '<', false);
                fTrace.Printf("%s", "");
            }
            continue;
        }
        if (fTrace.IsOpen()) {
            fTrace.Printf("* %d, GetNextMessage(%d) [%d->%d]", Clock(), record->GetType(), record->GetFrom(),
                          record->GetTo());
            fTrace.Printf("* Read %d bytes", SInt32(record->GetLength()));
            fTrace.HexDump(record->GetLength(), record->GetData(), '<', false);
            fTrace.Printf("%s", "");
        }
        return record.release();
    }
}

SInt32 CMessageServer::RemovePlayer(SInt32 player)
{
    return fGame ? ns::RemovePlayer(fGame, player) : kNetNoGameErr;
}

void CMessageServer::GetPlayerInfo(SInt32 player, NetPlayerInfo& info)
{
    ns::PlayerRecord record;
    // For an unknown player info stays as the caller left it. An empty address likewise leaves
    // info.address alone.
    if (!ns::GetPlayerInfo(fGame, player, &record))
        return;
    info.id = record.id;
    info.type = record.type;
    info.name = CString(record.name.c_str());
    if (!record.address.empty())
        info.address = CString(record.address.c_str());
}
