/*
 * Puts the Winsock-only calls on top of BSD descriptors, fcntl and ioctl. The order of the
 * includes matters: the system's command values are saved in constants first, because WinSock.h
 * then redefines the same macros with the Windows values that callers pass in.
 */
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {
// The system's own command values, before the header replaces them.
const unsigned long kSystemFionread = FIONREAD;
const unsigned long kSystemSiocatmark = SIOCATMARK;
} // namespace

#include "Pellum/WinSock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
char g_vendorInfo[] = "Pellum";
}

int WSAStartup(WORD version, LPWSADATA data)
{
    if (version > 0x0202) return WSAVERNOTSUPPORTED;
    if (data) {
        std::memset(data, 0, sizeof *data);
        data->wVersion = version;
        data->wHighVersion = 0x0202;
        std::strcpy(data->szDescription, "Orvex WinSock");
        std::strcpy(data->szSystemStatus, "Active");
        data->iMaxSockets = 1024;
        data->iMaxUdpDg = 0xFFFF;
        data->lpVendorInfo = g_vendorInfo;
    }
    return 0;
}

int WSACleanup()
{
    return 0;
}

int closesocket(SOCKET s)
{
    return close(s);
}

int WSAGetLastError()
{
    // Reads errno as it stands, so it must be called before another call changes it. EBADF, 9,
    // becomes 10009.
    return errno + 10000;
}

int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    switch (command) {
    case FIONBIO: {
        int flags = fcntl(s, F_GETFL);
        if (flags < 0) return -1;
        // Only the low 32 bits count, the width of u_long on Windows; a null argument clears the
        // mode.
        if (argument && static_cast<uint32_t>(*argument) != 0)
            flags |= O_NONBLOCK;
        else
            flags &= ~O_NONBLOCK;
        return fcntl(s, F_SETFL, flags);
    }
    case FIONREAD: {
        // ioctl fills an int, while u_long is 64 bits wide here, so the value goes through a local
        // and the whole argument is written.
        int value = 0;
        int rc = ioctl(s, kSystemFionread, &value);
        if (argument) *argument = static_cast<u_long>(value);
        return rc;
    }
    case SIOCATMARK: {
        int value = 0;
        int rc = ioctl(s, kSystemSiocatmark, &value);
        if (argument) *argument = static_cast<u_long>(value);
        return rc;
    }
    default:
        return SOCKET_ERROR;
    }
}
