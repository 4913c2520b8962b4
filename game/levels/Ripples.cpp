/*
 * Runs ripples in a fixed pool carved out of a caller's memory region. Each ripple sits on one of
 * two circular lists, free or active, and moves between them by relinking, so its address stays
 * the same. Ripple_Add takes a free ripple or restarts the oldest; Ripples_UpdatePool ages and
 * animates the active ones and gives back the expired. Ripples_InitPool must run first, as it also
 * sets the scratch list that the update needs.
 */
#include "game/levels/Ripples.h"

#include "game/gizmos/RippleEffects.h"
#include "game/basics/GameMaths.h"
#include "game/basics/PermBuffer.h"
#include "game/app/NeighbourSteps.h"

#include <cstring>

RipplePool* gRipplePool = nullptr;
Ripple** gRippleScratch = nullptr;

namespace {

// a must be a power of two for the mask to work. With a = 128, address 0x1001 becomes 0x1080, and
// 0x1080 stays as it is.
uint8_t* Align(uint8_t* p, uintptr_t a)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

// Every ripple on one circular free list in array order.
void LinkFree(RipplePool* pool)
{
    const int32_t n = pool->capacity;
    for (int32_t i = 0; i < n; ++i) {
        pool->ripples[i].next = &pool->ripples[(i + 1) % n];
        pool->ripples[i].previous = &pool->ripples[(i + n - 1) % n];
    }
    pool->freeHead = n > 0 ? pool->ripples : nullptr;
    pool->activeHead = nullptr;
    pool->oldest = nullptr;
    pool->activeCount = 0;
}

void Unlink(Ripple* r)
{
    r->previous->next = r->next;
    r->next->previous = r->previous;
}

// After a (or as a one-ripple circle when a is null).
void InsertAfter(Ripple* a, Ripple* r)
{
    if (!a) {
        r->next = r->previous = r;
        return;
    }
    r->next = a->next;
    r->previous = a;
    a->next->previous = r;
    a->next = r;
}

uint8_t Lerp(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(static_cast<int32_t>(a + (b - a) * t)); }

void Animate(Ripple& r)
{
    // t stays at 1 or below because the update takes out ripples past their life. Life is at least
    // kRippleMinLife (0.4), so neither life nor life - 0.2 is zero as a divisor.
    const float t = r.elapsed / r.life;
    if (r.flags & kRippleGrows)
        r.radius = r.startRadius + (r.endRadius - r.startRadius) * t;
    if (r.flags & kRippleFades) {
        // Alpha rises from 0 to its start value in the first 0.2, then runs to its end value over
        // the rest: a start of 200 gives 100 at elapsed 0.1.
        r.colour[3] = r.elapsed < 0.2f ? static_cast<uint8_t>(static_cast<int32_t>(r.startColour[3] * (r.elapsed / 0.2f)))
                                       : Lerp(r.startColour[3], r.endColour[3], (r.elapsed - 0.2f) / (r.life - 0.2f));
    }
    if (r.flags & kRippleBlendsColour)
        for (int32_t c = 0; c < 3; ++c)
            r.colour[c] = Lerp(r.startColour[c], r.endColour[c], t);
    if (r.flags & kRippleMoves)
        for (int32_t k = 0; k < 3; ++k)
            r.matrix[12 + k] += r.velocity[k];
}

void Release(RipplePool* pool, Ripple* r)
{
    // The heads step on before the relinking, since InsertAfter overwrites r->next with a
    // free-list link.
    if (r == pool->oldest)
        pool->oldest = r->next;
    if (r == pool->activeHead)
        pool->activeHead = r->next;
    Unlink(r);
    InsertAfter(pool->freeHead, r);
    pool->freeHead = r;
    // A lone ripple's next is itself, so the steps above would leave both heads on a ripple that
    // is now free.
    if (--pool->activeCount == 0)
        pool->activeHead = pool->oldest = nullptr;
}

} // namespace

bool Ripples_InitPool(RipplePool** out, uint8_t** cursor, uint8_t* end, int32_t capacity)
{
    if (!out || !cursor || !*cursor || !end)
        return false;
    const int32_t n = capacity < 0 ? 0 : capacity > kRipplePoolMax ? kRipplePoolMax : capacity;
    // The header and the scratch list take their own alignment (pointers are
    // eight bytes here); the ripples start on a 128-byte boundary.
    uint8_t* header = Align(*cursor, alignof(RipplePool));
    uint8_t* array = Align(header + sizeof(RipplePool), 128);
    uint8_t* scratch = Align(array + sizeof(Ripple) * n, alignof(Ripple*));
    uint8_t* after = scratch + sizeof(Ripple*) * (n > 0 ? n : 1);
    // Tested before the first write; after < *cursor catches an address that wrapped round.
    if (after > end || after < *cursor)
        return false;
    std::memset(header, 0, size_t(after - header));
    RipplePool* pool = reinterpret_cast<RipplePool*>(header);
    pool->capacity = static_cast<uint16_t>(n);
    pool->ripples = reinterpret_cast<Ripple*>(array);
    LinkFree(pool);
    gRippleScratch = reinterpret_cast<Ripple**>(scratch);
    *out = pool;
    *cursor = after;
    return true;
}

void Ripples_Reset(RipplePool* pool)
{
    if (!pool)
        return;
    std::memset(pool->ripples, 0, sizeof(Ripple) * pool->capacity);
    LinkFree(pool);
}

void Ripple_Add(RipplePool* pool, const float* matrix, float startRadius, float endRadius, float life, float delay,
                const uint8_t* startColour, const uint8_t* endColour, uint16_t flags, RYMTL* material,
                const float* velocity)
{
    if (!pool || !material)
        return;
    Ripple* r = nullptr;
    if (pool->activeCount < pool->capacity) {
        r = pool->freeHead;
        if (!r)
            return;
        pool->freeHead = r->next != r ? r->next : nullptr;
        Unlink(r);
        InsertAfter(pool->activeHead, r);
        ++pool->activeCount;
        pool->activeHead = r;
        if (pool->activeCount >= pool->capacity)
            pool->freeHead = nullptr;
        if (!pool->oldest)
            pool->oldest = r;
    } else {
        r = pool->oldest;
        if (!r)
            return;
        // The full circle needs no relinking, as only the two heads move. With A, B and C added in
        // that order to a pool of three, A restarts as the newest and B becomes the oldest.
        pool->activeHead = r;
        pool->oldest = r->next;
    }
    if (matrix)
        std::memcpy(r->matrix, matrix, sizeof r->matrix);
    r->material = material;
    // The live radius and colour begin at the start values, so a ripple without the animation
    // flags keeps them.
    r->radius = r->startRadius = startRadius;
    r->endRadius = endRadius;
    r->flags = flags;
    for (int32_t c = 0; c < 4; ++c) {
        r->colour[c] = r->startColour[c] = startColour ? startColour[c] : 0;
        r->endColour[c] = endColour ? endColour[c] : 0;
    }
    r->elapsed = 0.0f;
    r->life = life > kRippleMinLife ? life : kRippleMinLife;
    r->delay = delay;
    for (int32_t k = 0; k < 3; ++k)
        r->velocity[k] = velocity ? velocity[k] : 0.0f;
}

void Ripples_UpdatePool(RipplePool* pool, float dt)
{
    if (!pool || !gRippleScratch)
        return;
    int32_t expired = 0;
    Ripple* r = pool->activeHead;
    for (int32_t i = 0; r && i < pool->activeCount; ++i, r = r->next) {
        if (r->elapsed > r->life) {
            // Expired ripples wait in the scratch list because Release rewrites next and lowers
            // activeCount, and this walk depends on both.
            gRippleScratch[expired++] = r;
            continue;
        }
        if (r->delay > 0.0f)
            r->delay -= dt;
        else
            Animate(*r);
        // Elapsed grows during the delay too, so the delay uses up life: with life 1 and delay 0.5
        // the animation sets in about half way through.
        r->elapsed += dt;
    }
    for (int32_t i = 0; i < expired; ++i)
        Release(pool, gRippleScratch[i]);
}

// The start-up's pool of 64, and the world update's frame of it.
void Ripples_Init() { Ripples_InitPool(&gRipplePool, PermBuffer_Cursor(), *PermBuffer_End(), kRipplePoolMax); }
void Ripples_Update() { Ripples_UpdatePool(gRipplePool, Game_FrameTime); }

// The per-frame draw of the game's pool.
void Ripples_Draw() { RippleEffects_Draw(gRipplePool); }
