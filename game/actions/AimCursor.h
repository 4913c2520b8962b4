#pragma once

// The aim cursor and the target markers of a player who aims: the cursor's
// services and settings, and the drawing of cursor and markers as floating
// world-text slots (the aim itself is the character's).
//
// While aiming the action block holds: the cursor (target point x, y; z 1.0),
// the cursor velocity (floats[0], floats[1]), time in action, the yaw hint
// (angles[0]), the locked target's object (targetRecord), kind (words2[0]),
// visibility (slot), picked position (point) and second point (victimOffset),
// the lock fade (value) and the state bits 0x1 aiming, 0x200 the stick moved,
// 0x400000 play the lock-on animation. The cursor speed is kept apart from the
// picked position so that a lock never overwrites the cursor's motion.

#include "game/actions/TargetRecord.h"

#include <cstdint>

struct CharacterInstance;
struct WorldTextEntry;
struct WorldTextRequest;

constexpr uint32_t kAimingBit = 0x1;
constexpr uint32_t kAimStickMoved = 0x200;
constexpr uint32_t kAimLockAnim = 0x400000;

struct TargetMarkerStyle {
    float alpha = 1.0f;
    uint8_t red = 255, green = 255, blue = 255;
};

struct TargetMarkerSettings {
    uint8_t cameraRetest = 0;
    uint8_t aimRetest = 0;
    uint8_t alternateSpin = 0;
    float spinTime = 3.0f;
};
extern TargetMarkerSettings gTargetMarkerSettings;

// The sprite indices (per player slot cursor, target, blocked target), the
// lock times and the second-fire option.
struct AimCursorServices {
    int32_t cursorSprite[2] = {-1, -1};
    int32_t targetSprite = -1;
    int32_t blockedSprite = -1;
    float lockHoldTime = 0.5f;  // the game's lock hold time
    float lockAnimTime = 0.5f;  // the HUD's lock-on animation time
    uint8_t secondFire = 0;     // the game's second-fire option
    uint8_t aimingThisFrame = 0;
};
extern AimCursorServices gAimCursorServices;

// Draws cursor and markers; the last slot made or null.
WorldTextEntry* TargetMarkers_Draw(CharacterInstance* character, const float* point, int32_t visibility,
                                   int32_t mode);
WorldTextEntry* TargetMarkers_DrawForSlot(CharacterInstance* character);
WorldTextEntry* TargetMarkers_DrawAt(CharacterInstance* character, const float* point, int32_t visibility);
WorldTextEntry* TargetMarkers_DrawWithHook(CharacterInstance* character);
void TargetMarkers_DrawHover(CharacterInstance* character, TargetRecord* record, int32_t clear);
int32_t TargetMarker_DefaultStyle(CharacterInstance* character, const TargetRecord* record, TargetMarkerStyle* out);
void TargetMarker_StartLockAnim(WorldTextRequest* request, const TargetRecord* record, float t);
void TargetMarker_DrawCallback(void* viewData, WorldTextEntry* slot, const float* position, float scale);
// The spin angle of a marker slot of the player at the time.
uint16_t TargetMarker_SpinAngle(int32_t player, int32_t sprite, float time);
