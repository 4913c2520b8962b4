#pragma once

// The build action: the builder character's "Builder_Place" action places
// or picks up a piece at its key frame and hands over the next piece.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct GamePadState;
class BuilderEditor;
class GizmoBase;

// 1 when the pick-up removed a piece (a base plate).
int32_t Builder_UpdateBuildAction(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                                  float frameTime);
// The handler of the "BuilderPushWall" action row: walks along the yaw.
uint32_t Builder_PushWallAction(CharacterInstance* character, uint16_t yaw, GamePadState* pad, float speed,
                                float blendRates[3]);

// 1 when a base plate occupies the plate cell under the world position.
int32_t Builder_HasBasePlateAt(const float* position);

// A builder instance of the template at a point and yaw (null when it cannot be made).
GizmoBase* Builder_InstanceTemplate(WorldInfo* world, GizmoBase* templateGizmo, const float* at, uint16_t yaw);
// The template of one of the level's special pieces (kSpecial*), null without one.
GizmoBase* Builder_SpecialTemplate(WorldInfo* world, int32_t which);
