#include "game/cutscenes/CutsceneSteps.h"

#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/support/PermBuffer.h"
#include "platform/foundation/system/Pending.h"

void Cutscene_FrameStart() { PENDING("Cutscene_FrameStart"); }
void Cutscene_Step() { PENDING("Cutscene_Step"); }
void Cutscene_TriggerCheck() { PENDING("Cutscene_TriggerCheck"); }
void Cutscene_Update() { PENDING("Cutscene_Update"); }
void StartupCutscene_Step() { PENDING("StartupCutscene_Step"); }
void CutScenes_ConfigureList()
{
    CutsceneDefs_Load("cut\\cutscenes.txt", "cut\\gizcutscenes.txt", PermBuffer_Cursor(), *PermBuffer_End());
}

void CutScenePlayer_Configure() { ClipList_Load("cut\\clips.txt", PermBuffer_Cursor(), *PermBuffer_End(), nullptr); }
void Cutscene_RegisterHandlers() { PENDING("Cutscene_RegisterHandlers"); }
