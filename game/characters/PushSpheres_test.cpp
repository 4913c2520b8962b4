/*
 * Checks the push-away list and the velocity it gives a character, using cubes of half size 1
 * placed along the x axis. The fixture keeps one character with a 0.6 wide box; a test registers
 * cubes, places the character, applies the push and reads the velocity and the object id. The list
 * is a global, so it is emptied before and after each test.
 */
#include "game/characters/PushSpheres.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/PushSpheresTestSupport_test.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A unit cube level object (sphere radius 1 about its origin).
using Object = PushSphereObject;

struct PushSpheresTest : ::testing::Test {
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    void SetUp() override
    {
        PushSpheres_Clear();
        Place(0.0f, 0.0f);
        c->scaledRadius = 0.3f;
        // An id of -1 matches no object, so the exception for riding on top stays out of the way
        // until a test sets a ground object.
        c->groundObjectId = -1;
    }
    void TearDown() override { PushSpheres_Clear(); }
    // The character's box around a centre at (x, 0.5, z), 0.3 wide.
    void Place(float x, float z)
    {
        const float centre[3] = {x, 0.5f, z};
        std::memcpy(c->centre, centre, sizeof centre);
        for (int k = 0; k < 3; ++k) {
            c->boxMin[k] = centre[k] - 0.3f;
            c->boxMax[k] = centre[k] + 0.3f;
        }
        // Applying the push writes nothing when there is no contact, so old results must be wiped
        // here for a check on "not pushed" to mean something.
        c->pushOutVelocity[0] = c->pushOutVelocity[1] = 0.0f;
        c->pushingObject = -1;
    }
    static KuboSpecial* Special(Object& o) { return &o.special; }
};

TEST_F(PushSpheresTest, ASeventeenthRegistrationIsIgnored)
{
    std::vector<std::unique_ptr<Object>> objects;
    for (int i = 0; i < 17; ++i)
        objects.push_back(std::make_unique<Object>());
    for (auto& o : objects)
        PushSpheres_AddSpecial(Special(*o));
    PushSpheres_AddSpecial(nullptr);
    EXPECT_EQ(gPushSpheres.count, 16);
    // The sphere is the scene special's, carried into the world by the object's matrix.
    objects[0]->record.sphereCentre[1] = 0.5f;
    objects[0]->record.sphereRadius = 1.25f;
    objects[0]->MoveTo(3.0f);
    // The centre is worked out when the special is added, so the changed record and matrix show up
    // after a new registration: (0, 0.5, 0) moved by 3 in x.
    PushSpheres_Clear();
    PushSpheres_AddSpecial(Special(*objects[0]));
    EXPECT_FLOAT_EQ(gPushSpheres.entries[0].centre[0], 3.0f);
    EXPECT_FLOAT_EQ(gPushSpheres.entries[0].centre[1], 0.5f);
    EXPECT_FLOAT_EQ(gPushSpheres.entries[0].radius, 1.25f);
}

// A special deleted during the frame (a level unloading, a target destroyed) leaves the list at once, so the
// characters still to move never read it; the others keep their places.
TEST_F(PushSpheresTest, ASpecialThatGoesLeavesTheListAndTheOthersStay)
{
    Object first(0.0f), last(4.0f);
    auto going = std::make_unique<Object>(2.0f);
    PushSpheres_AddSpecial(Special(first));
    PushSpheres_AddSpecial(Special(*going));
    PushSpheres_AddSpecial(Special(last));
    // Nothing here calls PushSpheres_Forget; destroying the object has to be enough to remove its
    // entry.
    going.reset();
    ASSERT_EQ(gPushSpheres.count, 2);
    EXPECT_EQ(gPushSpheres.entries[0].special, Special(first));
    EXPECT_EQ(gPushSpheres.entries[1].special, Special(last));
    EXPECT_FLOAT_EQ(gPushSpheres.entries[1].centre[0], 4.0f);
    Place(2.0f, 0.0f); // where the one gone stood
    Character_ApplyPushSpheres(c.get());
    EXPECT_EQ(c->pushOutVelocity[0], 0.0f);
}

TEST_F(PushSpheresTest, PushSpeedGrowsWithTheDepthUpToTwo)
{
    // Sphere radius 1 at the origin; the contact is the cube face point nearest the centre (x = 1).
    struct Case {
        // The depth is the radius plus 0.1 less the contact's distance of 1. A radius of 0.92
        // leaves 0.02, which gives 0.4; 1.02 leaves 0.12, past the 0.1 where the speed stops at 2.
        float radius;
        float speed;
    } cases[] = {{0.95f, 1.0f}, {0.92f, 0.4f}, {1.02f, 2.0f}, {1.5f, 2.0f}};
    for (const Case& k : cases) {
        Object o;
        PushSpheres_Clear();
        PushSpheres_AddSpecial(Special(o));
        // Changed in the list entry, not in the object, so the cube's shape and the contact point
        // stay the same for all cases.
        gPushSpheres.entries[0].radius = k.radius;
        Place(1.2f, 0.0f);
        Character_ApplyPushSpheres(c.get());
        EXPECT_NEAR(c->pushOutVelocity[0], k.speed, 1e-4f) << k.radius;
        EXPECT_NEAR(c->pushOutVelocity[1], 0.0f, 1e-6f);
    }
}

TEST_F(PushSpheresTest, TheDeeperOverlapWinsAndACentredContactEndsTheScan)
{
    Object near(0.0f, true), far(0.5f, true); // the same contact point lies deeper in the far one
    ASSERT_NE(near.Id(), -1);
    ASSERT_NE(near.Id(), far.Id());
    PushSpheres_AddSpecial(Special(near));
    PushSpheres_AddSpecial(Special(far));
    // Leaves the near cube a depth of 0.05, worth a speed of 1, so the 2.0 below can come only
    // from the far one.
    gPushSpheres.entries[0].radius = 0.95f;
    Place(1.2f, 0.0f);
    Character_ApplyPushSpheres(c.get());
    EXPECT_EQ(c->pushingObject, far.Id());
    EXPECT_FLOAT_EQ(c->pushOutVelocity[0], 2.0f);

    // Standing on the cube's top, right over its centre.
    PushSpheres_Clear();
    Object under(0.0f, true);
    PushSpheres_AddSpecial(Special(under));
    Place(0.0f, 0.0f);
    // Lifted so that the box's underside, at 0.9, dips into the cube's top at 1. The horizontal
    // distance is then zero, and the fixed push along +x applies.
    c->centre[1] = 1.2f;
    c->boxMin[1] = 0.9f;
    c->boxMax[1] = 1.5f;
    Character_ApplyPushSpheres(c.get());
    EXPECT_EQ(c->pushingObject, under.Id());
    EXPECT_FLOAT_EQ(c->pushOutVelocity[0], 2.0f);
    EXPECT_FLOAT_EQ(c->pushOutVelocity[1], 0.0f);
}

TEST_F(PushSpheresTest, AnObjectWithoutASceneSpecialHasNoShapeAndPushesNobody)
{
    Object bare;
    bare.object.drawn.special = RyHSpecial{};
    PushSpheres_AddSpecial(Special(bare));
    ASSERT_EQ(gPushSpheres.count, 1);
    EXPECT_FLOAT_EQ(gPushSpheres.entries[0].radius, 1.0f) << "the object's own radius";
    float corners[24];
    CollisionGeometry g;
    EXPECT_FALSE(PushSpheres_SpecialGeometry(Special(bare), corners, &g));
    Place(0.9f, 0.0f);
    Character_ApplyPushSpheres(c.get());
    EXPECT_EQ(c->pushingObject, -1);
    EXPECT_EQ(c->pushOutVelocity[0], 0.0f);
}

TEST_F(PushSpheresTest, APlatformUnderfootDoesNotPushButItsSideDoes)
{
    Object platform(0.0f, true);
    const int32_t id = platform.Id();
    PushSpheres_AddSpecial(Special(platform));
    c->groundObjectId = id;
    // The limit on the ground normal is 0.707, about 45 degrees. The ground object is the platform
    // in both cases, so the slope of the contact alone decides.
    const struct {
        float normalY;
        bool pushed;
    } cases[] = {{0.8f, false}, {0.5f, true}};
    for (const auto& k : cases) {
        Place(1.2f, 0.0f);
        c->contactNormal[1] = k.normalY;
        Character_ApplyPushSpheres(c.get());
        EXPECT_EQ(c->pushingObject == id, k.pushed) << k.normalY;
    }
    // The same place and normal as the case that was pushed, so the exemption bit is what stops
    // it.
    c->flags4548 |= kCharPushExempt;
    Place(1.2f, 0.0f);
    c->contactNormal[1] = 0.5f;
    Character_ApplyPushSpheres(c.get());
    EXPECT_EQ(c->pushingObject, -1);
}

} // namespace
