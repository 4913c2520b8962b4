#pragma once

// What level flow, scripts and gizmos ask of the cutscenes: a level's
// cutscene or its instance by name, where a chain of definitions leads, the
// samples a set plays, releasing a list and the gizmo step during a cutscene.

#include <cstdint>

struct CutsceneDef;
struct CutScenePlayer;
struct LevelCutscene;
struct LevelCutsceneSet;
struct WorldInfo;

// The first cutscene of the set whose definition has the name (any case).
LevelCutscene* ObjList_FindByName(LevelCutsceneSet* set, const char* name);
CutScenePlayer* ObjList_FindInstanceByName(LevelCutsceneSet* set, const char* name);

// The definition at the end of the next-cutscene chain (a chain that comes
// back on itself ends where it would repeat).
CutsceneDef* CutsceneDef_LastInChain(CutsceneDef* def);
// The level index the chain leaves its level for: the first definition of
// another level, else the last one's next level; -1 for none.
int32_t CutsceneDef_ChainExitLevel(const CutsceneDef* def);

// Every sample of the set's cutscenes added once to list (count in and out,
// at most maximum entries).
void Cutscenes_CollectSounds(const LevelCutsceneSet* set, uint16_t* list, int32_t* count, int32_t maximum);
// Releases each cutscene of the list.
void Cutscenes_ReleaseList(LevelCutscene** objects, int32_t count);
// While a cutscene is current, the world's gizmo system steps with the frame time.
void Cutscene_UpdateGizmos(WorldInfo* world);
