#pragma once

// Small render-to-texture views drawn into one shared atlas texture, their
// 16-record pool, and the recursive rectangle packer that places them.

#include <cstdint>

struct RyTexture;

struct RyPackItem {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t rotated;
    uint8_t placed;
};

struct RyPackNode {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint8_t rotated;
    int32_t child1; // -1: none
    int32_t child2;
};

constexpr int RY_PACK_NODES = 512;
constexpr int RY_PACK_ITEMS = 64;

struct RyRectPacker {
    int32_t bins;
    int32_t placed;
    RyPackItem* items[RY_PACK_ITEMS]; // sorted by area, largest first
    int32_t itemCount;
    int32_t nextFree;
    RyPackNode nodes[RY_PACK_NODES];
};

// Packs count items (at most 64) into bins of the given size and returns the
// number of bins used. Items that fit no empty bin, or that find no node once
// the 512 nodes are used, stay unplaced; the result then counts one bin more
// than were filled, so a caller that wants one bin keeps shrinking.
int32_t RyRectPackerRun(RyRectPacker* packer, int32_t count, RyPackItem* items, int32_t binWidth,
                        int32_t binHeight, uint8_t allowRotation);
// Fills a node, then its children, with the unplaced items that fit.
void RyRectPackerInsert(RyRectPacker* packer, int32_t node, uint8_t allowRotation);
// Splits a node for the item placed in its corner into its two children; the
// child holding the largest free piece comes first.
void RyRectSplit(const RyPackNode* node, const RyPackItem* item, RyPackNode* first, RyPackNode* second);

// A pooled render-to-texture view.
struct RyPooledView {
    RyPooledView* next;
    RyPooledView* prev;
    uintptr_t owner;
    int32_t requestedWidth;
    int32_t requestedHeight;
    int32_t x;
    int32_t y;
    int32_t width;          // packed size
    int32_t height;
    uint8_t rotated;        // the packing item's bytes
    uint8_t itemPlaced;
    uint8_t rotatedCopy;
    uint8_t itemPlacedCopy;
    float texRect[4];       // u offset, v offset, u scale, v scale
    float second[4];        // 0, 0, 1.0, 1.0
    float scale[2];
    float offset[2];
    float matrix[16];
    uint8_t requested;      // requested this frame
    uint8_t placed;
    uint8_t persistent;
};

constexpr int RY_POOLED_VIEWS = 16;

struct RyPooledViewPool {
    RyPooledView records[RY_POOLED_VIEWS];
    uint8_t inUse[2];       // slots 0-7, then 8-15
    RyPooledView* first;
    RyPooledView* last;
    int32_t count;
};
extern RyPooledViewPool ryPooledViews;
// The atlas the views are packed into; null: no packing.
extern RyTexture* ryViewAtlasTexture;

// A new view appended to the list; null when all 16 are in use.
RyPooledView* RyPooledNodeAlloc(uintptr_t owner, int32_t width, int32_t height);
// Unlinks a view and frees its slot.
void RyPooledNodeFree(RyPooledView* view);
// Packs the views requested this frame and the persistent ones into the atlas.
void RyViewAtlasPack();
// The frame end clears every view's request with RyRenderViewRequestsClear
// (declared with the render start-up).
