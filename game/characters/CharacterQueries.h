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
// Players in single-player drop studs; null: nothing dropped.
extern void (*gDropStudsOnKill)(CharacterInstance* character);
extern void (*gSendToSafePosition)(CharacterInstance* character);
extern int32_t gSinglePlayer;
int32_t Character_CheckSurfaceKill(CharacterInstance* character, int32_t surfaceType, const float* contact);
int32_t Characters_StartUpStep();
