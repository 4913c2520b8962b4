#pragma once

// A character and the ledge pieces: the ledge grab search from the
// character's own record, and putting it onto a piece at a grab point.

#include <cstdint>

struct CharacterInstance;
class GizmoLedge;

// The grab point nearest the search point (only that piece when given) for
// the character as it stands; the grab point and the ledge direction there
// go to grab and angle. Null, outputs untouched, when none is in reach.
GizmoLedge* Ledge_FindGrabFor(CharacterInstance* character, const float* from, GizmoLedge* only, float* grab,
                              uint16_t* angle);
// The character hangs on the piece at the grab point, facing the ledge
// (angle + 0x8000): its Ledge action on the piece, its body at the hang point.
void Ledge_PlaceAtGrab(CharacterInstance* character, GizmoLedge* ledge, const float* grab, uint16_t angle);
