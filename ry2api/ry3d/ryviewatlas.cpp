/*
 * Packs pooled render-to-texture views into one atlas texture. The pool hands out records through
 * a bitmask and links them in a list; the pack step walks that list, turns the wanted views into
 * items and runs the rectangle packer, shrinking the views until one bin is enough. It then writes
 * positions, sizes and texture rectangles back to the records. The packer works on pointers to the
 * caller's items, so its results appear in the caller's array. Views must be marked as requested
 * or persistent before the pack to take part.
 */
#include "ry2api/ry3d/ryviewatlas.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/rytexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The inUse bits and the linked list describe the same set of records, so allocating and freeing
// must update both.
RyPooledViewPool ryPooledViews;
RyTexture* ryViewAtlasTexture = nullptr;

namespace {

int64_t Area(int32_t w, int32_t h)
{
    // Widened before multiplying: 65536 x 65536 would overflow 32 bits.
    return int64_t(w) * int64_t(h);
}

int64_t PieceArea(const RyPackNode& n)
{
    // The test on both sides matters, because two negative sides would multiply to a positive
    // area.
    return (n.width > 0 && n.height > 0) ? Area(n.width, n.height) : 0;
}

RyPackNode Piece(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return RyPackNode{x, y, w, h, 0, -1, -1};
}

} // namespace

// Tries both ways to cut the L-shaped rest and keeps the one with the larger single piece. For a
// 128 x 32 item in a 256 x 256 node, cut A's best is 128 x 256 = 32768 and cut B's best is 256 x
// 224 = 57344, so B is taken.
void RyRectSplit(const RyPackNode* node, const RyPackItem* item, RyPackNode* first, RyPackNode* second)
{
    const int32_t x = node->x, y = node->y, w = node->width, h = node->height;
    const int32_t iw = item->width, ih = item->height;
    // Cut A: the space right of the item over the node's height, and below it over the item's width.
    const RyPackNode rightA = Piece(x + iw, y, w - iw, h);
    const RyPackNode belowA = Piece(x, y + ih, iw, h - ih);
    // Cut B: the space below over the node's width, and right of it over the item's height.
    const RyPackNode belowB = Piece(x, y + ih, w, h - ih);
    const RyPackNode rightB = Piece(x + iw, y, w - iw, ih);

    const int64_t largestA = std::max(PieceArea(rightA), PieceArea(belowA));
    const int64_t largestB = std::max(PieceArea(belowB), PieceArea(rightB));
    const RyPackNode* a = &rightA;
    const RyPackNode* b = &belowA;
    if (largestB > largestA) {
        a = &belowB;
        b = &rightB;
    }
    // The inserter fills the first child before the second, so the bigger piece gets the first
    // choice of items.
    if (PieceArea(*b) > PieceArea(*a))
        std::swap(a, b);
    *first = *a;
    *second = *b;
}

// Takes the first unplaced item that fits, which is the largest by area because the list is
// sorted. It recurses into the first child and loops on for the second. A nested call follows a
// placement, so the depth is bounded by the item count.
void RyRectPackerInsert(RyRectPacker* packer, int32_t nodeIndex, uint8_t allowRotation)
{
    while (nodeIndex >= 0 && nodeIndex < RY_PACK_NODES) {
        RyPackNode& node = packer->nodes[nodeIndex];
        RyPackItem* chosen = nullptr;
        for (int32_t i = 0; i < packer->itemCount && !chosen; ++i) {
            RyPackItem* item = packer->items[i];
            if (item->placed)
                continue;
            if (item->width <= node.width && item->height <= node.height) {
                chosen = item;
            } else if (allowRotation && item->height <= node.width && item->width <= node.height) {
                // Turning swaps the item's own sides, so the caller reads the size as placed in
                // the bin.
                std::swap(item->width, item->height);
                item->rotated ^= 1;
                chosen = item;
            }
        }
        if (!chosen)
            return;
        // Every placement takes two children; without them the node stays empty.
        if (packer->nextFree + 2 > RY_PACK_NODES)
            return;
        const int32_t child1 = packer->nextFree++;
        const int32_t child2 = packer->nextFree++;
        // The split needs the node's full size, so it must come before the node is cut down to the
        // item below.
        RyRectSplit(&node, chosen, &packer->nodes[child1], &packer->nodes[child2]);

        node.width = chosen->width;
        node.height = chosen->height;
        node.rotated = chosen->rotated;
        node.child1 = child1;
        node.child2 = child2;
        chosen->x = node.x;
        chosen->y = node.y;
        chosen->placed = 1;
        ++packer->placed;

        RyRectPackerInsert(packer, child1, allowRotation);
        nodeIndex = child2;
    }
}

int32_t RyRectPackerRun(RyRectPacker* packer, int32_t count, RyPackItem* items, int32_t binWidth,
                        int32_t binHeight, uint8_t allowRotation)
{
    if (!packer)
        return 0;
    for (RyPackNode& node : packer->nodes) {
        node.rotated = 0;
        node.child1 = -1;
        node.child2 = -1;
    }
    // Items past the 64th are ignored, and a negative count packs nothing.
    count = std::clamp(count, 0, int32_t(RY_PACK_ITEMS));
    packer->itemCount = count;
    packer->bins = 0;
    packer->placed = 0;
    packer->nextFree = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Sorting moves these pointers and leaves the caller's array in its order.
        packer->items[i] = &items[i];
        items[i].rotated = 0;
        items[i].placed = 0;
    }
    // Stable, so items of equal area keep the caller's order and the same input gives the same
    // layout.
    std::stable_sort(packer->items, packer->items + count, [](const RyPackItem* a, const RyPackItem* b) {
        return Area(a->width, a->height) > Area(b->width, b->height);
    });

    int32_t filled = 0;
    // Every bin starts again at 0, 0, so items from different bins can share coordinates; one
    // texture can hold the result just when a single bin was used.
    while (packer->placed < count && packer->nextFree < RY_PACK_NODES) {
        const int32_t root = packer->nextFree++;
        packer->nodes[root] = Piece(0, 0, binWidth, binHeight);
        const int32_t before = packer->placed;
        RyRectPackerInsert(packer, root, allowRotation);
        // An empty bin that takes nothing never will: the rest cannot be placed.
        if (packer->placed == before)
            break;
        ++filled;
    }
    packer->bins = packer->placed < count ? filled + 1 : filled;
    return packer->bins;
}

// ---------------------------------------------------------------------------

RyPooledView* RyPooledNodeAlloc(uintptr_t owner, int32_t width, int32_t height)
{
    RyPooledViewPool& pool = ryPooledViews;
    int32_t slot = -1;
    for (int32_t i = 0; i < RY_POOLED_VIEWS && slot < 0; ++i)
        if (!(pool.inUse[i / 8] & (1u << (i % 8))))
            slot = i;
    if (slot < 0)
        return nullptr;
    // Slot 9, for example, is bit 1 of byte 1.
    pool.inUse[slot / 8] |= uint8_t(1u << (slot % 8));

    RyPooledView* view = &pool.records[slot];
    // A reused record still holds its last owner's data. Clearing it also drops the request, so a
    // new view is not packed until it is marked.
    std::memset(view, 0, sizeof(*view));
    view->owner = owner;
    view->requestedWidth = width;
    view->requestedHeight = height;
    // Rounds down to a multiple of 8: 100 becomes 96 and 33 becomes 32. The exact size stays in
    // the requested fields.
    view->width = width & ~7;
    view->height = height & ~7;
    view->second[2] = 1.0f;
    view->second[3] = 1.0f;
    view->scale[0] = 1.0f;
    view->scale[1] = 1.0f;
    std::memcpy(view->matrix, ryFrameState.currentCamera.view, sizeof(view->matrix));

    // Appended at the tail, so the list follows allocation order, which differs from slot order
    // once slots are reused.
    view->prev = pool.last;
    if (pool.last)
        pool.last->next = view;
    else
        pool.first = view;
    pool.last = view;
    ++pool.count;
    return view;
}

void RyPooledNodeFree(RyPooledView* view)
{
    RyPooledViewPool& pool = ryPooledViews;
    if (!view || view < pool.records || view >= pool.records + RY_POOLED_VIEWS)
        return;
    const int32_t slot = int32_t(view - pool.records);
    // A clear bit means the record is not in the list; unlinking it again would damage the list
    // ends and the count.
    if (!(pool.inUse[slot / 8] & (1u << (slot % 8))))
        return;
    if (view->prev)
        view->prev->next = view->next;
    else
        pool.first = view->next;
    if (view->next)
        view->next->prev = view->prev;
    else
        pool.last = view->prev;
    view->next = view->prev = nullptr;
    --pool.count;
    pool.inUse[slot / 8] &= uint8_t(~(1u << (slot % 8)));
}

namespace {

int32_t ScaledSide(int32_t side, float s)
{
    const int32_t scaled = static_cast<int32_t>(static_cast<float>(side) * s);
    // Rounds down to a multiple of 8 but never below 1, so that no item loses its area: 108
    // becomes 104, and 7 becomes 1.
    return std::max(8 * (scaled / 8), 1);
}

void ScaleItem(RyPackItem* item, float s)
{
    item->width = ScaledSide(item->width, s);
    item->height = ScaledSide(item->height, s);
}

} // namespace

void RyViewAtlasPack()
{
    RyPackItem items[RY_POOLED_VIEWS] = {};
    if (!ryViewAtlasTexture)
        return;
    const int32_t atlasWidth = ryViewAtlasTexture->width;
    const int32_t atlasHeight = ryViewAtlasTexture->height;
    if (atlasWidth <= 0 || atlasHeight <= 0)
        return;

    // Static keeps the 512 nodes off the stack. Its item pointers refer to the local array above
    // and mean nothing after this call.
    static RyRectPacker packer;
    // Indexed by pool slot, not by list position, so that the write-back can find a view's item.
    RyPackItem* viewItem[RY_POOLED_VIEWS] = {};
    float shrink = 1.0f;
    // Each round shrinks the views by a quarter; after 64 rounds every view is
    // at its smallest, so a set that still needs more bins stays as it is.
    for (int round = 0; round < 64; ++round) {
        int32_t n = 0;
        for (RyPooledView* v = ryPooledViews.first; v && n < RY_POOLED_VIEWS; v = v->next) {
            viewItem[v - ryPooledViews.records] = nullptr;
            if (!v->requested && !v->persistent)
                continue;
            // Persistent views start again from their requested size; the others start from the
            // size in the record, which the last pack wrote.
            if (!v->requested || v->persistent) {
                v->width = v->requestedWidth;
                v->height = v->requestedHeight;
            }
            RyPackItem& item = items[n++];
            item = RyPackItem{v->x, v->y, v->width, v->height, v->rotated, v->itemPlaced};
            // One factor for both sides keeps the proportions. The added 7 makes up for rounding
            // down to 8: 296 in a 256 atlas scales to about 263 and lands on 256, where a plain
            // 256 / 296 could truncate to 255 and land on 248.
            if (item.width > atlasWidth || item.height > atlasHeight) {
                const float s = std::min({1.0f, float(atlasWidth + 7) / float(item.width),
                                          float(atlasHeight + 7) / float(item.height)});
                ScaleItem(&item, s);
            }
            if (!v->persistent)
                ScaleItem(&item, shrink);
            viewItem[v - ryPooledViews.records] = &item;
        }
        if (n == 0)
            return;
        const int32_t bins = RyRectPackerRun(&packer, n, items, atlasWidth, atlasHeight, 0);
        // Applied after the run, so the first round tries full size. The factor builds up while
        // the views' own sizes stay put, so rounding losses don't add up from round to round.
        shrink *= 0.75f;
        if (bins <= 1)
            break;
    }

    for (RyPooledView* v = ryPooledViews.first; v; v = v->next) {
        const RyPackItem* item = viewItem[v - ryPooledViews.records];
        if (!item) {
            v->placed = 0;
            continue;
        }
        v->x = item->x;
        v->y = item->y;
        v->width = item->width;
        v->height = item->height;
        v->rotated = v->rotatedCopy = item->rotated;
        v->itemPlaced = v->itemPlacedCopy = item->placed;
        // The rectangle runs between texel centres, so filtering does not reach into a neighbour.
        // For 104 texels at x 0, u goes from 0.5 to 103.5 texels.
        v->texRect[0] = (float(item->x) + 0.5f) / float(atlasWidth);
        v->texRect[1] = (float(item->y) + 0.5f) / float(atlasHeight);
        v->texRect[2] = float(item->width - 1) / float(atlasWidth);
        v->texRect[3] = float(item->height - 1) / float(atlasHeight);
        v->placed = item->placed;
    }
}

void RyRenderViewRequestsClear()
{
    // The persistent flag is left alone, so those views are packed again without a new request.
    for (RyPooledView* v = ryPooledViews.first; v; v = v->next)
        v->requested = 0;
}
