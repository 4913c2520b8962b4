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

// Ends the player's race early: the carried checkpoint becomes the level's
// race-finish piece (refused without one).
void Builder_FinishRaceRoute(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
