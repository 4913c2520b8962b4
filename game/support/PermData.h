#pragma once

// The permanent data load: everything that stays resident for the whole run,
// read once after the engine and the framework have started, on the
// background-process thread while the legal screen runs (or directly).

#include "game/support/GameSteps.h"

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
// The engine's loading-finished byte.
extern uint8_t gEngineLoadingFinished;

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
