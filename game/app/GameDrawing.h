#pragma once

// Drawing scene objects (the engine's specials) at matrices for the game: in
// the world, fixed to the camera, and the two spinning target markers; the
// camera's aspect and the distance fade the gameplay draws use.

#include <cstdint>

struct RyGScene;
struct RyHSpecial;

// Post-multiplies the rotations (zero angles skipped) in the order: 0 X, Y,
// Z; 1 Y, X, Z; 2 Y, Z, X; 3 Z, X, Y; any other order rotates nothing.
void Matrix_RotateOrdered(float* matrix, int32_t order, int32_t x, int32_t y, int32_t z);

// The special of a scene by index; a null scene is the current world's level
// scene. False when there is no such entry.
bool Scene_GetSpecial(RyGScene* scene, int32_t index, RyHSpecial* out);

// Scale, the ordered rotations, then the position; drawn faded. Index -1
// draws nothing and answers 1; a missing entry or a zero scale answers 0.
int32_t Special_DrawTransformed(RyGScene* scene, int32_t index, const float* position, int32_t x, int32_t y,
                                int32_t z, float scaleX, float scaleY, float scaleZ, int32_t order, float opacity);
// The entry at the matrix: -1 answers 1, an absent entry 0.
int32_t Scene_DrawSpecial(RyGScene* scene, int32_t index, const float* matrix);

// The world's things table (null: the current world's): whether row thing
// of the game's things list holds a loaded object, and that object drawn at
// the matrix (nothing, and false, when it is not loaded).
struct WorldInfo;
bool Game_ThingLoaded(const WorldInfo* world, int32_t thing);
// That row's loaded object; null when it is not loaded.
const RyHSpecial* Game_ThingObject(const WorldInfo* world, int32_t thing);
bool Game_DrawThing(const WorldInfo* world, int32_t thing, const float* matrix);
// The current world's loaded thing whose object has the name (any case); false when none.
bool Game_FindThingByName(const char* name, RyHSpecial* out);
// The current world's loaded object of a character's extra thing (a game
// data byte, 255 none); null when none.
const RyHSpecial* Thing_Lookup(uint8_t thing);
// A thing (or, for thing -1, the scene object) placed at the character's
// locator through its joint matrices, the extra matrix applied in the
// locator's frame first and a scale of 0 taken as 1; with mirror set also
// its image in the character's reflection plane. Nothing when the thing is
// not loaded or the character's definition lacks the locator.
struct CharacterInstance;
void Game_DrawObjectMirrored(const WorldInfo* world, const CharacterInstance* character, int32_t thing,
                             const RyHSpecial* object, int32_t locator, const float* joints, int32_t mirror,
                             const float* extra, float scale);
// The special at a world matrix, with its image in the character's reflection plane when the character is mirrored.
void Game_DrawSpecialMirrored(const CharacterInstance* character, const RyHSpecial* special, const float* matrix);

// The loaded record of a character type drawn with the animation instance at
// the character's locator (joints: 16 floats each), or at the matrix when
// one is given; nothing for locator -1 or one the character's definition
// lacks. With mirror also its image in the character's reflection plane.
// Scale 1.0 draws the plain model; another scale the tested draw with the
// matrix's axes scaled. Whether it was drawn.
struct CharInst;
int32_t Game_DrawCharTypeAtLocator(CharacterInstance* character, int32_t type, int32_t locator, const float* joints,
                                   CharInst* instance, const float* matrix, int32_t mirror, float scale,
                                   uint32_t layerMask);

// The special at matrix taken into the current camera's frame, so it stays
// fixed on the screen; the alpha form draws nothing at opacity 0 or below.
void Game_DrawCameraObject(const RyHSpecial* special, const float* matrix);
void Game_DrawCameraObjectAlpha(const RyHSpecial* special, const float* matrix, float opacity);

// A special fixed on the screen: scale, the ordered rotations, then the
// place (x times the current camera's horizontal half extent at depth 1, y
// times its vertical one, z the depth), taken into the camera's frame.
// Nothing for an invalid special or a zero scale; the alpha form draws
// faded and nothing at opacity 0 or below. The plain form consumes the
// one-shot roll offset, moving the object along its own z first.
void Game_DrawScreenObject(float x, float y, float z, float scaleX, float scaleY, float scaleZ, int32_t angleX,
                           int32_t angleY, int32_t angleZ, const RyHSpecial* special, int32_t order);
void Game_DrawScreenObjectAlpha(float x, float y, float z, float scaleX, float scaleY, float scaleZ, int32_t angleX,
                                int32_t angleY, int32_t angleZ, const RyHSpecial* special, int32_t order,
                                float opacity);
extern float gScreenObjectRoll;
// The special of that name of the world's icon scene (its level scene) at a
// screen point with a size and alpha; false without the scene or the special.
bool Game_DrawSceneSpecialAlpha(WorldInfo* world, const char* name, float x, float y, float z, float scale,
                                float alpha);
// The special's world matrix from a position, its yaw and pitch (16-bit
// angles) and a uniform scale times factor; nothing for a null special.
class KuboSpecial;
void Game_SetSpecialMatrix(WorldInfo* world, const float* position, uint16_t yaw, uint16_t pitch, float scale,
                           float factor, KuboSpecial* special, int32_t flag);

// value nearer than near to the camera, 0 from far on, linear between; 0 for
// a value of 0 or below.
float Game_DistanceFade(const float* point, float nearDistance, float farDistance, float value);

// The current camera's aspect (height / width) from the engine's aspect
// setting: 0.75, 0.5625 (1), 0.625 (2) or the measured display's (3).
void Camera_SetAspect();

// The one-shot offset and scale an attached draw applies to one object (-1:
// none), consumed by the next attachment.
struct AttachOneShot {
    int32_t object = -1;
    float offset[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
};
extern AttachOneShot gAttachOneShot;

// The matrix of an object attached to a character's locators: locator a's
// matrix (translation only, or with its axes normalised), the rotation half
// way to locator b's and the midpoint when b is given too; then the extra
// yaw, the one-shot offset and scale for its object, the object matrix's
// rotation, the post matrix (after the result when postMultiply, else before)
// and a uniform scale. matrices holds 16 floats per locator. False, out
// untouched, when the character's definition lacks locator a.
struct CharRecord;
bool Attach_ComputeMatrix(const CharRecord* record, int32_t positionOnly, int32_t normalise, int32_t extraYaw,
                          int32_t object, int32_t locatorA, int32_t locatorB, const float* matrices,
                          const float* postMatrix, const float* objectMatrix, float scale, int32_t postMultiply,
                          float* out);

// Both target markers at the position: Y by the spin, Z, X, the scale and the
// position, brightness pulsing with the markers' pulse. A marker's scene entry
// replaces the things-scene special when its index is not -1. Nothing for a
// position of no height or a scale of 0 or below.
void TargetMarkers_Draw(RyGScene* scene, const float* position, int32_t x, int32_t z, float opacity, float scale,
                        int32_t first, int32_t second);
