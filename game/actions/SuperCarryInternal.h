#pragma once

// What the super-carry files share: the action block's fields by their
// super-carry roles, the item view and small vector helpers.

#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharList.h"
#include "game/characters/Players.h"
#include "game/sound/GameSfx.h"
#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"
#include "game/actions/SuperCarry.h"
#include "game/hud/Hints.h"
#include "game/actions/ActionAsks.h"
#include "game/chartypes/CharDefAnims.h"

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

// The carried object is a level item gizmo. Its super-carry state bits are
// the item's own: the low byte is its item flags (0x1 in a slot, 0x4 free,
// 0x8 at rest, 0x20 super-carried, 0x40 thrown), 0x100 (in the hands) and
// 0x4000 (line of sight) are status bits.
inline GizItem* Item(void* item) { return static_cast<GizItem*>(item); }
constexpr uint16_t kCarryStatusBits = kGizItemBeingPickedUp | kGizItemLineOfSight;
inline uint32_t State(const GizItem* g) { return g->itemFlags | (g->status & kCarryStatusBits); }
inline void ChangeState(GizItem* g, uint32_t set, uint32_t clear)
{
    const uint32_t s = (State(g) & ~clear) | set;
    g->itemFlags = static_cast<uint8_t>(s);
    g->status = static_cast<uint16_t>((g->status & ~kCarryStatusBits) | (s & kCarryStatusBits));
}
// The type's first flag word (its first ability word).
inline uint32_t CarryTypeFlags(const GizItem* g) { return g->type ? static_cast<uint32_t>(g->type->abilities) : 0u; }
inline bool Present(const GizItem* g)
{
    return (g->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible);
}
inline float HoldHeight(const GizItem* g) { return g->centreHeight; }
inline float LiftHeight(const GizItem* g) { return g->top; }
inline EffectPart* FlightPart(const GizItem* g) { return static_cast<EffectPart*>(g->flight); }
// The special's box in its own frame (a unit cube round its pivot without a scene object).
inline void Box(const GizItem* g, float mn[3], float mx[3])
{
    for (int k = 0; k < 3; ++k)
        mn[k] = -0.5f, mx[k] = 0.5f;
    if (g->special && g->special->object)
        RySpecialGetExtents(&g->special->object->drawn.special, mn, mx);
}
// The special's world matrix: the item's position without a special.
inline void Matrix(GizItem* g, float out[16])
{
    if (g->special) {
        std::memcpy(out, g->special->GetMatrix(), 16 * sizeof(float));
        return;
    }
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, g->current[0], g->current[1], g->current[2], 1};
    std::memcpy(out, m, sizeof m);
}
// The special's body as the collision queries name it (-1 without one), and
// as the characters' standing object word holds it.
inline intptr_t HitObject(const GizItem* g)
{
    RigidBody* body = g->special ? g->special->Body() : nullptr;
    return body ? reinterpret_cast<intptr_t>(static_cast<Entity*>(body)) : -1;
}
inline int32_t StandObject(const GizItem* g)
{
    RigidBody* body = g->special ? g->special->Body() : nullptr;
    return body ? int32_t((reinterpret_cast<uintptr_t>(body) >> 4) & 0x7FFFFFFFu) : -1;
}
// The special's object goes to the carrier (hidden, its body out of the
// world) or back to the level (shown, its body in the world again).
inline void HandOver(GizItem* g, bool toLevel)
{
    if (!g->special)
        return;
    g->special->SetVisible(toLevel ? 1 : 0);
    g->special->SetEngineValue(1);
    g->special->EnableObject(toLevel ? 1 : 0);
}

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

// The carrier's type record answers for its animations.
inline bool HasAnim(const CharacterInstance* c, int32_t anim) { return anim >= 0 && ActionAsk_HasAnim(c, anim) != 0; }
// The length in seconds, with or without the blend-out.
inline float AnimTime(const CharacterInstance* c, int32_t anim, bool withBlendOut)
{
    return ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, withBlendOut ? 0 : 1);
}
// Key frame 0 (Hit) or 1 (End), 0 when the animation has none.
inline int32_t KeyFrame(const CharacterInstance* c, int32_t anim, int32_t which)
{
    return c->record ? static_cast<int32_t>(CharDef_GetAnimKeyFrame(c->record, anim, which)) : 0;
}
// The time from the start to the key frame.
inline float KeyFrameTime(const CharacterInstance* c, int32_t anim, int32_t which)
{
    const float frame = c->record ? CharDef_GetAnimKeyFrame(c->record, anim, which) : 0.0f;
    return ActionAsk_AnimTime(c, anim, 0.0f, frame, 0);
}
// The frame counter of the action's animation; < 0 when it is not the current one.
inline float FrameCounter(const CharacterInstance* c)
{
    auto* controller = const_cast<CharAnimController*>(&c->animation);
    const float* frame = CharAnim_GetFramePtr(controller, A(c).animation, 1, 1);
    return frame ? *frame : -1.0f;
}
// The playing time: the whole animation less its blend-out; 0.5 when not positive.
inline float PlayTime(const CharacterInstance* c, int32_t anim)
{
    const float t = AnimTime(c, anim, false);
    return t > 0.0f ? t : 0.5f;
}
inline bool SwimZone(const CharacterInstance* c) { return Character_InFlaggedZone(c); }
// The carrier's type's hand locators (-1 each without a type).
inline void HandLocators(const CharacterInstance* c, int8_t out[2])
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    out[0] = p ? p->handLocators[0] : int8_t(-1);
    out[1] = p ? p->handLocators[1] : int8_t(-1);
}
// The carrier's type values: its run speed (0 without a type) and air gravity (-9.8 without one).
inline float RunSpeed(const CharacterInstance* c) { return c->entry && c->entry->params ? c->entry->params->runSpeed : 0.0f; }
inline float AirGravity(const CharacterInstance* c)
{
    return c->entry && c->entry->params ? c->entry->params->airGravity : -9.8f;
}
inline void Rumble(CharacterInstance* c, float strength, int32_t frames)
{
    SuperCarry_Rumble(c, strength, frames);
}
inline void Sfx(int32_t id, const float* at) { GameSfx_Play(id, at, 0); }
inline void Hint(int32_t id)
{
    if (id != -1)
        Hint_MarkSeen(id);
}
inline void EndAction(CharacterInstance* c) { Character_SetAction(&A(c), -1); }

} // namespace supercarry
