#pragma once

// The Windows-only socket calls; sockets are BSD file descriptors. Code that
// includes this header sees the Windows values of the ioctl commands.

#include "Pellum/WinTypes.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

typedef int SOCKET;
typedef unsigned long u_long;

#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)
#define WSAVERNOTSUPPORTED 10092

#undef FIONBIO
#undef FIONREAD
#undef SIOCATMARK
#define FIONBIO 0x8004667EL
#define FIONREAD 0x4004667FL
#define SIOCATMARK 0x40047307L

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

// 0, or WSAVERNOTSUPPORTED (data untouched) for a version above 2.2.
int WSAStartup(WORD version, LPWSADATA data);
int WSACleanup();
int closesocket(SOCKET s);
// The last system error as a Winsock code (errno + 10000).
int WSAGetLastError();
// FIONBIO sets or clears non-blocking mode; FIONREAD and SIOCATMARK go to
// ioctl; any other command gives SOCKET_ERROR.
int ioctlsocket(SOCKET s, long command, u_long* argument);
