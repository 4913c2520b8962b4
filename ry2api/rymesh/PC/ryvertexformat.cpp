/*
 * Packs, measures and hashes vertex layouts, and shares device vertex declarations between render
 * meshes whose streams have equal layouts. An acquire hashes the layouts to a key, searches the
 * cache under its lock, and on a miss builds two declarations outside the lock before searching
 * again and storing them. Releasing only lowers a count. The periodic sweep destroys the
 * declarations once an unused entry has waited out its delay, so the sweep has to keep running for
 * entries to become free again.
 */
#include "ry2api/rymesh/PC/ryvertexformat.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rythread_gen.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"

#include <cstring>

// Callers hold pointers into this array, so an entry stays in place for as long as its count is
// above 0.
RyMeshVertexFormat ryVertexFormatCache[RY_VERTEX_FORMAT_ENTRIES];
int ryVertexFormatLockId = 0;

namespace {

constexpr const char* kSource = "ry2api/rymesh/PC/ryvertexformat";
constexpr uint32_t kMaxElements = 16;

// An element in a slot with used false still adds to the stride but gets no declaration element.
struct SlotUsage {
    bool used;
    uint8_t usage;
    uint8_t index;
};
// D3DDECLUSAGE: POSITION 0, BLENDWEIGHT 1, BLENDINDICES 2, NORMAL 3, TEXCOORD 5, TANGENT 6, COLOR 10.
constexpr SlotUsage kSlotUsage[RYMESH_SLOTS] = {
    {true, 0, 0},  {true, 3, 0}, {true, 10, 0}, {true, 6, 0}, {true, 10, 1}, {true, 5, 0},
    {false, 0, 0}, {true, 5, 1}, {false, 0, 0}, {true, 2, 0}, {true, 1, 0},  {true, 6, 1},
    {true, 5, 6},  {true, 5, 7}, {true, 0, 1},  {true, 5, 5},
};
// Declaration type of each element type (index 0 unused).
constexpr uint8_t kDeclType[10] = {
    D3DDECLTYPE_UNUSED,    D3DDECLTYPE_FLOAT1,    D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3,  D3DDECLTYPE_FLOAT4,
    D3DDECLTYPE_FLOAT16_2, D3DDECLTYPE_FLOAT16_4, D3DDECLTYPE_UBYTE4, D3DDECLTYPE_UBYTE4N, D3DDECLTYPE_D3DCOLOR,
};

// The type < 10 test also bounds the index into kDeclType. Counting and building both go through
// here, so the count checked in RyVertexFormatAcquire matches what gets written.
bool Yields(const uint16_t* desc, uint32_t slot, uint32_t mask)
{
    const uint32_t type = RyVertexDescType(desc, slot);
    return (mask & (1u << slot)) && type != 0 && type < 10 && kSlotUsage[slot].used;
}

// Weighting by stream position makes the order of streams matter: hashes 10 and 20 give 10 + 40 =
// 50, swapped they give 20 + 20 = 40. Sums wrap and may collide, which is why SameLayouts confirms
// each hit.
uint32_t KeyOf(const uint16_t* const* descs, uint32_t count)
{
    uint32_t key = 0;
    for (uint32_t s = 0; s < count; ++s)
        key += (s + 1) * RyVertexDescHash(descs[s]);
    return key;
}

// Only the first streamCount rows are compared, because rows beyond it may still hold the layouts
// of an earlier user of the entry.
bool SameLayouts(const RyMeshVertexFormat& f, const uint16_t* const* descs, uint32_t count)
{
    if (f.streamCount != count)
        return false;
    for (uint32_t s = 0; s < count; ++s)
        if (std::memcmp(f.descs[s], descs[s], sizeof f.descs[s]) != 0)
            return false;
    return true;
}

void Lock()
{
    if (ryVertexFormatLockId > 0)
        RyCriticalSectionEnter(ryVertexFormatLockId, 1);
}
void Unlock()
{
    if (ryVertexFormatLockId > 0)
        RyCriticalSectionLeave(ryVertexFormatLockId);
}

// Accepts null, which is what a build without a device produces. Takes the render lock itself, so
// the cache's lock must not be held here.
void ReleaseDecl(Tevra::IDirect3DVertexDeclaration9*& decl)
{
    if (!decl)
        return;
    RyRenderLock();
    decl->Release();
    RyRenderUnlock();
    decl = nullptr;
}

// Zeroed static storage would read as count 0, meaning waiting for release. Resetting at start-up
// marks the entries free with -1 instead.
struct CacheInit {
    CacheInit() { RyVertexFormatCacheReset(); }
} g_cacheInit;

} // namespace

uint32_t RyVertexDescBits(const uint16_t* desc)
{
    uint32_t bits = 0;
    for (uint32_t i = 0; i < RYMESH_SLOTS; ++i)
        if (RyVertexDescType(desc, i) != 0)
            bits |= 1u << i;
    return bits;
}

// Sums element sizes and ignores the stored offsets, so it equals the real stride only for a
// layout without gaps. A FLOAT_3 position and a colour give 12 + 4 = 16.
uint32_t RyVertexDescStride(const uint16_t* desc)
{
    uint32_t stride = 0;
    for (uint32_t i = 0; i < RYMESH_SLOTS; ++i)
        stride += RyVertexTypeSize(RyVertexDescType(desc, i));
    return stride;
}

// Empty slots take no room: a FLOAT_3 position and a FLOAT_2 UV0 land at 0 and 12. Sixteen
// elements of at most 16 bytes put the last offset at 240, which fits the low byte.
void RyVertexDescPack(uint16_t* desc)
{
    uint32_t at = 0;
    for (uint32_t i = 0; i < RYMESH_SLOTS; ++i) {
        const uint32_t type = RyVertexDescType(desc, i);
        if (type == 0)
            continue;
        desc[i] = RyVertexDescEntry(type, at);
        at += RyVertexTypeSize(type);
    }
}

uint32_t RyVertexDescHash(const uint16_t* desc)
{
    uint32_t h = 5381;
    for (uint32_t i = 0; i < RYMESH_SLOTS; ++i) {
        h = h * 33 + (desc[i] & 0xFF);
        h = h * 33 + (desc[i] >> 8);
    }
    return h;
}

// Overwrites the declaration pointers without releasing them and takes no lock, so it suits
// start-up or a cache that has already been swept empty.
void RyVertexFormatCacheReset()
{
    for (RyMeshVertexFormat& f : ryVertexFormatCache) {
        f = RyMeshVertexFormat{};
        f.m_refCount = -1;
    }
}

uint32_t RyVertexFormatElementCount(const uint16_t* const* descs, uint32_t count, uint32_t mask)
{
    uint32_t n = 0;
    for (uint32_t s = 0; s < count; ++s)
        for (uint32_t i = 0; i < RYMESH_SLOTS; ++i)
            if (Yields(descs[s], i, mask))
                ++n;
    return n;
}

Tevra::IDirect3DVertexDeclaration9* RyVertexFormatBuildDecl(const uint16_t* const* descs, uint32_t count,
                                                            uint32_t mask)
{
    // One place more than the element limit, for the end marker.
    D3DVERTEXELEMENT9 list[kMaxElements + 1] = {};
    uint32_t n = 0;
    for (uint32_t s = 0; s < count; ++s)
        for (uint32_t i = 0; i < RYMESH_SLOTS; ++i) {
            if (!Yields(descs[s], i, mask))
                continue;
            if (n == kMaxElements)
                return nullptr; // the caller refuses such layouts first
            list[n++] = D3DVERTEXELEMENT9{WORD(s), WORD(RyVertexDescOffset(descs[s], i)),
                                          kDeclType[RyVertexDescType(descs[s], i)], 0, kSlotUsage[i].usage,
                                          kSlotUsage[i].index};
        }
    list[n] = D3DVERTEXELEMENT9{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
    if (!ryDevice)
        return nullptr;
    Tevra::IDirect3DVertexDeclaration9* decl = nullptr;
    RyRenderLock();
    ryLastResult = ryDevice->CreateVertexDeclaration(list, &decl);
    RyRenderUnlock();
    RY_ASSERT_AT(kSource, decl != NULL);
    return decl;
}

// The cache's lock is never held while the render lock is taken: the frame's
// end holds the render lock when it sweeps the cache, so a loader thread that
// built declarations under the cache's lock would wait on the frame while the
// frame waits on it. Declarations are made and released outside it.
namespace {

// The caller holds the cache's lock. Entries at count 0 match too, so a layout waiting for release
// is revived with its declarations intact.
RyMeshVertexFormat* FindLocked(uint32_t key, const uint16_t* const* descs, uint32_t count)
{
    for (RyMeshVertexFormat& f : ryVertexFormatCache)
        if (f.m_refCount >= 0 && f.key == key && SameLayouts(f, descs, count))
            return &f;
    return nullptr;
}

} // namespace

RyMeshVertexFormat* RyVertexFormatAcquire(const uint16_t* const* descs, uint32_t count)
{
    if (count > RY_VERTEX_FORMAT_STREAMS || RyVertexFormatElementCount(descs, count, 0xFFFFFFFFu) > kMaxElements)
        return nullptr;
    const uint32_t key = KeyOf(descs, count);
    Lock();
    if (RyMeshVertexFormat* f = FindLocked(key, descs, count)) {
        ++f->m_refCount;
        Unlock();
        return f;
    }
    Unlock();
    // Mask 0x4001 keeps bits 0 and 14, the two position slots.
    Tevra::IDirect3DVertexDeclaration9* positionDecl = RyVertexFormatBuildDecl(descs, count, 0x4001);
    Tevra::IDirect3DVertexDeclaration9* fullDecl = RyVertexFormatBuildDecl(descs, count, 0xFFFFFFFFu);
    Lock();
    // Another thread may have entered the same layout meanwhile.
    RyMeshVertexFormat* entry = FindLocked(key, descs, count);
    const bool made = !entry;
    for (RyMeshVertexFormat& f : ryVertexFormatCache) {
        // Stops the search both when another thread's entry was found and, one step later, when
        // this loop has just filled a free one.
        if (entry)
            break;
        if (f.m_refCount >= 0)
            continue;
        entry = &f;
        f.positionDecl = positionDecl;
        f.fullDecl = fullDecl;
        // Starts at 0 because the increment after the loop serves new and found entries alike.
        f.m_refCount = 0;
        f.releaseDelay = 0;
        f.key = key;
        f.streamCount = count;
        for (uint32_t s = 0; s < count; ++s)
            std::memcpy(f.descs[s], descs[s], sizeof f.descs[s]);
    }
    if (entry)
        ++entry->m_refCount;
    Unlock();
    // Either the cache was full or another thread stored the layout first. This thread's
    // declarations are then surplus.
    if (!entry || !made) {
        ReleaseDecl(positionDecl);
        ReleaseDecl(fullDecl);
    }
    return entry;
}

void RyVertexFormatRelease(RyMeshVertexFormat* format)
{
    if (!format)
        return;
    Lock();
    RY_ASSERT_AT(kSource, format->m_refCount != 0);
    // With a delay of 2, the first sweep lowers it to 1 and the second destroys the declarations,
    // unless the entry is acquired again in between.
    if (--format->m_refCount == 0)
        format->releaseDelay = 2;
    Unlock();
}

void RyVertexFormatSweep()
{
    // Room for two declarations per entry, so the whole cache may expire in one sweep.
    Tevra::IDirect3DVertexDeclaration9* released[2 * RY_VERTEX_FORMAT_ENTRIES];
    size_t count = 0;
    Lock();
    for (RyMeshVertexFormat& f : ryVertexFormatCache) {
        if (f.m_refCount != 0)
            continue;
        if (f.releaseDelay > 0)
            --f.releaseDelay;
        if (f.releaseDelay == 0) {
            released[count++] = f.positionDecl;
            released[count++] = f.fullDecl;
            f.positionDecl = nullptr;
            f.fullDecl = nullptr;
            // Once marked free, the entry can be refilled as soon as the lock is left. The old
            // declarations live on only in the local list until they are released below.
            f.m_refCount = -1;
        }
    }
    Unlock();
    for (size_t i = 0; i < count; ++i)
        ReleaseDecl(released[i]);
}
