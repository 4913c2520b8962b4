#pragma once

// The recoil start, the stunned slide, the targeted death flight, and the
// per-frame hit step of the flinch, stun and death actions with the drop a
// dying computer character leaves; the hover jump of hovering characters.

#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

constexpr uint32_t kRecoilFromGround = 0x8;
constexpr uint32_t kHitDelivered = 0x40; // the action flags' bit that stops a death flight

// What the hit steps ask. Empty entries answer "no" and do nothing.
struct HitStepServices {
    int32_t (*hasAnim)(const CharacterInstance* c, int32_t anim) = nullptr;
    int32_t (*animLoops)(const CharacterInstance* c, int32_t anim) = nullptr;
    float (*animTime)(const CharacterInstance* c, int32_t anim) = nullptr; // its whole length
    int32_t (*animUnderWay)(const CharacterInstance* c, int32_t anim) = nullptr; // playing or blended to
    int32_t (*dyingStun)(int32_t anim) = nullptr; // the name table's flag 0x20
    int32_t (*playerControlled)(const CharacterInstance* c) = nullptr;
    int32_t (*yawLocked)(const CharacterInstance* c) = nullptr;
    CharacterInstance* (*playerCharacter)(int32_t slot) = nullptr; // a player-controlled character there, else null
    void (*killed)(CharacterInstance* c, int32_t cause, CharacterInstance* killer, int32_t pieces) = nullptr;
    void (*breakIntoPieces)(CharacterInstance* c) = nullptr;
    void (*hitBreakables)(CharacterInstance* killer, const float centre[3], float radius) = nullptr;
    void (*resetForRecoil)(CharacterInstance* c) = nullptr; // animation, gizmos and the action state
    int32_t (*typeValueMode)() = nullptr;
    int32_t (*coinValue)(const CharacterInstance* c) = nullptr;
    int32_t (*characterStuds)() = nullptr;          // 1250 while "CHEAT_CHARACTER_STUDS" is on, else 0
    int32_t (*rollHeart)() = nullptr;
    void (*spawnDrop)(CharacterInstance* c, int64_t value, int32_t heart, int32_t smallValue, int32_t typeValue) = nullptr;
    void (*trailSegment)(CharacterInstance* c, const float top[3], const float bottom[3]) = nullptr;
    void (*moveSound)(CharacterInstance* c) = nullptr;
    float (*jumpSpeed)(const CharacterInstance* c) = nullptr;
    int32_t stunnedSlide = 1; // the game's stunned-slide switch
};
extern HitStepServices gHitStepServices;

void Character_StartRecoil(CharacterInstance* character, const float direction[3], float verticalSpeed, float speed,
                           float time, uint32_t flags);
uint32_t CharAction_StunnedMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float stick,
                                float rates[3]);
int32_t CharAction_DieTargetedUpdate(CharacterInstance* character);
void CharAction_HitStep(CharacterInstance* character);
void Character_DieTargetedArrive(CharacterInstance* character);
void Character_HoverJumpStep(CharacterInstance* character, int32_t jumpPressed, int32_t keepAnim);
// Out of the hover into a falling Jump with "hoverdown"; with clear, or
// without that animation, the action ends instead.
void Character_HoverDrop(CharacterInstance* character, int32_t clear);
// The same, leaving with the type's jump speed and its jump sound.
void Character_HoverJump(CharacterInstance* character, int32_t clear);
