#pragma once

// The extras (cheats): the game's list of them, which are switched on, and what they change.

#include <cstdint>

// The switched-on extras' flags ANDed with the 64-bit mask (low, high words).
uint64_t Extras_MaskFlags(uint32_t maskLow, uint32_t maskHigh);
// An extra's definition: its key and the effect bits it adds while on.
struct ExtraDefinition {
    const char* key = nullptr;
    const char* displayText = nullptr;
    uint64_t effectMask = 0;
};

// A row of this game's extras list.
struct ExtraRecord {
    const ExtraDefinition* definition = nullptr; // null ends the list
    uint32_t price = 0;
    char code[7] = {};
    int8_t area = -1;
    int16_t level = -1;
    uint8_t on = 0;
    uint8_t brickNumber = 255;
};

struct ExtrasState {
    ExtraRecord* list = nullptr;
    int32_t count = 0;
    int32_t linkCounter = 0;
    uint64_t mask = 0; // the effect bits of every record that is on
};
extern ExtrasState gExtras;
// The game-wide base score multiplier; 0 none.
extern uint64_t Extras_BaseMultiplier;

// Effect bits of the definitions.
constexpr uint64_t kExtraScoreBits = 0xFC;
constexpr uint64_t kExtraScoreExtra = 0x400000;
constexpr uint64_t kExtraAlwaysAvailable = 0x2000000;
constexpr uint64_t kExtraHiddenGroup = 0x4000000;
constexpr uint64_t kExtraHidden = 0x8000000;
// Game text ids: the string bank's placeholder; the menu's locked brick
// ("brick", ": ", "not found"), on, off and "brick found".
constexpr int32_t kExtrasTextPlaceholder = 6;
constexpr int32_t kExtrasTextBrick = 106;
constexpr int32_t kExtrasTextBrickMissing = 108;
constexpr int32_t kExtrasTextOn = 110;
constexpr int32_t kExtrasTextOff = 111;
constexpr int32_t kExtrasTextBrickFound = 112;

// Binds the list (ended by a null definition) and resets every record.
void Extras_Init(ExtraRecord* list);
// This game's list.
ExtraRecord* Extras_GameList();
// The extras table of a game id: only this game's identity (1) has a list.
void Extras_LoadTableForGame(int32_t gameId);
// Switches the first row of the definition on or off; its row, or -1 when no
// row refers to the definition (nothing changes then).
int32_t Extras_SetOn(const ExtraDefinition* definition, int32_t on);
// 1 when a row refers to the definition and is on.
int32_t Extras_IsOn(const ExtraDefinition* definition);
// Whether the extra of that name is switched on.
int32_t Extras_IsOn(const char* name);
void Extras_RecomputeMask();
// Switches off the score and restricted extras only, or every extra.
void Extras_SwitchOff(int32_t onlyRestricted);
// The value times the base multiplier and every switched-on score multiplier.
uint64_t Extras_ScoreMultiplier(uint64_t value);
// Set while the extras multipliers are suspended.
extern uint8_t Extras_Suspended;
// The index of the extra of that name, or -1.
int32_t Extras_FindByName(const char* name);
// Links the row's red brick to the level / area that holds it (rows and
// indices out of range change nothing) and gives it the next brick number.
void Extras_SetFoundInLevel(int32_t extra, int32_t level);
void Extras_SetFoundInArea(int32_t extra, int32_t area);
// The same links under the names the areas and levels readers use.
inline void Extras_LinkArea(int32_t row, int32_t area) { Extras_SetFoundInArea(row, area); }
inline void Extras_LinkLevel(int32_t row, int32_t level) { Extras_SetFoundInLevel(row, level); }
// The debris (particle type) index of a name, or -1.
int32_t Debris_FindByName(const char* name);
// The phobia bits of the layer entry the name index gives the name; 0 when unknown.
uint32_t TypeTable_IdByName(const char* name);

// Whether the row has been unlocked (bought or entered as a code): its bit of the save data; 0
// without save data.
int32_t Extras_IsUnlocked(int32_t row);
// Unlocks the row in the save data; with markBrick its area's and level's brick-found bits too.
void Extras_Unlock(int32_t row, int32_t markBrick);
// Whether the row's red brick has been found (an extra without a brick counts as found).
int32_t Extras_IsBrickFound(int32_t row);
// Whether the area's / the level's progress entry records its red brick as
// found (0 outside the tables or without save data).
int32_t Extras_AreaBrickFound(int32_t area);
int32_t Extras_LevelBrickFound(int32_t level);

struct WorldInfo;
// 1 when score extras may not be used in the area: the current area is a
// bonus area, or the area is a bonus builder area, or it sends pickups to the
// panel and does not lose coins. 0 for an unknown area.
int32_t Extras_ScoreExtrasBlocked(int32_t area);
// The row of the loaded level's red brick, else of its "ref_cheat" extra; -1 for none.
int32_t Extras_LevelExtra(const WorldInfo* world);
// The position of the brick numbered n among the shown bricks (group 0 the
// plain ones, group 1 those of the 0x4000000 group); n when no row has it.
int32_t Extras_BrickNumber(int32_t n, int32_t group);
// The linked bricks and how many of them are found.
void Extras_CountBricks(int32_t* found, int32_t* total);
