#pragma once

// The small reads the jump routines share: the type's values, sounds and
// animation lengths, the record's jump fields and the action ids.

#include "game/actions/ActionAsks.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/sound/GameSfx.h"

namespace jumping {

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
    return Character_HasKeyword(c, keyword);
}
// A value of the type's game data by its keyword (0 when absent).
inline float Value(const CharacterInstance* c, const char* keyword)
{
    return c && c->entry ? CharText_ParamValue(c->entry->params, keyword) : 0.0f;
}
// The game data record of the character's type (null without one).
inline const CharacterParams* Params(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }
// The jump fields of the game data that no keyword sets: the reader derives them
// from "air_gravity" with "jump_speed" (the type's own jump: its time and
// height, which the big jump flies) and with "jump_2_speed" (the second jump's
// height, which the air jumps aim at).
inline float BigJumpTime(const CharacterInstance* c) { return Params(c) ? Params(c)->jumpTime : 0.0f; }
inline float BigJumpHeight(const CharacterInstance* c) { return Params(c) ? Params(c)->jumpHeight : 0.0f; }
inline float SecondAirJumpHeight(const CharacterInstance* c) { return Params(c) ? Params(c)->jump2Height : 0.0f; }
inline float DoubleJumpHeight(const CharacterInstance* c) { return Params(c) ? Params(c)->jump2Height : 0.0f; }
inline bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    return animation >= 0 && ActionAsk_HasAnim(c, animation) != 0;
}
inline float AnimTime(const CharacterInstance* c, int32_t animation)
{
    return animation >= 0 ? CharDef_GetAnimTime(c->typeId, animation, 0.0f, 0.0f, 1) : 0.0f;
}
inline void SetNow(CharacterInstance* c, int32_t animation)
{
    Jump_SetAnimNow(c, animation);
}
inline float BodyBottom(const CharacterInstance* c)
{
    const float minY = Character_TypeMinY(c);
    return c->position[1] + minY * c->scale;
}
inline float Gravity(const CharacterInstance* c)
{
    return Character_AirGravity(c);
}
inline bool Builder() { return Jump_InBuilderPlay(); }
inline bool SwimZone(const CharacterInstance* c) { return Character_InFlaggedZone(c); }
inline void Sound(int32_t sound, const float* point) { GameSfx_Play(sound, point, 0); }
inline void JumpSfx(CharacterInstance* c, int32_t kind) { Character_PlayJumpSfx(c, kind); }
inline void MoveSfx(CharacterInstance* c, int32_t kind) { Character_PlayLandingSfx(c, kind); }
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
