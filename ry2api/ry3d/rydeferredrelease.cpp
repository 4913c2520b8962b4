/*
 * Delays the release of materials until the frame counter has moved on, and drains a linked list
 * of texture-resize requests. Queued materials wait in a fixed table with one occupancy bit per
 * record; the update clears their in-use bit and passes them to the display lists' release queue,
 * which is emptied later by that module. RyMtlReleaseHeld takes the same path without waiting and
 * can also destroy the texture. The texture-list critical section is created on first use and
 * guards the drain.
 */
#include "ry2api/ry3d/rydeferredrelease.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <cstring>

RyDeferredReleaseTable ryDeferredReleases;
RyTexResizeList ryTexResizeRequests;

namespace {

// Below 1 means that the section has not been created yet.
int gTexListLock = 0;

int TexListLockId()
{
    if (gTexListLock < 1)
        gTexListLock = RyCriticalSectionCreate();
    return gTexListLock;
}

bool Drawn(const RYMTL* m)
{
    const RyDListGlobal& g = ryDListGlobal;
    const RYDLISTMTL* r = m->dlistRecord;
    // Slots shift when materials are removed, so the slot counts only if the table still holds
    // this very material there.
    if (!r || r->set != &g.set || r->slot < 0 || r->slot >= g.capacity || g.table[r->slot] != m)
        return false;
    return (g.drawnBits[r->slot >> 5] >> (r->slot & 31)) & 1u;
}

// Under the render lock: a drawn material with display lists joins the release
// list once, while the list has room.
void HandToReleaseList(RYMTL* m)
{
    RyDListGlobal& g = ryDListGlobal;
    RyRenderLock();
    if (m->dlistRecord && Drawn(m)) {
        bool listed = false;
        for (int32_t i = 0; i < g.releasedCount && !listed; ++i)
            listed = g.releasedQueue[i] == m;
        if (!listed && g.releasedCount >= 0 && g.releasedCount < RY_DLIST_CAPACITY_MAX)
            g.releasedQueue[g.releasedCount++] = m;
    }
    RyRenderUnlock();
}

} // namespace

bool RyDeferredReleaseQueue(RYMTL* object, int32_t stamp)
{
    RyDeferredReleaseTable& t = ryDeferredReleases;
    for (int32_t i = 0; i < RY_DEFERRED_RELEASES; ++i) {
        // Record 10 is bit 2 of byte 1.
        if (t.queued[i >> 3] & (1u << (i & 7)))
            continue;
        RyDeferredRelease& r = t.records[i];
        std::memset(&r, 0, sizeof(r));
        r.state = RY_DEFERRED_WAITING;
        r.stamp = stamp;
        r.object = object;
        t.queued[i >> 3] |= uint8_t(1u << (i & 7));
        // count is one past the highest record ever used; the update does not lower it, it only
        // bounds the scan.
        if (i >= t.count)
            t.count = i + 1;
        return true;
    }
    return false;
}

int RyDeferredReleaseUpdate()
{
    RyDeferredReleaseTable& t = ryDeferredReleases;
    const uint32_t frame = RySystem.frameCounter;
    const int32_t count = t.count < 0 ? 0 : (t.count > RY_DEFERRED_RELEASES ? RY_DEFERRED_RELEASES : t.count);
    for (int32_t byte = 0; byte * 8 < count; ++byte) {
        if (!t.queued[byte])
            continue;
        for (int32_t bit = 0; bit < 8 && byte * 8 + bit < count; ++bit) {
            if (!(t.queued[byte] & (1u << bit)))
                continue;
            RyDeferredRelease& r = t.records[byte * 8 + bit];
            if (r.state != RY_DEFERRED_WAITING)
                continue;
            // The unsigned difference survives counter wrap: stamp 10 waits through frames 10 and
            // 11 and goes at 12, and stamp -2 goes at frame 0.
            if (r.stamp != RY_DEFERRED_AT_ONCE && int32_t(frame - uint32_t(r.stamp)) < 2)
                continue;
            if (r.object) {
                r.object->stateA &= ~RY_MTL_A_INUSE;
                HandToReleaseList(r.object);
            }
            // Clearing the state and the bit frees the record for the next queue call, even if it
            // held no object.
            r.state = 0;
            t.queued[byte] &= uint8_t(~(1u << bit));
        }
    }
    return 1;
}

void RyMtlReleaseHeld(RYMTL* material, uint8_t keepTexture)
{
    if (!material)
        return;
    material->stateA &= ~RY_MTL_A_INUSE;
    HandToReleaseList(material);
    if (keepTexture)
        return;
    RyTexture* texture = nullptr;
    const int32_t id = material->textureId;
    // Texture ids are one-based, so id 1 is handles[0]; an id outside the table leaves the pointer
    // null.
    if (id >= 1 && uint32_t(id) <= ryTexSystem.capacity && ryTexSystem.handles)
        texture = ryTexSystem.handles[id - 1];
    RyTexDestroy(texture);
}

// ---------------------------------------------------------------------------

void RyTexListLock()
{
    RyCriticalSectionEnter(TexListLockId(), 1);
}

void RyTexListUnlock()
{
    RyCriticalSectionLeave(TexListLockId());
}

void RyTexResizeApply(RyTexture*, int32_t) {}

void RyTexResizeRequestAdd(RyTexResizeRequest* request)
{
    if (!request)
        return;
    // Appends at the tail, so requests drain in the order added. The node belongs to the caller
    // and must stay alive until the flush unlinks it.
    RyTexResizeList& l = ryTexResizeRequests;
    request->next = nullptr;
    request->prev = l.last;
    if (l.last)
        l.last->next = request;
    else
        l.first = request;
    l.last = request;
    ++l.count;
}

namespace {

// Power-of-two steps from the request's side to the texture's; false when
// halving or doubling never meets it.
bool LevelDifference(uint32_t request, uint32_t texture, int32_t* out)
{
    // A side of 64 against 256 gives 2, and 256 against 64 gives -2. 64 against 100 overshoots to
    // 128, halves back to 64 and fails. The 64-bit side leaves room for 32 doublings.
    if (!request || !texture)
        return false;
    int32_t diff = 0;
    uint64_t side = request;
    while (side < texture && diff < 32) {
        side <<= 1;
        ++diff;
    }
    while (side > texture && diff > -32) {
        side >>= 1;
        --diff;
    }
    if (side != texture)
        return false;
    *out = diff;
    return true;
}

} // namespace

void RyTexResizeRequestsFlush()
{
    RyTexResizeList& l = ryTexResizeRequests;
    if (l.flushes < 1000)
        ++l.flushes;
    if (!l.first)
        return;
    // Does not wait: if another thread holds the section, the requests stay linked for the next
    // flush.
    if (!RyCriticalSectionEnter(TexListLockId(), 0))
        return;

    RyTexSystem& s = ryTexSystem;
    while (RyTexResizeRequest* request = l.first) {
        RyTexture* best = nullptr;
        int32_t bestDiff = 0;
        for (uint32_t i = 0; s.records && i < s.capacity; ++i) {
            RyTexture& t = s.records[i];
            if (t.pendingRequest != request)
                continue;
            // The request no longer waits once it is drained.
            t.pendingRequest = nullptr;
            // Compares aspect ratios by cross-multiplying in 64 bits, which avoids division and
            // rounding.
            if (uint64_t(t.width) * request->height != uint64_t(t.height) * request->width)
                continue;
            int32_t diff = 0;
            if (!LevelDifference(request->width, t.width, &diff))
                continue;
            // Among matching textures the one with the largest difference wins.
            if (int32_t(t.level) + diff == int32_t(t.levels) && (!best || diff > bestDiff)) {
                best = &t;
                bestDiff = diff;
            }
        }
        // A negative difference means that the request is larger than the texture.
        if (best && bestDiff < 0)
            RyTexResizeApply(best, bestDiff);
        l.first = request->next;
        if (l.first)
            l.first->prev = nullptr;
        else
            l.last = nullptr;
        // The head has already moved on, so the caller's node can be cut loose and reused.
        request->next = request->prev = nullptr;
        --l.count;
    }
    RyCriticalSectionLeave(TexListLockId());
}
