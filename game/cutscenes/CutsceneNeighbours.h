#pragma once

// The neighbours' services the cutscene layer's defaults call: the fade
// hold, doors, gizmo and special visibility, the scene and sound look-ups of
// the scripts, the string banks, game completion, the game flow and menus,
// the framework's readiness and the start-up cutscene's lights.

#include <cstdint>

struct WorldInfo;

void CutsceneFade_Hold();
// The players go through the world's door of that name; false when none.
bool CutsceneDoor_PlacePlayers(WorldInfo* world, const char* door);
void CutsceneGizmo_Hide(void* gizmo, bool hide);
void CutsceneGizmoType_Hide(WorldInfo* world, int32_t type, bool hide);
void CutsceneGizmos_HideAll(WorldInfo* world, bool hide);
// A level special (of the world's special system) shown or hidden.
void CutsceneLevelSpecial_Show(void* special, bool show);
// A scene special ({scene, special}) shown or hidden, or held at its last frame.
void CutsceneSceneSpecial_Show(void* scene, void* special, bool show);
void CutsceneSceneSpecial_ToAnimationEnd(void* scene, void* special);

// Script look-ups: a sound sample (-1 unknown), the world scene's special of a
// name (its scene through the out word), the level special of a name
// (instanced ones skipped), the string bank's text (null when missing).
int32_t CutsceneSound_Find(const char* name);
void* CutsceneScene_FindSpecial(WorldInfo* world, const char* name, void** scene);
void* CutsceneLevel_FindSpecial(WorldInfo* world, const char* name);
const char* CutsceneText_Find(const char* key);

// Every completion category fully achieved.
bool Cutscene_GameComplete();
// A clip's level change starts clean: no door arrival and no restart.
void Cutscene_ClearFlowWords();
void Cutscene_LeaveMenu();
bool Cutscene_GameReady();
void Cutscene_AnimateLights(void* lightSet, float dt);
