#include "game/characters/PushSpheres.h"

#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A unit cube (half size 1) in its own space, two triangles per face.
const float kCube[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
const uint16_t kCubeFaces[] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                               3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};

struct Object {
    float centre[3] = {};
    float radius = 1.0f;
    int32_t id = -1;
};

struct PushSpheresTest : ::testing::Test {
    PushSphereServices saved = gPushSphereServices;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    void SetUp() override
    {
        PushSpheres_Clear();
        PushSphereServices& s = gPushSphereServices;
        s = PushSphereServices{};
        s.sphere = [](KuboSpecial*, float centre[3], float* radius) {
            centre[0] = centre[1] = centre[2] = 0.0f;
            *radius = 1.0f;
            return true;
        };
        s.matrix = [](KuboSpecial* k, float out[16]) {
            const auto* o = reinterpret_cast<const Object*>(k);
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, o->centre[0], o->centre[1], o->centre[2], 1};
            std::memcpy(out, m, sizeof m);
            return true;
        };
        s.engineObject = [](KuboSpecial* k) { return reinterpret_cast<const Object*>(k)->id; };
        s.geometry = [](KuboSpecial*, CollisionGeometry* g) {
            *g = CollisionGeometry{kCube, 8, kCubeFaces, 12};
            return true;
        };
        Place(0.0f, 0.0f);
        c->scaledRadius = 0.3f;
        c->groundObjectId = -1;
    }
    void TearDown() override
    {
        PushSpheres_Clear();
        gPushSphereServices = saved;
    }
    // The character's box around a centre at (x, 0.5, z), 0.3 wide.
    void Place(float x, float z)
    {
        const float centre[3] = {x, 0.5f, z};
        std::memcpy(c->centre, centre, sizeof centre);
        for (int k = 0; k < 3; ++k) {
            c->boxMin[k] = centre[k] - 0.3f;
            c->boxMax[k] = centre[k] + 0.3f;
        }
        c->pushOutVelocity[0] = c->pushOutVelocity[1] = 0.0f;
        c->pushingObject = -1;
    }
    static KuboSpecial* Special(Object& o) { return reinterpret_cast<KuboSpecial*>(&o); }
};

TEST_F(PushSpheresTest, TheBoxTestFindsTheNearestFacePointInTheGeometrysSpace)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    const CollisionGeometry g{kCube, 8, kCubeFaces, 12};
    const float lo[3] = {11.2f, -0.2f, -0.2f}, hi[3] = {11.6f, 0.2f, 0.2f};
    float contact[3];
    EXPECT_EQ(Collision_TestBoxAgainstGeometry(lo, hi, &g, m, 0.0f, contact), 0);
    ASSERT_EQ(Collision_TestBoxAgainstGeometry(lo, hi, &g, m, 0.25f, contact), 1);
    EXPECT_FLOAT_EQ(contact[0], 1.0f);
    EXPECT_NEAR(contact[1], 0.0f, 1e-6f);
    // An index past the vertices is refused.
    const uint16_t bad[] = {0, 1, 9};
    const CollisionGeometry broken{kCube, 8, bad, 1};
    EXPECT_EQ(Collision_TestBoxAgainstGeometry(lo, hi, &broken, m, 1.0f, contact), 0);
    EXPECT_EQ(Collision_TestBoxAgainstGeometry(lo, hi, nullptr, m, 1.0f, contact), 0);
}

TEST_F(PushSpheresTest, ASeventeenthRegistrationIsIgnored)
{
    Object objects[17];
    for (Object& o : objects)
        PushSpheres_AddSpecial(Special(o));
    PushSpheres_AddSpecial(nullptr);
    EXPECT_EQ(gPushSpheres.count, 16);
    objects[0].centre[0] = 3.0f;
    PushSpheres_Clear();
    PushSpheres_AddSpecial(Special(objects[0]));
    EXPECT_FLOAT_EQ(gPushSpheres.entries[0].centre[0], 3.0f);
}

TEST_F(PushSpheresTest, PushSpeedGrowsWithTheDepthUpToTwo)
{
    // Sphere radius 1 at the origin; the contact is the cube face point nearest the centre (x = 1).
    struct Case {
        float radius;
        float speed;
    } cases[] = {{0.95f, 1.0f}, {0.92f, 0.4f}, {1.02f, 2.0f}, {1.5f, 2.0f}};
    for (const Case& k : cases) {
        gPushSphereServices.sphere = nullptr;
        Object o;
        PushSpheres_Clear();
        PushSpheres_AddSpecial(Special(o));
        gPushSpheres.entries[0].radius = k.radius;
        Place(1.2f, 0.0f);
        Character_ApplyPushSpheres(c.get());
        EXPECT_NEAR(c->pushOutVelocity[0], k.speed, 1e-4f) << k.radius;
        EXPECT_NEAR(c->pushOutVelocity[1], 0.0f, 1e-6f);
    }
}

TEST_F(PushSpheresTest, TheDeeperOverlapWinsAndACentredContactEndsTheScan)
{
    Object near, far;
    near.id = 1, far.id = 2;
    far.centre[0] = 0.5f; // the same contact point lies deeper in this one
    PushSpheres_AddSpecial(Special(near));
    PushSpheres_AddSpecial(Special(far));
    gPushSpheres.entries[0].radius = 0.95f;
    Place(1.2f, 0.0f);
    Character_ApplyPushSpheres(c.get());
    EXPECT_EQ(c->pushingObject, 2);
    EXPECT_FLOAT_EQ(c->pushOutVelocity[0], 2.0f);

    // Standing on the cube's top, right over its centre.
    PushSpheres_Clear();
    Object under;
    under.id = 5;
    PushSpheres_AddSpecial(Special(under));
    Place(0.0f, 0.0f);
    c->centre[1] = 1.2f;
    c->boxMin[1] = 0.9f;
    c->boxMax[1] = 1.5f;
    Character_ApplyPushSpheres(c.get());
    EXPECT_EQ(c->pushingObject, 5);
    EXPECT_FLOAT_EQ(c->pushOutVelocity[0], 2.0f);
    EXPECT_FLOAT_EQ(c->pushOutVelocity[1], 0.0f);
}

TEST_F(PushSpheresTest, APlatformUnderfootDoesNotPushButItsSideDoes)
{
    Object platform;
    platform.id = 7;
    PushSpheres_AddSpecial(Special(platform));
    c->groundObjectId = 7;
    const struct {
        float normalY;
        bool pushed;
    } cases[] = {{0.8f, false}, {0.5f, true}};
    for (const auto& k : cases) {
        Place(1.2f, 0.0f);
        c->contactNormal[1] = k.normalY;
        Character_ApplyPushSpheres(c.get());
        EXPECT_EQ(c->pushingObject == 7, k.pushed) << k.normalY;
    }
    c->flags4548 |= kCharPushExempt;
    Place(1.2f, 0.0f);
    c->contactNormal[1] = 0.5f;
    Character_ApplyPushSpheres(c.get());
    EXPECT_EQ(c->pushingObject, -1);
}

} // namespace
