/*
 * Sorts a point's height into three bands split at the midpoints between neighbouring record
 * heights; a height exactly on a midpoint takes the lower band.
 */
#include "game/characters/CharacterHeightBand.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharRecords.h"

float Character_HeightBand(const CharacterInstance* c, const float* point)
{
    if (!c || !c->record || !point)
        return 1.0f;
    const float* h = c->record->heights;
    if (point[1] <= (h[0] + h[1]) * 0.5f)
        return 0.33333334f;
    if (point[1] <= (h[1] + h[2]) * 0.5f)
        return 0.6666667f;
    return 1.0f;
}
