/*
 * Starts and stops the socket system by count, makes TCP and UDP sockets, and runs the handshake
 * with a development host. RyHostLinkConnect drives the link: for each attempt it drops the old
 * socket, opens and connects a new one, exchanges hello and version, then reads the path rules
 * that StoreRules puts into the file layer's global table. OpenSocket takes one use of the socket
 * system and one live count, and RyHostLinkDrop gives both back, so the two must stay paired. Once
 * a socket is marked failed, Usable turns away further connects and transfers on it.
 */
#include "ry2api/rynet/rysocket.h"

#include "Pellum/WinSock.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

const char kPath[] = "rynet/rysocket";

std::atomic<int32_t> g_users{0};
// Counts the sockets opened for host links; a socket made by calling RySocketCreate directly is
// not included.
std::atomic<int32_t> g_liveSockets{0};
// True only after a successful WSAStartup, so it can be false while g_users is above zero.
bool m_isInitialised = false;

// The first IPv4 address of a host name or dotted address.
bool ResolveIPv4(const char* host, in_addr* address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) == 0 && result) {
        *address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
        freeaddrinfo(result);
        return true;
    }
    // getaddrinfo takes dotted addresses too, so this second try matters only when that call has
    // failed.
    return inet_pton(AF_INET, host, address) == 1;
}

bool Usable(const RySocket* s)
{
    return s && s->kind == RY_SOCKET_TCP && s->handle != -1 && !s->failed;
}

// Sends or receives exactly size bytes; a failure marks the socket failed.
bool Transfer(RySocket* s, char* data, size_t size, bool sending)
{
    // TCP is a byte stream, so one call may move only part of the data: a four-byte version
    // arriving as one byte and then three takes two rounds. A receive of 0 means the peer has
    // closed; a time-out gives -1, and both count as failure.
    while (size && Usable(s)) {
        // Without MSG_NOSIGNAL, sending to a peer that has closed could raise SIGPIPE and end the
        // process.
        ssize_t n = sending ? send(s->handle, data, size, MSG_NOSIGNAL) : recv(s->handle, data, size, 0);
        if (n <= 0) {
            s->failed = 1;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return size == 0;
}

bool SendAll(RySocket* s, const char* text)
{
    // Sends exactly four bytes without a terminator, so text must have at least four. The copy is
    // there because Transfer takes a writable pointer.
    char copy[4];
    std::memcpy(copy, text, 4);
    return Transfer(s, copy, 4, true);
}

// A version at least "0304", compared character by character.
bool VersionAccepted(const char v[4])
{
    // The first character that differs decides: "0400" passes on its second, "0310" on its third,
    // and "0299" fails on its second whatever follows.
    if (v[0] != '0') return v[0] > '0';
    if (v[1] != '3') return v[1] > '3';
    if (v[2] != '0') return v[2] > '0';
    return v[3] >= '4';
}

int32_t MapRuleKind(uint8_t kind)
{
    // The stored kinds skip 3, so bytes 3 to 6 become 4 to 7. Byte 0 and bytes above 6 give 0,
    // which StoreRules takes as a rule not to keep.
    static const int32_t kinds[7] = {0, 1, 2, 4, 5, 6, 7};
    return kind <= 6 ? kinds[kind] : 0;
}

void ClearRules()
{
    for (int i = 0; i < RyFilePathRuleCount && i < RY_FILE_PATH_RULES; ++i) {
        if (RyFilePathRules[i].text) RyMemFree(0, RyFilePathRules[i].text);
        // Resetting the entry leaves no pointer to the freed text behind.
        RyFilePathRules[i] = RyFilePathRule{};
    }
    RyFilePathRuleCount = 0;
}

// Stores the rules of a reply; 1 when the reply had none.
bool StoreRules(const uint8_t* reply, size_t size)
{
    // The old rules go first, so a reply without rules also empties the table.
    ClearRules();
    size_t at = 0;
    if (size >= 4 && std::memcmp(reply, "RULE", 4) == 0) at = 4;
    // Running out of bytes reads as kind 0, the end mark, so a reply of just "RULE" counts as
    // having no rules.
    uint8_t kind = at < size ? reply[at] : 0;
    if (kind == 0) return true;
    while (kind != 0) {
        const char* text = reinterpret_cast<const char*>(reply + at + 1);
        size_t left = at + 1 < size ? size - (at + 1) : 0;
        const void* end = std::memchr(text, 0, left);
        size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : left;
        int32_t mapped = MapRuleKind(kind);
        // A rule of unknown kind, or one beyond the table's size, is stepped over while the walk
        // goes on.
        if (RyFilePathRuleCount < RY_FILE_PATH_RULES && mapped) {
            RyFilePathRule& rule = RyFilePathRules[RyFilePathRuleCount++];
            rule.kind = mapped;
            rule.text = static_cast<char*>(RyMemAlloc(0, static_cast<uint32_t>(length + 1), 4, "PathRule"));
            if (rule.text) std::memcpy(rule.text, text, length);
            rule.length = rule.text ? static_cast<int32_t>(length) : 0;
        }
        // Steps over the kind byte, the text and its zero: a three-character rule at 0 puts the
        // next at 5. Text without a zero takes at past size, which ends the loop.
        at += 1 + length + 1;
        kind = at < size ? reply[at] : 0;
    }
    return false;
}

} // namespace

bool RySocketSystemStart()
{
    if (g_users.load() == 0) {
        RY_ASSERT_AT(kPath, m_isInitialised == false);
        WSADATA data;
        if (WSAStartup(0x0202, &data) == 0) m_isInitialised = true;
    }
    // Counted even when the start-up failed, so each call needs its own release whatever it
    // returned.
    ++g_users;
    return m_isInitialised;
}

void RySocketSystemRelease()
{
    if (--g_users == 0 && m_isInitialised) {
        WSACleanup();
        m_isInitialised = false;
    }
}

int32_t RySocketSystemUsers()
{
    return g_users.load();
}

int32_t RySocketLiveCount()
{
    return g_liveSockets.load();
}

int RySocketGetLocalAddress(char* dest)
{
    // Written first, so a failure in any later step still leaves a usable address in dest.
    std::strcpy(dest, "127.0.0.1");
    bool available = RySocketSystemStart();
    if (available) {
        char name[256] = {};
        in_addr address;
        char text[INET_ADDRSTRLEN];
        if (gethostname(name, 255) == 0 && ResolveIPv4(name, &address) &&
            inet_ntop(AF_INET, &address, text, sizeof text))
            std::strcpy(dest, text);
    }
    RySocketSystemRelease();
    return available ? 1 : 0;
}

int RySocketCreate(RySocket* s)
{
    if (!m_isInitialised) return 0;
    if (s->kind == RY_SOCKET_TCP) {
        s->handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        return s->handle != -1 ? 1 : 0;
    }
    s->handle = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    u_long on = 1;
    int broadcast = 1;
    // A failed socket call needs no test of its own: the handle -1 makes this call fail too, which
    // is why the close below checks the handle.
    if (ioctlsocket(s->handle, FIONBIO, &on) != 0 ||
        setsockopt(s->handle, SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast) != 0) {
        s->failed = 1;
        if (s->handle != -1) closesocket(s->handle);
        s->handle = -1;
        return 0;
    }
    return 1;
}

int RySocketConnect(RySocket* s, const char* host, int port)
{
    if (!Usable(s) || !host) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (!ResolveIPv4(host, &address.sin_addr)) return 0;
    if (connect(s->handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return 1;
    (void)WSAGetLastError();
    return 0;
}

RyHostLink* RyHostLinkCreate()
{
    auto* link = static_cast<RyHostLink*>(RyMemAlloc(0, sizeof(RyHostLink), 32, "RyHostLink"));
    if (!link) return nullptr;
    std::memset(link, 0, sizeof *link);
    std::strcpy(link->hostName, RY_HOST_LINK_DEFAULT_HOST);
    link->port = RY_HOST_LINK_DEFAULT_PORT;
    return link;
}

void RyHostLinkDrop(RyHostLink* link)
{
    RySocket* s = link->socket;
    if (!s) return;
    --g_liveSockets;
    s->failed = 1;
    if (s->handle != -1) closesocket(s->handle);
    s->handle = -1;
    // Comes after the close because the last release shuts the whole socket system down.
    RySocketSystemRelease();
    RyMemFree(0, s);
    link->socket = nullptr;
}

namespace {

// A new TCP socket for the link; false when none can be had.
bool OpenSocket(RyHostLink* link)
{
    auto* s = static_cast<RySocket*>(RyMemAlloc(0, sizeof(RySocket), 8, "RySocket"));
    if (!s) return false;
    // The result is not needed here: if the start fails, RySocketCreate leaves the handle at -1
    // and RySocketConnect refuses it, while a later drop still balances the count.
    RySocketSystemStart();
    s->kind = RY_SOCKET_TCP;
    s->handle = -1;
    s->failed = 0;
    RySocketCreate(s);
    ++g_liveSockets;
    link->socket = s;
    timeval timeout{};
    int ms = link->receiveTimeoutMs > 0 ? link->receiveTimeoutMs : 5000;
    // Splits the milliseconds into seconds and microseconds: 2500 becomes 2 and 500000.
    timeout.tv_sec = ms / 1000;
    timeout.tv_usec = (ms % 1000) * 1000;
    if (s->handle != -1) {
        setsockopt(s->handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(s->handle, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    }
    return true;
}

} // namespace

int RyHostLinkConnect(RyHostLink* link, const char* hostName, int /*port*/, RyFileDevice* device)
{
    if (link->criticalSection <= 0) link->criticalSection = RyCriticalSectionCreate();
    RyCriticalSectionEnter(link->criticalSection, 1);
    // Null keeps the name already in the link; an empty string clears it, so no attempt is made
    // and the link ends up down.
    if (hostName) {
        std::strncpy(link->hostName, hostName, sizeof link->hostName - 1);
        link->hostName[sizeof link->hostName - 1] = 0;
    }
    const int attempts = link->connectAttempts > 0 ? link->connectAttempts : 10;
    const std::chrono::milliseconds delay(link->retryDelayMs > 0 ? link->retryDelayMs : 1000);
    int result = 0;
    bool connected = false;
    uint8_t reply[RY_HOST_LINK_REPLY_BYTES + 1];
    ssize_t received = -1;
    // Each attempt: a fresh socket, connect, the hello and the rule reply. A
    // failed exchange starts the next attempt; no attempt recurses.
    for (int attempt = 0; attempt < attempts && link->hostName[0]; ++attempt) {
        if (attempt) std::this_thread::sleep_for(delay);
        RyHostLinkDrop(link);
        if (!OpenSocket(link)) continue;
        RySocket* s = link->socket;
        if (!RySocketConnect(s, link->hostName, link->port)) continue;
        int noDelay = 1;
        // Turns off the delay that gathers small writes, as the hello goes out in two four-byte
        // sends.
        setsockopt(s->handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        if (!SendAll(s, "__PC") || !SendAll(s, "0304") ||
            !Transfer(s, link->serverVersion, RY_HOST_LINK_VERSION_LEN, false))
            continue;
        // Set before the version check, so a host that is too old counts as reached and refused,
        // not as down.
        connected = true;
        if (!VersionAccepted(link->serverVersion)) break;
        std::memset(reply, 0, sizeof reply);
        received = recv(s->handle, reply, RY_HOST_LINK_REPLY_BYTES, 0);
        if (received > 0) break;
        // The host closed or stayed silent after its version. Clearing connected sends the loop
        // on, and after the last attempt leaves the link down.
        s->failed = 1;
        connected = false;
    }
    if (!connected) {
        // Off (no host) or unreachable: the link is down, not refused.
        RyHostLinkDrop(link);
        link->down = 1;
    } else if (!VersionAccepted(link->serverVersion)) {
        link->down = 0;
        RyFileHostTooOld = 1;
    } else {
        link->down = 0;
        // StoreRules stands first in the condition so that the rules are stored even when device
        // is null.
        if (StoreRules(reply, static_cast<size_t>(received)) && device) RyFileSetCurrentDevice(device);
        result = 1;
    }
    RyCriticalSectionLeave(link->criticalSection);
    return result;
}
