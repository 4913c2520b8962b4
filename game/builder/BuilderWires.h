#pragma once

// The loose wire ends a builder player carries: while a player carries a
// piece or socket, the end of a wire at that piece follows the player's hand.

struct CharacterInstance;
class BuilderEditor;
class GizmoBase;

// The player (1, then 2) carrying a or b whose hand point is known, that
// point written to the matching out point; null when none.
CharacterInstance* Builder_WireHolder(BuilderEditor* builder, GizmoBase* a, float* outA, GizmoBase* b, float* outB);
// The editing mode's wire ends: an end at a carried socket or piece moves to
// the carrier's hand.
void Builder_AdjustWireEnds(BuilderEditor* builder, GizmoBase* socket, float* socketEnd, GizmoBase* linked,
                            float* objectEnd);
