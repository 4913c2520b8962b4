/*
 * Manages material records from a fixed pool: creates and releases them, derives their draw state,
 * picks their shaders and decodes their packed fields from an archive. RyMtlPoolSet must run
 * before creation can find a record. RyMtlCreate only fills in defaults; the draw opcode, textured
 * byte and shader ids come from RyMtlUpdate, which ends in RyMtlFetchShaders. Shader ids in a
 * record stand for counted references in the global shader table, so a fetch drops the old ones
 * before it stores new ones. A released record stays out of reach of RyMtlCreate while it still
 * has a display-list record.
 */
#include "ry2api/ry3d/rymaterial.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/ryarchive_gen.h"

#include <cstring>
#include <initializer_list>

RyMtlPool ryMtlPool;
uint8_t ryMtlDefaultLayer = 0;
int32_t ryScreenCopyTexId = 0;
int32_t ryShaderLevel = 1;
uint32_t ryShaderOptionFlags = 0;
uint8_t ryDepthVariantSwitch = 0;
uint8_t ryMtlReferenceLevel = 0;
RyMtlVariantCache ryMtlVariantCache;

namespace {

constexpr const char* kSource = "ry3d/rymtl_gen";

// Replaces one bit field and leaves the rest of the word alone; excess value bits are cut off.
// Shift 12, bits 2, value 1 gives mask 0x3000 and sets 0x1000. The width must stay below 32 for
// the shift to be defined.
void SetField(uint32_t& word, unsigned shift, unsigned bits, uint32_t value)
{
    const uint32_t mask = ((1u << bits) - 1u) << shift;
    word = (word & ~mask) | ((value << shift) & mask);
}

uint32_t Field(uint32_t word, unsigned shift, unsigned bits) { return (word >> shift) & ((1u << bits) - 1u); }

void DescDefaults(RYMTLDESC& d)
{
    std::memset(&d, 0, sizeof d);
    d.word0 = 2;
    d.word1 = 4096;
    d.diffuseColour = 0xFFFFFFFFu;
    d.floatA = 1.0f;
    // Here -1 means no texture on the layer, so the zeros left by the memset would not do.
    for (int32_t& id : d.layerIds) id = -1;
    d.bitsA = (1u << 0) | (1u << 8) | (1u << 18);
    RyMtlSetFlag(d, 12, true);
    d.bytes3[0] = 1;
    d.bytes3[1] = 1;
    d.bytes3[2] = 0;
    d.variantFlag = 0;
    d.variantSize = 0;
}

// A material that has a display-list record counts as listed, even with the unlisted bit set.
bool Unlisted(const RYMTL& m) { return (m.stateC & RY_MTL_C_UNLISTED) && !m.dlistRecord; }

// textureId > 0 also fills the first diffuse slot, the layer count and the
// layer field of bitsA.
void LinkTexture(RYMTL& m)
{
    if (m.textureId <= 0) return;
    m.desc.diffuseMapTID[0] = m.textureId;
    // The layer count and the bitsA field are raised only from 0, so values already chosen are
    // kept.
    if (m.desc.layerCount == 0) m.desc.layerCount = 1;
    if (Field(m.desc.bitsA, 11, 3) == 0) SetField(m.desc.bitsA, 11, 3, 1);
}

// Truncates and then wraps instead of clamping: 0.5 gives 127, and 2.0 gives 510 & 0xFF = 254.
uint8_t ColourByte(float v) { return static_cast<uint8_t>(static_cast<int32_t>(v * 255.0f) & 0xFF); }

void DropReference(int16_t id)
{
    // An id of 0 means no shader and is skipped, as is any id outside the table's range.
    if (id >= 1 && id <= RY_SHADER_MAX_ID) --ryShaderTable.entries[id].refs;
}

// Zero passes for every texture id; only negative ids trip the assert.
void CheckTextureIds(const RYMTL* mtl)
{
    const RYMTLDESC* desc = &mtl->desc;
    RY_ASSERT_AT(kSource, desc->diffuseMapTID[0] >= 0);
    RY_ASSERT_AT(kSource, desc->diffuseMapTID[1] >= 0);
    RY_ASSERT_AT(kSource, desc->diffuseMapTID[2] >= 0);
    RY_ASSERT_AT(kSource, desc->diffuseMapTID[3] >= 0);
    RY_ASSERT_AT(kSource, desc->specularMapTID >= 0);
    RY_ASSERT_AT(kSource, desc->specularMapTID2 >= 0);
    RY_ASSERT_AT(kSource, desc->normalMapTID >= 0);
    RY_ASSERT_AT(kSource, desc->normalMapTID2 >= 0);
    RY_ASSERT_AT(kSource, desc->envMapCubicTID >= 0);
    RY_ASSERT_AT(kSource, desc->diffEnvMapCubicTID >= 0);
    RY_ASSERT_AT(kSource, desc->shineMapPS2TID >= 0);
    RY_ASSERT_AT(kSource, desc->envMapPS2TID >= 0);
    RY_ASSERT_AT(kSource, desc->vtfHeightMapTID >= 0);
    RY_ASSERT_AT(kSource, desc->vtfNormalMapTID >= 0);
    RY_ASSERT_AT(kSource, desc->texAnimMapTID >= 0);
    RY_ASSERT_AT(kSource, desc->texAnimCurvesTID >= 0);
}

// Flag 27 is tested first and wins over every blend condition. A record with only the creation
// defaults meets none of them and comes out opaque.
uint8_t DrawOpcode(const RYMTL& m)
{
    const RYMTLDESC& d = m.desc;
    if (RyMtlFlag(d, 27)) return RY_MTL_OP_SPECIAL;
    const uint32_t top = Field(m.stateA, 22, 2);
    if (top == 1 || top == 3 || RyMtlAlphaMode(m) != 0 || (m.stateB & (1u << 8)) || m.kind == 168 || m.kind == 151 ||
        (d.bitsA & (1u << 28)) || (d.bitsA & (1u << 20)))
        return RY_MTL_OP_BLENDED;
    for (unsigned flag : {9u, 10u, 13u, 46u, 53u})
        if (RyMtlFlag(d, flag)) return RY_MTL_OP_BLENDED;
    return RY_MTL_OP_OPAQUE;
}

// Maps the properties that select a depth variant to one of the cache's 8 x 19 cells. Cell 0 is
// kept for stateB bit 17; otherwise the row is 1 to 7 and the column 1 to 18, so the highest index
// is 7 * 19 + 18 = 151, the last cell.
int32_t VariantCell(const RYMTL& m)
{
    const RYMTLDESC& d = m.desc;
    if (m.stateB & (1u << 17)) return 0;
    int32_t r;
    if (Field(d.bitsA, 16, 2) == 0) {
        r = RyMtlFlag(d, 13) ? 3 : (d.bitsA & (1u << 28)) ? 2 : 1;
    } else {
        const bool bothClear = !RyMtlFlag(d, 56) && !RyMtlFlag(d, 57);
        if (d.variantFlag)
            r = bothClear ? 5 : 4;
        else
            r = bothClear ? 7 : 6;
    }
    const uint32_t size = d.variantSize;
    // Sizes 4, 8, ... 32 give the odd columns 3, 5, ... 17, and any other size gives 1. That
    // leaves the even columns for the step below: size 8 in row 1 is cell 24, or 25 when the alpha
    // or texture mode is not plain.
    int32_t c = (size >= 4 && size <= 32 && size % 4 == 0) ? static_cast<int32_t>(size / 2 + 1) : 1;
    const uint32_t alpha = RyMtlAlphaMode(m);
    const bool plainAlpha = alpha == 0 || alpha == 8 || alpha == 11 || alpha == 13 || alpha == 15;
    if (!(plainAlpha && RyMtlTextureMode(m) == 1)) ++c;
    return r * 19 + c;
}

} // namespace

void RyMtlFetchShaders(RYMTL* mtl)
{
    RYMTL& m = *mtl;
    RYMTLDESC& d = m.desc;
    LinkTexture(m);
    if (Unlisted(m)) d.bitsA |= 1u << 18;
    // The old references go first, because the id fields that record them are overwritten below.
    DropReference(m.shaderId);
    DropReference(m.shaderIdDepth);
    DropReference(m.shaderId2);
    DropReference(m.shaderId3);
    if (RyMtlFlag(d, 45)) SetField(m.stateA, 22, 2, 0);
    if (RyMtlFlag(d, 53)) SetField(m.stateA, 22, 2, 1);
    // Exact float comparison: the three values act as a marker and must be precisely 1, 2 and 3.
    if (ryShaderLevel > 5 && d.compare[6] == 1.0f && d.compare[7] == 2.0f && d.compare[8] == 3.0f)
        m.stateC |= 1u << 5;
    // Set before the shader requests below. It is 1 only at shader level 2 with flag 10 on.
    ryMtlReferenceLevel = 0;
    if (ryShaderLevel == 2) ryMtlReferenceLevel = RyMtlFlag(d, 10) ? 1 : 0;

    // An unlisted material gets just a main shader, requested with flags 0, and no depth variant.
    if (Unlisted(m)) {
        if (RyShaderEntry* shader = RyShaderRequest(&ryShaderTable, &d, mtl, 0))
            m.shaderId = static_cast<int16_t>(shader->id);
        return;
    }
    uint32_t flags = m.shaderRequest ? m.shaderRequest : 16u;
    // The mask 0x6B drops bits 2, 4 and 7 and everything above. The default request of 16 is bit 4
    // alone, so without option bit 5 it becomes 0.
    if (!(ryShaderOptionFlags & (1u << 5))) flags &= 0x6Bu;
    RyShaderEntry* shader = RyShaderRequest(&ryShaderTable, &d, mtl, flags);
    if (!shader) return;
    if (RyShaderHasSemantic(shader, RY_SEMANTIC_MTXENVROTATION)) RyMtlSetFlag(d, 58, true);
    m.shaderId = static_cast<int16_t>(shader->id);
    // Cleared first, so the material has no depth shader when the switch is off or the request
    // below fails.
    m.shaderIdDepth = 0;

    if (ryDepthVariantSwitch && m.depthVariant) {
        RyMtlVariantCache& cache = ryMtlVariantCache;
        // The cache is emptied lazily: whoever sets the invalid byte only marks it, and the refill
        // happens at the next lookup. It starts out invalid, so the first lookup fills it.
        if (cache.invalid) {
            for (int32_t& cell : cache.cells) cell = RY_MTL_VARIANT_EMPTY;
            cache.invalid = 0;
        }
        const int32_t cell = VariantCell(m);
        if (cache.cells[cell] == RY_MTL_VARIANT_EMPTY) {
            // A failed request leaves the cell empty, so the next material that maps to it tries
            // again.
            if (RyShaderEntry* depth = RyShaderRequest(&ryShaderTable, &d, mtl, 0x20)) {
                m.shaderIdDepth = static_cast<int16_t>(depth->id);
                cache.cells[cell] = depth->id;
            }
        } else {
            const int32_t id = cache.cells[cell];
            m.shaderIdDepth = static_cast<int16_t>(id);
            // A cache hit makes no shader request, so the reference is counted by hand here to
            // balance the later DropReference.
            if (id >= 1 && id <= RY_SHADER_MAX_ID) ++ryShaderTable.entries[id].refs;
        }
    }
    // Their references were dropped above; zeroing the ids keeps the next fetch from dropping them
    // again.
    m.shaderId2 = 0;
    m.shaderId3 = 0;
}

namespace {

// One byte of the archive; 0 past its end.
uint32_t ReadByte(RyArchive* archive)
{
    uint8_t b = 0;
    if (RyArchiveRead(archive, &b, 1) != 1) return 0;
    return b;
}

int32_t ArchiveVersion(const RyArchive* archive)
{
    const int32_t depth = archive->versionDepth;
    // A version depth outside 1 to 16 reads as version 0, so the readers below treat the data as
    // the oldest format.
    if (depth < 1 || depth > 16) return 0;
    return static_cast<int32_t>(archive->versionStack[depth - 1]);
}

} // namespace

void RyMtlPoolSet(RYMTL* records, int32_t count)
{
    ryMtlPool.records = records;
    ryMtlPool.count = records ? count : 0;
    for (int32_t i = 0; i < ryMtlPool.count; ++i) {
        // RyMtlInit carries over the draw opcode and some state bits, so the memory has to be
        // zeroed first or those would hold whatever was there.
        std::memset(static_cast<void*>(&records[i]), 0, sizeof(RYMTL));
        RyMtlInit(&records[i]);
    }
}

// Fills records one by one and stops early when the pool runs out, so fewer than count may be
// created. The caller only gets the last one.
RYMTL* RyMtlCreate(int32_t count, uint8_t layer, int32_t listed, uint16_t order)
{
    RYMTL* last = nullptr;
    // Kept across the outer loop, so each search goes on after the record just taken.
    int32_t next = 0;
    for (int32_t n = 0; n < count; ++n) {
        RYMTL* m = nullptr;
        for (; next < ryMtlPool.count; ++next) {
            RYMTL& candidate = ryMtlPool.records[next];
            // Both conditions are needed: a released record that still has a display-list record
            // must not be handed out again.
            if (!(candidate.stateA & RY_MTL_A_INUSE) && !candidate.dlistRecord) {
                m = &candidate;
                ++next;
                break;
            }
        }
        if (!m) break; // the pool is full: the last one taken is returned
        std::memset(static_cast<void*>(m), 0, sizeof(RYMTL));
        m->colour[0] = 1.0f;
        m->colour[1] = 1.0f;
        m->colour[2] = 255.0f / 255.0f;
        m->colourScale = 1.0f;
        m->stateA = RY_MTL_A_INUSE | (1u << 2);
        SetField(m->stateA, 12, 2, 1);
        SetField(m->stateA, 20, 2, 2);
        SetField(m->stateA, 24, 2, 2);
        m->stateA |= 1u << 26;
        // Together these steps make stateA 0x16201005. Texture mode 1 also means RyMtlUpdate
        // leaves the textured byte 0 until the mode changes.
        SetField(m->stateA, RY_MTL_A_TEXMODE_SHIFT, 3, 1);
        m->stateB = 127u | (1u << 13);
        DescDefaults(m->desc);
        m->layer = layer;
        m->order = order;
        if (listed)
            RyMtlListAdd(m);
        else
            m->stateC |= RY_MTL_C_UNLISTED;
        // DescDefaults has just turned bit 18 on, so listed materials need it cleared here.
        if (m->stateC & RY_MTL_C_UNLISTED)
            m->desc.bitsA |= 1u << 18;
        else
            m->desc.bitsA &= ~(1u << 18);
        last = m;
    }
    if (!last) return nullptr;

    DescDefaults(last->desc);
    // The second DescDefaults call turned bit 18 on again, so it is set to match the listing once
    // more.
    if (last->stateC & RY_MTL_C_UNLISTED) last->desc.bitsA |= 1u << 18; else last->desc.bitsA &= ~(1u << 18);
    if (last->textureId > 0) {
        LinkTexture(*last);
    } else {
        // Packs red into the low byte, then green and blue, with alpha full. The creation colour
        // (1, 1, 1) gives 0xFFFFFFFF.
        last->desc.diffuseColour = ColourByte(last->colour[0]) | (ColourByte(last->colour[1]) << 8) |
                                   (ColourByte(last->colour[2]) << 16) | 0xFF000000u;
    }
    return last;
}

RYMTL* RyMtlCreateBlend(int32_t count, uint8_t layer) { return RyMtlCreate(count, layer, 1, 0); }
RYMTL* RyMtlCreateEx(int32_t count, uint8_t layer, uint16_t order, int32_t listed)
{
    // Note the swapped order: this wrapper takes order before listed, RyMtlCreate the other way
    // round.
    return RyMtlCreate(count, layer, listed, order);
}
RYMTL* RyMtlCreateDefault(int32_t count) { return RyMtlCreate(count, ryMtlDefaultLayer, 1, 0); }
RYMTL* RyMtlCreatePlain(int32_t count, uint8_t layer) { return RyMtlCreate(count, layer, 0, 0); }
RYMTL* RyMtlCreatePlainDefault(int32_t count) { return RyMtlCreate(count, ryMtlDefaultLayer, 0, 0); }

// Only the draw opcode, stateA bit 3 and the upper half of stateC survive. The in-use bit and the
// display-list pointer are cleared, so RyMtlCreate sees the record as free. The description gets
// fewer defaults than at creation: the layer ids, for one, stay 0 instead of -1.
void RyMtlInit(RYMTL* mtl)
{
    const uint8_t opcode = mtl->drawOpcode;
    const uint32_t a = mtl->stateA & (1u << 3);
    const uint32_t c = mtl->stateC & 0xFFFF0000u;
    std::memset(static_cast<void*>(mtl), 0, sizeof(RYMTL));
    mtl->drawOpcode = opcode;
    mtl->stateA = a;
    mtl->stateC = c;
    mtl->desc.word0 = 2;
    mtl->desc.bytes3[0] = 1;
    mtl->desc.bytes3[1] = 1;
    mtl->desc.bytes3[2] = 0;
}

void RyMtlUpdate(RYMTL* mtl)
{
    if (!mtl) return;
    RYMTL& m = *mtl;
    RYMTLDESC& d = m.desc;
    CheckTextureIds(mtl);
    // Flag 30 acts as a preset that is applied again at each update, so other values written to
    // these flags and floats do not last.
    if (RyMtlFlag(d, 30)) {
        for (unsigned f : {2u, 3u, 5u}) RyMtlSetFlag(d, f, true);
        for (unsigned f : {4u, 17u, 62u}) RyMtlSetFlag(d, f, false);
        d.shading[1] = 1.0f;
        d.shading[2] = 1.0f;
        d.shading[3] = 0.035f;
        d.shading[4] = 4.0f;
        d.surface[4] = 30.0f;
        d.surface[5] = 80.0f;
    }
    m.drawOpcode = DrawOpcode(m);
    d.textured = 0;
    // A non-zero textureId takes the place of the first diffuse id, so a negative one makes the
    // material untextured even if the diffuse id is valid.
    const int32_t tid = m.textureId != 0 ? m.textureId : d.diffuseMapTID[0];
    if (tid > 0 && RyMtlTextureMode(m) != 1) d.textured = 1;
    if (d.word1 & (1u << 9)) SetField(m.stateA, 16, 4, 0);
    // Comes last because the shader request is given the description and record adjusted above.
    RyMtlFetchShaders(mtl);
}

void RyMtlBind(RYMTL** slot, RYMTL* mtl)
{
    if (slot) *slot = mtl;
    // A null mtl just empties the slot. The update, with its shader fetch, runs only when the
    // texture id really changes.
    if (mtl && mtl->textureId != ryScreenCopyTexId) {
        mtl->textureId = ryScreenCopyTexId;
        RyMtlUpdate(mtl);
    }
}

void RyMtlRelease(RYMTL* mtl)
{
    if (!mtl) return;
    // The display-list pointer is left set, which keeps RyMtlCreate from reusing the record before
    // its registration is dropped.
    mtl->stateA &= ~RY_MTL_A_INUSE;
    RyDListLock();
    RyDListGlobal& g = ryDListGlobal;
    if (mtl->dlistRecord && g.capacity > 0) {
        bool registered = false;
        for (int32_t i = 0; i < g.capacity && !registered; ++i) registered = g.table[i] == mtl;
        bool queued = false;
        for (int32_t i = 0; i < g.releasedCount && !queued; ++i) queued = g.releasedQueue[i] == mtl;
        // Queued only if the table really holds it and it is not waiting already, so releasing
        // twice adds one entry. The capacity check keeps the write inside the queue.
        if (registered && !queued && g.releasedCount < g.capacity) g.releasedQueue[g.releasedCount++] = mtl;
    }
    RyDListUnlock();
}

// Consumes 27 bytes, one per field: bits 0 to 8, two wider fields at 9 and 11, bits 14 to 28 and
// one spare. Bits 29 to 31 end up 0.
void RyMtlDescReadBits(uint32_t* word, RyArchive* archive)
{
    uint32_t w = 0;
    for (unsigned bit = 0; bit <= 8; ++bit) w |= (ReadByte(archive) & 1u) << bit;
    w |= (ReadByte(archive) & 3u) << 9;
    w |= (ReadByte(archive) & 7u) << 11;
    for (unsigned bit = 14; bit <= 28; ++bit) w |= (ReadByte(archive) & 1u) << bit;
    ReadByte(archive); // not used
    *word = w;
}

void RyMtlDescReadFlags(uint8_t flags[8], RyArchive* archive)
{
    const int32_t version = ArchiveVersion(archive);
    std::memset(flags, 0, 8);
    auto set = [&](unsigned n, uint32_t on) {
        // Only the lowest bit of the byte counts, so a stored 2 reads as off.
        if (on & 1u) flags[n >> 3] = static_cast<uint8_t>(flags[n >> 3] | (1u << (n & 7)));
    };
    for (unsigned n = 0; n < 64; ++n) {
        // Versions below 2 have no byte for flag 60, so it is turned on without reading. Reading
        // one anyway would shift every later field.
        if (n == 60 && version < 2) {
            set(n, 1);
            continue;
        }
        // These flags have no byte in the older versions either, and stay 0 from the memset.
        if ((n == 61 && version < 5) || (n == 62 && version < 6) || (n == 63 && version < 7)) continue;
        uint32_t b = ReadByte(archive);
        // Here the byte is in the file and has to be consumed, but its value is ignored; for flag
        // 24 that holds in every version.
        if (((n == 11 || n == 33) && version < 8) || (n == 27 && version < 9) || (n == 31 && version < 15) ||
            n == 24)
            b = 0;
        // Below version 8 the byte read is replaced: version 3 turns both flags on, version 5
        // turns both off.
        if ((n == 56 || n == 57) && version < 8) b = version < 4 ? 1 : 0;
        set(n, b);
    }
}

void RyMtlDescReadLayer(RYMTLTEXLAYER* layer, RyArchive* archive)
{
    std::memset(layer, 0, sizeof *layer);
    layer->modeU = static_cast<uint8_t>(ReadByte(archive));
    layer->modeV = static_cast<uint8_t>(ReadByte(archive));
    float* values[4] = {&layer->amplitudeU, &layer->amplitudeV, &layer->speedU, &layer->speedV};
    for (float* v : values) {
        uint8_t b[4] = {0, 0, 0, 0};
        // A partial read is wiped whole, so a cut-off value becomes 0.0 and not a mix of bytes.
        if (RyArchiveRead(archive, b, 4) != 4) std::memset(b, 0, 4);
        // Most significant byte first: 3F 80 00 00 becomes 0x3F800000, which is 1.0. The memcpy
        // then moves the bit pattern without converting it.
        const uint32_t bits = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        std::memcpy(v, &bits, 4);
    }
}

void RyMtlReadStateBits(RYMTL* mtl, RyArchive* archive)
{
    const int32_t version = ArchiveVersion(archive);
    // The low byte of stateA, with the in-use bit, survives the read. stateB is rebuilt from 0,
    // and stateC loses only bits 1 to 3, which include the unlisted bit and are refilled from the
    // file.
    uint32_t a = mtl->stateA & 0xFFu;
    uint32_t b = 0;
    uint32_t c = mtl->stateC & ~0xEu;
    a |= (ReadByte(archive) & 15u) << 8;
    a |= (ReadByte(archive) & 3u) << 12;
    a |= (ReadByte(archive) & 3u) << 14;
    // Four 2-bit fields, at bits 16, 18, 20 and 22.
    for (unsigned shift = 16; shift <= 22; shift += 2) a |= (ReadByte(archive) & 3u) << shift;
    a |= (ReadByte(archive) & 3u) << 24;
    a |= (ReadByte(archive) & 1u) << 26;
    a |= (ReadByte(archive) & 1u) << 27;
    a |= (ReadByte(archive) & 7u) << 28;

    b |= ReadByte(archive) & 0xFFu;
    b |= (ReadByte(archive) & 3u) << 9;
    for (unsigned bit = 11; bit <= 15; ++bit) b |= (ReadByte(archive) & 1u) << bit;
    for (unsigned bit = 16; bit <= 19; ++bit) b |= (ReadByte(archive) & 1u) << bit;
    b |= (ReadByte(archive) & 3u) << 20;
    b |= (ReadByte(archive) & 1u) << 22;
    b |= (ReadByte(archive) & 0xFFu) << 24;

    ReadByte(archive); // not used
    c |= (ReadByte(archive) & 1u) << 1;
    c |= (ReadByte(archive) & 1u) << 2;
    // Older files have no byte for this bit, so it stays 0 and the read takes 28 bytes instead of
    // 29.
    if (version >= 13) c |= (ReadByte(archive) & 1u) << 3;

    b &= ~(1u << 8);
    // Bits 12 and 13 end up as 3 whatever the file held; their byte was still read above to keep
    // the position right.
    a |= 3u << 12;
    mtl->stateA = a;
    mtl->stateB = b;
    mtl->stateC = c;
}
