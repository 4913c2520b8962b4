/*
 * Keeps three pieces of HUD state: the character id in each slot kind, a 32-bit flag word per
 * character id, and the display fields inside a character. Slot kinds, flag ids and bits out of
 * range are ignored. Resetting empties the slots only and leaves the flag words as they are.
 */
#include "game/hud/CharacterHud.h"

#include "game/characters/CharacterInstance.h"
#include "game/hud/GamePanel.h"

int16_t gCharacterHudSlots[kCharacterHudSlots] = {kCharacterHudNone, kCharacterHudNone, kCharacterHudNone,
                                                  kCharacterHudNone};

void CharacterHud_Assign(int32_t characterId, int32_t slotKind)
{
    if (slotKind < 0 || slotKind >= kCharacterHudSlots || !gGamePanels[0])
        return;
    gCharacterHudSlots[slotKind] = int16_t(characterId);
}

uint32_t gHudCharacterFlags[kHudCharacterIds] = {};

void Hud_SetCharacterFlag(int32_t characterId, int32_t bit, bool on)
{
    // A shift by 32 or more is undefined, so the bit is checked before the mask is made.
    if (characterId < 0 || characterId >= kHudCharacterIds || bit < 0 || bit > 31)
        return;
    const uint32_t mask = 1u << bit;
    gHudCharacterFlags[characterId] = on ? gHudCharacterFlags[characterId] | mask : gHudCharacterFlags[characterId] & ~mask;
}

uint32_t Hud_CharacterFlags(int32_t characterId)
{
    return characterId >= 0 && characterId < kHudCharacterIds ? gHudCharacterFlags[characterId] : 0;
}

void CharacterHud_Reset()
{
    for (int16_t& slot : gCharacterHudSlots)
        slot = kCharacterHudNone;
}

void CharacterHud_EnsureDisplay(CharacterInstance* character)
{
    // Later calls return here, so a position changed since then is not put back to the default.
    if (!character || character->hudDisplayMade)
        return;
    character->hudDisplayMade = 1;
    character->hudDisplayCode = 0;
    character->hudDisplayPosition[0] = kHudDisplayDefaultPosition[0];
    character->hudDisplayPosition[1] = kHudDisplayDefaultPosition[1];
}
