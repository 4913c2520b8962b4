#pragma once

// A character casting at spell-its: the per-frame cast step over the caster
// view, the SpellIt action's stand, and the character services casting calls.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct SpellItCaster;
class GizmoSpellIt;
class KuboSpecial;
struct WorldInfo;

// One frame of the character's casting (starting, holding and ending the cast).
void SpellItCharacter_Step(WorldInfo* level, CharacterInstance* character);
// The SpellIt action's movement handler: the caster stands.
uint32_t SpellItAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                     float stickAmount, float blendRates[3]);

// What casting asks of the caster view's character (nothing without one): taking out its best
// item for the cast, whether it stands in a flagged (swimming) zone, its camera's blend, its side
// noted from its centre, and the offer of a pile's part through its use links.
void SpellItCaster_SelectItem(SpellItCaster* caster);
bool SpellItCaster_InSwimZone(SpellItCaster* caster);
void SpellItCaster_BlendCamera(SpellItCaster* caster, float time, float delay);
void SpellItCaster_NoteSide(SpellItCaster* caster);
void SpellItCaster_CheckUseReach(SpellItCaster* caster, GizmoSpellIt* gizmo, int32_t part);
// Whether the view's character has no use offered this frame (true without a character: nothing holds it).
bool SpellItCaster_NotUsingGizmo(SpellItCaster* caster);
// Whether the view's character plays the animation now (blended to or from counts).
bool SpellItCaster_AnimPlaying(SpellItCaster* caster, int32_t animation);
// The view's character enters the action (-1 none) with the animation; the old action's bits do not carry over.
void SpellItCaster_SetAction(SpellItCaster* caster, int32_t action, int32_t animation);
// The first player-driven character within the radius of a point, as a caster view; null for none.
SpellItCaster* SpellItCaster_PlayerNear(const float* point, float radius);
// The view's character's definition has the animation.
bool SpellItCaster_HasAnim(SpellItCaster* caster, int32_t animation);
// The view's character's current action allows a use.
bool SpellItCaster_ActionAllowsUse(SpellItCaster* caster);
// The view's character carries an item for ability mask 1 (a wand).
bool SpellItCaster_HasItem(SpellItCaster* caster);
// The pile the character's use record holds while it is on, unfinished and cast at by no other player;
// otherwise the record lets go of it and the answer is null.
GizmoSpellIt* SpellItCaster_Target(SpellItCaster* caster);
// The view of the player-slot character (refilled at each ask); null for an empty slot.
SpellItCaster* SpellItCaster_PlayerSlot(int32_t slot);
// A part's world translation, from its engine object's matrix.
bool SpellItCaster_PartPosition(KuboSpecial* special, float* out);
// The point on the screen of the view's player; false without a character or behind the view.
bool SpellItCaster_Project(SpellItCaster* caster, const float* point, float* x, float* y);
// A part's collision tag: its body, as the collision queries name what they hit (-1 without).
intptr_t SpellItCaster_PartBody(KuboSpecial* special);
