// The light search: falloff, cone, ranking, chains, groups and the grid.
#include "gameapi/lights/RTLSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks the light search, the lighting step and the light set on small hand-made records whose
// weights can be worked out on paper. The fixture holds a block and a result: Add appends a
// record, Find searches the block directly, and a test that searches afresh prepares the result in
// between, since searches add to what is there. Some tests go through RTL_LightObject or
// RTL_SearchLights to cover the whole path. Several change program-wide state, such as the
// modifier table or the lighting function, and put it back for the tests that follow. The
// LightSetEvaluate tests need no block and build their sets by hand.
class RTLSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The search only ever raises this flag, so a value left by an earlier test would be taken
        // for an overflow here.
        gRTLTooManyLights = 0;
        RTL_PrepareResult(&result);
    }
    // Appends a red light on the x axis and returns the record itself, so a test can go on
    // changing it until the block is reset. The default radii of 1 and 4 give a span of 3.
    RTLRecord& Add(uint8_t type, float x, float inner = 1.0f, float outer = 4.0f)
    {
        RTLRecord& r = block.records[used++];
        r = RTLRecord{};
        r.type = type;
        r.position[0] = x;
        r.inner = inner;
        r.outer = outer;
        r.colour[0] = 1.0f;
        // Both links have to say none: a next link would make the search skip the record, and
        // either link would switch off the modifier.
        r.chainPrev = r.chainNext = kRTLChainNone;
        r.direction[2] = 1.0f;
        return r;
    }
    // The default pass of 1 avoids both special cases, the specular-only test of pass 0 and the
    // specular filter of pass 2. Selector -1 turns the groups off, and mode 0 ranks into list A.
    void Find(const float* point, int32_t selector = -1, int32_t mode = 0, int32_t pass = 1)
    {
        RTL_FindLights(&block, &result, point, nullptr, nullptr, selector, mode, pass);
    }

    // The records after the used ones keep type 0, which is what ends the walk in the search.
    RTLBlock block{};
    int used = 0;
    RTLLightResult result{};
};

TEST_F(RTLSearch, FalloffIsFullInsideInnerAndNothingAtOuter)
{
    struct Case {
        float distance, weight;
    };
    // At 2.5 the light is 1.5 past inner out of 3, hence 0.5. At 4 and 5 the range test already
    // rejects it, so the list stays empty instead of holding a light of weight 0.
    for (const Case c : {Case{0.5f, 1.0f}, Case{1.0f, 1.0f}, Case{2.5f, 0.5f}, Case{4.0f, 0.0f}, Case{5.0f, 0.0f}}) {
        SCOPED_TRACE(c.distance);
        block = RTLBlock{};
        used = 0;
        RTL_PrepareResult(&result);
        Add(2, 0.0f);
        const float p[3] = {c.distance, 0, 0};
        Find(p);
        if (c.weight == 0.0f) {
            EXPECT_EQ(result.listA[0], nullptr);
        } else {
            ASSERT_EQ(result.listA[0], &block.records[0]);
            EXPECT_FLOAT_EQ(result.weightA[0], c.weight);
        }
    }
    // The modifier scales a light that is not in a chain.
    gRTLModifiers[3] = 0.5f;
    block = RTLBlock{};
    used = 0;
    RTL_PrepareResult(&result);
    // The point lies exactly at the inner radius, where falloff is 1, so the weight that comes out
    // is the modifier alone.
    Add(2, 0.0f).modifierId = 3;
    const float p[3] = {1, 0, 0};
    Find(p);
    EXPECT_EQ(result.weightA[0], 0.5f);
    // The table is shared by the whole program; a value left at 0.5 would dim any later light with
    // this id.
    gRTLModifiers[3] = 1.0f;
}

TEST_F(RTLSearch, SpotConeIsOneAlongTheAxisAndZeroAtTheSpotCosine)
{
    // An inner radius of 10 keeps both points, 5 units away, at full falloff, so only the cone
    // shapes the weight.
    RTLRecord& spot = Add(9, 0.0f, 10.0f, 20.0f);
    spot.spotCosine = 0.5f;
    const float along[3] = {0, 0, 5};
    // Mode 1 is needed here: in mode 0 a Type 9 light would go to list A and the spot would stay
    // empty.
    Find(along, -1, 1);
    ASSERT_EQ(result.spot, &spot);
    EXPECT_FLOAT_EQ(result.spotWeight, 1.0f);

    RTL_PrepareResult(&result);
    // 60 degrees off the axis: cos = 0.5.
    const float edge[3] = {5.0f * std::sin(1.04719755f), 0, 5.0f * std::cos(1.04719755f)};
    // The dot equals the spot cosine, so the cone is (0.5 - 0.5) / 0.5 = 0, and a light of no
    // weight is not stored.
    Find(edge, -1, 1);
    EXPECT_EQ(result.spot, nullptr);
}

TEST_F(RTLSearch, FourEqualAmbientLightsFillListAAndOverflow)
{
    // Type 5 has a fixed weight, so the differing positions do not matter and all four lights tie.
    // The first three keep the order of the block, and the fourth finds no place, which raises the
    // flag.
    for (int i = 0; i < 4; ++i)
        Add(5, float(i));
    const float p[3] = {0, 0, 0};
    Find(p);
    EXPECT_EQ(result.listA[0], &block.records[0]);
    EXPECT_EQ(result.listA[1], &block.records[1]);
    EXPECT_EQ(result.listA[2], &block.records[2]);
    EXPECT_EQ(gRTLTooManyLights, 1);
}

TEST_F(RTLSearch, ChainedAndExcludedLightsAreSkipped)
{
    // The light sits at the point itself, so nothing but its next link can keep it out.
    Add(2, 0.0f).chainNext = 1;
    const float p[3] = {0, 0, 0};
    Find(p);
    EXPECT_EQ(result.listA[0], nullptr);

    for (uint8_t type : {1, 2, 5, 9, 7}) {
        SCOPED_TRACE(int(type));
        block = RTLBlock{};
        used = 0;
        RTL_PrepareResult(&result);
        // Bit 3 matches selector 3 in the search below. Mode 1 spreads the types over different
        // lists: 2 and 5 go to list D, 9 to the spot, 1 to list B and 7 to list C.
        Add(type, 0.0f).excludeIds = 1u << 3;
        Find(p, 3, 1);
        const bool found = result.listD[0] || result.listB[0] || result.spot || result.listC[0];
        // Type 7 is the one type the group tests pass over, so its exclusion has no effect.
        EXPECT_EQ(found, type == 7);
    }
}

TEST_F(RTLSearch, KeyLightAndSpecularDirection)
{
    RTLRecord& a = Add(2, 0.0f);
    a.flags = kRTLFlagCastShadows | kRTLFlagSpecular;
    a.direction[0] = 1.0f;
    a.direction[2] = 0.0f;
    a.serial = 77;
    // The point is 2 units up the y axis from the light, so the key direction, which runs from
    // light to point, is (0, 1, 0), while the specular direction follows the light's stored x
    // axis.
    const float p[3] = {0, 2, 0};
    Find(p);
    EXPECT_EQ(result.keyLight, &a);
    EXPECT_EQ(result.keySerial, 77u);
    EXPECT_EQ(result.keyChanged, 1.0f);
    EXPECT_FLOAT_EQ(result.keyDirection[1], 1.0f);
    EXPECT_FLOAT_EQ(result.specularDirection[0], 1.0f);

    // The key survives a new preparation, with its weight, only while its
    // serial matches.
    const float weight = result.keyWeight;
    RTL_PrepareResult(&result);
    EXPECT_EQ(result.keyLight, &a);
    EXPECT_EQ(result.keyWeight, weight);
    // A changed serial means the record now holds another light. The pointer is the same as
    // before, so the serial alone tells the two apart.
    a.serial = 78;
    RTL_PrepareResult(&result);
    EXPECT_EQ(result.keyLight, nullptr);
    EXPECT_EQ(result.keySerial, 0u);
    EXPECT_EQ(result.keyWeight, 0.0f);
}

TEST_F(RTLSearch, PreparingClearsTheListsAndPointsTheDirectionsAlongX)
{
    // Type 5 needs no point, which lets this test search with null. The writes below dirty the
    // other fields so that clearing them can be seen.
    Add(5, 0.0f);
    Find(nullptr);
    ASSERT_NE(result.listA[0], nullptr);
    result.values[10] = 3.0f;
    result.directions[1][2] = 5.0f;
    RTL_PrepareResult(&result);
    EXPECT_EQ(result.listA[0], nullptr);
    EXPECT_EQ(result.weightA[0], 0.0f);
    EXPECT_EQ(result.values[10], 0.0f);
    for (const float* d : result.directions) {
        EXPECT_EQ(d[0], 1.0f);
        EXPECT_EQ(d[1], 0.0f);
        EXPECT_EQ(d[2], 0.0f);
    }
    EXPECT_EQ(result.specularDirection[0], 1.0f);
    EXPECT_EQ(result.specularWeight, 0.0f);
}

const RTLLightResult* gApplied = nullptr;
RTLLightResult gAppliedCopy{};
const float* gAppliedPosition = nullptr;
// Stands in for the lighting step. It copies the result because the scratch one used when the
// caller passes none is gone once RTL_LightObject returns.
void RecordApply(RTLLightResult* r, const float* position)
{
    gApplied = r;
    gAppliedCopy = *r;
    gAppliedPosition = position;
}

TEST_F(RTLSearch, LightingAnObjectSearchesTheEngineListThenTheBlockAndHandsTheResultOn)
{
    // This block lives on the stack, so the global pointer to it must be cleared again before the
    // test ends.
    RTLBlock engine{};
    engine.records[0] = RTLRecord{};
    engine.records[0].type = 5;
    engine.records[0].colour[0] = 1.0f;
    engine.records[0].chainPrev = engine.records[0].chainNext = kRTLChainNone;
    Add(5, 0.0f);
    const RTLApplyLights previous = gRTLApplyLights;
    gRTLApplyLights = &RecordApply;
    const float at[3] = {1, 2, 3};
    struct Case {
        const RTLBlock* engineList;
        uint8_t switchOn;
        bool withBlock;
        const RTLRecord* first;
        const RTLRecord* second;
    } cases[] = {
        {&engine, 1, true, &engine.records[0], &block.records[0]},
        {&engine, 0, true, &block.records[0], nullptr},
        {nullptr, 1, true, &block.records[0], nullptr},
        {&engine, 1, false, &engine.records[0], nullptr},
    };
    for (const Case& c : cases) {
        gRTLEngineLights = c.engineList;
        gRTLSearchEngineLights = c.switchOn;
        result.listA[2] = &block.records[5]; // stale, cleared by the preparation
        RTL_LightObject(at, &result, nullptr, c.withBlock ? &block : nullptr, nullptr, nullptr, -1, 0);
        EXPECT_EQ(gApplied, &result);
        EXPECT_EQ(gAppliedPosition, at);
        EXPECT_EQ(result.listA[0], c.first);
        EXPECT_EQ(result.listA[1], c.second);
        EXPECT_EQ(result.listA[2], nullptr);
    }
    // Without a result the search still runs, on a scratch record.
    gRTLEngineLights = nullptr;
    RTL_LightObject(at, nullptr, nullptr, &block, nullptr, nullptr, -1, 0);
    // The recorded address is only compared here; the contents are read from the copy.
    EXPECT_NE(gApplied, &result);
    EXPECT_EQ(gAppliedCopy.listA[0], &block.records[0]);
    EXPECT_EQ(gAppliedCopy.directions[2][0], 1.0f);
    gRTLApplyLights = previous;
    gRTLSearchEngineLights = 1;
}

TEST_F(RTLSearch, TheGridLimitsTheCandidatesToTheCell)
{
    Add(2, 0.0f);
    Add(2, 1.0f);
    // One entry, index 1: the first byte is the count and the second the record.
    const int8_t cell[] = {1, 1};
    const int8_t* cells[2] = {cell, nullptr};
    const RTLGrid grid{2, 1, 0.5f, 0.0f, 0.0f, cells};
    block.grid = &grid;
    // x = 0.5 times 0.5 gives 0.25, the first cell. Record 0 is within reach of this point too, so
    // its absence shows that the cell decides.
    const float p[3] = {0.5f, 0, 0};
    Find(p);
    EXPECT_EQ(result.listA[0], &block.records[1]);
    EXPECT_EQ(result.listA[1], nullptr);
    // A null cell walks the records from the second.
    RTL_PrepareResult(&result);
    // x = 2.5 gives 1.25, the second cell. Record 0 is 2.5 away and would have a weight of 0.5, so
    // it is missing only because that walk starts at record 1.
    const float q[3] = {2.5f, 0, 0};
    Find(q);
    EXPECT_EQ(result.listA[0], &block.records[1]);
    EXPECT_EQ(result.listA[1], nullptr);
}

} // namespace

namespace {

// A light for the set tests with a multiplier of 1, so that a colour comes out as red times
// weight, shadow and brightness.
RTLRecord Light(uint8_t type, float r)
{
    RTLRecord l{};
    l.type = type;
    l.colour[0] = r;
    l.multiplier = 1.0f;
    l.direction[2] = 1.0f;
    l.inner = 1.0f;
    l.outer = 3.0f;
    return l;
}

TEST(LightSetEvaluate, OccludersShadowOnlyLightsOfTheirMask)
{
    RTLRecord l = Light(4, 0.8f);
    l.associateIds = 0x2;
    struct Case {
        uint16_t mask;
        float colour;
    };
    // Mask 1 shares no bit with the light's ids and leaves 0.8. Mask 2 does, and mask 0 applies to
    // every light; both give 0.8 * (1 - 0.5) = 0.4.
    for (const Case c : {Case{0x1, 0.8f}, Case{0x2, 0.4f}, Case{0x0, 0.4f}}) {
        SCOPED_TRACE(c.mask);
        LightSetRecord set{};
        set.directional[0] = LightSetSlot{&l, 1.0f, {}, {}};
        set.occluderCount = 1;
        set.occluders[0] = LightSetOccluder{c.mask, 0.5f};
        // Type 4 uses its stored direction, so the evaluation needs no object matrix.
        LightSet_Evaluate(nullptr, nullptr, &set, 1.0f);
        EXPECT_FLOAT_EQ(set.directional[0].colour[0], c.colour);
        EXPECT_FLOAT_EQ(set.ambientSum[0], c.colour);
    }
}

TEST(LightSetEvaluate, UnlistedTypesTurnWithTheCameraAtFullWeight)
{
    RTLRecord l = Light(1, 0.5f);
    LightSetRecord set{};
    const float camera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}; // z goes to x
    std::memcpy(set.cameraMatrix, camera, sizeof camera);
    // The weight of 0.25 is there to be replaced: a result of 0.125 in place of 0.5 would mean
    // that it was still used.
    set.directional[1] = LightSetSlot{&l, 0.25f, {}, {}};
    LightSet_Evaluate(nullptr, nullptr, &set, 1.0f);
    EXPECT_EQ(set.directional[1].weight, 1.0f);
    EXPECT_FLOAT_EQ(set.directional[1].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(set.directional[1].direction[0], 1.0f);
    EXPECT_FLOAT_EQ(set.directional[1].direction[2], 0.0f);
    // An empty slot is dark with the default direction.
    EXPECT_EQ(set.directional[0].colour[0], 0.0f);
    EXPECT_EQ(set.directional[0].direction[2], 1.0f);
}

TEST(LightSetEvaluate, PointAndSpotListsAndBrightness)
{
    RTLRecord point = Light(2, 1.0f);
    point.position[0] = 5.0f;
    RTLRecord wrong = Light(9, 1.0f);
    LightSetRecord set{};
    set.pointCount = 2;
    set.points[0].light = &point;
    set.points[0].weight = 0.5f;
    // A Type 9 light in the point list is the wrong kind and has to come out black despite its
    // full weight.
    set.points[1].light = &wrong;
    set.points[1].weight = 1.0f;
    // The identity puts the object at the origin, so the light at x = 5 lies along +x.
    const float objectMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    set.directional[0] = LightSetSlot{&point, 1.0f, {}, {}};
    LightSet_Evaluate(objectMatrix, nullptr, &set, 0.5f);
    // Red 1 times weight 0.5 times brightness 0.5.
    EXPECT_FLOAT_EQ(set.points[0].colour[0], 0.25f);
    EXPECT_EQ(set.points[0].range, 3.0f);
    EXPECT_EQ(set.points[1].colour[0], 0.0f);
    EXPECT_FLOAT_EQ(set.directional[0].direction[0], 1.0f);
    EXPECT_FLOAT_EQ(set.ambientSum[0], 0.5f);
}

} // namespace

namespace {

// The lights that reach a point become three directional lights towards them
// and an ambient colour, as drawing code reads them.
TEST_F(RTLSearch, TheLightingStepTurnsTheStrongestLightsIntoDirectionsColoursAndAmbient)
{
    // A point light above the point, a weaker one to its side (half way
    // between inner and outer), a directional light and an ambient light.
    RTLRecord& above = Add(2, 0.0f, 5.0f, 10.0f);
    // At a distance of 3, inside the inner radius of 5, the weight is 1, and the multiplier of 2
    // doubles the colours to 1 and 0.5.
    above.position[1] = 3.0f;
    above.colour[0] = 0.5f;
    above.colour[1] = 0.25f;
    above.multiplier = 2.0f;
    RTLRecord& side = Add(2, 4.0f, 2.0f, 6.0f);
    side.multiplier = 1.0f;
    RTLRecord& sun = Add(4, 100.0f);
    sun.direction[0] = 0.0f;
    sun.direction[1] = 1.0f;
    sun.direction[2] = 0.0f;
    // Type 4 is range-tested like a placed light, so the radii have to reach from x = 100 to the
    // point for it to count in full.
    sun.inner = 500.0f;
    sun.outer = 1000.0f;
    sun.multiplier = 0.5f;
    // Type 1 goes to list B and so feeds the ambient without taking one of the three directional
    // places.
    RTLRecord& fill = Add(1, 0.0f, 1.0f, 4.0f);
    fill.colour[0] = fill.colour[1] = fill.colour[2] = 0.2f;
    fill.multiplier = 1.0f;

    const float at[3] = {0, 0, 0};
    LightData data{};
    LightData_Init(&data, 1);
    RTL_SearchLights(&block, &data, at, nullptr, -1, 1.0f, 0);

    // Full-weight lights first: the one above, then the directional light;
    // the side light at half weight last.
    EXPECT_FLOAT_EQ(data.directions[0][1], 1.0f);
    EXPECT_FLOAT_EQ(data.colours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(data.colours[0][1], 0.5f);
    EXPECT_FLOAT_EQ(data.directions[1][1], 1.0f);
    // Red 1 times the multiplier of 0.5. This light ties with the one above at weight 1 and comes
    // second because it was added later.
    EXPECT_FLOAT_EQ(data.colours[1][0], 0.5f);
    EXPECT_FLOAT_EQ(data.directions[2][0], 1.0f);
    EXPECT_FLOAT_EQ(data.colours[2][0], 0.5f);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(data.ambient[c], 0.2f);

    // Brightness scales the colours and the ambient, not the directions.
    RTL_SearchLights(&block, &data, at, nullptr, -1, 0.5f, 0);
    EXPECT_FLOAT_EQ(data.colours[0][0], 0.5f);
    EXPECT_FLOAT_EQ(data.ambient[0], 0.1f);
    EXPECT_FLOAT_EQ(data.directions[0][1], 1.0f);

    // Out of every light's reach: no light, directions the unit x axis.
    const float far[3] = {0, 0, 5000};
    // The same data is used again, so this also shows that nothing of the earlier searches
    // remains. Even the directional light, with its outer radius of 1000, is out of reach.
    RTL_SearchLights(&block, &data, far, nullptr, -1, 1.0f, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(data.directions[k][0], 1.0f);
        EXPECT_EQ(data.colours[k][0], 0.0f);
    }
    EXPECT_EQ(data.ambient[0], 0.0f);
}

} // namespace
