/*
 * Cuts what an item leaves of its free rectangle along either of two lines and keeps the cut that
 * holds the largest piece, handing that piece back first.
 */
#include "ry2api/rymesh/ryguillotine.h"

void RyGuillotineSplit(const RyPackNode* rect, const RyPackItem* item, RyPackNode* first, RyPackNode* second)
{
    const int32_t x = rect->x, y = rect->y, w = rect->width, h = rect->height;
    const int32_t iw = item->width, ih = item->height;
    auto piece = [rect](int32_t px, int32_t py, int32_t pw, int32_t ph) {
        return RyPackNode{px, py, pw, ph, rect->rotated, -1, -1};
    };
    // Areas in 64 bits: a 32-bit product of two large sides would wrap.
    const int64_t R1 = int64_t(w - iw) * h, B1 = int64_t(iw) * (h - ih);
    const int64_t R2 = int64_t(w - iw) * ih, B2 = int64_t(w) * (h - ih);
    const RyPackNode rightFull = piece(x + iw, y, w - iw, h), belowItem = piece(x, y + ih, iw, h - ih);
    const RyPackNode rightItem = piece(x + iw, y, w - iw, ih), belowFull = piece(x, y + ih, w, h - ih);
    // Comparisons are strict up to the last one, so ties fall through: an exact fill has four
    // areas of 0 and ends in the third branch, with two empty pieces.
    if (R1 > B1 && R1 > R2 && R1 > B2) {
        *first = rightFull;
        *second = belowItem;
    } else if (B1 > R2 && B1 > B2) {
        *first = belowItem;
        *second = rightFull;
    } else if (R2 <= B2) {
        *first = belowFull;
        *second = rightItem;
    } else {
        *first = rightItem;
        *second = belowFull;
    }
}
