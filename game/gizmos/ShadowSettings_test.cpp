/*
 * Checks how shadow settings are created, loaded from sections of different versions, and saved.
 * Entry builds the bytes of one entry, Load wraps them in a whole gizmo file and runs it through
 * the real loader, and the tests compare the level's record with expected tuning lists. Fresh
 * rebuilds the gizmo system between loads, because fields that a section lacks would otherwise
 * carry over from the load before.
 */
#include "game/gizmos/ShadowSettings.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/AreaTable.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
using namespace gizmo_test;

// Another type takes the first row, so the shadow type is tested away from the start of the table;
// the null row ends it.
constexpr GizmoTypeTableRow kShadowTypes[] = {
    {RegisterTestA, nullptr}, {ShadowEditor_Register, nullptr}, {nullptr, nullptr}};

// Both presets are written out again instead of shared with the code under test, so a changed
// number there fails here.
constexpr float kStandard[11] = {0.4f, 2.0f, 0.5f, 0.0001f, 0.0005f, 20.0f, 15.0f, 1.2f, 0.48f, 0.0f, -0.5f};
constexpr float kVehicle[11] = {0.4f, 2.0f, 0.1f, 0.0005f, 0.01f, 25.0f, 15.0f, 0.5f, 0.0f, 0.5f, -15.0f};

// Lists the values from shadowA to shadowK, the order of the tables above, and not the order in
// which a section stores them.
std::vector<float> TuningOf(const ShadowSettings& s)
{
    return {s.shadowA, s.shadowB, s.shadowC, s.shadowD, s.shadowE, s.shadowF,
            s.shadowG, s.shadowH, s.shadowI, s.shadowJ, s.shadowK};
}
std::vector<float> Values(const float (&v)[11]) { return std::vector<float>(v, v + 11); }

// One entry of a section of the version, fields a, b, c ... numbered 1 up.
Giz& Entry(Giz& g, int32_t version, int32_t presetMode = 0)
{
    // Each tuning field has a value of its own, so a field read from the wrong place shows up:
    // shadowB is 12, and so on up to shadowK at 21. The 0.01 for shadowA lies below the 0.05 limit
    // that version 11 tests.
    g.vec(1, 2, 3).f32(0.01f);
    if (version >= 2)
        g.f32(12).f32(13);
    if (version >= 3)
        g.f32(14).f32(15);
    if (version >= 4)
        g.f32(16);
    // The reserved places hold -99, which no expected list contains.
    if (version >= 5)
        g.f32(-99).f32(-99);
    if (version >= 6)
        g.f32(18).f32(19).f32(20);
    if (version >= 7)
        g.f32(21);
    if (version >= 8)
        g.i32(presetMode);
    // shadowG takes 17, its number in letter order, although it is stored last.
    if (version >= 9)
        g.f32(17);
    return g;
}

class ShadowTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kShadowTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        Fresh();
    }
    // A fresh gizmo system over its own level buffer.
    void Fresh()
    {
        GizmoSys_Destroy(sys);
        // With the old pointer cleared, a record found afterwards must come from the new system's
        // creation.
        world.shadowSettings = nullptr;
        sys = CreateGizmoSys(&world, &cursor, &end);
    }
    ShadowSettings* Load(int32_t version, const Giz& entries, int32_t count = 1)
    {
        // A section starts with one byte for the version and one for the entry count; the entries
        // follow directly.
        Giz section;
        section.i8(static_cast<int8_t>(version)).i8(static_cast<int8_t>(count)).raw(entries.bytes.data(),
                                                                                    entries.bytes.size());
        Giz file;
        file.i32(11).section("ShadowEditor", section).i32(0).u8(0);
        EXPECT_TRUE(LoadGizBytes(file.bytes));
        return world.shadowSettings;
    }
};

TEST_F(ShadowTest, ANewLevelHasTheStandardValuesAndOneEntry)
{
    ShadowSettings* s = world.shadowSettings;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 4, 0u);
    EXPECT_EQ(s->direction[1], -10.0f);
    EXPECT_EQ(TuningOf(*s), Values(kStandard));
    EXPECT_EQ(s->presetMode, 0);
    GizmoSys_ResetEntries(sys, nullptr, &world);
    GizmoHandle entry = GizmoSys_FindGizmo(sys, -1, "ShadowDirection");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->managed, 0);
    EXPECT_EQ(Gizmo_GetOutput(entry, 0, 0), 0u);
    // The id is the address of the level's pointer field, so a reader has to go through that
    // pointer to reach the record.
    EXPECT_EQ(entry->id, reinterpret_cast<uintptr_t>(&world.shadowSettings));
}

TEST_F(ShadowTest, TheCurrentVersionKeepsItsValuesOnlyWithoutAPreset)
{
    // Modes 1 and 2 override the stored numbers. Mode 5 names no preset, so it behaves like 0 yet
    // is kept as stored.
    const struct {
        int32_t mode;
        std::vector<float> tuning;
    } cases[] = {
        {0, {0.01f, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {1, Values(kStandard)},
        {2, Values(kVehicle)},
        {5, {0.01f, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
    };
    for (const auto& c : cases) {
        Fresh();
        Giz e;
        ShadowSettings* s = Load(13, Entry(e, 13, c.mode));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(TuningOf(*s), c.tuning) << "mode " << c.mode;
        // The entry's direction survives under every mode, presets included.
        EXPECT_EQ(s->direction[2], 3.0f);
        EXPECT_EQ(s->presetMode, c.mode);
    }
}

TEST_F(ShadowTest, OlderVersionsComeToTheirPresets)
{
    // Version 11: a shadowA below 0.05 is 0.4, the rest stays.
    Giz e11;
    ShadowSettings* s = Load(11, Entry(e11, 11));
    EXPECT_EQ(TuningOf(*s), (std::vector<float>{0.4f, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
    // Version 8 ends with presetMode 0 and the standard values, whatever it stored.
    Fresh();
    Giz e8;
    // The stored mode 2 would give the vehicle values if it were obeyed.
    s = Load(8, Entry(e8, 8, 2));
    EXPECT_EQ(s->presetMode, 0);
    EXPECT_EQ(TuningOf(*s), Values(kStandard));
    // Versions 9, 10 and 12: the standard preset.
    for (int32_t v : {9, 10, 12}) {
        Fresh();
        Giz e;
        s = Load(v, Entry(e, v, 2));
        EXPECT_EQ(s->presetMode, 1) << v;
        EXPECT_EQ(TuningOf(*s), Values(kStandard)) << v;
    }
    // Version 5 skips the reserved floats: the second entry starts right after them.
    Fresh();
    Giz two;
    Entry(two, 5);
    // A version 5 entry ends with its two reserved floats. If they were not read, the second entry
    // would begin at -99 instead of 7.
    two.vec(7, 8, 9).f32(0.3f).f32(22).f32(23).f32(24).f32(25).f32(26).f32(0).f32(0);
    s = Load(5, two, 2);
    EXPECT_EQ(s->direction[0], 7.0f);
    EXPECT_EQ(s->shadowA, 0.3f);
    EXPECT_EQ(s->shadowF, 26.0f);
    // Version 5 lacks both fields, but shadowG gets a default from the reader while shadowH has
    // none.
    EXPECT_EQ(s->shadowG, 0.9f);
    EXPECT_EQ(s->shadowH, 1.2f); // kept from creation
    // Versions 1 to 3 take the defaults of what they lack.
    Fresh();
    Giz e1;
    s = Load(1, Entry(e1, 1));
    EXPECT_EQ(s->shadowB, 2.0f);
    EXPECT_EQ(s->shadowD, 0.0005f);
    EXPECT_EQ(s->shadowF, 22.0f);
    EXPECT_EQ(s->shadowA, 0.01f); // no area: the mode rule, mode 0
}

TEST_F(ShadowTest, AnOldVehicleAreaSectionSavesItsPreset)
{
    ry::test::FileLayerRoot root;
    AreaRecord area;
    area.flags = 1; // a vehicle area
    world.area = &area;
    Giz e;
    // Version 7 stores no mode, so the area's flag picks preset 2, which replaces the numbers
    // read.
    ShadowSettings* s = Load(7, Entry(e, 7));
    EXPECT_EQ(s->presetMode, 2);
    EXPECT_EQ(TuningOf(*s), Values(kVehicle));
    EXPECT_EQ(s->direction[0], 1.0f);
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    // The section is written at version 13: 70 bytes after its name and size.
    const std::string name = "ShadowEditor";
    const size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    int32_t size = 0;
    std::memcpy(&size, bytes.data() + at + name.size(), 4);
    // Two bytes for version and count, 12 for the direction, 48 for twelve floats, 4 for the mode
    // and 4 for shadowG make 70.
    EXPECT_EQ(size, 70);
    EXPECT_EQ(bytes[at + name.size() + 4], 13);
    // Loaded again elsewhere, the stored mode gives the same preset.
    world.area = nullptr;
    // The area is gone and the new record starts with the standard values, so the vehicle preset
    // below can come from nothing but the saved mode.
    Fresh();
    ASSERT_TRUE(LoadGizBytes(bytes));
    EXPECT_EQ(world.shadowSettings->presetMode, 2);
    EXPECT_EQ(TuningOf(*world.shadowSettings), Values(kVehicle));
}

TEST_F(ShadowTest, NoEntriesOrACutEntryChangeNothing)
{
    Giz none;
    ShadowSettings* s = Load(13, none, 0);
    EXPECT_EQ(TuningOf(*s), Values(kStandard));
    Fresh();
    Giz cut;
    // The entry stops after 16 of the 68 bytes that version 13 needs. The direction and shadowA
    // are there to be read, yet they must not reach the record.
    cut.vec(5, 5, 5).f32(3);
    s = Load(13, cut, 1);
    EXPECT_EQ(s->direction[0], -2.0f);
    EXPECT_EQ(TuningOf(*s), Values(kStandard));
}
} // namespace
