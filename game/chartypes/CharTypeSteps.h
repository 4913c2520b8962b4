#pragma once

// The character definitions' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void CharSlots_Step();
void CharIcons_Reset();
void Particles_InitPerm();
void Debris_InitGame();
void CharacterList_Configure();
void CharScenes_Init();
void IconScenes_Init();
void CharBits_Init(); // the character flag set (CharTable.h)
void CharacterSys_InitPerm();
void DefinedLocators_Init();
void AnimIndexes_Configure();
void CharConfig_ConfigureAll();
void ExtraModelList_CreateMaster();
// The game-object system: the permanent pool of 64 character records, made
// once (null until then).
extern struct CharacterPool* gGameObjectSystem;
void GameObject_SysInit();
void Collections_Create();
// The mini-kit pointer table: one word per character of the list, taken from
// the permanent buffer (null with no list or no room).
extern void** gDoraVavuTable;
extern int32_t gDoraVavuCount;
void DoraVavu_Init();

// Whether the game-object system is set up.
int32_t GameObject_IsSetUp();
void CharacterSys_ConfigureForGame();
void CharIcons_SetCategoryTable();
void CharSys_RegisterGameClasses();

// Per-level resets the level start runs.
void AnimProgress_Reset();

// Hat styles: a character that wears a chosen hat carries a hat record; the
// hat table's current entry gives the style, spread by its random range.
struct CharacterHat {
    uint16_t style = 0;
};
struct HatStyleEntry {
    uint16_t style = 0;
    uint8_t randomRange = 0; // 0: the style as it is
};
struct HatTable {
    const HatStyleEntry* entries = nullptr;
    int32_t count = 0;
    int32_t current = 0;
};
extern HatTable gHatTable;
// Players from slot 1 up to the player count with a hat record take the
// current entry's style.
void HatStyles_Choose();
