// The services the conditions ask, answered from the game systems that keep them.
#include "game/aiscript/AIGameServices.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"
#include "game/levels/GuideManager.h"
#include "game/app/LevelFlow.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

int32_t Level_PreviousIndex() { return gLevelFlow.lastLevel; }

namespace {
// The flag word of the level's cut-scene of that name; 0 without one.
uint32_t CutsceneFlags(const char* name)
{
    LevelCutscene* c = gCurrentWorld ? LevelCutscenes_FindByName(gCurrentWorld->cutscenes, name) : nullptr;
    return c && c->instance ? c->instance->state : 0u;
}
} // namespace

// Started: it has begun (and may still be running).
int32_t AIGame_CutSceneStarted(const char* name)
{
    return (CutsceneFlags(name) & (kSceneAnimStarted | kSceneAnimAnimating)) ? 1 : 0;
}

int32_t AIGame_CutSceneFinished(const char* name) { return (CutsceneFlags(name) & kSceneAnimEnded) ? 1 : 0; }
