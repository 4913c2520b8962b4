/*
 * Checks the split-screen settings from text to chosen entry: parsing, defaults, selection by the
 * players' areas, resetting and binding to AI areas. Each test starts from a freshly reset block,
 * feeds it text through Parse and compares the entries, or the address of the entry picked.
 * Selection is tested with masks set by hand and through the cameras' players, binding with a
 * small list of AI areas.
 */
#include "game/camera/CameraTestSupport_test.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"

#include <string>

namespace {

using camera_test::CameraTest;

class AreaSplitTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // The block has no initial values of its own, so it must be reset before a test parses
        // into it or reads it.
        AreaSplitSettings_Reset(&block);
    }
    // The length comes from the string, so the parse does not depend on a terminating zero.
    void Parse(const std::string& text) { AreaSplitSettings_Parse(&block, text.data(), static_cast<uint32_t>(text.size())); }
    AreaSplitSettings block;
};

TEST_F(AreaSplitTest, EntriesAreReadKeywordByKeyword)
{
    Parse("; split settings\n"
          "area_split_settings_start\n"
          "Name Cavern\n"
          "RefCamSplitDistEffectRatio 0.5\n"
          "RefCamPullbackClampDist 4.25\n"
          "SplitCamVehicleExtraPullback 2\n"
          "SplitCamUpperLookYRatioOverride 0.75\n"
          "SockPullbackUseOffset ON\n"
          "SplitSockSettingsEnabled yes\n"
          "SplitEnabled off\n"
          "UnknownKeyword 7\n"
          "RefCamSplitDistEffectRatio\n" // no value: unchanged
          "area_split_settings_end\n"
          "area_split_settings_start\n"
          "Name AVeryLongAreaNameThatGoesOnAndOnForever\n"
          "area_split_settings_end\n");
    ASSERT_EQ(block.count, 2);
    const AreaSplitEntry& e = block.entries[0];
    EXPECT_STREQ(e.name, "Cavern");
    // Parsing leaves the area unbound; Bind looks it up later.
    EXPECT_EQ(e.areaIndex, 0xFFFF);
    EXPECT_FLOAT_EQ(e.refCamSplitDistRatio, 0.5f);
    EXPECT_FLOAT_EQ(e.refCamPullbackClamp, 4.25f);
    EXPECT_FLOAT_EQ(e.vehicleExtraPullback, 2.0f);
    EXPECT_FLOAT_EQ(e.upperLookYRatio, 0.75f);
    // No line sets this ratio, so it keeps the 1.0 of a cleared entry.
    EXPECT_EQ(e.lowerLookYRatio, 1.0f);
    EXPECT_EQ(e.sockPullbackUseOffset, 1);
    // The text says "yes", which is not "on", so the flag is 0.
    EXPECT_EQ(e.splitSockSettings, 0);
    // A cleared entry starts at 1 here, so the 0 shows that "off" was read.
    EXPECT_EQ(e.splitEnabled, 0);
    EXPECT_EQ(e.refCamIgnoreDistDownCamDir, 0);
    // The name has 39 characters and the field 32 bytes, so 31 characters and the ending zero
    // remain.
    EXPECT_EQ(std::string(block.entries[1].name), std::string("AVeryLongAreaNameThatGoesOnAndOnForever").substr(0, 31));
}

TEST_F(AreaSplitTest, ASecondStartKeepsFillingTheSameEntry)
{
    Parse("area_split_settings_start\nName One\n"
          "area_split_settings_start\nRefCamPullbackClampDist 5\n"
          "area_split_settings_end\n");
    // There were two starts but one end, and the end is what counts an entry. Both the name and
    // the clamp are in entry 0.
    EXPECT_EQ(block.count, 1);
    EXPECT_STREQ(block.entries[0].name, "One");
    EXPECT_FLOAT_EQ(block.entries[0].refCamPullbackClamp, 5.0f);
}

TEST_F(AreaSplitTest, ASeventeenthStartEndsTheParseAndSurplusLinesChangeNothing)
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += "area_split_settings_start\nName E" + std::to_string(i) + "\narea_split_settings_end\n";
    // The table is full by now: the name must go nowhere and the two extra ends must leave the
    // count at 16.
    text += "Name Stray\narea_split_settings_end\narea_split_settings_end\n";
    text += "area_split_settings_start\nName Seventeen\narea_split_settings_end\n";
    // The builder and fallback entries lie directly behind the sixteen in the block, so a write
    // one entry too far would change them.
    const AreaSplitEntry builder = block.builder, fallback = block.fallback;
    Parse(text);
    EXPECT_EQ(block.count, 16);
    EXPECT_STREQ(block.entries[15].name, "E15");
    EXPECT_EQ(std::memcmp(&block.builder, &builder, sizeof builder), 0);
    EXPECT_EQ(std::memcmp(&block.fallback, &fallback, sizeof fallback), 0);
}

TEST_F(AreaSplitTest, BuilderAndFallbackEntriesHaveTheirDefaults)
{
    // These values come from the reset in SetUp, as nothing has been parsed.
    EXPECT_STREQ(block.builder.name, "Builder");
    EXPECT_FLOAT_EQ(block.builder.refCamSplitDistRatio, 0.69f);
    EXPECT_FLOAT_EQ(block.builder.refCamPullbackClamp, 3.5f);
    EXPECT_FLOAT_EQ(block.builder.vehicleExtraPullback, 5.0f);
    EXPECT_FLOAT_EQ(block.builder.characterExtraPullback, 0.5f);
    EXPECT_STREQ(block.fallback.name, "Fallback");
    EXPECT_FLOAT_EQ(block.fallback.refCamSplitDistRatio, 0.8f);
    EXPECT_FLOAT_EQ(block.fallback.refCamPullbackClamp, 3.0f);
    EXPECT_EQ(block.defaultIndex, -1);
    block.entries[0].refCamPullbackClamp = 0.0f;
    EXPECT_EQ(AreaSplitSettings_PullbackClamp(&block.entries[0]), 3.0f);
    // Zero and negative clamps both give 3.0, while 2.0 below is passed through.
    block.entries[0].refCamPullbackClamp = -2.0f;
    EXPECT_EQ(AreaSplitSettings_PullbackClamp(&block.entries[0]), 3.0f);
    block.entries[0].refCamPullbackClamp = 2.0f;
    EXPECT_EQ(AreaSplitSettings_PullbackClamp(&block.entries[0]), 2.0f);
}

TEST_F(AreaSplitTest, SelectionByThePlayersAreas)
{
    Parse("area_split_settings_start\nName Hall\narea_split_settings_end\n"
          "area_split_settings_start\nName Yard\narea_split_settings_end\n"
          "area_split_settings_start\nName High\narea_split_settings_end\n");
    // As the area code resolves them: Hall area 1, Yard area 4, High area 33.
    block.entries[0].areaIndex = 1;
    block.entries[1].areaIndex = 4;
    block.entries[2].areaIndex = 33;
    block.areaMask[0] = (1u << 1) | (1u << 4);
    // Area 33 is bit 1 of the second word, the same bit as area 1 in the first word, so mixing up
    // the words would pick Hall instead of High.
    block.areaMask[1] = 1u << 1;
    const uint32_t hall[2] = {1u << 1, 0}, yard[2] = {1u << 4, 0}, high[2] = {0, 1u << 1}, none[2] = {0, 0};
    // Copies the players' masks into two rows, so it takes two players at most. The result is
    // compared by address, which tells entries with equal values apart.
    auto pick = [&](std::initializer_list<const uint32_t*> players, int32_t builder = 0) {
        uint32_t masks[2][2] = {};
        int32_t n = 0;
        for (const uint32_t* m : players) {
            masks[n][0] = m[0], masks[n][1] = m[1];
            ++n;
        }
        return AreaSplitSettings_SelectFor(&block, builder, masks, n);
    };
    EXPECT_EQ(pick({yard}), &block.entries[1]);
    EXPECT_EQ(pick({high}), &block.entries[2]);
    EXPECT_EQ(pick({none}), &block.fallback);            // no default entry
    EXPECT_EQ(pick({hall, yard}), &block.fallback);      // different areas, no default
    EXPECT_EQ(pick({hall, hall}), &block.entries[0]);    // shared area
    EXPECT_EQ(pick({hall, yard}, 1), &block.builder);    // builder level, whatever the areas
    // With a default set, players who share no area and a player in no listed area both get Yard
    // instead of the fallback.
    block.defaultIndex = 1;
    EXPECT_EQ(pick({hall, yard}), &block.entries[1]);
    EXPECT_EQ(pick({none}), &block.entries[1]);
    // Yard's text gives no ratio, so it has the cleared 1.0, not the fallback's 0.8.
    EXPECT_FLOAT_EQ(pick({hall, yard}, 0)->refCamSplitDistRatio, 1.0f);

    // Through the cameras' view of the players.
    block.defaultIndex = -1;
    AddPlayer(0, 0, 0, 0).areaMask[0] = hall[0];
    AddPlayer(1, 0, 0, 0).areaMask[0] = yard[0];
    const AreaSplitEntry* e = AreaSplitSettings_Select(&block);
    EXPECT_EQ(e, &block.fallback);
    EXPECT_FLOAT_EQ(e->refCamSplitDistRatio, 0.8f);
    EXPECT_FLOAT_EQ(AreaSplitSettings_PullbackClamp(e), 3.0f);
    // The players stay where they are; the builder level alone changes the choice.
    BuilderLevel(1);
    EXPECT_EQ(AreaSplitSettings_Select(&block), &block.builder);
}

TEST_F(AreaSplitTest, ResetEntriesKeepsNothingOfAParse)
{
    Parse("area_split_settings_start\nName X\nRefCamSplitDistEffectRatio 3\narea_split_settings_end\n");
    // Set by hand, as Parse does not touch the default index, so that the reset has something to
    // undo.
    block.defaultIndex = 0;
    AreaSplitSettings_ResetEntries(&block);
    EXPECT_EQ(block.count, 0);
    EXPECT_EQ(block.defaultIndex, -1);
    EXPECT_EQ(block.entries[0].name[0], 0);
    EXPECT_EQ(block.entries[0].refCamSplitDistRatio, 1.0f);
    EXPECT_EQ(block.entries[0].areaIndex, 0xFFFF);
    // A null text with a length, and a null block, must both return without reading or writing
    // anything.
    AreaSplitSettings_Parse(&block, nullptr, 10);
    AreaSplitSettings_Parse(nullptr, "x", 1);
    EXPECT_EQ(block.count, 0);
}

TEST_F(AreaSplitTest, BindingFindsTheAreasOfTheEntriesNames)
{
    AIManager ai;
    // The unnamed area in the middle still takes index 1, so "cavern" is at 2.
    const char* names[] = {"Hall", nullptr, "cavern"};
    for (const char* name : names) {
        AIConvexArea* area = new AIConvexArea;
        if (name)
            area->name = ShortString_Create(name);
        ai.areas.Append(area);
    }
    // Three areas and these 31 fill indices 0 to 33, which puts the next one at 34.
    for (int i = 0; i < 31; ++i)
        ai.areas.Append(new AIConvexArea);
    AIConvexArea* far = new AIConvexArea; // index 34: the second mask word
    far->name = ShortString_Create("Tower");
    ai.areas.Append(far);
    Parse("area_split_settings_start\nName Cavern\narea_split_settings_end\n"
          "area_split_settings_start\nName Default\narea_split_settings_end\n"
          "area_split_settings_start\nName Tower\narea_split_settings_end\n"
          "area_split_settings_start\nName Nowhere\narea_split_settings_end\n");
    ASSERT_EQ(block.count, 4);

    AreaSplitSettings_Bind(&block, &ai);
    EXPECT_EQ(block.entries[0].areaIndex, 2); // names compare without case
    // No area is called "Default", so the entry stays unbound yet still becomes the default;
    // "Nowhere" is simply unbound.
    EXPECT_EQ(block.entries[1].areaIndex, 0xFFFF);
    EXPECT_EQ(block.entries[2].areaIndex, 34);
    EXPECT_EQ(block.entries[3].areaIndex, 0xFFFF);
    EXPECT_EQ(block.defaultIndex, 1);
    // Areas 2 and 34 both use bit 2, one in each word, since 34 - 32 = 2.
    EXPECT_EQ(block.areaMask[0], 1u << 2);
    EXPECT_EQ(block.areaMask[1], 1u << 2);

    // Without AI data nothing is bound, but "Default" still names the default.
    AreaSplitSettings_Bind(&block, nullptr);
    // The index 2 of the first binding must be gone, and with it the mask bits.
    EXPECT_EQ(block.entries[0].areaIndex, 0xFFFF);
    EXPECT_EQ(block.areaMask[0] | block.areaMask[1], 0u);
    EXPECT_EQ(block.defaultIndex, 1);
}

} // namespace
