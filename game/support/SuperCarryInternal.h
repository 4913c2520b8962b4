#pragma once

// What the super-carry files share: the action block's fields by their
// super-carry roles, the item view and small vector helpers.

#include "game/characters/CharacterInstance.h"
#include "game/support/ActionBlock.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameAngles.h"
#include "game/support/GameMaths.h"
#include "game/support/GameRules.h"
#include "game/support/SuperCarry.h"

#include <cmath>
#include <cstring>

namespace supercarry {

inline const SuperCarryServices& S() { return gSuperCarryServices; }
inline CharActionBlock& A(CharacterInstance* c) { return c->typeBlock.action; }
inline const CharActionBlock& A(const CharacterInstance* c) { return c->typeBlock.action; }
inline int16_t CarryId() { return gFixedActions.superCarry; }
inline bool InCarry(const CharacterInstance* c) { return c && CarryId() >= 0 && A(c).id == CarryId(); }
inline uint8_t Phase(const CharacterInstance* c) { return A(c).subState; }
inline bool NewAnims() { return gGameConfig.superCarryNewAnims != 0; }
inline bool PlayerControlled(const CharacterInstance* c) { return c && (c->stateFlags & kCharPlayerControlled); }

inline CarryItem* View(void* item) { return item && S().view ? S().view(item) : nullptr; }

// The first and second hold offsets, the carry turn and the turn rate factor.
inline float* FirstOffset(CharacterInstance* c) { return &A(c).velocityX; }
inline const float* FirstOffset(const CharacterInstance* c) { return &A(c).velocityX; }
inline float* SecondOffset(CharacterInstance* c) { return A(c).point; }
inline const float* SecondOffset(const CharacterInstance* c) { return A(c).point; }
inline uint16_t CarryTurn(const CharacterInstance* c) { return A(c).angles[1]; }

// The float scratch words: 3 grab time, 4 end time, 5 pick-up length (phase 0)
// or the put-down point x, y, z (phase 1).
inline float Scratch(const CharacterInstance* c, int i)
{
    float f;
    std::memcpy(&f, &A(c).words[i], sizeof f);
    return f;
}
inline void SetScratch(CharacterInstance* c, int i, float f) { std::memcpy(&A(c).words[i], &f, sizeof f); }

inline GamePadState* Pad(const CharacterInstance* c) { return c->typeBlock.control; }
inline float Stick(const CharacterInstance* c) { return Pad(c) ? Pad(c)->stickMagnitude : 0.0f; }
inline bool Pressed(const CharacterInstance* c, uint32_t mask) { return Pad(c) && (Pad(c)->requested & mask); }
inline bool Held(const CharacterInstance* c, uint32_t mask) { return Pad(c) && (Pad(c)->words[1] & mask); }

// (x, z) turned by a 16-bit yaw: (0, 0, 1) becomes (sin h, 0, cos h).
inline void TurnY(float out[3], const float v[3], uint32_t yaw)
{
    const float s = Angle_Sin16(yaw), k = Angle_Cos16(yaw);
    const float x = v[0] * k + v[2] * s, z = v[2] * k - v[0] * s;
    out[0] = x;
    out[1] = v[1];
    out[2] = z;
}
inline void FaceTo(CharacterInstance* c, uint16_t yaw)
{
    if (!c->facingLock)
        c->facingYaw = yaw;
}
inline void SetMatrixRotateY(float m[16], uint32_t yaw)
{
    const float s = Angle_Sin16(yaw), k = Angle_Cos16(yaw);
    const float r[16] = {k, 0, -s, 0, 0, 1, 0, 0, s, 0, k, 0, 0, 0, 0, 1};
    std::memcpy(m, r, sizeof r);
}
// Row vector times the 3x3 part.
inline void Rotate(float out[3], const float v[3], const float m[16])
{
    const float x = v[0] * m[0] + v[1] * m[4] + v[2] * m[8];
    const float y = v[0] * m[1] + v[1] * m[5] + v[2] * m[9];
    const float z = v[0] * m[2] + v[1] * m[6] + v[2] * m[10];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
inline void Mul3x3(float out[16], const float a[16], const float b[16])
{
    float r[16] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j];
    r[12] = a[12];
    r[13] = a[13];
    r[14] = a[14];
    r[15] = 1.0f;
    std::memcpy(out, r, sizeof r);
}

inline bool HasAnim(const CharacterInstance* c, int32_t anim) { return anim >= 0 && S().hasAnim && S().hasAnim(c, anim); }
// The playing time: the whole animation less its blend-out; 0.5 when not positive.
inline float PlayTime(const CharacterInstance* c, int32_t anim)
{
    const float t = S().animTime ? S().animTime(c, anim, false) : 0.0f;
    return t > 0.0f ? t : 0.5f;
}
inline bool SwimZone(const CharacterInstance* c) { return S().inSwimZone && S().inSwimZone(c); }
inline void Rumble(CharacterInstance* c, float strength, int32_t frames)
{
    if (S().rumble)
        S().rumble(c, strength, frames);
}
inline void Sfx(int32_t id, const float* at)
{
    if (S().playSfx)
        S().playSfx(id, at);
}
inline void Hint(int32_t id)
{
    if (id != -1 && S().hintSeen)
        S().hintSeen(id);
}
inline void EndAction(CharacterInstance* c) { Character_SetAction(&A(c), -1); }

} // namespace supercarry
