/*
 * Finds music tracks by name, one kind at a time or for three kinds at once.
 */
#include "game/support/GameMusic.h"

#include "game/support/GameServices.h"

#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"

// Without a current music player or a name the answer is -1, the same as for no track.
int32_t GameMusic_FindTrack(uint32_t kind, const char* name)
{
    // The framework's sound system makes its music player the current one.
    return RyMusicCurrent && name ? RyMusicFindTrack(RyMusicCurrent, kind, name) : -1;
}

void GameMusic_FindKinds(const char* name, MusicSlot* slots)
{
    constexpr uint32_t kKinds[3] = {1, 2, 32};
    for (int i = 0; i < 3; ++i) {
        // The lookup goes through the service table, so a replaced service is used here too. The
        // caller provides three slots, in the order of the kinds: slots[2] belongs to kind 32.
        const int32_t track = gGameServices.musicFindTrack(kKinds[i], name);
        slots[i].current = track;
        slots[i].copy = track;
    }
}
