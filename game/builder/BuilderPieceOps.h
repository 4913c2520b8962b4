#pragma once

// Operations on one placed piece that the menus, the player update and the
// editing code share: repeating it, dropping an unfinished edit, forgetting a
// gizmo before it goes, deleting a race group and opening the piece menu.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct BuilderObstacleGroup;
class GizmoBase;
class BuilderEditor;

// The action menu's fixed layout: 20 entries {command, column, 1}.
extern const uint8_t kBuilderPieceMenu[20 * 3];

struct BuilderPiece;
// The level's budgets for one more piece: the meter below 100, at most 4
// age lines, at most 16 characters; a refusal raises its warning flag.
bool Builder_WithinBudget(BuilderEditor* builder, const BuilderPiece* piece);

int32_t Builder_RepeatPiece(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
void Builder_DropHeldPiece(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
void Builder_ForgetGizmo(BuilderEditor* builder, WorldInfo* world, GizmoBase* gizmo);
void Builder_DeleteGroup(BuilderEditor* builder, WorldInfo* world, BuilderObstacleGroup* group);
// Opens the action menu over the gizmo with the given availability; answers
// the yaw from the character to the piece.
uint16_t Builder_OpenPieceMenu(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                               GizmoBase* gizmo, const uint8_t* available, int32_t sound, int32_t option);
// The same with the gizmo's command availability worked out afresh into the
// player's own table.
uint16_t Builder_ReopenPieceMenu(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                                 GizmoBase* gizmo, int32_t sound, int32_t option);
// Forgets the gizmo, then deletes it from its manager (nothing without one).
void Builder_RemoveGizmo(BuilderEditor* builder, WorldInfo* world, GizmoBase* gizmo);
// The gizmo framework's removal hook: a gizmo deleted by anyone is forgotten first.
void Builder_UnlinkGizmo(GizmoBase* gizmo);
// The node of the builder's template list that holds the template (null: none).
void* Builder_TemplateNode(BuilderEditor* builder, GizmoBase* templateGizmo);
