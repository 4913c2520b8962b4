#pragma once

// Hanging from overhead surfaces (the Hang action) and grabbing the flat top
// of a ledge in front (the switchable LedgeTerrain action).

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The steepest normal that still counts (45 degrees), and the flat ledge top (15 degrees).
constexpr float kHangSteepness = 0.7071f;
constexpr float kLedgeFlatTop = 0.9659424f;
// A surface's blocking bits for ledges (of its flag word) and its hangable bit (of its flag byte).
constexpr uint32_t kSurfaceLedgeBlocking = 0x581;
constexpr uint8_t kSurfaceHangable = 0x1;

int32_t Surface_SpecialGrabDefault(const CharacterInstance* character);
uint32_t Hang_Move(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad, float amount, float rates[3]);
// The height a ledge is looked for at: the top of the character's body.
float Character_HeadHeight(const CharacterInstance* character);
int32_t LedgeTerrain_FindGrip(CharacterInstance* character, uint16_t yaw, float* grip, uint16_t* gripYaw);
uint32_t LedgeTerrain_Move(CharacterInstance* character, uint16_t stickYaw, GamePadState* pad, float amount,
                           float rates[3]);

// The animations, looked up by name; -1 while unknown.
struct HangAnimIds {
    int16_t hangIdle = -1;
    int16_t hangMove = -1;
    int16_t magnetIdle = -1;
    int16_t magnetWalk = -1;
    int16_t walk = -1;
    int16_t ledgeGrab = -1;
    int16_t ledgeIdle = -1;
    int16_t ledgeLeft = -1;
    int16_t ledgeRight = -1;
    int16_t climbMoves[4] = {-1, -1, -1, -1}; // climb up, down, left, right
};
extern HangAnimIds gHangAnims;

// Hanging's game-wide settings.
struct HangServices {
    bool ledgeSwitch = false; // the game layer turns LedgeTerrain on
    uint32_t jumpButton = 0x40;
};
extern HangServices gHangServices;
// The surface row's flag byte (bit 0: a ceiling to hang from) and flag word; 0 outside the table.
uint8_t Hang_SurfaceFlagByte(int32_t surface);
uint32_t Hang_SurfaceFlagWord(int32_t surface);
// The type's climb flags: "climb_anything" 0x8, "magnet_climb_anything" 0x10, "can_always_magnet_climb" 0x20.
uint32_t Hang_AbilityFlags(const CharacterInstance* c);
// The ground under a point within the ledge's reach: false for none, else its height and normal y.
bool Hang_FindGround(const float* point, float* height, float* normalY);
// The hands of a grip are where it was probed for: at the head.
void Hang_GripPoint(const CharacterInstance* c, float* out);
