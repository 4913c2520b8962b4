/*
 * Casts rays, spheres and shapes through a real scene and checks which hits the collectors keep.
 * The fixture owns the entities and the scene; tests add boxes, run a cast and compare fractions
 * that follow from the box faces. Real box geometries serve the ray and sphere casts, while
 * recording ones count shape casts and supply bounds. The last tests cover swept bounds and the
 * two different resets of a collector.
 */
#include "physics/Character.h"
#include "physics/ConvexGeom.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/testing/FakeGeom.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kinetest;

namespace {

class KineCastTest : public ::testing::Test {
protected:
    void SetUp() override { scene = new KineScene(64); }
    void TearDown() override
    {
        // Entities leave the scene before they are deleted, and the scene goes last because
        // RemoveEntity needs it.
        for (Entity* e : owned) {
            scene->RemoveEntity(e);
            delete e;
        }
        delete scene;
    }
    RigidBody* Add(float x, float y, float z, float h = 0.5f, bool dynamic = false)
    {
        // Real box geometries; the shape-cast test adds a recording one.
        RigidBody* b = new RigidBody(dynamic ? MOTION_DYNAMIC : MOTION_FIXED);
        b->SetGeom(new BoxGeom(KineVec(h, h, h)));
        // Fixed bodies have no motion state, so only dynamic ones receive a mass.
        if (b->state)
            b->state->SetBoxMass(1.0f, KineVec(h, h, h));
        b->SetPosition(KineVec(x, y, z));
        scene->AddEntity(b);
        owned.push_back(b);
        return b;
    }
    static KineRay Ray(KineVec4 o, KineVec4 d)
    {
        KineRay r;
        r.origin = o;
        r.displacement = d;
        return r;
    }
    KineScene* scene = nullptr;
    std::vector<Entity*> owned;
};

TEST_F(KineCastTest, FirstPointCollectorKeepsTheNearestHit)
{
    // The far box is added first, so keeping whichever hit belongs to the first box added would
    // not pass.
    RigidBody* far = Add(8, 0, 0);
    RigidBody* nearBox = Add(4, 0, 0);
    Add(0, 5, 0);
    FirstPointCollector hit;
    KineRay ray = Ray(KineVec(0, 0, 0), KineVec(10, 0, 0));
    EXPECT_TRUE(scene->CastRay(ray, hit));
    // The near face is at 4 - 0.5 = 3.5, and 3.5 / 10 = 0.35.
    EXPECT_FLOAT_EQ(hit.fraction, 0.35f);
    EXPECT_EQ(hit.entity, nearBox);
    EXPECT_EQ(hit.geometry, nearBox->geom);
    EXPECT_FLOAT_EQ(hit.point.x, 3.5f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-6);
    (void)far;
}

TEST_F(KineCastTest, HitPointsAreTurnedIntoWorldSpace)
{
    RigidBody* b = Add(0, 0, 5, 0.5f);
    KineMatrix m = b->matrix;
    m.row[0] = KineVec(0, 0, -1, 0);  // a quarter turn about y
    m.row[2] = KineVec(1, 0, 0, 0);
    b->SetMatrix(m);
    FirstPointCollector hit;
    // In the box's frame the ray starts at x = 5 and runs by -10, so it hits the local point
    // (0.5,0,0). Turned back through row 0 that is (0,0,-0.5), and adding the position gives z =
    // 4.5; a point left in local space would fail both checks.
    EXPECT_TRUE(scene->CastRay(Ray(KineVec(0, 0, 0), KineVec(0, 0, 10)), hit));
    EXPECT_FLOAT_EQ(hit.point.z, 4.5f);
    EXPECT_NEAR(hit.point.x, 0.0f, 1e-6);
    EXPECT_EQ(hit.matrix.row[3].z, 5.0f) << "the collector carries the entity's matrix";
}

TEST_F(KineCastTest, Filters)
{
    RigidBody* b = Add(4, 0, 0, 0.5f, true);
    // The layer and group cases below are aimed at layer 3 and bit 0x10; the body is dynamic, so a
    // mask of fixed bodies misses it.
    b->layer = 3;
    b->geom->groupBits = 0x10;
    struct Case {
        const char* name;
        uint32_t layerMask, exclusion, typeMask, motionMask;
        uint8_t clearFlags;
        bool hit;
    } cases[] = {
        {"defaults", 0xFFFF, 0, 0xFFFF, 3, 0, true},
        {"entity-type mask 0", 0xFFFF, 0, 0, 3, 0, false},
        {"characters only", 0xFFFF, 0, ENTITY_CHARACTER, 3, 0, false},
        {"layer not in the mask", ~(1u << 3), 0, 0xFFFF, 3, 0, false},
        {"layer bit above 16 ignored", 1u << 19, 0, 0xFFFF, 3, 0, false},
        {"excluded group", 0xFFFF, 0x10, 0xFFFF, 3, 0, false},
        {"fixed only", 0xFFFF, 0, 0xFFFF, MOTION_FIXED, 0, false},
        {"not queryable", 0xFFFF, 0, 0xFFFF, 3, GEOMF_QUERYABLE, false},
    };
    for (const Case& c : cases) {
        // Flags are restored in each round, because a case may clear the queryable bit.
        b->geom->flags = GEOMF_CONVEX | GEOMF_QUERYABLE;
        b->geom->ClearFlags(c.clearFlags);
        KineRay ray = Ray(KineVec(0, 0, 0), KineVec(10, 0, 0));
        ray.layerMask = c.layerMask;
        ray.exclusionMask = c.exclusion;
        ray.entityTypeMask = c.typeMask;
        ray.motionMask = c.motionMask;
        // A fresh collector per case starts at fraction 1.0, so an earlier hit cannot affect the
        // next result.
        FirstPointCollector hit;
        EXPECT_EQ(scene->CastRay(ray, hit), c.hit) << c.name;
        EXPECT_EQ(hit.fraction < 1.0f, c.hit) << c.name;
    }
}

TEST_F(KineCastTest, MissLeavesTheCollectorUntouched)
{
    Add(4, 0, 0);
    FirstPointCollector hit;
    // A marker that is never dereferenced: writing anything to the field on a miss, even null,
    // would show.
    hit.entity = reinterpret_cast<Entity*>(&hit);
    EXPECT_FALSE(scene->CastRay(Ray(KineVec(0, 3, 0), KineVec(10, 0, 0)), hit));
    EXPECT_EQ(hit.fraction, 1.0f);
    EXPECT_EQ(hit.entity, reinterpret_cast<Entity*>(&hit));
}

TEST_F(KineCastTest, AllPointCollectorKeepsEveryHitNewestFirst)
{
    RigidBody* a = Add(2, 0, 0);
    RigidBody* b = Add(6, 0, 0);
    AllPointCollector all;
    // The result follows the collector's fraction, so with this collector callers have to look at
    // the hit list and not at the return value.
    EXPECT_FALSE(scene->CastRay(Ray(KineVec(0, 0, 0), KineVec(10, 0, 0)), all))
        << "its own fraction stays at 1.0";
    int count = 0;
    std::vector<Entity*> order;
    for (FirstPointCollector* h = all.hits; h; h = h->next) {
        ++count;
        order.push_back(h->entity);
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(all.fraction, 1.0f);
    // Taken before the reset, so that the two hit nodes show up as two more free blocks.
    KineAllocInfo before = KineAllocGetInfo();
    all.Reset();
    EXPECT_EQ(all.hits, nullptr);
    EXPECT_EQ(all.matrix.row[0].x, 1.0f);
    KineAllocInfo after = KineAllocGetInfo();
    EXPECT_EQ(after.freeBlocks, before.freeBlocks + 2);
    // List order mirrors the order in which the broad phase visits the boxes, not distance, so
    // both orders are accepted.
    EXPECT_TRUE((order == std::vector<Entity*>{a, b}) || (order == std::vector<Entity*>{b, a}));
}

TEST_F(KineCastTest, SphereAndShapeCasts)
{
    RigidBody* b = Add(5, 0, 0);
    SphereRay sphere;
    // The box's top is at y = 0.5, so the centre passes 0.3 above it.
    sphere.origin = KineVec(0, 0.8f, 0);  // passes above the box, within the radius
    sphere.displacement = KineVec(10, 0, 0);
    sphere.radius = 0.5f;
    FirstPointCollector hit;
    EXPECT_TRUE(scene->CastSphere(sphere, hit));
    EXPECT_EQ(hit.entity, b);
    // The sphere meets the box's top edge: (4.5 - x)^2 + 0.3^2 = 0.5^2.
    EXPECT_NEAR(hit.fraction, 0.41f, 2e-3);
    // The old box has to go, or it would sit in the same place as the recording one. It stays in
    // the owned list, so TearDown removes it a second time.
    scene->RemoveEntity(b);

    // Shape casts go through the geometry's own cast: a recording box counts them.
    b = MakeBox(5, 0, 0);
    scene->AddEntity(b);
    owned.push_back(b);

    FakeBoxGeom shape(0.5f, 0.5f, 0.5f);
    ShapeRay cast;
    KineMatrix start = KineIdentity();
    cast.Init(&shape, start, KineVec(10, 0, 0, 0));
    EXPECT_EQ(cast.flags, 3u);
    EXPECT_EQ(cast.motionMask, 3u);
    FirstPointCollector shapeHit;
    EXPECT_TRUE(scene->CastShape(cast, shapeHit));
    // The faces meet after 5 - 0.5 - 0.5 = 4 units of the 10.
    EXPECT_FLOAT_EQ(shapeHit.fraction, 0.4f);

    // Zero displacement still tests what overlaps the start bounds.
    ShapeRay still;
    KineMatrix at = KineIdentity();
    // At x = 4.6 the shape spans 4.1 to 5.1 and overlaps the box, which begins at 4.5.
    at.row[3] = KineVec(4.6f, 0, 0, 1);
    still.Init(&shape, at, KineVec(0, 0, 0, 0), 3);
    auto* geom = static_cast<FakeBoxGeom*>(b->geom);
    // The cast above has already been counted, so only the difference matters.
    int before = geom->shapeCasts;
    FirstPointCollector stillHit;
    scene->CastShape(still, stillHit);
    EXPECT_EQ(geom->shapeCasts, before + 1);
}

TEST_F(KineCastTest, SweptBoundsAndCharacterProxies)
{
    FakeBoxGeom box(1, 1, 1);
    KineMatrix pose = KineIdentity();
    pose.row[3] = KineVec(10, 0, 0, 1);
    KineVec4 min, max;
    // On x the box spans 9 to 11, the displacement -1 extends the lower side to 8, and the margin
    // 0.1 widens both to 7.9 and 11.1. The margin's x is applied to all three axes; its y and z of
    // 5 have no effect.
    box.GetSweptBounds(pose, min, max, KineVec(-1, 2, 0, 0), KineVec(0.1f, 5, 5));
    const float wantMin[3] = {7.9f, -1.1f, -1.1f}, wantMax[3] = {11.1f, 3.1f, 1.1f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(min[k], wantMin[k]);
        EXPECT_FLOAT_EQ(max[k], wantMax[k]);
    }

    Character* ch = new Character;
    ch->SetGeom(new FakeBoxGeom(0.5f, 1, 0.5f));
    scene->AddEntity(ch);
    owned.push_back(ch);
    ch->velocity = KineVec(0, -10, 0);
    // Falling at 10 for 0.1 s adds 1 below the half height of 1, so the proxy has to reach -2 plus
    // a small margin. The comparisons allow larger bounds.
    ch->UpdateSweptBounds(0.1f);
    scene->broadPhase->GetProxyBounds(ch->proxy, min, max);
    EXPECT_LE(min.y, -2.005f);
    EXPECT_GE(max.y, 1.005f);
}

TEST_F(KineCastTest, ResetsOfTheCollectors)
{
    FirstPointCollector hit;
    hit.fraction = 0.25f;
    hit.Reset();
    EXPECT_EQ(hit.fraction, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(hit.matrix.Data()[i], 0.0f) << "a copy of the shared empty block";
    KineRay ray;
    BroadPhaseRayCast<KineRay> cb(&ray, &hit);
    hit.fraction = 0.5f;
    // Unlike the collector's own Reset, which leaves a zero matrix, this one restores the
    // identity.
    cb.ResetCollector();
    EXPECT_EQ(cb.GetFraction(), 1.0f);
    EXPECT_EQ(hit.matrix.row[1].y, 1.0f);
    KineCastPrepare();
}

}  // namespace
