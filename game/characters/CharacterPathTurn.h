#pragma once

// The busy test and the path turn-around: a path character turns round when the
// stick pulls back or on request.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// 1 while the current action refuses interruptions.
int32_t Character_IsBusyAction(const CharacterInstance* character);

// The 160-degree pull-back that turns a path character round.
constexpr int32_t kPathTurnAngle = 0x71C7;
// The path turn-around: a running Turn's timer and pitch, or the start of one.
void Character_PathTurnUpdate(CharacterInstance* character, int32_t request, GamePadState* pad);
// Starts a Turn: its timer, its game sound and a player's rumble.
void Character_StartPathTurn(CharacterInstance* character);
// The game's turning switch: path characters may turn round (on from the start).
extern int32_t gPathTurningEnabled;
