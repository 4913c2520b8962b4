#pragma once

// The frame's screen effects between the world render and the HUD: the still
// screen (a captured frame shown frozen and used by the transitions), the
// overlay materials, the fog colours, the letterbox bars, the 2-D cursor
// clamp and the auto-repeat of menu directions.

#include <cstdint>

struct RYMTL;

struct StillScreenState {
    int32_t texture = 0;        // the still texture's id; 0 until the first capture
    RYMTL* materialA = nullptr; // the full-view still
    RYMTL* materialB = nullptr; // the still the transitions draw
    uint8_t requested = 0;
    uint8_t ready = 0;
    int32_t show = 0;
    uint8_t forceClear = 0;
    uint8_t tint = 0;
};
extern StillScreenState gStillScreen;

struct FrameFxMaterials {
    RYMTL* edge = nullptr;
    RYMTL* gradient = nullptr;
    RYMTL* plain = nullptr;
    RYMTL* fade = nullptr;
};
FrameFxMaterials& FrameFx_Materials();

// The framework's split screen shows two views; otherwise the frame has one.
int32_t FrameFx_SplitScreenShown();
int32_t FrameFx_OneView();

// How much of the world shows (0..1, 1 fully): the cameras hold the identity
// view while it is below 1, the still fades with it. It moves towards its
// target by 1 per second.
extern float WorldFadeLevel;
extern float WorldFadeLevelTarget;
void WorldFade_Update(float dt);

// With on set while split screen shows a ready still, nothing; else the
// request takes on and the ready still is dropped.
void StillScreen_Request(int32_t on);
int32_t StillScreen_IsRequested();
int32_t StillScreen_IsShowing();
// Publishes whether the still is shown in the framework's frame record.
void StillScreen_StoreState();
RYMTL* StillScreen_GetMaterial();
// After the world is drawn: in one view a requested capture is taken.
void StillScreen_Capture();
void StillScreen_DrawFullView(int32_t clear);
// The still wiped off in the current transition's direction.
void StillScreen_DrawSlide();
void StillScreen_ClearView();
void StillScreen_SetOpacity(float opacity);
void BlackWipe_DrawWipe();

// At the permanent load: the two still materials (A the full-view still,
// B the one the transitions draw), both opacity 1.0 on layer -100.
void StillScreen_Create();
// The four 2-D overlay materials; again at a later permanent load they are kept.
void FrameFx_CreateOverlayMaterials();
// The render core's attribute word of an overlay material with its four-bit field.
uint32_t FrameFx_OverlayAttributes(uint32_t field);

// What the freeze decision asks of the level table and the world.
// 1, 2 or 3 when the current level is that special level of the level table
// (the titles level, the status screen's level; the table marks no third), else 0.
int32_t FrameFx_SpecialLevel();
int32_t FrameFx_AreaFlag1();   // the current area has area flag bit 1
int32_t FrameFx_LevelFlag24(); // the current level has level flag bit 24
// Once a frame from the game thing: sets the show flag when the frame stays
// frozen behind the still, clears it otherwise (always with force-clear).
void FrameFx_UpdateFreeze();

extern float gFreezeFade;
// Once a frame from the HUD: the freeze fade rises by 2 per second while the
// frame is frozen (or in split screen) and falls otherwise; a capture hold or
// the force-clear byte stops it.
void FrameFx_UpdateFreezeFade(int32_t captureHold);
extern float gLetterboxAmount;
// The bars' height in sixteenths for the amount, the bar fraction and the
// wide flag.
int32_t FrameFx_LetterboxHeight(float amount, float fraction, int32_t wide);
struct LevelCutscene;
struct LevelCutsceneSet;
// The bars' fraction of the screen: the taller one for a super-wide cutscene
// running, or with none running for a level whose one cutscene is super wide.
float FrameFx_LetterboxFraction(const LevelCutscene* running, const LevelCutsceneSet* list);
// Two opaque black bars of the current amount with the plain material, then
// the running cutscene's captions; on the first special level only the captions.
void FrameFx_DrawLetterbox(int32_t wide);
// Moves the amount towards 1 while on, else towards 0, by 2 per second.
void FrameFx_UpdateLetterbox(int32_t on);

// Fog colours: two colours of three channels, their targets, the wait timer.
struct FogColours {
    float current[6] = {};
    float target[6] = {};
    float wait = 0.0f;
    uint8_t override = 0;
};
extern FogColours gFogColours;
void FrameFx_ResetFogColours();
void FrameFx_AnimateFogColours(int32_t keep);

// Clamps each coordinate to -0.85 .. 0.85; a clamped coordinate stops its
// velocity component.
void ScreenCursor_ClampToSafeArea(float* position, float* velocity);

// Per player: a timer and a repeat count for each of the eight menu inputs
// (up, down, left, right, four buttons).
struct MenuRepeatState {
    float timer[8] = {};
    uint8_t count[8] = {};
};
extern MenuRepeatState gMenuRepeat[4];
// pressed and held: bits 0-3 up, down, left, right, bits 4-7 four buttons.
// Writes bits 0-3 pressed directions, 4-7 held directions, 8-11 pressed
// buttons and 12-15 held buttons; a held input repeats as pressed after the
// first delay and then every repeat delay.
uint32_t MenuPad_ReadRepeat(uint32_t pressed, uint32_t held, int32_t player, float firstDelay, float repeatDelay);

// The backdrop drawn behind the world: the level's backdrop scene and four of
// its objects (null: none).
struct RyHSpecial;
struct FrameFxBackdrop {
    void* scene = nullptr;
    const RyHSpecial* objects[4] = {};
};
extern FrameFxBackdrop gBackdrop;
// A hook installed at run time that may change the backdrop's opacity before its draw; null none.
extern void (*gBackdropOpacityHook)(float* opacity);
// Each object at its matrix, then three times 0.01 aside in the horizontal
// plane at a random angle and a third and two thirds of a turn on, a soft glow.
void FrameFx_DrawBackdropObjects(float opacity, int32_t skipHook);
// The backdrop belongs to the level: forgotten when it goes.
void FrameFx_ReleaseBackdrop();

// The level's fog-exclusion objects (up to 64 of the level scene's objects of
// one name, collected once at level load): hidden before the world draw,
// drawn after it with their own matrices.
struct WorldInfo;
constexpr int32_t kFogExclusions = 64;
void FrameFx_FindFogExclusions(const WorldInfo* world, const char* name);
int32_t FrameFx_FogExclusionCount();
const RyHSpecial* FrameFx_FogExclusion(int32_t i);
void FrameFx_HideFogExclusions(const WorldInfo* world);
void FrameFx_DrawFogExclusions(const WorldInfo* world);
// Leaving the level: none kept.
void FrameFx_ForgetFogExclusions();
// Draws an object with its matrix; the render core's draw.
extern void (*gFogExclusionDraw)(const RyHSpecial* object, const float* matrix);
