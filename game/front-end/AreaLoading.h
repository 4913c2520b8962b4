#pragma once

// Moving the players into another area: the choice between loading at once
// and loading on the background-process thread, the map loading screen
// (mode 1) and the plain area transition (modes 2 and 3) that cover the
// wait, their text, the area's data load itself and the per-area resets run
// when the area starts.

#include <atomic>
#include <cstdint>

class KuboGameThing;
struct RyGScene;
struct AreaRecord;
struct LevelRecord;

// The load's words. The area to load is the current area, the selected level
// the current level; the previous area is the one whose data is loaded.
struct AreaLoadState {
    // Set by the loader when it is done (release), polled by the screens (acquire).
    std::atomic<uint32_t> areaLoaded{0};
    uint32_t levelStartMark = 0; // the loader starts the selected level itself
    uint32_t backgroundLoad = 0; // a load runs on the background-process thread
    int32_t mapState = 0;        // 0 start, 1 waiting, 2 loaded, 3 leaving
    float mapTime = 0.0f;
    int32_t transitionState = 0; // the same four states
    float transitionTime = 0.0f;
    float savedMusicLevel = 0.0f;
    float masterFade = 1.0f;     // the screen's master fade factor
    float fadeValues[2] = {};    // the screen's fade values the screens clear
    uint8_t loadingScreen = 0;   // set while the map loading screen is up
    uint8_t builderSuppress = 0; // one-shot: the next area start is no builder play
    uint8_t loadFailed = 0;      // a character load failed
    uint8_t rebuildCharacters = 0; // the hub marked the character list for rebuilding
    uint8_t hubReturnSet = 0;
    int32_t hubReturnArea = -1;
    int32_t hubReturnLevel = -1;
    int32_t returnArea = -1;
    int32_t returnLevel = -1;
    uint8_t areaEntryFlag = 0;
    int32_t loadedArea = -1; // the area whose data is in memory (-1 none)
    // Memory contexts the loader pushed that the area's release has not popped yet.
    int32_t contextsPushed = 0;
    // The game's first level, handed over once by the permanent-data load (null before).
    const char* firstLevelName = nullptr;
};
extern AreaLoadState gAreaLoad;

// The area's memory: a bump region {start, cursor, end} the area data is
// loaded into, and the holder of the area's extra data block.
struct AreaRegion {
    uint8_t* start = nullptr;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
};
extern AreaRegion gAreaRegion;
extern AreaRegion gAreaExtraData;
// Points the area region at a block (the cursor at its start).
void AreaRegion_Set(uint8_t* start, uint8_t* end);

// The area kind words the area start writes.
struct AreaKindWords {
    uint32_t freeRoam = 0;
    uint32_t flying = 0;   // flag 0x80000
    uint32_t floating = 0; // flag 0x100000
    uint32_t driving = 0;  // neither
    uint32_t tokenSetA = 0; // flag 0x4000
    uint32_t tokenSetB = 0; // flag 0x8000 (without 0x4000)
    uint32_t bonus = 0;     // a copy of area flag bit 2
    uint32_t superBonus = 0; // a copy of area flag bit 8
    uint32_t playFreeRoam = 0; // the play-state block's free-roam word
    float areaValue = 5.0f;
    uint32_t builderMode = 0;
    uint32_t builderModeCopy = 0;
};
extern AreaKindWords gAreaKind;

// What the area load brought in (null: not loaded or missing).
struct AreaLoadedData {
    RyGScene* areaScene = nullptr;
    int32_t areaSceneSlot = -1;
    RyGScene* vehicleScene = nullptr;
    RyGScene* iconScene = nullptr;
    int32_t extrasKind = 0;    // the hub extras kind loaded (0 none)
    int32_t levelSplitKind = 0; // how the rest of the region was split for the level (0 not split)
};
extern AreaLoadedData gAreaLoadedData;

// The picture shown between areas: up when both handles are valid.
struct TransitionPicture {
    uint32_t flags = 0; // bit 0 shown
    float shownTime = 0.0f;
    void* handles[2] = {};
};
extern TransitionPicture gTransitionPicture;
void TransitionPicture_Drop();

// Area flag bits the load reads.
constexpr uint32_t kAreaFlagKeptData = 0x4000000;
constexpr uint32_t kAreaFlagBuilder = 0x1000000;
constexpr uint32_t kAreaFlagReloadLevel = 0x400000;
constexpr uint32_t kAreaFlagDoorWeb = 0x40;
constexpr uint32_t kAreaFlagBuilderLevel = 0x8000000;
constexpr uint32_t kAreaFlagSharedRegion = 0x20000;
constexpr uint32_t kLevelFlagShortPicture = 0x400;

// The jobs the area start posts to the background-process thread.
constexpr int32_t kAreaJobLoad = 0;
constexpr int32_t kAreaJobLevelStart = 1;

// The neighbours the area change reaches. A null entry is not called and
// answers the neutral value (0, false, null).
struct AreaLoadServices {
    // The players' chosen characters (the stored pair the area start picks).
    void (*chosenCharacters)(const AreaRecord* area, int16_t* player1, int16_t* player2);
    // The per-area resets (see Area_ResetPlayState).
    void (*resetPlayState)(int32_t area);
    void (*setHubPosition)();
};
extern AreaLoadServices gAreaLoadServices;

// The area change's entry (mode 7): chooses how the area is loaded and which
// mode covers it (1, 2 or 10).
void Area_StartLoad(KuboGameThing* thing);
// Gives up the area's scenes (area, vehicle things, icons) and the scene
// table's "Area Scene" entry: the next area's load reuses the region they lie in.
void Area_ReleaseScenes();
// Mode 1's step.
void WorldMap_Update(KuboGameThing* thing);
// Modes 2 and 3's step; nextMode is 10 or the mode parameter.
void AreaTransition_Update(KuboGameThing* thing, int32_t nextMode);
// The overlay pass's text (render event 5300 only).
void WorldMap_DrawText(int32_t renderEvent);
void AreaTransition_DrawText(int32_t renderEvent);
// The loading text's alpha at transition time t (0..64; 0 prints nothing).
float AreaTransition_TextAlpha(float t);
// The resets run when an area starts.
void Area_ResetPlayState();

// The loader: the argument is 1 when it runs as a background job.
void LoadAreaData(int32_t fromBackground);
