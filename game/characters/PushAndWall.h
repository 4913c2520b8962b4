#pragma once

// Walls: the contact test a character makes against the wall ahead, facing and
// turning from it, and the per-character push, wall-shuffle and wall-jump step.

#include <cstdint>

struct CharacterInstance;

// Faces away from the wall (unless the type keeps its facing).
void Character_TurnAbout(CharacterInstance* character);
// 1 when the character is pressed against a usable wall. On success the wall
// yaw (of its normal), the contact surface and the signed difference from the
// reference yaw are stored; on failure only the surface (-1). Outs may be null.
int32_t Character_TestWallContact(CharacterInstance* character, uint16_t* wallYaw, int32_t* surface,
                                  int32_t* difference, int32_t skipAngle);
void Character_FaceWall(CharacterInstance* character);
void Character_CancelFlaggedAction(CharacterInstance* character);
// Once per frame for every character: starts and runs pushing, shuffling
// along walls, spinning obstacles and the cling before a wall jump.
void Character_UpdatePushAndWall(CharacterInstance* character, int32_t needsPushAnim);
