/*
 * Provides the DirectPlay 8 client and server on top of a message server for game traffic and a
 * discovery service for finding hosts. Each side runs on a timer: Fire takes queued network
 * messages for a short slice and turns the known types into DPNMSG structures for the program's
 * handler. Host queries and join requests can reach the server on network threads, which queue
 * their message and wait until the main thread has run the handler. The server's session record is
 * shared between those threads under its own lock, and received messages that the handler keeps
 * live on until ReturnBuffer. The adapters at the end own these objects.
 */
#include "Tevra/Source/DirectPlay/DirectPlay8.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/network/NetworkAddresses.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

namespace Tevra {

namespace {

constexpr double kReceiveInterval = 0.015;
constexpr double kEnumerateInterval = 1.0;
constexpr double kHandlerInterval = 0.25;
// The longest a receive round takes new messages, against 15 ms between rounds. The clock is read
// only between messages, so a slow handler can overrun the slice.
constexpr auto kReceiveSlice = std::chrono::milliseconds(3);
constexpr DWORD kMaxResponse = 32;
// In bytes: 255 UTF-16 units, which leaves the last unit of a 256-unit buffer for the terminator.
constexpr DWORD kHostnameMax = 510;
// Atomic because network threads read it when they begin to wait, while another thread may set it.
std::atomic<double> gWaitLimit{10.0};

// Reads four bytes in the machine's byte order. Missing data or a message too short counts as 0: a
// word at offset 4 needs at least 8 bytes.
UInt32 Word(const CNetworkMessage& m, size_t at)
{
    UInt32 v = 0;
    if (m.GetData() && m.GetLength() >= at + 4)
        std::memcpy(&v, static_cast<const UInt8*>(m.GetData()) + at, 4);
    return v;
}

std::u16string Wide(const CString& text)
{
    std::u16string s;
    for (UInt32 i = 0; i < text.GetLength(); ++i)
        s.push_back(text.GetCharAt(i));
    return s;
}

// Copies at most max - 1 units and terminates.
void CopyWide(char16_t* to, size_t max, const char16_t* from)
{
    // For a field of 64 units at most 63 are copied. The whole field is cleared first, so nothing
    // of a longer earlier text remains behind a shorter one.
    const size_t n = TvrWideLength(from, max - 1);
    std::fill(to, to + max, char16_t(0));
    if (n)
        std::memcpy(to, from, n * sizeof(char16_t));
}

// Only these two flags change how a message is sent. The priority flags are not translated; the
// server merely counts them in SendTo.
UInt32 SendMode(DWORD flags)
{
    return ((flags & DPNSEND_GUARANTEED) ? UInt32(kNetSendRegistered) : 0u) |
           ((flags & DPNSEND_NOLOOPBACK) ? UInt32(kNetSendNotToSelf) : 0u);
}

// Copies the numbers but lends the texts and data: the pointers lead into the record, so the
// description is good only while that record exists and stays unchanged. Empty data blocks are
// given as null.
void FillDescription(TvrSessionRecord& r, DPN_APPLICATION_DESC* d)
{
    std::memset(d, 0, sizeof *d);
    d->dwSize = sizeof *d;
    d->dwFlags = r.flags;
    d->guidInstance = r.instance;
    d->guidApplication = r.application;
    d->dwMaxPlayers = r.maxPlayers;
    d->dwCurrentPlayers = r.currentPlayers;
    d->pwszSessionName = reinterpret_cast<WCHAR*>(r.name);
    d->pwszPassword = reinterpret_cast<WCHAR*>(r.password);
    d->pvReservedData = r.reservedSize ? r.reserved : nullptr;
    d->dwReservedDataSize = r.reservedSize;
    d->pvApplicationReservedData = r.appReservedSize ? r.appReserved : nullptr;
    d->dwApplicationReservedDataSize = r.appReservedSize;
}

// Every host on the network reads the advertisement: it carries no password.
void AdvertisedBytes(const TvrSessionRecord& record, UInt8* out)
{
    // Works on a copy, so the host's own record keeps the password for GetApplicationDesc.
    TvrSessionRecord copy = record;
    std::fill(std::begin(copy.password), std::end(copy.password), char16_t(0));
    TvrSessionRecordToBytes(copy, false, out);
}

// Deletes the message unless the handler kept it.
void Finish(CNetworkMessage* m, bool kept, TvrKeptBuffers& buffers)
{
    if (kept)
        buffers.Keep(m);
    else
        delete m;
}

} // namespace

// --- message handler -------------------------------------------------------

TvrDirectPlayMsgHandler::~TvrDirectPlayMsgHandler()
{
    Remove();
    SetClosed(true);
}

void TvrDirectPlayMsgHandler::SetClosed(bool closed)
{
    // Waiting network threads end with a failure.
    std::lock_guard<std::mutex> held(fLock);
    fClosed = closed;
    if (!closed)
        return;
    // Pending entries live on the stacks of the waiting threads, so the list is emptied before the
    // lock is released and those threads return. An entry whose handler is already running is no
    // longer in the list and ends with its real result.
    for (Pending* p : fPending) {
        p->result = E_FAIL;
        p->state = 2;
    }
    fPending.clear();
    fDone.notify_all();
}

// The limit is shared by all handlers. A wait reads it once when it starts, so a change affects
// later waits only.
void TvrDirectPlayMsgHandler::SetWaitLimit(double seconds)
{
    gWaitLimit = seconds;
}

void TvrDirectPlayMsgHandler::SetHandler(PFNDPNMESSAGEHANDLER handler, void* context)
{
    fRoutine = handler;
    fContext = context;
    Install(kHandlerInterval, kHandlerInterval);
}

// Calls the program's handler directly, or, for a cross-thread message away from the main thread,
// queues it and waits for DeliverPending. A pending entry goes from state 0, queued, to 1, handler
// running, to 2, answered. A closed handler or a wait that runs out gives E_FAIL.
HRESULT TvrDirectPlayMsgHandler::Deliver(DWORD id, void* message, bool crossThread)
{
    // Without a handler the answer is 0, which callers read as DPN_OK.
    if (!crossThread || host::events::IsMainThread())
        return fRoutine ? fRoutine(fContext, id, message) : 0;
    // The entry and the message belong to this call, so it must not return while the main thread
    // may still use them.
    Pending p{id, message};
    std::unique_lock<std::mutex> held(fLock);
    if (fClosed)
        return E_FAIL;
    fPending.push_back(&p);
    const auto limit = std::chrono::duration<double>(gWaitLimit.load());
    // One notification wakes all waiting threads, so each one looks at the state of its own entry.
    if (!fDone.wait_for(held, limit, [&] { return p.state == 2; })) {
        // Not started yet, so the entry can be withdrawn and the handler never sees it.
        if (p.state == 0) {
            fPending.remove(&p);
            return E_FAIL;
        }
        // The handler is already running on this entry, so the wait goes on without a limit. With
        // the default of 10 seconds, a handler that starts after 9 and takes 3 still delivers its
        // result after 12.
        fDone.wait(held, [&] { return p.state == 2; });
    }
    return p.result;
}

bool TvrDirectPlayMsgHandler::HasPending()
{
    // The answer may be out of date once the lock is released; DeliverPending therefore checks
    // again.
    std::lock_guard<std::mutex> held(fLock);
    return !fPending.empty();
}

// Runs the handler for each queued entry until none is left. An entry leaves the list before its
// handler is called, so a nested call, made when the handler itself sends, goes on with the next
// entry and delivers none twice.
void TvrDirectPlayMsgHandler::DeliverPending()
{
    for (;;) {
        Pending* p;
        {
            std::lock_guard<std::mutex> held(fLock);
            if (fPending.empty())
                return;
            p = fPending.front();
            fPending.pop_front();
            // Set under the same lock that removes the entry, so a thread whose wait runs out
            // finds it either queued and untouched or already being handled.
            p->state = 1;
        }
        // Called without the lock, so the handler can take its time or call back in while other
        // threads queue their messages.
        const HRESULT result = fRoutine ? fRoutine(fContext, p->id, p->message) : 0;
        std::lock_guard<std::mutex> held(fLock);
        p->result = result;
        // The entry may vanish as soon as the lock is released, because its owner can then return.
        // Nothing may touch it after this block.
        p->state = 2;
        fDone.notify_all();
    }
}

TvrKeptBuffers::~TvrKeptBuffers()
{
    // Frees the messages that the program kept and did not return.
    for (CNetworkMessage* m : fKept)
        delete m;
}

bool TvrKeptBuffers::Return(DPNHANDLE handle)
{
    // The handle is the message's address. It is looked up before it is used as a pointer, so an
    // unknown handle is refused without reading memory through it.
    auto* m = reinterpret_cast<CNetworkMessage*>(handle);
    const auto found = fKept.find(m);
    if (found == fKept.end())
        return false;
    fKept.erase(found);
    delete m;
    return true;
}

// --- client ----------------------------------------------------------------

TvrDirectPlayClient::~TvrDirectPlayClient()
{
    Close();
}

HRESULT TvrDirectPlayClient::Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD)
{
    fHandler.SetHandler(handler, context);
    return DPN_OK;
}

HRESULT TvrDirectPlayClient::EnumHosts(void* userContext, DPNHANDLE* asyncHandle)
{
    // A second enumeration is refused as well, not only one started while connected.
    if (fState != kIdle)
        return DPNERR_ALREADYCONNECTED;
    if (fService.StartEnumeration(nullptr) != 0)
        return DPERR_UNAVAILABLE;
    fState = kEnumerating;
    fEnumContext = userContext;
    // Handles are fixed numbers, 2 for the enumeration and 1 for a connection attempt. That is
    // enough because the single state allows one operation at a time.
    if (asyncHandle)
        *asyncHandle = 2;
    Install(kEnumerateInterval, kEnumerateInterval);
    return DPNSUCCESS_PENDING;
}

// Stops the operation only while it is still in progress: once connected, handle 1 can no longer
// be cancelled and Close is needed. The handler is not told about the cancellation.
HRESULT TvrDirectPlayClient::CancelAsyncOperation(DPNHANDLE handle)
{
    if (handle == 1) {
        if (fState != kConnecting)
            return DPNERR_CANNOTCANCEL;
        Remove();
        fServer.Leave();
    } else if (handle == 2) {
        if (fState != kEnumerating)
            return DPNERR_CANNOTCANCEL;
        Remove();
        fService.StopEnumeration();
    } else {
        return DPNERR_INVALIDHANDLE;
    }
    fState = kIdle;
    return DPN_OK;
}

// Starts a join and returns at once; the outcome reaches the handler later as a connect-complete
// message. An address that is missing or cannot be resolved fails before anything changes, so a
// running enumeration continues in that case.
HRESULT TvrDirectPlayClient::Connect(const DPN_APPLICATION_DESC* description, IDirectPlay8Address* host,
                                     const void* userData, DWORD userDataSize, void* context,
                                     DPNHANDLE* asyncHandle)
{
    if (!host)
        return DP_E_INVALIDARG;
    if (fState == kConnecting || fState == kConnected)
        return DPNERR_ALREADYCONNECTED;
    char16_t name[kHostnameMax / 2 + 1] = {};
    DWORD size = kHostnameMax, type = 0;
    HRESULT r = host->GetComponentByName(u"hostname", name, &size, &type);
    if (r != DPN_OK)
        return r;
    UInt32 port = 0;
    // Set again, because the first query used the variable for the length of the host name.
    size = 4;
    r = host->GetComponentByName(u"port", &port, &size, &type);
    if (r != DPN_OK)
        return r;
    name[kHostnameMax / 2] = 0;
    const UInt32 address = ResolveIPv4Address(CString(reinterpret_cast<const UniChar*>(name)));
    if (address == 0)
        return DPERR_NONAMESERVERFOUND;
    if (fState == kEnumerating) {
        Remove();
        fService.StopEnumeration();
    }
    fState = kConnecting;
    // Drops the reply of an earlier attempt, which would otherwise be reported with this one.
    fJoinReply.size = 0;
    const CString password = description && description->pwszPassword
                                 ? CString(reinterpret_cast<const UniChar*>(description->pwszPassword))
                                 : CString();
    // The player name and flags come from SetClientInfo, so that call has to be made before
    // Connect for the host to see them.
    const SInt32 joined = fServer.Join(address, UInt16(port), CString(reinterpret_cast<const UniChar*>(fInfo.name)),
                                       password, fInfo.playerFlags, userData ? userDataSize : 0, userData);
    if (joined != 0) {
        // An enumeration that was stopped for this attempt does not resume; the program has to
        // start it again.
        fState = kIdle;
        return DPERR_CONNECTIONLOST;
    }
    fConnectContext = context;
    if (asyncHandle)
        *asyncHandle = 1;
    // The timer that reported hosts now polls for messages; Fire chooses between the two by the
    // state.
    Install(kReceiveInterval, kReceiveInterval);
    return DPNSUCCESS_PENDING;
}

// Each buffer goes to the host as a message of its own and is not joined with the others. If the
// second of three fails, the first has already been sent and the third is not tried. The handle is
// always 0, since no completion message follows.
HRESULT TvrDirectPlayClient::Send(const DPN_BUFFER_DESC* buffers, DWORD count, DPNHANDLE* asyncHandle, DWORD flags)
{
    if (asyncHandle)
        *asyncHandle = 0;
    if (count && !buffers)
        return DP_E_INVALIDARG;
    for (DWORD i = 0; i < count; ++i)
        if (fServer.SendMessageTo(kNetHostOnly, SendMode(flags), 1001, buffers[i].dwBufferSize,
                                  buffers[i].pBufferData) != 0)
            return DPNERR_NOCONNECTION;
    return DPN_OK;
}

// Changes the name or the data only if its flag is set, so an earlier value stays otherwise; the
// two flag words are replaced each time. Names are cut to 63 units and data to 32 bytes.
HRESULT TvrDirectPlayClient::SetClientInfo(const DPN_PLAYER_INFO* info)
{
    if (!info)
        return DP_E_INVALIDARG;
    fInfo.infoFlags = info->dwInfoFlags;
    fInfo.playerFlags = info->dwPlayerFlags;
    if (info->dwInfoFlags & DPNINFO_NAME)
        CopyWide(fInfo.name, 64, reinterpret_cast<const char16_t*>(info->pwszName));
    if (info->dwInfoFlags & DPNINFO_DATA) {
        fInfo.dataSize = info->pvData ? std::min<DWORD>(info->dwDataSize, 32) : 0;
        if (fInfo.dataSize)
            std::memcpy(fInfo.data, info->pvData, fInfo.dataSize);
    }
    return DPN_OK;
}

// Ends whatever is in progress without a message to the handler. Messages that the program has
// kept stay valid until it returns them or the client is destroyed.
HRESULT TvrDirectPlayClient::Close()
{
    Remove();
    if (fState == kEnumerating)
        fService.StopEnumeration();
    fServer.Leave();
    fConnectContext = nullptr;
    fState = kIdle;
    return DPN_OK;
}

HRESULT TvrDirectPlayClient::ReturnBuffer(DPNHANDLE handle)
{
    return fKept.Return(handle) ? DPN_OK : DPNERR_INVALIDHANDLE;
}

void TvrDirectPlayClient::Fire()
{
    if (fState == kEnumerating)
        ReportHosts();
    else if (fState == kConnecting || fState == kConnected)
        Receive();
}

// Reports the whole host list on each round, so the handler hears of the same host again about
// every second while the enumeration runs.
void TvrDirectPlayClient::ReportHosts()
{
    // Copied out first: the handler may stop the enumeration.
    struct Found {
        UInt32 address;
        UInt16 port;
        TvrSessionRecord record;
    };
    std::vector<Found> found;
    for (const NetHostRecord* h : fService.LockHostList()) {
        Found f{h->address, h->port, {}};
        // Entries whose data is not a session record are passed over.
        if (TvrSessionRecordFromBytes(NetHostCustomData(h), h->customLength, false, &f.record))
            found.push_back(f);
    }
    fService.UnlockHostList();
    for (Found& f : found) {
        // Checked for each host, because the handler may have cancelled or connected while it was
        // told about the one before.
        if (fState != kEnumerating)
            return;
        auto* sender = new ImpDirectPlay8Address;
        auto* device = new ImpDirectPlay8Address;
        // Held for the length of the callback. A handler that wants to keep an address must add
        // its own reference, since both are released right after it returns.
        sender->AddRef();
        device->AddRef();
        const CString dotted = FormatIPv4Address(f.address);
        std::u16string text = Wide(dotted);
        // The size is in bytes and includes the terminator: eight characters make 9 units, so 18
        // bytes.
        sender->AddComponent(u"hostname", text.c_str(), DWORD((text.size() + 1) * sizeof(char16_t)),
                             DPNA_DATATYPE_STRING);
        const UInt32 port = f.port;
        sender->AddComponent(u"port", &port, 4, DPNA_DATATYPE_DWORD);
        DPN_APPLICATION_DESC description;
        FillDescription(f.record, &description);
        DPNMSG_ENUM_HOSTS_RESPONSE m = {};
        m.dwSize = sizeof m;
        m.pAddressSender = sender;
        m.pAddressDevice = device;
        // The description and the data it points to are local to this round, so the handler has to
        // copy what it needs.
        m.pApplicationDescription = &description;
        m.pvResponseData = f.record.responseSize ? f.record.response : nullptr;
        m.dwResponseDataSize = f.record.responseSize;
        m.pvUserContext = fEnumContext;
        m.dwRoundTripLatencyMS = 0;
        fHandler.Deliver(DPN_MSGID_ENUM_HOSTS_RESPONSE, &m, false);
        sender->Release();
        device->Release();
    }
}

void TvrDirectPlayClient::Receive()
{
    const auto end = std::chrono::steady_clock::now() + kReceiveSlice;
    // The state is read again before each message, because the handler may have closed the
    // connection.
    while (std::chrono::steady_clock::now() < end && (fState == kConnecting || fState == kConnected)) {
        CNetworkMessage* m = fServer.GetNextMessage();
        if (!m)
            return;
        bool kept = false;
        switch (m->GetType()) {
        case kNetMessageJoinReply: {
            // The first word gives the reply's length, and the data follows. The length is cut to
            // the buffer and then to the bytes that really arrived: 100 announced in a message of
            // 24 bytes leaves at most 20. The reply is stored until the approval or refusal
            // arrives.
            fJoinReply.size = std::min<UInt32>(Word(*m, 0), kNetJoinReplyMax);
            const UInt32 available = m->GetLength() >= 4 ? m->GetLength() - 4 : 0;
            fJoinReply.size = std::min(fJoinReply.size, available);
            if (fJoinReply.size)
                std::memcpy(fJoinReply.data, static_cast<const UInt8*>(m->GetData()) + 4, fJoinReply.size);
            break;
        }
        case kNetMessageJoinApproved:
        case kNetMessageJoinDenied: {
            const bool approved = m->GetType() == kNetMessageJoinApproved;
            // Set before the handler is told, so it can already send from within the callback.
            fState = approved ? kConnected : kIdle;
            DPNMSG_CONNECT_COMPLETE c = {};
            c.dwSize = sizeof c;
            c.hAsyncOp = 0;
            c.pvUserContext = fConnectContext;
            c.hResultCode = approved ? DPN_OK : DPNERR_HOSTREJECTEDCONNECTION;
            c.pvApplicationReplyData = fJoinReply.size ? fJoinReply.data : nullptr;
            c.dwApplicationReplyDataSize = fJoinReply.size;
            // After a refusal the timer and the link are taken down before the callback, so a new
            // Connect made inside it is not undone afterwards.
            if (!approved) {
                Remove();
                fServer.Leave();
            }
            fHandler.Deliver(DPN_MSGID_CONNECT_COMPLETE, &c, false);
            break;
        }
        case kNetMessageGameTerminated: {
            fState = kIdle;
            Remove();
            DPNMSG_TERMINATE_SESSION t = {};
            t.dwSize = sizeof t;
            t.hResultCode = DPNERR_CONNECTIONLOST;
            fHandler.Deliver(DPN_MSGID_TERMINATE_SESSION, &t, false);
            fServer.Leave();
            break;
        }
        case kNetMessagePlayerLeft: {
            DPNMSG_DESTROY_PLAYER d = {};
            d.dwSize = sizeof d;
            d.dpnidPlayer = Word(*m, 0);
            // Reasons in the message count from 0 and those of DirectPlay from 1. A message
            // without a reason reads as 0 and is reported as 1.
            d.dwReason = Word(*m, 4) + 1;
            fHandler.Deliver(DPN_MSGID_DESTROY_PLAYER, &d, false);
            break;
        }
        case 1001: {
            DPNMSG_RECEIVE r = {};
            r.dwSize = sizeof r;
            r.dpnidSender = DPNID(m->GetFrom());
            r.pReceiveData = static_cast<BYTE*>(const_cast<void*>(m->GetData()));
            r.dwReceiveDataSize = m->GetLength();
            // The message's address serves as the handle. A handler that answers with
            // DPNSUCCESS_PENDING keeps the message, and its data stays valid until ReturnBuffer
            // gets this handle.
            r.hBufferHandle = reinterpret_cast<DPNHANDLE>(m);
            kept = fHandler.Deliver(DPN_MSGID_RECEIVE, &r, false) == DPNSUCCESS_PENDING;
            break;
        }
        default:
            break;
        }
        // Comes after the callback, because the data handed to the handler lies inside the
        // message.
        Finish(m, kept, fKept);
    }
}

// --- server ----------------------------------------------------------------

TvrDirectPlayServer::~TvrDirectPlayServer()
{
    Remove();
    // Releases network threads that wait for an answer before the services that use them are
    // stopped.
    fHandler.SetClosed(true);
    fService.Stop();
    fServer.EndHost();
}

HRESULT TvrDirectPlayServer::Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD)
{
    fHandler.SetHandler(handler, context);
    return DPN_OK;
}

HRESULT TvrDirectPlayServer::GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size)
{
    if (!size)
        return DP_E_INVALIDARG;
    // The needed size is written in each case from here on, so a call with a null description
    // serves to ask for it.
    const DWORD given = *size;
    *size = sizeof(DPN_APPLICATION_DESC);
    if (!description)
        return DPN_OK;
    if (given < sizeof(DPN_APPLICATION_DESC))
        return DPNERR_BUFFERTOOSMALL;
    std::lock_guard<std::mutex> held(fRecordLock);
    FillDescription(fRecord, description);
    return DPN_OK;
}

HRESULT TvrDirectPlayServer::GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size)
{
    const auto found = fPlayers.find(player);
    // The server's own player is treated as unknown here, although it has an entry in the table.
    if (player == fOwnId || found == fPlayers.end())
        return DPNERR_INVALIDPLAYER;
    if (!size)
        return DP_E_INVALIDARG;
    const DWORD given = *size;
    *size = sizeof(DPN_PLAYER_INFO);
    if (!info)
        return DPN_OK;
    if (given < sizeof(DPN_PLAYER_INFO))
        return DPNERR_BUFFERTOOSMALL;
    std::memset(info, 0, sizeof *info);
    info->dwSize = sizeof *info;
    info->dwInfoFlags = DPNINFO_NAME | DPNINFO_DATA;
    // Points into the player's record, so it is valid only until that player leaves.
    info->pwszName = reinterpret_cast<WCHAR*>(found->second.name.data());
    return DPN_OK;
}

// Opens the game, then advertises it, and starts polling only when both have succeeded. Only the
// first device address is used, and it must name a port. Names, passwords and data blocks that are
// too long are cut to the size of the record.
HRESULT TvrDirectPlayServer::Host(const DPN_APPLICATION_DESC* description, IDirectPlay8Address** devices,
                                  DWORD count)
{
    if (!description || !devices || count == 0 || !devices[0])
        return DP_E_INVALIDARG;
    UInt32 port = 0;
    DWORD size = 4, type = 0;
    const HRESULT r = devices[0]->GetComponentByName(u"port", &port, &size, &type);
    if (r != DPN_OK)
        return r;
    TvrSessionRecord record;
    record.flags = description->dwFlags;
    record.application = description->guidApplication;
    record.maxPlayers = description->dwMaxPlayers;
    record.currentPlayers = 0;
    CopyWide(record.name, 64, reinterpret_cast<const char16_t*>(description->pwszSessionName));
    CopyWide(record.password, 32, reinterpret_cast<const char16_t*>(description->pwszPassword));
    record.appReservedSize =
        description->pvApplicationReservedData ? std::min<DWORD>(description->dwApplicationReservedDataSize, 32) : 0;
    if (record.appReservedSize)
        std::memcpy(record.appReserved, description->pvApplicationReservedData, record.appReservedSize);
    record.reservedSize = description->pvReservedData ? std::min<DWORD>(description->dwReservedDataSize, 32) : 0;
    if (record.reservedSize)
        std::memcpy(record.reserved, description->pvReservedData, record.reservedSize);
    const CString name(reinterpret_cast<const UniChar*>(record.name));
    const CString password(reinterpret_cast<const UniChar*>(record.password));

    // Undoes an earlier Close. It has to come before the game opens, since a join request may
    // arrive at once and would be refused by a closed handler.
    fHandler.SetClosed(false);
    // The game first, so that a port of 0 (any) is known before it is advertised.
    if (fServer.Host(UInt16(port), SInt32(record.maxPlayers), name, password, 0, &TvrDirectPlayServer::Join, this) !=
        0)
        return DPERR_CANNOTCREATESERVER;
    fPort = fServer.GetPort();
    record.instance = {};
    // Address and real port together form the instance id, so both must be known before the record
    // is turned into bytes.
    record.instance.Data1 = GetLocalIPv4Address();
    record.instance.Data2 = fPort;
    UInt8 bytes[kTvrSessionRecordSize];
    {
        // The lock covers only the copy and is released before the service starts, because Query
        // takes the same lock.
        std::lock_guard<std::mutex> held(fRecordLock);
        fRecord = record;
        AdvertisedBytes(fRecord, bytes);
    }
    UInt8 application[16];
    std::memcpy(application, &record.application, 16);
    if (fService.Host(0, fPort, application, name, &TvrDirectPlayServer::Query, this, kTvrSessionRecordSize, bytes) !=
        0) {
        // A game that cannot be advertised is closed again, so a failed call leaves no open port
        // behind.
        fServer.EndHost();
        fPort = 0;
        return DPERR_CANNOTCREATESERVER;
    }
    Install(kReceiveInterval, kReceiveInterval);
    return DPN_OK;
}

// Writes the current record into the answer to a host query, after giving the program the chance
// to supply its own response data. A buffer too short for the record is left as it is.
void TvrDirectPlayServer::Query(void* context, UInt32 length, UInt8* custom)
{
    auto* self = static_cast<TvrDirectPlayServer*>(context);
    if (length < kTvrSessionRecordSize)
        return;
    // During a send the main thread may be unable to run the handler, so the handler is not asked.
    // The answer then repeats the last response, with a fresh player count.
    if (!self->fSending) {
        UInt8 response[kMaxResponse] = {};
        DPNMSG_ENUM_HOSTS_QUERY q = {};
        q.dwSize = sizeof q;
        q.dwMaxResponseDataSize = kMaxResponse;
        // Called without the record lock: the main thread may need that lock in
        // GetApplicationDesc, and could then never get to this message.
        const HRESULT r = self->fHandler.Deliver(DPN_MSGID_ENUM_HOSTS_QUERY, &q, true);
        if (r == DPN_OK && q.pvResponseData) {
            if (q.dwResponseDataSize < kMaxResponse) {
                std::memcpy(response, q.pvResponseData, q.dwResponseDataSize);
                std::lock_guard<std::mutex> held(self->fRecordLock);
                self->fRecord.responseSize = q.dwResponseDataSize;
                std::memset(self->fRecord.response, 0, kMaxResponse);
                std::memcpy(self->fRecord.response, response, q.dwResponseDataSize);
            }
            // The response belongs to the program, which may free it on this message, so it is
            // copied first.
            DPNMSG_RETURN_BUFFER b = {};
            b.dwSize = sizeof b;
            b.pvBuffer = q.pvResponseData;
            b.pvUserContext = q.pvResponseContext;
            self->fHandler.Deliver(DPN_MSGID_RETURN_BUFFER, &b, true);
        }
    }
    std::lock_guard<std::mutex> held(self->fRecordLock);
    // A separate count is used here, so this thread does not read the player table that the main
    // thread changes.
    self->fRecord.currentPlayers = self->fPlayerCount;
    AdvertisedBytes(self->fRecord, custom);
}

// Asks the program whether a player may join. Only an answer of DPN_OK admits the player, so a
// closed handler or a wait that runs out refuses the join. Reply data is passed on for a refusal
// too.
bool TvrDirectPlayServer::Join(void* context, UInt32 length, const void* custom, NetJoinReply* reply)
{
    auto* self = static_cast<TvrDirectPlayServer*>(context);
    // The main thread is inside SendTo and may not get to the handler, so the join is refused and
    // not left waiting.
    if (self->fSending)
        return false;
    DPNMSG_INDICATE_CONNECT c = {};
    c.dwSize = sizeof c;
    c.pvUserConnectData = const_cast<void*>(custom);
    c.dwUserConnectDataSize = custom ? length : 0;
    self->fInCallback = true;
    const HRESULT r = self->fHandler.Deliver(DPN_MSGID_INDICATE_CONNECT, &c, true);
    self->fInCallback = false;
    if (c.pvReplyData) {
        // Longer replies are cut. The data is copied before the message below tells the program
        // that it may have its buffer back.
        const UInt32 n = std::min<UInt32>(c.dwReplyDataSize, kNetJoinReplyMax);
        reply->count = SInt32(n);
        std::memcpy(reply->data, c.pvReplyData, n);
        DPNMSG_RETURN_BUFFER b = {};
        b.dwSize = sizeof b;
        b.pvBuffer = c.pvReplyData;
        b.pvUserContext = c.pvReplyContext;
        self->fHandler.Deliver(DPN_MSGID_RETURN_BUFFER, &b, true);
    }
    return r == DPN_OK;
}

// Sends each buffer as a separate message to one player, or to all for id 0, and keeps that
// player's statistics. It stops at the first failure; earlier buffers have gone out by then.
HRESULT TvrDirectPlayServer::SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD count, DPNHANDLE* asyncHandle,
                                    DWORD flags)
{
    if (asyncHandle)
        *asyncHandle = 0;
    if (count && !buffers)
        return DP_E_INVALIDARG;
    // Set before the waiting messages are delivered: requests already queued get their answer now,
    // and later ones are dealt with without the handler.
    fSending = true;
    // A network thread waiting on the handler would otherwise wait on this send.
    fHandler.DeliverPending();
    HRESULT result = DPN_OK;
    // Sending to all finds no single record, so such messages appear in no player's statistics.
    const auto found = player == 0 ? fPlayers.end() : fPlayers.find(player);
    for (DWORD i = 0; i < count; ++i) {
        if (fServer.SendMessageTo(player == 0 ? kNetAllPlayers : SInt32(player), SendMode(flags), 1001,
                                  buffers[i].dwBufferSize, buffers[i].pBufferData) != 0) {
            result = DPNERR_NOCONNECTION;
            // Leaves only the loop, so that the flag below is cleared on failure too; otherwise
            // later joins would still be refused.
            break;
        }
        if (found == fPlayers.end())
            continue;
        DPN_CONNECTION_INFO& info = found->second.info;
        if (flags & DPNSEND_GUARANTEED) {
            info.dwBytesSentGuaranteed += buffers[i].dwBufferSize;
            ++info.dwPacketsSentGuaranteed;
        } else {
            info.dwBytesSentNonGuaranteed += buffers[i].dwBufferSize;
            ++info.dwPacketsSentNonGuaranteed;
        }
        if (flags & DPNSEND_PRIORITY_HIGH)
            ++info.dwMessagesTransmittedHighPriority;
        else if (flags & DPNSEND_PRIORITY_LOW)
            ++info.dwMessagesTransmittedLowPriority;
        else
            ++info.dwMessagesTransmittedNormalPriority;
    }
    fSending = false;
    return result;
}

// Stops network activity first, then tells the handler about each remaining player and finally
// about the end of the session.
HRESULT TvrDirectPlayServer::Close()
{
    Remove();
    fHandler.SetClosed(true);
    fService.Stop();
    fServer.EndHost();
    fPort = 0;
    while (!fPlayers.empty()) {
        const DPNID id = fPlayers.begin()->first;
        DPNMSG_DESTROY_PLAYER d = {};
        d.dwSize = sizeof d;
        d.dpnidPlayer = id;
        d.dwReason = 3;
        // Still reaches the handler although it is closed, because closing affects only messages
        // that wait across threads. The entry is erased after the call, so the handler can still
        // look the player up.
        fHandler.Deliver(DPN_MSGID_DESTROY_PLAYER, &d, false);
        fPlayers.erase(id);
    }
    fPlayerCount = 0;
    DPNMSG_TERMINATE_SESSION t = {};
    t.dwSize = sizeof t;
    t.hResultCode = DPNERR_HOSTTERMINATEDSESSION;
    fHandler.Deliver(DPN_MSGID_TERMINATE_SESSION, &t, false);
    // This value means that no own player is known; the next player to join a new game takes that
    // place.
    fOwnId = DPNID(-2);
    return DPN_OK;
}

// Only asks the message server to remove the player. The entry in the table stays until the
// player-left message comes through Receive.
HRESULT TvrDirectPlayServer::DestroyClient(DPNID player)
{
    fServer.RemovePlayer(SInt32(player));
    return DPN_OK;
}

HRESULT TvrDirectPlayServer::ReturnBuffer(DPNHANDLE handle)
{
    return fKept.Return(handle) ? DPN_OK : DPNERR_INVALIDHANDLE;
}

// The caller has to fill in dwSize beforehand. The numbers are copied, so later traffic does not
// change them.
HRESULT TvrDirectPlayServer::GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO* info)
{
    if (!info || info->dwSize != sizeof(DPN_CONNECTION_INFO))
        return DP_E_INVALIDARG;
    const auto found = fPlayers.find(player);
    if (found == fPlayers.end())
        return DPNERR_INVALIDPLAYER;
    *info = found->second.info;
    return DPN_OK;
}

void TvrDirectPlayServer::Fire()
{
    Receive();
}

void TvrDirectPlayServer::Receive()
{
    const auto end = std::chrono::steady_clock::now() + kReceiveSlice;
    // The handler may end the game during a callback, so the hosting state is checked before each
    // message.
    while (std::chrono::steady_clock::now() < end && fServer.GetState() == CMessageServer::kHosting) {
        CNetworkMessage* m = fServer.GetNextMessage();
        if (!m)
            return;
        bool kept = false;
        switch (m->GetType()) {
        case kNetMessagePlayerJoined: {
            const DPNID id = Word(*m, 0);
            NetPlayerInfo who;
            fServer.GetPlayerInfo(SInt32(id), who);
            // The entry is complete before the handler hears of the player, so the handler can ask
            // for the player's name at once. An id used before starts again with counters at zero.
            Player& p = fPlayers[id];
            p.id = id;
            p.name = who.name.IsEmpty() ? std::u16string(u"Unknown Client") : Wide(who.name);
            p.address = Wide(who.address);
            p.info = {};
            p.info.dwSize = sizeof p.info;
            fPlayerCount = UInt32(fPlayers.size());
            // The first player to join is taken to be the server's own, which GetClientInfo then
            // hides.
            if (fOwnId == DPNID(-2))
                fOwnId = id;
            DPNMSG_CREATE_PLAYER c = {};
            c.dwSize = sizeof c;
            c.dpnidPlayer = id;
            fHandler.Deliver(DPN_MSGID_CREATE_PLAYER, &c, false);
            break;
        }
        case kNetMessagePlayerLeft: {
            const DPNID id = Word(*m, 0);
            DPNMSG_DESTROY_PLAYER d = {};
            d.dwSize = sizeof d;
            d.dpnidPlayer = id;
            d.dwReason = Word(*m, 4) + 1;
            fHandler.Deliver(DPN_MSGID_DESTROY_PLAYER, &d, false);
            // Erased only after the callback, so the handler can still read the name and
            // statistics of the leaving player.
            fPlayers.erase(id);
            fPlayerCount = UInt32(fPlayers.size());
            break;
        }
        case kNetMessageGameTerminated: {
            DPNMSG_TERMINATE_SESSION t = {};
            t.dwSize = sizeof t;
            t.hResultCode = DPNERR_CONNECTIONLOST;
            fHandler.Deliver(DPN_MSGID_TERMINATE_SESSION, &t, false);
            break;
        }
        case 1001: {
            DPNMSG_RECEIVE r = {};
            r.dwSize = sizeof r;
            r.dpnidSender = DPNID(m->GetFrom());
            r.pReceiveData = static_cast<BYTE*>(const_cast<void*>(m->GetData()));
            r.dwReceiveDataSize = m->GetLength();
            r.hBufferHandle = reinterpret_cast<DPNHANDLE>(m);
            // Counted only on a record that exists: ids from the wire make none.
            const auto found = fPlayers.find(r.dpnidSender);
            if (found != fPlayers.end()) {
                found->second.info.dwBytesReceivedGuaranteed += m->GetLength();
                ++found->second.info.dwPacketsReceivedGuaranteed;
                ++found->second.info.dwMessagesReceived;
            }
            kept = fHandler.Deliver(DPN_MSGID_RECEIVE, &r, false) == DPNSUCCESS_PENDING;
            break;
        }
        default:
            break;
        }
        Finish(m, kept, fKept);
    }
}

// --- adapters --------------------------------------------------------------

ImpDirectPlay8Client::ImpDirectPlay8Client() : fImp(new TvrDirectPlayClient) {}

// The adapter owns its implementation, whose destructor closes the connection and frees kept
// messages.
ImpDirectPlay8Client::~ImpDirectPlay8Client()
{
    delete fImp;
}

HRESULT ImpDirectPlay8Client::QueryInterface(REFIID, void** out)
{
    if (out)
        *out = nullptr;
    return DP_E_NOTIMPL;
}

ImpDirectPlay8Server::ImpDirectPlay8Server() : fImp(new TvrDirectPlayServer) {}

ImpDirectPlay8Server::~ImpDirectPlay8Server()
{
    delete fImp;
}

HRESULT ImpDirectPlay8Server::QueryInterface(REFIID, void** out)
{
    if (out)
        *out = nullptr;
    return DP_E_NOTIMPL;
}

// Both figures are always 0 because no send queue is tracked here, so a program that slows down by
// queue length never does so.
HRESULT ImpDirectPlay8Server::GetSendQueueInfo(DPNID, DWORD* messages, DWORD* bytes, DWORD)
{
    if (messages)
        *messages = 0;
    if (bytes)
        *bytes = 0;
    return DPN_OK;
}

} // namespace Tevra
