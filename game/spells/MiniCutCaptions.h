#pragma once

// The game-wide mini-cut record: up to eight timed caption boxes, the
// captions-on switch and the mini-cut clock.

#include <cstdint>

constexpr int32_t kMiniCutCaptions = 8;
constexpr uint32_t kMiniCutCaptionsOn = 0x100;
// Caption definition flags: start and end relative to the mini-cut clock.
constexpr uint32_t kCaptionStartRelative = 0x1;
constexpr uint32_t kCaptionEndRelative = 0x2;

// A subtitle's place: x, y, x scale, y scale and fit width.
constexpr int32_t kCaptionLayoutValues = 5;

struct MiniCutCaption {
    const char* text = nullptr;
    uint8_t style[5] = {}; // opacity (0 to 255), red, green, blue, alignment (GUITextAlign)
    float start = 0.0f;
    float end = 0.0f;
    float fade = 0.0f;
    int32_t box[6] = {};
    float layout[kCaptionLayoutValues] = {};
};

// What a caller gives for one caption.
struct MiniCutCaptionDef {
    int32_t textId = 0;
    const char* text = nullptr; // given text, in place of the game text of textId
    float layout[kCaptionLayoutValues] = {};
    uint8_t style[5] = {};
    float start = 0.0f;
    float end = 0.0f;
    float fade = 0.0f;
    uint32_t flags = 0;
    int32_t box[6] = {};
};

struct MiniCutRecord {
    MiniCutCaption captions[kMiniCutCaptions];
    int8_t captionCount = 0;
    uint32_t flags = 0;
    float clock = 0.0f;
};
extern MiniCutRecord gMiniCut;

void MiniCut_Clear();
void MiniCut_AddCaption(const MiniCutCaptionDef* definition);
// The other name of the same service.
inline void CameraCut_AddSubtitle(const MiniCutCaptionDef* definition) { MiniCut_AddCaption(definition); }
// The opacity factor of a caption at a clock (0 outside its window).
float MiniCut_CaptionFactor(const MiniCutCaption& caption, float clock);
void MiniCut_DrawCaptions();
void MiniCut_SetCaptionsOn(int32_t on);

// The camera targets of a mini-cut: the camera moves from the "from" point
// to the "to" point, optionally anchored to characters.
struct CharacterInstance;
struct MiniCutCameraTargets {
    float from[3] = {};
    float to[3] = {};
    const void* pair = nullptr; // the active pair
    float moveTime = 0.0f;
    int32_t hold = 0;
    float blendTime = 0.0f;
    int32_t ease = 0;
    CharacterInstance* anchorFrom = nullptr;
    CharacterInstance* anchorTo = nullptr;
    uintptr_t targetCallback = 0;
    uint32_t padFlag = 0;
    uint8_t hintPending = 0;
    // The path's own state: where the camera's eye and aim were when the
    // mini-cut took it, and the time since.
    bool started = false;
    float startEye[3] = {};
    float startTarget[3] = {};
    float time = 0.0f;
};
extern MiniCutCameraTargets gMiniCutCamera;


// Clears the record (and the captions-on bit), stores the points given and
// the settings, and snaps or primes the camera's blend when there is none.
void MiniCut_SetCameraTargets(const float* from, const float* to, const void* pair, float moveTime, int32_t hold,
                              float blendTime, int32_t ease, uintptr_t targetCallback, int32_t anchorFrom,
                              int32_t anchorTo);
// The same settings for the points already stored; nothing without a pair.
void MiniCut_SetCameraTimes(const void* pair, float moveTime, int32_t hold, float blendTime, int32_t ease,
                            uintptr_t targetCallback, uint32_t padFlag);
int32_t MiniCut_IsSplitScreen();

struct GameCamera;
// The share of the way along the path at a fraction of the move (0 to 1),
// eased in and out (smoothstep) when asked, and the point there.
float MiniCut_PathShare(float fraction, int32_t ease);
void MiniCut_EvalPath(const float* start, const float* end, float share, float* out);
// One frame of the mini-cut's camera, while it has a pair: the eye goes from
// where it was when the mini-cut took the camera to the "from" point and the
// aim to the "to" point (each following its anchor character's centre) over
// the move time; there it stays while the hold word is set, else the path
// ends and, with a blend time, the camera blends back to its own view over
// it. 1 while the path drives the camera.
int32_t MiniCut_UpdateCamera(GameCamera* camera, float frameTime);

