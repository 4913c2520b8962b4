#pragma once

// Each player's part of the builder HUD: the open menu page, popped in from
// where it was opened, the page drawn for the player's state with its
// title, the wheels' centre icon, and the hint box.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class GizmoBase;
class BuilderEditor;

// The wheel-centre scale word the selector's centre icon is drawn at.
extern float gBuilderWheelCentreScale;

void Builder_DrawWheel(BuilderEditor* builder, CharacterInstance* character, float x, float y, float size,
                       int32_t count, float alpha, GizmoBase* gizmo);
void Builder_DrawMenuPage(BuilderEditor* builder, CharacterInstance* character, int32_t player, float x, float y,
                          float scale, float secondScale, float alpha, GizmoBase* gizmo);
void Builder_DrawPlayerMenu(BuilderEditor* builder, WorldInfo* world, int32_t player, float x, float y, float scale,
                            float alpha);
