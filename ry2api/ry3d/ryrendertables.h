#pragma once

// Render tables built before the first frame: the vertex-format descriptors,
// the per-frame data buffers, the render sets, the render-surface holder
// registry, and the render state that is put back to its defaults at the end
// of every frame.

#include <cstdint>

// ---------------------------------------------------------------------------
// Vertex formats, indexed by a 7-bit component mask.

enum : uint32_t {
    RY_VF_POSITION = 1u << 0,  // three floats
    RY_VF_POSITION4 = 1u << 1, // four floats, in place of the three
    RY_VF_SECOND = 1u << 2,    // a 4-byte component; implies colour 1
    RY_VF_COLOUR1 = 1u << 3,
    RY_VF_COLOUR2 = 1u << 4,
    RY_VF_TEX2 = 1u << 5,      // one pair of texture coordinates
    RY_VF_TEX4 = 1u << 6,      // two pairs, in place of one
};

constexpr int RY_VERTEX_FORMATS = 128;
constexpr int RY_VERTEX_ELEMENTS = 16;

// Element codes: (type << 8) | byte offset; 0 = unused.
enum : uint16_t {
    RY_VE_FLOAT2 = 2,
    RY_VE_FLOAT3 = 3,
    RY_VE_FLOAT4 = 4,
    RY_VE_COLOUR = 8,
    RY_VE_WORD = 9,
};

struct RyVertexOffsets {
    uint16_t stride;
    uint16_t a;          // position
    uint16_t colour1;
    uint16_t b;          // the second 4-byte component
    uint16_t colour2;
    uint16_t tex0;
    uint16_t tex1;
};

struct RyVertexFormat {
    uint16_t elements[RY_VERTEX_ELEMENTS];
    RyVertexOffsets offsets;
};

extern RyVertexFormat ryVertexFormats[RY_VERTEX_FORMATS];
// The two current-vertex-format caches; -1 means none.
extern int32_t ryVertexFormatCurrent[2];

void RyVertexFormatsInit();

// ---------------------------------------------------------------------------
// The per-frame data buffers are the two halves of the frame scratch memory;
// n is max(option 4's value, 4 MiB); the frame scratch reports a failure.
void RyFrameBuffersCreate(uint32_t n);

// ---------------------------------------------------------------------------
// Render sets: per-entry arrays, three pairs of them double-buffered.

constexpr int RY_RENDER_SET_SLOTS = 64;
constexpr int RY_RENDER_SET_ARRAYS = 14;
constexpr uint32_t RY_RENDER_SET_DEFAULT_COUNT = 24;

struct RyRenderSet {
    uint32_t fromCursor;   // 1 when the arrays come from a caller's buffer, 0 from the heap
    uint32_t second;       // 1 from a buffer, cleared on the heap path
    uint32_t count;
    uint32_t* arrays[RY_RENDER_SET_ARRAYS]; // array 6 (the seventh) holds two words per entry
};

// The 64-slot table; the frame start keeps a pointer to it.
extern RyRenderSet* ryRenderSets[RY_RENDER_SET_SLOTS];

constexpr int RY_RENDER_SET_TEMPLATE_ARRAY = 11; // the twelfth
constexpr int RY_RENDER_SET_SELECTOR_ARRAY = 12; // the thirteenth
// The default template: 22 words 0x7F7F3F3F, then 0 and 0xFFFFFFFF.
extern const uint32_t kRyRenderSetDefaultTemplate[RY_RENDER_SET_DEFAULT_COUNT];

// Builds a set of n entries from the buffer at *cursor (advanced; the set
// does not fit when it would pass bufferEnd) or, with a null cursor, from the
// global heap. A null template uses the default one (entries past its 24
// words start at 0). Returns the slot, or -1 when the set could not be made
// or all 64 slots are taken (a heap set is then freed again).
int32_t RyRenderSetCreate(uint8_t** cursor, uint8_t* bufferEnd, const uint32_t* templ, uint32_t n);
int32_t RyRenderSetCreateDefault(const uint32_t* templ);
// Flips one entry's side selector (entry -1: every entry) and clears the
// entry in one array of each pair: the first when the new side is non-zero.
void RyRenderSetFlip(RyRenderSet* set, int32_t entry);

// ---------------------------------------------------------------------------
// Render-surface holders, restored after a device reset.

struct RyTexture;

struct RySurfaceHolder {
    RyTexture* texture;
    uint8_t owned;
    void* surface;
    uint32_t level;
    uint16_t width;
    uint16_t height;
    uint32_t words[2];
    int32_t slot;          // registry slot, -1 when unregistered
};

constexpr int RY_SURFACE_HOLDER_SLOTS = 256;
extern RySurfaceHolder* rySurfaceHolders[RY_SURFACE_HOLDER_SLOTS];

// Clears the holder and registers it; a full registry leaves it at slot -1.
void RySurfaceHolderInit(RySurfaceHolder* holder);
// The owner's step before destroying a holder.
void RySurfaceHolderRemove(RySurfaceHolder* holder);

// ---------------------------------------------------------------------------
// The main thread's render-state cache, put back to its defaults by
// RyRenderStateReset at start-up and at the end of every frame.

struct RyTexStageRecord {
    uint32_t word0;        // 0
    int32_t word1;         // -1
    uint16_t stages[7];    // 0xFFFF
};

struct RyRenderResetState {
    float matrix[16];
    float matricesA[3][16];
    float matricesB[4][16];
    float matricesC[4][16];
    float vector[4];
    uint8_t stageTable[16][8]; // all 0xFF
    uint8_t stageTableEnd;
    float lightVectors[17][16][3][4];
    uint8_t flag;

    uint32_t counters[2];
    uint32_t freeCommands;     // 63 after a reset
    RyTexStageRecord texStage;
    uint32_t words[2];

    // The current draw state.
    uint32_t drawCount;
    uint8_t drawBytes[2];
    uint32_t drawWords[5];
    uint8_t drawFlags[22];
};
extern RyRenderResetState ryRenderResetState;

// Puts the render-state cache back to its defaults: the tables' part first,
// then the per-frame part, under the render lock.
void RyRenderStateReset();
