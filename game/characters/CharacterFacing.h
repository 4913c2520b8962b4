#pragma once

// A character's turning and its questions about its own type and model: the
// eased and rate-limited turns of its facing, the stick's yaw in the world,
// the path steering and the side-view steering.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The eased turn's fixed pace while a side-view reversal runs (1.5 turns a second).
constexpr int32_t kSideViewTurnPace = 98304;

// Whether the character's type has a kMove* bit.
bool Character_TypeMoves(const CharacterInstance* character, uint32_t bit);
// One of the fall animations (fall, fall2, fall3, fall4 and the long fall).
bool Character_IsFallAnim(int32_t animation);
// The recorded X and Z speeds of one of the character's animations (the
// action services' answer, else its record's); false when it has none.
bool Character_AnimSpeeds(const CharacterInstance* character, int32_t animation, float* x, float* z);

// Whether nothing here may write targetYaw this frame.
bool Character_YawLocked(const CharacterInstance* character);
// Whether the character's model has the animation (the action services' answer, else its definition's).
bool Character_ModelHasAnim(const CharacterInstance* character, int32_t animation);

// The stick's yaw in the world: the pad's angle turned by the character's camera.
uint16_t Character_GetControlYaw(const CharacterInstance* character, const GamePadState* pad);

// The eased turn of the facing (and displayed) yaw towards the target yaw;
// increasing only turns the positive way round at 1.5 turns a second, so a
// half turn never changes direction.
void Character_TurnFacing(CharacterInstance* character, float rate, int32_t increasingOnly);
// The rate-limited turn: the facing approaches the yaw at speed quarter turns
// a second, the displayed yaw follows eased, and the target becomes the
// facing unless the yaw is locked.
void Character_ApproachFacing(CharacterInstance* character, uint16_t targetYaw, float speed);

// The path steering's bits: the path-yaw-set mark of the first mark word
// (the character was aligned with its path and has not left it since; the
// path turn answers it with a Turn), the no-path-steering bit of the movement
// flags and the path-reversed bit of the action flags.
constexpr uint32_t kMarkPathYawSet = 1u << 28;
constexpr uint32_t kMoveStateNoPathSteering = 1u << 10;
constexpr uint32_t kActionPathReversed = 0x200000;
// How long the path steering's timer runs once it aligns a character.
constexpr float kPathSteerTime = 0.1f;

// The path test: the centre point lies outside the second of the
// character's path polygons, else inside the first; then the polygon edge
// nearest it, b before a in point order (either may be null).
bool Character_PathTest(CharacterInstance* character, float* a, float* b);
// The path yaw of the edge b..a: the edge turned a quarter turn.
uint16_t Character_PathYaw(const float* a, const float* b);
// Turns a player-controlled character on its path: the first time the test
// holds the target becomes the path yaw (unless the yaw is locked or the
// movement flags forbid it); every frame it holds the facing does, with the
// path-reversed bit telling which way it turned.
void Character_PathSteer(CharacterInstance* character);

// Steers a character in a side-view zone by the stick's side; returns
// whether it is still turning (more than 60 degrees from its target).
int32_t Character_SideViewSteer(CharacterInstance* character, GamePadState* pad);
