// The flow-box command that plays a music overlay of the game's music list.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"

namespace {
constexpr uint32_t kOverlayKind = 8;
}

// An unknown name leaves the overlay and the music as they are.
void FlowAct_PlayOverlay(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    char name[64];
    RyMusicPlayer* player = RyMusicCurrent;
    if (!player || !AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "name"), name))
        return;
    const int32_t track = RyMusicFindTrack(player, kOverlayKind, name);
    if (track < 0)
        return;
    RyMusicSetKindTrack(player, kOverlayKind, track);
    RyStreamPlayTrack(player, kOverlayKind, 0);
}
