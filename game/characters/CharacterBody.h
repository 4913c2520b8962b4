#pragma once

// A character's sizes, centre point, box and target point, its body in the
// physics scene, activation, moves, the safe position and the camera distance.

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;
struct CharacterPool;
struct KineScene;
class Entity;

// Fixed type ids of the two creature types with their own bodies (-1 none),
// found by name by Characters_FindBodyTypes.
extern int32_t gEllipsoidBodyType;
extern int32_t gPlainBodyType;
void Characters_FindBodyTypes();
// Whether the default game camera has finished its blend; null: not yet.
extern int32_t (*gCameraBlendDone)();

float* Character_GetPositionOf(CharacterInstance* character);
void Character_SetCapsuleFromEntry(CharacterInstance* character);
void Character_UpdateScaledSizes(CharacterInstance* character);
void Character_UpdateCollisionBox(CharacterInstance* character);
void Character_CreatePhysicsBody(CharacterInstance* character);
// The physics body's offset from its middle down to its capsule's feet (negative; 0 for no character body).
float Character_BodyFootOffset(const Entity* body);
int32_t Character_SetCollisionLayer(CharacterInstance* character, int32_t layer, int32_t on);
void Character_ResetPhysicsBody(CharacterInstance* character, int32_t active);
// Takes every pooled character's body out of the scene (it is about to go),
// marking it out of the scene as a deactivated body is.
void Characters_LeavePhysicsScene(CharacterPool* pool, KineScene* scene);
void Character_SetPosition(CharacterInstance* character, const float* position);
void Character_Teleport(CharacterInstance* character, const float* position);
void Character_PlaceAt(CharacterInstance* character, const float* position, uint16_t yaw, int32_t placeOnGround);
void Character_SetFromMatrix(CharacterInstance* character, const float* matrix, int32_t fromBox);
void Character_UpdateCentrePoint(CharacterInstance* character);
// Whether the character's model has the locator (0..63).
int32_t Character_HasLocator(const CharacterInstance* character, int32_t locator);
int32_t Character_GetLocatorPoint(CharacterInstance* character, int32_t locator, const float** out);
// Also known as Character_GetTopPoint.
void Character_GetSupportPoint(CharacterInstance* character, float* out, float extraHeight);
void Character_GetTopPoint(CharacterInstance* character, float* out, float extraHeight);
int32_t Character_IsNearGround(CharacterInstance* character, float speed, float* outDistance, const float* ground);
// Also known as Character_UpdateSafeGround.
void Character_UpdateSafePosition(CharacterInstance* character, WorldInfo* world);
void Character_UpdateSafeGround(CharacterInstance* character, WorldInfo* world);
void Character_RespawnAtSafePosition(CharacterInstance* character);
void Characters_UpdateCameraDistance();
// Whether the character stands in a camera zone with zone flag 0x4; null: no.
extern int32_t (*gCharInFlaggedCameraZone)(const void* camera, const CharacterInstance* character);
// Clears the body's snap to the ground while the character hovers or its
// zone asks for it, else sets it.
void Character_UpdateBodyZoneFlag(const void* camera, CharacterInstance* character);
void Character_UpdateSurfaceTimer(CharacterInstance* character, float dt);
