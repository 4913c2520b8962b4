#pragma once

// The split-screen state: up to 32 player slots kept in sort-key order, the
// four view records they use, the queries gameplay code makes every frame,
// and the split and join transitions.

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

constexpr int32_t kSplitSlots = 32;
constexpr int32_t kSplitViews = 4;
constexpr uint8_t kSplitNoPlayer = 0xFF;
constexpr int16_t kSplitNoSlot = -1;
constexpr int32_t kSplitModeNoSplit = 3;
constexpr int32_t kSplitStateSplitting = 3;
constexpr int32_t kSplitStateJoining = 4;
constexpr uint8_t kSplitNoEngineView = 0xFF;
// The split layout in which the level scene is not drawn per view.
constexpr int32_t kSplitLayoutNoSceneViews = 3;

// Slot k, and the slot number player k uses.
struct SplitScreenSlot {
    uint8_t player;      // 0xFF none
    uint8_t sortKey;     // compared as a signed byte
    int8_t view;         // negative: none
    uint8_t byte;
    int16_t playerSlot;  // of player k, not of slot k; -1 none
};

struct SplitScreenView {
    float position[4];   // horizontal position in x and z
    float point[4];      // the origin after initialisation
    uint32_t words[4];
    float splitWeight;   // 0: not split off
    float factors[3];    // 0.75 each
    uint8_t block[80];   // cleared whenever the view is taken
    float screenPoints[2][4];
    float baseCentre[2];
    float centre[2];
    float secondCentre[2];
    float size[2];
    float scale;
    float target[4];
    float drawnPoint[4];
    float transitionPoint[4];
    uint32_t cleared[4];
    float matrix[16];    // identity after initialisation
    uint8_t inUse;
    uint8_t flag2;
    uint8_t controller;
    RYCAMERA camera;     // the view parameters and frustum the camera code keeps
    float projection[16];
    // The character whose camera the view shows (null: none).
    const void* boundCharacter;
    // The engine view that draws this view while the screen is split (its
    // viewport origin is screenPoints[0]); kSplitNoEngineView none.
    uint8_t engineView;
    // The divider step: the view's point of interest, the unit normal of
    // the divider towards its side (w 1) and how far that normal points down
    // and up (0 to 1). Its anchor is drawnPoint, its eye position and its
    // target point target.
    float projectedTarget[4];
    float sideNormal[4];
    float downAmount;
    float upAmount;
};

struct VirtualSplitScreen {
    uint32_t word0;
    int32_t joinSlot;    // slot of the player that triggered a join
    uint32_t words[3];
    uint32_t word5;      // cleared when the mode becomes 3
    SplitScreenSlot slots[kSplitSlots];
    SplitScreenView views[kSplitViews];
    float direction[4];
    float target[4];
    int32_t transitionSlot;
    int32_t activeSlots;
    int32_t playerBase;  // current player index minus it is the current slot
    int32_t turnPlayer;
    uint32_t afterTurn;
    int32_t mode;        // 0 to 2 normal, 3 no split screen
    int32_t transitionState;
    int32_t viewCount;   // a view index must be below it
    int32_t flags[2];
    int32_t joinParams[2];
    float savedCamera[8];
    // Frame-step state.
    int32_t forcedSplit;  // 1 or 2 holds the split blend's target at 1
    int32_t joinSource;   // slot whose view's weight a join starts from
    float joinDuration;
    float leaveDuration;
    float lastStep[4];
    float thresholdTimer; // T, 0 to 1.75
    float threshold;      // H
    float separation;     // S, from the game's update
    float blend;          // B, 0 to 1
    uint8_t lineClipped;
    int32_t singleView;   // set: one view even when the screen would split
    // The split layout: the one the game chose for the level or area, which
    // VirtualSplitScreen_SetupLayout places (3: no split, views stay released).
    int32_t layout;
    // The game's view binding: a lock that keeps unbound views released, and
    // the per-frame word that lets a player's view follow another player (2),
    // cleared every frame.
    uint8_t locked;
    int32_t viewMode;
    // The phase step's names for the state above: the phase is
    // transitionState, subState flags[1], the flag byte flags[0], target
    // transitionSlot, slotCount activeSlots, a slot's flipped byte its
    // `byte`; timerA the threshold timer, timerC the threshold and timerD
    // the separation (the split starts when timerD reaches timerC); the two
    // saved vectors direction and lastStep.
    int32_t fixedLayout;  // 0 dynamic, 1 side by side, 2 one above the other
    float timerB;         // phase 2 ends when it runs out
    // The phase step's own blend, 0 to 0.5, animated by the frame time; the
    // split weights follow `blend` (B), which the split-weight step moves.
    float splitBlend;
    // The two player view matrices, eased toward the players' matrices by
    // the view blend factor (0 keeps them, 1 jumps); the engine's viewer
    // slots point at them.
    float viewMatrices[2][16];
    float viewBlend;
};

// Camera values a transition saves (eight words of the camera code).
extern float gSplitScreenCameraBlock[8];
// The game's current player index.
extern int32_t gSplitScreenCurrentPlayer;

void VirtualSplitScreen_InitView(SplitScreenView* view);
// A block as the framework constructor leaves it: four initialised views.
void VirtualSplitScreen_Init(VirtualSplitScreen* s);

int32_t VirtualSplitScreen_IsSplit(const VirtualSplitScreen* s);
int32_t VirtualSplitScreen_GetPlayerSlot(const VirtualSplitScreen* s, int32_t player);
SplitScreenView* VirtualSplitScreen_GetSlotView(VirtualSplitScreen* s, int32_t slot);
void VirtualSplitScreen_ProjectToPlayerView(VirtualSplitScreen* s, int32_t player, const float* point, float* out);

void VirtualSplitScreen_Reset(VirtualSplitScreen* s);
int32_t VirtualSplitScreen_AddPlayer(VirtualSplitScreen* s, int32_t player, uint8_t sortKey, int32_t keepSorted);
void VirtualSplitScreen_RemovePlayer(VirtualSplitScreen* s, int32_t player);
void VirtualSplitScreen_SetMode(VirtualSplitScreen* s, int32_t mode, int32_t playerCount);
int32_t VirtualSplitScreen_GetSlotPlayer(const VirtualSplitScreen* s, int32_t slot);
int32_t VirtualSplitScreen_GetCurrentPlayer(const VirtualSplitScreen* s);
int32_t VirtualSplitScreen_IsCurrentPlayersTurn(const VirtualSplitScreen* s);
SplitScreenView* VirtualSplitScreen_FindViewByPad(VirtualSplitScreen* s, int32_t pad);
int32_t VirtualSplitScreen_FindPlayerByPad(const VirtualSplitScreen* s, int32_t pad);
// The controller of the player's view; without a slot or valid view, the
// low byte of the player base.
int32_t VirtualSplitScreen_GetPadOfPlayer(const VirtualSplitScreen* s, int32_t player);
void VirtualSplitScreen_TransformToView(VirtualSplitScreen* s, int32_t player, const float* point, float* out);
// 1 when no tested view sees the sphere; player -1 tests every slot's view.
// While the screen is whole the main camera decides.
int32_t VirtualSplitScreen_IsSphereOffScreen(VirtualSplitScreen* s, int32_t player, const float* centre, float radius,
                                             const float* world);

// A player object asked by AllPlayersReady.
class SplitScreenPlayer {
public:
    virtual ~SplitScreenPlayer() = default;
    virtual void Slot1() {}
    virtual void Slot2() {}
    virtual int32_t IsReady() = 0;
    virtual void Act() = 0;
};
// players holds one object per view record.
int32_t VirtualSplitScreen_AllPlayersReady(VirtualSplitScreen* s, SplitScreenPlayer* const* players);
int32_t VirtualSplitScreen_IsSplitting(const VirtualSplitScreen* s);
// Eases the two view matrices toward the given targets (a missing one: both
// toward the other; neither: unchanged).
void VirtualSplitScreen_BlendViewMatrices(VirtualSplitScreen* s, const float* first, const float* second);
// Eases the view matrices toward the players' and fills the engine's four
// viewer slots: one view while whole, two (with the split cameras linked)
// while split.
void VirtualSplitScreen_SetEngineViews(VirtualSplitScreen* s, const float* first, const float* second,
                                       const float* mainMatrix, const float* split1, const float* split2);
int32_t VirtualSplitScreen_IsJoining(const VirtualSplitScreen* s);

// The character whose position a join moves towards.
class SplitScreenCharacter {
public:
    virtual ~SplitScreenCharacter() = default;
    virtual void GetPosition(float* out) const = 0;
};
// characters holds the characters of players 0 and 1.
void VirtualSplitScreen_BeginJoin(VirtualSplitScreen* s, int32_t slot, int32_t a, int32_t b,
                                  SplitScreenCharacter* const* characters);
void VirtualSplitScreen_BeginSplit(VirtualSplitScreen* s, const float* target, int32_t player);

// ---- the framework's view cameras ------------------------------------------

class GameFramework;
constexpr int32_t kFrameworkViewCameras = 4;
// The framework's camera of a view (0 to 3); null for another view.
RYCAMERA* GameFramework_GetViewCamera(GameFramework* framework, int32_t view);
// Replaces a view's camera; with release set the old one goes back to the
// engine's camera pool. A view out of range changes nothing.
void GameFramework_SetViewCamera(GameFramework* framework, RYCAMERA* camera, int32_t release, int32_t view);

// ---- frame steps ---------------------------------------------------------

// The split line: P and Q, the clipped ends, the anchor and its rest position.
struct SplitLine {
    float p[3];
    float q[3];
    float ends[2][4];
    float anchor[4];
    float rest[4];
    float start[4];
};
struct SplitScreenSteps {
    SplitLine line;
    float phaseTimer;    // 0 to 1
    float stepFactor;
    float weightTimer;
    float transitionWeight;
    float smoothing;
    // The divider: the stored end points are line.p and line.q, the
    // published ones line.ends, the screen centre line.anchor and the saved
    // centre line.rest; phaseTimer and stepFactor are its counters.
    int16_t dividerAngle;
    float dividerStep;    // degrees, the last step taken
    float dividerSmoothing;
    uint8_t endsStored;   // since the last reset
    RYCAMERA mergedCamera;
    float mergedEye[4];   // (0, 20, 0) until two views are known
    float mergedTarget[4];
};
extern SplitScreenSteps gSplitScreenSteps;

void VirtualSplitScreen_UpdateThreshold(VirtualSplitScreen* s, float dt);
// The split blend's target for a separation beyond the threshold.
float VirtualSplitScreen_BlendTarget(float separation, float threshold);
void VirtualSplitScreen_UpdateBlend(VirtualSplitScreen* s, const float* dt);
void VirtualSplitScreen_MoveSplitLine(VirtualSplitScreen* s, const float* dt);
uint8_t VirtualSplitScreen_ClipSplitLine(VirtualSplitScreen* s);
void VirtualSplitScreen_UpdateViewCentres(VirtualSplitScreen* s, const float* dt);

// What the camera code answers for one player.
class SplitScreenCameraAdaptor {
public:
    virtual ~SplitScreenCameraAdaptor() = default;
    virtual int32_t HasCamera() = 0;
    virtual void GetPosition(float* out) = 0;
    virtual void GetTarget(float* out) = 0;
    virtual void GetMatrix(float* out) = 0;
    // The player's object is in every view; the first one found is told.
    virtual int32_t ObjectPresent() { return 0; }
    virtual void NotifyPresent() {}
};
// adaptors holds one adaptor per player index (null entries are skipped).
void VirtualSplitScreen_UpdateViewOffsets(VirtualSplitScreen* s, SplitScreenCameraAdaptor* const* adaptors,
                                          int32_t adaptorCount);
void VirtualSplitScreen_SetupLayout(VirtualSplitScreen* s, int32_t layout);

// The engine views of a frame: view 0 the whole screen (clear flags 0xB00,
// the framework's clear colour, depth 1.0), views 1 and 2 one per slot while
// the screen is split (camera, clip line, draw callbacks), else view 1 alone
// with the callbacks. callbacks holds RY_VIEW_PASSES entries or is null.
typedef void (*SplitScreenPassCallback)(uintptr_t user);
void VirtualSplitScreen_SelectViews(VirtualSplitScreen* s, uint32_t clearColour,
                                    const SplitScreenPassCallback* callbacks);
// The split engine views (1 and 2) of the first two slots.
void VirtualSplitScreen_SetupSplitViews(VirtualSplitScreen* s, const SplitScreenPassCallback* callbacks);
// Whether the frame draws split views.
int32_t VirtualSplitScreen_WantsSplitViews(const VirtualSplitScreen* s);
// Once per process: two view records and layout 2.
void VirtualSplitScreen_InitOnce(VirtualSplitScreen* s);

// ---- the phase step --------------------------------------------------------

// The world update's split-screen step: the phase step, then the blend
// (up by the frame time past phase 1, down twice as fast otherwise, 0 with
// suppress or mode 3, else within [0, 0.5]). Runs in mode 1, or mode 2 with
// active slots. The player count is not used.
void VirtualSplitScreen_Update(VirtualSplitScreen* s, const float* frameTime, int32_t playerCount, int32_t suppress,
                               int32_t hold, void* focus, SplitScreenCameraAdaptor* const* adaptors);
void VirtualSplitScreen_StepPhase(VirtualSplitScreen* s, int32_t hold, const float* frameTime, void* focus,
                                  SplitScreenCameraAdaptor* const* adaptors);
// Back to phase 1 with the timers, divider and views' split weights reset.
void VirtualSplitScreen_ResetPhase(VirtualSplitScreen* s);
// The camera halfway between the two slots' views, made from the render
// core's current camera.
void VirtualSplitScreen_BuildMergedCamera(VirtualSplitScreen* s);
// Each of the first two slots' view anchors (drawnPoint): fixed by the
// layout, else its projected target seen by the merged camera.
void VirtualSplitScreen_ComputeAnchors(VirtualSplitScreen* s);
// Turns the divider towards the line perpendicular to the two anchors,
// smoothly unless snap; gives each view its side.
void VirtualSplitScreen_UpdateDivider(VirtualSplitScreen* s, float frameTime, int32_t snap);
