/*
 * Hands out and takes back dynamic render-target records and works out how large their targets
 * should be. Bits in the pool mark the records in use, while a linked list holds the live ones,
 * newest first; allocating and freeing must keep the bits, the list and the count in step. The
 * projected size of a quad then raises a record's wanted size.
 */
#include "ry2api/ry3d/rydyntarget.h"

#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

RyDynTargetPool ryDynTargets;
RyDynTargetPassList ryDynTargetPasses;
float ryDynTargetMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

RyDynTarget* RyDynTargetAlloc(uint32_t targetWord, int32_t maxWidth, int32_t maxHeight)
{
    RyDynTargetPool& p = ryDynTargets;
    // Only the bits are cleared here; the list ends and the count rely on the pool starting out
    // zeroed.
    if (!p.initialised) {
        p.inUse[0] = p.inUse[1] = 0;
        p.initialised = 1;
    }
    int32_t index = -1;
    // The search stops at the first clear bit, so the lowest free record is taken. Record 10 is
    // bit 2 of byte 1.
    for (int32_t i = 0; i < RY_DYN_TARGETS && index < 0; ++i)
        if (!((p.inUse[i >> 3] >> (i & 7)) & 1u)) index = i;
    if (index < 0) {
        // The pool has no seventeenth record.
        CDebugLog::GetInstance()->Log("ry3d", kLogError, "dynamic render targets: all %d records are live", RY_DYN_TARGETS);
        return nullptr;
    }
    p.inUse[index >> 3] = static_cast<uint8_t>(p.inUse[index >> 3] | (1u << (index & 7)));
    RyDynTarget& r = p.records[index];
    // This also nulls the links left from earlier use; the record becomes the front of the list,
    // so its previous must be null.
    std::memset(&r, 0, sizeof r);
    r.targetWord = targetWord;
    r.maxWidth = maxWidth;
    r.maxHeight = maxHeight;
    // Integer division rounds down to a multiple of 8, so 100 by 60 becomes 96 by 56 and a maximum
    // below 8 becomes 0.
    r.wantedWidth = maxWidth / 8 * 8;
    r.wantedHeight = maxHeight / 8 * 8;
    r.window[2] = 1.0f;
    r.window[3] = 1.0f;
    r.factors[0] = 1.0f;
    r.factors[1] = 1.0f;
    std::memcpy(r.matrix, ryDynTargetMatrix, sizeof r.matrix);
    r.next = p.first;
    if (p.first)
        p.first->previous = &r;
    else
        p.last = &r;
    p.first = &r;
    ++p.count;
    return &r;
}

// Freeing a record twice is harmless to the pool: after the first time its links are null, it is
// neither first nor last, and the count drops only while its bit is set.
void RyPooledNodeFree(RyDynTarget* record)
{
    RyDynTargetPool& p = ryDynTargets;
    if (!record) return;
    const ptrdiff_t index = record - p.records;
    if (index < 0 || index >= RY_DYN_TARGETS) return;
    if (record->previous)
        record->previous->next = record->next;
    else if (p.first == record)
        p.first = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else if (p.last == record)
        p.last = record->previous;
    record->previous = record->next = nullptr;
    if ((p.inUse[index >> 3] >> (index & 7)) & 1u) --p.count;
    p.inUse[index >> 3] = static_cast<uint8_t>(p.inUse[index >> 3] & ~(1u << (index & 7)));
}

int32_t RyViewQuadTexelSize(RyDynTarget* record, const RYCAMERA* camera, const float* world, float corners[4][4],
                            int32_t screenWidth, int32_t screenHeight, const float* offset)
{
    float combined[16];
    const float* M = camera->viewProj;
    if (world && world != RyMtxIdentity) {
        D3DXMatrixMultiply(combined, world, camera->viewProj);
        M = combined;
    }
    float p[4][4];
    for (int i = 0; i < 4; ++i) {
        corners[i][3] = 1.0f;
        for (int c = 0; c < 4; ++c)
            p[i][c] = corners[i][0] * M[c] + corners[i][1] * M[4 + c] + corners[i][2] * M[8 + c] + M[12 + c];
        if (offset) {
            p[i][0] += 2.0f * offset[0];
            p[i][1] -= 2.0f * offset[1];
        }
        const float s = p[i][3] != 0.0f ? 1.0f / p[i][3] : 0.0f; // a corner at w = 0 has no size
        p[i][0] *= s;
        p[i][1] *= s;
    }
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    // Clip space spans 2 across the screen, hence the division by 4 under the root: an x
    // difference of 0.31375 at 640 pixels gives 100.4.
    auto edge = [&](int i, int j) {
        const float dx = (p[j][0] - p[i][0]) * W, dy = (p[j][1] - p[i][1]) * H;
        const float sum = dx * dx / 4.0f + dy * dy / 4.0f;
        return sum > 0.0f ? std::sqrt(sum) : 0.0f;
    };
    // The longer of two opposite edges counts, so the corners must run around the quad in order.
    float width = std::fmax(edge(0, 1), edge(2, 3)) * record->window[2];
    float height = std::fmax(edge(0, 3), edge(1, 2)) * record->window[3];
    const float limitW = 2.0f * static_cast<float>(record->maxWidth);
    const float limitH = 2.0f * static_cast<float>(record->maxHeight);
    width = std::fmin(width, limitW);
    height = std::fmin(height, limitH);
    const int32_t w = static_cast<int32_t>(width) / 8 * 8;
    const int32_t h = static_cast<int32_t>(height) / 8 * 8;
    // The size is only ever raised here, so over several calls the largest view of the quad wins.
    if (w > record->wantedWidth) record->wantedWidth = w;
    if (h > record->wantedHeight) record->wantedHeight = h;
    return 1;
}
