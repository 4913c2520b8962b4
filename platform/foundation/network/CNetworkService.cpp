/*
 * Advertises a hosted game and keeps a list of the games others advertise, converting records
 * between host order and the big-endian wire order. Discovery events enter through
 * HandleEnumerationEvent, which only queues them under fQueueLock; Fire later calls ProcessQueue,
 * which applies them to fHosts in order of arrival unless a reader has frozen the list. The list
 * holds pointers to the enumerator's records, not copies. Each start method first runs its
 * matching stop method, so a restart begins from the idle state.
 */
#include "platform/foundation/network/CNetworkService.h"

#include "platform/foundation/network/NetworkAddresses.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

UInt16 Swap16(UInt16 v)
{
    return __builtin_bswap16(v);
}

UInt32 Swap32(UInt32 v)
{
    return __builtin_bswap32(v);
}

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The caller passes nameLength in host order, because the field itself is in host order on only
// one side of the swap. The cap at 255 keeps a larger value from running past the name array.
void SwapFields(NetHostRecord* r, UInt16 nameLength)
{
    r->address = Swap32(r->address);
    r->port = Swap16(r->port);
    r->nameLength = Swap16(r->nameLength);
    for (UInt16 i = 0; i < std::min<UInt16>(nameLength, 255); ++i)
        r->name[i] = Swap16(r->name[i]);
    r->customLength = Swap32(r->customLength);
}

// Name and custom data are left out, so a host that changes them is still recognised. Both records
// must be in the same byte order.
bool SameHost(const NetHostRecord* a, const NetHostRecord* b)
{
    return a->address == b->address && a->port == b->port &&
           std::memcmp(a->applicationId, b->applicationId, sizeof a->applicationId) == 0;
}

void SetCustomPosition(NetHostRecord* r)
{
    // The custom data directly follows the fixed fields, so the offset is 542 whenever there is
    // any.
    r->customPosition = r->customLength ? UInt32(sizeof(NetHostRecord)) : 0;
}

} // namespace

const UInt8* NetHostCustomData(const NetHostRecord* record)
{
    return record->customPosition ? reinterpret_cast<const UInt8*>(record) + record->customPosition : nullptr;
}

void NetHostRecordToHost(NetHostRecord* record)
{
    // The length is still in wire order here: bytes 0, 2 load as 0x0200 and swap to 2. The
    // opposite conversion can use the field as it is.
    if (kLittleEndian)
        SwapFields(record, Swap16(record->nameLength));
}

void NetHostRecordToNetwork(NetHostRecord* record)
{
    if (kLittleEndian)
        SwapFields(record, record->nameLength);
}

CNetworkService::~CNetworkService()
{
    StopAdvertising();
    EndEnumeration();
}

SInt32 CNetworkService::StartAdvertising(UInt32 address, UInt16 port, const UInt8 applicationId[16],
                                         const CString& name, ReplyHandler handler, void* context,
                                         UInt32 customLength, const void* custom)
{
    // This comes before the size check, so a refused call also ends the advertisement that was
    // running.
    StopAdvertising();
    if (customLength > host::lan::kRecordCustomMax)
        return kNetAdvertiseErr;
    if (address == 0)
        address = GetInterfaceAddress(-1);
    // Zero filling makes the unused name units and customPosition go out as 0.
    std::vector<UInt8> bytes(sizeof(NetHostRecord) + customLength, 0);
    auto* record = reinterpret_cast<NetHostRecord*>(bytes.data());
    record->address = address;
    record->port = port;
    // A longer name is cut to its first 255 units.
    record->nameLength = UInt16(std::min<UInt32>(name.GetLength(), 255));
    for (UInt16 i = 0; i < record->nameLength; ++i)
        record->name[i] = name.GetCharAt(i);
    std::memcpy(record->applicationId, applicationId, sizeof record->applicationId);
    record->customLength = customLength;
    if (customLength)
        std::memcpy(bytes.data() + sizeof(NetHostRecord), custom, customLength);
    NetHostRecordToNetwork(record);
    // Both are stored before the advertiser starts, so that the first answer already finds them.
    fReplyHandler = handler;
    fReplyContext = context;
    if (!fAdvertiser.Start(bytes.data(), bytes.size(), &CNetworkService::Reply, this)) {
        StopAdvertising();
        return kNetAdvertiseErr;
    }
    Install(0, 1.0, GetCurrentEventLoop());
    fAdvertising = true;
    return 0;
}

// Converts the outgoing record in place to read customLength, lets the handler edit the custom
// bytes, then restores wire order because the same buffer is sent. Without custom data the handler
// is not called.
void CNetworkService::Reply(void* service, uint8_t* bytes, size_t)
{
    auto* self = static_cast<CNetworkService*>(service);
    if (!self->fReplyHandler)
        return;
    auto* record = reinterpret_cast<NetHostRecord*>(bytes);
    NetHostRecordToHost(record);
    if (record->customLength)
        self->fReplyHandler(self->fReplyContext, record->customLength, bytes + sizeof(NetHostRecord));
    NetHostRecordToNetwork(record);
}

void CNetworkService::StopAdvertising()
{
    Remove();
    fAdvertiser.Stop();
    fAdvertising = false;
    fReplyHandler = nullptr;
    fReplyContext = nullptr;
}

SInt32 CNetworkService::StartEnumeration(const UInt8* applicationId)
{
    EndEnumeration();
    if (!fEnumerator.Start(&CNetworkService::HandleEnumerationEvent, this)) {
        EndEnumeration();
        return kNetEnumerateErr;
    }
    Install(0, 1.0, GetCurrentEventLoop());
    fEnumerating = true;
    fFilter = applicationId != nullptr;
    if (applicationId)
        std::memcpy(fApplicationId, applicationId, sizeof fApplicationId);
    return 0;
}

void CNetworkService::EndEnumeration()
{
    Remove();
    fEnumerator.Stop(); // no event comes after this; its records stay valid
    ProcessQueue();
    fEnumerating = false;
    fFilter = false;
    fListFrozen = false;
    {
        // Events that ProcessQueue left waiting because the list was frozen are discarded here.
        std::lock_guard<std::mutex> held(fQueueLock);
        fQueue.clear();
    }
    fHosts.clear();
}

const std::vector<NetHostRecord*>& CNetworkService::LockHostList()
{
    fListFrozen = true;
    return fHosts;
}

void CNetworkService::Fire()
{
    ProcessQueue();
}

void CNetworkService::HandleEnumerationEvent(void* service, int command, uint8_t* record, size_t length)
{
    // Anything shorter than the 542 fixed bytes is dropped, since ProcessQueue reads those fields
    // without checking again.
    if (length < sizeof(NetHostRecord))
        return;
    auto* self = static_cast<CNetworkService*>(service);
    std::lock_guard<std::mutex> held(self->fQueueLock);
    self->fQueue.push_back({command, reinterpret_cast<NetHostRecord*>(record)});
}

void CNetworkService::ProcessQueue()
{
    // The events stay queued, so the first Fire after the unlock catches up on them.
    if (fListFrozen)
        return;
    for (;;) {
        QueuedEvent event;
        {
            // The lock covers only the pop, so the discovery thread can queue more while this
            // event is applied.
            std::lock_guard<std::mutex> held(fQueueLock);
            if (fQueue.empty())
                return;
            event = fQueue.front();
            fQueue.pop_front();
        }
        NetHostRecord* record = event.record;
        const auto match = [record](const NetHostRecord* listed) { return SameHost(listed, record); };
        switch (event.command) {
        case host::lan::Enumerator::kCleared:
            fHosts.clear();
            break;
        case host::lan::Enumerator::kAdded:
            // Conversion has to come first: the filter aside, match compares address and port with
            // entries already in host order.
            NetHostRecordToHost(record);
            SetCustomPosition(record);
            if (fFilter && std::memcmp(record->applicationId, fApplicationId, sizeof fApplicationId) != 0)
                break;
            fHosts.push_back(record);
            break;
        case host::lan::Enumerator::kUpdated: {
            NetHostRecordToHost(record);
            SetCustomPosition(record);
            const auto found = std::find_if(fHosts.begin(), fHosts.end(), match);
            // An update for a host that is not listed, such as one the filter kept out, is
            // ignored.
            if (found != fHosts.end())
                *found = record;
            break;
        }
        case host::lan::Enumerator::kDeleted: {
            // No conversion here: the record is expected in host order already, as an earlier add
            // leaves it. Swapping it again would make match miss the entry.
            SetCustomPosition(record);
            const auto found = std::find_if(fHosts.begin(), fHosts.end(), match);
            if (found != fHosts.end())
                fHosts.erase(found);
            break;
        }
        default:
            break;
        }
    }
}
