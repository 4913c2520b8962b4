#pragma once

// The game's rules over the level's socks: game flags per sock, switching
// socks by player count and side-view capability, and the sock forces and
// queries the character code calls each frame.

#include "game/camera/CameraNeighbours.h"
#include "gameapi/scene/Socks.h"

#include <cstdint>

struct WorldInfo;

// Game flags of a sock ("GAME" line words).
constexpr uint16_t kSockOnePlayerOnly = 0x1;
constexpr uint16_t kSockTwoPlayerOnly = 0x2;
constexpr uint16_t kSockSideView = 0x4;
constexpr uint16_t kSockSplitOff = 0x8;
constexpr uint16_t kSockSplitCoopVertical = 0x10;
constexpr uint16_t kSockSplitCoopHorizontal = 0x20;

// The current world's sock table (null: the world has no socks). The level
// start attaches the world that becomes current; its unload detaches it.
extern SockRecord* gGameSocks;
void GameSocks_Attach(const WorldInfo* world);
// Only the world whose table is attached lets go of it.
void GameSocks_Detach(const WorldInfo* world);
// The game flags of a sock of the current table (0 without one or out of range).
uint16_t Sock_GameFlags(int32_t sock);
// Set by the level file's side_view flag.
extern uint8_t gLevelSideView;
// The players' average move speed.
extern float gPlayersAverageSpeed;

// The sock loader's "GAME" hook.
void Sock_ParseGameFlags(RyParser* parser, SockRecord* sock);
void Socks_ApplyPlayerCountFlags();
int32_t Socks_ListForPlayers(int32_t* out);
void Socks_SwitchOffList(const int32_t* list, int32_t count);
void Socks_SwitchOnList(const int32_t* list, int32_t count);
int32_t GameCam_CharInFlaggedZone(const CamPlayer& character);
bool Sock_IsSideView(int32_t sock);
// Velocity changes are made on the character's velocity.
void Sock_ClampSideViewHeight(const CamPlayer& character, float* velocity);
// Locates the character in the socks its side-view capability allows; with
// pathResult, the query's track position too. Returns 1 when in a sock.
int32_t Socks_LocateCharacter(const CamPlayer& character, SockLocation* out, SockTrackPosition* pathResult);
// The pull towards the sock's middle line; returns the force ratio.
float Sock_ApplyMidForce(const CamPlayer& character, float* velocity);
// The narrow-sock rule, and the level script's switch of it ("FALSE" or
// null word: see the script command) and the level start's reset.
int32_t Sock_CharacterInNarrowSock(const CamPlayer& character);
void Sock_DisableNarrowSocksCommand(const char* word);
void Sock_EnableNarrowSocks();
void Players_UpdateAverageSpeed();
