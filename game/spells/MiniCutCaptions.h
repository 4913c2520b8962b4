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
    uint8_t style[5] = {}; // the first is the opacity, 0 to 255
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

// The game text of an id, and the box print with an opacity; their owners install them.
struct MiniCutCaptionHooks {
    const char* (*getText)(int32_t id) = nullptr;
    void (*printBox)(const char* text, const uint8_t* style, uint8_t opacity, const int32_t* box) = nullptr;
};
extern MiniCutCaptionHooks gMiniCutCaptions;

void MiniCut_Clear();
void MiniCut_AddCaption(const MiniCutCaptionDef* definition);
// The other name of the same service.
inline void CameraCut_AddSubtitle(const MiniCutCaptionDef* definition) { MiniCut_AddCaption(definition); }
// The opacity factor of a caption at a clock (0 outside its window).
float MiniCut_CaptionFactor(const MiniCutCaption& caption, float clock);
void MiniCut_DrawCaptions();
void MiniCut_SetCaptionsOn(int32_t on);

struct WorldInfo;
// The level start's camera move from the level's camera record to its start
// object (move 2.0 s, blend 1.0 s), unless the record is locked.
void CameraTargets_LevelStart(WorldInfo* world);
