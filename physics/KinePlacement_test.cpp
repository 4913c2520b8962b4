/*
 * Covers the placement helpers in three steps: shaping and posing a character by its feet, probing
 * boxes with points and segments, and looking bodies up in a small scene. The first test is one
 * running sequence, where each call starts from the state the previous one left.
 */
#include "physics/Character.h"
#include "physics/ConvexGeom.h"
#include "physics/KinePlacement.h"
#include "physics/KineScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Placement, CapsuleBodiesAndFootPose)
{
    Character ch;
    Entity::SetCapsuleGeom(&ch, 0.5f, 1.0f);
    ASSERT_NE(ch.geom, nullptr);
    EXPECT_EQ(ch.geom->kind, GEOM_CAPSULE);
    EXPECT_EQ(ch.geom->flags & GEOMF_QUERYABLE, 0);
    EXPECT_NE(ch.geom->flags & GEOMF_CHARACTER, 0);
    EXPECT_FLOAT_EQ(ch.footOffset, -1.5f);

    Entity::SetFootPose(&ch, KineVec(3, 0, 4), 16384);  // a quarter turn
    // Foot height 0 plus the 1.5 between feet and centre.
    EXPECT_FLOAT_EQ(ch.matrix.row[3].y, 1.5f);
    EXPECT_NEAR(ch.matrix.row[0].x, 0.0f, 1e-6);
    EXPECT_NEAR(ch.matrix.row[0].z, -1.0f, 1e-6);
    EXPECT_NEAR(ch.matrix.row[2].x, 1.0f, 1e-6);
    // Already there: the yaw change is ignored too.
    Entity::SetFootPose(&ch, KineVec(3, 0, 4), 0);
    // Yaw 0 would have given 0 here, so -1 shows that the earlier quarter turn is still in place.
    EXPECT_NEAR(ch.matrix.row[0].z, -1.0f, 1e-6);

    // The negative height is clamped to 0 for the geom's half height, while the offset becomes
    // -(-1 + 0.25) = 0.75.
    Entity::ResizeCapsule(&ch, 0.25f, -1.0f);
    CapsuleGeom* cap = static_cast<CapsuleGeom*>(ch.geom);
    EXPECT_EQ(cap->halfHeight, 0.0f);
    EXPECT_FLOAT_EQ(cap->radius, 0.25f);
    EXPECT_FLOAT_EQ(ch.footOffset, 0.75f);  // from the negative height
    EXPECT_FLOAT_EQ(ch.matrix.row[3].y, -0.75f);  // feet stay at 0
    EXPECT_FLOAT_EQ(ch.matrix.row[3].x, 3.0f);

    Character::SetSlopeLimits(&ch, 30.0f, 60.0f);
    // The second angle feeds cosWall (cos 60 = 0.5) and the first feeds cosWalk.
    EXPECT_NEAR(ch.cosWall, 0.5f, 1e-6);
    EXPECT_NEAR(ch.cosWalk, std::sqrt(3.0f) / 2, 1e-6);

    RigidBody box(MOTION_FIXED);
    box.SetGeom(new BoxGeom(KineVec(1, 1, 1)));
    Entity::ResizeCapsule(&box, 1.0f, 1.0f);  // not a capsule: unchanged
    EXPECT_EQ(box.geom->kind, GEOM_BOX);
}

TEST(Placement, BoxProbes)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(10, 0, 0, 1);
    KineVec4 half = KineVec(1, 2, 3);
    KineVec4 n;
    float depth = -1;
    // The point is 0.8 along x, leaving 0.2 to that face against 2 and 3 on the other axes, so x
    // wins.
    EXPECT_TRUE(PointInBoxPenetration(m, half, KineVec(10.8f, 0, 0), n, depth));
    EXPECT_NEAR(depth, 0.2f, 1e-5);
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_TRUE(PointInBoxPenetration(m, half, KineVec(10, -2, 0), n, depth));  // on a face
    EXPECT_EQ(depth, 0.0f);
    // The point lies on the negative y side, so the box's y axis is flipped to point outwards.
    EXPECT_EQ(n.y, -1.0f);
    EXPECT_FALSE(PointInBoxPenetration(m, half, KineVec(12, 0, 0), n, depth));

    EXPECT_TRUE(SegmentOverlapsBox(m, half, KineVec(5, 0, 0), KineVec(15, 0, 0)));
    // The segment runs at y 5 above a half extent of 2, so the y face axis alone separates them.
    EXPECT_FALSE(SegmentOverlapsBox(m, half, KineVec(5, 5, 0), KineVec(15, 5, 0)));
    // Passes the corner diagonally outside: only a cross-product axis separates.
    EXPECT_FALSE(SegmentOverlapsBox(m, KineVec(1, 1, 1), KineVec(9, 0, 3.5f), KineVec(13.5f, 0, -1)));

    int16_t pairs[][2] = {{2, 1}, {1, 5}, {1, 2}, {2, 1}};
    qsort(pairs, 4, sizeof(pairs[0]), ComparePairsI16);
    // Sorted order is {1,2}, {1,5}, {2,1}, {2,1}; the second element decides between the two that
    // start with 1.
    EXPECT_EQ(pairs[0][1], 2);
    EXPECT_EQ(pairs[1][1], 5);
    EXPECT_EQ(ComparePairsI16(pairs[2], pairs[3]), 0);
    int32_t w = 7;
    ClearWord(&w);
    EXPECT_EQ(w, 0);
    EmptyHook();

    KineVec4 mn, mx;
    TransformBox(m, KineVec(-1, -1, -1), KineVec(1, 3, 1), mn, mx);
    // The box is centred on x 10 and not rotated, so x spans 9 to 11 and y spans -1 to 3.
    EXPECT_EQ(mn.x, 9.0f);
    EXPECT_EQ(mx.y, 3.0f);
}

TEST(Placement, SceneLookups)
{
    KineScene scene(64);
    std::vector<Entity*> owned;
    // Geom and position are set before AddEntity, because the proxy is made from the bounds read
    // at that moment.
    auto add = [&](Entity* e, float x, const char* name) {
        e->SetGeom(new SphereGeom(0.5f));
        e->name = name;
        e->SetPosition(KineVec(x, 0, 0));
        scene.AddEntity(e);
        owned.push_back(e);
    };
    add(new RigidBody(MOTION_FIXED), 0, "Crate");
    add(new RigidBody(MOTION_DYNAMIC), 3, "Barrel\xE9");
    add(new Character, 6, "Hero");
    EXPECT_EQ(scene.FindBodyByName("crate"), owned[0]);
    // Case folding is expected to reach beyond ASCII: byte E9 in the stored name matches C9 in the
    // query.
    EXPECT_EQ(scene.FindBodyByName("BARREL\xC9"), owned[1]);
    EXPECT_EQ(scene.FindBodyByName("hero"), nullptr);  // not a BODY
    EXPECT_EQ(scene.FindBodyByName(nullptr), nullptr);

    KineLocalList<Entity, 8> all;
    // The box spans x from -7 to 13 and so covers the entities at 0, 3 and 6; mask 3 accepts both
    // motion bits.
    scene.QueryEntitiesInBox(KineVec(3, 0, 0), KineVec(10, 1, 1), all, 3);
    EXPECT_EQ(all.count, 3);
    KineLocalList<Entity, 8> fixedOnly;
    scene.QueryEntitiesInBox(KineVec(3, 0, 0), KineVec(10, 1, 1), fixedOnly, MOTION_FIXED);
    for (int i = 0; i < fixedOnly.count; ++i)
        EXPECT_EQ(fixedOnly.array[i]->motion & MOTION_FIXED, MOTION_FIXED);
    // The scene does not delete its entities, so each is taken out first and then freed here.
    for (Entity* e : owned) {
        scene.RemoveEntity(e);
        delete e;
    }
}

}  // namespace
