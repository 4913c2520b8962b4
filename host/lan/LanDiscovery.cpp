/*
 * Finds games on the local network with small UDP datagrams. One side binds the discovery port and
 * answers each query with a marker and its host record; the other sends queries to a list of
 * targets and turns the answers into added, updated and deleted events. Each side runs one thread
 * between Start and Stop, and Stop wakes it through a pipe and joins it before the socket closes.
 * The members a thread reads are set before it starts and so need no lock. The port and target
 * settings are shared under one mutex.
 */
#include "host/lan/LanDiscovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host::lan {

namespace {

constexpr char kQuery[] = "LANQ1";
constexpr char kAnswer[] = "LANA1";
// Leaves out the terminating NUL: the arrays hold 6 bytes, the wire carries 5.
constexpr size_t kMagicSize = 5;
constexpr int kQueryIntervalMs = 1000;

std::mutex gSettingsLock;
uint16_t gPort = kDefaultPort;
std::vector<std::string> gTargets;
// Tells an empty target list, which sends no queries, from one never set, which falls back to
// broadcast.
bool gTargetsSet = false;

uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t LoadBE16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

int OpenSocket(uint16_t port, uint16_t* bound)
{
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    const int on = 1;
    // Without SO_BROADCAST the kernel refuses sends to a broadcast address; SO_REUSEADDR lets
    // several advertisers on one machine bind the same port.
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    at.sin_port = htons(port);
    socklen_t length = sizeof at;
    if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        close(s);
        return -1;
    }
    *bound = ntohs(at.sin_port);
    return s;
}

bool Wake(int (&fds)[2])
{
    return pipe2(fds, O_CLOEXEC) == 0;
}

void CloseAll(int& s, int (&wake)[2])
{
    for (int* fd : {&s, &wake[0], &wake[1]})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

// Takes a dotted IPv4 address with an optional port; names are not looked up. The range check uses
// the int, because the cast above it wraps: 70000 would become 4464. A port without leading digits
// reads as 0 and is refused too.
bool ParseTarget(const std::string& target, sockaddr_in* to)
{
    const size_t colon = target.rfind(':');
    std::string address = colon == std::string::npos ? target : target.substr(0, colon);
    int port = colon == std::string::npos ? kDefaultPort : std::atoi(target.c_str() + colon + 1);
    std::memset(to, 0, sizeof *to);
    to->sin_family = AF_INET;
    to->sin_port = htons(uint16_t(port));
    return port > 0 && port < 65536 && inet_pton(AF_INET, address.c_str(), &to->sin_addr) == 1;
}

} // namespace

void SetDiscoveryPort(uint16_t port)
{
    std::lock_guard<std::mutex> held(gSettingsLock);
    gPort = port;
}

uint16_t GetDiscoveryPort()
{
    std::lock_guard<std::mutex> held(gSettingsLock);
    return gPort;
}

// A running enumerator reads the list before each round, so a change takes effect there within
// about a second.
void SetDiscoveryTargets(const std::vector<std::string>& targets)
{
    std::lock_guard<std::mutex> held(gSettingsLock);
    gTargets = targets;
    gTargetsSet = true;
}

std::vector<std::string> GetDiscoveryTargets()
{
    std::lock_guard<std::mutex> held(gSettingsLock);
    if (gTargetsSet)
        return gTargets;
    return {"255.255.255.255:" + std::to_string(kDefaultPort)};
}

bool RecordIsWhole(const uint8_t* data, size_t length)
{
    if (length < kRecordFixedSize)
        return false;
    if (LoadBE16(data + kRecordNameLengthAt) > kRecordNameMax)
        return false;
    const uint32_t custom = LoadBE32(data + kRecordCustomLengthAt);
    // The length must match exactly: 100 custom bytes make 642, and neither 641 nor 643 passes.
    return custom <= kRecordCustomMax && length == kRecordFixedSize + custom;
}

// ---- Advertiser

Advertiser::~Advertiser()
{
    Stop();
}

bool Advertiser::Start(const uint8_t* record, size_t length, ReplyHook hook, void* context)
{
    // A restart first joins the old thread, which reads the record and hook replaced below.
    Stop();
    if (!RecordIsWhole(record, length))
        return false;
    fRecord.assign(record, record + length);
    fHook = hook;
    fContext = context;
    fSocket = OpenSocket(GetDiscoveryPort(), &fPort);
    if (fSocket < 0 || !Wake(fWake)) {
        CloseAll(fSocket, fWake);
        return false;
    }
    fThread = std::thread([this] { Run(); });
    return true;
}

void Advertiser::Stop()
{
    // The byte makes poll return. A hook must not call Stop, as its own thread would be joined
    // here.
    if (fThread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(fWake[1], &byte, 1);
        fThread.join();
    }
    CloseAll(fSocket, fWake);
    fPort = 0;
}

void Advertiser::Run()
{
    std::vector<uint8_t> answer(kMagicSize + fRecord.size());
    for (;;) {
        pollfd fds[2] = {{fWake[0], POLLIN, 0}, {fSocket, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        // Longer than a query, so a bigger datagram shows a size other than 5 instead of being cut
        // to fit.
        uint8_t query[64];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            recvfrom(fSocket, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got != ssize_t(kMagicSize) || std::memcmp(query, kQuery, kMagicSize) != 0)
            continue; // not a query
        // The hook gets an aligned copy of the record.
        std::vector<uint8_t> record = fRecord;
        // fRecord itself stays as given to Start, so one answer's changes do not carry into the
        // next.
        if (fHook)
            fHook(fContext, record.data(), record.size());
        std::memcpy(answer.data(), kAnswer, kMagicSize);
        std::memcpy(answer.data() + kMagicSize, record.data(), record.size());
        sendto(fSocket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}

// ---- Enumerator

Enumerator::~Enumerator()
{
    Stop();
}

bool Enumerator::Start(EventHook hook, void* context)
{
    Stop();
    fRecords.clear();
    fHook = hook;
    fContext = context;
    fSocket = OpenSocket(0, &fPort);
    if (fSocket < 0 || !Wake(fWake)) {
        CloseAll(fSocket, fWake);
        return false;
    }
    fThread = std::thread([this] { Run(); });
    return true;
}

void Enumerator::Stop()
{
    if (fThread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(fWake[1], &byte, 1);
        fThread.join();
    }
    CloseAll(fSocket, fWake);
    // Hosts are forgotten without deleted events, while fRecords stays for receivers that still
    // hold records.
    fHosts.clear();
    fPort = 0;
}

// Copies the bytes into an allocation of their own. The vector may grow and move its unique_ptrs,
// but the arrays stay put, so pointers given to the hook hold.
uint8_t* Enumerator::Keep(const uint8_t* data, size_t length)
{
    auto record = std::make_unique<uint8_t[]>(length);
    std::memcpy(record.get(), data, length);
    fRecords.push_back(std::move(record));
    return fRecords.back().get();
}

void Enumerator::Answer(const uint8_t* data, size_t length, uint32_t from)
{
    if (length < kMagicSize || std::memcmp(data, kAnswer, kMagicSize) != 0)
        return;
    data += kMagicSize;
    length -= kMagicSize;
    if (!RecordIsWhole(data, length))
        return; // dropped
    std::vector<uint8_t> bytes(data, data + length);
    // Written before the comparison below, so whatever address the sender put there makes no
    // difference.
    StoreBE32(bytes.data() + kRecordAddressAt, from); // where the answer came from
    const uint16_t port = LoadBE16(bytes.data() + kRecordPortAt);
    // A host is its address, port and 16 application bytes; two games on one machine with
    // different ports count as two.
    auto same = [&](const Host& h) {
        return h.address == from && h.port == port &&
               std::memcmp(h.application, bytes.data() + kRecordApplicationAt, 16) == 0;
    };
    auto found = std::find_if(fHosts.begin(), fHosts.end(), same);
    if (found == fHosts.end()) {
        // When full, new hosts are ignored but known ones still refresh.
        if (fHosts.size() >= kMaxHosts)
            return;
        Host host{from, port, {}, bytes, nullptr, std::chrono::steady_clock::now()};
        std::memcpy(host.application, bytes.data() + kRecordApplicationAt, 16);
        host.handedOver = Keep(bytes.data(), bytes.size());
        fHosts.push_back(host);
        fHook(fContext, kAdded, host.handedOver, bytes.size());
        return;
    }
    found->heard = std::chrono::steady_clock::now();
    // Compared with lastSeen and not handedOver, which the receiver may have converted in place.
    if (found->lastSeen == bytes)
        return;
    found->lastSeen = bytes;
    found->handedOver = Keep(bytes.data(), bytes.size());
    fHook(fContext, kUpdated, found->handedOver, bytes.size());
}

void Enumerator::Run()
{
    auto nextQuery = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextQuery) {
            for (const std::string& target : GetDiscoveryTargets()) {
                sockaddr_in to;
                if (ParseTarget(target, &to))
                    sendto(fSocket, kQuery, kMagicSize, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            nextQuery = now + std::chrono::milliseconds(kQueryIntervalMs);
            // Hosts silent for too long are gone.
            for (auto h = fHosts.begin(); h != fHosts.end();) {
                // Checked once per query round. A host last heard at 0.2 s has been silent for 2.8
                // s in the round at 3 s and stays; at 4 s it is 3.8 s and goes.
                if (now - h->heard > std::chrono::seconds(kSilenceSeconds)) {
                    fHook(fContext, kDeleted, h->handedOver, h->lastSeen.size());
                    h = fHosts.erase(h);
                } else {
                    ++h;
                }
            }
        }
        // Sleeps only for the rest of the interval: after an answer 300 ms into a round, 700 ms
        // remain.
        const int wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(nextQuery - now).count());
        pollfd fds[2] = {{fWake[0], POLLIN, 0}, {fSocket, POLLIN, 0}};
        if (poll(fds, 2, std::max(wait, 0)) < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
            return;
        if (!(fds[1].revents & POLLIN))
            continue;
        // One byte more than the largest valid answer, 5 + 542 + 8192. A longer datagram is cut to
        // 8740 bytes, and its record of 8735 fails RecordIsWhole.
        static thread_local uint8_t buffer[kMagicSize + kRecordFixedSize + kRecordCustomMax + 1];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got =
            recvfrom(fSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got > 0)
            Answer(buffer, size_t(got), ntohl(from.sin_addr.s_addr));
    }
}

} // namespace host::lan
