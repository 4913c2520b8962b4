/*
 * Guards a single music stream command behind the framework's stream mode and the music player's
 * state.
 */
#include "gameapi/framework/FrameworkStreams.h"

#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/MusicTrackPlayer.h"

void Framework_PauseOtherStream()
{
    if (!gGameFramework || (gGameFramework->streamMode != 11 && gGameFramework->streamMode != 13))
        return;
    const MusicPlayerState& m = gMusicPlayer;
    if (!m.tracks || m.trackCount <= 0 || m.main == kMusicNoTrack)
        return;
    // Flips the channel's lowest bit: channel 0 pauses 1, and channel 1 pauses 0.
    if (gMusicStreamOps.command4)
        gMusicStreamOps.command4(1 - (m.channel & 1));
}
