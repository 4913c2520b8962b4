// The cutscene layer's part of the play frame: what the frame's steps read
// of it, and the requests the world's cutscene set can take up.

#include "game/cutscenes/CutsceneSteps.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"

// At the start of the frame: whether a cutscene plays, whether any is
// current, active or queued, and the playing one's own lighting value.
void Cutscene_Step()
{
    const LevelCutscene* current = gCutscenes.current;
    gCutscenePlaying = current ? 1 : 0;
    gCutsceneActive = Cutscene_IsActive(nullptr) ? 1 : 0;
    gCutsceneLighting = current ? current->lsvScale : 0.0f;
}

// A cutscene asked for by name that the world's set holds is queued, once
// nothing plays.
void Cutscene_TriggerCheck()
{
    WorldInfo* world = gCurrentWorld;
    LevelCutsceneSet* set = world ? world->cutscenes : nullptr;
    const CutsceneDef* requested = gCutscenes.requested;
    if (!set || !requested || gCutscenes.current)
        return;
    if (LevelCutscene* c = LevelCutscenes_FindByName(set, requested->name)) {
        gCutscenes.requested = nullptr;
        Cutscene_Queue(c, set, nullptr);
    }
}
