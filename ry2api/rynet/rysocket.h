#pragma once

// The engine's socket layer: a counted start-up of the socket system, TCP and
// UDP sockets, connection by host name or dotted address, the machine's own
// address, and the link to a development host that serves files.

#include <cstdint>

class RyFileDevice;

enum : int32_t { RY_SOCKET_TCP = 1, RY_SOCKET_UDP = 2 };

struct RySocket {
    int32_t handle; // -1 when none
    int32_t kind;   // 1 TCP stream, any other value UDP datagram
    uint8_t failed;
};

// Writes "127.0.0.1", then the first address of the machine's own name when
// the socket system is available; 1 when it was available. dest holds 16.
int RySocketGetLocalAddress(char* dest);
// 0 when the socket system is not started. TCP: 1 unless no handle. UDP:
// non-blocking with broadcast; 0 (failed, closed) when either cannot be set.
int RySocketCreate(RySocket* socket);
// Connects a live TCP socket to a host name or dotted address; 1 on success.
int RySocketConnect(RySocket* socket, const char* host, int port);

// Counted start-up and release of the socket system.
bool RySocketSystemStart();
void RySocketSystemRelease();
int32_t RySocketSystemUsers();
int32_t RySocketLiveCount();

constexpr int RY_HOST_LINK_VERSION_LEN = 4;
constexpr int RY_HOST_LINK_REPLY_BYTES = 1024;
constexpr int RY_HOST_LINK_DEFAULT_PORT = 51000;
// The built-in development host: this machine, unless a host is configured.
constexpr char RY_HOST_LINK_DEFAULT_HOST[] = "127.0.0.1";

// The link to the development host, owned by the Target-Manager device.
struct RyHostLink {
    char hostName[64];
    int32_t port;
    char serverVersion[RY_HOST_LINK_VERSION_LEN];
    RySocket* socket;
    int32_t criticalSection;  // one per link, taken on the first connect
    int32_t connectAttempts;  // connects tried before the link counts as down (0: 10)
    int32_t retryDelayMs;     // between attempts (0: 1000)
    int32_t receiveTimeoutMs; // bound on every reply (0: 5000)
    uint8_t down;             // the host could not be reached
};

// A new link (heap 0, 32-byte aligned, cleared) with the built-in host and
// port, no version and no socket; null when it cannot be had.
RyHostLink* RyHostLinkCreate();

// Connects the link and performs the handshake: 1 when connected and accepted
// (rules stored; with no rules the device, when given, becomes current); 0
// when the host is too old (the file system's host-too-old flag is set), or
// when no host name is set or the host cannot be reached (the link is down;
// the flag stays clear). The port argument is not read: the link's own is used.
int RyHostLinkConnect(RyHostLink* link, const char* hostName, int port, RyFileDevice* device);
// The file layer's name for the same connection.
inline constexpr int (&RyFileTMConnect)(RyHostLink*, const char*, int, RyFileDevice*) = RyHostLinkConnect;
// Drops the link's socket (the socket system is released with it).
void RyHostLinkDrop(RyHostLink* link);
