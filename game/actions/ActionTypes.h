#pragma once

// The action-type table: one record per action id, with the "NoContext" record
// standing for action -1.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// Bits of a handler's result.
constexpr uint32_t kActionHandled = 0x1;  // the handler's desired velocity stands
constexpr uint32_t kActionAllAxes = 0x2;  // the vertical velocity blends at the handler's rates too
constexpr uint32_t kActionRatesFixed = 0x4; // the update keeps the rates the handler set

// An action's per-frame handler: writes the character's desired velocity and
// may overwrite the three per-axis blend rates (X, Y, Z per second).
using ActionHandler = uint32_t (*)(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                   float stickAmount, float blendRates[3]);

struct ActionType {
    const char* name = nullptr;
    ActionHandler handler = nullptr;
    uint32_t flags = 0;  // first flag word
    uint32_t flags2 = 0; // second flag word
    uint32_t flags3 = 0; // third flag word: bit 0 stops at edges
};

constexpr int32_t kActionTypeCount = 158;

// The table in use: row 0 onwards (tests may point it at their own rows).
extern ActionType* gActionTypes;
extern int32_t gActionTypeCount;

// The record of an id; -1, or an id outside the table, gives the NoContext record.
const ActionType* ActionType_Get(int32_t id);

// The first id with this name (case ignored), -1 for none.
int32_t ActionType_FindByName(const char* name);

// The game's own table: NoContext, then the 158 rows.
const ActionType* ActionTypes_GameTable();

// Puts the game's table in use and fills the fixed action ids from it by name.
void ActionTypes_Install();
