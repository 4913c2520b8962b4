/*
 * Provides the DirectPlay 4 calls on top of a session library: fServer carries the game's
 * messages, while fService advertises a hosted session and finds others. The host owns the player
 * table. CreatePlayer and DestroyPlayer send it a request and pump events until the answer
 * arrives; the host changes its table and sends the result to the peers. Incoming messages are
 * taken by the periodic Fire and sorted by Handle, which updates fPlayers, sets the flags the
 * waiting calls look at, and fills fQueue for Receive. Open must therefore have installed the
 * periodic task before a call can wait for an answer.
 */
#include "Tevra/Source/DirectPlay/DirectPlay4.h"

#include "Pellum/CHEvent.h"
#include "host/netsession/NetSession.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>

const GUID DPSPGUID_TCPIP = {0x36E95EE0, 0x8577, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0x53, 0x4E, 0x82}};

namespace Tevra {

namespace {

// The ids come in pairs: the plain one means UTF-16 strings, the one ending in A means byte
// strings.
const GUID kIDirectPlay2 = {0x2B74F7C0, 0x9154, 0x11CF, {0xA9, 0xCD, 0x00, 0xAA, 0x00, 0x68, 0x86, 0xE3}};
const GUID kIDirectPlay2A = {0x9D460580, 0xA822, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0x53, 0x4E, 0x82}};
const GUID kIDirectPlay3 = {0x133EFE40, 0x32DC, 0x11D0, {0x9C, 0xFB, 0x00, 0xA0, 0xC9, 0x0A, 0x43, 0xCB}};
const GUID kIDirectPlay3A = {0x133EFE41, 0x32DC, 0x11D0, {0x9C, 0xFB, 0x00, 0xA0, 0xC9, 0x0A, 0x43, 0xCB}};
const GUID kIDirectPlay4 = {0x0AB1C530, 0x4745, 0x11D1, {0xA7, 0xA1, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kIDirectPlay4A = {0x0AB1C531, 0x4745, 0x11D1, {0xA7, 0xA1, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};

// Fire runs every 15 ms and works for about 3 ms at most, so message handling takes roughly a
// fifth of the time even under heavy traffic.
constexpr double kReceiveInterval = 0.015;
constexpr auto kReceiveSlice = std::chrono::milliseconds(3);
constexpr UInt16 kDefaultPort = 2302;
// Sent in place of a player id when the session is full, so it must never be given to a player.
constexpr DPID kRefused = 0xFFFFFFFF;
constexpr size_t kNameUnits = 64;
// In seconds and shared by all objects, so a change through SetWaitLimit affects every later wait.
double gWaitLimit = 30.0;

// flags and a name; network id, player id, flags, a zero word and a name.
static_assert(4 + kNameUnits * 2 == kDPCreateRequestSize);
// These sizes are the wire format: a create request is 4 + 128 = 132 bytes and a table record 16 +
// 128 = 144.
static_assert(4 * 4 + kNameUnits * 2 == kDPPlayerRecordSize);

// Message types of this layer. kTable is big-endian, including its names; the others carry
// little-endian words. Both sides must keep to this, so a change in one writer needs the same
// change in Handle.
enum : SInt32 { kData = 1002, kCreate = 1003, kTable = 1004, kDestroy = 1005, kDestroyed = 1006 };

// Reads byte by byte, so neither alignment nor the machine's byte order matters. The caller must
// have checked that four bytes are there.
UInt32 LoadLE(const UInt8* p)
{
    return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24;
}

UInt32 LoadBE(const UInt8* p)
{
    return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
}

void StoreLE(std::vector<UInt8>& out, UInt32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(UInt8(v >> (8 * i)));
}

// Highest byte first: 0x01020304 is appended as 01 02 03 04, where StoreLE would append 04 03 02
// 01.
void StoreBE(std::vector<UInt8>& out, UInt32 v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(UInt8(v >> (8 * i)));
}

// A name of 64 units, cut at the first terminator.
std::u16string NameFrom(const UInt8* p, bool big)
{
    std::u16string s;
    for (size_t i = 0; i < kNameUnits; ++i) {
        const char16_t u = big ? char16_t(p[2 * i] << 8 | p[2 * i + 1]) : char16_t(p[2 * i + 1] << 8 | p[2 * i]);
        if (!u)
            break;
        s.push_back(u);
    }
    return s;
}

// Writes 128 bytes whatever the length, padding with zeros. The last unit is always zero, so a
// name of 70 units arrives as its first 63.
void StoreName(std::vector<UInt8>& out, const std::u16string& name, bool big)
{
    for (size_t i = 0; i < kNameUnits; ++i) {
        const char16_t u = i + 1 < kNameUnits && i < name.size() ? name[i] : 0;
        out.push_back(UInt8(big ? u >> 8 : u));
        out.push_back(UInt8(big ? u : u >> 8));
    }
}

std::u16string Wide(const CString& text)
{
    std::u16string s;
    for (UInt32 i = 0; i < text.GetLength(); ++i)
        s.push_back(text.GetCharAt(i));
    return s;
}

// Clears the whole field first, so that no leftover text travels in a session record, and copies
// at most max - 1 units to keep a terminator.
void CopyWide(char16_t* to, size_t max, const std::u16string& from)
{
    std::fill(to, to + max, char16_t(0));
    std::copy_n(from.begin(), std::min(from.size(), max - 1), to);
}

// A maximum of 0 means no limit. With a maximum of 4, the session is full from the fourth player
// on.
bool Full(const TvrSessionRecord& r, size_t players)
{
    return r.maxPlayers != 0 && players >= r.maxPlayers;
}

} // namespace

// Any id besides these three, known or not, selects byte strings.
bool TvrDirectPlayIdIsWide(const GUID& id)
{
    return id == kIDirectPlay2 || id == kIDirectPlay3 || id == kIDirectPlay4;
}

void TvrDirectPlay::SetWaitLimit(double seconds)
{
    gWaitLimit = seconds;
}

TvrDirectPlay::TvrDirectPlay(bool wide) : fWide(wide) {}

TvrDirectPlay::~TvrDirectPlay()
{
    Close();
}

// Reads the pointer in the width chosen at construction. Callers pass the wide member of a
// description even for a byte-string object, relying on both members sharing the same storage.
// Null gives an empty string.
CString TvrDirectPlay::Text(const void* text) const
{
    if (!text)
        return CString();
    if (fWide)
        return CString(static_cast<const UniChar*>(text));
    return CString(static_cast<const char*>(text));
}

// Offers a single connection, so the callback's return value has nothing to stop and is ignored.
// The connection data is the text form that InitializeConnection takes, its length counting the
// terminator. The strings are locals, so the callback has to copy what it wants to keep.
HRESULT TvrDirectPlay::EnumConnections(LPDPENUMCONNECTIONSCALLBACK callback, void* context)
{
    if (!callback)
        return DP_E_INVALIDARG;
    char connection[64];
    std::snprintf(connection, sizeof connection, "%s:%d", FormatIPv4Address(GetLocalIPv4Address()).GetUTF8(),
                  int(kDefaultPort));
    static const char kName[] = "Internet TCP/IP Connection For DirectPlay";
    std::u16string wide(kName, kName + sizeof kName - 1);
    std::string narrow(kName);
    DPNAME name = {};
    name.dwSize = sizeof name;
    if (fWide)
        name.lpszShortName = reinterpret_cast<WCHAR*>(wide.data());
    else
        name.lpszShortNameA = narrow.data();
    callback(&DPSPGUID_TCPIP, connection, DWORD(std::strlen(connection) + 1), &name, 0, context);
    return DP_OK;
}

HRESULT TvrDirectPlay::InitializeConnection(const char* connection)
{
    if (!connection)
        return DP_E_INVALIDARG;
    const std::string text(connection);
    // Without a colon, find gives npos, substr returns the whole text as the host and the default
    // port stays. With "name:2400" the host is "name" and the port 2400.
    const size_t colon = text.find(':');
    const std::string host = text.substr(0, colon);
    UInt16 port = kDefaultPort;
    if (colon != std::string::npos)
        port = UInt16(std::strtoul(text.c_str() + colon + 1, nullptr, 10));
    const UInt32 address = ResolveIPv4Address(CString(host.c_str()));
    if (address == 0)
        return DPERR_NONAMESERVERFOUND;
    // Stored only once the name has been resolved, so a failed call keeps the previous target.
    fAddress = address;
    fPort = port;
    return DP_OK;
}

// Fills fSessions from the hosts found so far and reports them. Enumeration keeps running between
// calls, so a later call can see hosts that had not answered yet; joining or Close stops it.
HRESULT TvrDirectPlay::EnumSessions(const DPSESSIONDESC2* description, LPDPENUMSESSIONSCALLBACK2 callback,
                                    void* context, DWORD flags)
{
    if (!description || !callback)
        return DP_E_INVALIDARG;
    if (!fService.IsEnumerating()) {
        if (fService.StartEnumeration(nullptr) != 0)
            return DPERR_UNAVAILABLE;
        // Only the first call pauses here, to give hosts a moment to answer before the list is
        // read.
        PumpEvents(kPumpAll, 0, 0.02, kNoThreadID, 0.5);
    }
    // Rebuilt on each call, so hosts that are gone drop out. Open later looks up the chosen
    // instance here to learn its address.
    fSessions.clear();
    for (const NetHostRecord* h : fService.LockHostList()) {
        Session s;
        // A host whose custom data is no valid session record, or belongs to another application,
        // is passed over.
        if (!TvrSessionRecordFromBytes(NetHostCustomData(h), h->customLength, true, &s.record))
            continue;
        if (!(s.record.application == description->guidApplication))
            continue;
        s.address = h->address;
        s.port = h->port;
        fSessions[s.record.instance] = s;
    }
    // The callbacks run from the copies in fSessions, after the host list has been released.
    fService.UnlockHostList();
    for (auto& [instance, s] : fSessions) {
        const TvrSessionRecord& r = s.record;
        // Sessions filtered out here stay in fSessions, so Open can still join one whose instance
        // the caller already knows.
        if ((flags & DPENUMSESSIONS_AVAILABLE) && Full(r, r.currentPlayers))
            continue;
        if (!(flags & DPENUMSESSIONS_PASSWORDREQUIRED) && (r.flags & DPSESSION_PASSWORDREQUIRED))
            continue;
        DPSESSIONDESC2 d = {};
        // Both texts live only for this turn of the loop, so the pointers in d are valid only
        // during the callback.
        std::u16string name(r.name);
        std::string narrow = CString(reinterpret_cast<const UniChar*>(r.name)).GetStdString();
        d.dwSize = sizeof d;
        d.dwFlags = r.flags;
        d.guidInstance = r.instance;
        d.guidApplication = r.application;
        d.dwMaxPlayers = r.maxPlayers;
        d.dwCurrentPlayers = r.currentPlayers;
        if (fWide)
            d.lpszSessionName = reinterpret_cast<WCHAR*>(name.data());
        else
            d.lpszSessionNameA = narrow.data();
        if (!callback(&d, nullptr, 0, context))
            break;
    }
    return DP_OK;
}

// The condition is tested before any pumping, so an answer already there returns at once. Pumping,
// rather than sleeping, matters because the flags are set in Handle. The steady clock keeps
// changes of the system time from stretching or cutting the wait.
bool TvrDirectPlay::WaitFor(bool (TvrDirectPlay::*done)() const)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(gWaitLimit);
    while (!(this->*done)()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpEvents(kPumpAll, 0, 0.005, kNoThreadID, 0);
    }
    return true;
}

// Takes a copy under the lock and puts in the current player count, which is kept apart in
// fPlayerCount so that fPlayers need not be touched here. The true passed for the format matches
// the true EnumSessions reads with. The buffer must hold kTvrSessionRecordSize bytes.
void TvrDirectPlay::AdvertisedBytes(UInt8* out)
{
    std::lock_guard<std::mutex> held(fAdvertLock);
    TvrSessionRecord copy = fAdvertised;
    copy.currentPlayers = fPlayerCount;
    TvrSessionRecordToBytes(copy, true, out);
}

// Refreshes the advertised data on request, so that searching players see the current count. A
// buffer too short for a record is left alone.
void TvrDirectPlay::Query(void* context, UInt32 length, UInt8* custom)
{
    if (length >= kTvrSessionRecordSize)
        static_cast<TvrDirectPlay*>(context)->AdvertisedBytes(custom);
}

// Approves the join and sends the session record along; the joining side takes it as its own
// description. The format flag is false here and in Handle's reading of the reply, unlike in the
// advertisement.
bool TvrDirectPlay::Join(void* context, UInt32, const void*, NetJoinReply* reply)
{
    auto* self = static_cast<TvrDirectPlay*>(context);
    UInt8 bytes[kTvrSessionRecordSize];
    {
        std::lock_guard<std::mutex> held(self->fAdvertLock);
        TvrSessionRecord copy = self->fAdvertised;
        copy.currentPlayers = self->fPlayerCount;
        TvrSessionRecordToBytes(copy, false, bytes);
    }
    reply->count = SInt32(sizeof bytes);
    std::memcpy(reply->data, bytes, sizeof bytes);
    return true;
}

// Hosts or joins a session, setting fHost, fSession and fOwnNetId. It needs an idle server, so a
// second Open without Close in between is turned down.
HRESULT TvrDirectPlay::Open(const DPSESSIONDESC2* description, DWORD flags)
{
    if (!description)
        return DP_E_INVALIDARG;
    if (fServer.GetState() != CMessageServer::kIdle)
        return DPERR_CANTCREATESESSION;
    TvrSessionRecord r;
    r.flags = description->dwFlags;
    r.instance = description->guidInstance;
    r.application = description->guidApplication;
    r.maxPlayers = description->dwMaxPlayers;
    r.currentPlayers = description->dwCurrentPlayers;
    const CString name = Text(description->lpszSessionName);
    const CString password = Text(description->lpszPassword);
    CopyWide(r.name, 64, Wide(name));
    CopyWide(r.password, 32, Wide(password));
    // The four user words travel as the first 16 bytes of appReserved; GetSessionDesc takes them
    // out in the same order.
    const DWORD user[4] = {description->dwUser1, description->dwUser2, description->dwUser3, description->dwUser4};
    std::memcpy(r.appReserved, user, sizeof user);
    r.appReservedSize = sizeof user;
    const DWORD reserved[2] = {description->dwReserved1, description->dwReserved2};
    std::memcpy(r.reserved, reserved, sizeof reserved);
    r.reservedSize = sizeof reserved;
    const GUID wanted = description->guidInstance;
    // Only exactly DPOPEN_CREATE hosts; any other value joins.
    fHost = flags == DPOPEN_CREATE;

    if (fHost) {
        // The game first, so that a port of 0 (any) is known before it is advertised.
        if (fServer.Host(fPort, 0, name, password, 0, &TvrDirectPlay::Join, this) != 0)
            return DPERR_CANNOTCREATESERVER;
        fPort = fServer.GetPort();
        // The caller's instance id is replaced by one made of this machine's address and port,
        // which tells apart sessions on different machines or ports.
        r.instance = {};
        r.instance.Data1 = GetLocalIPv4Address();
        r.instance.Data2 = fPort;
        fSession = r;
        {
            std::lock_guard<std::mutex> held(fAdvertLock);
            fAdvertised = r;
            // The password stays in fSession, while the advertised copy carries just a flag saying
            // that one is needed.
            std::fill(std::begin(fAdvertised.password), std::end(fAdvertised.password), char16_t(0));
            if (!password.IsEmpty())
                fAdvertised.flags |= DPSESSION_PASSWORDREQUIRED;
        }
        UInt8 bytes[kTvrSessionRecordSize];
        AdvertisedBytes(bytes);
        UInt8 application[16];
        std::memcpy(application, &r.application, 16);
        // If the session cannot be advertised, the game started above is ended again, so no
        // unlisted host is left running.
        if (fService.Host(0, fPort, application, name, &TvrDirectPlay::Query, this, sizeof bytes, bytes) != 0) {
            fServer.EndHost();
            return DPERR_CANNOTCREATESERVER;
        }
        Install(kReceiveInterval, kReceiveInterval);
        // The session library makes the host its first player; no joined
        // message comes for it.
        fHostJoin.seen = true;
        fHostJoin.ownId = host::netsession::kHostPlayerId;
        fOwnNetId = fHostJoin.ownId;
        return DP_OK;
    }

    // Stopping the search does not clear fSessions, so the lookup below still works.
    if (fService.IsEnumerating())
        fService.StopEnumeration();
    UInt32 address = fAddress;
    UInt16 port = fPort;
    // An instance not found by the last EnumSessions falls back to the address set with
    // InitializeConnection.
    const auto found = fSessions.find(wanted);
    if (found != fSessions.end()) {
        address = found->second.address;
        port = found->second.port;
    }
    fSession = r;
    // Cleared before the request goes out, so that an answer to an earlier attempt cannot count
    // for this one.
    fJoin = {};
    char player[32];
    std::snprintf(player, sizeof player, "DP2_Client_%X", unsigned(GetLocalIPv4Address()));
    if (fServer.Join(address, port, CString(player), password, 0, 0, nullptr) != 0)
        return DPERR_CANTCREATESESSION;
    Install(kReceiveInterval, kReceiveInterval);
    // The wait also ends when the join is refused, hence the separate test of approved. Close then
    // undoes the half-made join.
    if (!WaitFor(&TvrDirectPlay::JoinDone) || !fJoin.approved) {
        Close();
        return DPERR_CANTCREATESESSION;
    }
    fOwnNetId = fJoin.ownId;
    // From here on the host's record stands in for what the caller described.
    fSession = fJoin.record;
    return DP_OK;
}

// Called with no buffer or one too small, it reports the size needed. The string pointers lead
// into fSession or fScratch, not into the caller's buffer, so they hold only while this object
// keeps those texts unchanged.
HRESULT TvrDirectPlay::GetSessionDesc(void* buffer, DWORD* size)
{
    if (!size)
        return DP_E_INVALIDARG;
    const DWORD given = *size;
    *size = sizeof(DPSESSIONDESC2);
    if (!buffer || given < sizeof(DPSESSIONDESC2))
        return DPERR_BUFFERTOOSMALL;
    auto* d = static_cast<DPSESSIONDESC2*>(buffer);
    std::memset(d, 0, sizeof *d);
    d->dwSize = sizeof *d;
    d->dwFlags = fSession.flags;
    d->guidInstance = fSession.instance;
    d->guidApplication = fSession.application;
    d->dwMaxPlayers = fSession.maxPlayers;
    // Counted from the table instead of the stored record, whose count dates from the time of
    // opening.
    d->dwCurrentPlayers = UInt32(fPlayers.size());
    if (fWide) {
        d->lpszSessionName = reinterpret_cast<WCHAR*>(fSession.name);
        d->lpszPassword = reinterpret_cast<WCHAR*>(fSession.password);
    } else {
        fScratch[0] = CString(reinterpret_cast<const UniChar*>(fSession.name)).GetStdString();
        fScratch[1] = CString(reinterpret_cast<const UniChar*>(fSession.password)).GetStdString();
        d->lpszSessionNameA = fScratch[0].data();
        d->lpszPasswordA = fScratch[1].data();
    }
    DWORD user[4] = {};
    std::memcpy(user, fSession.appReserved, sizeof user);
    d->dwUser1 = user[0];
    d->dwUser2 = user[1];
    d->dwUser3 = user[2];
    d->dwUser4 = user[3];
    DWORD reserved[2] = {};
    std::memcpy(reserved, fSession.reserved, sizeof reserved);
    d->dwReserved1 = reserved[0];
    d->dwReserved2 = reserved[1];
    return DP_OK;
}

// Takes over only the flags and the four user words; name, password and player limit stay. Nothing
// is sent to players already joined: the change shows in later queries and joins.
HRESULT TvrDirectPlay::SetSessionDesc(const DPSESSIONDESC2* description)
{
    if (!description)
        return DP_E_INVALIDARG;
    fSession.flags = description->dwFlags;
    const DWORD user[4] = {description->dwUser1, description->dwUser2, description->dwUser3, description->dwUser4};
    std::memcpy(fSession.appReserved, user, sizeof user);
    fSession.appReservedSize = sizeof user;
    std::lock_guard<std::mutex> held(fAdvertLock);
    // The password flag was added when hosting and the caller's flags may lack it, so it is
    // carried over from the advertised record.
    fAdvertised.flags = fSession.flags | (fAdvertised.flags & DPSESSION_PASSWORDREQUIRED);
    std::memcpy(fAdvertised.appReserved, user, sizeof user);
    fAdvertised.appReservedSize = sizeof user;
    return DP_OK;
}

// Asks the host for a player and waits for the table that answers. The name is the long one, else
// the short one, else "Unknown".
HRESULT TvrDirectPlay::CreatePlayer(DPID* id, const DPNAME* name, HANDLE event, DWORD flags)
{
    if (!id)
        return DP_E_INVALIDARG;
    CString text;
    if (name) {
        text = Text(name->lpszLongName);
        if (text.IsEmpty())
            text = Text(name->lpszShortName);
    }
    if (text.IsEmpty())
        text = CString("Unknown");
    std::vector<UInt8> request;
    StoreLE(request, flags);
    StoreName(request, Wide(text), false);
    // Reset before sending, since the answer may be handled as soon as events are pumped.
    fCreate = {};
    if (fServer.SendMessageTo(kNetHostOnly, kNetSendRegistered | kNetSendNotToSelf, kCreate, UInt32(request.size()),
                              request.data()) != 0)
        return DPERR_CANTCREATEPLAYER;
    // A full session answers too, with the refused id, so that case fails without waiting for the
    // time limit.
    if (!WaitFor(&TvrDirectPlay::CreateSeen) || fCreate.newId == kRefused)
        return DPERR_CANTCREATEPLAYER;
    *id = fCreate.newId;
    // The event is local and never sent. The table was stored before the answer was flagged, so
    // the new player can be found here.
    const auto found = fPlayers.find(fCreate.newId);
    if (found != fPlayers.end())
        found->second.event = event;
    return DP_OK;
}

// The host answers even if it has no such player, so an unknown id ends the wait as well and gives
// DP_OK.
HRESULT TvrDirectPlay::DestroyPlayer(DPID id)
{
    std::vector<UInt8> request;
    StoreLE(request, id);
    fDestroy = {};
    if (fServer.SendMessageTo(kNetHostOnly, kNetSendRegistered | kNetSendNotToSelf, kDestroy, 4, request.data()) != 0)
        return DPERR_NOTHANDLED;
    return WaitFor(&TvrDirectPlay::DestroySeen) ? DP_OK : DPERR_NOTHANDLED;
}

HRESULT TvrDirectPlay::EnumPlayers(LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD flags)
{
    if (!callback)
        return DP_E_INVALIDARG;
    // A copy: the callback may change the table.
    const std::map<DPID, Player> players = fPlayers;
    // The name is copied into a wide and a byte form, since DPNAME wants writable pointers; both
    // last only for the callback.
    for (const auto& [id, p] : players) {
        std::u16string wide = p.name;
        std::string narrow = CString(reinterpret_cast<const UniChar*>(wide.c_str())).GetStdString();
        DPNAME name = {};
        name.dwSize = sizeof name;
        if (fWide)
            name.lpszShortName = reinterpret_cast<WCHAR*>(wide.data());
        else
            name.lpszShortNameA = narrow.data();
        if (!callback(id, DPPLAYERTYPE_PLAYER, &name, flags, context))
            return DPERR_USERCANCEL;
    }
    return DP_OK;
}

HRESULT TvrDirectPlay::GetPlayerAddress(DPID id, void* buffer, DWORD* size)
{
    if (!size)
        return DP_E_INVALIDARG;
    CString text;
    // Id 0 asks for this machine's own address; other ids must be in the table.
    if (id == 0) {
        text = FormatIPv4Address(GetLocalIPv4Address());
    } else {
        const auto found = fPlayers.find(id);
        if (found == fPlayers.end())
            return DPERR_INVALIDPLAYER;
        NetPlayerInfo info;
        fServer.GetPlayerInfo(found->second.netId, info);
        text = info.address;
    }
    const std::string bytes = text.GetStdString();
    const DWORD given = *size;
    *size = DWORD(bytes.size() + 1);
    if (!buffer || given < *size)
        return DPERR_BUFFERTOOSMALL;
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return DP_OK;
}

// Hands out the oldest queued message. If the buffer is too small, the size needed is stored and
// the message stays at the front, so the caller can come back with a larger buffer and lose
// nothing.
HRESULT TvrDirectPlay::Receive(DPID* from, DPID* to, void* buffer, DWORD* size)
{
    if (fQueue.empty())
        return DPERR_NOMESSAGES;
    if (!size)
        return DP_E_INVALIDARG;
    const Entry& e = fQueue.front();
    const DWORD given = *size;
    *size = DWORD(e.data.size());
    if (!buffer || given < e.data.size())
        return DPERR_BUFFERTOOSMALL;
    if (from)
        *from = e.from;
    if (to)
        *to = e.to;
    if (!e.data.empty())
        std::memcpy(buffer, e.data.data(), e.data.size());
    // A created player's name follows its record in the caller's buffer.
    DWORD type = 0;
    // Only system messages longer than the bare record are looked at, which also guarantees the
    // four bytes of the type. A player's own data could begin with the same number and must not be
    // patched.
    if (e.from == DPID_SYSMSG && e.data.size() > sizeof(DPMSG_CREATEPLAYERORGROUP))
        std::memcpy(&type, e.data.data(), sizeof type);
    if (type == DPSYS_CREATEPLAYERORGROUP) {
        // The name starts right behind the record in the caller's buffer, so the pointer stored in
        // dpnName is good only while that buffer is.
        char* name = static_cast<char*>(buffer) + sizeof(DPMSG_CREATEPLAYERORGROUP);
        std::memcpy(static_cast<char*>(buffer) + offsetof(DPMSG_CREATEPLAYERORGROUP, dpnName) +
                        offsetof(DPNAME, lpszShortName),
                    &name, sizeof name);
    }
    fQueue.pop_front();
    return DP_OK;
}

// Sends to one player, or to every player in the table but the sender. Guaranteed delivery maps to
// the library's registered mode.
HRESULT TvrDirectPlay::SendEx(DPID from, DPID to, DWORD flags, const void* data, DWORD size)
{
    if (size && !data)
        return DP_E_INVALIDARG;
    const UInt32 mode = (flags & DPSEND_GUARANTEED) ? (kNetSendRegistered | kNetSendNotToSelf) : kNetSendNotToSelf;
    auto sendTo = [&](const Player& p) {
        std::vector<UInt8> payload;
        // An 8-byte header of sender and receiver precedes the data. In a broadcast each copy
        // names its own receiver, so Receive reports a real player id and not the broadcast id.
        StoreLE(payload, from);
        StoreLE(payload, p.id);
        payload.insert(payload.end(), static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
        return fServer.SendMessageTo(p.netId, mode, kData, UInt32(payload.size()), payload.data()) == 0
                   ? DP_OK
                   : DPNERR_NOCONNECTION;
    };
    if (to != DPID_ALLPLAYERS) {
        const auto found = fPlayers.find(to);
        if (found == fPlayers.end())
            return DPERR_INVALIDPLAYER;
        return sendTo(found->second);
    }
    HRESULT result = DP_OK;
    for (const auto& [id, p] : fPlayers)
        if (id != from)
            result = sendTo(p);
    return result;
}

// Returns the object to its unopened state; also run by the destructor and after a failed join.
// The address, port and fSession are kept.
HRESULT TvrDirectPlay::Close()
{
    // The periodic task goes first, so that no message is handled while the state below is being
    // cleared.
    Remove();
    if (fService.IsEnumerating())
        fService.StopEnumeration();
    if (fHost) {
        // The advertisement ends before the game does, so a searching player is not sent to a
        // session that has gone.
        fService.Stop();
        fServer.EndHost();
    } else {
        fServer.Leave();
    }
    fHost = false;
    fOwnNetId = kNetPlayerUnset;
    fQueue.clear();
    fPlayers.clear();
    fPlayerCount = 0;
    fSessions.clear();
    // Numbering starts over at 101, well clear of id 1, which is kept for the server player.
    fNextId = 101;
    fJoin = {};
    fHostJoin = {};
    fCreate = {};
    fDestroy = {};
    return DP_OK;
}

// Queues a message for one player, or a separate copy for each player in the table. With an empty
// table a broadcast queues nothing. The receiver's event is signalled only after the entry is in
// the queue, so whoever wakes up finds it.
void TvrDirectPlay::QueueTo(DPID from, DPID to, const void* data, size_t size)
{
    auto queueOne = [&](DPID dest) {
        Entry e;
        e.from = from;
        e.to = dest;
        e.data.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
        fQueue.push_back(std::move(e));
        const auto found = fPlayers.find(dest);
        if (found != fPlayers.end() && found->second.event)
            SetEvent(found->second.event);
    };
    if (to != DPID_ALLPLAYERS) {
        queueOne(to);
        return;
    }
    for (const auto& [id, p] : fPlayers)
        queueOne(id);
}

// The sender DPID_SYSMSG is what lets Receive tell these messages from player data.
void TvrDirectPlay::QueueSystem(const void* data, size_t size)
{
    QueueTo(DPID_SYSMSG, DPID_ALLPLAYERS, data, size);
}

void TvrDirectPlay::QueueCreate(const Player& p)
{
    // The record and the name it points to travel as one block; the pointer
    // is set when it is read out of the queue.
    std::vector<UInt8> block(sizeof(DPMSG_CREATEPLAYERORGROUP));
    if (fWide) {
        // The terminator is copied too: a wide name of 3 units takes (3 + 1) * 2 = 8 bytes.
        const UInt8* units = reinterpret_cast<const UInt8*>(p.name.c_str());
        block.insert(block.end(), units, units + (p.name.size() + 1) * sizeof(char16_t));
    } else {
        const std::string narrow = CString(reinterpret_cast<const UniChar*>(p.name.c_str())).GetStdString();
        block.insert(block.end(), narrow.c_str(), narrow.c_str() + narrow.size() + 1);
    }
    DPMSG_CREATEPLAYERORGROUP m = {};
    m.dwType = DPSYS_CREATEPLAYERORGROUP;
    m.dwPlayerType = DPPLAYERTYPE_PLAYER;
    m.dpId = p.id;
    // The player is already in the table at this point, so the count includes it.
    m.dwCurrentPlayers = DWORD(fPlayers.size());
    m.dpnName.dwSize = sizeof(DPNAME);
    std::memcpy(block.data(), &m, sizeof m);
    QueueSystem(block.data(), block.size());
}

// Called after the player has been erased, so the removed player gets no copy; if it was the last
// one, nothing is queued.
void TvrDirectPlay::QueueDestroy(DPID id)
{
    DPMSG_DESTROYPLAYERORGROUP m = {DPSYS_DESTROYPLAYERORGROUP, DPPLAYERTYPE_PLAYER, id};
    QueueSystem(&m, sizeof m);
}

// Sends the whole table and not just the change, so a peer that joined late is complete after one
// message. With 3 players it is 12 + 3 * 144 = 444 bytes. The host is not left out of the
// receivers: its own CreatePlayer also waits for this message.
void TvrDirectPlay::SendTable(SInt32 creator, DPID newId)
{
    std::vector<UInt8> table;
    StoreBE(table, UInt32(creator));
    StoreBE(table, newId);
    StoreBE(table, UInt32(fPlayers.size()));
    for (const auto& [id, p] : fPlayers) {
        StoreBE(table, UInt32(p.netId));
        StoreBE(table, p.id);
        StoreBE(table, p.flags);
        StoreBE(table, 0);
        StoreName(table, p.name, true);
    }
    fServer.SendMessageTo(kNetAllPlayers, kNetSendRegistered, kTable, UInt32(table.size()), table.data());
}

// Handles messages until none is left or the slice is used up; the rest wait for the next run. The
// message is deleted right after Handle, which must therefore copy whatever it keeps.
void TvrDirectPlay::Fire()
{
    const auto end = std::chrono::steady_clock::now() + kReceiveSlice;
    while (std::chrono::steady_clock::now() < end) {
        CNetworkMessage* m = fServer.GetNextMessage();
        if (!m)
            return;
        Handle(*m);
        delete m;
    }
}

void TvrDirectPlay::Handle(CNetworkMessage& m)
{
    const UInt8* p = static_cast<const UInt8*>(m.GetData());
    // Without data the length counts as 0, so the size checks below also cover a null pointer.
    const size_t n = p ? m.GetLength() : 0;
    switch (m.GetType()) {
    case kNetMessageJoinReply: {
        // The reply is a byte count followed by the record that Join packed. Both the stated count
        // and the real length must cover a full record.
        const UInt32 count = n >= 4 ? LoadLE(p) : 0;
        if (count >= kTvrSessionRecordSize && n >= 4 + kTvrSessionRecordSize &&
            TvrSessionRecordFromBytes(p + 4, kTvrSessionRecordSize, false, &fJoin.record))
            fJoin.replyReceived = true;
        break;
    }
    case kNetMessageJoinApproved:
        fJoin.approved = true;
        // The approval is addressed to the new player, so its receiver is this peer's network id.
        fJoin.ownId = m.GetTo();
        break;
    case kNetMessagePlayerJoined:
        if (fHost && !fHostJoin.seen && n >= 4) {
            fHostJoin.seen = true;
            fHostJoin.ownId = SInt32(LoadLE(p));
        }
        break;
    case kNetMessagePlayerLeft: {
        if (n < 4)
            break;
        const SInt32 net = SInt32(LoadLE(p));
        // One peer may own several players. Their ids are collected first because erasing during
        // the loop would invalidate its iterator.
        std::vector<DPID> gone;
        for (const auto& [id, pl] : fPlayers)
            if (pl.netId == net)
                gone.push_back(id);
        for (DPID id : gone) {
            fPlayers.erase(id);
            QueueDestroy(id);
        }
        fPlayerCount = UInt32(fPlayers.size());
        break;
    }
    case kNetMessageGameTerminated: {
        std::vector<DPID> gone;
        // This peer's own players stay in the table, since the session-lost message below is
        // queued per player and would otherwise reach nobody.
        for (const auto& [id, pl] : fPlayers)
            if (pl.netId != fOwnNetId)
                gone.push_back(id);
        for (DPID id : gone) {
            fPlayers.erase(id);
            QueueDestroy(id);
        }
        fPlayerCount = UInt32(fPlayers.size());
        const DPMSG_SESSIONLOST lost = {DPSYS_SESSIONLOST};
        QueueSystem(&lost, sizeof lost);
        break;
    }
    case kData: {
        if (n < 8)
            break;
        const DPID from = LoadLE(p), to = LoadLE(p + 4);
        // The sender must be a player of the peer it came from.
        const auto sender = fPlayers.find(from);
        if (sender == fPlayers.end() || sender->second.netId != m.GetFrom())
            break;
        QueueTo(from, to, p + 8, n - 8);
        break;
    }
    case kCreate: {
        if (!fHost || n < kDPCreateRequestSize)
            break;
        const DWORD flags = LoadLE(p);
        DPID id = kRefused;
        if (!Full(fSession, fPlayers.size())) {
            // The server player has the fixed id 1; others count up from fNextId. A refused
            // request uses up no number.
            id = (flags & DPPLAYER_SERVERPLAYER) ? 1 : fNextId++;
            Player& pl = fPlayers[id];
            pl.netId = m.GetFrom();
            pl.id = id;
            pl.flags = flags;
            pl.name = NameFrom(p + 4, false);
            fPlayerCount = UInt32(fPlayers.size());
        }
        // Sent after a refusal as well, with the refused id, because the requester is waiting for
        // an answer.
        SendTable(m.GetFrom(), id);
        break;
    }
    case kTable: {
        if (n < 12)
            break;
        const SInt32 creator = SInt32(LoadBE(p));
        const DPID newId = LoadBE(p + 4);
        const UInt32 count = LoadBE(p + 8);
        // Dividing the remaining length avoids an overflow that multiplying a huge count could
        // cause. With n = 300, (300 - 12) / 144 allows 2 records. The check on n above keeps the
        // subtraction from wrapping.
        if (count > (n - 12) / kDPPlayerRecordSize)
            break;
        // The host's table is the source of this message, so only the other peers replace theirs.
        if (!fHost) {
            std::map<DPID, Player> table;
            for (UInt32 i = 0; i < count; ++i) {
                const UInt8* r = p + 12 + i * kDPPlayerRecordSize;
                Player pl;
                pl.netId = SInt32(LoadBE(r));
                pl.id = LoadBE(r + 4);
                pl.flags = LoadBE(r + 8);
                pl.name = NameFrom(r + 16, true);
                // Events exist only on this side, so they are carried over from the old table;
                // otherwise each new player would cut off the signals of the existing ones.
                const auto old = fPlayers.find(pl.id);
                if (old != fPlayers.end())
                    pl.event = old->second.event;
                table[pl.id] = pl;
            }
            fPlayers.swap(table);
            fPlayerCount = UInt32(fPlayers.size());
        }
        // The peer that asked learns the id through CreatePlayer; the others get a system message
        // instead. The table has been swapped by now, so the new player's name is found.
        if (creator == fOwnNetId) {
            fCreate.seen = true;
            fCreate.newId = newId;
        } else if (newId != kRefused) {
            const auto found = fPlayers.find(newId);
            if (found != fPlayers.end())
                QueueCreate(found->second);
        }
        break;
    }
    case kDestroy: {
        if (!fHost || n < 4)
            break;
        const DPID id = LoadLE(p);
        // The player count and the message follow only a real removal, so a repeated request
        // changes nothing.
        if (fPlayers.erase(id)) {
            fPlayerCount = UInt32(fPlayers.size());
            QueueDestroy(id);
        }
        // The notice names the requester, so that each peer can tell whether its own DestroyPlayer
        // is being answered.
        std::vector<UInt8> notice;
        StoreLE(notice, UInt32(m.GetFrom()));
        StoreLE(notice, id);
        fServer.SendMessageTo(kNetAllPlayers, kNetSendRegistered, kDestroyed, UInt32(notice.size()), notice.data());
        break;
    }
    case kDestroyed: {
        if (n < 8)
            break;
        const SInt32 requester = SInt32(LoadLE(p));
        const DPID id = LoadLE(p + 4);
        // The host removed the player when it got the request. The peer that asked gets no system
        // message, as its call returns the result.
        if (!fHost && fPlayers.erase(id)) {
            fPlayerCount = UInt32(fPlayers.size());
            if (requester != fOwnNetId)
                QueueDestroy(id);
        }
        if (requester == fOwnNetId) {
            fDestroy.seen = true;
            fDestroy.requester = requester;
            fDestroy.id = id;
        }
        break;
    }
    default:
        // Setting done without approval ends the wait in Open at once instead of at the time
        // limit.
        if (m.GetType() < kNetMessagePlayerJoined) {
            // Refused, or a state the join cannot go on from.
            fJoin.approved = false;
            fJoin.ownId = kNetPlayerUnset;
            fJoin.done = true;
        }
        break;
    }
    // The approval and the reply may come in either order; the join is complete only when both are
    // in.
    if (fJoin.approved && fJoin.replyReceived)
        fJoin.done = true;
}

// The string width is settled here, by the id the object is created for.
ImpDirectPlay::ImpDirectPlay(const GUID& id) : fImp(new TvrDirectPlay(TvrDirectPlayIdIsWide(id))) {}

ImpDirectPlay::~ImpDirectPlay()
{
    // Deleting the implementation also closes a session that is still open.
    delete fImp;
}

// Each of the six ids gets this same object with one more reference, which the caller has to
// release. For any other id the output is set to null.
HRESULT ImpDirectPlay::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return DP_E_INVALIDARG;
    if (iid == kIDirectPlay2 || iid == kIDirectPlay2A || iid == kIDirectPlay3 || iid == kIDirectPlay3A ||
        iid == kIDirectPlay4 || iid == kIDirectPlay4A) {
        AddRef();
        *out = this;
        return DP_OK;
    }
    *out = nullptr;
    return DP_E_NOINTERFACE;
}

} // namespace Tevra
