#pragma once

// The permanent data load: everything that stays resident for the whole run,
// read once after the engine and the framework have started, on the
// background-process thread while the legal screen runs (or directly).

#include "game/app/GameSteps.h"

#include <atomic>
#include <cstdint>

struct RyBgProcMessage;

// This game's constants: the background load and its veto (both also read
// by level loading).
extern uint8_t gPermBackgroundLoad;
extern uint8_t gPermBackgroundVeto;
// The engine's disc-layout and demo flags, and the game's area-list name.
extern uint8_t gEngineDiscLayout;
extern uint8_t gEngineDemo;
extern char gAreaListName[64];
// Set when this game runs with more than five players registered.
extern uint8_t gGameSplitScreenFlag;
// The resource context the permanent characters and projects load into.
struct ResContext;
extern ResContext* gPermResContext;

// The character-system project files: folder + "dovan" + suffix + ".apj",
// eight suffixes for game id 1, the single "_all" otherwise. The count made.
constexpr int32_t kPermProjectsMax = 8;
constexpr int32_t kPermProjectPathBytes = 256;
int32_t PermData_ProjectPaths(int32_t gameId, const char* folder, char (*paths)[kPermProjectPathBytes]);

// Written last by the loader (release); read by the legal screen (acquire).
bool PermData_IsLoaded();
void PermData_SetLoaded(bool loaded);

void LoadPermData();
void LoadPermData_Main(int32_t background);
void LoadPermData_Part2();
// The background job: LoadPermData_Main(1).
void LoadPermData_Job(RyBgProcMessage* message);

// The load's blocks placed in the permanent buffer.
struct PermDataBlocks {
    uint8_t* levelHackData = nullptr;
    uint8_t* oldLevelHackData = nullptr;
    void* thirdHackPointer = nullptr;
    uint8_t noise[2048] = {};
};
extern PermDataBlocks gPermBlocks;
