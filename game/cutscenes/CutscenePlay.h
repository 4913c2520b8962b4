#pragma once

// Which of a level's cutscenes play and when: the level's set, the queue,
// the level opening, start and end, and the per-frame playback with its
// music hold, sound cues, event bits, skip prompt and what follows the end.

#include "game/cutscenes/LevelCutscene.h"

#include <cstdint>

struct AreaRecord;
struct CutsceneDef;
struct LevelRecord;
struct WorldInfo;

// The pads the skip reads: the players' pad records, which only the pad
// layer fills; tests point the entry at presses of their own.
struct CutsceneServices {
    // Pressed-this-frame pad bits of the players (or the first two pads).
    uint32_t (*padsPressed)();
};
extern CutsceneServices gCutsceneServices;
// The game frame's time step and count, which the cutscenes step and stamp by.
float Cutscene_FrameTime();
int32_t Cutscene_FrameCounter();
CutsceneServices CutsceneServices_Defaults();
// The black full-screen rectangle of the cutscene fades at an alpha (0-128),
// with the game's fade material (the overlay materials of the permanent
// load); while there is none no cutscene fade is drawn.
void Cutscene_DrawFadeRect(int32_t alpha);

// The built scene loader: the ".cu2" within the region, then its instance
// (stopped) at the region cursor, with the frame count from the scene's keys.
bool CutsceneScene_Load(LevelCutscene* cutscene, const char* path, uint8_t** cursor, uint8_t* end);
// The same for any owner: the loaded scene's instance at fps (null when the
// scene does not load or the region has no room); the scene in *data.
SceneAnimInstance* CutsceneScene_LoadInstance(const char* path, float fps, uint8_t** cursor, uint8_t* end,
                                              struct CutSceneData** data);
// Enters the instance in the framework's scene table, drawn by its scene
// pass, under the scene file's name and "CUT"; the slot, -1 when none.
// Destroying the instance takes it out again.
int32_t CutsceneScene_AddToSceneTable(SceneAnimInstance* instance, const char* path);
// Releases the loaded scene's native record.
void CutsceneScene_Destroy(LevelCutscene* cutscene);
float CutsceneScene_FrameCount(const struct CutSceneData* data);

// Game-wide cutscene state.
struct CutsceneState {
    LevelCutscene* current = nullptr;
    SceneAnimInstance* currentCamera = nullptr;
    LevelCutscene* queue[8] = {};
    int32_t queueCount = 0;
    CutsceneDef* requested = nullptr;
    LevelCutscene* ended[4] = {};
    int32_t endedCount = 0;
    int32_t endedCurrent = -1;
    uint32_t framesCurrent = 0;
    uint32_t drawWorld = 0;
    uint32_t noFog = 0;
    float barsLevel = 0.0f;
    uint32_t playingCount = 0;
    SceneAnimInstance* publishedScene = nullptr;
    uint32_t cameraOnly = 0;
    uint32_t skipped = 0;
    uint32_t steppedCount = 0;
    CutsceneDef* pendingFollowOn = nullptr;
    uint32_t followOnFlag = 0;
    uint32_t musicFlag = 0;
    // Skip buttons, "allowcutskip" and the prompt text (null: none).
    uint32_t requestMask = 0x850;
    uint32_t confirmMask = 0x10;
    uint32_t frontEndMask = 0x40;
    uint8_t allowCutSkip = 0;
    const char* skipText = nullptr;
    int32_t soundGroupFilter = 1;
    // The levels whose skip rules differ (null: none).
    LevelRecord* titleLevel = nullptr;
    LevelRecord* frontEndLevel = nullptr;
    LevelRecord* firstSpecialLevel = nullptr;
    // Where the current camera stands, while its position-valid byte is set;
    // the byte is cleared whenever the current camera changes or is forgotten.
    float cameraPosition[3] = {};
    uint8_t cameraPositionValid = 0;
};
extern CutsceneState gCutscenes;

// The game's own hooks (installed by the game; null: none): called with a
// cutscene when it starts and when its world is restored.
struct CutsceneGameHooks {
    void (*start)(LevelCutscene* cutscene);
    void (*restore)(LevelCutscene* cutscene);
    // When the attachment and effect records are filled: the first picks an
    // actor's character type outright (-1: no choice); the second may offer
    // another type for a bound actor's (-1: none), taken only when the level
    // has a character record of that type.
    int32_t (*actorType)(LevelCutscene* cutscene, int32_t actor);
    int32_t (*boundActorType)(LevelCutscene* cutscene, int32_t actor, int32_t type);
};
extern CutsceneGameHooks gCutsceneGameHooks;
extern uint32_t CutsceneEventBits;

// Builds the level's set at the region cursor; null (cursor restored) when
// no cutscene of the level loads.
LevelCutsceneSet* LevelCutscenes_Load(uint8_t** cursor, uint8_t* end, int32_t levelIndex, WorldInfo* world);
void LevelCutscenes_Destroy(LevelCutsceneSet* set);

LevelCutscene* Cutscene_Queue(LevelCutscene* cutscene, LevelCutsceneSet* set, const char* name);
void Cutscene_StartQueued(WorldInfo* world);
void Cutscene_StartLevelOpening(WorldInfo* world);
int32_t Cutscene_Start(WorldInfo* world, LevelCutscene* cutscene);
void Cutscene_FinishEnded(WorldInfo* world);
void Cutscene_Release(LevelCutscene* cutscene);
void Cutscene_RestoreWorld(WorldInfo* world, LevelCutscene* cutscene);
LevelCutscene* LevelCutscenes_FindByName(LevelCutsceneSet* set, const char* name);
void Cutscene_ForgetCamera(SceneAnimInstance* instance);
// While a clip of the clip list plays: the cutscene's player objects are
// switched on or off or set to their animation's end.
void Cutscene_ApplyPlayerObjects(LevelCutscene* cutscene);
// With null: a cutscene is current or any is queued; else that one is current or queued.
bool Cutscene_IsActive(const LevelCutscene* cutscene = nullptr);
// The buttons pressed this frame: players 1 and 2's active pads, or, with
// neither player (or players false), the input system's first two pads.
uint32_t Cutscene_PadsPressed(bool players);
// A cutscene is current or one is requested.
bool Cutscene_IsBusy();
void Cutscene_ClearRequest();
// Nothing queued to start (a level start).
void Cutscene_ClearQueue();

void Cutscene_Update(WorldInfo* world, int32_t frozen);

// Presentation: the alpha (0..128) of the screen fade at the instance's
// frame, -1 for nothing; the subtitle alpha at a time; the skip prompt's.
int32_t Cutscene_ScreenFadeAlpha(const LevelCutscene* cutscene, float frame, float endFrame);
int32_t Cutscene_SubtitleAlpha(const CutsceneSubtitle* subtitle, float t);
int32_t Cutscene_SkipPromptAlpha(float t);
// The frame's shadow state: from the current cutscene, else the world's level.
struct CutsceneShadowState {
    uint8_t alpha = 0;
    float fadeNear = 0.0f;
    float fadeFar = 0.0f;
    float reflectRange = 0.0f;
    float reflectRangeSquared = 0.0f;
};
extern CutsceneShadowState gCutsceneShadows;
// Runs the game's lighting update (given; null none) while cutscenes play.
void Cutscene_SetupShadows(WorldInfo* world, void (*updateLighting)(WorldInfo* world));
void Cutscene_DrawScreenFade(const LevelCutscene* cutscene);
void Cutscene_DrawSubtitles();
void Cutscene_DrawSkipPrompt();

// Gives back the game-wide state (tests, level end).
void Cutscenes_ResetState();
