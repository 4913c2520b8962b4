/*
 * Declares a DirectPlay style session API in three layers: plain records and callback types,
 * abstract interfaces, and the object that does the work. A call enters through ImpDirectPlay,
 * which passes it to TvrDirectPlay or answers DP_E_NOTIMPL. TvrDirectPlay is itself a timer task,
 * and Handle takes the network messages one at a time. Calls that need an answer from another
 * machine pair a small reply record with a predicate that WaitFor can test. The advertised record
 * and the player count are the state set up for reading from a second thread.
 */
#pragma once

// The DirectPlay 4 session object (and its 2 and 3 forms) over the
// foundation's message server and LAN advertising: the host keeps the player
// table and hands out ids, every peer keeps a copy, and messages wait in a
// queue until Receive.

#include "Tevra/Source/DirectPlay/DirectPlayTypes.h"
#include "platform/foundation/network/CMessageServer.h"
#include "platform/foundation/network/CNetworkService.h"
#include "platform/foundation/threads/CTimerTask.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

typedef DWORD DPID;

enum : DWORD {
    // As a sender, 0 means the system; as a destination, the same 0 means everyone. No player may
    // therefore own id 0.
    DPID_SYSMSG = 0,
    DPID_ALLPLAYERS = 0,
    DPOPEN_JOIN = 1,
    DPOPEN_CREATE = 2,
    DPPLAYER_SERVERPLAYER = 0x100,
    // No group counterpart is defined, and the group calls of ImpDirectPlay answer DP_E_NOTIMPL.
    DPPLAYERTYPE_PLAYER = 1,
    DPSEND_GUARANTEED = 1,
    DPENUMSESSIONS_AVAILABLE = 1,
    // An enumeration flag, 0x40. It is easily confused with the session flag 0x400 below, which
    // belongs in a description's dwFlags.
    DPENUMSESSIONS_PASSWORDREQUIRED = 0x40,
    // Set in an advertised session's flags when it has a password; the text
    // itself is never advertised.
    DPSESSION_PASSWORDREQUIRED = 0x400,
    // These values go in dwType, the first field of each DPMSG record below. A reader can look at
    // that one DWORD, then pick the record to cast to.
    DPSYS_CREATEPLAYERORGROUP = 3,
    DPSYS_DESTROYPLAYERORGROUP = 5,
    DPSYS_SESSIONLOST = 0x31,
};

struct DPNAME {
    DWORD dwSize;
    DWORD dwFlags;
    // Both members are one pointer. Nothing in the record says which form the text has; that
    // depends on the interface id the caller asked for, so reading the wrong member misreads the
    // characters.
    union {
        WCHAR* lpszShortName;
        char* lpszShortNameA;
    };
    union {
        WCHAR* lpszLongName;
        char* lpszLongNameA;
    };
};

// The two text pointers make the size depend on the platform: with a 4-byte DWORD and a 16-byte
// GUID it is 80 bytes with 32-bit pointers and 88 with 64-bit ones. The layout suits memory, not
// the wire.
struct DPSESSIONDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    GUID guidInstance;
    GUID guidApplication;
    DWORD dwMaxPlayers;
    DWORD dwCurrentPlayers;
    union {
        WCHAR* lpszSessionName;
        char* lpszSessionNameA;
    };
    union {
        WCHAR* lpszPassword;
        char* lpszPasswordA;
    };
    DWORD dwReserved1;
    DWORD dwReserved2;
    DWORD dwUser1;
    DWORD dwUser2;
    DWORD dwUser3;
    DWORD dwUser4;
};

// System messages as Receive hands them out.
struct DPMSG_CREATEPLAYERORGROUP {
    DWORD dwType;
    DWORD dwPlayerType;
    DPID dpId;
    DWORD dwCurrentPlayers;
    // Holds pointers, not characters. Copying the bytes of this record does not copy the names, so
    // their storage must last as long as the record is read.
    DPNAME dpnName;
};
struct DPMSG_DESTROYPLAYERORGROUP {
    DWORD dwType;
    DWORD dwPlayerType;
    DPID dpId;
};
struct DPMSG_SESSIONLOST {
    DWORD dwType;
};

// By DirectPlay convention, a callback that returns FALSE ends the enumeration.
typedef BOOL (*LPDPENUMSESSIONSCALLBACK2)(const DPSESSIONDESC2* session, DWORD* timeOut, DWORD flags,
                                          void* context);
typedef BOOL (*LPDPENUMPLAYERSCALLBACK2)(DPID id, DWORD playerType, const DPNAME* name, DWORD flags,
                                         void* context);
typedef BOOL (*LPDPENUMCONNECTIONSCALLBACK)(const GUID* serviceProvider, void* connection, DWORD size,
                                            const DPNAME* name, DWORD flags, void* context);

extern const GUID DPSPGUID_TCPIP;

// Wire records of fixed size.
constexpr size_t kDPCreateRequestSize = 132;
// Peers exchange records of these sizes, so changing either number changes the protocol for both
// ends.
constexpr size_t kDPPlayerRecordSize = 144;

namespace Tevra {

// Does the session work behind the COM-style wrapper. Most of its state has no lock beside it, so
// new code that runs on another thread should keep to fAdvertised under fAdvertLock and to the
// atomic fPlayerCount.
class TvrDirectPlay : public CTimerTask {
public:
    struct Player {
        // Identifies the machine on the network, while id identifies the player in the session.
        // The two numberings are separate and must not be compared.
        SInt32 netId = kNetPlayerUnset;
        DPID id = 0;
        DWORD flags = 0;
        // Kept as UTF-16 whatever form the caller uses, so the table does not depend on fWide.
        std::u16string name;
        HANDLE event = nullptr;
    };
    struct Entry {
        DPID from = 0;
        DPID to = 0;
        // The entry owns its bytes, so a queued message does not rely on the buffer it arrived in.
        std::vector<UInt8> data;
    };

    // wide: the interface id chose UTF-16 texts.
    explicit TvrDirectPlay(bool wide);
    ~TvrDirectPlay() override;

    HRESULT EnumConnections(LPDPENUMCONNECTIONSCALLBACK callback, void* context);
    HRESULT InitializeConnection(const char* connection);
    HRESULT EnumSessions(const DPSESSIONDESC2* description, LPDPENUMSESSIONSCALLBACK2 callback, void* context,
                         DWORD flags);
    HRESULT Open(const DPSESSIONDESC2* description, DWORD flags);
    // The buffer is untyped and the size goes by pointer, as is usual in DirectPlay: room
    // available on the way in, length on the way out. GetPlayerAddress and Receive have the same
    // shape.
    HRESULT GetSessionDesc(void* buffer, DWORD* size);
    HRESULT SetSessionDesc(const DPSESSIONDESC2* description);
    HRESULT CreatePlayer(DPID* id, const DPNAME* name, HANDLE event, DWORD flags);
    HRESULT DestroyPlayer(DPID id);
    HRESULT EnumPlayers(LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD flags);
    HRESULT GetPlayerAddress(DPID id, void* buffer, DWORD* size);
    HRESULT Receive(DPID* from, DPID* to, void* buffer, DWORD* size);
    HRESULT SendEx(DPID from, DPID to, DWORD flags, const void* data, DWORD size);
    HRESULT Close();

    // The hook CTimerTask calls; it is where periodic work for the session gets its turn.
    void Fire() override;
    // One received message, as the receive loop handles it.
    void HandleMessage(CNetworkMessage& message) { Handle(message); }

    // For tests and the lobby.
    bool IsWide() const { return fWide; }
    SInt32 GetOwnNetworkId() const { return fOwnNetId; }
    UInt16 GetPort() const { return fPort; }
    UInt16 GetAdvertisingPort() const { return fService.GetAdvertisingPort(); }
    // Hands out the live map, not a snapshot. A reference to a player in it dies when that player
    // is erased, and no lock is taken, here or in GetQueueLength.
    const std::map<DPID, Player>& GetPlayers() const { return fPlayers; }
    size_t GetQueueLength() const { return fQueue.size(); }
    // Waits for confirmations (seconds; 30 unless changed).
    static void SetWaitLimit(double seconds);
    // Takes the host's part without a hosted game (the message tests).
    void SetHostForTesting(bool host, SInt32 ownNetworkId)
    {
        // Just the role and own id change. No session is opened and no player is added, so a test
        // can feed HandleMessage directly.
        fHost = host;
        fOwnNetId = ownNetworkId;
    }

private:
    // One session found by a search, with the address and port needed to reach its host beside the
    // record.
    struct Session {
        TvrSessionRecord record;
        UInt32 address = 0;
        UInt16 port = 0;
    };

    // Static because it is used as a plain callback: the object has to come in through context. It
    // may run on the query thread, so it must take fAdvertLock before reading fAdvertised.
    static void Query(void* context, UInt32 length, UInt8* custom);
    // Also a plain callback, with the joiner's bytes in custom and the answer written through
    // reply.
    static bool Join(void* context, UInt32 length, const void* custom, NetJoinReply* reply);
    // Takes the condition as a member function pointer, so one wait with one time limit serves
    // joins, creations and removals alike.
    bool WaitFor(bool (TvrDirectPlay::*done)() const);
    // Done means the join has finished, not that it succeeded; approved is a separate flag to be
    // checked afterwards.
    bool JoinDone() const { return fJoin.done; }
    // fCreate outlives a single call. If seen were still true from an earlier creation, the next
    // wait would end at once with the old newId, so it has to be cleared before asking. The same
    // holds for fDestroy.
    bool CreateSeen() const { return fCreate.seen; }
    bool DestroySeen() const { return fDestroy.seen; }
    void Handle(CNetworkMessage& m);
    void QueueTo(DPID from, DPID to, const void* data, size_t size);
    void QueueSystem(const void* data, size_t size);
    // Needs the whole player because the creation message carries the name. QueueDestroy needs
    // just the id, so it can still be used once the player has left the table.
    void QueueCreate(const Player& p);
    void QueueDestroy(DPID id);
    // creator is a network id and newId a player id. Both are integers, so swapped arguments would
    // convert silently.
    void SendTable(SInt32 creator, DPID newId);
    // No length is passed, so the caller must provide room for the whole advertised record.
    void AdvertisedBytes(UInt8* out);
    // The pointer is untyped because the same slot may hold UTF-16 or single-byte text; fWide
    // tells which.
    CString Text(const void* text) const;

    SInt32 fOwnNetId = kNetPlayerUnset;
    // Has no default here, so the constructor must set it before any text is read.
    bool fWide;
    bool fHost = false;
    // Declared before fServer, so it is constructed first and destroyed after it. Reordering the
    // two would reverse that.
    CNetworkService fService;
    CMessageServer fServer;
    // A pointer into one of these strings lasts until that slot is assigned again, so whoever
    // receives it should copy the text to keep it.
    std::string fScratch[3]; // single-byte copies of handed-out texts
    UInt32 fAddress = 0;
    UInt16 fPort = 2302;
    // The working description. fAdvertised is a separate copy, so a change made here is not seen
    // by queries until it is copied across.
    TvrSessionRecord fSession;
    std::deque<Entry> fQueue;
    // Ordered by id, so a walk through the table visits lower ids first, for example 101 before
    // 102.
    std::map<DPID, Player> fPlayers;
    // Mirrors the size of fPlayers for readers on other threads, which cannot safely touch the
    // map. Code that adds or removes a player must update both.
    std::atomic<UInt32> fPlayerCount{0};
    // Starts well clear of 0, which is taken by DPID_SYSMSG and DPID_ALLPLAYERS.
    DPID fNextId = 101;
    // One entry per instance GUID, so a session that answers twice does not appear twice. The map
    // needs an ordering for GUID wherever it is used.
    std::map<GUID, Session> fSessions;
    struct {
        bool replyReceived = false;
        bool approved = false;
        bool done = false;
        // The id from a join in progress, held apart from fOwnNetId until the join is settled.
        SInt32 ownId = kNetPlayerUnset;
        TvrSessionRecord record;
    } fJoin;
    struct {
        bool seen = false;
        SInt32 ownId = kNetPlayerUnset;
    } fHostJoin;
    struct {
        bool seen = false;
        DPID newId = 0;
    } fCreate;
    struct {
        bool seen = false;
        // A network id, unlike id below. It starts at 0 rather than kNetPlayerUnset, so it means
        // nothing until seen is true.
        SInt32 requester = 0;
        DPID id = 0;
    } fDestroy;
    // Declared near the end, so the lock and the record are among the first members destroyed.
    // Whatever calls Query must have stopped before the destructor body ends.
    std::mutex fAdvertLock; // the advertised record, read by the query thread
    TvrSessionRecord fAdvertised;
};

// Callers reach these methods by their position in the virtual table. The order is part of the
// binary contract: inserting, removing or moving one would send existing callers to the wrong
// method.
class IDirectPlay2 : public Pellum::IUnknown {
public:
    virtual HRESULT AddPlayerToGroup(DPID group, DPID player) = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT CreateGroup(DPID* group, DPNAME* name, void* data, DWORD size, DWORD flags) = 0;
    virtual HRESULT CreatePlayer(DPID* id, DPNAME* name, HANDLE event, void* data, DWORD size, DWORD flags) = 0;
    virtual HRESULT DeletePlayerFromGroup(DPID group, DPID player) = 0;
    virtual HRESULT DestroyGroup(DPID group) = 0;
    virtual HRESULT DestroyPlayer(DPID id) = 0;
    virtual HRESULT EnumGroupPlayers(DPID group, GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context,
                                     DWORD flags) = 0;
    virtual HRESULT EnumGroups(GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD flags) = 0;
    virtual HRESULT EnumPlayers(GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD flags) = 0;
    virtual HRESULT EnumSessions(DPSESSIONDESC2* description, DWORD timeOut, LPDPENUMSESSIONSCALLBACK2 callback,
                                 void* context, DWORD flags) = 0;
    virtual HRESULT GetCaps(void* caps, DWORD flags) = 0;
    virtual HRESULT GetGroupData(DPID group, void* data, DWORD* size, DWORD flags) = 0;
    virtual HRESULT GetGroupName(DPID group, void* data, DWORD* size) = 0;
    virtual HRESULT GetMessageCount(DPID player, DWORD* count) = 0;
    virtual HRESULT GetPlayerAddress(DPID id, void* data, DWORD* size) = 0;
    virtual HRESULT GetPlayerCaps(DPID id, void* caps, DWORD flags) = 0;
    virtual HRESULT GetPlayerData(DPID id, void* data, DWORD* size, DWORD flags) = 0;
    virtual HRESULT GetPlayerName(DPID id, void* data, DWORD* size) = 0;
    virtual HRESULT GetSessionDesc(void* data, DWORD* size) = 0;
    virtual HRESULT Initialize(GUID* guid) = 0;
    virtual HRESULT Open(DPSESSIONDESC2* description, DWORD flags) = 0;
    virtual HRESULT Receive(DPID* from, DPID* to, DWORD flags, void* data, DWORD* size) = 0;
    virtual HRESULT Send(DPID from, DPID to, DWORD flags, void* data, DWORD size) = 0;
    virtual HRESULT SetGroupData(DPID group, void* data, DWORD size, DWORD flags) = 0;
    virtual HRESULT SetGroupName(DPID group, DPNAME* name, DWORD flags) = 0;
    virtual HRESULT SetPlayerData(DPID id, void* data, DWORD size, DWORD flags) = 0;
    virtual HRESULT SetPlayerName(DPID id, DPNAME* name, DWORD flags) = 0;
    virtual HRESULT SetSessionDesc(DPSESSIONDESC2* description, DWORD flags) = 0;
};

// Adds its methods after the inherited ones, so the slots of IDirectPlay2 keep their places and a
// pointer to this form also serves as the older one.
class IDirectPlay3 : public IDirectPlay2 {
public:
    virtual HRESULT AddGroupToGroup(DPID parent, DPID group) = 0;
    virtual HRESULT CreateGroupInGroup(DPID parent, DPID* group, DPNAME* name, void* data, DWORD size,
                                       DWORD flags) = 0;
    virtual HRESULT DeleteGroupFromGroup(DPID parent, DPID group) = 0;
    virtual HRESULT EnumConnections(const GUID* application, LPDPENUMCONNECTIONSCALLBACK callback, void* context,
                                    DWORD flags) = 0;
    virtual HRESULT EnumGroupsInGroup(DPID group, GUID* instance, LPDPENUMPLAYERSCALLBACK2 callback, void* context,
                                      DWORD flags) = 0;
    virtual HRESULT GetGroupConnectionSettings(DWORD flags, DPID group, void* data, DWORD* size) = 0;
    virtual HRESULT InitializeConnection(void* connection, DWORD flags) = 0;
    virtual HRESULT SecureOpen(const DPSESSIONDESC2* description, DWORD flags, const void* security,
                               const void* credentials) = 0;
    virtual HRESULT SendChatMessage(DPID from, DPID to, DWORD flags, void* chat) = 0;
    virtual HRESULT SetGroupConnectionSettings(DWORD flags, DPID group, void* connection) = 0;
    virtual HRESULT StartSession(DWORD flags, DPID group) = 0;
    virtual HRESULT GetGroupFlags(DPID group, DWORD* flags) = 0;
    virtual HRESULT GetGroupParent(DPID group, DPID* parent) = 0;
    virtual HRESULT GetPlayerAccount(DPID id, DWORD flags, void* data, DWORD* size) = 0;
    virtual HRESULT GetPlayerFlags(DPID id, DWORD* flags) = 0;
};

// Extends the table in the same way, so one object can serve all three forms.
class IDirectPlay4 : public IDirectPlay3 {
public:
    virtual HRESULT GetGroupOwner(DPID group, DPID* owner) = 0;
    virtual HRESULT SetGroupOwner(DPID group, DPID owner) = 0;
    virtual HRESULT SendEx(DPID from, DPID to, DWORD flags, void* data, DWORD size, DWORD priority, DWORD timeOut,
                           void* context, DWORD* messageId) = 0;
    virtual HRESULT GetMessageQueue(DPID from, DPID to, DWORD flags, DWORD* messages, DWORD* bytes) = 0;
    virtual HRESULT CancelMessage(DWORD messageId, DWORD flags) = 0;
    virtual HRESULT CancelPriority(DWORD minimum, DWORD maximum, DWORD flags) = 0;
};

// Adapts the full interface to the smaller set of calls TvrDirectPlay offers. Parameters left
// unnamed are dropped without any sign to the caller, while unsupported methods fail openly with
// DP_E_NOTIMPL.
class ImpDirectPlay : public IDirectPlay4 {
public:
    explicit ImpDirectPlay(const GUID& id);
    ~ImpDirectPlay() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT AddPlayerToGroup(DPID, DPID) override { return DP_E_NOTIMPL; }
    HRESULT Close() override { return fImp->Close(); }
    HRESULT CreateGroup(DPID*, DPNAME*, void*, DWORD, DWORD) override { return DP_E_NOTIMPL; }
    // The player's data block and its size are dropped; the player is created from the name, event
    // and flags alone.
    HRESULT CreatePlayer(DPID* id, DPNAME* name, HANDLE event, void*, DWORD, DWORD flags) override
    {
        return fImp->CreatePlayer(id, name, event, flags);
    }
    HRESULT DeletePlayerFromGroup(DPID, DPID) override { return DP_E_NOTIMPL; }
    HRESULT DestroyGroup(DPID) override { return DP_E_NOTIMPL; }
    HRESULT DestroyPlayer(DPID id) override { return fImp->DestroyPlayer(id); }
    HRESULT EnumGroupPlayers(DPID, GUID*, LPDPENUMPLAYERSCALLBACK2, void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT EnumGroups(GUID*, LPDPENUMPLAYERSCALLBACK2, void*, DWORD) override { return DP_E_NOTIMPL; }
    // The instance GUID is ignored, so the players listed do not depend on which session the
    // caller names.
    HRESULT EnumPlayers(GUID*, LPDPENUMPLAYERSCALLBACK2 callback, void* context, DWORD flags) override
    {
        return fImp->EnumPlayers(callback, context, flags);
    }
    // The caller's timeout is dropped and has no influence on how long the search takes.
    HRESULT EnumSessions(DPSESSIONDESC2* description, DWORD, LPDPENUMSESSIONSCALLBACK2 callback, void* context,
                         DWORD flags) override
    {
        return fImp->EnumSessions(description, callback, context, flags);
    }
    HRESULT GetCaps(void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetGroupData(DPID, void*, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetGroupName(DPID, void*, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT GetMessageCount(DPID, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT GetPlayerAddress(DPID id, void* data, DWORD* size) override
    {
        return fImp->GetPlayerAddress(id, data, size);
    }
    HRESULT GetPlayerCaps(DPID, void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetPlayerData(DPID, void*, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetPlayerName(DPID, void*, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT GetSessionDesc(void* data, DWORD* size) override { return fImp->GetSessionDesc(data, size); }
    HRESULT Initialize(GUID*) override { return DP_E_NOTIMPL; }
    HRESULT Open(DPSESSIONDESC2* description, DWORD flags) override { return fImp->Open(description, flags); }
    // The flags are dropped, so asking to peek or to filter by player has no effect.
    HRESULT Receive(DPID* from, DPID* to, DWORD, void* data, DWORD* size) override
    {
        return fImp->Receive(from, to, data, size);
    }
    // Messages go out through SendEx; this older form is refused.
    HRESULT Send(DPID, DPID, DWORD, void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetGroupData(DPID, void*, DWORD, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetGroupName(DPID, DPNAME*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetPlayerData(DPID, void*, DWORD, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetPlayerName(DPID, DPNAME*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetSessionDesc(DPSESSIONDESC2* description, DWORD) override { return fImp->SetSessionDesc(description); }
    HRESULT AddGroupToGroup(DPID, DPID) override { return DP_E_NOTIMPL; }
    HRESULT CreateGroupInGroup(DPID, DPID*, DPNAME*, void*, DWORD, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT DeleteGroupFromGroup(DPID, DPID) override { return DP_E_NOTIMPL; }
    HRESULT EnumConnections(const GUID*, LPDPENUMCONNECTIONSCALLBACK callback, void* context, DWORD) override
    {
        return fImp->EnumConnections(callback, context);
    }
    HRESULT EnumGroupsInGroup(DPID, GUID*, LPDPENUMPLAYERSCALLBACK2, void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetGroupConnectionSettings(DWORD, DPID, void*, DWORD*) override { return DP_E_NOTIMPL; }
    // The connection is read as single-byte text even when the object was created for UTF-16.
    HRESULT InitializeConnection(void* connection, DWORD) override
    {
        return fImp->InitializeConnection(static_cast<const char*>(connection));
    }
    HRESULT SecureOpen(const DPSESSIONDESC2*, DWORD, const void*, const void*) override { return DP_E_NOTIMPL; }
    HRESULT SendChatMessage(DPID, DPID, DWORD, void*) override { return DP_E_NOTIMPL; }
    HRESULT SetGroupConnectionSettings(DWORD, DPID, void*) override { return DP_E_NOTIMPL; }
    HRESULT StartSession(DWORD, DPID) override { return DP_E_NOTIMPL; }
    HRESULT GetGroupFlags(DPID, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT GetGroupParent(DPID, DPID*) override { return DP_E_NOTIMPL; }
    HRESULT GetPlayerAccount(DPID, DWORD, void*, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT GetPlayerFlags(DPID, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT GetGroupOwner(DPID, DPID*) override { return DP_E_NOTIMPL; }
    HRESULT SetGroupOwner(DPID, DPID) override { return DP_E_NOTIMPL; }
    // Priority, timeout and context are dropped, and messageId is not written: a caller's variable
    // keeps its old value. CancelMessage is refused, so there is no use for an id here.
    HRESULT SendEx(DPID from, DPID to, DWORD flags, void* data, DWORD size, DWORD, DWORD, void*, DWORD*) override
    {
        return fImp->SendEx(from, to, flags, data, size);
    }
    HRESULT GetMessageQueue(DPID, DPID, DWORD, DWORD*, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT CancelMessage(DWORD, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT CancelPriority(DWORD, DWORD, DWORD) override { return DP_E_NOTIMPL; }

    TvrDirectPlay& Implementation() { return *fImp; }

private:
    // The forwarding methods use this without a null check, so the constructor must set it.
    // Copying the wrapper would leave two of them sharing one implementation.
    TvrDirectPlay* fImp;
};

// Whether the interface id asks for UTF-16 texts (the 2, 3 and 4 forms
// without the A suffix).
bool TvrDirectPlayIdIsWide(const GUID& id);

} // namespace Tevra
