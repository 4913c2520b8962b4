/*
 * Fills one set's stretch of the particle system's shader table with materials for a texture. A
 * base material comes first, then variants that take texture, order and one flag bit from an entry
 * already built, then a blend material that depends on none of them. The order matters because a
 * variant whose source is null becomes null too. The texture comes through a replaceable loader
 * pointer, and a finished set is marked in the particle system, where the count is taken.
 */
#include "gameapi/effects/objects/ParticleMaterialSets.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexread.h"

int (*gParticleMaterialTextureLoad)(const char* name) = RyTexLoadFile;

namespace {

// The material words as the sets use them: the first state word, the second
// state word and the flag word.
uint32_t& First(RYMTL* m) { return m->stateA; }
uint32_t& Second(RYMTL* m) { return m->stateB; }
uint32_t& Flags(RYMTL* m) { return m->stateC; }
uint32_t Flags(const RYMTL* m) { return m->stateC; }

constexpr uint32_t kFlagBit20 = 1u << 20;
constexpr uint32_t kSecondBit11 = 1u << 11;
constexpr uint8_t kAlphaReference = 254; // 0.999 of the byte's range
constexpr uint32_t kVariantCodeMask = 0xFF3F00;

void Replace(uint32_t& word, uint32_t mask, uint32_t value) { word = (word & ~mask) | (value & mask); }
// Takes the value unshifted, while Replace expects it already in position. Field(a, 8, 4, 1) has
// mask 0xF00 and stores 0x100; excess bits of the value are cut off.
void Field(uint32_t& word, int32_t shift, uint32_t bits, uint32_t value)
{
    const uint32_t mask = ((1u << bits) - 1u) << shift;
    word = (word & ~mask) | ((value << shift) & mask);
}

void White(RYMTL* m)
{
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    Replace(Second(m), RY_MTL_B_ALPHA_MASK, kAlphaReference);
}

RYMTL* Base(int32_t texture)
{
    RYMTL* m = RyMtlCreateDefault(1);
    if (!m)
        return nullptr;
    White(m);
    m->textureId = texture;
    m->order = 256;
    Second(m) |= kSecondBit11;
    First(m) &= ~(0x3Fu << 20);
    Replace(First(m), 0x3F00F00, 0x2200200);
    RyMtlUpdate(m);
    Flags(m) |= kFlagBit20;
    // Bits 22 and 23 were set to 0 above and now become 1, turning 0x2200200 into 0x2600200. The
    // second update follows the last of these changes.
    Replace(First(m), 0xC00000, 0x400000);
    Replace(First(m), 0x70000000, 0x10000000);
    RyMtlUpdate(m);
    return m;
}

struct Variant {
    int8_t entry;
    int8_t source;
    uint32_t code;
    bool secondBit11;
    uint8_t after; // 1 flag bit 20, 2 kind 176 and a last update
};
// Built from top to bottom, so a source must be entry 0 or stand earlier in the table: 10 uses 2,
// and 11 uses 3.
constexpr Variant kVariants[] = {
    {1, 0, 0xE50000, true, 0},   {2, 0, 0x651100, true, 0},   {3, 0, 0x651300, true, 0},
    {4, 0, 0x651100, false, 0},  {5, 0, 0x651200, false, 0},  {6, 0, 0x251000, false, 0},
    {8, 0, 0x251600, false, 0},  {10, 2, 0x651100, false, 0}, {11, 3, 0x651300, false, 0},
    {12, 0, 0x651200, true, 1},  {13, 0, 0x651100, true, 1},  {14, 0, 0x651300, true, 1},
    {15, 0, 0x651200, true, 2},  {16, 0, 0x651100, true, 2},  {17, 0, 0x651300, true, 2},
};

// Starts from a fresh default material, not a copy: only the texture, the order and flag bit 20
// come from the source.
RYMTL* MakeVariant(const Variant& v, const RYMTL* source)
{
    if (!source)
        return nullptr;
    RYMTL* m = RyMtlCreateDefault(1);
    if (!m)
        return nullptr;
    White(m);
    First(m) &= ~(v.entry == 1 ? 0x300000u : 0xF03000u);
    if (v.secondBit11)
        Second(m) |= kSecondBit11;
    Replace(First(m), kVariantCodeMask, v.code);
    m->textureId = source->textureId;
    m->order = source->order;
    Field(Second(m), 9, 2, 1);
    Replace(Flags(m), kFlagBit20, Flags(source) & kFlagBit20);
    RyMtlUpdate(m);
    if (v.after == 1)
        Flags(m) |= kFlagBit20;
    // The kind changes after the update above, so ParticleMaterials_BuildSet updates these entries
    // again at its end.
    if (v.after == 2)
        m->kind = 176;
    return m;
}

RYMTL* Blend()
{
    RYMTL* m = RyMtlCreateBlend(1, 2);
    if (!m)
        return nullptr;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    // A reference, so the edits land in the material itself. Together they put 0x6650100 into bits
    // 8 to 13 and 16 to 26.
    uint32_t& a = First(m);
    Field(a, 20, 2, 2);
    Field(a, 22, 2, 1);
    Field(a, 12, 2, 0);
    Field(a, 24, 2, 2);
    Field(a, 16, 2, 1);
    Field(a, 18, 2, 1);
    a |= 1u << 26;
    Field(a, 8, 4, 1);
    Replace(Second(m), RY_MTL_B_ALPHA_MASK, kAlphaReference);
    Field(Second(m), 9, 2, 1);
    m->textureId = 1;
    m->order = 128;
    Flags(m) |= kFlagBit20;
    m->colourScale = 0.25f; // the blend's further parameter
    m->kind = 151;
    RyMtlUpdate(m);
    return m;
}

} // namespace

void ParticleMaterials_BuildSet(int32_t set, uint8_t* region, uint8_t* regionEnd, const char* textureName)
{
    (void)region;
    (void)regionEnd;
    if (set < 0 || set >= kParticleMaterialSets)
        return;
    ParticleSystemState& S = particleSystem;
    RYMTL** entries = &S.shaders[set * PARTICLE_SHADER_KINDS];
    // Without a name or a loader the set is still built, with texture 0.
    const int32_t texture = textureName && gParticleMaterialTextureLoad ? gParticleMaterialTextureLoad(textureName) : 0;
    entries[0] = Base(texture);
    for (const Variant& v : kVariants)
        entries[v.entry] = MakeVariant(v, entries[v.source]);
    entries[7] = Blend();
    // Entry 7 is not in the list and keeps its fixed texture 1; 10 and 11 have theirs through
    // entries 2 and 3.
    if (entries[0])
        for (int32_t e : {0, 1, 2, 3, 4, 5, 6, 12, 13, 14})
            if (entries[e])
                entries[e]->textureId = entries[0]->textureId;
    for (int32_t e : {15, 16, 17})
        if (entries[e])
            RyMtlUpdate(entries[e]);
    // Marks the set as built even if some of its entries are null.
    S.variantPresent[set] = 1;
}

int32_t ParticleMaterials_BuiltCount()
{
    int32_t n = 0;
    for (uint8_t built : particleSystem.variantPresent)
        n += built ? 1 : 0;
    return n;
}

void ParticleMaterials_BuildPermSets()
{
    ParticleMaterials_BuildSet(2, nullptr, nullptr, "stuff\\particle_02");
    ParticleMaterials_BuildSet(3, nullptr, nullptr, "stuff\\particle_03");
    ParticleMaterials_BuildSet(4, nullptr, nullptr, "stuff\\particle_04");
}
