#pragma once

// Thrown item flight: an item thrown by a character or launched by a level
// object flies as a part of the parts module. Its callbacks home it on an arc
// to a target, tumble or spin it, hurt the characters it passes, let the
// character meant to catch it catch it, and send it home when the flight ends.

#include "game/actions/TargetRecord.h"

#include <cstdint>

struct CharacterInstance;
struct GizItem;
struct ItemFlightTarget;
struct EffectPart;
struct ItemSlot;
struct PartDesc;

// The item is a `GizItem`: the flight keeps its state words (flags, no-pick-up
// timer, second and third state words) itself. What it reads of the item's
// type and its people, by role (the item module answers): its three type flag
// words, hit strength, guard mask, bounce sound, radius and hold height,
// lifetime and pickup time, type index, thrower and catcher.
struct ThrownItemInfo {
    uint32_t flags1 = 0, flags2 = 0, flags3 = 0;
    uint8_t hitStrength = 0;
    uint16_t guardMask = 0;
    int16_t bounceSound = -1;
    float radius = 0.1f;
    float holdHeight = 0.0f;
    float lifetime = 0.0f;
    float pickupTime = 0.0f;
    uint8_t typeIndex = 255; // below 64: marked in the thrower's thrown-type mask while owned
    CharacterInstance* thrower = nullptr;
    CharacterInstance* catcher = nullptr; // null: none
};

// One flight: the part's item and what the flight keeps of it.
struct ItemFlight {
    void* item = nullptr;
    EffectPart* part = nullptr;
    float catchTime = 0.0f;
    int32_t targetKind = kTargetNone; // 1 none, 2 character, 5 breakable, 7 socket
    float targetPoint[3] = {};
    void* targetObject = nullptr;
    float groundHeight = 2000000.0f;
    uint32_t collisionMask = 0;
    uint16_t spin = 0;
    float start[3] = {};
    float previous[3] = {};
};

// The flight's view of an item (false, and an empty view, for an item without a type).
bool ThrownItems_ReadItem(const void* item, ThrownItemInfo* out);

// Target points: a character's centre and top height, a breakable's hit point, a socket's plug point.
float ThrownItems_TopHeight(const CharacterInstance* c);
bool ThrownItems_ProtectedFrom(const CharacterInstance* c, uint32_t mask);
void ThrownItems_DropItems(CharacterInstance* c);
void ThrownItems_PlaySound(int32_t sound, const float at[3]);
// The item code's launch of a flight: its target as the flight's record (a breakable record resolved among
// the level's breakables); the flight's part, or null.
EffectPart* ThrownItems_CreateFlight(CharacterInstance* thrower, const float* matrix, const float* velocity, GizItem* item,
                                     int32_t mode, const ItemFlightTarget* target, float time);

constexpr float kDefaultHomingSpeed = 2.8f;

EffectPart* ThrownItem_Launch(CharacterInstance* thrower, const float* matrix, const float* velocity, void* item,
                              uint32_t throwFlags, const TargetRecord* target, float catchTime);
void ThrownItem_KillPart(EffectPart* part);
// Every item in flight lands nowhere: its part ends silently and its flight is
// forgotten. A level's unload calls it before its items go.
void ThrownItems_EndFlights();
void ThrownItem_SetHomingSpeed(float speed);
// The scripts' name of the same setting: a negative speed restores the default.
inline void ThrownItem_SetFlightSpeed(float speed) { ThrownItem_SetHomingSpeed(speed); }
float ThrownItem_HomingSpeed();
ItemFlight* ThrownItem_Flight(const EffectPart* part);
void ThrownItem_HomingFlight(EffectPart* part);
void ThrownItem_SpinFlight(EffectPart* part, float step);
void ThrownItem_OnBounce(EffectPart* part);
void ThrownItem_OnRest(EffectPart* part);
void ThrownItem_OnEnd(EffectPart* part, int32_t reason);
void ThrownItem_Update(EffectPart* part);
int32_t ThrownItem_HitCharacter(EffectPart* part, CharacterInstance* character);
int32_t ThrownItem_Draw(EffectPart* part);
