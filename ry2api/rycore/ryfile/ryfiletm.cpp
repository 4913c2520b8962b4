/*
 * Gives access to files on a host machine over a socket link, with requests and replies that start
 * with a four letter tag. The device opens files and lists directories, and an open file sends its
 * own position with each read and write. All of them share one link and one reply stream, so each
 * exchange runs under LinkLock. Closes are not sent at once: they wait in a short queue and travel
 * with the next open or read, or are flushed when the queue is full or RyFileTMUpdate has counted
 * down.
 */
#include "ry2api/rycore/ryfile/ryfiletm.h"

#include "ry2api/rycore/ryfile/ryfilestream.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rynet/rysocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kRequestAttempts = 3;

std::string g_host = RY_HOST_LINK_DEFAULT_HOST;
RyFileTMConnectFn g_connect;
std::atomic<bool> g_enabled{false};
int g_portOverride;
RyHostLink* g_link;
bool g_accepted;

// Low bytes of the handles whose close the host has not been told about yet.
uint8_t g_pending[RY_TM_PENDING_CLOSES];
int g_pendingCount;
// Calls of RyFileTMUpdate left before the queued closes are sent by themselves.
int g_countdown;

RyFileRecycler* TMList()
{
    return RyFileRecyclerFor(RY_RECYCLE_TM, sizeof(RyFileTM));
}

void Put8(std::vector<uint8_t>& m, uint8_t v)
{
    m.push_back(v);
}
void Put32(std::vector<uint8_t>& m, uint32_t v)
{
    // Numbers go out low byte first whatever the machine's own order: 0x12345678 is sent as 78 56
    // 34 12.
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& m, uint64_t v)
{
    for (int i = 0; i < 8; ++i) m.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<uint8_t>& m, const char* tag)
{
    // Four letters without a terminating zero.
    m.insert(m.end(), tag, tag + 4);
}
uint32_t Get32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, as shifting a large top byte by 24 would
    // run into the sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Get64(const uint8_t* p)
{
    return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32;
}

// The link's socket, or -1.
int Socket()
{
    // With -1 the send and receive loops below are skipped and report failure, so callers need no
    // check of their own.
    return g_link && g_link->socket && !g_link->socket->failed ? g_link->socket->handle : -1;
}

// A failed exchange: the link is made again for the next request.
void Reconnect()
{
    if (g_link && g_connect) g_connect(g_link, nullptr, 0, nullptr);
}

bool SendAll(const std::vector<uint8_t>& m)
{
    int s = Socket();
    size_t at = 0;
    while (s >= 0 && at < m.size()) {
        // send may take only part of the message, hence the loop. MSG_NOSIGNAL turns a broken
        // connection into an error return instead of a SIGPIPE that could end the process.
        ssize_t n = send(s, m.data() + at, m.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return s >= 0 && at == m.size();
}

// Exactly size bytes (into out, or dropped when out is null).
bool ReceiveExact(uint8_t* out, size_t size)
{
    int s = Socket();
    uint8_t scratch[RY_TM_MESSAGE_BYTES];
    while (s >= 0 && size) {
        uint8_t* into = out ? out : scratch;
        size_t want = out ? size : std::min(size, sizeof scratch);
        ssize_t n = recv(s, into, want, 0);
        // 0 means the other side has closed the connection, which is as final here as an error.
        if (n <= 0) return false;
        size -= static_cast<size_t>(n);
        if (out) out += n;
    }
    return s >= 0 && size == 0;
}

// Empties the queue as it copies, so the caller has to send the message it gets. Call it with the
// link lock held.
void AppendPendingCloses(std::vector<uint8_t>& m)
{
    for (int i = 0; i < g_pendingCount; ++i) {
        PutTag(m, "CLOS");
        Put8(m, g_pending[i]);
    }
    g_pendingCount = 0;
    g_countdown = 0;
}

// Sends a request and takes a reply header of headerBytes that starts with the
// tag; repeats the request a few times on a wrong tag, reconnecting after a
// failed exchange.
bool Exchange(const std::vector<uint8_t>& request, const char* tag, uint8_t* header, size_t headerBytes)
{
    for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
        // A failed transfer ends the request at once, since the reply stream can no longer be
        // relied on. Only a complete header with the wrong tag leads to another attempt, three in
        // all.
        if (!SendAll(request) || !ReceiveExact(header, headerBytes)) {
            Reconnect();
            return false;
        }
        if (std::memcmp(header, tag, 4) == 0) return true;
    }
    return false;
}

class LinkLock {
public:
    // The id is kept in the object so that leaving matches entering even if g_link changes in
    // between.
    LinkLock() : m_id(g_link ? g_link->criticalSection : 0) { RyCriticalSectionEnter(m_id, 1); }
    ~LinkLock() { RyCriticalSectionLeave(m_id); }

private:
    int m_id;
};

// Sends the queued closes in a message of their own, expecting no reply. Both callers already hold
// the link lock.
void Flush()
{
    if (!g_pendingCount) return;
    std::vector<uint8_t> m;
    AppendPendingCloses(m);
    if (!SendAll(m)) Reconnect();
}

} // namespace

void RyFileTMEnable(const char* host, RyFileTMConnectFn connect)
{
    // The name is cut to 63 characters; a null or empty host keeps the current one. A null connect
    // function turns the link off.
    if (host && *host) g_host.assign(host, std::min<size_t>(std::strlen(host), 63));
    g_connect = connect;
    g_enabled = connect != nullptr;
}

bool RyFileTMEnabled()
{
    return g_enabled.load();
}

void RyFileTMSetPortForTests(int port)
{
    g_portOverride = port;
    // Port 0 goes back to the default, on an existing link as well.
    if (g_link) g_link->port = port ? port : RY_TM_PORT;
}

RyHostLink* RyFileTMLink()
{
    return g_link;
}

void RyFileTMResetForTests()
{
    if (!g_link) return;
    if (g_link->socket) {
        if (g_link->socket->handle >= 0) close(g_link->socket->handle);
        g_link->socket->handle = -1;
        g_link->socket->failed = 1;
    }
    RyMemFree(0, g_link);
    g_link = nullptr;
    g_accepted = false;
    g_pendingCount = 0;
    g_countdown = 0;
}

// ---------------------------------------------------------------------------

RyFileDeviceTM::RyFileDeviceTM() : RyFileDevice(RY_DEVICE_TM, 12, "Target Manager filesystem")
{
    // The link is made once and shared: a later device finds it in place and relies on the
    // g_accepted stored by the first.
    if (!g_link) {
        g_link = static_cast<RyHostLink*>(RyMemAlloc(0, sizeof(RyHostLink), 32, "RyHostLink"));
        if (g_link) {
            std::memset(static_cast<void*>(g_link), 0, sizeof *g_link);
            std::strcpy(g_link->hostName, RY_HOST_LINK_DEFAULT_HOST);
            g_link->port = g_portOverride ? g_portOverride : RY_TM_PORT;
            RyThreadInitFileSync();
            // Cleared before connecting because it is read again straight after, and a host found
            // too old counts as not accepted.
            RyFileHostTooOld = 0;
            g_accepted = g_connect && g_connect(g_link, g_host.c_str(), 0, this) == 1 && !RyFileHostTooOld;
        }
    }
    // An old host leaves the device registered but never writable.
    if (g_link && g_accepted && !RyFileHostTooOld) RyFileWritableDevice = this;
}

RyFileDeviceTM::~RyFileDeviceTM()
{
    // Slots count from 1, as 0 is the answer for no slot.
    for (int slot = 1; slot < RY_FIND_SLOTS; ++slot)
        if (m_listing[slot]) FindClose(slot);
}

void* RyFileDeviceTM::operator new(std::size_t size) noexcept
{
    return RyMemAlloc(0, static_cast<uint32_t>(size), 16, "RyFileDeviceTM");
}

void RyFileDeviceTM::operator delete(void* block)
{
    RyMemFree(0, block);
}

RyFile* RyFileDeviceTM::Open(const char* resolvedPath, int mode)
{
    RyFile* file = RyFileTMOpen(resolvedPath, mode);
    // Only files opened with mode 0 are read ahead through a stream. If no stream can be made, the
    // plain file is still open and is returned instead.
    if (!file || mode != 0) return file;
    RyFile* stream = RyFileStreamCreate(file, false);
    return stream ? stream : file;
}

int RyFileDeviceTM::FindFirst(const char* path)
{
    char resolved[RY_DEVICE_MAX_PATH];
    if (!g_link || !ResolvePath(resolved, sizeof resolved, path)) return 0;
    LinkLock lock;
    std::vector<uint8_t> m;
    PutTag(m, "GDIR");
    Put32(m, RY_TM_LISTING_BYTES);
    // The + 1 sends the terminating zero, which marks the end of the path.
    m.insert(m.end(), resolved, resolved + std::strlen(resolved) + 1);
    // Four bytes of tag, one of status, four of listing length.
    uint8_t header[9];
    if (!Exchange(m, "WDIR", header, sizeof header) || header[4] == 0) return 0;
    uint32_t total = Get32(header + 5);
    // If the allocation fails the whole listing is still received and dropped, since leftover
    // bytes would be taken for the next reply's header.
    auto* listing = static_cast<uint8_t*>(RyMemAlloc(0, RY_TM_LISTING_BYTES, 16, "TMListing"));
    uint32_t kept = std::min(total, RY_TM_LISTING_BYTES);
    // Bytes beyond the buffer are drained, not stored.
    bool ok = ReceiveExact(listing, listing ? kept : 0) && ReceiveExact(nullptr, listing ? total - kept : total);
    if (!ok) Reconnect();
    int slot = ok && listing ? RyFileFindSlotTake(this, resolved) : 0;
    if (!slot) {
        if (listing) RyMemFree(0, listing);
        return 0;
    }
    m_listing[slot] = listing;
    m_listingBytes[slot] = kept;
    m_listingCursor[slot] = 0;
    return slot;
}

int RyFileDeviceTM::FindNext(int slot, RyFileInfo* info)
{
    if (slot < 1 || slot >= RY_FIND_SLOTS || !m_listing[slot]) return 0;
    const uint8_t* p = m_listing[slot];
    uint32_t at = m_listingCursor[slot];
    uint32_t end = m_listingBytes[slot];
    // Flags, size and two dates of 7 bytes, 22 in all; the name and its terminating zero follow.
    constexpr uint32_t kFixed = 4 + 4 + 7 + 7;
    // Testing end < kFixed first keeps end - kFixed from wrapping below zero on a very short
    // listing.
    if (end < kFixed || at > end - kFixed) return 0;
    const void* nul = std::memchr(p + at + kFixed, 0, end - at - kFixed);
    if (!nul) return 0; // a record cut off by the buffer's end
    std::memset(info, 0, sizeof *info);
    info->flags = Get32(p + at);
    info->size = Get32(p + at + 4);
    // One byte each for second, minute, hour, day and month, then the year with its low byte
    // first.
    auto date = [](const uint8_t* q, RyFileDateTime* d) {
        d->second = q[0];
        d->minute = q[1];
        d->hour = q[2];
        d->day = q[3];
        d->month = q[4];
        d->year = static_cast<uint16_t>(q[5] | q[6] << 8);
    };
    date(p + at + 8, &info->created);
    date(p + at + 15, &info->modified);
    const char* name = reinterpret_cast<const char*>(p + at + kFixed);
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (p + at + kFixed));
    // Leaves room for the terminating zero, which the memset above has already put there.
    size_t copied = std::min(length, sizeof info->name - 1);
    std::memcpy(info->name, name, copied);
    // Advances by the full name length even when the copy was cut, so the next record is found. A
    // record at 0 named a.txt takes 22 + 5 + 1 bytes and the next starts at 28.
    m_listingCursor[slot] = at + kFixed + static_cast<uint32_t>(length) + 1;
    return static_cast<int>(copied);
}

RyFileDevice* RyFileDeviceTMCreate()
{
    return new RyFileDeviceTM();
}

// ---------------------------------------------------------------------------

RyFileTM::RyFileTM(const char* path, uint32_t mode) : RyFile(path, mode, RY_FILE_KIND_TM) {}

RyFileTM::~RyFileTM()
{
    Release();
}

void* RyFileTM::operator new(std::size_t) noexcept
{
    return RyFileObjectAlloc(TMList());
}

void RyFileTM::operator delete(void* block)
{
    RyFileObjectFree(TMList(), block);
}

int RyFileTM::Release()
{
    // m_values[1] comes from the open reply and is cleared below, so an explicit Release followed
    // by the destructor queues just one close.
    if (!m_values[1] || !m_handle) return 1;
    m_values[1] = 0;
    LinkLock lock;
    // Makes room first, as the queue is a fixed array.
    if (g_pendingCount == RY_TM_PENDING_CLOSES) Flush();
    g_pending[g_pendingCount++] = static_cast<uint8_t>(m_handle & 0xFF);
    // Each new close restarts the countdown, so a run of closes tends to go out in one message.
    g_countdown = RY_TM_CLOSE_FRAMES;
    return 1;
}

int32_t RyFileTM::Read(void* buffer, int32_t size)
{
    if (size <= 0 || !g_link) return 0;
    LinkLock lock;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    std::vector<uint8_t> m;
    // Queued closes go in front of the first READ. The message is cleared after each exchange, so
    // later chunks do not repeat them.
    AppendPendingCloses(m);
    while (total < size) {
        uint32_t chunk = std::min<uint32_t>(static_cast<uint32_t>(size - total), RY_TM_READ_CHUNK);
        PutTag(m, "READ");
        Put8(m, static_cast<uint8_t>(m_handle & 0xFF));
        Put64(m, static_cast<uint64_t>(m_position));
        Put32(m, chunk);
        uint8_t header[9];
        bool ok = Exchange(m, "RDAT", header, sizeof header);
        m.clear();
        // A refused or failed chunk ends the read with the bytes gathered so far; the position has
        // moved by exactly that many.
        if (!ok || header[4] != 1) break;
        uint32_t length = Get32(header + 5);
        if (length == 0) break;
        // The host may not send more than was asked for.
        if (length > chunk) {
            Reconnect();
            break;
        }
        // The data follows its header directly and must be taken whole, or the next exchange would
        // start in the middle of it.
        if (!ReceiveExact(out + total, length)) {
            Reconnect();
            break;
        }
        total += static_cast<int32_t>(length);
        m_position += length;
    }
    return total;
}

int32_t RyFileTM::Write(const void* buffer, int32_t size)
{
    if (size <= 0 || !g_link) return 0;
    LinkLock lock;
    auto* in = static_cast<const uint8_t*>(buffer);
    int32_t total = 0;
    while (total < size) {
        uint32_t chunk = std::min<uint32_t>(static_cast<uint32_t>(size - total), RY_TM_WRITE_CHUNK);
        std::vector<uint8_t> m;
        PutTag(m, "WRIT");
        Put8(m, static_cast<uint8_t>(m_handle & 0xFF));
        Put64(m, static_cast<uint64_t>(m_position));
        Put32(m, chunk);
        m.insert(m.end(), in + total, in + total + chunk);
        uint8_t header[9];
        if (!Exchange(m, "WDAT", header, sizeof header)) break;
        int32_t written = static_cast<int32_t>(Get32(header + 5));
        if (written <= 0) break;
        // The host's count is limited to what was sent, so the position cannot run ahead of the
        // buffer.
        written = std::min<int32_t>(written, static_cast<int32_t>(chunk));
        m_position += written;
        total += written;
        // Writing past the end grows the known size: 5 bytes at position 8 of a 10 byte file give
        // position and size 13. Seek depends on this, since it clamps to m_size.
        if (m_position > static_cast<int64_t>(m_size)) m_size = static_cast<uint64_t>(m_position);
        // A short write stops here and the caller sees the smaller total.
        if (static_cast<uint32_t>(written) != chunk) break;
    }
    return total;
}

int64_t RyFileTM::Seek(int64_t offset, int origin)
{
    int64_t size = static_cast<int64_t>(m_size);
    if (origin == 0)
        m_position = offset;
    else if (origin == 1)
        m_position += offset;
    else
        m_position = size - offset; // counts back from the end
    // Seeking cannot leave the file: in 100 bytes, offset 10 from the end gives 90, and offset 500
    // from the start gives 100.
    m_position = std::clamp<int64_t>(m_position, 0, size);
    return m_position;
}

RyFile* RyFileTMOpen(const char* resolvedPath, int mode)
{
    if (!g_link || !resolvedPath) return nullptr;
    LinkLock lock;
    std::vector<uint8_t> m;
    // Closes go ahead of the open in the same message. The host is given only the low byte of a
    // handle, so a close sent after the open could hit the new file if both share that byte.
    AppendPendingCloses(m);
    auto* file = new RyFileTM(resolvedPath, static_cast<uint32_t>(mode));
    if (!file) return nullptr;
    if (!file->m_handle) {
        delete file;
        return nullptr;
    }
    PutTag(m, "OPN2");
    Put8(m, static_cast<uint8_t>(file->m_handle & 0xFF));
    Put8(m, static_cast<uint8_t>(mode));
    m.insert(m.end(), resolvedPath, resolvedPath + std::strlen(resolvedPath) + 1);
    // Tag 4, status 1, flag 1, size 8, three values of 8 from offset 14, and a last one of 4 at
    // 38, which makes 42 bytes.
    uint8_t reply[42];
    if (!Exchange(m, "FHD2", reply, sizeof reply) || reply[4] == 0) {
        delete file;
        return nullptr;
    }
    file->m_flag = reply[5];
    file->m_size = Get64(reply + 6);
    for (int i = 0; i < 3; ++i) file->m_values[i] = Get64(reply + 14 + 8 * i);
    file->m_value32 = Get32(reply + 38);
    file->m_position = 0;
    return file;
}

void RyFileTMUpdate()
{
    if (!g_link) return;
    LinkLock lock;
    // Flushes only on the step from 1 to 0. An open or read that has already carried the closes
    // sets both numbers to 0, so nothing is sent twice.
    if (g_pendingCount && g_countdown > 0 && --g_countdown == 0) Flush();
}

int RyFileTMPendingCloses()
{
    return g_pendingCount;
}
