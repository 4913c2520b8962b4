/*
 * Feeds short type files through SecurityDoorSys_Init and checks the table that results: keywords,
 * defaults, the limit of 16, name lookup and the values taken from a level. Read writes the text
 * under the test root and calls Init, which loads it into a memory region owned by the fixture.
 * StartLevelValues then stands in for a starting level, so that lengths and rates can be filled in
 * for types already read. The table, the letter door's index and the sound system are globals, so
 * the fixture saves them before a test and puts them back after it.
 */
#include "game/gizmos/GizmoSecurityDoorTypes.h"

#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/chartypes/CharDefAnims.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The readers look their things up in the special-name table, their animations in the action names and their
// sounds in the sound system's samples; these tables hold sd_frame, sd_left and sd_right at 12 to 14, "knock" as
// action 1 and "creak" as sample 1.
const SpecialNameEntry kDoorNames[] = {{0, 0, nullptr}, {0, 0, nullptr}, {0, 0, nullptr}, {0, 0, nullptr},
                                       {0, 0, nullptr}, {0, 0, nullptr}, {0, 0, nullptr}, {0, 0, nullptr},
                                       {0, 0, nullptr}, {0, 0, nullptr}, {0, 0, nullptr}, {0, 0, nullptr},
                                       {0, 0, "sd_frame"}, {0, 0, "sd_left"},  {0, 0, "sd_right"},
                                       {0xFF, 0, nullptr}};
const char* const kDoorActions[] = {"walk", "knock"};

class SecurityDoorTypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTable_ = securityDoorTypes;
        savedRedbrick_ = redbrickTypeIndex;
        savedSound_ = gSoundSystem;
        // The names and actions must be in place before Read, because the reader turns words such
        // as sd_frame into indexes while it parses.
        SpecialNames_Init(kDoorNames, nullptr, nullptr, kSpecialNameCapacity, 0);
        CharAnim_SetActionNameTables(kDoorActions, 2, nullptr);
        gSoundSystem = sound_.get();
    }
    void TearDown() override
    {
        // The records lie in the fixture's own region, so the global table must stop pointing
        // there before the fixture is destroyed.
        securityDoorTypes = savedTable_;
        redbrickTypeIndex = savedRedbrick_;
        gSoundSystem = savedSound_;
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        SpecialNames_Reset();
    }
    void Read(const std::string& text)
    {
        root.Write("Stuff\\SecurityDoorTypes.txt", text);
        Init();
    }
    // The cursor starts at the front of the region on each call, so a second Read in one test
    // writes over the records of the first.
    void Init()
    {
        uint8_t* cursor = region.data();
        uint8_t* end = region.data() + region.size();
        SecurityDoorSys_Init("SecurityDoorTypes.txt", &cursor, &end);
    }
    // An empty name leaves out the whole name line, which gives the nameless block that one of the
    // tests needs.
    static std::string Block(const std::string& name, const std::string& body = "")
    {
        return "securitydoortype_start\n" + (name.empty() ? "" : "name " + name + "\n") + body + "securitydoortype_end\n";
    }
    ry::test::FileLayerRoot root;
    // The 0xCD fill makes a field that the reader forgets to set show up as a wrong value instead
    // of a lucky zero.
    std::vector<uint8_t> region = std::vector<uint8_t>(64 * 1024, 0xCD);

private:
    std::unique_ptr<SoundInterface> sound_ = ry::test::SampleTableOf({"latch", "creak"});
    SoundInterface* savedSound_ = nullptr;
    SecurityDoorTypeTable savedTable_{};
    int32_t savedRedbrick_ = -1;
};

TEST_F(SecurityDoorTypesTest, KeywordsFillARecordOverTheNullDefaults)
{
    Read("; types\n" +
         Block("guarded", "FRAME sd_frame\nleftdoor sd_left\nrightdoor none\nlefthatch missing\n"
                          "doorx 1.5\ncharoffsetz -0.25\nflags knock_first turn_180 dancing\n"
                          "action knock\nfail_action unknown\nhintid -5\ns_open creak\n") +
         Block("letters", "flags redbrick\nhintid 0x10\n") + Block("plain", "hintid $1F\n"));
    ASSERT_EQ(securityDoorTypes.count, 3);
    const SecurityDoorType& g = securityDoorTypes.records[0];
    EXPECT_STREQ(g.name, "guarded");
    EXPECT_EQ(g.frame, 12);
    EXPECT_EQ(g.leftDoor, 13);
    EXPECT_EQ(g.rightDoor, -1); // "none" keeps the default
    EXPECT_EQ(g.leftHatch, -1); // not in the things list
    EXPECT_EQ(g.doorOffset[0], 1.5f);
    EXPECT_EQ(g.guardOffset[2], -0.25f);
    // knock_first is 0x10 and turn_180 is 0x400, together 0x410; the unknown word "dancing" adds
    // no bit and does not stop the reading.
    EXPECT_EQ(g.flags, 0x410u);
    EXPECT_EQ(g.entryAnimation, 1);
    EXPECT_EQ(g.failureAnimation, -1);
    // The negative hint -5 is expected to end as -1, while the hexadecimal forms 0x10 and $1F
    // below give 16 and 31.
    EXPECT_EQ(g.hintId, -1);
    EXPECT_STREQ(g.openSoundName, "creak");
    EXPECT_STREQ(g.closeSoundName, "null");
    EXPECT_STREQ(g.bullet, "null");
    // The block sets no stand distance of its own; the expected value equals its charoffsetz.
    EXPECT_EQ(g.standDistance, -0.25f);
    EXPECT_EQ(securityDoorTypes.records[1].hintId, 16);
    EXPECT_EQ(securityDoorTypes.records[2].hintId, 31);
    EXPECT_EQ(redbrickTypeIndex, 1);
    EXPECT_EQ(SecurityDoorType_FindByName("LETTERS"), 1);
    // A miss gives 0, which is also the index of the first record, so a caller cannot tell the two
    // apart by the result.
    EXPECT_EQ(SecurityDoorType_FindByName("unknown"), 0);
}

TEST_F(SecurityDoorTypesTest, SixteenTypesAtMostAndNamelessBlocksAreDropped)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += Block("type" + std::to_string(i));
    Read(text);
    ASSERT_EQ(securityDoorTypes.count, 16);
    EXPECT_STREQ(securityDoorTypes.records[15].name, "type15");
    EXPECT_EQ(SecurityDoorType_FindByName("type17"), 0);

    Read(Block("first") + Block("") + Block("third"));
    // Three blocks give a count of 3, but "third" takes the slot after "first", which leaves the
    // last record with an empty name.
    ASSERT_EQ(securityDoorTypes.count, 3); // the nameless block still counts
    EXPECT_STREQ(securityDoorTypes.records[1].name, "third");
    EXPECT_EQ(securityDoorTypes.records[2].name[0], 0);
    EXPECT_EQ(SecurityDoorType_FindByName("third"), 1);
    EXPECT_EQ(redbrickTypeIndex, -1);
}

TEST_F(SecurityDoorTypesTest, AMissingFileLeavesAnEmptyTable)
{
    Init();
    EXPECT_EQ(securityDoorTypes.count, 0);
    EXPECT_EQ(securityDoorTypes.records, nullptr);
    EXPECT_EQ(SecurityDoorType_FindByName("anything"), 0);
    EXPECT_EQ(redbrickTypeIndex, -1);
}

// The per-level values read the things of the level that is starting: a door's length is the frame count of the
// animation driving its object, its rate that animation's speed; a thing the level did not load counts for nothing.
// sd_left's animation runs 25 frames at half speed, sd_right's 40 at double; sd_frame is named but not loaded.
void StartLevelValues()
{
    // Fifteen handles make the indexes 12 to 14 valid, the same positions the three names have in
    // the special-name table.
    std::vector<SpecialHandle> handles(15);
    RySpecial left{}, right{}, frame{};
    RyAnimLocator leftAnim{}, rightAnim{};
    leftAnim.frameCount = 25;
    leftAnim.speed = 0.5f;
    rightAnim.frameCount = 40;
    rightAnim.speed = 2.0f;
    left.linkPtr = &leftAnim;
    right.linkPtr = &rightAnim;
    handles[13].special.special = &left;
    handles[13].resolved = 1;
    handles[14].special.special = &right;
    handles[14].resolved = 1;
    // This handle has an object but is not marked resolved, which makes it the thing that the
    // level did not load.
    handles[12].special.special = &frame;
    WorldInfo level;
    level.specialHandles = handles.data();
    WorldInfo* const kept = gLoadingWorld;
    gLoadingWorld = &level;
    SecurityDoorTypes_UpdateLevelValues();
    // The handles, objects and animations are locals, so the global must not point at this level
    // once the function returns.
    gLoadingWorld = kept;
}

TEST_F(SecurityDoorTypesTest, LevelValuesTakeTheLongerDoorAndTheSounds)
{
    // With 25 frames on the left and 40 on the right, the longer door gives both values: length 40
    // and its rate 2, not the left door's 0.5. Types without a loaded door fall back to 1.
    Read(Block("both", "leftdoor sd_left\nrightdoor sd_right\ns_open creak\ns_close squeal\n") +
         Block("left", "leftdoor sd_left\n") + Block("none") + Block("unloaded", "leftdoor sd_frame\n"));
    StartLevelValues();
    const SecurityDoorType* t = securityDoorTypes.records;
    EXPECT_EQ(t[0].doorLength, 40.0f);
    EXPECT_EQ(t[0].doorRate, 2.0f);
    EXPECT_EQ(t[1].doorLength, 25.0f);
    EXPECT_EQ(t[1].doorRate, 0.5f);
    EXPECT_EQ(t[2].doorLength, 1.0f);
    EXPECT_EQ(t[2].hatchLength, 1.0f);
    EXPECT_EQ(t[3].doorLength, 1.0f);
    EXPECT_EQ(t[3].doorRate, 1.0f);
    EXPECT_EQ(t[0].openSound, 1);
    EXPECT_EQ(t[0].closeSound, -1) << "a sample the sound system lacks";
    EXPECT_EQ(t[2].openSound, -1);
}
} // namespace
