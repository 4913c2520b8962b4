#pragma once

// A small network-game session library over TCP: one host, joiners connected
// to it (client and server), join requests screened on the host, messages to
// a player or a group routed through the host, and session events delivered
// as messages (see NetSessionMessage.h). Every frame crosses the wire as a
// 4-byte big-endian length, the 28-byte header in big-endian order, then the
// body as the sender laid it out. Host and joiners may live in one process.

#include "host/netsession/NetSessionMessage.h"

#include <cstdint>
#include <string>

namespace host::netsession {

// Addressees besides player ids. The host is player 1, joiners 2 and up.
constexpr int32_t kAllPlayers = 0;
constexpr int32_t kHostOnly = -1;
constexpr int32_t kHostPlayerId = 1;

// Send flags.
constexpr uint32_t kSendSelf = 0x00000002;
constexpr uint32_t kSendNormal = 0x00200000;
constexpr uint32_t kSendRegistered = 0x00400000;

// Statuses.
enum : int32_t {
    kSessionNoError = 0,
    kSessionHostFailed = -30361,
    kSessionJoinFailed = -30362,
    kSessionNoMemory = -30364,
    kSessionBadAddress = -30365,
    kSessionSendFailed = -30369,
    kSessionNoSuchPlayer = -30370,
};

// Offsets in a join request message (header included) and in the game
// information block; names and passwords are Pascal strings of at most 31
// bytes in 32-byte fields.
constexpr size_t kJoinNameAt = 28;
constexpr size_t kJoinPasswordAt = 60;
constexpr size_t kJoinTypeAt = 92;
constexpr size_t kJoinCustomLengthAt = 96;
constexpr size_t kJoinCustomAt = 100;
constexpr size_t kGameInfoNameAt = 20;
constexpr size_t kGameInfoPasswordAt = 52;
constexpr size_t kGameInfoSize = 84;
// A join response: the message the screen fills, count at 28, reply at 32.
constexpr size_t kJoinReplyMax = 1280;
constexpr size_t kJoinResponseSize = kMessageHeaderSize + 4 + kJoinReplyMax;

// Frames above this, and queues beyond this many messages, are refused.
constexpr uint32_t kMaxFrame = 1u << 20;
constexpr size_t kMaxQueuedMessages = 100;

// Decoding the wire form: the first frame of the bytes as a host-order
// message (release it with ReleaseMessage) and the bytes it took.
enum class FrameStatus { kNeedMore, kMessage, kMalformed };
FrameStatus DecodeFrame(const uint8_t* data, size_t size, uint8_t** message, size_t* consumed);
// Whether a received message may be handed on: system events carry what their
// readers need (player events an id, join replies the bytes their count names).
bool MessageIsWhole(const uint8_t* message);

// Decides a join request on the host (it runs on the session's own thread):
// the request message in host order and the response to fill (zeroed); true
// admits the player.
using JoinScreen = bool (*)(Game* game, const uint8_t* request, uint32_t requestLength, uint8_t* response);
void SetJoinScreen(JoinScreen screen);

// Starts a game on the port (0: any; PortOf tells which) on 127.0.0.1 and the
// machine's addresses; the host's own player takes the given name and type.
int32_t HostGame(Game** game, uint16_t port, int32_t maxPlayers, const std::string& gameName,
                 const std::string& password, const std::string& playerName, uint32_t playerType);
// Connects to a host and sends the join request; the answer arrives as
// messages (join reply data, then approved or denied).
int32_t JoinGame(Game** game, const std::string& address, uint16_t port, const std::string& playerName,
                 const std::string& password, uint32_t playerType, const void* custom, uint32_t customLength);
// Ends the session. On the host, terminate tells every joiner the game ended.
void DisposeGame(Game* game, bool terminate);
uint16_t PortOf(Game* game);

int32_t SendMessage(Game* game, int32_t to, int32_t code, const void* body, uint32_t length, uint32_t flags);
// The next received message (release it with ReleaseMessage), or null.
uint8_t* ReceiveMessage(Game* game);

int32_t MyPlayerId(Game* game);
// The game information block (kGameInfoSize bytes); false when unknown.
bool GetGameInfo(Game* game, uint8_t* info);
int32_t RemovePlayer(Game* game, int32_t player);
struct PlayerRecord {
    int32_t id = 0;
    uint32_t type = 0;
    std::string name;
    std::string address; // dotted IPv4 text
};
bool GetPlayerInfo(Game* game, int32_t player, PlayerRecord* record);

} // namespace host::netsession
