/*
 * Sets up and tends the renderer's fixed global tables: the vertex formats, the registries of
 * render sets and surface holders, and the reset state. The formats are worked out in advance for
 * every combination of component bits. Render sets and surface holders are known by slot number,
 * with -1 standing for none, and a null entry marks a free slot; the registry functions take no
 * lock of their own. RyRenderStateReset puts back the table defaults first and then, under the
 * render lock, the per-frame values together with the emitter's built blocks.
 */
#include "ry2api/ry3d/ryrendertables.h"

#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <algorithm>
#include <cstring>

RyVertexFormat ryVertexFormats[RY_VERTEX_FORMATS];
int32_t ryVertexFormatCurrent[2] = {-1, -1};
RyRenderSet* ryRenderSets[RY_RENDER_SET_SLOTS];
RySurfaceHolder* rySurfaceHolders[RY_SURFACE_HOLDER_SLOTS];
RyRenderResetState ryRenderResetState;

const uint32_t kRyRenderSetDefaultTemplate[RY_RENDER_SET_DEFAULT_COUNT] = {
    0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F,
    0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F,
    0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x7F7F3F3F, 0x00000000, 0xFFFFFFFF,
};

namespace {

// Packs the type into the high byte and the offset into the low one. Even with every component
// present the stride is 56, so the mask cuts no offset short.
uint16_t Code(uint16_t type, uint32_t offset)
{
    return static_cast<uint16_t>((type << 8) | (offset & 0xFF));
}

void Identity(float* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------

void RyVertexFormatsInit()
{
    // The index m is itself the set of component bits, and size is the running offset. Position,
    // colour 1 and two texture floats give offsets 0, 12 and 16 and a stride of 24.
    for (uint32_t m = 0; m < RY_VERTEX_FORMATS; ++m) {
        RyVertexFormat& f = ryVertexFormats[m];
        std::memset(&f, 0, sizeof(f));
        uint32_t size = 0;
        if (m & RY_VF_POSITION) {
            f.elements[0] = Code(RY_VE_FLOAT3, 0);
            f.offsets.a = 0;
            size = 12;
        }
        if (m & RY_VF_POSITION4) {
            f.elements[0] = Code(RY_VE_FLOAT4, size);
            f.offsets.a = static_cast<uint16_t>(size);
            size += 16;
        }
        // The second 4-byte component always comes with colour 1.
        if (m & (RY_VF_COLOUR1 | RY_VF_SECOND)) {
            f.elements[1] = Code(RY_VE_COLOUR, size);
            f.offsets.colour1 = static_cast<uint16_t>(size);
            size += 4;
        }
        if (m & RY_VF_SECOND) {
            f.elements[2] = Code(RY_VE_WORD, size);
            f.offsets.b = static_cast<uint16_t>(size);
            size += 4;
        }
        if (m & RY_VF_COLOUR2) {
            f.elements[3] = Code(RY_VE_COLOUR, size);
            f.offsets.colour2 = static_cast<uint16_t>(size);
            size += 4;
        }
        // Four floats are two pairs in one element, the second pair 8 bytes on; this bit wins when
        // both texture bits are set.
        if (m & RY_VF_TEX4) {
            f.elements[5] = Code(RY_VE_FLOAT4, size);
            f.offsets.tex0 = static_cast<uint16_t>(size);
            f.offsets.tex1 = static_cast<uint16_t>(size + 8);
            size += 16;
        } else if (m & RY_VF_TEX2) {
            f.elements[5] = Code(RY_VE_FLOAT2, size);
            f.offsets.tex0 = static_cast<uint16_t>(size);
            size += 8;
        }
        f.offsets.stride = static_cast<uint16_t>(size);
    }
    ryVertexFormatCurrent[0] = -1;
    ryVertexFormatCurrent[1] = -1;
}

// ---------------------------------------------------------------------------

void RyFrameBuffersCreate(uint32_t n)
{
    RyFrameScratchCreate(&RyFrameScratchMemory, n);
}

// ---------------------------------------------------------------------------

namespace {

// Takes bytes from *cursor rounded up to align; null when they would pass end.
void* TakeFromCursor(uint8_t** cursor, uint8_t* end, size_t bytes, size_t align = 4)
{
    uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + align - 1) & ~uintptr_t(align - 1);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(end);
    // Comparing with the room left avoids an overflow of at + bytes, and at > limit is tested
    // first because the subtraction would wrap. On failure the cursor is not moved.
    if (at > limit || bytes > limit - at)
        return nullptr;
    *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    return reinterpret_cast<void*>(at);
}

size_t ArrayBytes(int index, uint32_t n)
{
    return (index == 6 ? 8u : 4u) * size_t(n);
}

// Only for sets from the heap; a cursor set lies inside the caller's buffer. The arrays go first,
// since the record holds their pointers.
void FreeHeapSet(RyRenderSet* set)
{
    for (uint32_t* array : set->arrays)
        if (array)
            RyMemFree(0, array);
    RyMemFree(0, set);
}

} // namespace

// A cursor that points at memory selects the caller's buffer, otherwise everything comes from the
// heap. The result is the set's slot in ryRenderSets, or -1 on failure.
int32_t RyRenderSetCreate(uint8_t** cursor, uint8_t* bufferEnd, const uint32_t* templ, uint32_t n)
{
    // Sizes a 32-bit heap request could not carry are refused.
    if (uint64_t(n) * 8 > RY_MEM_MAX_REQUEST)
        return -1;

    RyRenderSet* set = nullptr;
    if (cursor && *cursor) {
        // Kept so that a failure halfway gives the caller back all the space taken so far.
        uint8_t* start = *cursor;
        set = static_cast<RyRenderSet*>(TakeFromCursor(cursor, bufferEnd, sizeof(RyRenderSet), alignof(RyRenderSet)));
        if (!set) {
            *cursor = start;
            return -1;
        }
        // The record holds pointers, so it is aligned to them rather than to 4.
        std::memset(set, 0, sizeof(*set));
        set->fromCursor = 1;
        set->second = 1;
        // The thirteenth array is taken before the twelfth.
        static const int kOrder[RY_RENDER_SET_ARRAYS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13};
        for (int index : kOrder) {
            void* array = TakeFromCursor(cursor, bufferEnd, ArrayBytes(index, n));
            if (!array) {
                *cursor = start;
                return -1;
            }
            std::memset(array, 0, ArrayBytes(index, n));
            set->arrays[index] = static_cast<uint32_t*>(array);
        }
    } else {
        set = static_cast<RyRenderSet*>(RyMemAlloc(0, sizeof(RyRenderSet), alignof(RyRenderSet), "RenderSet"));
        if (!set)
            return -1;
        for (int index = 0; index < RY_RENDER_SET_ARRAYS; ++index) {
            // The minimum of 4 keeps n = 0 from asking for an empty block.
            set->arrays[index] =
                static_cast<uint32_t*>(RyMemAlloc(0, uint32_t(std::max<size_t>(ArrayBytes(index, n), 4)), 4,
                                                  "RenderSetArray"));
            if (!set->arrays[index]) {
                FreeHeapSet(set);
                return -1;
            }
        }
    }

    int32_t slot = -1;
    for (int32_t i = 0; i < RY_RENDER_SET_SLOTS; ++i)
        if (!ryRenderSets[i]) {
            slot = i;
            break;
        }
    if (slot < 0) {
        // A set nobody can find again is not kept.
        if (!set->fromCursor)
            FreeHeapSet(set);
        return -1;
    }
    ryRenderSets[slot] = set;

    // The default template has 24 words; entries past it stay 0.
    const uint32_t* source = templ ? templ : kRyRenderSetDefaultTemplate;
    // A caller's template must hold at least n words, as n are read. The default gives at most its
    // 24: n = 10 copies 10, n = 30 copies 24.
    const uint32_t copy = templ ? n : std::min(n, RY_RENDER_SET_DEFAULT_COUNT);
    std::memcpy(set->arrays[RY_RENDER_SET_TEMPLATE_ARRAY], source, copy * sizeof(uint32_t));
    set->count = n;
    return slot;
}

int32_t RyRenderSetCreateDefault(const uint32_t* templ)
{
    return RyRenderSetCreate(nullptr, nullptr, templ, RY_RENDER_SET_DEFAULT_COUNT);
}

void RyRenderSetFlip(RyRenderSet* set, int32_t entry)
{
    if (!set)
        return;
    uint32_t first = 0;
    uint32_t last = set->count;
    // A negative entry flips the whole set; one at or past count is ignored.
    if (entry >= 0) {
        if (uint32_t(entry) >= set->count)
            return;
        first = uint32_t(entry);
        last = first + 1;
    }
    uint32_t* selector = set->arrays[RY_RENDER_SET_SELECTOR_ARRAY];
    for (uint32_t i = first; i < last; ++i) {
        selector[i] = selector[i] ? 0 : 1;
        // After the flip a selector of 1 clears arrays 0, 2 and 4 at this entry, and a selector of
        // 0 clears 1, 3 and 5.
        const int side = selector[i] ? 0 : 1;
        for (int pair = 0; pair < 3; ++pair)
            set->arrays[pair * 2 + side][i] = 0;
    }
}

// ---------------------------------------------------------------------------

void RySurfaceHolderInit(RySurfaceHolder* holder)
{
    if (!holder)
        return;
    // A holder that is still registered must be removed first: the clear wipes the slot number by
    // which RySurfaceHolderRemove finds its entry.
    std::memset(holder, 0, sizeof(*holder));
    // Slot 0 is valid, so -1 has to be set after the clear; it stays when the registry is full.
    holder->slot = -1;
    // The registry is a zero-initialised global: cleared before its first use.
    for (int32_t i = 0; i < RY_SURFACE_HOLDER_SLOTS; ++i)
        if (!rySurfaceHolders[i]) {
            rySurfaceHolders[i] = holder;
            holder->slot = i;
            return;
        }
}

void RySurfaceHolderRemove(RySurfaceHolder* holder)
{
    if (!holder || holder->slot < 0 || holder->slot >= RY_SURFACE_HOLDER_SLOTS)
        return;
    // The entry is cleared only if it still names this holder, so an outdated slot number cannot
    // drop another holder's entry.
    if (rySurfaceHolders[holder->slot] == holder)
        rySurfaceHolders[holder->slot] = nullptr;
    holder->slot = -1;
}

// ---------------------------------------------------------------------------

void RyRenderStateReset()
{
    RyRenderResetState& s = ryRenderResetState;

    // The tables' defaults.
    Identity(s.matrix);
    for (auto& m : s.matricesA)
        Identity(m);
    for (auto& m : s.matricesB)
        Identity(m);
    for (auto& m : s.matricesC)
        Identity(m);
    std::memset(s.vector, 0, sizeof(s.vector));
    std::memset(s.stageTable, 0xFF, sizeof(s.stageTable));
    s.stageTableEnd = 0;
    std::memset(s.lightVectors, 0, sizeof(s.lightVectors));
    s.flag = 0;

    // The per-frame part, under the render lock.
    RyRenderLock();
    s.counters[0] = 0;
    s.counters[1] = 0;
    s.freeCommands = 63;
    s.texStage.word0 = 0;
    s.texStage.word1 = -1;
    for (uint16_t& stage : s.texStage.stages)
        stage = 0xFFFF;
    s.words[0] = 0;
    s.words[1] = 0;
    s.drawCount = 0;
    std::memset(s.drawBytes, 0, sizeof(s.drawBytes));
    std::memset(s.drawWords, 0, sizeof(s.drawWords));
    std::memset(s.drawFlags, 0, sizeof(s.drawFlags));
    // The frame memory the encoded blocks lived in is handed out again.
    RyRenderStateEmitReset();
    // An early return added above this line would leave the render lock held.
    RyRenderUnlock();
}
