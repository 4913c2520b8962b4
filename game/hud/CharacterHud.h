#pragma once

// The HUD's character slots (four kinds, each showing one character) and the
// characters' HUD display records.

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kCharacterHudSlots = 4;
constexpr int16_t kCharacterHudNone = -1;
// The display code of a character shown as a portrait, and the plain one.
constexpr int32_t kHudDisplayPortrait = 509;
constexpr int32_t kHudDisplayPlain = 1;
// Where a new display record places its character.
constexpr float kHudDisplayDefaultPosition[2] = {0.0f, 0.0f};

// The character id each slot kind shows (kCharacterHudNone for none).
extern int16_t gCharacterHudSlots[kCharacterHudSlots];

// Gives slot kind 0-3 the character; nothing while the HUD is off (no
// in-game panel) or for any other kind.
void CharacterHud_Assign(int32_t characterId, int32_t slotKind);
// Every slot empty again (the start of play).
void CharacterHud_Reset();
// The HUD's flag word of each character id (ids outside the list have none).
constexpr int32_t kHudCharacterIds = 700;
extern uint32_t gHudCharacterFlags[kHudCharacterIds];
void Hud_SetCharacterFlag(int32_t characterId, int32_t bit, bool on);
uint32_t Hud_CharacterFlags(int32_t characterId);
// The character's display record, made on first need at the default place
// with its other values zero; nothing for null.
void CharacterHud_EnsureDisplay(CharacterInstance* character);
