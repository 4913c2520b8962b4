/*
 * Builds sets of particle materials with ParticleMaterials_BuildSet and checks the pointers it
 * leaves in the global shader table, where each set owns one row of PARTICLE_SHADER_KINDS entries.
 * The fixture saves the globals involved, clears the table and supplies a private pool of 200
 * material records, then puts the globals back, so no test depends on what ran before it. A stub
 * texture loader answers 42 for one name and 0 for others, which makes the set's texture
 * recognisable in the finished materials.
 */
#include "gameapi/effects/objects/ParticleMaterialSets.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct MaterialSets : ::testing::Test {
    void SetUp() override
    {
        std::memcpy(savedShaders, particleSystem.shaders, sizeof savedShaders);
        std::memcpy(savedPresent, particleSystem.variantPresent, sizeof savedPresent);
        savedLoad = gParticleMaterialTextureLoad;
        savedLayer = ryMtlDefaultLayer;
        std::memset(particleSystem.shaders, 0, sizeof particleSystem.shaders);
        std::memset(particleSystem.variantPresent, 0, sizeof particleSystem.variantPresent);
        // The pool is given this vector's raw storage, so records must not grow or move until
        // TearDown detaches it.
        records.assign(200, RYMTL{});
        RyMtlPoolSet(records.data(), int32_t(records.size()));
        RyDListGlobalInit(256);
        ryMtlDefaultLayer = 0;
        // Without captures the lambda converts to the plain function pointer the hook needs.
        // Wrapping the name in std::string compares its text, not its address.
        gParticleMaterialTextureLoad = [](const char* name) { return std::string(name) == "stuff\\particle_02" ? 42 : 0; };
    }
    void TearDown() override
    {
        RyDListGlobalInit(0);
        // Detached while records is still alive, since the vector goes only with the fixture.
        RyMtlPoolSet(nullptr, 0);
        std::memcpy(particleSystem.shaders, savedShaders, sizeof savedShaders);
        std::memcpy(particleSystem.variantPresent, savedPresent, sizeof savedPresent);
        gParticleMaterialTextureLoad = savedLoad;
        ryMtlDefaultLayer = savedLayer;
    }
    // The table is flat with the set as the row: Entry(1, 7) reads index PARTICLE_SHADER_KINDS +
    // 7.
    RYMTL* Entry(int32_t set, int32_t e) { return particleSystem.shaders[set * PARTICLE_SHADER_KINDS + e]; }

    std::vector<RYMTL> records;
    RYMTL* savedShaders[PARTICLE_SHADER_KINDS * PARTICLE_SHADER_VARIANTS];
    uint8_t savedPresent[PARTICLE_SHADER_VARIANTS];
    int (*savedLoad)(const char*) = nullptr;
    uint8_t savedLayer = 0;
};

TEST_F(MaterialSets, ASetSharesItsTextureAndTakesEachEntrysCodes)
{
    ParticleMaterials_BuildSet(1, nullptr, nullptr, "stuff\\particle_02");
    EXPECT_EQ(ParticleMaterials_BuiltCount(), 1);
    EXPECT_EQ(particleSystem.variantPresent[1], 1);
    RYMTL* base = Entry(1, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->textureId, 42);
    EXPECT_EQ(base->order, 256);
    // The mask keeps bits 8-11 and 20-25 only, so other state bits may change without failing
    // here.
    EXPECT_EQ(base->stateA & 0x3F00F00u, 0x2600200u); // 0x2200200, then bits 22-23 := 1
    EXPECT_EQ(base->stateA & 0x70000000u, 0x10000000u);
    EXPECT_TRUE(base->stateC & (1u << 20));
    // The code column is stateA cut to bits 8-13 and 16-23. A kind of 0 means the kind is not
    // checked for that entry, not that it must be 0.
    const struct {
        int32_t entry;
        uint32_t code;
        bool bit11;
        uint8_t kind;
    } cases[] = {{1, 0xE50000, true, 0},  {2, 0x651100, true, 0},   {4, 0x651100, false, 0}, {6, 0x251000, false, 0},
                 {8, 0x251600, false, 0}, {10, 0x651100, false, 0}, {12, 0x651200, true, 0}, {15, 0x651200, true, 176}};
    for (const auto& k : cases) {
        RYMTL* m = Entry(1, k.entry);
        ASSERT_NE(m, nullptr) << k.entry;
        EXPECT_EQ(m->stateA & 0xFF3F00u, k.code) << k.entry;
        EXPECT_EQ((m->stateB & (1u << 11)) != 0, k.bit11) << k.entry;
        EXPECT_EQ((m->stateB >> 9) & 3u, 1u) << k.entry;
        EXPECT_EQ(m->textureId, 42) << k.entry;
        EXPECT_EQ(m->order, 256) << k.entry;
        EXPECT_TRUE(m->stateC & (1u << 20)) << k.entry;
        if (k.kind) {
            EXPECT_EQ(m->kind, k.kind) << k.entry;
        }
    }
    // Entry 7 stays out of the table above because it does not share the set's texture or order:
    // it has texture 1 instead of 42 and order 128 instead of 256.
    RYMTL* blend = Entry(1, 7);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->kind, 151);
    EXPECT_EQ(blend->textureId, 1);
    EXPECT_EQ(blend->order, 128);
    EXPECT_EQ((blend->stateA >> 20) & 3u, 2u);
    EXPECT_EQ((blend->stateA >> 8) & 15u, 1u);
}

TEST_F(MaterialSets, UnbuiltEntriesStayAndSetsPastFourChangeNothing)
{
    // The marker lies outside the pool, so a write to one of these three entries by the builder
    // would show as a different pointer.
    RYMTL marker{};
    for (int32_t e : {9, 18, 19})
        particleSystem.shaders[2 * PARTICLE_SHADER_KINDS + e] = &marker;
    // The stub answers 0 for this name, yet the set still counts as built in the last check.
    ParticleMaterials_BuildSet(2, nullptr, nullptr, "stuff\\particle_03");
    for (int32_t e : {9, 18, 19})
        EXPECT_EQ(Entry(2, e), &marker) << e;
    // A copy of the whole table catches a stray write into any row, not just the row of the
    // refused set.
    RYMTL* shaders[PARTICLE_SHADER_KINDS * PARTICLE_SHADER_VARIANTS];
    std::memcpy(shaders, particleSystem.shaders, sizeof shaders);
    for (int32_t set : {5, 9, -1})
        ParticleMaterials_BuildSet(set, nullptr, nullptr, "stuff\\particle_02");
    EXPECT_EQ(std::memcmp(shaders, particleSystem.shaders, sizeof shaders), 0);
    EXPECT_EQ(ParticleMaterials_BuiltCount(), 1);
}

TEST_F(MaterialSets, BuildingASetTwiceMakesNewMaterialsAndKeepsTheCount)
{
    ParticleMaterials_BuildSet(0, nullptr, nullptr, "stuff\\particle_02");
    // Kept to show that the second build replaces the pointer with another record. The count goes
    // by set, so it stays at 1 until set 4 is built.
    RYMTL* first = Entry(0, 3);
    ParticleMaterials_BuildSet(0, nullptr, nullptr, "stuff\\particle_02");
    EXPECT_NE(Entry(0, 3), first);
    EXPECT_EQ(ParticleMaterials_BuiltCount(), 1);
    ParticleMaterials_BuildSet(4, nullptr, nullptr, "stuff\\particle_04");
    EXPECT_EQ(ParticleMaterials_BuiltCount(), 2);
}

TEST_F(MaterialSets, AnEmptyPoolLeavesTheVariantsOfAMissingBaseNull)
{
    // With a size of 0 the pool has no record to give, and entries derived from the base must then
    // stay null as well.
    RyMtlPoolSet(records.data(), 0);
    ParticleMaterials_BuildSet(3, nullptr, nullptr, "stuff\\particle_02");
    for (int32_t e = 0; e < kParticleMaterialsPerSet; ++e)
        EXPECT_EQ(Entry(3, e), nullptr) << e;
}

} // namespace
