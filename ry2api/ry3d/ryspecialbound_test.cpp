/*
 * Checks that moving a special rewrites its own bound row and nothing around it. The fixture links
 * a scene, one special and a table of three rows, and each test then changes the matrix, the link
 * or the flags before calling in. Expected centres and extents follow from one lopsided local box.
 */
#include "ry2api/ry3d/ryspecialbound.h"

#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct SpecialBounds : testing::Test {
    RyGScene scene;
    RySpecial special{};
    RyInstanceBound rows[3] = {};
    RySceneInstanceData data{RY_SCENE_INSTANCE_BOUNDS, rows, 3};
    RyHSpecial handle{&scene, &special};
    void SetUp() override
    {
        scene.instanceData = &data;
        RyMtxSetIdentity(&special.matrix.m[0][0]);
        const float lo[3] = {-1, 0, -2}, hi[3] = {3, 2, 2};
        std::memcpy(special.extentA, lo, sizeof lo);
        std::memcpy(special.extentB, hi, sizeof hi);
        // The middle row is used, so a write to the wrong index would show up in a neighbour.
        special.instance = 1;
        for (auto& r : rows)
            r.word = 0xCAFE;
    }
};

} // namespace

TEST_F(SpecialBounds, MovingRecomputesTheInstanceRow)
{
    float m[16];
    RyMtxSetRotationY(m, 16384); // x -> -z, z -> x
    m[12] = 10;
    m[13] = 20;
    m[14] = 30;
    RySpecialSetMatrix(&handle, m);
    EXPECT_EQ(std::memcmp(&special.matrix.m[0][0], m, sizeof m), 0);
    EXPECT_TRUE(special.flags & RY_SPECIAL_MOVED);
    // Local centre (1, 1, 0), half (2, 1, 2).
    float centre[3];
    const float local[3] = {1, 1, 0};
    RyVecMtxMul(centre, local, m);
    const RyInstanceBound& row = rows[1];
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(row.centre[i], centre[i], 1e-5f);
    // The turn swaps the x and z halves, which are both 2, so the expected extents equal the local
    // ones.
    EXPECT_NEAR(row.half[0], 2, 1e-5f);
    EXPECT_NEAR(row.half[1], 1, 1e-5f);
    EXPECT_NEAR(row.half[2], 2, 1e-5f);
    EXPECT_NEAR(row.radius, std::sqrt(5.0f), 1e-5f); // the root of the sum, not the length
    EXPECT_EQ(row.word, 0xCAFEu);
    EXPECT_EQ(rows[0].radius, 0.0f);
    EXPECT_EQ(rows[2].radius, 0.0f);
}

TEST_F(SpecialBounds, ALinkedLocatorsMatrixWins)
{
    RyAnimLocator locator{};
    RyMtxSetIdentity(&locator.world.m[0][0]);
    locator.world.m[3][0] = 100;
    special.linkPtr = &locator;
    RySpecialRefreshBound(&handle);
    EXPECT_TRUE(special.flags & RY_SPECIAL_MOVED);
    // The local centre x is 1 and the locator adds 100; the special's own matrix is still the
    // identity.
    EXPECT_FLOAT_EQ(rows[1].centre[0], 101.0f);
    // The "none" link reads the own matrix.
    special.linkPtr = reinterpret_cast<void*>(intptr_t(-1));
    RySpecialUpdateBound(&handle);
    EXPECT_FLOAT_EQ(rows[1].centre[0], 1.0f);
}

TEST_F(SpecialBounds, ScenesWithoutInstanceBoundsOnlyMove)
{
    float m[16];
    RyMtxSetIdentity(m);
    m[12] = 5;
    // A cleared flag and absent instance data must act alike: the matrix is stored, but no row or
    // moved bit changes.
    for (bool noData : {false, true}) {
        data.flags = 0;
        scene.instanceData = noData ? nullptr : &data;
        special.flags = 0;
        RySpecialSetMatrix(&handle, m);
        EXPECT_EQ(special.matrix.m[3][0], 5.0f);
        RySpecialRefreshBound(&handle);
        EXPECT_EQ(special.flags & RY_SPECIAL_MOVED, 0u);
        EXPECT_EQ(rows[1].radius, 0.0f);
    }
    // A null scene or handle: nothing at all; a row outside the table is not written.
    RyHSpecial orphan{nullptr, &special};
    m[12] = 7;
    RySpecialSetMatrix(&orphan, m);
    RySpecialSetMatrix(nullptr, m);
    EXPECT_EQ(special.matrix.m[3][0], 5.0f);
    data.flags = RY_SCENE_INSTANCE_BOUNDS;
    scene.instanceData = &data;
    // Instance 3 equals the row count, the first index out of range. The matrix is still copied.
    special.instance = 3;
    RySpecialSetMatrix(&handle, m);
    EXPECT_EQ(special.matrix.m[3][0], 7.0f);
    for (const auto& r : rows)
        EXPECT_EQ(r.radius, 0.0f);
}
