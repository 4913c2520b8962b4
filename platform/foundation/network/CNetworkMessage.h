#pragma once

// One network-game message as the message server hands it to the layer above:
// a type code, sender, addressee and a body the record does not own.
//
// Types: 1 a session-internal message (never handed out), 2 join reply data
// (uint32 count, then up to 1280 bytes), 3 join approved, 4 join denied,
// 5 player joined (int32 id), 6 player left (int32 id, uint32 reason 0),
// 7 game terminated, 1000 and above application messages as sent.

#include "host/cf/MacTypes.h"
#include "host/netsession/NetSessionMessage.h"

enum : SInt32 {
    kNetMessageInternal = 1,
    kNetMessageJoinReply = 2,
    kNetMessageJoinApproved = 3,
    kNetMessageJoinDenied = 4,
    kNetMessagePlayerJoined = 5,
    kNetMessagePlayerLeft = 6,
    kNetMessageGameTerminated = 7,
    kNetMessageFirstApplication = 1000,
};
constexpr SInt32 kNetPlayerUnset = -2;
constexpr UInt32 kNetJoinReplyMax = 1280;

class CNetworkMessage {
public:
    CNetworkMessage() = default;
    virtual ~CNetworkMessage() = default;
    CNetworkMessage(const CNetworkMessage&) = delete;
    CNetworkMessage& operator=(const CNetworkMessage&) = delete;

    void Set(SInt32 type, SInt32 from, SInt32 to, UInt32 length, const void* data);
    SInt32 GetType() const { return fType; }
    SInt32 GetFrom() const { return fFrom; }
    SInt32 GetTo() const { return fTo; }
    UInt32 GetLength() const { return fLength; }
    const void* GetData() const { return fData; }

private:
    SInt32 fType = 0;
    SInt32 fFrom = kNetPlayerUnset;
    SInt32 fTo = kNetPlayerUnset;
    UInt32 fLength = 0;
    const void* fData = nullptr;
};

// A message received from the session library, translated into the types
// above. The session's system events are copied into the record; an
// application body stays in the received message, which the record gives
// back to the library when it is destroyed with release set.
class CNSpMessage : public CNetworkMessage {
public:
    // The message's header length must have been checked against the bytes
    // received (at least the header, at most what arrived).
    CNSpMessage(host::netsession::Game* game, uint8_t* message, bool release);
    ~CNSpMessage() override;

private:
    host::netsession::Game* fGame;
    uint8_t* fMessage;
    bool fRelease;
    uint8_t fReply[4 + kNetJoinReplyMax] = {};
};
