/*
 * Samples the channels of key-track items into records, blends a further animation into such
 * records, or samples two animations at once and mixes them. Each sampling call first takes an
 * array of record addresses from the slot pool and then one value record per item, so either pool
 * can run out on its own: no slots fails the whole call, no values leaves single entries null. The
 * key position is worked out once per animation and shared by all items and channels.
 */
#include "ry2api/ry3d/rychanset.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <mutex>

namespace {

std::mutex g_ptrPoolLock;
void* g_ptrPool[RY_ANIM_PTR_POOL_SLOTS];
int32_t g_ptrPoolRemaining = RY_ANIM_PTR_POOL_SLOTS;

// Gives 0 for a null animation, a negative item or one past the end, so loops bounded by the
// result never touch the animation in those cases.
inline int32_t ChannelsOf(const RyKeyTrackAnim* a, int32_t item)
{
    return a && item >= 0 && item < a->itemCount && a->channelCount > 0 ? a->channelCount : 0;
}

} // namespace

uint32_t* RyAnimValuePoolAlloc(uint32_t count) { return RyScratchAlloc(count); }

// Hands out slots from the top of the array downwards: with 4096 left, a request for 4 returns
// &g_ptrPool[4092].
void** RyAnimPtrPoolAlloc(uint32_t count)
{
    std::lock_guard<std::mutex> hold(g_ptrPoolLock);
    const int64_t remaining = int64_t{g_ptrPoolRemaining} - count;
    // The count stays negative after a failure, so even smaller requests fail until the reset. The
    // clamp keeps repeated failures from wrapping it back to a positive number.
    g_ptrPoolRemaining = remaining < INT32_MIN ? INT32_MIN : static_cast<int32_t>(remaining);
    if (remaining < 0) return nullptr;
    void** slots = &g_ptrPool[remaining];
    // Slots are reused after a reset, and callers skip holes without writing them, so old
    // addresses must be cleared here.
    for (uint32_t i = 0; i < count; ++i) slots[i] = nullptr;
    return slots;
}

void RyAnimPtrPoolReset()
{
    std::lock_guard<std::mutex> hold(g_ptrPoolLock);
    g_ptrPoolRemaining = RY_ANIM_PTR_POOL_SLOTS;
}

uint32_t** RyChanAnimSample(int32_t count, const int16_t* list, const RyKeyTrackAnim* anim, float time,
                            uint32_t** records, float weight)
{
    if (records && !(weight == 0.0f)) {
        RyChanAnimBlendInto(count, list, anim, time, records, weight);
        return records;
    }
    if (!anim || count <= 0) return nullptr;
    const int32_t n = list ? count : 1;
    auto** out = reinterpret_cast<uint32_t**>(RyAnimPtrPoolAlloc(static_cast<uint32_t>(n)));
    if (!out) return nullptr;
    RyAnimKeyPos pos;
    RyAnimGetKeyPos(anim, time, &pos);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t item = list ? list[k] : 0;
        if (item < 0) continue;
        // An item past the end has 0 channels but still gets a record, an empty one; only a hole
        // or an exhausted value pool leaves null.
        const int32_t c = ChannelsOf(anim, item);
        uint32_t* rec = RyAnimValuePoolAlloc(static_cast<uint32_t>(c));
        out[k] = rec;
        if (!rec) continue;
        float* v = RyChanValuesData(rec);
        for (int32_t i = 0; i < c; ++i) v[i] = RyKeyTrackValue(*anim, static_cast<uint32_t>(item * c + i), pos);
    }
    return out;
}

void RyChanAnimBlendInto(int32_t count, const int16_t* list, const RyKeyTrackAnim* anim, float time,
                         uint32_t** records, float weight)
{
    if (!anim || count <= 0 || !records) return;
    const int32_t n = list ? count : 1;
    RyAnimKeyPos pos;
    RyAnimGetKeyPos(anim, time, &pos);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t item = list ? list[k] : 0;
        const int32_t c = ChannelsOf(anim, item);
        uint32_t* rec = records[k];
        // Blending needs equal channel counts, as rec[1] tells how many values the record has room
        // for; other records stay as they were.
        if (c < 1 || !rec || rec[1] != static_cast<uint32_t>(c)) continue;
        float* v = RyChanValuesData(rec);
        for (int32_t i = 0; i < c; ++i)
            v[i] = v[i] * (1.0f - weight) + RyKeyTrackValue(*anim, static_cast<uint32_t>(item * c + i), pos) * weight;
    }
}

uint32_t** RyChanAnimSampleBlend(int32_t count, const int16_t* list, const RyKeyTrackAnim* a, float timeA,
                                 const RyKeyTrackAnim* b, float timeB, float weight)
{
    if ((!a && !b) || count <= 0) return nullptr;
    const int32_t n = list ? count : 1;
    auto** out = reinterpret_cast<uint32_t**>(RyAnimPtrPoolAlloc(static_cast<uint32_t>(n)));
    if (!out) return nullptr;
    RyAnimKeyPos pa{}, pb{};
    if (a) RyAnimGetKeyPos(a, timeA, &pa);
    if (b) RyAnimGetKeyPos(b, timeB, &pb);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t item = list ? list[k] : 0;
        if (item < 0) continue;
        const int32_t ca = ChannelsOf(a, item), cb = ChannelsOf(b, item);
        const int32_t c = ca > cb ? ca : cb;
        uint32_t* rec = RyAnimValuePoolAlloc(static_cast<uint32_t>(c));
        out[k] = rec;
        if (!rec) continue;
        float* v = RyChanValuesData(rec);
        for (int32_t i = 0; i < c; ++i) {
            // Each animation is indexed by its own channel count: for item 1 with 2 and 4
            // channels, a starts at value 2 and b at value 4. A null animation has count 0 and is
            // never dereferenced.
            const float va = i < ca ? RyKeyTrackValue(*a, static_cast<uint32_t>(item * ca + i), pa) : 0.0f;
            const float vb = i < cb ? RyKeyTrackValue(*b, static_cast<uint32_t>(item * cb + i), pb) : 0.0f;
            v[i] = vb * weight + va * (1.0f - weight);
        }
    }
    return out;
}
