#pragma once

// Reading AI scripts: a folder's "script.txt" list, the ".scp" files it
// names (from an "ai.pak" pack when it holds them, else loose files),
// derivation of level scripts from their bases, binding to a level, the
// level's AI record and the release of scripts.

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScriptRunner.h"

#include <cstdint>

struct RYPAKFILE;

// Loader limits: longer names and paths are dropped, further list lines and
// constants ignored.
constexpr int32_t kAIListMaxScripts = 64;
constexpr int32_t kAIListMaxName = 19;
constexpr int32_t kAIMaxPath = 127;
constexpr int32_t kAIMaxConstants = 16;

// Reads one ".scp" file into *script (made when null); 0 when the name has
// no ".scp" or the file cannot be opened.
int32_t AIScript_ReadFile(AIScript** script, RYPAKFILE** pak, const char* fileName, const char* folder);
// Reads folder's "script.txt" and its scripts into the level's list (the
// global list without level data), then derives a level's scripts.
void AIScripts_ReadList(RYPAKFILE** pak, const char* folder, AILevelData* data);
// Start-up: the global scripts from folder (its "ai.pak" when present).
void AIScripts_LoadGlobal(const char* folder, AILevelData* data);
// Resolves every condition's goto state within its script.
void AIScript_ResolveGotos(AIScript* script);
// Merges pending bases into the level's scripts, in passes; a cycle stops
// with its scripts left underived.
void AIScripts_Derive(AILevelData* data);
// Frees a script record and everything it owns.
void AIScript_Free(AIScript* script);
void AILevelData_FreeScripts(AILevelData* data);

// Binds the level's scripts, then the global ones.
void AIScript_BindAll(AILevelData* data);
void AIScript_BindReferences(AILevelData* data, AIScript* script);

// The level's AI record: its pack read when present, its scripts read.
AILevelData* AILevelData_Load(void* scene, const char* folder, const char* levelName, const char* aiFolder,
                              const char* folderAgain, LevelContainer* container, void* editorData);
AILevelData* AILevelData_LoadForLevel(void* scene, const char* folder, const char* levelName, const char* aiFolder,
                                      LevelContainer* container, void* editorData);
// Frees the scripts, then the record.
void AILevelData_Free(AILevelData* data);
// Whether AI packs are read (on by default).
extern int32_t gAIPacksEnabled;
// The data root prefix of the pack paths (empty by default).
extern const char* gAIDataRoot;
