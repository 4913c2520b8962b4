#include "game/cutscenes/CutsceneLevelStart.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"

#include <cstring>

// The cutscene state of the last play goes; the skip rules and special levels the
// start-up configured, and a cutscene already asked for, stay.
void Cutscenes_LevelReset()
{
    const CutsceneState kept = gCutscenes;
    CutsceneState& c = gCutscenes;
    c = CutsceneState{};
    c.requested = kept.requested;
    c.requestMask = kept.requestMask;
    c.confirmMask = kept.confirmMask;
    c.frontEndMask = kept.frontEndMask;
    c.allowCutSkip = kept.allowCutSkip;
    c.skipText = kept.skipText;
    c.soundGroupFilter = kept.soundGroupFilter;
    c.titleLevel = kept.titleLevel;
    c.frontEndLevel = kept.frontEndLevel;
    c.firstSpecialLevel = kept.firstSpecialLevel;
    // The reset follows the level's opening: a cutscene the opening started
    // belongs to this play and keeps its camera and bars.
    if (kept.current && kept.current->instance && (kept.current->instance->state & kSceneAnimAnimating)) {
        c.current = kept.current;
        c.currentCamera = kept.currentCamera;
        std::memcpy(c.cameraPosition, kept.cameraPosition, sizeof c.cameraPosition);
        c.cameraPositionValid = kept.cameraPositionValid;
        c.playingCount = kept.playingCount;
        c.barsLevel = kept.barsLevel;
        c.drawWorld = kept.drawWorld;
        c.noFog = kept.noFog;
        return;
    }
    CutsceneEventBits = 0;
}

char gPendingCutsceneName[kPendingCutsceneChars] = {};
void Cutscene_StartPending(struct WorldInfo* world)
{
    if (!gPendingCutsceneName[0])
        return;
    gPendingCutsceneName[kPendingCutsceneChars - 1] = 0;
    // Asked for rather than queued: the start empties the queue after this step, and the
    // frame's trigger check queues a requested cutscene once nothing plays.
    if (LevelCutscene* c = LevelCutscenes_FindByName(world ? world->cutscenes : nullptr, gPendingCutsceneName))
        if (c->def)
            gCutscenes.requested = c->def;
    gPendingCutsceneName[0] = 0;
}
