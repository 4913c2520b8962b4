/*
 * Checks names, slots and matrices of placed objects, and the level query helpers for glyphs,
 * segments, rail paths, trigger layers and particle extents. The object tests call RyMemInit
 * before they make a placeable or a name. The query tests need no level or registry: they pass
 * local arrays and structs straight to the functions and compare what is written back.
 */
#include "gameapi/scene/Placeable.h"

#include "gameapi/levels/LevelQueries.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryspline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Placeable, NamesFollowTheClassObject)
{
    RyMemInit();
    Placeable p(3);
    EXPECT_STREQ(p.GetName(), "No_Name");
    EdClassObject record{ShortString_Create("old")};
    p.SetClassObject(&record);
    EXPECT_EQ(p.GetSceneNode(), &record);
    p.SetName("Crate_01");
    EXPECT_STREQ(p.GetName(), "Crate_01");
    EXPECT_STREQ(ShortString_Text(record.name), "Crate_01");
    // "No_Name" is a fallback given by GetName, not a stored name: the record's own name becomes
    // null.
    p.SetName(nullptr);
    EXPECT_STREQ(p.GetName(), "No_Name");
    EXPECT_EQ(record.name, nullptr);
}

TEST(Placeable, DefaultsAndTheStubsMatrix)
{
    RyMemInit();
    Placeable p(255);
    // 255 reads back as -1, as it does in a signed byte, while 119 fits and comes back unchanged.
    EXPECT_EQ(p.GetSceneIndex(), -1);
    EXPECT_EQ(p.GetSceneSlot(), -1);
    p.SetSceneSlot(119);
    EXPECT_EQ(p.GetSceneIndex(), 119);
    float pos[4] = {9, 9, 9, 9};
    p.GetPosition(pos);
    EXPECT_EQ(std::vector<float>(pos, pos + 4), (std::vector<float>{0, 0, 0, 1}));
    const float to[3] = {1, 2, 3};
    // The plain class ignores a new position and stays at the origin; the stub further down stores
    // it.
    p.SetPosition(to);
    p.GetPosition(pos);
    EXPECT_FLOAT_EQ(pos[0], 0.0f);
    EXPECT_FLOAT_EQ(p.GetRadius(), 1.0f);
    p.SetLayer(0x85);
    EXPECT_EQ(p.GetLayer(), static_cast<int8_t>(0x85));

    PlaceableStub stub(4);
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i) + 0.5f;
    stub.SetMatrix(m);
    stub.SetPosition(to);
    float back[16];
    stub.GetMatrix(back);
    // Only the first twelve values survive. SetPosition replaces 12 to 14, and element 15 goes
    // from 15.5 to 1.
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(back[i], m[i]) << i;
    EXPECT_FLOAT_EQ(back[12], 1.0f);
    EXPECT_FLOAT_EQ(back[14], 3.0f);
    // The fourth component is always 1.0, whatever it held.
    EXPECT_FLOAT_EQ(back[15], 1.0f);
}

TEST(LevelQueries, ControlGlyphs)
{
    char text[16];
    struct Case {
        int32_t code;
        int32_t result;
        std::string text;
    };
    const Case kCases[] = {
        {0, 6, "~0\xD4\xB1~~"},  {9, 0, ""},           {50, -78, ""},
        {128, 6, "~0\xD4\xBC~~"}, {256, 2, "\xD5\x3F"}, {259, 2, "\xD5\x84"},
    };
    for (const Case& c : kCases) {
        // The filler makes a missing terminator visible: where no glyph is expected, the function
        // must still write an empty string.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(ControlGlyph_GetText(c.code, text), c.result) << c.code;
        EXPECT_EQ(std::string(text), c.text) << c.code;
    }
}

TEST(LevelQueries, SegmentLengthKeepsTheMidpoint)
{
    float a[4] = {0, 0, 0, 7}, b[4] = {4, 0, 0, 8};
    // The midpoint is x = 2, and half of the new length on either side gives 1 and 3. The fourth
    // components are not touched.
    Segment_SetLength(a, b, 2.0f);
    EXPECT_FLOAT_EQ(a[0], 1.0f);
    EXPECT_FLOAT_EQ(b[0], 3.0f);
    EXPECT_FLOAT_EQ(a[3], 7.0f);
    float c[3] = {1, 1, 1}, d[3] = {1, 1, 1};
    // Two equal points give no direction to stretch along, so they must stay as they are.
    Segment_SetLength(c, d, 5.0f);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(d[2], 1.0f);
}

TEST(LevelQueries, RailPathsStopOrWrap)
{
    float points[] = {0, 0, 0, 10, 0, 0, 20, 0, 0};
    RySpline spline;
    spline.points = points;
    spline.pointCount = 3;
    // 65000 does not fit int16_t, so it is written as -536, which has the same sixteen bits.
    const int16_t angles[3][2] = {{int16_t(65000 - 65536), 100}, {100, 100}, {0, 0}};
    RailPath open{&spline, nullptr, 3, 0, angles, nullptr};
    RailPath closed{&spline, nullptr, 3, 1, angles, nullptr};
    const RailPath paths[] = {open, closed};
    RailPathTable table{paths, 2};

    RailPosition start{};
    start.path = 0;
    RailPosition out{};
    // The points lie 10 apart, so 15 units end halfway along the second leg, at index 1 and
    // fraction 0.5.
    RailPath_Advance(&table, &start, 15.0f, &out);
    EXPECT_EQ(out.index, 1);
    EXPECT_NEAR(out.fraction, 0.5f, 1e-5f);
    EXPECT_NEAR(out.position[0], 15.0f, 1e-4f);

    RailPath_Advance(&table, &start, 100.0f, &out);
    EXPECT_EQ(out.index, 2);
    EXPECT_FLOAT_EQ(out.fraction, 0.0f);
    EXPECT_NEAR(out.position[0], 20.0f, 1e-4f);

    start.path = 1;
    // The closing leg from 20 back to 0 makes the loop 40 long, so 45 units wrap to 5 on the first
    // leg.
    RailPath_Advance(&table, &start, 45.0f, &out);
    EXPECT_EQ(out.index, 0);
    EXPECT_NEAR(out.position[0], 5.0f, 1e-3f);
    EXPECT_LT(out.progress, 0.5f);

    RailPosition none = start;
    // The table has two paths. An index outside it must hand back the start position byte for
    // byte.
    none.path = 255;
    RailPath_Advance(&table, &none, 5.0f, &out);
    EXPECT_EQ(std::memcmp(&out, &none, sizeof out), 0);

    // Angles take the short way round.
    RailPosition half{};
    half.path = 0;
    half.fraction = 0.5f;
    RailPath_Interpolate(&table, &half);
    // From -536 to 100 the middle is -218, or 65318 unsigned. The long way round would give 32550.
    const int32_t a = static_cast<uint16_t>(half.angles[0]);
    EXPECT_TRUE(a > 65000 || a < 100) << a;
}

TEST(LevelQueries, TriggerLayersAndEmissionExtents)
{
    uint32_t layers = 0xF0;
    // 0xF0 with 0x0F set is 0xFF, and clearing 0x30 leaves 0xCF.
    TriggerLayers_Apply(0x0F, 0x30, &layers);
    EXPECT_EQ(layers, 0xCFu);
    // A bit in both masks ends cleared.
    TriggerLayers_Apply(0x1, 0x1, &layers);
    EXPECT_EQ(layers & 1u, 0u);

    ParticleEmissionTerms terms{};
    terms.direction[0] = 1.0f;
    terms.speed = 2.0f;
    terms.speedSpread = 1.0f;
    terms.velocity[1] = -1.0f;
    terms.lifetime = 2.0f;
    terms.gravity = -0.5f;
    terms.particleSize = 100.0f;
    // A quarter turn about Z swaps x and y.
    const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1};
    float lo[3], hi[3];
    // Only the rotation may count: the translation of 5 in the matrix appears in none of the
    // expected extents.
    ParticleEmission_GetExtent(&terms, turn, lo, hi);
    EXPECT_NEAR(hi[0], 2.0f + 0.01f + 0.2f, 1e-5f);
    EXPECT_NEAR(hi[1], 3.0f + 0.01f + 0.2f, 1e-5f);
    EXPECT_NEAR(lo[1], -(3.0f + 0.21f) - 2.0f, 1e-5f);
    EXPECT_NEAR(lo[2], -0.21f, 1e-5f);
}

} // namespace
