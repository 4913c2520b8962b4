/*
 * Turns the file-relative values of a loaded scene into what the renderer uses: handles from
 * texHandles, pointers from links and name offsets, and normalised grid volumes. The passes
 * overwrite their fields in place, so a second run would take finished handles for indices or
 * scale a matrix again. RySceneBindMaterials ends by binding the lightmaps itself, so its caller
 * must not bind them once more. RyVolumeSetPrepare and RyVolumeSceneRemove share the global
 * RyVolumeSceneTable.
 */
#include "ry2api/ry3d/rysceneposts.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenetextures.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

RyVolumeSceneTableRecord RyVolumeSceneTable = {{}, 0, -1};

namespace {

// Rescans the whole table, because removing the top entry can drop the mark by several slots.
// Empty slots may remain below highest, so a loop up to it still has to test scene for null.
void Recount()
{
    RyVolumeSceneTable.highest = -1;
    for (int i = 0; i < RY_VOLUME_SCENES; ++i)
        if (RyVolumeSceneTable.entries[i].scene)
            RyVolumeSceneTable.highest = i;
}

// Lower-case letters sit 0x20 above their capitals in both ranges, e.g. 0xE9 becomes 0xC9. The
// unsigned type matters: as a signed char, 0xE9 would be negative and miss the second test.
unsigned char Fold(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xE0) ? static_cast<unsigned char>(c - 0x20) : c;
}

// Gives null for a missing table, an offset past its end, or a string with no terminator before
// the end, so callers can use string functions on the result. The pointer leads into the scene's
// own name table and lives as long as that does.
const char* NameAt(const RyGScene* s, uint32_t offset)
{
    if (!s->names.data || offset >= s->names.size || !std::memchr(s->names.data + offset, 0, s->names.size - offset))
        return nullptr;
    return reinterpret_cast<const char*>(s->names.data + offset);
}

// Rows 0..rows-1 (first three elements) multiplied by 1 / extent.
void NormaliseRow(RyMatrix44& m, int row, float extent)
{
    const float r = 1.0f / extent;
    for (int k = 0; k < 3; ++k)
        m.m[row][k] *= r;
}

// Compares exactly and skips elements 3, 7, 11 and 15, the fourth column. A NaN or a slightly
// rounded value fails the test, which merely leaves the command as it was.
bool IsIdentity3(const float* m)
{
    return m[0] == 1.0f && m[5] == 1.0f && m[10] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[4] == 0.0f &&
           m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f && m[12] == 0.0f && m[13] == 0.0f && m[14] == 0.0f;
}

} // namespace

// Null equals nothing, not even another null. A shorter name differs at its terminator, so a
// prefix does not match.
bool RySceneNameEqual(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    for (;; ++a, ++b) {
        const unsigned char x = Fold(static_cast<unsigned char>(*a)), y = Fold(static_cast<unsigned char>(*b));
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

// Index -1 means no texture and gives 0. Other values lose their top two bits, so 0x4002 looks up
// entry 2, and an entry past texCount gives 0. The handle is cut to its low 16 bits: 0x12345 comes
// back as 0x2345.
int16_t RySceneTexIndex16(const RyGScene* s, int16_t index)
{
    if (index == -1)
        return 0;
    const uint32_t i = uint16_t(index) & 0x3FFFu;
    return i < s->texCount && s->texHandles ? int16_t(uint16_t(s->texHandles[i])) : 0;
}

int32_t RySceneTexIndex32(const RyGScene* s, int32_t index)
{
    if (index == -1)
        return 0;
    const uint32_t i = uint32_t(index) & 0x3FFFu;
    return i < s->texCount && s->texHandles ? int32_t(s->texHandles[i]) : 0;
}

// Unlike the material rule, a negative value passes through unchanged: 0x80000002 stays as it is
// here, while RySceneTexIndex32 would mask it to entry 2.
int32_t RySceneTexIndexLightmap(const RyGScene* s, int32_t index)
{
    if (index < 0)
        return index;
    const uint32_t i = uint32_t(index) & 0x3FFFu;
    return i < s->texCount && s->texHandles ? int32_t(s->texHandles[i]) : 0;
}

void RySceneBindMaterials(RyGScene* s)
{
    RyMaterialSet* set = s ? s->materials : nullptr;
    if (set && set->declaredCount) {
        RyArenaArray<RYMTL>& materials = set->materials;
        // Set-up grew the array to every declared material and every link.
        for (uint32_t i = 0; i < set->declaredCount && i < materials.count; ++i) {
            RYMTL& m = materials.data[i];
            RYMTLDESC& d = m.desc;
            m.textureId = 0;
            int16_t* small[] = {&d.specularMapTID, &d.specularMapTID2, &d.normalMapTID, &d.normalMapTID2,
                                &d.envMapCubicTID, &d.diffEnvMapCubicTID, &d.shineMapPS2TID, &d.envMapPS2TID};
            for (int16_t* f : small)
                *f = RySceneTexIndex16(s, *f);
            for (int32_t& f : d.diffuseMapTID)
                f = RySceneTexIndex32(s, f);
            int16_t* more[] = {&d.vtfHeightMapTID, &d.vtfNormalMapTID, &d.texAnimMapTID, &d.texAnimCurvesTID};
            for (int16_t* f : more)
                *f = RySceneTexIndex16(s, *f);
            const uint32_t link = uint32_t(m.valueB);
            // The link may name an element past the declared ones, hence the test against
            // materials.count. It is an address inside the array, so whoever moves the storage
            // must correct it, as RySceneGetMtl does.
            m.linkB = link != 0xFFFFFFFFu && link < materials.count ? &materials.data[link] : nullptr;
            // Runs last so that it sees the handles and the link, not the raw indices.
            RyMtlUpdate(&m);
        }
    }
    if (s)
        RySceneBindLightmaps(s);
}

void RySceneBindLightmaps(RyGScene* s)
{
    if (!s || !s->lightmaps)
        return;
    for (uint32_t i = 0; i < s->lightmaps->count; ++i) {
        RyLightmapRecord& r = s->lightmaps->data[i];
        for (int32_t& id : r.threeIds)
            id = RySceneTexIndexLightmap(s, id);
        r.oneId = RySceneTexIndexLightmap(s, r.oneId);
    }
}

void RySceneTexAnimFramesBind(RyGScene* s)
{
    if (!s || !s->texHandles)
        return;
    uint64_t n = 0;
    for (uint32_t i = 0; i < s->texAnimCount; ++i) {
        // The 64-bit sum cannot wrap, and n ends as the furthest frame in use: index 4 with 3
        // frames gives 7.
        const uint64_t end = uint64_t(s->texAnims[i].frameIndex) + uint16_t(s->texAnims[i].frameCount);
        if (end > n)
            n = end;
    }
    // When the ranges claim more than the list holds, the list's own count applies; with no list
    // nothing is bound.
    if (n > s->texAnimFrames.count || !s->texAnimFrameList)
        n = s->texAnimFrameList ? s->texAnimFrames.count : 0;
    for (uint64_t k = 0; k < n; ++k) {
        uint16_t& v = s->texAnimFrameList[k];
        v = v < s->texCount ? uint16_t(s->texHandles[v]) : 0;
    }
    // The animated-texture set's texture lists likewise (negative values stay).
    RyTexAnimSet* set = static_cast<RyTexAnimSet*>(s->animTexSet);
    if (set && set->version > 2 && set->entries)
        for (uint32_t e = 0; e < set->count; ++e) {
            RyTexAnimEntry& entry = set->entries[e];
            for (uint32_t k = 0; entry.textures && k < entry.textureCount; ++k) {
                const int16_t v = int16_t(entry.textures[k]);
                if (v >= 0)
                    entry.textures[k] = uint32_t(v) < s->texCount ? uint16_t(s->texHandles[v]) : 0;
            }
        }
}

void RySceneBindSpecialRefs(RyGScene* s)
{
    if (!s)
        return;
    RySceneDisplay* display = s->displayRecord;
    for (uint32_t g = 0; g < s->bscb.groups.count; ++g) {
        RyBscbGroup& group = s->bscb.groups.data[g];
        const char* name = NameAt(s, group.nameOffset);
        // Cleared first, so a group with no match does not keep stale references.
        group.handleScene = nullptr;
        group.handleSpecial = nullptr;
        if (name && display) {
            for (uint32_t i = 0; i < display->specialCount; ++i) {
                RySpecial& special = display->specials[i];
                if (special.namePtr && RySceneNameEqual(special.namePtr, name)) {
                    group.handleScene = s;
                    group.handleSpecial = &special;
                    // The first special in display order wins when several names differ by case
                    // alone.
                    break;
                }
            }
        }
        if (!group.handleScene)
            group.nameOffset = 0;
        for (uint32_t k = 0; k < group.sets.count; ++k) {
            RyBscbSet& set = group.sets.data[k];
            set.name = NameAt(s, set.nameOffset);
        }
    }
}

void RyVolumeSetPrepare(RyGScene* s)
{
    RyVolumeSet* v = s ? s->volumes : nullptr;
    if (!v)
        return;
    for (uint32_t i = 0; i < v->volumes2.count; ++i) {
        RyGridVolume2& g = v->volumes2.data[i];
        NormaliseRow(g.matrix, 0, g.extent[0]);
        NormaliseRow(g.matrix, 2, g.extent[1]);
        // The extent has done its work as divisor and now carries the cell count. The inverse is
        // taken after the scaling so that the two matrices agree.
        g.extent[0] = float(g.cellCount[0]);
        g.extent[1] = float(g.cellCount[1]);
        RyMtxInvertAffine(&g.inverse.m[0][0], &g.matrix.m[0][0]);
    }
    for (uint32_t i = 0; i < v->volumesIndexed.count; ++i) {
        RyGridVolumeIndexed& g = v->volumesIndexed.data[i];
        NormaliseRow(g.matrix, 0, g.extent[0]);
        NormaliseRow(g.matrix, 2, g.extent[1]);
        g.extent[0] = float(g.c0);
        g.extent[1] = float(g.c2);
        const float c1 = float(g.c1);
        // The float form of c1 goes over the bytes starting at c0. This must follow the read of c0
        // into extent[0], and c0 no longer holds an integer count afterwards.
        std::memcpy(&g.c0, &c1, sizeof c1);
        RyMtxInvertAffine(&g.inverse.m[0][0], &g.matrix.m[0][0]);
    }
    for (uint32_t i = 0; i < v->volumes3.count; ++i) {
        RyGridVolume3& g = v->volumes3.data[i];
        for (int r = 0; r < 3; ++r) {
            NormaliseRow(g.matrix, r, g.extent[r]);
            g.extent[r] = float(g.cellCount[r]);
        }
        RyMtxInvertAffine(&g.inverse.m[0][0], &g.matrix.m[0][0]);
    }
    ++RyVolumeSceneTable.changes;
    // Takes the first free slot; when all 30 are in use the scene is prepared but not listed.
    for (RyVolumeSceneEntry& e : RyVolumeSceneTable.entries)
        if (!e.scene) {
            e.flag = 0;
            e.scene = s;
            break;
        }
    Recount();
}

void RyVolumeSceneRemove(RyGScene* s)
{
    for (RyVolumeSceneEntry& e : RyVolumeSceneTable.entries)
        if (s && e.scene == s) {
            e.scene = nullptr;
            e.flag = 0;
            --RyVolumeSceneTable.changes;
        }
    Recount();
}

void RyDisplayFinalise(RyGScene* s)
{
    RySceneDisplay* r = s ? s->displayRecord : nullptr;
    if (!r)
        return;
    // Mesh operands: set-up grew the mesh set to every index; one past it names no mesh.
    if (s->meshes && r->commandCount)
        for (uint32_t i = 0; i < r->commandCount; ++i) {
            RyDisplayCommand& c = r->commands[i];
            // The operand becomes an address inside the mesh array, so the array must not move
            // after this pass.
            if (c.opcode == 0xB3)
                c.operand = c.value < s->meshes->count ? uint64_t(uintptr_t(&s->meshes->data[c.value])) : 0;
        }
    if (!ryEngineLoadingFlag)
        RySceneLightmapsCombine(s, s);
    for (uint32_t i = 0; i < r->commandCount; ++i) {
        RyDisplayCommand& c = r->commands[i];
        // A null operand keeps opcode 0x83. A marked command keeps its operand; the opcode alone
        // says that the matrix is the identity.
        if (c.opcode == 0x83 && c.operand && IsIdentity3(reinterpret_cast<const float*>(uintptr_t(c.operand))))
            c.opcode = 0xB2;
    }
}
