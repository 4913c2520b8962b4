/*
 * Keeps ribbon trails in two fixed pools and turns them into textured strips. Streak_AddPoint puts
 * the newest point at the head of a trail's list and shapes the curve behind it, the ageing pass
 * hands expired points and emptied trails back, and Streaks_Draw walks what is left from newest to
 * oldest. All of them work on gStreaks, so Streaks_Init has to give it its pools before a trail
 * can start. A caller's handle word and its trail point at each other, and both directions are
 * compared before the link is reused.
 */
#include "game/characters/Streaks.h"

#include "game/basics/GameMaths.h"
#include "game/basics/PermBuffer.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/ry3d/rytexread.h"

#include <cstring>

StreakSystem gStreaks;

namespace {

// Additive, filtered, drawn late: both materials share the pattern; the
// first also writes no depth (its extra bit) and sorts after the second.
RYMTL* MakeMaterial(int32_t texture, bool first)
{
    RyMtlLockEnter();
    RYMTL* m = RyMtlCreateDefault(1);
    RyMtlLockLeave();
    if (!m)
        return nullptr;
    m->textureId = texture;
    m->colourScale = 1.0f;
    m->stateA = (m->stateA & ~(0xFu << RY_MTL_A_ALPHA_SHIFT)) | (2u << RY_MTL_A_ALPHA_SHIFT) | RY_MTL_A_FILTER;
    m->stateB = (m->stateB & ~RY_MTL_B_ALPHA_MASK) | 144u; // alpha reference
    m->desc.floatA = 5.0f;
    if (first) {
        m->stateA |= 1u << 26;
        m->drawFlags |= 4;
    }
    m->order = first ? 500 : 1;
    RyMtlUpdate(m);
    return m;
}

void PushTrail(StreakTrail** head, StreakTrail* t)
{
    t->previous = nullptr;
    t->next = *head;
    if (*head)
        (*head)->previous = t;
    *head = t;
}

void UnlinkTrail(StreakTrail** head, StreakTrail* t)
{
    if (t->previous)
        t->previous->next = t->next;
    else if (*head == t)
        *head = t->next;
    if (t->next)
        t->next->previous = t->previous;
    t->next = t->previous = nullptr;
}

// Clears the caller's word only while it still names this trail. After a key change the same word
// belongs to a newer trail, which would otherwise lose its handle.
void ReleaseHandle(StreakTrail* t)
{
    if (t->handle && *t->handle == t)
        *t->handle = nullptr;
    t->handle = nullptr;
}

StreakTrail* TakeTrail(StreakTrail** handle, uint8_t material, uint32_t colour, uint32_t key)
{
    StreakTrail* t = gStreaks.freeTrails;
    if (!t)
        return nullptr;
    UnlinkTrail(&gStreaks.freeTrails, t);
    PushTrail(&gStreaks.active, t);
    t->points = nullptr;
    if (t->handle)
        *t->handle = nullptr;
    t->handle = handle;
    *handle = t;
    t->colour = colour;
    t->material = material;
    t->key = key;
    return t;
}

// Samples 1 .. segments-1 of the curve from the newer point to older.
void Sample(StreakPoint* older, const StreakPoint* newer)
{
    // With 4 segments t runs 0.25, 0.5, 0.75; with 1 the loop does nothing. Both tangents point
    // from newer to older, so the older end's is negated to put its control point back inside the
    // gap.
    for (int32_t j = 1; j < older->segments; ++j) {
        const float t = float(j) / float(older->segments);
        Bezier_Evaluate(older->samplesA[j - 1], newer->edgeA, older->edgeA, newer->tangentA, older->tangentA, 0, 1, t);
        Bezier_Evaluate(older->samplesB[j - 1], newer->edgeB, older->edgeB, newer->tangentB, older->tangentB, 0, 1, t);
    }
}

// p, q and r run from newest to oldest. Without r both tangents are a third of the gap, which
// gives a straight, evenly spaced line. With r, half of the next gap bends q: for p = 0, q = 3, r
// = 5 on one axis, pt is 1 and qt is (3 + 1) / 3.
void Tangents(const float* p, const float* q, const float* r, float* pt, float* qt)
{
    for (int32_t k = 0; k < 3; ++k) {
        const float d = q[k] - p[k];
        pt[k] = d / 3.0f;
        qt[k] = r ? (d + 0.5f * (r[k] - q[k])) / 3.0f : d / 3.0f;
    }
}

// Alpha is scaled by twice the remaining life and capped: 255 with 0.25 seconds left gives 127.5,
// cut to 127. Life can be below zero here, since ageing removes one point per trail a pass, and a
// negative float must not reach the unsigned conversion.
uint32_t Faded(uint32_t colour, float life)
{
    const float a = 2.0f * (life > 0.0f ? life : 0.0f) * float(colour >> 24);
    const uint32_t alpha = a > 255.0f ? 255u : uint32_t(a);
    return (colour & 0xFFFFFFu) | (alpha << 24);
}

void Pair(RyPolyVertex* v, const float* a, const float* b, float outerU, uint32_t colour)
{
    for (int32_t e = 0; e < 2; ++e) {
        std::memcpy(v[e].position, e ? b : a, sizeof v[e].position);
        v[e].colour = colour;
        v[e].uv[0] = e ? outerU : 0.01f;
    }
}

} // namespace

void Bezier_Evaluate(float* out, const float* p1, const float* p2, const float* tangent1, const float* tangent2,
                     int32_t negate1, int32_t negate2, float t)
{
    const float s = 1.0f - t;
    const float b0 = s * s * s, b1 = 3.0f * t * s * s, b2 = 3.0f * t * t * s, b3 = t * t * t;
    for (int32_t k = 0; k < 3; ++k) {
        const float c1 = p1[k] + (negate1 ? -tangent1[k] : tangent1[k]);
        const float c2 = p2[k] + (negate2 ? -tangent2[k] : tangent2[k]);
        out[k] = b0 * p1[k] + b1 * c1 + b2 * c2 + b3 * p2[k];
    }
}

bool Streaks_Init(uint8_t** cursor, uint8_t* end, const char* textureName)
{
    if (!cursor || !*cursor || !end)
        return false;
    // Four bytes of alignment is the least; the records hold pointers, so they take theirs.
    constexpr uintptr_t kAlign = alignof(StreakPoint) > 4 ? alignof(StreakPoint) : 4;
    static_assert(alignof(StreakTrail) <= kAlign && sizeof(StreakPoint) % alignof(StreakTrail) == 0);
    // Rounds up to the alignment: with 8, a hex address ending in 1 moves to one ending in 8. The
    // start is compared with the end before subtracting, because the unsigned difference would
    // wrap if it lay beyond.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(*cursor) + kAlign - 1) & ~(kAlign - 1);
    const size_t need = sizeof(StreakPoint) * kStreakPoints + sizeof(StreakTrail) * kStreakTrails;
    if (start > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - start < need)
        return false;
    uint8_t* p = reinterpret_cast<uint8_t*>(start);
    std::memset(p, 0, need);
    gStreaks.points = reinterpret_cast<StreakPoint*>(p);
    gStreaks.trails = reinterpret_cast<StreakTrail*>(p + sizeof(StreakPoint) * kStreakPoints);
    *cursor = p + need;
    gStreaks.materials[0] = gStreaks.materials[1] = nullptr;
    if (textureName) {
        const int32_t texture = RyTexLoadFile(textureName);
        gStreaks.materials[0] = MakeMaterial(texture, true);
        gStreaks.materials[1] = MakeMaterial(texture, false);
    }
    Streaks_Reset();
    return true;
}

void Streaks_Init() { Streaks_Init(PermBuffer_Cursor(), *PermBuffer_End(), "stuff\\streak.pnt"); }

// Does not touch the callers' handle words. Clearing each trail's own handle is enough, as
// Streak_AddPoint then sees the mismatch and drops the old word.
void Streaks_Reset()
{
    gStreaks.active = gStreaks.freeTrails = nullptr;
    gStreaks.freePoints = nullptr;
    if (!gStreaks.trails || !gStreaks.points)
        return;
    for (int32_t i = kStreakTrails - 1; i >= 0; --i) {
        StreakTrail& t = gStreaks.trails[i];
        t.index = uint16_t(i);
        t.handle = nullptr;
        t.points = nullptr;
        PushTrail(&gStreaks.freeTrails, &t);
    }
    for (int32_t i = kStreakPoints - 1; i >= 0; --i) {
        gStreaks.points[i].next = gStreaks.freePoints;
        gStreaks.points[i].previous = nullptr;
        gStreaks.freePoints = &gStreaks.points[i];
    }
}

void Streak_AddPoint(const float* edges, float life, uint32_t colour, StreakTrail** handle, uint8_t material,
                     uint32_t key)
{
    if (!edges || !handle)
        return;
    // A handle whose trail went back to the pool (aged out or reset) is stale.
    if (*handle && ((*handle)->key != key || (*handle)->handle != handle))
        *handle = nullptr;
    StreakTrail* t = *handle ? *handle : TakeTrail(handle, material, colour, key);
    if (!t)
        return;
    // Set before a point is sought, so a trail that can only overwrite its newest point still
    // keeps its handle through the next ageing pass.
    t->touched = 1;
    t->colour = colour;

    StreakPoint* p = gStreaks.freePoints;
    if (p) {
        gStreaks.freePoints = p->next;
        p->previous = nullptr;
        p->next = t->points;
        if (t->points)
            t->points->previous = p;
        t->points = p;
        p->segments = 1;
    } else if (!(p = t->points)) {
        return;
    }
    std::memcpy(p->edgeA, edges, sizeof p->edgeA);
    std::memcpy(p->edgeB, edges + 3, sizeof p->edgeB);
    p->life = life;
    StreakPoint* q = p->next;
    if (!q)
        return;
    StreakPoint* r = q->next;
    // The new point changes q's tangent, so the gap between q and r has to be sampled again, with
    // the segment count it already has.
    Tangents(p->edgeA, q->edgeA, r ? r->edgeA : nullptr, p->tangentA, q->tangentA);
    Tangents(p->edgeB, q->edgeB, r ? r->edgeB : nullptr, p->tangentB, q->tangentB);
    if (r)
        Sample(r, q);
    // Two segments per sixtieth of a second: 1/30 s gives 4, while 0.5 s gives 60, cut to 8 so
    // that the samples fit their seven slots.
    const int32_t n = int32_t(2.0f * 60.0f * Game_FrameTime);
    q->segments = n > 8 ? 8 : n < 1 ? 1 : n;
    if (q->segments >= 2)
        Sample(q, p);
}

void Streaks_Age(float dt)
{
    if (dt == 0.0f)
        return;
    for (StreakTrail* t = gStreaks.active; t;) {
        // Read first, since the trail may move to the free list below, which rewrites its links.
        StreakTrail* next = t->next;
        if (!t->touched)
            ReleaseHandle(t);
        t->touched = 0;
        StreakPoint* oldest = nullptr;
        for (StreakPoint* p = t->points; p; p = p->next) {
            p->life -= dt;
            oldest = p;
        }
        // Only the oldest point is tested; expired points ahead of it wait for later passes.
        if (oldest && oldest->life <= 0.0f) {
            if (oldest->previous)
                oldest->previous->next = nullptr;
            else
                t->points = nullptr;
            oldest->previous = nullptr;
            oldest->next = gStreaks.freePoints;
            gStreaks.freePoints = oldest;
        }
        if (!t->points) {
            UnlinkTrail(&gStreaks.active, t);
            PushTrail(&gStreaks.freeTrails, t);
            // Needed for a trail touched since the last pass, whose handle the release above left
            // in place.
            ReleaseHandle(t);
        }
        t = next;
    }
}

void Streaks_AgeFrame() { Streaks_Age(Game_FrameTime); }

void Streaks_Draw()
{
    RyPolyVertex v[kStreakMaxVertices] = {};
    for (const StreakTrail* t = gStreaks.active; t; t = t->next) {
        int32_t n = 0;
        for (const StreakPoint* p = t->points; p; p = p->next) {
            // A trail that outgrows the buffer ends the whole pass: it and the trails behind it
            // are not drawn.
            if (n + 2 > kStreakMaxVertices)
                return;
            const uint32_t colour = Faded(t->colour, p->life);
            Pair(v + n, p->edgeA, p->edgeB, 0.99f, colour);
            n += 2;
            const StreakPoint* q = p->next;
            if (!q || q->segments < 2)
                continue;
            if (n + 2 * (q->segments - 1) > kStreakMaxVertices)
                return;
            for (int32_t j = 0; j < q->segments - 1; ++j, n += 2)
                Pair(v + n, q->samplesA[j], q->samplesB[j], 1.01f, colour);
        }
        // Runs after the trail is built because it divides by the final count: with 4 vertices the
        // pairs get 0 and 0.495.
        for (int32_t k = 0; k < n; k += 2)
            v[k].uv[1] = v[k + 1].uv[1] = float(k) / float(n) * 0.99f;
        RYMTL* m = gStreaks.materials[t->material ? 1 : 0];
        if (n > 3 && m)
            RyPrimDrawPoly(v, n, nullptr, m);
    }
}
