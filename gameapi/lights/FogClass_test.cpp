// The fog class: its properties and their byte packing, and the helper's create.
#include "gameapi/lights/FogClass.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/RTLLights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each test gets its own registry with the fog class defined in it, and the property accessors
// work on one zeroed FogRecord, so a test sets up just the fields it cares about.
class Fog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Fog_DefineClass(&registry);
        record = EdClassRegistry_FindClass(&registry, "Fog");
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override
    {
        // The record is looked up in the registry, so its properties have to go while the registry
        // still stands.
        ed::test::DeleteProperties(record);
        // The helper outlives this fixture; left alone, its class pointer would refer to a record
        // of the freed registry.
        FogHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
    }
    EdRef* Prop(const char* name) { return ed::test::FindProperty(record, name); }
    void SetFloat(const char* name, float v) { Prop(name)->SetValue(&fog, ED_TYPE_FLOAT, &v, 4); }
    float GetFloat(const char* name)
    {
        // Starting at -1 makes a read that writes nothing show up, where 0 could pass for a real
        // value of the zeroed record.
        float v = -1;
        Prop(name)->GetValue(&fog, ED_TYPE_FLOAT, &v, 4);
        return v;
    }
    std::vector<float> GetColour(const char* name)
    {
        float c[3] = {-1, -1, -1};
        Prop(name)->GetValue(&fog, ED_TYPE_COLOUR3, c, 12);
        return {c[0], c[1], c[2]};
    }

    EdClassRegistry registry{};
    EdClassRecord* record = nullptr;
    FogRecord fog{};
};

TEST_F(Fog, RegistersSixteenPropertiesInOrderWithTheirFlags)
{
    EXPECT_EQ(ed::test::PropertyNames(record),
              (std::vector<std::string>{"Name", "LEDFile", "Platform", "Fog Colour", "Fog Alpha", "Fog Density",
                                        "Fog Multiplier", "Fog Height", "Fog Start", "Fog End", "Haze Colour",
                                        "Haze Density", "Blur Density", "DOF F-Stop", "Range", "Position"}));
    EXPECT_FALSE(Prop("Fog Alpha")->IsSaved());
    EXPECT_FALSE(Prop("Haze Density")->IsSaved());
    EXPECT_TRUE(Prop("Fog Colour")->IsSaved());
    EXPECT_EQ(Prop("Position")->typeIndex, ED_TYPE_VEC4);
    // Plain fields reach the record's own members.
    SetFloat("Fog End", 250.0f);
    SetFloat("Range", 12.0f);
    EXPECT_EQ(fog.fogEnd, 250.0f);
    EXPECT_EQ(fog.range, 12.0f);
}

TEST_F(Fog, ColoursKeepTheirHighByteAndReadBackTruncated)
{
    fog.fogColour = 0x80000000u;
    const float colour[3] = {1.0f, 0.5f, 0.25f};
    Prop("Fog Colour")->SetValue(&fog, ED_TYPE_COLOUR3, colour, 12);
    // Each channel is scaled by 255 and truncated: 1.0 gives 0xFF in the low byte, 0.5 gives 127.5
    // and so 0x7F, 0.25 gives 63.75 and so 0x3F. The 0x80 on top is the alpha that was there
    // before.
    EXPECT_EQ(fog.fogColour, 0x803F7FFFu);
    // The expected values are written as a product with 1/255 because the comparison is exact, and
    // dividing by 255 could differ in the last bit.
    EXPECT_EQ(GetColour("Fog Colour"), (std::vector<float>{1.0f, 127.0f * (1.0f / 255.0f), 63.0f * (1.0f / 255.0f)}));

    fog.hazeColour = 0x40000000u;
    Prop("Haze Colour")->SetValue(&fog, ED_TYPE_COLOUR3, colour, 12);
    EXPECT_EQ(fog.hazeColour, 0x403F7FFFu);
    // Writing the haze word must not disturb the fog word, which still holds the result of the
    // first half.
    EXPECT_EQ(fog.fogColour, 0x803F7FFFu);
}

TEST_F(Fog, BytePackedValues)
{
    struct Case {
        const char* property;
        float value;
        // A member pointer lets one table check both packed words.
        uint32_t FogRecord::*word;
        uint32_t expected;
    };
    // The factor is 128, not 255: 0.5 gives 64 (0x40), 1.0 gives 128 (0x80), and 2.0 gives 256,
    // whose low byte is 0. NaN ends as 0 and 1e30 as 0xFF, the low byte of a saturated integer.
    const Case cases[] = {
        {"Fog Alpha", 0.5f, &FogRecord::fogColour, 0x40123456u},
        {"Fog Alpha", 1.0f, &FogRecord::fogColour, 0x80123456u},
        {"Fog Alpha", 2.0f, &FogRecord::fogColour, 0x00123456u}, // wraps
        {"Haze Density", 0.25f, &FogRecord::hazeColour, 0x20123456u},
        {"Fog Alpha", std::numeric_limits<float>::quiet_NaN(), &FogRecord::fogColour, 0x00123456u},
        {"Fog Alpha", 1e30f, &FogRecord::fogColour, 0xFF123456u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value));
        // The 0xAA on top must be replaced in each case, while the colour 0x123456 below it must
        // survive.
        fog.fogColour = fog.hazeColour = 0xAA123456u;
        SetFloat(c.property, c.value);
        EXPECT_EQ(fog.*c.word, c.expected);
    }
    // 0x40 is 64, and 64 / 128 reads back as exactly 0.5.
    fog.fogColour = 0x40000000u;
    EXPECT_EQ(GetFloat("Fog Alpha"), 0.5f);

    SetFloat("DOF F-Stop", 5.6f);
    EXPECT_EQ(fog.dofFStop, 56);
    EXPECT_EQ(GetFloat("DOF F-Stop"), 56 * 0.1f);
    SetFloat("DOF F-Stop", 25.6f); // past the byte: low 8 bits
    EXPECT_EQ(fog.dofFStop, 0);

    // 0.75 x 128 is 96 with nothing lost, so the value read back can be compared exactly.
    SetFloat("Blur Density", 0.75f);
    EXPECT_EQ(fog.blurDensity, 96);
    EXPECT_EQ(GetFloat("Blur Density"), 0.75f);
}

TEST_F(Fog, NameAndPosition)
{
    char name[64] = {};
    ASSERT_GT(Prop("Name")->GetValue(&fog, ED_TYPE_STRING, name, 64), 0);
    // The name is not stored anywhere: its number comes from the record's address, divided by 64
    // and taken modulo 4096.
    EXPECT_EQ(std::string(name), "Fog" + std::to_string((reinterpret_cast<uintptr_t>(&fog) / 64) % 4096));
    char small[4] = {};
    // A limit of 4 leaves room for three characters and the terminator, so the number is cut off.
    Prop("Name")->GetValue(&fog, ED_TYPE_STRING, small, 4);
    EXPECT_STREQ(small, "Fog");
    // The name is read-only; a write is refused with 0.
    EXPECT_EQ(Prop("Name")->SetValue(&fog, ED_TYPE_STRING, "x", 64), 0);

    const float p[3] = {1, 2, 3};
    Prop("Position")->SetValue(&fog, ED_TYPE_VEC3, p, 12);
    float q[3] = {};
    Prop("Position")->GetValue(&fog, ED_TYPE_VEC3, q, 12);
    EXPECT_EQ(std::vector<float>(q, q + 3), (std::vector<float>{1, 2, 3}));
}

TEST(FogHelperCreate, PreparesTheSceneRTLBlockAndNeverMakesAnObject)
{
    LevelContainer container{"Level", nullptr};
    RTLManager manager{&container};
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerRTL, &manager));
    gLevelEditor.slots[3].container = &container;

    EdCreationContext context{1, 3, 0};
    EXPECT_EQ(FogHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context), nullptr);
    ASSERT_NE(manager.block, nullptr);
    EXPECT_EQ(gCurrentRTLBlock, manager.block);
    RTLBlock* block = manager.block;
    EXPECT_EQ(FogHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context), nullptr);
    EXPECT_EQ(manager.block, block);

    // Slot 4 has no container here and -1 is no slot at all; with no block to find, the call must
    // clear the current one.
    for (int32_t slot : {120, 200, -1, 4}) {
        SCOPED_TRACE(slot);
        // Set again in each round, so that the null checked below comes from this call and not
        // from the round before.
        gCurrentRTLBlock = block;
        EdCreationContext other{1, slot, 0};
        EXPECT_EQ(FogHelper_Get()->CreateObject(nullptr, 0, 0, 0, &other), nullptr);
        EXPECT_EQ(gCurrentRTLBlock, nullptr);
    }
    // The slot table is global and the container is a local, so the link is cut before the
    // container goes out of scope.
    gLevelEditor.slots[3].container = nullptr;
    delete manager.block;
    manager.block = nullptr;
}

} // namespace
