// Recording the game's current alert.

#include "game/characters/CharacterAlert.h"

#include "game/characters/CharacterInstance.h"

#include <cstring>

CharacterAlert gCurrentAlert;
CharacterAlert gCurrentGeneralAlert;
uint32_t gAlertCounter = 0;

int32_t Character_GetTeamSide(CharacterInstance* character, const float* point, int32_t record)
{
    if (!character)
        return 0;
    const uint32_t side = character->sideFlags;
    // The order settles overlapping bits: baddie wins over 0x10000, which wins over neutral.
    const int32_t result = (side & kCharSideBaddie)    ? -1
                           : (side & 0x10000u)         ? 2
                           : (side & kCharSideNeutral) ? 0
                                                       : 1;
    const bool live = (character->stateFlags & (kCharInUse | kCharActive)) == (kCharInUse | kCharActive) &&
                      (character->stateFlags >> 24) == 0;
    // The side is still returned for a character that is dead or not in use; only the noting is
    // skipped.
    if (!live)
        return result;
    CharacterAlert alert;
    alert.character = character;
    // Reads three floats; without a point the alert keeps the origin.
    if (point)
        std::memcpy(alert.point, point, sizeof alert.point);
    alert.counter = gAlertCounter;
    if (record)
        gCurrentAlert = alert;
    // Tests the bits, not the result: a character with both 0x10000 and neutral returns 2 but is
    // not noted here.
    if (!(side & (kCharSideBaddie | kCharSideNeutral)))
        gCurrentGeneralAlert = alert;
    return result;
}
