/*
 * Creates what the renderer needs before it can draw: shader programs, vertex declarations,
 * built-in images, materials, the off-screen target, the flat-primitive buffer and the font.
 * Results are kept in global records that the other functions read and update. Fixed materials
 * share one path: create, set the fields of the attribute words, then call RyMtlUpdate; a material
 * that can't be created is skipped and the loop goes on. RyMtlPoolInit hands over the material
 * records before creating materials. RyRenderTargetCreate writes its texture id just into the
 * target materials stored by then, so those come first.
 */
#include "ry2api/ry3d/ryrenderstartup.h"

#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/ry3d/rybuiltinshaders.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/ryrendertables.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryoccluder.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/rycore/rythread_gen.h"

// The display-list global set is the material display scene: its registered
// table, records and header blocks are the display-list slots of materials.
void RyMtlDisplayInit(int32_t count)
{
    // The set is initialised before the registered flag is added to it. Lock ids below 1 mean that
    // no lock exists yet, so a repeated call keeps the one already created.
    RyDListGlobalInit(count);
    ryDListGlobal.set.flags |= RY_DLSET_REGISTERED;
    if (ryMtlLock < 1)
        ryMtlLock = RyCriticalSectionCreate();
}
// Creates the built-in programs, then the material pool, then the first materials. The byte size
// is worked out in 64 bits before it is compared with the largest request, so a large count can't
// wrap round to a small allocation. With a count of zero or less, no records are handed over.
void RyMtlPoolInit(int32_t count)
{
    RyShaderProgramsCreate();

    // The records come from heap 0, aligned to 16, each put into its empty state.
    if (count > 0 && uint64_t(count) * sizeof(RYMTL) <= RY_MEM_MAX_REQUEST) {
        auto* records = static_cast<RYMTL*>(RyMemAlloc(0, uint32_t(uint64_t(count) * sizeof(RYMTL)), 16, "Materials"));
        if (records)
            RyMtlPoolSet(records, count);
    }

    // Four dynamic materials: blend 0, layer 0x7FFF, main texture 0.
    static const int32_t kKeys[4][5] = {{0, 0, 0, 2, 0}, {0, 1, 0, 2, 0}, {0, 0, 3, 2, 0}, {0, 1, 0, 2, 0}};
    // Keys 1 and 3 are identical, {0, 1, 0, 2, 0}; this kind is what tells the two materials
    // apart.
    static const int32_t kKinds[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i)
        RyDynMtlCreate(kKeys[i], kKinds[i], 0x7FFF, 0);

    // The two materials the off-screen target is drawn with.
    for (int kind = 0; kind < 2; ++kind) {
        RYMTL* m = RyMtlCreate(1, ryMtlDefaultLayer, 1, 0);
        if (!m)
            continue;
        m->kind = uint8_t(kind);
        m->colourMask = 0xFFFFFF;
        // Clears bits 22-23 and 8-11, the mask 0x00C00F00, and leaves the rest of the word as
        // RyMtlCreate set it.
        m->stateA &= ~((3u << 22) | (15u << 8));
        RyMtlSetFlag(m->desc, 21, true);
        RyMtlUpdate(m);
        // Kept by kind so that RyRenderTargetCreate can put the target's texture id into both
        // materials whenever it makes a new target.
        ryRenderTarget.materials[kind] = m;
    }
}
// The texture ids start at -1, the same value LoadBuiltInImage gives on failure, so an image not
// loaded yet and one that failed look alike.
RyBuiltInResources ryBuiltInResources = {{}, 0, {}, {-1, -1, -1}, 0};
RyFlatPrimResources ryFlatPrim;

namespace {

// Stream 0xFF ends an element list. CreateVertexDeclaration takes no length, so a list without
// this entry would be read past its end.
constexpr D3DVERTEXELEMENT9 kDeclEnd = {0xFF, 0, 17, 0, 0, 0}; // D3DDECLTYPE_UNUSED

D3DVERTEXELEMENT9 Element(WORD offset, BYTE type, BYTE usage, BYTE index = 0)
{
    return D3DVERTEXELEMENT9{0, offset, type, 0, usage, index}; // default method
}

// Gives null both without a device and when the device refuses the elements, so a declaration slot
// can be null after startup.
void* CreateDeclaration(const D3DVERTEXELEMENT9* elements)
{
    Tevra::IDirect3DVertexDeclaration9* declaration = nullptr;
    if (!RyD3D.device || RyD3D.device->CreateVertexDeclaration(elements, &declaration) != 0)
        return nullptr;
    return declaration;
}

// Reads an image from memory through the ordinary file path. The handle is closed whether or not
// the read succeeds; -1 is returned when no handle could be opened.
int32_t LoadBuiltInImage(const unsigned char* bytes, unsigned int size)
{
    const uint32_t handle = RyFileMemOpen(const_cast<unsigned char*>(bytes), size, 0);
    if (!handle)
        return -1;
    const int id = RyTexReadFile(nullptr, handle, 0);
    RyFileClose(handle);
    return id;
}

} // namespace

// Fills ryBuiltInResources under the render lock, as creating device objects needs the GL context.
// Nothing returns early between lock and unlock, and a new exit would have to give the lock back.
void RyShaderProgramsCreate()
{
    RyBuiltInResources& r = ryBuiltInResources;
    RyRenderLock();
    // The flat-colour pair first; every other slot shares the pass-through pair.
    const int32_t count = RyBuiltInProgramCount(ryShaderLevel, r.renderQuality);
    r.programCount = 0;
    // Bounded by the array size as well as by the wanted count. programCount grows with the slots
    // filled, so it can't exceed RY_BUILTIN_PROGRAMS.
    for (int32_t i = 0; i < count && i < RY_BUILTIN_PROGRAMS; ++i) {
        r.programs[i] = i == 0 ? RyShaderProgramCreate(kRyFlatScreenVS, kRyFlatColourPS)
                               : RyShaderProgramCreate(kRyPassThroughVS, kRyPassThroughPS);
        ++r.programCount;
    }

    using namespace Tevra;
    // Offsets are running byte sums: a FLOAT3 takes 12, a D3DCOLOR 4 and a FLOAT2 8. The layouts
    // d0 to d3 therefore end at 32, 28, 40 and 24 bytes, and vertex data drawn with them has to be
    // packed the same way.
    const BYTE F2 = D3DDECLTYPE_FLOAT2, F3 = D3DDECLTYPE_FLOAT3, C = D3DDECLTYPE_D3DCOLOR;
    const D3DVERTEXELEMENT9 d0[] = {Element(0, F3, D3DDECLUSAGE_POSITION), Element(12, C, D3DDECLUSAGE_COLOR),
                                    Element(16, F2, D3DDECLUSAGE_TEXCOORD, 0),
                                    Element(24, F2, D3DDECLUSAGE_TEXCOORD, 1), kDeclEnd};
    const D3DVERTEXELEMENT9 d1[] = {Element(0, F3, D3DDECLUSAGE_POSITION), Element(12, C, D3DDECLUSAGE_COLOR),
                                    Element(16, F3, D3DDECLUSAGE_TEXCOORD, 0), kDeclEnd};
    const D3DVERTEXELEMENT9 d2[] = {Element(0, F3, D3DDECLUSAGE_POSITION), Element(12, C, D3DDECLUSAGE_COLOR),
                                    Element(16, F3, D3DDECLUSAGE_TEXCOORD, 0),
                                    Element(28, F3, D3DDECLUSAGE_TEXCOORD, 1), kDeclEnd};
    const D3DVERTEXELEMENT9 d3[] = {Element(0, F3, D3DDECLUSAGE_POSITION), Element(12, C, D3DDECLUSAGE_COLOR),
                                    Element(16, F2, D3DDECLUSAGE_TEXCOORD, 0), kDeclEnd};
    const D3DVERTEXELEMENT9* declarations[4] = {d0, d1, d2, d3};
    for (int i = 0; i < 4; ++i)
        r.declarations[i] = CreateDeclaration(declarations[i]);

    r.textures[0] = LoadBuiltInImage(kRyBuiltInImage32Dds, kRyBuiltInImage32DdsSize);
    r.textures[1] = LoadBuiltInImage(kRyBuiltInImage128Dds, kRyBuiltInImage128DdsSize);
    // Loaded for shader levels below 6; from 6 upwards the slot is set to -1.
    r.textures[2] = ryShaderLevel < 6 ? LoadBuiltInImage(kRyBuiltInImage256Dds, kRyBuiltInImage256DdsSize) : -1;
    RyRenderUnlock();
}

// Sets up flat-coloured drawing. A repeated call replaces the vertex buffer but keeps the
// system-memory copy and the arrays that were already allocated.
void RyFlatPrimInit()
{
    RyFlatPrimResources& f = ryFlatPrim;
    f.screenProgram = RyShaderProgramCreate(kRyFlatScreenVS, kRyFlatColourPS);
    f.worldProgram = RyShaderProgramCreate(kRyFlatWorldVS, kRyFlatColourPS);

    using namespace Tevra;
    const D3DVERTEXELEMENT9 position[] = {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION), kDeclEnd};
    f.declaration = CreateDeclaration(position);

    // The pointer is cleared with the release, so if the creation below fails the field is null
    // rather than pointing at a released buffer.
    if (f.vertexBuffer) {
        static_cast<IDirect3DVertexBuffer9*>(f.vertexBuffer)->Release();
        f.vertexBuffer = nullptr;
    }
    if (RyD3D.device) {
        // Dynamic and write-only; software vertex processing adds its own bit.
        const DWORD usage = f.softwareVertexProcessing ? 0x218 : 0x208;
        IDirect3DVertexBuffer9* buffer = nullptr;
        if (RyD3D.device->CreateVertexBuffer(RY_FLAT_PRIM_BYTES, usage, 0, D3DPOOL_DEFAULT, &buffer, nullptr) == 0)
            f.vertexBuffer = buffer;
    }
    if (!f.copy)
        f.copy = static_cast<uint8_t*>(RyMemAlloc(0, RY_FLAT_PRIM_BYTES, 16, "FlatPrim"));
    for (uint8_t*& a : f.arrays)
        if (!a)
            a = static_cast<uint8_t*>(RyMemAlloc(0, 8000, 16, "FlatPrim"));
}
// Turns the slot number of the other overload into the set's pointer. Negative counts are refused
// first, because the cast to unsigned would make -1 a request for 4294967295 entries.
void* RyRenderSetCreate(int32_t entries)
{
    if (entries < 0)
        return nullptr;
    const int32_t slot = RyRenderSetCreate(nullptr, nullptr, nullptr, uint32_t(entries));
    return slot >= 0 ? ryRenderSets[slot] : nullptr;
}
RyDynMtlCache ryDynMtlCache;

// Takes the first free cache entry and builds a material from the key: key[0] is the texture, and
// key[1] to key[4] go into fields of stateA. Returns null when the cache is full or the key is
// null, in both cases before anything is marked as taken. Kinds other than 0 and 1 get an entry
// without a new material.
void* RyDynMtlCreate(const int32_t key[5], int32_t kind, int32_t layer, int32_t blend)
{
    RyDynMtlCache& c = ryDynMtlCache;
    int32_t index = -1;
    // One bit per entry, eight to a byte: entry 10 is bit 2 of byte 1, mask 0x04. The loop stops
    // at the first clear bit, so the lowest free index is reused.
    for (int32_t i = 0; i < RY_DYNMTL_ENTRIES && index < 0; ++i)
        if (!(c.taken[i >> 3] & (1u << (i & 7))))
            index = i;
    if (index < 0 || !key)
        return nullptr;
    c.taken[index >> 3] |= uint8_t(1u << (index & 7));
    // The count is one past the highest index handed out so far, not the number of entries in use.
    if (index >= c.count)
        c.count = index + 1;

    RyDynMtlEntry& e = c.entries[index];
    e = RyDynMtlEntry{};
    e.layer = 32767;
    e.inUse = 3;
    e.ready = 2;
    e.spare = -1;
    for (int i = 0; i < 5; ++i)
        e.key[i] = key[i];
    e.kind = kind;
    e.layer = int16_t(layer);
    e.blend = uint8_t(blend);
    e.valid = 1;
    if (kind == 0 || kind == 1) {
        if (RYMTL* m = RyMtlCreate(1, ryMtlDefaultLayer, 1, 0)) {
            m->kind = uint8_t(kind);
            // Each key value is cut to its field's width, so a large one can't spill into its
            // neighbours. The key {0, 0, 3, 2, 0} puts 3 into bits 22-23 and 2 into bits 12-13,
            // which is 0x00C02000 for these fields. key[4] is written twice, to bits 16-17 and
            // 18-19.
            uint32_t a = m->stateA;
            a = (a & ~(15u << 8)) | (uint32_t(key[1] & 15) << 8);
            a = (a & ~(3u << 22)) | (uint32_t(key[2] & 3) << 22);
            a = (a & ~(3u << 12)) | (uint32_t(key[3] & 3) << 12);
            a = (a & ~(3u << 16)) | (uint32_t(key[4] & 3) << 16);
            a = (a & ~(3u << 18)) | (uint32_t(key[4] & 3) << 18);
            m->stateA = a;
            m->textureId = key[0];
            RyMtlUpdate(m);
            e.material = m;
        }
    }
    // The interim values 2 and 3 are replaced last, after the key and the material are in place.
    e.ready = 1;
    e.inUse = 1;
    return &e;
}
RyRenderTargetState ryRenderTarget;
RyFixedMaterials ryFixedMaterials;

namespace {

// Sets a bit field of a material's first attribute word.
void SetBits(RYMTL* m, unsigned shift, unsigned width, uint32_t value)
{
    const uint32_t mask = ((1u << width) - 1u) << shift;
    m->stateA = (m->stateA & ~mask) | ((value << shift) & mask);
}

RYMTL* FixedMaterial()
{
    return RyMtlCreate(1, ryMtlDefaultLayer, 1, 0);
}

} // namespace

void RyMtlSetupA()
{
    for (int i = 0; i < 2; ++i) {
        RYMTL* m = FixedMaterial();
        if (!m)
            continue;
        m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
        SetBits(m, 20, 2, 2);
        SetBits(m, 22, 2, 1);
        // Bits 8-11 are the one difference between the two materials of this group.
        SetBits(m, 8, 4, i == 0 ? 1 : 2);
        SetBits(m, 16, 2, 1);
        SetBits(m, 18, 2, 1);
        SetBits(m, 24, 2, 2);
        m->colourScale = 0.999f;
        m->stateB = (m->stateB & ~(3u << 9)) | (1u << 9);
        m->textureId = 0;
        RyMtlUpdate(m);
        ryFixedMaterials.groupA[i] = m;
    }
}

// Prepares an occluder set for n entries and fills the empty slots of groupB. A null set or a
// negative n returns before the materials are made, while n = 0 gives an empty set and still
// creates them.
void RyMtlSetupB(RyOccluderSet* set, int32_t n)
{
    if (!set || n < 0)
        return;
    set->capacity = n;
    set->count = 0;
    set->usable = 0;
    set->occluders = nullptr;
    set->order = nullptr;
    if (n > 0 && uint64_t(n) * sizeof(RyOccluder) <= RY_MEM_MAX_REQUEST) {
        set->occluders = static_cast<RyOccluder*>(RyMemAlloc(0, uint32_t(n * sizeof(RyOccluder)), 16, "Occluders"));
        set->order = static_cast<int32_t*>(RyMemAlloc(0, uint32_t(n * sizeof(int32_t)), 4, "OccluderOrder"));
        if (set->occluders)
            std::memset(set->occluders, 0, n * sizeof(RyOccluder));
        if (set->order)
            std::memset(set->order, 0, n * sizeof(int32_t));
    }
    // Either array alone is of no use, so if one is missing the capacity drops to 0 and the set
    // counts as having no room.
    if (!set->occluders || !set->order)
        set->capacity = 0;

    for (int i = 0; i < 4; ++i) {
        if (ryFixedMaterials.groupB[i])
            continue;
        RYMTL* m = FixedMaterial();
        if (!m)
            continue;
        // The kind alternates 0, 1, 0, 1 while the fields change at index 2, so both attribute
        // sets exist in both kinds.
        m->kind = uint8_t(i & 1);
        SetBits(m, 20, 2, 2);
        if (i < 2) {
            SetBits(m, 22, 2, 0);
            SetBits(m, 8, 4, 13);
            SetBits(m, 27, 1, 0);
        } else {
            SetBits(m, 22, 2, 1);
            SetBits(m, 8, 4, 1);
        }
        RyMtlUpdate(m);
        ryFixedMaterials.groupB[i] = m;
    }
}

// Slot 0 has its own values in bits 22-23 and 8-11; the other four share theirs, with kind 0 in
// slots 1 and 2 and kind 1 in slots 3 and 4.
void RyMtlSetupC()
{
    for (uint8_t& f : ryFixedMaterials.groupCFlags)
        f = 0;
    for (int i = 0; i < 5; ++i) {
        RYMTL* m = FixedMaterial();
        if (!m)
            continue;
        m->kind = i >= 3 ? 1 : 0;
        m->colourScale = 1.0f;
        SetBits(m, 16, 2, 1);
        SetBits(m, 18, 2, 1);
        SetBits(m, 26, 1, 1);
        SetBits(m, 28, 3, 1);
        SetBits(m, 22, 2, i == 0 ? 3 : 0);
        SetBits(m, 8, 4, i == 0 ? 0 : 1);
        RyMtlUpdate(m);
        ryFixedMaterials.groupC[i] = m;
    }
}

void RyMtlSetupD()
{
    // The flags go back to 1 on each call, even when both materials exist and the loop leaves them
    // as they are.
    ryFixedMaterials.groupDFlags[0] = ryFixedMaterials.groupDFlags[1] = 1;
    for (int i = 0; i < 2; ++i) {
        if (ryFixedMaterials.groupD[i])
            continue;
        RYMTL* m = FixedMaterial();
        if (!m)
            continue;
        SetBits(m, 8, 4, 2);
        SetBits(m, 22, 2, 2);
        // The field is three bits wide, so 6 fits; it is written as 0x60000000.
        SetBits(m, 28, 3, i == 0 ? 1 : 6);
        if (i == 1) {
            m->stateB &= ~(RY_MTL_B_ALPHA_MASK | (3u << 9));
        }
        RyMtlUpdate(m);
        ryFixedMaterials.groupD[i] = m;
    }
}

namespace {

// The largest power of two not above the side: 1080 gives 1024 and 64 gives 64. Zero or a negative
// side gives 1, so the result is never 0.
uint32_t PowerOfTwoWithin(int32_t side)
{
    uint32_t p = 1;
    while (side > 0 && uint64_t(p) * 2 <= uint64_t(side))
        p *= 2;
    return p;
}

} // namespace

void RyRenderTargetSize(uint32_t configuredWidth, uint32_t configuredHeight, int32_t screenWidth,
                        int32_t screenHeight, uint32_t* width, uint32_t* height)
{
    uint32_t w = configuredWidth, h = configuredHeight;
    // One side too large is enough to replace both. A configured 512 by 1024 on a 1280 by 720
    // screen becomes 1024 by 512, so the width can grow. The comparison is made in 64 bits, which
    // keeps a negative screen size from turning into a huge unsigned one.
    if (int64_t(w) > screenWidth || int64_t(h) > screenHeight) {
        w = PowerOfTwoWithin(screenWidth);
        h = PowerOfTwoWithin(screenHeight);
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

void RyRenderTargetCreate()
{
    RyRenderTargetState& t = ryRenderTarget;
    // The old texture is destroyed just when its id still leads to the same object; otherwise the
    // stored pointer may be stale and must not be used.
    if (t.texture && RyTexFromHandle(t.textureId) == t.texture)
        RyTexDestroy(t.texture);
    // Reset before the new creation, so a failure below leaves the state saying that there is no
    // target.
    t.texture = nullptr;
    t.textureId = -1;

    uint32_t width = 0, height = 0;
    RyRenderTargetSize(t.configuredWidth, t.configuredHeight, ryScreenWidth, ryScreenHeight, &width, &height);
    constexpr uint32_t kTargetFormat = 103;
    constexpr uint32_t kTargetFlags = 1;
    constexpr uint32_t kTargetUsage = 17;
    RyTexture* texture = RyTexCreate(kTargetFormat, width, height, 1, kTargetFlags, kTargetUsage);
    if (!texture)
        return;
    texture->hardware[0] = 0;
    texture->hardware[1] = 0x012449D0u;
    t.texture = texture;
    t.textureId = texture->id;
    for (RYMTL* m : t.materials) {
        if (!m)
            continue;
        m->textureId = texture->id;
        RyMtlUpdate(m);
    }
}
void RySpecialVertexUpdate()
{
    // The live special-vertex offsets are the specials' own; the hand-over
    // copies them into the frame. No special moves its vertices per frame.
}
void RyDrawOverlays() { RyDrawScreenOverlays(); }
RyQFnt* RyBuiltInFontLoad()
{
    // The font file lies in the engine's own image; it is read as a memory file.
    const uint32_t handle =
        RyFileMemOpen(const_cast<unsigned char*>(kRyBuiltInFont), kRyBuiltInFontSize, 0);
    if (!handle)
        return nullptr;
    // The font is read while the memory file is open, and the handle is closed whatever the reader
    // returned.
    RyQFnt* font = RyQFntRead(handle, kRyBuiltInFontSize, nullptr);
    RyFileClose(handle);
    return font;
}
// The result can go straight to RyDefaultMaterialCreate, which takes a negative id as no texture.
int32_t RyDefaultTextureLoad()
{
    // The default texture is a DDS file in the engine's image, read like any texture file.
    const uint32_t handle =
        RyFileMemOpen(const_cast<unsigned char*>(kRyDefaultTextureDds), kRyDefaultTextureDdsSize, 0);
    if (!handle)
        return -1;
    const int id = RyTexReadFile(nullptr, handle, 0);
    RyFileClose(handle);
    return id;
}
// Creates the default material once. On a later call the texture argument has no effect, because
// the existing material is kept.
void RyDefaultMaterialCreate(int32_t texture)
{
    if (ryFixedMaterials.defaultMaterial)
        return;
    RYMTL* m = FixedMaterial();
    if (!m)
        return;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    SetBits(m, 20, 2, 2);
    SetBits(m, 22, 2, 3);
    SetBits(m, 8, 4, 1);
    SetBits(m, 26, 1, 1);
    m->colourScale = 1.0f;
    // Without a default texture the material keeps its own (none).
    if (texture >= 0)
        m->desc.diffuseMapTID[0] = texture;
    RyMtlUpdate(m);
    ryFixedMaterials.defaultMaterial = m;
    // The primitive batches draw with it when given no material.
    if (!ryPrimDefaultMaterial3D)
        ryPrimDefaultMaterial3D = m;
    if (!ryPrimDefaultMaterial2D)
        ryPrimDefaultMaterial2D = m;
}

// One mask material is shared through ryRenderPass; if creation fails the pointer stays null and a
// later call tries again.
void RyMaskMaterialCreate()
{
    if (ryRenderPass.maskMaterial)
        return;
    RYMTL* m = FixedMaterial();
    if (!m)
        return;
    // Adds black, so the picture is left as it is, and writes the near depth
    // whatever lies there, seen from both faces: what the view draws after it
    // stays out of the masked part of the screen.
    m->colour[0] = m->colour[1] = m->colour[2] = 0.0f;
    SetBits(m, 20, 2, 2);
    SetBits(m, 8, 4, 2);
    SetBits(m, 22, 2, 2);
    RyMtlUpdate(m);
    ryRenderPass.maskMaterial = m;
}

// Can be called again: filled slots are skipped and empty ones are retried. The target is checked
// here because RyRenderTargetCreate itself drops an existing target and builds a new one.
void RyStartupMaterialsCreate()
{
    for (RYMTL*& m : ryFixedMaterials.builtIn) {
        if (m)
            continue;
        m = FixedMaterial();
        if (m)
            RyMtlUpdate(m);
    }
    RyMaskMaterialCreate();
    if (!ryRenderTarget.texture)
        RyRenderTargetCreate();
}
