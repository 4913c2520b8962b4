#pragma once

// The cloak (the Cloaked action): putting it on, moving about cloaked with its
// own idle, tiptoe, walk, jump and land animations while fading from sight,
// and taking it off again; with the action's movement and turning handlers.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

// Cloak bits of the character's spell state word.
constexpr uint32_t kCloakVisible = 0x10000;
constexpr uint32_t kCloakWornA = 0x20000;
constexpr uint32_t kCloakWorn = 0x40000;
constexpr uint32_t kCloakBits = 0x70000;
// Action state bit: the jump's highest point has passed.
constexpr uint32_t kCloakFallen = 0x8000;

enum CloakPhase : uint8_t { kCloakPuttingOn = 0, kCloakTakingOff, kCloakGround, kCloakJumping, kCloakLanding };

int32_t Character_CanCloak(CharacterInstance* character);
void Character_StartCloak(CharacterInstance* character, bool withAnimation, bool atOnce);
void Character_EndCloak(CharacterInstance* character, bool atOnce);
void Character_DropCloakBits(CharacterInstance* character);
void Character_UpdateCloak(WorldInfo* world, CharacterInstance* character, GamePadState* pad);
int32_t Cloak_Move(CharacterInstance* character);
int32_t Cloak_Turn(CharacterInstance* character, uint16_t stickYaw);
// The Cloaked row's movement handler over Cloak_Move and Cloak_Turn.
uint32_t Cloak_ActionMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float amount,
                          float rates[3]);

// The cloak's animations (ids of the action-name table, -1 absent) and the
// definition's movement values.
struct CloakServices {
    int16_t cloakedAction = -1;
    int16_t phobiaAction = -1;
    int16_t on = -1, off = -1, idle = -1, tiptoe = -1, walk = -1, jump = -1, land = -1;
    int16_t fall = -1, fallLand = -1, plainIdle = -1;
    int16_t swimIdle = -1, swim = -1, swimJump = -1;
    uint32_t jumpMask = 0;
    // The definition's walk and run thresholds and speeds, jump speed and gravity.
    float walkThreshold = 0.3f, runThreshold = 0.7f;
    float walkSpeed = 1.0f, runSpeed = 3.0f;
    float jumpSpeed = 5.0f, gravity = 20.0f;
};
extern CloakServices gCloakServices;
// Its former entries, called directly.
bool Cloak_AnimCurrent(CharacterInstance* c, int32_t anim);
bool Cloak_InFlaggedZone(CharacterInstance* c);
// The item-ability bit of the cloak.
constexpr int32_t kCloakAbilityBit = 21;
