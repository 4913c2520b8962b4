#pragma once

// The game-wide rope types of grapple points and whip hooks with their
// materials, and the swing and climb arithmetic of a character on a rope.

#include <cstdint>

struct RYMTL;

constexpr int32_t kGrappleRopeTypes = 7;
constexpr int32_t kRopeWhip = 5;
constexpr int32_t kRopeSnake = 6;

struct GrappleRopeType {
    RYMTL* material;
    float width;
    const char* name;
    float scaleA;
    float scaleB;
    float fifth;
};
// Brown, Grey, Green, Vine, Chain, Whip, Snake.
extern GrappleRopeType gGrappleRopeTypes[kGrappleRopeTypes];

// Makes the seven materials over "stuff\Rope1" ... "stuff\Rope7"; a texture
// that does not load leaves its row without material.
void GrappleRope_InitMaterials(uint8_t** cursor);
// The start-up table's name for the same routine.
void InitGrappleMtls(uint8_t** cursor);
// The row whose name matches (case-insensitive); the default when none does.
int32_t GrappleRope_TypeByName(const char* name, int32_t defaultType);
// "Whip" is drawn as "Snake" while the snake-whip extra is on.
int32_t GrappleRope_DrawnType(int32_t type, bool snakeWhip);

// Climb speeds on a rope: an animation's Z speed above 0 (at least 0.5), else
// 1.0 up and 0.75 down; both double for a player with the fast-grapple extra.
void Grapple_ClimbSpeeds(float upZSpeed, float downZSpeed, bool fastGrapple, float* up, float* down);

// The swing of a character on a rope: a 16-bit phase running forwards or
// backwards through a period, and a strength of 0 to 60 degrees.
struct GrappleSwing {
    uint16_t phase = 0x2000;
    uint8_t strength = 0;
    bool forwards = false;
};
// One frame: the phase moves by dt / period turns; each half turn passed the
// strength falls by 10 at rest, rises by 10 pushed sideways, else falls by 20.
// A sideways push from rest starts a swing (left forwards from 0xA000, right
// backwards from 0xE000). True when the swing sound plays.
bool GrappleSwing_Advance(GrappleSwing* swing, float dt, float period, bool stickPushed, bool sideways, bool left);
