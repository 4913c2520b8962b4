#pragma once

// The two world records and their life cycle: start-up, the load job and the
// load proper, preparation, level start and ending, unload, and the per-frame
// streaming decision that loads the next level into the world not played.

#include "game/levels/GameWorld.h"
#include "gameapi/framework/CSList.h"

#include <atomic>
#include <cstdint>

class LevelContainer;
class GIZFLOW;
struct FrameworkEventData;
struct ThingLevelData;

// Words shared with the background-process thread.
extern std::atomic<int32_t> gRequestedLevel;
extern std::atomic<int32_t> gLoadingLevel;    // -1 none
extern std::atomic<int32_t> gLastLoadedLevel; // -1 after an aborted load
extern std::atomic<int32_t> gLoadAbort;
extern std::atomic<int32_t> gEngineLoadAbort; // the scene reader's own stop flag
extern std::atomic<int32_t> gLoadStatus;

// The world the game plays in (world A after start-up).
extern WorldInfo* gActiveWorld;
extern int32_t gPendingEpisode;    // -1 none
extern int32_t gSceneNameCounter;  // makes the null scenes' names unique
extern uint8_t gLevelStreaming;    // on by default
extern uint8_t gTwoWorlds;         // the game-mode code's two-world flag
extern uint8_t gForceReload;
extern float gPickupRadius;
extern float gPickupRadiusDouble;
// Their values before the first level loads.
constexpr float kPickupRadiusStart = 5.76f;
constexpr float kPickupRadiusDoubleStart = 3.0f * kPickupRadiusStart;
extern int32_t gPendingStartMenu; // -1 none
extern int32_t gPendingStartItem;
extern int32_t gPreviousAreaIndex;

// Streaming.
extern int32_t gStreamTarget;
extern int32_t gForcedStreamLevel;
extern uint8_t gStreamingSuspended;
extern uint8_t gHubStreamingLock;
extern uint32_t gDoorQueryTick;
extern uint8_t gStreamOverlay;

// The unload's wait between looks at the background job, on the wall clock;
// a null entry does not sleep.
class RYPAKFILE;

struct WorldLoadServices {
    void (*sleepMs)(uint32_t ms);
};
// The text pak the running load holds (null: the texts come from files).
extern RYPAKFILE* gHeldLevelTextPak;
extern WorldLoadServices gWorldLoad;

// Takes both records from the arena (cursor rounded to 16); a block that
// does not fit is a fatal start-up error. Installs the world's hooks of the
// gizmo framework.
void WorldInfo_InitOnceIn(uint8_t** cursor, uint8_t* end);
// Points the gizmo framework's world hooks at the world records' fields.
void WorldInfo_InstallHooks();
WorldInfo* WorldInfo_A();
WorldInfo* WorldInfo_B();

void Level_LoadJob();
// A level scene into the framework's scene table, active and owned by the
// container (null: the framework's own); its slot, -1 when refused.
int32_t Level_AddScene(const char* name, const char* path, RyGScene* scene, LevelContainer* container);
// The level text's blocks that follow its after-load pass: character
// platforms, the storm, ripples, the light pool, sparks and ice shells.
void Level_LoadTextBlocks(WorldInfo* world, const char* text);
// At unload: the level's particle and timed-effect groups, the parts that
// show its scenes and every part body, and the text blocks' effects.
void Level_ReleaseEffects(WorldInfo* world);
int32_t WorldInfo_Prepare(WorldInfo* world, int32_t levelIndex);
void WorldInfo_Load(WorldInfo* world);
void WorldInfo_ComputeSceneBounds(WorldInfo* world);
void WorldInfo_ResetSetActivity(WorldInfo* world, int32_t allInactive);
void WorldInfo_RefreshSetActivity(WorldInfo* world);

// Non-zero asks a running load to stop (and posts the abort event); zero clears.
void Game_SetLoading(int32_t on);
void Level_StartSetUp(WorldInfo* world);
// The gizmo types' level set-up at the level start: the doors', then the signals'.
void Level_SetupGizmoTypes(WorldInfo* world);
// The scene-slot update's step of the current level: once a frame, from its
// level scene's slot, the level's flow graph and its complex gizmos' flows.
void Level_UpdateSceneSlotFlows(int32_t slot);
// The level change's first event: the level is finished, with its progress word.
void Level_PostFinished(WorldInfo* world);
// On the background thread: the main thread's frame stops drawing and walking
// the world (its level scene, light set and things) and the frame already
// handed to the render thread is drawn, before anything they use is freed.
void WorldInfo_LeaveFrame(WorldInfo* world);
void WorldInfo_Unload(WorldInfo* world);
void WorldInfo_UnloadAll(int32_t force);

int32_t Level_ChooseStreamLevel(WorldInfo* world);
void Level_UpdateStreaming(WorldInfo* world);
void Level_DrawStreamCandidate(WorldInfo* world, float time);
void Level_DrawLoadStatus(int32_t levelIndex, float time);

// Other names of the load and unload.
inline void Level_Load(WorldInfo* world) { WorldInfo_Load(world); }
inline void Level_Unload(WorldInfo* world) { WorldInfo_Unload(world); }
