#pragma once

// One network game through the session library: hosting or joining, sending
// to players, received messages handed out as records, join requests screened
// by the owner, and every message traced into "CMessageServer.log" when that
// file lies beside the application.

#include "host/netsession/NetSession.h"
#include "platform/foundation/network/CNetworkMessage.h"
#include "platform/foundation/strings/CString.h"

class CDataDump;

// The owner's screen for join requests: the joining player's custom data and
// the reply record to fill (int32 count, then up to 1280 bytes, zeroed); true
// admits the player.
struct NetJoinReply {
    SInt32 count;
    UInt8 data[kNetJoinReplyMax];
};
using NetJoinHandler = bool (*)(void* context, UInt32 customLength, const void* custom, NetJoinReply* reply);

struct NetPlayerInfo {
    SInt32 id = 0;
    UInt32 type = 0;
    CString name;
    CString address;
};

// Send flags: bit 0 registered delivery (else normal); bit 1 not to oneself
// (else the sender receives its own message too).
enum : UInt32 { kNetSendRegistered = 1, kNetSendNotToSelf = 2 };
constexpr SInt32 kNetAllPlayers = host::netsession::kAllPlayers;
constexpr SInt32 kNetHostOnly = host::netsession::kHostOnly;

enum : SInt32 {
    kNetNoGameErr = -30367,
    kNetBadAddressErr = -30365,
    kNetProtocolErr = -4985,
};

class CMessageServer {
public:
    enum State : SInt32 { kIdle = 0, kHosting = 1, kJoined = 2 };

    CMessageServer();
    // Does not end a game; the owner leaves or closes first. Its host
    // registrations go with it.
    virtual ~CMessageServer();
    CMessageServer(const CMessageServer&) = delete;
    CMessageServer& operator=(const CMessageServer&) = delete;

    SInt32 Host(UInt16 port, SInt32 maxPlayers, const CString& gameName, const CString& password, UInt32 playerType,
                NetJoinHandler handler, void* context);
    // The address holds the first dotted part in its high byte.
    SInt32 Join(UInt32 address, UInt16 port, const CString& playerName, const CString& password, UInt32 playerType,
                UInt32 customLength, const void* custom);
    void Leave();
    // Ends the game for every player.
    void Close();
    SInt32 SendMessageTo(SInt32 to, UInt32 flags, SInt32 type, UInt32 length, const void* body);
    // The next message (the caller deletes it), or null. Session-internal
    // messages are traced and skipped.
    CNetworkMessage* GetNextMessage();
    SInt32 RemovePlayer(SInt32 player);
    void GetPlayerInfo(SInt32 player, NetPlayerInfo& info);

    State GetState() const { return fState; }
    // The port a hosted game listens on.
    UInt16 GetPort() const { return host::netsession::PortOf(fGame); }
    // The same operations under the names other layers call them by.
    void EndHost() { Close(); }

private:
    host::netsession::Game* fGame = nullptr;
    State fState = kIdle;
    CDataDump& fTrace;
    NetJoinHandler fJoinHandler = nullptr;
    void* fJoinContext = nullptr;
};
