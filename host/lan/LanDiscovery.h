#pragma once

// Games on the local network: an advertiser answers enumeration queries on
// UDP with its host record, and an enumerator queries a list of targets every
// second and reports hosts as added, updated and deleted (after they stop
// answering). Both run on threads of their own; their hooks run there.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host::lan {

// A host record: 542 bytes of fixed fields (big-endian on the wire), then the
// custom data. Offsets:
constexpr size_t kRecordAddressAt = 0;
constexpr size_t kRecordPortAt = 4;
constexpr size_t kRecordNameLengthAt = 6;
constexpr size_t kRecordNameAt = 8;
constexpr size_t kRecordApplicationAt = 518;
constexpr size_t kRecordCustomLengthAt = 534;
constexpr size_t kRecordCustomPositionAt = 538;
constexpr size_t kRecordFixedSize = 542;
constexpr size_t kRecordNameMax = 255;
// Custom data beyond this is refused, and so is every larger datagram.
constexpr size_t kRecordCustomMax = 8192;
// Hosts an enumerator keeps at once.
constexpr size_t kMaxHosts = 256;

// The UDP port advertisers listen on (0: any, for tests) and the targets
// enumerators query ("address:port"; by default the local broadcast address
// on the default port).
constexpr uint16_t kDefaultPort = 22386;
void SetDiscoveryPort(uint16_t port);
uint16_t GetDiscoveryPort();
void SetDiscoveryTargets(const std::vector<std::string>& targets);
std::vector<std::string> GetDiscoveryTargets();

class Advertiser {
public:
    // Called before each answer with the record in wire order, which the
    // hook may rewrite in place (its length stays).
    using ReplyHook = void (*)(void* context, uint8_t* record, size_t length);

    Advertiser() = default;
    ~Advertiser();
    Advertiser(const Advertiser&) = delete;
    Advertiser& operator=(const Advertiser&) = delete;

    bool Start(const uint8_t* record, size_t length, ReplyHook hook, void* context);
    void Stop();
    uint16_t Port() const { return fPort; }

private:
    void Run();

    int fSocket = -1;
    int fWake[2] = {-1, -1};
    uint16_t fPort = 0;
    std::vector<uint8_t> fRecord;
    ReplyHook fHook = nullptr;
    void* fContext = nullptr;
    std::thread fThread;
};

class Enumerator {
public:
    enum Command { kAdded = 1, kDeleted = 2, kCleared = 3, kUpdated = 4 };
    // The record is in wire order for added and updated hosts, with the
    // address the answer came from; a deleted host's event carries the record
    // its last added or updated event handed over. Records stay valid until
    // the enumerator starts again or is destroyed; the hook's receiver may
    // convert them in place.
    using EventHook = void (*)(void* context, int command, uint8_t* record, size_t length);

    Enumerator() = default;
    ~Enumerator();
    Enumerator(const Enumerator&) = delete;
    Enumerator& operator=(const Enumerator&) = delete;

    bool Start(EventHook hook, void* context);
    void Stop();
    uint16_t Port() const { return fPort; }

    // Answers older than this delete their host.
    static constexpr int kSilenceSeconds = 3;

private:
    struct Host {
        uint32_t address;
        uint16_t port;
        uint8_t application[16];
        std::vector<uint8_t> lastSeen; // the bytes of the last answer, for change detection
        uint8_t* handedOver;           // the record of the last event
        std::chrono::steady_clock::time_point heard;
    };
    void Run();
    void Answer(const uint8_t* data, size_t length, uint32_t from);
    uint8_t* Keep(const uint8_t* data, size_t length);

    int fSocket = -1;
    int fWake[2] = {-1, -1};
    uint16_t fPort = 0;
    EventHook fHook = nullptr;
    void* fContext = nullptr;
    std::thread fThread;
    std::vector<Host> fHosts;
    std::vector<std::unique_ptr<uint8_t[]>> fRecords;
};

// Whether the bytes hold a whole record: fixed part, a name of at most 255
// units and the custom data its length names (wire order).
bool RecordIsWhole(const uint8_t* data, size_t length);

} // namespace host::lan
