#pragma once

// World text: a fixed pool of short-lived floating labels, counters, pop
// texts, arrows and small rising scene objects, each animated from its
// request's settings and callbacks and drawn by two passes every frame.

#include <cstdint>

struct WorldTextEntry;

struct WorldTextObject {
    void* scene = nullptr;
    void* object = nullptr;
};

using WorldTextCallback = void (*)(WorldTextEntry* entry);
using WorldTextDrawCallback = void (*)(void* viewData, WorldTextEntry* entry, const float* position, float size);

// World-text flags.
enum : uint32_t {
    kWTWorldPosition = 1u << 0,
    kWTReproject = 1u << 1,
    kWTSizeByDistance = 1u << 2,
    kWTDrawMoves = 1u << 3,
    kWTUpdateMoves = 1u << 4,
    kWTDrawSizes = 1u << 5,
    kWTUpdateSizes = 1u << 6,
    kWTOneFrame = 1u << 7,
    kWTCurveEaseIn = 1u << 8,
    kWTCurveEaseOut = 1u << 9,
    kWTCurveArch = 1u << 10,
    kWTCurveDip = 1u << 11,
    kWTKeep = 1u << 12,
    kWTKeepTextPointer = 1u << 13,
    kWTFadeLinear = 1u << 14,
    kWTFadeCosine = 1u << 15,
    kWTObjectAlpha = 1u << 16,
    kWTObjectOpaque = 1u << 17,
    kWTBehindToo = 1u << 18,
    kWTPlayerOnly = 1u << 20,
    kWTNoFacingTest = 1u << 21,
    kWTAllViews = 1u << 22,
    kWTHideWhenPaused = 1u << 24,
    kWTBlink = 1u << 25,
    kWTOutlineBox = 1u << 26,
};

struct WorldTextRequest {
    const char* text = nullptr;
    const float* position = nullptr;    // null: a zero vector
    const float* endPosition = nullptr; // null: the position
    float size = 1.0f;
    float endSize = 1.0f;
    uint8_t colour[4] = {255, 255, 255, 0x80};
    uint32_t flags = 0;
    float duration = 1.0f;
    float delay = 0.0f;
    uint8_t player = 0;
    uint8_t visible = 0xFF;
    int16_t objectId = -1;
    const WorldTextObject* object = nullptr;
    uint32_t user1 = 0;
    uint32_t user2 = 0;
    float xOffset = 0.0f;
    float zOffset = 0.0f;
    WorldTextCallback start = nullptr;
    WorldTextCallback update = nullptr;
    WorldTextCallback move = nullptr;
    WorldTextDrawCallback draw = nullptr;
    WorldTextCallback end = nullptr;
    uint8_t category = 0xFF;
    uint8_t dropWhenFull = 0;
    uint8_t owner = 0xFF;
    uint8_t style = 0;
};

constexpr int32_t kWorldTextEntries = 128;
constexpr int32_t kWorldTextChars = 47;

enum : uint32_t {
    kWTStateFinished = 1u << 0,
    kWTStateProjected = 1u << 1,
    kWTStateBehind = 1u << 2,
    kWTStateEndOnFinish = 1u << 3,
};

struct WorldTextEntry {
    const char* textPointer;
    char text[kWorldTextChars + 1];
    float start[3], end[3], position[3], viewPosition[3];
    float startSize, endSize, size, drawnSize;
    float age, duration;
    float xOffset, zOffset;
    float one;
    float delay;
    float clampRadius;
    uint32_t flags;
    uint32_t user1, user2;
    uint16_t pitch, yaw, roll;
    int16_t objectId;
    WorldTextObject object;
    uint8_t red, green, blue, alpha, baseAlpha;
    uint8_t visible;
    int16_t extraSpin;
    uint8_t inUse;
    uint8_t style;
    uint8_t category;
    uint8_t owner;
    uint32_t state;
    WorldTextCallback start_, update, move;
    WorldTextDrawCallback draw;
    WorldTextCallback endCallback;
    uint32_t tag;
    uint8_t player;
    int8_t fontSlot;
    uint16_t spare;
};

// Prints an entry's text at a view position in the entry's style, colour and
// alpha; in an outlined box when box is set.
void WorldText_PrintEntry(const WorldTextEntry* entry, const char* text, const float* position, float size,
                          int32_t box);

extern WorldTextEntry* gWorldTextPool;
extern int32_t gWorldTextCursor;
// The game's fixed counter position, in view coordinates.
extern float gWorldTextCounterPosition[3];

// Takes the zeroed pool; 0 when the buffer has no room.
int32_t WorldText_AllocPool(uint8_t** cursor, uint8_t* const* end);
void WorldText_Clear();
WorldTextEntry* WorldText_Add(const WorldTextRequest* request);
WorldTextEntry* WorldText_AddSimple(const char* text, const float* position, float size, const float* endPosition,
                                    float endSize, uint8_t red, uint8_t green, uint8_t blue, uint32_t flags,
                                    float duration);
int32_t WorldText_FindByOwner(int32_t owner, int32_t unused, int32_t free, int32_t category,
                              const WorldTextEntry* skip, WorldTextEntry** out, uint32_t tag);
WorldTextEntry* WorldText_AddCounter(const float* position, int32_t value, int32_t total, uint8_t red,
                                     uint8_t green, uint8_t blue, float clampRadius);
void WorldText_AddPop(const char* text, float x, float y, float size, float duration, int32_t big, uint8_t red,
                      uint8_t green, uint8_t blue);
void WorldText_AddPopText(const char* text, float x, float y, float size, float duration, int32_t big,
                          int32_t highlight);
void WorldText_DrawArrows(void* viewData, WorldTextEntry* entry, const float* position, float size);
void WorldText_Update();
// Leaving a level: the end handler of every entry that still owes its owner one.
void WorldText_RunPendingEnds();
// Ends at once every entry in use whose end routine is the given one: the
// routine runs and the entry is freed (so it never runs twice).
void WorldText_FinishByEnd(WorldTextCallback end);
// The all-views pass and the current-view pass.
void WorldText_Draw();
void WorldText_DrawView();
// The progress curve of the flags at t.
float WorldText_Curve(uint32_t flags, float t);

// The marker effect: a scene object of the level rises and grows, holds,
// then rises and shrinks.
struct WorldMarkerPair {
    uint16_t key;
    uint16_t object;
};
struct WorldMarkerTable {
    int32_t count;
    int32_t words[4];
    const WorldMarkerPair* pairs;
    int32_t last;
};
// The level's scene objects by index (the marker's level data).
struct WorldMarkerObjects {
    const WorldTextObject* objects;
    int32_t count;
};
WorldTextEntry* WorldMarker_Add(const WorldMarkerTable* table, const WorldMarkerObjects* level, uint16_t key,
                                const float* position);
void WorldMarker_ResetTable(WorldMarkerTable* table);
void WorldMarker_ClearTableWord(WorldMarkerTable* table);
void WorldMarker_Spin(WorldTextEntry* entry);
void WorldMarker_Hold(WorldTextEntry* entry);
void WorldMarker_Fall(WorldTextEntry* entry);
