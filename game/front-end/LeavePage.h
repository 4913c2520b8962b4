#pragma once

// The leave-level question (menu 7): with a destination level it offers to
// go on (saving first where the game saves) or to leave for the level the
// exit names; otherwise "yes" leaves the level for the place the rules below
// choose: the attract level, the preset level, the world's destination, the
// special level, the last level played, the hub and so on.

#include "game/front-end/MenuPages.h"

#include <cstdint>

constexpr uint32_t kLeaveLevelVaultWord2 = 0x2;     // second flag word: a vault level
constexpr uint32_t kLeaveLevelAttractWord2 = 0x40;
constexpr uint32_t kLeaveLevelHubWord2 = 0x200;
constexpr uint32_t kLeaveLevelBuilder = 0x1000000;
constexpr uint32_t kLeaveLevelDirect = 0x400;        // the destination is gone to at once
constexpr int32_t kPageBuilderSavePrompt = 8;

// What the page reads and does (null: the neutral answer, or skipped).
struct LeavePageServices {
    bool (*builderLeaveBlocked)();
    int32_t (*builderMode)();
    bool (*builderKeep)();
    bool (*freePlay)();            // either free-play flag
    bool (*attractOrKiosk)();
    int32_t (*nextLevelHandle)();  // negative: no level change pending
    int32_t (*currentLevel)();
    uint32_t (*levelFlags)(int32_t level);
    uint32_t (*levelFlags2)(int32_t level);
    const char* (*levelName)(int32_t level);
    // The return point: the status screen's next name, then (when asked)
    // the door destination's arrival name pushed, and the progress copy.
    void (*recordReturnPoint)(bool pushArrival);
    void (*savePersistent)();
    void (*detachPerLevelRecords)(); // the destination case's item 0
    void (*clearPerLevelWords)();    // leaving an unfinished level
    int32_t (*resumeFlag)();
    void (*clearResumeMarker)();
    int32_t (*exitHookLevel)(int32_t level);
    void (*clearAreaBuilderByte)();
    void (*changeLevel)(int32_t level); // with no door
    // Leaving from the board's hub level saves when the save query and the
    // status screen's mode allow.
    bool (*inBoardHubLevel)();
    bool (*saveQuery)();
    int32_t (*statusMode)();
    void (*prepareSave)();
    void (*requestSave)();
    bool (*levelCompleted)();
    void (*returnToArrivalName)();   // the return pointer takes the door destination's arrival name
    void (*returnToLevelName)(int32_t level);
    int32_t (*firstSpecialLevel)();  // -1 none
    bool (*presetCharacter)();
    void (*setPresetLeave)();
    int32_t (*presetLevel)();
    void (*applyVaultArrival)();
    int32_t (*lastPlayedLevel)();    // -1 none
    void (*setDoorLevelName)(const char* name);
    int32_t (*defaultHubLevel)();    // -1 none
    int32_t (*areaKind7Destination)(); // -1 none
    int32_t (*hubOfLevel)(int32_t level); // -1 none
    void (*recordArrivalCharacters)();
    int32_t (*hubReturnLevel)();     // -1 none
    const char* (*statusNameSlot)();
    // The draw: the attract-mode word alone, the builder's quit title and
    // message, the world's area flags, its area-type text of a kind (null
    // none), whether it is the hub area, and the game clock in seconds.
    bool (*attractMode)();
    const char* (*builderQuitTitle)();
    const char* (*builderQuitMessage)();
    const char* (*areaTypeText)(int32_t kind);
    bool (*inHubArea)();
    float (*clock)();
};
extern LeavePageServices gLeavePageServices;
// The running game's answers: the level table, the world, the play state, the
// save core, the status screen's name slots and the door travel record.
LeavePageServices LeavePageServices_Defaults();
// The default hub: the first hub level of the table, else the first special level (-1 none).
int32_t HubLevel_Default();

// The destination case: a destination level and no builder block.
bool LeavePage_HasDestination();
void LeavePage_Actions(const MenuPageInput& in);
// The title (and subtitle) above the page's items; the items themselves.
struct LeavePageTitle {
    const char* title = nullptr;
    const char* subtitle = nullptr;
    float linesAbove = 1.5f; // how many line heights above the title position
};
LeavePageTitle LeavePage_Title();
void LeavePage_Draw(MenuState* state);
