#pragma once

// A hosted game made visible on the local network, and the list of games
// that others advertise, over host/lan. Enumeration events are queued by the
// discovery thread and applied to the host list on the event loop's timer,
// never while a reader holds the list.

#include "host/lan/LanDiscovery.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/threads/CTimerTask.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

// The host record, in host order once received; on the wire its multi-byte
// fields are big-endian. The custom data follows the fixed fields.
#pragma pack(push, 2)
struct NetHostRecord {
    UInt32 address; // first dotted part in the high byte
    UInt16 port;
    UInt16 nameLength; // UTF-16 units, at most 255
    UInt16 name[255];
    UInt8 applicationId[16];
    UInt32 customLength;
    // Set by receivers: the offset of the custom data in the record, 0 when
    // there is none (the sender's value is ignored).
    UInt32 customPosition;
};
#pragma pack(pop)
static_assert(sizeof(NetHostRecord) == host::lan::kRecordFixedSize);
static_assert(offsetof(NetHostRecord, applicationId) == host::lan::kRecordApplicationAt);
static_assert(offsetof(NetHostRecord, customLength) == host::lan::kRecordCustomLengthAt);

// The custom data of a received record, or null.
const UInt8* NetHostCustomData(const NetHostRecord* record);
// Converts between wire and host order: address, port, name length, the name
// units within it and the custom data length.
void NetHostRecordToHost(NetHostRecord* record);
void NetHostRecordToNetwork(NetHostRecord* record);

class CNetworkService : public CTimerTask {
public:
    // May rewrite the custom data of the record about to be sent.
    using ReplyHandler = void (*)(void* context, UInt32 customLength, UInt8* custom);

    CNetworkService() = default;
    ~CNetworkService() override;

    // An address of 0 is the default interface's.
    SInt32 StartAdvertising(UInt32 address, UInt16 port, const UInt8 applicationId[16], const CString& name,
                            ReplyHandler handler, void* context, UInt32 customLength, const void* custom);
    void StopAdvertising();
    // Only records of that application when an id is given.
    SInt32 StartEnumeration(const UInt8* applicationId);
    void EndEnumeration();
    bool IsEnumerating() const { return fEnumerating; }
    bool IsAdvertising() const { return fAdvertising; }
    // The UDP port the advertisement answers on.
    UInt16 GetAdvertisingPort() const { return fAdvertiser.Port(); }

    // Readers bracket their use of the list; queued events wait meanwhile.
    const std::vector<NetHostRecord*>& LockHostList();
    void UnlockHostList() { fListFrozen = false; }

    // The timer's operation: applies the queued enumeration events.
    void Fire() override;

    // What the discovery thread reports; queues only (any thread).
    static void HandleEnumerationEvent(void* service, int command, uint8_t* record, size_t length);

    // The same operations under the names other layers call them by.
    SInt32 Host(UInt32 address, UInt16 port, const UInt8 applicationId[16], const CString& name, ReplyHandler handler,
                void* context, UInt32 customLength, const void* custom)
    {
        return StartAdvertising(address, port, applicationId, name, handler, context, customLength, custom);
    }
    void Stop() { StopAdvertising(); }
    void StopEnumeration() { EndEnumeration(); }

private:
    struct QueuedEvent {
        int command;
        NetHostRecord* record;
    };
    static void Reply(void* service, uint8_t* record, size_t length);
    void ProcessQueue();

    host::lan::Advertiser fAdvertiser;
    host::lan::Enumerator fEnumerator;
    bool fAdvertising = false;
    bool fEnumerating = false;
    ReplyHandler fReplyHandler = nullptr;
    void* fReplyContext = nullptr;
    bool fFilter = false;
    UInt8 fApplicationId[16] = {};
    std::mutex fQueueLock;
    std::deque<QueuedEvent> fQueue;
    bool fListFrozen = false;
    std::vector<NetHostRecord*> fHosts;
};

enum : SInt32 { kNetAdvertiseErr = -30361, kNetEnumerateErr = -30362 };
