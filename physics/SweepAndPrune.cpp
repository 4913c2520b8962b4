/*
 * Keeps the box endpoints of all inserted proxies in one sorted array per axis and tells a
 * callback when two boxes start or stop overlapping on all three axes. Each endpoint carries a
 * stab count, the number of boxes that begin before it and end at or after it, so a search can
 * find the boxes around a position without scanning the whole axis. Insertion and removal gather
 * the affected pairs through one shared collection routine, while moves slide endpoints past their
 * neighbours. The endpoint arrays, the proxies' index slots and their stored boxes must stay in
 * step. Casts and box queries walk the plain proxy list instead.
 */
#include "physics/BroadPhase.h"
#include "physics/KineCast.h"

#include <cfloat>
#include <cstring>

namespace {

constexpr int32_t kCandidateCapacity = 2048;

// Gathers the proxies met during the three axis passes. A proxy is stored once, on its first
// meeting, and its counter then tells on how many axes it overlaps, so the counters must be zero
// when a collection starts.
struct Candidates {
    SapProxy* items[kCandidateCapacity];
    int32_t count = 0;

    void Take(SapProxy* p)
    {
        if (p->counter == 0) {
            // A proxy refused here keeps counter zero, so it gets no report and needs no reset
            // afterwards.
            if (count >= kCandidateCapacity) {
                KineGetStats().candidateRefusals++;
                return;
            }
            items[count++] = p;
        }
        p->counter++;
    }
};

// (value, kind) order: at equal values a minimum sorts before a maximum.
inline bool Before(float va, int16_t ka, float vb, int16_t kb)
{
    return va < vb || (va == vb && ka < kb);
}

// First index whose endpoint sorts after (value, kind).
int32_t UpperBound(const SapAxis& axis, float value, int16_t kind)
{
    // Binary search over [0, count]; the result is axis.count when no endpoint sorts after the
    // key, so callers must check before they read that slot.
    int32_t lo = 0, hi = axis.count;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        const SapEndpoint& e = axis.endpoints[mid];
        if (Before(value, kind, e.value, e.kind))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

inline void Reindex(SapAxis& axis, int a, int32_t i)
{
    SapEndpoint& e = axis.endpoints[i];
    // Slots 2a and 2a + 1 hold the positions of the minimum and maximum on axis a; the maximum on
    // axis 1 is in slot 3, for example.
    e.proxy->index[2 * a + e.kind] = i;
}

// Whether two proxies' stored boxes overlap on the two axes other than a
// (inclusive: boxes that touch overlap).
inline bool OverlapOtherAxes(const SapProxy* p, const SapProxy* q, int a)
{
    for (int k = 0; k < 3; ++k)
        if (k != a && (p->lo[k] > q->hi[k] || q->lo[k] > p->hi[k]))
            return false;
    return true;
}

// Insertion sort of one endpoint of p towards lower (Down) or higher values,
// with the stab-count changes and pair reports of every endpoint it passes;
// returns the index where it comes to rest.
template <bool Down>
int32_t Slide(SapAxis& axis, int a, int32_t i, SapEndpoint& moving, SapProxy* p,
              BpCallBack* callback)
{
    // Slot i is a hole during the loop: moving is the caller's copy, passed endpoints shift into
    // the hole, and the caller stores the copy at the returned index.
    SapEndpoint* ends = axis.endpoints;
    const int32_t count = axis.count;
    const int16_t kind = moving.kind;
    // Passing an endpoint of the same kind: a minimum passing a minimum
    // downwards or a maximum passing a maximum upwards gives the passed one
    // a box more. Passing one of the other kind starts an overlap on this
    // axis in the same two directions and ends one in the others.
    const bool gains = (kind == 0) == Down;
    for (;;) {
        int32_t j = Down ? i - 1 : i + 1;
        if (Down ? j < 0 : j >= count)
            break;
        SapEndpoint& other = ends[j];
        bool pass = Down ? Before(moving.value, kind, other.value, other.kind)
                         : Before(other.value, other.kind, moving.value, kind);
        if (!pass)
            break;
        if (other.kind == kind) {
            other.stab += gains ? 1 : -1;
            moving.stab += gains ? -1 : 1;
        } else if (other.proxy != p) {
            // A minimum at 5 going down to 3 past another box's maximum at 4 now covers that
            // maximum, and the other box now covers it, so both counts rise by one.
            other.stab += gains ? 1 : -1;
            moving.stab += gains ? 1 : -1;
            // This axis has just changed its overlap state, so the other two decide whether the
            // pair as a whole begins or ends. During a move they hold new bounds for axes already
            // handled and old ones for the rest.
            if (callback && OverlapOtherAxes(p, other.proxy, a)) {
                if (gains)
                    callback->PairBegin(other.proxy->user, p->user);
                else
                    callback->PairEnd(other.proxy->user, p->user);
            }
        }
        ends[i] = other;
        other.proxy->index[2 * a + other.kind] = i;
        i = j;
    }
    return i;
}

}  // namespace

float KineSegmentEntry(const KineVec4& origin, const KineVec4& displacement, const KineVec4& min,
                       const KineVec4& max)
{
    // Works in fractions of the displacement: from 0 with displacement 10, a slab from 2 to 4
    // gives 0.2 and 0.4. Starting entry at zero makes an origin inside the box return 0 and turns
    // a box behind the origin into a miss. The result may exceed 1, so callers compare it with
    // their own limit.
    float entry = 0.0f;
    float exit = FLT_MAX;
    for (int i = 0; i < 3; ++i) {
        float d = displacement[i];
        if (d == 0.0f) {
            // Unbounded slab fractions: inside the slab or never.
            if (origin[i] < min[i] || origin[i] > max[i])
                return FLT_MAX;
            continue;
        }
        float t1 = (min[i] - origin[i]) / d;
        float t2 = (max[i] - origin[i]) / d;
        float lo = t1 < t2 ? t1 : t2;
        float hi = t1 < t2 ? t2 : t1;
        if (lo > entry)
            entry = lo;
        if (hi < exit)
            exit = hi;
    }
    if (entry - exit > 0.0f)
        return FLT_MAX;
    return entry;
}

SweepAndPrune::SweepAndPrune(int32_t capacity, BpCallBack* cb) : BroadPhase(cb)
{
    if (capacity < 0)
        capacity = 0;
    // Kept because the destructor must work out the same block sizes again for KineFree.
    proxyCapacity = capacity;
    for (SapAxis& axis : axes) {
        axis.count = 0;
        axis.capacity = 2 * capacity;
        // At least one element is allocated even at capacity zero; the destructor repeats this
        // rule.
        int32_t bytes = (int32_t)sizeof(SapEndpoint) * (axis.capacity > 0 ? axis.capacity : 1);
        axis.endpoints = (SapEndpoint*)KineAlloc(KineClassSize(bytes));
        std::memset(axis.endpoints, 0, (size_t)bytes);
    }
    int32_t bytes = (int32_t)sizeof(SapProxy*) * (capacity > 0 ? capacity : 1);
    proxies.count = 0;
    proxies.capacity = capacity;
    proxies.array = (SapProxy**)KineAlloc(KineClassSize(bytes));
    std::memset(proxies.array, 0, (size_t)bytes);
}

// Releases the arrays only; the proxy objects themselves are deleted in RemoveProxy.
SweepAndPrune::~SweepAndPrune()
{
    for (SapAxis& axis : axes) {
        int32_t bytes = (int32_t)sizeof(SapEndpoint) * (axis.capacity > 0 ? axis.capacity : 1);
        KineFree(axis.endpoints, KineClassSize(bytes));
    }
    int32_t bytes = (int32_t)sizeof(SapProxy*) * (proxyCapacity > 0 ? proxyCapacity : 1);
    KineFree(proxies.array, KineClassSize(bytes));
}

// Collects the proxies that overlap [min, max] on each axis; the report is
// called with every proxy that overlaps on all three.
template <class Report>
void SweepAndPrune::CollectCandidates(SapProxy* self, const KineVec4& min, const KineVec4& max,
                                      Report report)
{
    // Static storage is shared between instances, so a report must not start another collection of
    // the same kind while this list is being read.
    static Candidates candidates;
    candidates.count = 0;
    for (int a = 0; a < 3; ++a) {
        SapAxis& axis = axes[a];
        // Searching with kind 0 places p after minimums equal to min[a] but before maximums equal
        // to it, so a box that ends exactly where this one begins still counts as overlapping.
        int32_t p = UpperBound(axis, min[a], 0);
        // The stab count at p is the number of boxes that span this position, which is how many
        // the backward walk has to find. At either end of the array no box can span it.
        int32_t c = (p == 0 || p == axis.count) ? 0 : axis.endpoints[p].stab;
        for (int32_t i = p - 1; i >= 0 && c > 0; --i) {
            SapEndpoint& e = axis.endpoints[i];
            // A minimum before p whose maximum is at or after p belongs to a spanning box.
            // Counting c down ends the walk as soon as the last one is found.
            if (e.kind == 0 && e.proxy->index[2 * a + 1] >= p) {
                if (e.proxy != self)
                    candidates.Take(e.proxy);
                --c;
            }
        }
        // Boxes that begin in [p, q) also overlap. They are disjoint from the spanning ones, so a
        // proxy is taken at most once per axis and its counter cannot pass 3.
        int32_t q = UpperBound(axis, max[a], 1);
        for (int32_t i = p; i < q; ++i) {
            SapEndpoint& e = axis.endpoints[i];
            if (e.kind == 0 && e.proxy != self)
                candidates.Take(e.proxy);
        }
        if (self) {
            // Insert self's endpoints on this axis now that its candidates are known.
            int32_t n = axis.count;
            // Read before the shift: a new endpoint is spanned by the same boxes as the endpoint
            // whose place it takes, or by none at the end of the array.
            uint16_t stabMin = p < n ? axis.endpoints[p].stab : 0;
            uint16_t stabMax = q < n ? axis.endpoints[q].stab : 0;
            // The tail moves two places first, which clears room for the middle part to move one.
            // Insert's capacity check guarantees the two free slots.
            std::memmove(&axis.endpoints[q + 2], &axis.endpoints[q],
                         sizeof(SapEndpoint) * (size_t)(n - q));
            std::memmove(&axis.endpoints[p + 1], &axis.endpoints[p],
                         sizeof(SapEndpoint) * (size_t)(q - p));
            axis.endpoints[p] = SapEndpoint{self, min[a], 0, stabMin};
            axis.endpoints[q + 1] = SapEndpoint{self, max[a], 1, stabMax};
            self->lo[a] = min[a];
            self->hi[a] = max[a];
            axis.count = n + 2;
            // Everything after self's minimum up to and including its own maximum is now inside
            // self. Inserting [1, 2] into an axis holding [0, 4] gives p = q = 1 and turns the
            // counts 0, 1 into 0, 1, 2, 1.
            for (int32_t i = p + 1; i <= q + 1; ++i)
                axis.endpoints[i].stab++;
            for (int32_t i = p; i < axis.count; ++i)
                Reindex(axis, a, i);
        }
    }
    for (int32_t i = 0; i < candidates.count; ++i) {
        SapProxy* other = candidates.items[i];
        if (other->counter == 3)
            report(other);
        // Reset for partial overlaps too, or the next collection would start from a leftover
        // count.
        other->counter = 0;
    }
    candidates.count = 0;
}

bool SweepAndPrune::Insert(SapProxy* p, const KineVec4& min, const KineVec4& max)
{
    // Refusing here leaves p untouched, and AddProxy then deletes it and returns null.
    if (proxyCount >= proxyCapacity) {
        KineGetStats().proxyRefusals++;
        return false;
    }
    proxies.Append(p);
    CollectCandidates(p, min, max, [&](SapProxy* other) {
        if (callback)
            callback->PairBegin(other->user, p->user);
    });
    proxyCount++;
    return true;
}

void SweepAndPrune::Remove(SapProxy* p)
{
    if (p->index[0] < 0)
        return;
    for (int32_t i = 0; i < proxies.count; ++i) {
        if (proxies.array[i] == p) {
            // The last proxy fills the gap, so the list keeps no particular order.
            proxies.array[i] = proxies.array[--proxies.count];
            break;
        }
    }
    KineVec4 min, max;
    GetProxyBounds(p, min, max);
    for (int a = 0; a < 3; ++a) {
        SapAxis& axis = axes[a];
        int32_t lo = p->index[2 * a];
        int32_t hi = p->index[2 * a + 1];
        // Endpoints strictly between the two lose the box that is going away. This must happen
        // before the shifts, while lo and hi are still valid positions.
        for (int32_t i = lo + 1; i < hi; ++i)
            axis.endpoints[i].stab--;
        int32_t n = axis.count;
        // The endpoints between move down one place and those after the maximum move down two,
        // closing both gaps.
        std::memmove(&axis.endpoints[lo], &axis.endpoints[lo + 1],
                     sizeof(SapEndpoint) * (size_t)(hi - lo - 1));
        std::memmove(&axis.endpoints[hi - 1], &axis.endpoints[hi + 1],
                     sizeof(SapEndpoint) * (size_t)(n - hi - 1));
        axis.count = n - 2;
        for (int32_t i = lo; i < axis.count; ++i)
            Reindex(axis, a, i);
    }
    // Searching with the old box after the endpoints are gone finds the former partners but not p
    // itself. Passing null for self keeps the search from inserting anything.
    CollectCandidates(nullptr, min, max, [&](SapProxy* other) {
        if (callback)
            callback->PairEnd(other->user, p->user);
    });
    p->index[0] = -1;
    proxyCount--;
}

void SweepAndPrune::MoveEndpoint(SapProxy* p, int a, int which, float value)
{
    SapAxis& axis = axes[a];
    int32_t i = p->index[2 * a + which];
    // A copy is needed because Slide overwrites this slot as soon as one neighbour is passed.
    SapEndpoint moving = axis.endpoints[i];
    if (moving.value == value)
        return;
    bool down = value < moving.value;
    moving.value = value;
    i = down ? Slide<true>(axis, a, i, moving, p, callback)
             : Slide<false>(axis, a, i, moving, p, callback);
    axis.endpoints[i] = moving;
    Reindex(axis, a, i);
    (which ? p->hi : p->lo)[a] = value;
}

void SweepAndPrune::Move(SapProxy* p, const KineVec4& min, const KineVec4& max)
{
    if (p->index[0] < 0)
        return;
    // The six endpoints lie far apart: fetch them together, not one by one.
    for (int a = 0; a < 3; ++a) {
        __builtin_prefetch(&axes[a].endpoints[p->index[2 * a]], 1);
        __builtin_prefetch(&axes[a].endpoints[p->index[2 * a + 1]], 1);
    }
    for (int a = 0; a < 3; ++a) {
        // The order keeps the minimum from passing its own maximum. Going from [0, 1] to [5, 6]
        // moves the maximum first; going to [-6, -5] moves the minimum first. A box that jumps
        // right over another on this axis can therefore report a begin followed by an end.
        if (min[a] > p->hi[a]) {
            MoveEndpoint(p, a, 1, max[a]);
            MoveEndpoint(p, a, 0, min[a]);
        } else {
            MoveEndpoint(p, a, 0, min[a]);
            MoveEndpoint(p, a, 1, max[a]);
        }
    }
}

KineProxy* SweepAndPrune::AddProxy(Entity* user, const KineVec4& min, const KineVec4& max)
{
    SapProxy* p = new SapProxy;
    p->user = user;
    // A negative index[0] marks a proxy that is not in the arrays; Remove, Move and the bounds
    // query test for it.
    for (int32_t& index : p->index)
        index = -1;
    p->counter = 0;
    for (int a = 0; a < 3; ++a)
        p->lo[a] = p->hi[a] = 0.0f;
    if (!Insert(p, min, max)) {
        delete p;
        return nullptr;
    }
    return p;
}

void SweepAndPrune::RemoveProxy(KineProxy** handle)
{
    if (!handle || !*handle)
        return;
    SapProxy* p = (SapProxy*)*handle;
    Remove(p);
    delete p;
    *handle = nullptr;
}

void SweepAndPrune::UpdateProxy(KineProxy* handle, const KineVec4& min, const KineVec4& max)
{
    if (handle)
        Move((SapProxy*)handle, min, max);
}

void SweepAndPrune::GetProxyBounds(KineProxy* handle, KineVec4& min, KineVec4& max)
{
    SapProxy* p = (SapProxy*)handle;
    min = KineVec(0, 0, 0);
    max = KineVec(0, 0, 0);
    if (!p || p->index[0] < 0)
        return;
    for (int a = 0; a < 3; ++a) {
        min[a] = p->lo[a];
        max[a] = p->hi[a];
    }
}

bool SweepAndPrune::CastSegment(const KineVec4& origin, const KineVec4& displacement,
                                const KineVec4* grow, BpCastCallBack& cb)
{
    // Test returns the new limit, so after it returns 0.4 a box entered at 0.6 is no longer
    // tested. The proxies come in list order, not by distance.
    float limit = 1.0f;
    for (int32_t i = 0; i < proxies.count; ++i) {
        SapProxy* p = proxies.array[i];
        KineVec4 min, max;
        GetProxyBounds(p, min, max);
        // Sweeping a box is treated as sweeping its centre against boxes enlarged by its half
        // extent.
        if (grow) {
            for (int k = 0; k < 3; ++k) {
                min[k] -= (*grow)[k];
                max[k] += (*grow)[k];
            }
        }
        float entry = KineSegmentEntry(origin, displacement, min, max);
        if (entry >= 0.0f && entry <= limit)
            limit = cb.Test(p->user);
    }
    return limit != 1.0f;
}

bool SweepAndPrune::CastRay(const KineVec4& origin, const KineVec4& displacement,
                            BpCastCallBack& cb)
{
    return CastSegment(origin, displacement, nullptr, cb);
}

bool SweepAndPrune::CastBox(const KineVec4& origin, const KineVec4& displacement,
                            const KineVec4& halfExtent, BpCastCallBack& cb)
{
    return CastSegment(origin, displacement, &halfExtent, cb);
}

void SweepAndPrune::QueryBox(const KineVec4& centre, const KineVec4& halfExtent,
                             KineList<KineProxy>& out)
{
    for (int32_t i = 0; i < proxies.count; ++i) {
        SapProxy* p = proxies.array[i];
        KineVec4 min, max;
        GetProxyBounds(p, min, max);
        bool overlap = true;
        for (int k = 0; k < 3; ++k)
            if (!(min[k] <= centre[k] + halfExtent[k] && centre[k] - halfExtent[k] <= max[k]))
                overlap = false;
        if (overlap)
            out.Append(p);
    }
}

void SweepAndPrune::RefreshProxy(KineProxy* handle)
{
    SapProxy* p = (SapProxy*)handle;
    if (!p || p->index[0] < 0)
        return;
    KineVec4 min, max;
    GetProxyBounds(p, min, max);
    // Taking the proxy out and putting it back with the same bounds ends its current pairs and
    // begins them again. Remove has just freed the slot that Insert needs.
    Remove(p);
    Insert(p, min, max);
}

void SweepAndPrune::CollectAllProxies(KineList<KineProxy>& out)
{
    // Each proxy has exactly one minimum on the first axis, so it is appended once, in order of
    // that value.
    const SapAxis& axis = axes[0];
    for (int32_t i = 0; i < axis.count; ++i)
        if (axis.endpoints[i].kind == 0)
            out.Append(axis.endpoints[i].proxy);
}

void SweepAndPrune::DebugDraw()
{
    for (int32_t i = 0; i < proxies.count; ++i) {
        KineVec4 min, max;
        GetProxyBounds(proxies.array[i], min, max);
    }
}

// Recounts the stabs from their definition for every endpoint, which takes quadratic time per
// axis, so it suits checks rather than regular use.
bool SweepAndPrune::Validate() const
{
    for (int a = 0; a < 3; ++a) {
        const SapAxis& axis = axes[a];
        if (axis.count != 2 * proxyCount)
            return false;
        for (int32_t i = 0; i < axis.count; ++i) {
            const SapEndpoint& e = axis.endpoints[i];
            if (e.proxy->index[2 * a + e.kind] != i)
                return false;
            if (e.value != (e.kind ? e.proxy->hi[a] : e.proxy->lo[a]))
                return false;
            if (i > 0) {
                const SapEndpoint& prev = axis.endpoints[i - 1];
                if (Before(e.value, e.kind, prev.value, prev.kind))
                    return false;
            }
            // Boxes whose minimum lies before i and whose maximum is at or after i.
            uint16_t stab = 0;
            for (int32_t j = 0; j < i; ++j) {
                const SapEndpoint& m = axis.endpoints[j];
                if (m.kind == 0 && m.proxy->index[2 * a + 1] >= i)
                    stab++;
            }
            if (stab != e.stab)
                return false;
        }
    }
    return true;
}
