#pragma once

// The start-up cutscene: a scene animation with its own characters, level
// scene, lighting and music, described by "cut\startcutscene.txt", played
// before the title screen as a state machine of its own with a black fade
// overlay; skippable after 3 seconds, unloaded at its end.

#include "game/front-end/LegalScreen.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct RyParser;

struct StartUpCutsceneChar {
    void* scene = nullptr;
    char* dir = nullptr;
    char* file = nullptr;
    uint32_t layerMask = 0;
};

// flags (the base's word): bit 0 waiting for the music, bit 1 active.
struct StartUpCutscene : StartupCutscene {
    char* sceneFileName = nullptr;
    char* levelFileName = nullptr;
    char* instanceName = nullptr;
    char* musicName = nullptr;
    void* levelContainer = nullptr;
    void* levelScene = nullptr;
    int32_t levelSceneSlot = -1;
    int32_t lightingSlot = -1;
    void* lightSet = nullptr;
    void* cutsceneScene = nullptr;
    SceneAnimInstance* instance = nullptr;
    float stateTime = 0.0f;
    float unused = 0.0f;
    float rate = 30.0f;
    int32_t musicTrack = -1;
    std::vector<StartUpCutsceneChar> characters;
    float skipTime = 0.0f;
    uint32_t framesInState = 0;
    int32_t state = 0; // 1 waiting for the game, 2 playing, 3 fading out, 4 unloading
};

constexpr uint32_t kStartUpWaitingMusic = 1u << 0;
constexpr uint32_t kStartUpActive = 1u << 1;

// The pads the start-up cutscene reads to skip; stays an entry: the pad layer is a device no test drives.
struct RYCAMERA;
struct StartUpCutsceneServices {
    uint32_t (*padsPressed)();
};
extern StartUpCutsceneServices gStartUpCutsceneServices;
StartUpCutsceneServices StartUpCutsceneServices_Defaults();
// The default load: the cutscene scene and its instance, the characters'
// scenes ("chars\\dir\\file.ghg"), the level container and the level scene
// in the scene table as "<level file>_scene", all in the permanent buffer;
// true when the instance exists.
bool StartUpCutscene_LevelContainer(StartUpCutscene* object);
// The default release: the characters' and level scenes, the level scene's
// slot and the container.
void StartUpCutscene_Release(StartUpCutscene* object);
// The default begin: the level scene's, the lighting's and the instance's
// scene slots active and drawn, the light set the level's, the container's
// things on and the container active.
void StartUpCutscene_Begin(StartUpCutscene* object);
// The default removal of the container from the active containers.
void StartUpCutscene_RemoveContainer(StartUpCutscene* object);
// The lighting file of a level file: its extension replaced by
// "_LIGHTING.LED"; false when it does not fit.
bool StartUpCutscene_LightingPath(const char* levelFile, char* out, size_t size);

extern uint8_t gStartUpCutsceneConfigured;
extern StartUpCutscene* gStartUpCutscene;

bool StartUpCutscene_IsPresent();
inline bool StartUpCutscene_IsEnabled() { return StartUpCutscene_IsPresent(); }
StartUpCutscene* StartUpCutscene_Create(const char* path);
inline StartUpCutscene* StartUpCutscene_Load(const char* path) { return StartUpCutscene_Create(path); }
// The file's keys and character blocks into the object (left open).
void StartUpCutscene_ReadFile(StartUpCutscene* object, RyParser* parser);
void StartUpCutscene_Update(StartUpCutscene* object);
// The overlay's alpha (0..128) at the instance time for a frame count; -1 none.
int32_t StartUpCutscene_OverlayAlpha(float t, float frames);
void StartUpCutscene_DrawOverlay(StartUpCutscene* object);
void StartUpCutscene_Free(StartUpCutscene* object);

// The scene animation hooks of the start-up cutscene: its own actor draw and
// scene hook, the shared actors reset, and no object-end or node hook.
void StartUpCutscene_InstallHooks();
// Makes every actor of the scene a puppet played by the character entry of
// the live start-up cutscene whose file has the actor's name (none: the
// actor draws nothing).
void StartUpCutscene_ObjectHook(CutSceneData* scene);
// The same for the given object's entries (null: every actor unplayed).
void StartUpCutscene_BindActors(StartUpCutscene* object, CutSceneData* scene);
// The draw hook: the actor's character entry drawn at the actor's place
// (moved by the placement) with the parts of the entry's layer mask, lit at
// the actor's root, in its rest pose (the actors' own tracks do not reach the
// pose).
void StartUpCutscene_DrawChar(int32_t object, CutScenePlayer* instance, float time, int32_t frozen);
