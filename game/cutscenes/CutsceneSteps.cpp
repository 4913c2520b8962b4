/*
 * Gives the game core its argument-free cutscene steps by passing the game's globals on to the
 * cutscene modules. The two configure steps fill the same permanent buffer through its cursor;
 * clips can take their level from a cutscene definition, so the definitions have to be loaded
 * before the clips.
 */
#include "game/cutscenes/CutsceneSteps.h"

#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneSpecialCallbacks.h"
#include "game/cutscenes/CutsceneStreaming.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/GameFramework.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/basics/PermBuffer.h"

// Once a frame: the streamed cutscene's next part is asked for.
void Cutscene_FrameStart() { Cutscene_PostStreamJob(); }
void Cutscene_Update()
{
    // The previous frame's ended cutscenes are torn down first.
    Cutscene_FinishEnded(gCurrentWorld);
    Cutscene_StartQueued(gCurrentWorld);
    // The paused argument is 1 only when a framework exists and its frame is paused; without one
    // it is 0.
    Cutscene_Update(gCurrentWorld, gGameFramework && gGameFramework->frame.paused ? 1 : 0);
}
void StartupCutscene_Step() { StartUpCutscene_Update(gStartUpCutscene); }
void CutScenes_ConfigureList()
{
    CutsceneDefs_Load("cut\\cutscenes.txt", "cut\\gizcutscenes.txt", PermBuffer_Cursor(), *PermBuffer_End());
}

void CutScenePlayer_Configure() { ClipList_Load("cut\\clips.txt", PermBuffer_Cursor(), *PermBuffer_End(), nullptr); }
void Cutscene_RegisterHandlers() { Cutscene_RegisterSpecialCallbacks(); }
