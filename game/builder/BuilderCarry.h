#pragma once

// Carrying a piece (state 17): the ghost in front of the builder character,
// the put-down, the variant cycle and the race route; pointing at pieces
// (state 18).

#include <cstdint>

struct BuilderPiece;
struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;
class GizmoBase;

// The yaw a carried piece takes from the character's yaw by its rotation rule.
uint16_t Builder_CarryYaw(const BuilderPiece* piece, uint16_t yaw);
// A piece's race kind: 1 start, 2 checkpoint, 3 finish, 4 the output socket
// of a finish (the gizmo's socket linked to one), 0 none.
int32_t Builder_PieceRaceKind(BuilderEditor* builder, WorldInfo* world, const BuilderPiece* piece, GizmoBase* gizmo);

// One step of the pointing action (state 18): 0 while it runs, 1 the accept
// button, 2 the second button (back to roaming), 3 cancelled (triangle, or
// the hold button let go from 0.3 s on once the pointing action no longer
// plays). The pad's stick moves the screen cursor, kept in the safe area.
int32_t Builder_PointingInput(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
// The player's pointing cursor on the screen (x, y in -1..1, the centre when
// the pointing starts).
void Builder_ScreenPoint(CharacterInstance* character, float* out);

// Ends the player's race early: the carried checkpoint becomes the level's
// race-finish piece (refused without one).
void Builder_FinishRaceRoute(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
