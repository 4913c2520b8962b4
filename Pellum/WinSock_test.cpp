/*
 * Checks the version limit of the startup call and the socket commands on a connected local pair.
 * The descriptors are real, so results can be compared with what fcntl and errno report.
 */
#include "Pellum/WinSock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

TEST(WinSock, StartupAcceptsUpToVersion22)
{
    WSADATA data;
    // The fill pattern makes wVersion read 0xABAB until a call writes it.
    std::memset(&data, 0xAB, sizeof data);
    EXPECT_EQ(WSAStartup(0x0203, &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(data.wVersion, 0xABAB); // untouched
    EXPECT_EQ(WSAStartup(0x0300, &data), WSAVERNOTSUPPORTED);
    ASSERT_EQ(WSAStartup(0x0202, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0202);
    EXPECT_EQ(data.wHighVersion, 0x0202);
    EXPECT_STREQ(data.szDescription, "Orvex WinSock");
    EXPECT_STREQ(data.szSystemStatus, "Active");
    EXPECT_EQ(data.iMaxSockets, 1024);
    EXPECT_EQ(data.iMaxUdpDg, 0xFFFF);
    EXPECT_NE(data.lpVendorInfo, nullptr);
    // An accepted older version is echoed back instead of being raised to 2.2.
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0101);
    EXPECT_EQ(WSACleanup(), 0);
}

TEST(WinSock, IoctlSocketCommands)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    u_long on = 1, off = 0;
    EXPECT_EQ(ioctlsocket(pair[0], FIONBIO, &on), 0);
    EXPECT_NE(fcntl(pair[0], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_EQ(ioctlsocket(pair[0], FIONBIO, &off), 0);
    EXPECT_EQ(fcntl(pair[0], F_GETFL) & O_NONBLOCK, 0);

    ASSERT_EQ(write(pair[1], "hello", 5), 5);
    u_long pending = 0;
    EXPECT_EQ(ioctlsocket(pair[0], FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 5u);

    // Cleared first, so that 10000 proves the refused command left errno alone.
    errno = 0;
    EXPECT_EQ(ioctlsocket(pair[0], 0x12345678, &on), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), 10000); // the refusal sets no error

    EXPECT_EQ(closesocket(pair[0]), 0);
    // The descriptor is already closed, so the system reports EBADF. No descriptor may be opened
    // in between, or its number could be reused.
    EXPECT_EQ(closesocket(pair[0]), -1);
    EXPECT_EQ(WSAGetLastError(), EBADF + 10000);
    closesocket(pair[1]);
}
