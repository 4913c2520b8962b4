#pragma once

// A character on grapple points: the per-frame grapple logic and the grapple
// actions' movement over the hang record each character keeps between frames.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct GrappleHanger;
struct WorldInfo;
class GizmoGrapple;

// The character's hang record (created empty on first use); null without a character.
GrappleHanger* Character_GrappleHanger(CharacterInstance* character);
// One frame of the character's grapple logic. climbRequest: bit 0 up, bit 1 down
// (an AI script's wish); aiHold keeps an AI character in the grapple move mode.
void Character_GrappleStep(WorldInfo* level, CharacterInstance* character, uint8_t climbRequest, bool aiHold,
                           float frameTime);
// The movement handler of the Grapple and GrappleCatch rows.
uint32_t GrappleAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                     float stickAmount, float blendRates[3]);
// The character code's questions (the hanger's answers, for the character's
// record); 0, out untouched, for a character on no grapple point, except the
// view point, which is then the character's position.
int32_t Character_GetGrappleAnchor(CharacterInstance* character, float* out);
int32_t Character_GetGrapplePoint(CharacterInstance* character, float* out);
int32_t Character_GetGrappleViewPoint(CharacterInstance* character, float* out);
// The points the character holds the grapple point's rope by (1 or 2 written).
int32_t Character_GetHandPoints(GizmoGrapple* grapple, CharacterInstance* character, float (*out)[3]);
// Draws the rope the character holds from its grapple point through its
// hands and, when given, the lower holder's; lines for a bare hook.
void Character_DrawGrappleRope(CharacterInstance* character, CharacterInstance* lower);
// The same from the character's own draw: its rope alone (the second word is 0).
inline void Grapple_DrawRope(CharacterInstance* character, int32_t) { Character_DrawGrappleRope(character, nullptr); }
// Whether the grapple point the character hangs from carries its own rope
// (drawn with the point), not a bare hook the character draws.
int32_t Character_HangsFromRope(CharacterInstance* character);
// The lines to a bare grapple hook the character hangs from (nothing on a roped point).
void Character_DrawBareHookLine(CharacterInstance* character);
// The rope type a character's whip is drawn with: its type's "has_whip" rope,
// "Whip" for a type without a whip.
int32_t Character_WhipRopeType(const CharacterInstance* character);
// Every held rope of the level's grapple points: each roped point that is on
// and held, from its upper holder (with the lower one when two hold it).
void GizmoGrappleManager_DrawHeldRopes(WorldInfo* level);
// The characters on the grapple point, the upper first (at most two); the holder's hand
// farther from the hook (false for none); a character's eye point (false without one).
int32_t GrappleCharacter_Occupants(GizmoGrapple* grapple, void** out);
bool GrappleCharacter_LowerHand(GizmoGrapple* grapple, void* character, float* out);
bool GrappleCharacter_Eye(void* character, float* out);
// Drops every character's hang record (level end).
void GrappleCharacter_Clear();
// The ids, the animation services and the grapple points' occupant hooks, where still empty.
void GrappleCharacter_InstallHooks();
