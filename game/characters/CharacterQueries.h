#pragma once

// Small character and player queries: slots, partners, layers, deadly
// surfaces and a few one-line state changes.

#include <cstdint>

struct CharacterInstance;

// The named type ids; the n-th named type is entry n - 1.
constexpr int32_t kNamedTypeCount = 105;
extern int16_t gNamedTypes[kNamedTypeCount];
int32_t NamedType(int32_t n);

// The slot holding the character, -1 for none; null gives the first empty slot.
int32_t Player_GetIndex(const CharacterInstance* character);
CharacterInstance* Player_GetPartner(const CharacterInstance* character);
CharacterInstance* Character_SetGrounded(CharacterInstance* character, int32_t grounded);
extern int32_t gWeaponBoostExtra; // extras index, -1 none
int32_t Character_IsBoosted(const CharacterInstance* character);
// The sine of a 16-bit angle.
float Sin16(uint32_t angle);
void Characters_SetBodyFlag5();
void Character_SetBodyLayerBit(CharacterInstance* character, int32_t bit);
// The world word the layer hook is asked with, and the special move's layer byte.
extern uint32_t gLayerHookWord;
extern uint8_t (*gSpecialMoveLayer)(const CharacterInstance* character);
uint32_t Character_GetVisibleLayers(uint32_t mask, CharacterInstance* character);
// Every character-system instance of the character's definition (the
// character's own, without a definition) takes the layer mask.
void Character_SetDefinitionLayers(const CharacterInstance* character, uint32_t mask);
// Players in single-player drop studs on a killing surface.
extern int32_t gSinglePlayer;
int32_t Character_CheckSurfaceKill(CharacterInstance* character, int32_t surfaceType, const float* contact);
int32_t Characters_StartUpStep();
// The body-state word the vehicles read: 0, 2 (body held awake) or 8 (the vehicle holds it).
extern int32_t gBodyStateWord;
// A vehicle rider's hand-over of the hold; null: no vehicle takes it.
extern int32_t (*gVehicleRiderUsesBodyStep)(const CharacterInstance* character);
extern void (*gVehicleSetBodyHold)(CharacterInstance* character, int32_t hold);
void Character_HoldBody(CharacterInstance* character);
// Also known as Character_SetAirborne.
void Character_HoldBodyFor(CharacterInstance* character, float seconds);
void Character_SetAirborne(CharacterInstance* character, float seconds);
// Whether the current area is a flying-vehicle area (a vehicle area with its two-player distance bit).
bool Game_InFlyingVehicleArea();
// The height the character hovers at: its override, else its type's
// "hover_height". In a flying-vehicle area the two players' characters are
// pushed apart vertically while close; *shift (when given) receives the
// push, up for player slot 0 and down for any other, else 0.
float Character_GetHoverHeight(const CharacterInstance* character, float* shift);
// The speed a push is measured against: the "Z Speed" of the model's
// animation 248 when above 0, else two thirds of the type's "run_speed".
float Character_GetReferenceSpeed(const CharacterInstance* character);
// 1 when the character is in the use-object action on that object (the low
// 16 bits of the action's object word name it).
int32_t Character_IsUsingObject(const CharacterInstance* character, int32_t objectIndex);
