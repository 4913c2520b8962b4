/*
 * Defines the shared voice table and sound globals, and fills the unset position slots and the
 * volume-to-decibel table.
 */
#include "ry2api/rysound3/rysoundvoice.h"

#include <cfloat>
#include <cmath>

RySoundVoiceTable rySoundVoices;
RySoundGlobals rySound;

void RySoundGlobalsInit()
{
    for (auto& slot : rySound.positionSlots)
        for (float& c : slot) c = FLT_MAX;
    rySound.decibels[0] = -10000.0f;
    // Entries are hundredths of a decibel, with 0 at volume 16383; volume 0 has no logarithm and
    // is set above.
    for (int v = 1; v < RY_SOUND_DECIBEL_ENTRIES; ++v)
        rySound.decibels[v] = (float)(2000.0 * std::log10((double)v / 16383.0));
}
