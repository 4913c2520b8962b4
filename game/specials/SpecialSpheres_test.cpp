#include "game/specials/SpecialSpheres.h"

#include "game/gizmos/GizmoSpellIt.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

namespace {

// The locomote pieces stand on the sphere in the piece's own frame, the spell-it
// glints on it where the piece stands; both read the one drawn sphere.
TEST(SpecialSpheres, TheDrawnSphereInTheObjectsFrameAndWhereItStands)
{
    KuboSpecial bare(nullptr);
    float centre[3] = {}, radius = 0.0f;
    EXPECT_FALSE(KuboSpecial_LocalSphere(&bare, centre, &radius));
    EXPECT_FALSE(KuboSpecial_WorldSphere(&bare, centre, &radius));
    EXPECT_FALSE(LocomoteSpecial_BoundingSphere(&bare, centre, &radius));

    static RyGScene drawnScene{};
    static RySpecial drawn{};
    drawn.instance = -1;
    drawn.sphereCentre[0] = 1.0f, drawn.sphereCentre[1] = 0.5f;
    drawn.sphereRadius = 0.75f;
    auto* object = new SceneObject(nullptr, RyHSpecial{&drawnScene, &drawn}, 3);
    // A quarter turn about y, then moved to (4, 0, 2).
    const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4.0f, 0.0f, 2.0f, 1};
    object->SetMatrix(m);
    KuboSpecial piece(object);

    struct Case {
        const char* name;
        bool (*sphere)(KuboSpecial*, float*, float*);
        float centre[3];
    } cases[] = {
        {"local", KuboSpecial_LocalSphere, {1.0f, 0.5f, 0.0f}},
        {"locomote", LocomoteSpecial_BoundingSphere, {1.0f, 0.5f, 0.0f}},
        {"world", KuboSpecial_WorldSphere, {4.0f, 0.5f, 1.0f}},
        {"spell-it", GizmoSpellIt_PartSphere, {4.0f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        float at[3] = {9.0f, 9.0f, 9.0f}, r = 0.0f;
        ASSERT_TRUE(c.sphere(&piece, at, &r)) << c.name;
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(at[k], c.centre[k]) << c.name << " " << k;
        EXPECT_FLOAT_EQ(r, 0.75f) << c.name;
    }
}

} // namespace
