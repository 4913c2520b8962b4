#pragma once

// A character and the ledge pieces: the ledge grab search from the
// character's own record, putting it onto a piece at a grab point, and the
// per-frame hang (grab attempt, shuffle, climb-up) run over the hang record
// each character keeps between frames.

#include <cstdint>

struct CharacterInstance;
struct GizmoLedge;
struct GamePadState;
struct LedgeHanger;
struct WorldInfo;
class GizmoLedge;

// The grab point nearest the search point (only that piece when given) for
// the character as it stands; the grab point and the ledge direction there
// go to grab and angle. Null, outputs untouched, when none is in reach.
GizmoLedge* Ledge_FindGrabFor(CharacterInstance* character, const float* from, GizmoLedge* only, float* grab,
                              uint16_t* angle);
// The character hangs on the piece at the grab point, facing the ledge
// (angle + 0x8000): its Ledge action on the piece, its body at the hang point.
void Ledge_PlaceAtGrab(CharacterInstance* character, GizmoLedge* ledge, const float* grab, uint16_t angle);

// The character's hang record (created empty on first use); null without a character.
LedgeHanger* LedgeCharacter_Hanger(CharacterInstance* character);
// One frame of the character's ledge logic; inputRequest is the frame's pending input.
void LedgeCharacter_Step(WorldInfo* level, CharacterInstance* character, int32_t inputRequest, float frameTime);
// The Ledge action's movement handler.
uint32_t LedgeAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                   float stickAmount, float blendRates[3]);
// Where a hanging character's body is drawn; 0 when it is not hanging.
int32_t LedgeCharacter_BodyPosition(CharacterInstance* character, float* out);
// Drops every character's hang record (level end).
void LedgeCharacter_Clear();
// The ids, the animation services and the drawing hook, where still empty.
void LedgeCharacter_InstallHooks();
// The sight ray from the eye to a grab point is blocked by the level's collision.
bool LedgeHang_SightBlocked(const float* from, const float* to);
// The physics body of the special a piece is attached to, null none.
const void* GizmoLedge_AttachedBody(GizmoLedge* ledge);
