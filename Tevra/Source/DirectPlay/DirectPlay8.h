/*
 * Offers COM-style client and server interfaces and carries their calls out with two timer-driven
 * objects. A call enters through an Imp class, which either answers DP_E_NOTIMPL on the spot or
 * forwards the arguments its implementation object takes. That object owns the message handler,
 * the network service, the message server and the set of receive buffers the program still holds.
 * Events run the other way, through the handler object to the routine passed to Initialize, so
 * Initialize has to come first. A buffer the program keeps stays in the set until it comes back
 * through ReturnBuffer.
 */
#pragma once

// DirectPlay 8 client and server over the foundation's message server and
// LAN advertising. Everything reaches the program's message handler on the
// main thread.

#include "Tevra/Source/DirectPlay/DirectPlay8Address.h"
#include "Tevra/Source/DirectPlay/DirectPlayTypes.h"
#include "platform/foundation/network/CMessageServer.h"
#include "platform/foundation/network/CNetworkService.h"
#include "platform/foundation/threads/CTimerTask.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace Tevra {

// Calls the program's handler. Network threads park their message and wait
// while the main thread delivers it, from its 0.25 s timer or from a send
// that drains the waiting deliveries first.
class TvrDirectPlayMsgHandler : public CTimerTask {
public:
    TvrDirectPlayMsgHandler() = default;
    ~TvrDirectPlayMsgHandler() override;

    // The context is an opaque pointer kept beside the routine, so the two have to be replaced
    // together. A routine called with the context of an earlier one would misread it.
    void SetHandler(PFNDPNMESSAGEHANDLER handler, void* context);
    // The handler's result; 0 when none is set. A network thread whose
    // message is not taken up within the wait limit gets E_FAIL.
    HRESULT Deliver(DWORD id, void* message, bool crossThread);
    // Main thread: hands every parked message to the handler.
    void DeliverPending();
    // A snapshot only: a network thread may park another message right after the answer, so false
    // does not mean that none will come.
    bool HasPending();
    void Fire() override { DeliverPending(); }
    // While closed, parked and new cross-thread deliveries fail at once, so
    // that ending a game never waits on a network thread that waits here.
    void SetClosed(bool closed);

    // How long a network thread waits for the main thread (seconds).
    static void SetWaitLimit(double seconds);

private:
    // One waiting delivery. The list holds pointers to these, so an entry has to stay alive until
    // it is off the list and nobody is working on it.
    struct Pending {
        DWORD id;
        // Untyped, and not owned by the entry as far as its type goes: the id tells the handler
        // what it points to. The memory must remain valid for as long as the handler may be
        // reading it.
        void* message;
        HRESULT result = 0;
        // The step from 0 to 1 is what counts as being taken up. It lets a waiter whose time has
        // run out tell an entry that nobody has touched from one the handler is already working
        // on.
        int state = 0; // 0 parked, 1 being delivered, 2 done
    };

    PFNDPNMESSAGEHANDLER fRoutine = nullptr;
    void* fContext = nullptr;
    std::mutex fLock;
    // Waits on this need fLock held and the entry's state checked again after waking, since a
    // condition variable may wake without cause, and one notification may concern another thread's
    // entry.
    std::condition_variable fDone;
    std::list<Pending*> fPending;
    // Starts open, so deliveries are accepted without a prior SetClosed(false).
    bool fClosed = false;
};

// The messages handed out as receive buffers and not yet given back.
class TvrKeptBuffers {
public:
    ~TvrKeptBuffers();
    // Inserting the same pointer twice leaves a single entry, so one Return is enough to match it.
    // The set has no lock of its own, so Keep and Return must not run on two threads at once.
    void Keep(CNetworkMessage* message) { fKept.insert(message); }
    // False for a handle that names no kept message.
    bool Return(DPNHANDLE handle);

private:
    // Ordered by address, which allows a handle from the program to be looked up as a plain value,
    // without reading the memory it claims to point to.
    std::set<CNetworkMessage*> fKept;
};

// Client side of a session, moving through the states below. It is a timer task itself and
// contains a second one, fHandler: the outer Fire does the client's periodic work, the inner one
// hands parked messages to the program.
class TvrDirectPlayClient : public CTimerTask {
public:
    enum State : UInt32 { kIdle = 0, kEnumerating = 1, kConnecting = 2, kConnected = 3 };

    TvrDirectPlayClient() = default;
    ~TvrDirectPlayClient() override;

    HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags);
    HRESULT EnumHosts(void* userContext, DPNHANDLE* asyncHandle);
    HRESULT CancelAsyncOperation(DPNHANDLE handle);
    HRESULT Connect(const DPN_APPLICATION_DESC* description, IDirectPlay8Address* host, const void* userData,
                    DWORD userDataSize, void* context, DPNHANDLE* asyncHandle);
    HRESULT Send(const DPN_BUFFER_DESC* buffers, DWORD count, DPNHANDLE* asyncHandle, DWORD flags);
    HRESULT SetClientInfo(const DPN_PLAYER_INFO* info);
    HRESULT Close();
    HRESULT ReturnBuffer(DPNHANDLE handle);

    void Fire() override;
    // The state is a plain field, not an atomic, so it should be read on the thread that changes
    // it.
    State GetState() const { return fState; }

private:
    void ReportHosts();
    void Receive();

    // Declared first and therefore destroyed last. The server and service below are torn down
    // while the handler still exists, so a network thread that is delivering during their shutdown
    // does not reach a dead object. Keep this order when adding members.
    TvrDirectPlayMsgHandler fHandler;
    CNetworkService fService;
    CMessageServer fServer;
    // The client's own player details, held in fixed arrays. The name has room for 63 characters
    // plus the terminator, and dataSize must not exceed the 32 bytes of data; longer input has to
    // be cut or refused before it is stored here.
    struct {
        DWORD infoFlags = 0;
        DWORD playerFlags = 0;
        char16_t name[64] = {};
        DWORD dataSize = 0;
        UInt8 data[32] = {};
    } fInfo;
    // Enumeration and connection each have their own context, because the program may pass a
    // different pointer to each call and expects the matching one back.
    void* fEnumContext = nullptr;
    void* fConnectContext = nullptr;
    State fState = kIdle;
    // Only the first size bytes of data mean anything; a size of 0 is an empty reply. The size
    // must stay within kNetJoinReplyMax.
    struct {
        UInt32 size = 0;
        UInt8 data[kNetJoinReplyMax] = {};
    } fJoinReply;
    // Declared last, so it is destroyed first, and messages the program never gave back are dealt
    // with while the message server still exists.
    TvrKeptBuffers fKept;
};

// Hosting side of a session. Unlike the client it is also entered from network threads, which is
// why part of its state is locked or atomic while the rest relies on staying on one thread.
class TvrDirectPlayServer : public CTimerTask {
public:
    // The strings are owned copies, so an entry does not depend on the network message or
    // connection it was filled from.
    struct Player {
        DPNID id = 0;
        std::u16string name;
        std::u16string address;
        DPN_CONNECTION_INFO info = {};
    };

    TvrDirectPlayServer() = default;
    ~TvrDirectPlayServer() override;

    HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags);
    HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size);
    HRESULT GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size);
    HRESULT Host(const DPN_APPLICATION_DESC* description, IDirectPlay8Address** devices, DWORD count);
    HRESULT SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD count, DPNHANDLE* asyncHandle, DWORD flags);
    HRESULT Close();
    HRESULT DestroyClient(DPNID player);
    HRESULT ReturnBuffer(DPNHANDLE handle);
    HRESULT GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO* info);

    void Fire() override;
    // Gives DPNID(-2) until a real id has been assigned.
    DPNID GetOwnId() const { return fOwnId; }
    // The port the game is hosted on (0 when not hosting).
    UInt16 GetPort() const { return fPort; }
    // The UDP port the advertisement answers on.
    UInt16 GetAdvertisingPort() const { return fService.GetAdvertisingPort(); }

private:
    // Being static, it has no object of its own, so the server it works for has to come in through
    // context. The length bounds what may be written to custom. Anything it touches in fRecord
    // needs fRecordLock.
    static void Query(void* context, UInt32 length, UInt8* custom);
    // Also static and reliant on context. Here custom is the joining side's data and is read-only,
    // with length as its bound; the answer is the bool together with whatever is put in reply.
    static bool Join(void* context, UInt32 length, const void* custom, NetJoinReply* reply);
    void Receive();

    TvrDirectPlayMsgHandler fHandler;
    CNetworkService fService;
    CMessageServer fServer;
    // Every access to fRecord has to hold this, on the main thread too; otherwise a query could
    // copy a record that is only half updated.
    std::mutex fRecordLock; // the record, read and written by the query thread
    TvrSessionRecord fRecord;
    // DPNID is an unsigned 32-bit number in DirectPlay, so -2 wraps to 0xFFFFFFFE. That keeps the
    // unset value apart from the 0 a fresh Player starts with.
    DPNID fOwnId = DPNID(-2);
    // No lock goes with this map, and a std::map must not be read while another thread inserts or
    // erases, so it belongs to one thread.
    std::map<DPNID, Player> fPlayers;
    // Lets another thread learn the number of players without touching the map. It does not follow
    // the map by itself: code that adds or removes a player must update both.
    std::atomic<UInt32> fPlayerCount{0};
    // This flag and the next can each be read from any thread without a lock, but testing one and
    // then acting on the other is two steps, and either may change in between.
    std::atomic<bool> fSending{false};
    std::atomic<bool> fInCallback{false};
    UInt16 fPort = 0;
    TvrKeptBuffers fKept;
};

// Callers reach these methods by their position in the virtual table, after those of IUnknown.
// Reordering, inserting or removing one would send already built callers to the wrong method, so
// methods that are not supported keep their place too.
class IDirectPlay8Client : public Pellum::IUnknown {
public:
    virtual HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
    virtual HRESULT EnumServiceProviders(const GUID* sp, const GUID* application, void* info, DWORD* size,
                                         DWORD* count, DWORD flags) = 0;
    virtual HRESULT EnumHosts(DPN_APPLICATION_DESC* description, IDirectPlay8Address* host,
                              IDirectPlay8Address* device, void* userData, DWORD userDataSize, DWORD enumCount,
                              DWORD retryInterval, DWORD timeOut, void* userContext, DPNHANDLE* asyncHandle,
                              DWORD flags) = 0;
    virtual HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD flags) = 0;
    virtual HRESULT Connect(const DPN_APPLICATION_DESC* description, IDirectPlay8Address* host,
                            IDirectPlay8Address* device, const void* security, const void* credentials,
                            const void* userData, DWORD userDataSize, void* context, DPNHANDLE* asyncHandle,
                            DWORD flags) = 0;
    virtual HRESULT Send(const DPN_BUFFER_DESC* buffers, DWORD count, DWORD timeOut, void* context,
                         DPNHANDLE* asyncHandle, DWORD flags) = 0;
    virtual HRESULT GetSendQueueInfo(DWORD* messages, DWORD* bytes, DWORD flags) = 0;
    virtual HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size, DWORD flags) = 0;
    virtual HRESULT SetClientInfo(const DPN_PLAYER_INFO* info, void* context, DPNHANDLE* asyncHandle,
                                  DWORD flags) = 0;
    virtual HRESULT GetServerInfo(DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) = 0;
    virtual HRESULT GetServerAddress(IDirectPlay8Address** address, DWORD flags) = 0;
    virtual HRESULT Close(DWORD flags) = 0;
    virtual HRESULT ReturnBuffer(DPNHANDLE handle, DWORD flags) = 0;
    virtual HRESULT GetCaps(void* caps, DWORD flags) = 0;
    virtual HRESULT SetCaps(const void* caps, DWORD flags) = 0;
    virtual HRESULT SetSPCaps(const GUID* sp, const void* caps, DWORD flags) = 0;
    virtual HRESULT GetSPCaps(const GUID* sp, void* caps, DWORD flags) = 0;
    virtual HRESULT GetConnectionInfo(DPN_CONNECTION_INFO* info, DWORD flags) = 0;
    virtual HRESULT RegisterLobby(DPNHANDLE handle, void* lobby, DWORD flags) = 0;
};

// The same fixed order applies here as for the client interface. Calls that concern a single
// player take its DPNID first.
class IDirectPlay8Server : public Pellum::IUnknown {
public:
    virtual HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) = 0;
    virtual HRESULT EnumServiceProviders(const GUID* sp, const GUID* application, void* info, DWORD* size,
                                         DWORD* count, DWORD flags) = 0;
    virtual HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD flags) = 0;
    virtual HRESULT GetSendQueueInfo(DPNID player, DWORD* messages, DWORD* bytes, DWORD flags) = 0;
    virtual HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size, DWORD flags) = 0;
    virtual HRESULT SetServerInfo(const DPN_PLAYER_INFO* info, void* context, DPNHANDLE* asyncHandle,
                                  DWORD flags) = 0;
    virtual HRESULT GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD flags) = 0;
    virtual HRESULT GetClientAddress(DPNID player, IDirectPlay8Address** address, DWORD flags) = 0;
    virtual HRESULT GetLocalHostAddresses(IDirectPlay8Address** addresses, DWORD* count, DWORD flags) = 0;
    virtual HRESULT SetApplicationDesc(const DPN_APPLICATION_DESC* description, DWORD flags) = 0;
    virtual HRESULT Host(const DPN_APPLICATION_DESC* description, IDirectPlay8Address** devices, DWORD count,
                         const void* security, const void* credentials, void* playerContext, DWORD flags) = 0;
    virtual HRESULT SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD timeOut, void* context,
                           DPNHANDLE* asyncHandle, DWORD flags) = 0;
    virtual HRESULT CreateGroup(const void* info, void* groupContext, void* asyncContext, DPNHANDLE* asyncHandle,
                                DWORD flags) = 0;
    virtual HRESULT DestroyGroup(DPNID group, void* context, DPNHANDLE* asyncHandle, DWORD flags) = 0;
    virtual HRESULT AddPlayerToGroup(DPNID group, DPNID player, void* context, DPNHANDLE* asyncHandle,
                                     DWORD flags) = 0;
    virtual HRESULT RemovePlayerFromGroup(DPNID group, DPNID player, void* context, DPNHANDLE* asyncHandle,
                                          DWORD flags) = 0;
    virtual HRESULT SetGroupInfo(DPNID group, const void* info, void* context, DPNHANDLE* asyncHandle,
                                 DWORD flags) = 0;
    virtual HRESULT GetGroupInfo(DPNID group, void* info, DWORD* size, DWORD flags) = 0;
    virtual HRESULT EnumPlayersAndGroups(DPNID* ids, DWORD* count, DWORD flags) = 0;
    virtual HRESULT EnumGroupMembers(DPNID group, DPNID* ids, DWORD* count, DWORD flags) = 0;
    virtual HRESULT Close(DWORD flags) = 0;
    virtual HRESULT DestroyClient(DPNID player, const void* data, DWORD size, DWORD flags) = 0;
    virtual HRESULT ReturnBuffer(DPNHANDLE handle, DWORD flags) = 0;
    virtual HRESULT GetPlayerContext(DPNID player, void** context, DWORD flags) = 0;
    virtual HRESULT GetGroupContext(DPNID group, void** context, DWORD flags) = 0;
    virtual HRESULT GetCaps(void* caps, DWORD flags) = 0;
    virtual HRESULT SetCaps(const void* caps, DWORD flags) = 0;
    virtual HRESULT SetSPCaps(const GUID* sp, const void* caps, DWORD flags) = 0;
    virtual HRESULT GetSPCaps(const GUID* sp, void* caps, DWORD flags) = 0;
    virtual HRESULT GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO* info, DWORD flags) = 0;
    virtual HRESULT RegisterLobby(DPNHANDLE handle, void* lobby, DWORD flags) = 0;
};

// Thin adapter: it holds no session state of its own, only the pointer to the object that does.
class ImpDirectPlay8Client : public IDirectPlay8Client {
public:
    ImpDirectPlay8Client();
    ~ImpDirectPlay8Client() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) override
    {
        return fImp->Initialize(context, handler, flags);
    }
    // Like the other DP_E_NOTIMPL methods, it leaves the output arguments untouched. A caller that
    // ignores the result would go on to read whatever its variables held before.
    HRESULT EnumServiceProviders(const GUID*, const GUID*, void*, DWORD*, DWORD*, DWORD) override
    {
        return DP_E_NOTIMPL;
    }
    // Only the user context and the handle pointer go on. Host, device, user data, counts and
    // times are dropped, so an enumCount of 1 or 5 with any retryInterval starts the same search.
    HRESULT EnumHosts(DPN_APPLICATION_DESC*, IDirectPlay8Address*, IDirectPlay8Address*, void*, DWORD, DWORD, DWORD,
                      DWORD, void* userContext, DPNHANDLE* asyncHandle, DWORD) override
    {
        return fImp->EnumHosts(userContext, asyncHandle);
    }
    HRESULT CancelAsyncOperation(DPNHANDLE handle, DWORD) override { return fImp->CancelAsyncOperation(handle); }
    // The device address, security, credentials and flags stop here; the host address and the user
    // data with its size are passed on.
    HRESULT Connect(const DPN_APPLICATION_DESC* description, IDirectPlay8Address* host, IDirectPlay8Address*,
                    const void*, const void*, const void* userData, DWORD userDataSize, void* context,
                    DPNHANDLE* asyncHandle, DWORD) override
    {
        return fImp->Connect(description, host, userData, userDataSize, context, asyncHandle);
    }
    // The flags do go through here, but the timeout and context do not: a timeOut of 500 has the
    // same effect as 0, and the implementation cannot hand the caller's context back.
    HRESULT Send(const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*, DPNHANDLE* asyncHandle,
                 DWORD flags) override
    {
        return fImp->Send(buffers, count, asyncHandle, flags);
    }
    HRESULT GetSendQueueInfo(DWORD*, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetApplicationDesc(DPN_APPLICATION_DESC*, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    // The handle pointer is not written, so the caller has no operation to wait for or cancel,
    // whatever flags it passed.
    HRESULT SetClientInfo(const DPN_PLAYER_INFO* info, void*, DPNHANDLE*, DWORD) override
    {
        return fImp->SetClientInfo(info);
    }
    HRESULT GetServerInfo(DPN_PLAYER_INFO*, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetServerAddress(IDirectPlay8Address**, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT Close(DWORD) override { return fImp->Close(); }
    HRESULT ReturnBuffer(DPNHANDLE handle, DWORD) override { return fImp->ReturnBuffer(handle); }
    HRESULT GetCaps(void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetCaps(const void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetSPCaps(const GUID*, const void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetSPCaps(const GUID*, void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetConnectionInfo(DPN_CONNECTION_INFO*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT RegisterLobby(DPNHANDLE, void*, DWORD) override { return DP_E_NOTIMPL; }

    // Gives access to what the interface lacks, such as GetState. The reference is good only as
    // long as the implementation object lives.
    TvrDirectPlayClient& Implementation() { return *fImp; }

private:
    // The forwarding methods use this without a check, so it must be set before the first call and
    // stay valid until the last.
    TvrDirectPlayClient* fImp;
};

// Server counterpart of the adapter above, following the same pattern of forwarding or refusing
// each call.
class ImpDirectPlay8Server : public IDirectPlay8Server {
public:
    ImpDirectPlay8Server();
    ~ImpDirectPlay8Server() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT Initialize(void* context, PFNDPNMESSAGEHANDLER handler, DWORD flags) override
    {
        return fImp->Initialize(context, handler, flags);
    }
    HRESULT EnumServiceProviders(const GUID*, const GUID*, void*, DWORD*, DWORD*, DWORD) override
    {
        return DP_E_NOTIMPL;
    }
    // Differs from the client, where cancelling is forwarded: a handle obtained from SendTo cannot
    // be cancelled through this interface.
    HRESULT CancelAsyncOperation(DPNHANDLE, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetSendQueueInfo(DPNID, DWORD* messages, DWORD* bytes, DWORD) override;
    HRESULT GetApplicationDesc(DPN_APPLICATION_DESC* description, DWORD* size, DWORD) override
    {
        return fImp->GetApplicationDesc(description, size);
    }
    HRESULT SetServerInfo(const DPN_PLAYER_INFO*, void*, DPNHANDLE*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetClientInfo(DPNID player, DPN_PLAYER_INFO* info, DWORD* size, DWORD) override
    {
        return fImp->GetClientInfo(player, info, size);
    }
    HRESULT GetClientAddress(DPNID, IDirectPlay8Address**, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetLocalHostAddresses(IDirectPlay8Address**, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetApplicationDesc(const DPN_APPLICATION_DESC*, DWORD) override { return DP_E_NOTIMPL; }
    // Security, credentials and the player context are dropped. Since the context is not passed
    // on, GetPlayerContext below has nothing to return and refuses as well.
    HRESULT Host(const DPN_APPLICATION_DESC* description, IDirectPlay8Address** devices, DWORD count, const void*,
                 const void*, void*, DWORD) override
    {
        return fImp->Host(description, devices, count);
    }
    // As with the client's Send, the timeout and context end here while the flags are passed on.
    HRESULT SendTo(DPNID player, const DPN_BUFFER_DESC* buffers, DWORD count, DWORD, void*, DPNHANDLE* asyncHandle,
                   DWORD flags) override
    {
        return fImp->SendTo(player, buffers, count, asyncHandle, flags);
    }
    // None of the group calls is supported. CreateGroup writes no handle and yields no group id,
    // so a program has to address players one at a time or by whatever ids SendTo accepts.
    HRESULT CreateGroup(const void*, void*, void*, DPNHANDLE*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT DestroyGroup(DPNID, void*, DPNHANDLE*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT AddPlayerToGroup(DPNID, DPNID, void*, DPNHANDLE*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT RemovePlayerFromGroup(DPNID, DPNID, void*, DPNHANDLE*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetGroupInfo(DPNID, const void*, void*, DPNHANDLE*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetGroupInfo(DPNID, void*, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT EnumPlayersAndGroups(DPNID*, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT EnumGroupMembers(DPNID, DPNID*, DWORD*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT Close(DWORD) override { return fImp->Close(); }
    // The parting data and its size are not forwarded, so a program that wants to tell the player
    // why it is being removed has to send that beforehand.
    HRESULT DestroyClient(DPNID player, const void*, DWORD, DWORD) override { return fImp->DestroyClient(player); }
    HRESULT ReturnBuffer(DPNHANDLE handle, DWORD) override { return fImp->ReturnBuffer(handle); }
    HRESULT GetPlayerContext(DPNID, void**, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetGroupContext(DPNID, void**, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetCaps(void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetCaps(const void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT SetSPCaps(const GUID*, const void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetSPCaps(const GUID*, void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetConnectionInfo(DPNID player, DPN_CONNECTION_INFO* info, DWORD) override
    {
        return fImp->GetConnectionInfo(player, info);
    }
    HRESULT RegisterLobby(DPNHANDLE, void*, DWORD) override { return DP_E_NOTIMPL; }

    TvrDirectPlayServer& Implementation() { return *fImp; }

private:
    // Must be valid for every forwarded call, as in the client adapter.
    TvrDirectPlayServer* fImp;
};

} // namespace Tevra
