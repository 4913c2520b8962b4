#include "game/cutscenes/CutsceneSteps.h"

#include "platform/foundation/system/Pending.h"

void Cutscene_FrameStart() { PENDING("Cutscene_FrameStart"); }
void Cutscene_Step() { PENDING("Cutscene_Step"); }
void Cutscene_TriggerCheck() { PENDING("Cutscene_TriggerCheck"); }
void Cutscene_Update() { PENDING("Cutscene_Update"); }
void StartupCutscene_Step() { PENDING("StartupCutscene_Step"); }
void CutScenes_ConfigureList() { PENDING("CutScenes_ConfigureList"); }
void CutScenePlayer_Configure() { PENDING("CutScenePlayer_Configure"); }
void Cutscene_RegisterHandlers() { PENDING("Cutscene_RegisterHandlers"); }
