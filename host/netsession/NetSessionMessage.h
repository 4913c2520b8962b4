#pragma once

// Messages of the network-game session library as it delivers them: a 28-byte
// header in the host's byte order, then the body. System events carry codes
// with the top bit set; applications use codes of 1000 and above.

#include <cstddef>
#include <cstdint>

namespace host::netsession {

class Game;

constexpr size_t kMessageHeaderSize = 28;

// Header offsets.
constexpr size_t kMessageCodeAt = 4;
constexpr size_t kMessageFromAt = 8;
constexpr size_t kMessageToAt = 12;
constexpr size_t kMessageLengthAt = 24; // the whole message, header included

enum : uint32_t {
    kMessageJoinRequest = 0x80000001,
    kMessageJoinApproved = 0x80000002,
    kMessageJoinDenied = 0x80000003,
    kMessagePlayerJoined = 0x80000004,
    kMessagePlayerLeft = 0x80000005,
    kMessageHostChanged = 0x80000006,
    kMessageGameTerminated = 0x80000007,
    kMessageJoinReply = 0x8000000D,
};

// A zeroed message of that total length (at least the header) with its
// code, addresses and length filled in; null when it cannot be had.
uint8_t* AllocateMessage(uint32_t totalLength, int32_t code, int32_t from, int32_t to);
// Gives a delivered message back to the library; its body is gone after.
void ReleaseMessage(Game* game, uint8_t* message);

} // namespace host::netsession
