/*
 * Checks the render start-up through its public functions: the off-screen target's sizing, the
 * dynamic-material cache and the fixed material groups. Materials are judged by shifting and
 * masking fields out of their packed state words. The tests share process-wide records, so each
 * material test sets up the display, then the pool, and zeroes the record it examines. Pointers
 * are compared across repeated calls to prove that a set-up makes its materials once.
 */
#include "ry2api/ry3d/ryrenderstartup.h"

#include "ry2api/ry3d/ryoccluder.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderTarget, SizeFollowsTheScreenWhenTheConfiguredOneDoesNotFit)
{
    // At 800 x 600 the width 1024 does not fit, so both sides become the largest powers of two
    // within the screen, 512 and 512. At 1920 x 480 only the height is too large, and it drops to
    // 256. An empty screen still gives 1 x 1, never a zero size.
    struct Case {
        uint32_t cw, ch;
        int32_t sw, sh;
        uint32_t w, h;
    } cases[] = {
        {1024, 512, 800, 600, 512, 512},
        {1024, 512, 1280, 720, 1024, 512},
        {1024, 512, 1024, 512, 1024, 512},
        {1024, 512, 1920, 480, 1024, 256},
        {1024, 512, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        RyRenderTargetSize(c.cw, c.ch, c.sw, c.sh, &w, &h);
        EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh;
        EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh;
    }
    EXPECT_EQ(ryRenderTarget.configuredWidth, 1024u);
    EXPECT_EQ(ryRenderTarget.configuredHeight, 512u);
}

} // namespace

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rymtlregister.h"

#include <cstring>

namespace {

TEST(DynamicMaterials, KeyFieldsGoIntoTheAttributeBitsAndAFullCacheRefuses)
{
    // Cleared before the two set-up calls because they add entries themselves; leftovers would
    // upset the count of 4.
    std::memset(&ryDynMtlCache, 0, sizeof(ryDynMtlCache));
    RyMtlDisplayInit(64);
    RyMtlPoolInit(32);
    ASSERT_NE(ryMtlPool.records, nullptr);
    // Start-up made four dynamic materials and the target's two.
    EXPECT_EQ(ryDynMtlCache.count, 4);
    EXPECT_NE(ryRenderTarget.materials[0], nullptr);
    EXPECT_NE(ryRenderTarget.materials[1], nullptr);
    EXPECT_TRUE(RyMtlFlag(ryRenderTarget.materials[0]->desc, 21));

    // The first value is the texture id and the others land in separate bit fields: 5 at bit 8, 2
    // at bit 22, 3 at bit 12, and 1 expected at both bit 16 and bit 18. Together they give
    // 0x853500 within stateA.
    const int32_t key[5] = {7, 5, 2, 3, 1};
    auto* e = static_cast<RyDynMtlEntry*>(RyDynMtlCreate(key, 1, 12, 9));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer, 12);
    EXPECT_EQ(e->blend, 9);
    EXPECT_EQ(e->valid, 1);
    EXPECT_EQ(e->spare, -1);
    ASSERT_NE(e->material, nullptr);
    const uint32_t a = e->material->stateA;
    EXPECT_EQ((a >> 8) & 15u, 5u);
    EXPECT_EQ((a >> 22) & 3u, 2u);
    EXPECT_EQ((a >> 12) & 3u, 3u);
    EXPECT_EQ((a >> 16) & 3u, 1u);
    EXPECT_EQ((a >> 18) & 3u, 1u);
    EXPECT_EQ(e->material->textureId, 7);

    // Kinds other than 0 and 1 make no material.
    auto* other = static_cast<RyDynMtlEntry*>(RyDynMtlCreate(key, 2, 0, 0));
    // An entry is handed out even when no material is made, so a caller has to test the material
    // apart from the entry.
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->material, nullptr);

    // Eight bytes of ones mark all 64 entries taken without making any. The count stays low, so
    // the refusal must come from these bits.
    std::memset(ryDynMtlCache.taken, 0xFF, sizeof(ryDynMtlCache.taken));
    EXPECT_EQ(RyDynMtlCreate(key, 0, 0, 0), nullptr);
    std::memset(&ryDynMtlCache, 0, sizeof(ryDynMtlCache));
    RyDListGlobalInit(0);
}

} // namespace

namespace {

TEST(FixedMaterials, GroupsTakeTheirAttributeFields)
{
    RyMtlDisplayInit(64);
    RyMtlPoolInit(64);
    // Zeroed after the pool set-up so that make-once groups do not keep materials from an earlier
    // test.
    std::memset(&ryFixedMaterials, 0, sizeof(ryFixedMaterials));

    RyMtlSetupA();
    ASSERT_NE(ryFixedMaterials.groupA[1], nullptr);
    EXPECT_EQ((ryFixedMaterials.groupA[0]->stateA >> 8) & 15u, 1u);
    EXPECT_EQ((ryFixedMaterials.groupA[1]->stateA >> 8) & 15u, 2u);
    EXPECT_EQ((ryFixedMaterials.groupA[1]->stateA >> 24) & 3u, 2u);
    EXPECT_EQ((ryFixedMaterials.groupA[1]->stateB >> 9) & 3u, 1u);

    // The occluder group: records and indices for each set, the four
    // materials on the first call only.
    RyOccluderSet sets[2] = {};
    RyMtlSetupB(&sets[0], 3);
    ASSERT_NE(ryFixedMaterials.groupB[3], nullptr);
    RYMTL* const first = ryFixedMaterials.groupB[0];
    // A second set needs its own records but must share the four materials, hence the pointer
    // comparison below.
    RyMtlSetupB(&sets[1], 3);
    EXPECT_EQ(ryFixedMaterials.groupB[0], first);
    for (const RyOccluderSet& set : sets) {
        EXPECT_EQ(set.capacity, 3);
        EXPECT_EQ(set.count, 0);
        ASSERT_NE(set.occluders, nullptr);
        ASSERT_NE(set.order, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(set.occluders) % 16, 0u);
        // The last of the three records is read to show that the clearing reaches the end. The
        // order entries are zero as well, not a running 0, 1, 2.
        EXPECT_EQ(set.occluders[2].bounds[5], 0.0f);
        EXPECT_EQ(set.order[2], 0);
    }
    EXPECT_EQ((first->stateA >> 8) & 15u, 13u);
    EXPECT_EQ((first->stateA >> 20) & 3u, 2u);
    EXPECT_EQ(ryFixedMaterials.groupB[1]->kind, 1);
    EXPECT_EQ((ryFixedMaterials.groupB[2]->stateA >> 22) & 3u, 1u);
    EXPECT_EQ((ryFixedMaterials.groupB[2]->stateA >> 8) & 15u, 1u);

    RyMtlSetupC();
    ASSERT_NE(ryFixedMaterials.groupC[4], nullptr);
    EXPECT_EQ((ryFixedMaterials.groupC[0]->stateA >> 22) & 3u, 3u);
    EXPECT_EQ((ryFixedMaterials.groupC[4]->stateA >> 8) & 15u, 1u);
    EXPECT_EQ((ryFixedMaterials.groupC[4]->stateA >> 28) & 7u, 1u);

    RyMtlSetupD();
    RYMTL* second = ryFixedMaterials.groupD[1];
    ASSERT_NE(second, nullptr);
    EXPECT_EQ((second->stateA >> 28) & 7u, 6u);
    EXPECT_EQ(second->stateB & 0xFFu, 0u);
    // Made once: a second set-up keeps them.
    RyMtlSetupD();
    EXPECT_EQ(ryFixedMaterials.groupD[1], second);
    RyDListGlobalInit(0);
}

} // namespace

#include "ry2api/ry3d/ryprim.h"

namespace {

TEST(FixedMaterials, DefaultMaterialServesThePrimitiveBatchesAndLateMaterialsAreMadeOnce)
{
    RyMtlDisplayInit(64);
    RyMtlPoolInit(64);
    std::memset(&ryFixedMaterials, 0, sizeof(ryFixedMaterials));
    // Creating the default material also changes the primitive batches' pointers. They are saved
    // for later tests and nulled here, so the check below can only pass through a fresh
    // assignment.
    RYMTL* saved3D = ryPrimDefaultMaterial3D;
    RYMTL* saved2D = ryPrimDefaultMaterial2D;
    ryPrimDefaultMaterial3D = ryPrimDefaultMaterial2D = nullptr;

    // The id -1 stands for a texture that was not loaded; the material is made all the same.
    RyDefaultMaterialCreate(-1);
    RYMTL* m = ryFixedMaterials.defaultMaterial;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ((m->stateA >> 22) & 3u, 3u);
    EXPECT_EQ((m->stateA >> 26) & 1u, 1u);
    EXPECT_EQ(ryPrimDefaultMaterial2D, m);
    RyDefaultMaterialCreate(-1);
    EXPECT_EQ(ryFixedMaterials.defaultMaterial, m);

    RyStartupMaterialsCreate();
    RYMTL* first = ryFixedMaterials.builtIn[0];
    EXPECT_NE(first, nullptr);
    RyStartupMaterialsCreate();
    EXPECT_EQ(ryFixedMaterials.builtIn[0], first);

    ryPrimDefaultMaterial3D = saved3D;
    ryPrimDefaultMaterial2D = saved2D;
    RyDListGlobalInit(0);
}

} // namespace
