/*
 * Runs the contact rules on hand-built probes and records, without a physics world. The first test
 * feeds one record several probes in turn, so later expectations depend on what earlier probes
 * left in it. The others set the record's fields directly and walk through tables of cases.
 * Terrain and layer flags come from the built-in tables, which the fixture resets.
 */
#include "game/characters/GroundContact.h"

#include "game/levels/Terrain.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

namespace {

class GroundContactTest : public ::testing::Test {
protected:
    // The tables are shared by the whole program, so they are reset on both sides of a test:
    // changes from elsewhere do not leak in, and none leak out.
    void SetUp() override { Terrain_ResetBuiltIns(); }
    void TearDown() override { Terrain_ResetBuiltIns(); }
};

TEST_F(GroundContactTest, AProbeStoresItsTerrainLayerAndRoofWithinTheTables)
{
    GroundContact c;
    GroundProbe p;
    p.groundHeight = 3.0f;
    // Terrain 40, layer 20 and roof terrain 33 are all past their tables and must each be stored
    // as 0.
    p.terrain = 40;
    p.normal[0] = 0.6f;
    p.normal[1] = 0.8f;
    p.layerHeight = 3.5f;
    p.layer = 20;
    p.layerNormal[1] = 2.0f;
    p.roofHeight = 9.0f;
    p.roofTerrain = 33;
    p.hitObject = 7;
    Character_ApplyGroundProbe(&c, p, GroundProbeOptions{});
    EXPECT_EQ(c.terrain, 0);
    EXPECT_EQ(c.groundTerrain, 0);
    EXPECT_EQ(c.probeState, 2);
    EXPECT_EQ(c.lastHitObject, 7);
    EXPECT_EQ(c.groundNormal[0], 0.6f);
    EXPECT_EQ(c.layerIndex, 0);       // past the layer table
    EXPECT_FLOAT_EQ(c.layerNormal[1], 1.0f); // normalised
    EXPECT_EQ(c.roofTerrain, 0);
    EXPECT_EQ(c.reflectionHeight, kNoHeight); // "default" does not reflect

    p.terrain = 2; // "reflect"
    p.layer = 7;
    GroundProbeOptions hover;
    hover.hoverIsNoLayer = true;
    Character_ApplyGroundProbe(&c, p, hover);
    EXPECT_EQ(c.reflectionHeight, 3.0f);
    EXPECT_EQ(c.layerIndex, 255);
    // The first probe stored layer 0, which this second probe moves to the previous index before
    // writing 255.
    EXPECT_EQ(c.previousLayerIndex, 0);
    // The same reflecting ground as before, so the option alone must account for the lost
    // reflection height.
    hover.refusesReflections = true;
    Character_ApplyGroundProbe(&c, p, hover);
    EXPECT_EQ(c.reflectionHeight, kNoHeight);

    GroundProbe none;
    // A default probe has found nothing. Using the same record shows that old values are replaced:
    // the hit object 7, the tilted normal and the roof terrain must all go.
    Character_ApplyGroundProbe(&c, none, GroundProbeOptions{});
    EXPECT_EQ(c.probeState, 0);
    EXPECT_EQ(c.lastHitObject, -1);
    EXPECT_EQ(c.groundNormal[1], 1.0f);
    EXPECT_EQ(c.layerIndex, 255);
    EXPECT_EQ(c.roofTerrain, 255);
}

TEST_F(GroundContactTest, PlacingByModeSnapInSpaceAndKillLayers)
{
    GroundContact c;
    c.groundHeight = 10.0f;
    struct Case {
        const char* what;
        GroundPlacing g;
        float startY;
        int32_t placed;
        float y;
        float speed;
    };
    GroundPlacing mode1;
    mode1.mode = 1;
    mode1.footOffset = 0.0f;
    GroundPlacing snap;
    snap.snap = true;
    snap.footOffset = 0.5f;
    GroundPlacing space = snap;
    space.inSpace = true;
    GroundPlacing builder = snap;
    builder.builderFloor = true;
    builder.builderFloorHeight = 12.0f;
    builder.floorLift = 0.25f;
    // With ground at 10, mode 1 accepts feet up to 10.02: 10.5 is refused but still gets speed -1,
    // while 10.01 is placed and keeps its height because snap is off. In space the function
    // returns before touching anything, so the starting speed of 3.0 remains.
    const Case cases[] = {
        {"0.5 above, mode 1", mode1, 10.5f, 0, 10.5f, -1.0f},
        {"on the ground, mode 1", mode1, 10.01f, 1, 10.01f, -1.0f},
        {"snap", snap, 14.0f, 1, 9.52f, -1.0f},
        {"in space", space, 14.0f, 0, 14.0f, 3.0f},
        {"builder floor", builder, 14.0f, 1, 11.75f, -1.0f},
    };
    for (const Case& k : cases) {
        float pos[3] = {1.0f, k.startY, 2.0f};
        float resting[2] = {0.0f, 0.0f};
        float speed = 3.0f;
        EXPECT_EQ(Character_PlaceOnGround(c, k.g, pos, resting, &speed), k.placed) << k.what;
        EXPECT_FLOAT_EQ(pos[1], k.y) << k.what;
        EXPECT_EQ(speed, k.speed) << k.what;
        // The resting heights are checked only for placed cases, as a refusal in mode 1 or in
        // space does not write them.
        if (k.placed) {
            EXPECT_FLOAT_EQ(resting[1], k.y) << k.what;
        }
    }
    // A kill layer lifts the character above it; no ground places nothing.
    c.layerHeight = 11.0f;
    c.layerIndex = 3; // layer "kill"
    float pos[3] = {0.0f, 10.0f, 0.0f};
    // No snap or mode is needed for the lift: 11.0 - 0 + 1.1 = 12.1. The null pointers show that
    // resting heights and speed are optional.
    EXPECT_EQ(Character_PlaceOnGround(c, GroundPlacing{}, pos, nullptr, nullptr), 1);
    EXPECT_FLOAT_EQ(pos[1], 12.1f);
    c.groundHeight = kNoHeight;
    EXPECT_EQ(Character_PlaceOnGround(c, GroundPlacing{}, pos, nullptr, nullptr), 0);
}

TEST_F(GroundContactTest, LayerPredicatesRoofLimitLandingSoundsAndPlaneProjection)
{
    GroundContact c;
    c.groundHeight = 0.0f;
    c.layerIndex = 1; // "water"
    c.layerHeight = 0.5f;
    EXPECT_TRUE(Character_IsWading(c, 0.4f));
    EXPECT_FALSE(Character_IsWading(c, 0.6f));
    EXPECT_TRUE(Character_IsLayerAcrossBody(c, 0.0f, 2.0f));
    // The layer at 0.5 lies under a box bottom of 0.6, so it does not cross the body.
    EXPECT_FALSE(Character_IsLayerAcrossBody(c, 0.6f, 2.0f));
    EXPECT_FALSE(Character_IsInMud(c, 0.0f));
    EXPECT_EQ(Character_LandingSound(c, 1.0f, 0), 106);
    // Two thirds of 0.6 is 0.4, and the depth is 0.5, so wading adds nothing; the flag alone gives
    // 104 + 1.
    EXPECT_EQ(Character_LandingSound(c, 0.6f, 1), 105); // deeper than two thirds of its height
    c.layerIndex = 6;
    EXPECT_TRUE(Character_IsInMud(c, 0.4f));
    // The layer must be strictly higher than y, so equal heights are not in the mud.
    EXPECT_FALSE(Character_IsInMud(c, 0.5f));
    c.layerHeight = kNoHeight;
    EXPECT_EQ(Character_LandingSound(c, 1.0f, 0), 104);

    struct Roof {
        float roof, speed;
    } roofs[] = {{10.05f, -4.0f}, {10.2f, -2.0f}, {10.4f, 3.0f * 0.5f}, {11.0f, 3.0f}, {kNoHeight, 3.0f}};
    // The head is at 9 + 1 = 10, so the gaps are 0.05, 0.2, 0.4 and 1.0, one for each band. The
    // last roof is none, as is the level's, and leaves the speed at 3.0.
    for (const Roof& r : roofs) {
        c.roofHeight = r.roof;
        EXPECT_NEAR(Character_ApplyRoofLimit(c, kNoHeight, 9.0f, 1.0f, 4.0f, 3.0f), r.speed, 1e-4f) << r.roof;
    }
    c.roofHeight = kNoHeight;
    EXPECT_NEAR(Character_ApplyRoofLimit(c, 10.2f, 9.0f, 1.0f, 4.0f, 3.0f), -2.0f, 1e-4f); // the level's roof

    const float saved = Game_FrameTime;
    // A frame time of 1 makes the plane's offset equal to the mode's constant, so the projected y
    // can be compared with it directly. The global is put back at the end for later tests.
    Game_FrameTime = 1.0f;
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float p[3] = {1.0f, 5.0f, 2.0f};
    const float expected[] = {0.0f, -0.006f, 0.015f, -0.05f};
    for (int mode = 0; mode < 4; ++mode) {
        float out[3];
        Plane_ProjectPoint(up, p, out, mode);
        EXPECT_NEAR(out[1], expected[mode], 1e-6f) << mode;
        EXPECT_EQ(out[0], 1.0f);
    }
    Game_FrameTime = saved;
}

} // namespace
