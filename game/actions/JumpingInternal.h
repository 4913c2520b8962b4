#pragma once

// The small reads the jump routines share: services with their neutral
// answers, the record's jump fields and the action ids.

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/characters/Players.h"

namespace jumping {

inline const JumpServices& S() { return gJumpServices; }
inline CharActionBlock& Act(CharacterInstance* c) { return c->typeBlock.action; }
inline const CharActionBlock& Act(const CharacterInstance* c) { return c->typeBlock.action; }
inline bool In(const CharacterInstance* c, int16_t id) { return FixedAction_Is(c->typeBlock.action.id, id); }
inline bool Valid(int16_t id) { return id != -1; }
inline bool Player(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
inline float Dt() { return Game_FrameTime; }

// The jump's air stage is the byte after the mode byte; the rising word and the
// apex are the block's two scratch floats.
inline uint8_t& AirStage(CharacterInstance* c) { return c->typeBlock.action.bytes2[0]; }
inline float& Rising(CharacterInstance* c) { return c->typeBlock.action.floats[0]; }
inline float& Apex(CharacterInstance* c) { return c->typeBlock.action.floats[1]; }

inline bool Has(const CharacterInstance* c, const char* keyword)
{
    return c && gCharPredicateServices.hasKeyword && gCharPredicateServices.hasKeyword(c, keyword);
}
inline float Value(const CharacterInstance* c, const char* keyword) { return S().value ? S().value(c, keyword) : 0.0f; }
inline bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    return animation >= 0 && gCharPredicateServices.hasAnim && gCharPredicateServices.hasAnim(c, animation) != 0;
}
inline float AnimTime(const CharacterInstance* c, int32_t animation)
{
    return animation >= 0 && S().animTime ? S().animTime(c, animation) : 0.0f;
}
inline void SetNow(CharacterInstance* c, int32_t animation)
{
    Jump_SetAnimNow(c, animation);
}
inline float BodyBottom(const CharacterInstance* c)
{
    const float minY = gCharPredicateServices.typeMinY ? gCharPredicateServices.typeMinY(c) : 0.0f;
    return c->position[1] + minY * c->scale;
}
inline float Gravity(const CharacterInstance* c)
{
    return gCharPredicateServices.airGravity ? gCharPredicateServices.airGravity(c) : 0.0f;
}
inline bool Builder() { return S().builderPlay && S().builderPlay(); }
inline bool SwimZone(const CharacterInstance* c) { return Character_InFlaggedZone(c); }
inline void Sound(int32_t sound, const float* point)
{
    if (S().playSound)
        S().playSound(sound, point);
}
inline void JumpSfx(CharacterInstance* c, int32_t kind)
{
    if (S().playJumpSfx)
        S().playJumpSfx(c, kind);
}
inline void MoveSfx(CharacterInstance* c, int32_t kind)
{
    if (S().playMoveSfx)
        S().playMoveSfx(c, kind, 0);
}
inline void Rumble(CharacterInstance* c, float strength)
{
    Jump_Rumble(c, strength);
}
inline void Jolt(float amount, const float* point)
{
    Jump_CameraJolt(amount, point);
}
inline float PadSpeed(const CharacterInstance* c)
{
    return c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f;
}
inline uint32_t PadHeld(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->words[1] : 0; }
inline uint32_t PadPressed(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->requested : 0; }
// Ids read from records: outside the animation table counts as none.
inline int32_t CheckedAnim(int32_t animation) { return animation >= 0 && animation <= 0x7FFF ? animation : -1; }

} // namespace jumping
