/*
 * Tests the material copies and the mapping tables against a small pool of real material records,
 * with a fake model in place of the engine's services. The cases cover what a copy takes from its
 * source, a full pool, the choice of materials by flag, a texture name that differs only in case,
 * and the reference counts of an unload that keeps its texture. The fake services read gModel and
 * gTexture, so a test sets gModel before it installs them and puts the previous services back at
 * the end.
 */
#include "gameapi/charsys/CharMaterials.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/lights/MaterialBuild.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test its own pool of eight records and a display list setup, and takes them down in
// the reverse order, so no records carry over between tests.
struct Pool {
    std::vector<RYMTL> records = std::vector<RYMTL>(8);
    Pool()
    {
        RyMtlPoolSet(records.data(), int32_t(records.size()));
        RyDListGlobalInit(16);
    }
    ~Pool()
    {
        RyDListGlobalInit(0);
        RyMtlPoolSet(nullptr, 0);
    }
};

TEST(CharMaterials, CopiesTakeTheSourcesParametersAndTheNewTexture)
{
    Pool pool;
    RYMTL* source = RyMtlCreateDefault(1);
    ASSERT_NE(source, nullptr);
    source->desc.diffuseMapTID[0] = 3;
    source->desc.diffuseColour = 0x80402010u;
    source->colourScale = 0.5f;
    // MaterialBuild takes the position in the pool plus one, which leaves 0 free to mean no
    // source, as the plain build below uses it.
    const uint32_t index = uint32_t(source - pool.records.data()) + 1;

    RYMTL* textured = MaterialBuild(index, 9);
    ASSERT_NE(textured, nullptr);
    EXPECT_NE(textured, source);
    EXPECT_EQ(textured->desc.diffuseMapTID[0], 9);
    EXPECT_EQ(textured->desc.diffuseColour, 0x80402010u);
    EXPECT_EQ(textured->colourScale, 0.5f);

    // 0xFFFFFFFF is -1 as a signed id, so the copy keeps the source's texture 3.
    RYMTL* kept = MaterialBuild(index, 0xFFFFFFFFu);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->desc.diffuseMapTID[0], 3);

    RYMTL* plain = MaterialBuild(0, 4);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->desc.diffuseMapTID[0], 4);

    EXPECT_EQ(MaterialBuild(9, 1), nullptr); // beyond the pool
    for (RYMTL* m : {source, textured, kept, plain})
        RyMtlRelease(m);
}

TEST(CharMaterials, AFullPoolBuildsNothing)
{
    Pool pool;
    std::vector<RYMTL*> taken;
    // Drains the pool until creation returns null; the copy that follows then finds no record.
    while (RYMTL* m = RyMtlCreateDefault(1))
        taken.push_back(m);
    EXPECT_EQ(CharSys_MaterialCopy(nullptr, 1), nullptr);
    for (RYMTL* m : taken)
        RyMtlRelease(m);
}

} // namespace

namespace {

// Three parallel lists: entry i of each describes the same material.
struct FakeModel {
    std::vector<RYMTL*> materials;
    std::vector<int32_t> slots;
    std::vector<uint8_t> bit17;
} * gModel = nullptr;
int32_t gTexture = 12;

// The services are plain function pointers, so these lambdas cannot capture and reach the fake
// through the globals.
const CharSysMaterialServices kMaterials = {
    [](const ResourceRef* texture) { return texture->resource ? gTexture : -1; },
    [](const ResourceRef*, int32_t slot, RYMTL** out, uint8_t* bit17, int32_t capacity) {
        // Counts only the materials of the asked slot, so out and bit17 are filled without gaps
        // and in model order.
        int32_t n = 0;
        for (size_t i = 0; i < gModel->materials.size() && n < capacity; ++i)
            if (gModel->slots[i] == slot) {
                out[n] = gModel->materials[i];
                bit17[n++] = gModel->bit17[i];
            }
        return n;
    },
};

TEST(CharMaterials, MappingsReplaceTheirSlotsMaterialsByFlag)
{
    Pool pool;
    FakeModel model;
    gModel = &model;
    const CharSysMaterialServices* previous = CharSys_SetMaterialServices(&kMaterials);
    // The fourth material is a second flagged one for slot 3, which the mapping must pass over.
    // These four records and the two copies each for slots 3 and 5 use up the pool's eight.
    for (auto [slot, bit] : {std::pair{3, 0}, std::pair{3, 1}, std::pair{5, 0}, std::pair{3, 1}}) {
        model.materials.push_back(RyMtlCreateDefault(1));
        model.slots.push_back(slot);
        model.bit17.push_back(uint8_t(bit));
    }
    // Only the address matters: any resource that is not null counts as loaded for the services
    // above.
    int loaded = 0;
    CharDefinition d;
    d.model.resource = &loaded;
    CharMaterialMapping hands, legs, none;
    hands.owner = legs.owner = none.owner = &d;
    hands.material = 3;
    legs.material = 5;
    none.material = 7; // no material of its slot
    for (CharMaterialMapping* m : {&hands, &legs, &none}) {
        m->texture.resource = &loaded;
        d.materials.Append(m);
    }
    CharDef_EnsureMaterialTables(&d);
    ASSERT_EQ(d.materialTablesBuilt, 1);
    // Slot 3: the first flagged material and the first unflagged one.
    ASSERT_NE(hands.replacement, nullptr);
    ASSERT_NE(hands.replacement2, nullptr);
    EXPECT_EQ(hands.replacement->desc.diffuseMapTID[0], 12);
    EXPECT_EQ(d.replacementTable[3], hands.replacement);
    EXPECT_EQ(d.replacementTable2[3], hands.replacement2);
    // Slot 5 has only an unflagged one: the first table gets a copy of it.
    ASSERT_NE(legs.replacement, nullptr);
    EXPECT_NE(legs.replacement, legs.replacement2);
    EXPECT_EQ(d.replacementTable[7], nullptr);
    EXPECT_EQ(d.replacementTable[0], nullptr);

    for (CharMaterialMapping* m : {&hands, &legs, &none})
        m->texture.resource = nullptr; // the stand-in texture is no loader entry
    CharDef_ReleaseMaterialTables(&d);
    EXPECT_EQ(d.materialTablesBuilt, 0);
    EXPECT_EQ(hands.replacement, nullptr);
    EXPECT_EQ(d.replacementTable[3], nullptr);
    // The mappings live on the stack, so they leave the definition's list before they go out of
    // scope.
    for (CharMaterialMapping* m : {&hands, &legs, &none})
        d.materials.Remove(m);
    d.model.resource = nullptr;
    for (RYMTL* m : model.materials)
        RyMtlRelease(m);
    CharSys_SetMaterialServices(previous);
    gModel = nullptr;
}

TEST(CharMaterials, TheSameTextureNameInAnotherCaseChangesNothing)
{
    CharDefinition d;
    CharMaterialMapping hands;
    hands.owner = &d;
    hands.material = 3;
    char name[] = "Gloves";
    hands.textureFile = RyStrDup(0, name, "test");
    char* before = hands.textureFile;
    d.materials.Append(&hands);
    CharDef_SetMappingTexture(&d, 3, "GLOVES");
    // The same pointer shows that the string was neither freed nor copied again.
    EXPECT_EQ(hands.textureFile, before);
    EXPECT_STREQ(CharDef_GetMappingTexture(&d, 3), "Gloves");
    CharDef_SetMappingTexture(&d, 3, "mittens");
    EXPECT_STREQ(CharDef_GetMappingTexture(&d, 3), "mittens");
    EXPECT_EQ(CharDef_GetMappingTexture(&d, 4), nullptr);
    RyMemFree(0, hands.textureFile);
    hands.textureFile = nullptr;
    d.materials.Remove(&hands);
}

} // namespace

// An unload that keeps the texture holds it through the mapping's second
// reference, taken once; a full unload lets both go.
TEST(CharMaterials, UnloadKeepsTheTextureThroughItsSecondReference)
{
    ResourceSlot slot{};
    slot.referenceCount = 2; // another holder and the mapping
    CharMaterialMapping m;
    m.texture.resource = &slot;
    // The kept reference raises the count from 2 to 3 and the released one brings it back to 2.
    CharMaterialMapping_Unload(&m, 1);
    EXPECT_EQ(m.texture.resource, nullptr);
    EXPECT_EQ(m.keptTexture.resource, &slot);
    EXPECT_EQ(slot.referenceCount, 2u);
    m.texture.resource = &slot; // loaded again: still resident
    ++slot.referenceCount;
    // The kept reference is already held, so only the new one goes and the count falls from 3 to
    // 2.
    CharMaterialMapping_Unload(&m, 1);
    EXPECT_EQ(slot.referenceCount, 2u);
    CharMaterialMapping_Unload(&m, 0);
    EXPECT_EQ(m.keptTexture.resource, nullptr);
    EXPECT_EQ(slot.referenceCount, 1u);
    CharMaterialMapping_Unload(&m, 0); // holds nothing: nothing happens
    EXPECT_EQ(slot.referenceCount, 1u);
}
