#pragma once

// The builder's per-frame hooks in the world update, its bookkeeping hooks
// (templates, placed pieces, gizmos going away, the camera's focus) and the
// draw pass.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class GizmoBase;
class BuilderEditor;

void Builder_FrameUpdate(BuilderEditor* builder, WorldInfo* world, float frameTime);
void Builder_WorldUpdate(BuilderEditor* builder, WorldInfo* world, float frameTime);
void Builder_UpdateObstacleGroups(BuilderEditor* builder, WorldInfo* world, float frameTime);
void Builder_ResetPlayers(BuilderEditor* builder);
// The wanted yaw of the ghost cursor from the character's yaw by the rotation rule.
uint16_t Builder_CursorYaw(uint8_t rotation, uint16_t yaw, uint16_t current);

void Builder_ReleasePieceInstances(BuilderEditor* builder, WorldInfo* world);
// Registers every builder-type gizmo of a gizmo set as a template.
// A loaded level set (LevelSet) and its gizmos of the builder's types as templates.
void Builder_RegisterTemplateSet(BuilderEditor* builder, void* set);
// A later template of the same type and name replaces the earlier one.
void Builder_AddTemplate(BuilderEditor* builder, GizmoBase* gizmo);
void Builder_RemovePlaced(BuilderEditor* builder, GizmoBase* gizmo);
// Forgets the gizmo and frees its carried and support links (build mode, links in use).
void Builder_UnlinkPieceLinks(BuilderEditor* builder, GizmoBase* gizmo, uint8_t dropCarried, uint8_t dropSupport);
// The point the game camera frames for a build-mode player: 1 when one was written.
int32_t Builder_GetFocusPosition(BuilderEditor* builder, WorldInfo* world, const CharacterInstance* character,
                                 float* out);
// The camera's name for it.
inline int32_t Builder_GetFramingPoint(BuilderEditor* builder, WorldInfo* world, const CharacterInstance* character,
                                       float* out)
{
    return Builder_GetFocusPosition(builder, world, character, out);
}
void Builder_DrawConnections(BuilderEditor* builder, WorldInfo* world);
void Builder_Draw(BuilderEditor* builder, WorldInfo* world);
// The builder's own render-state bracket around its drawing (no engine state behind it).
extern uint8_t gBuilderRenderState;
