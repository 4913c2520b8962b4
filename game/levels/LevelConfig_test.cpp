/*
 * Feeds short configuration texts through the public functions and checks the level record, world
 * and managers they change. LevelConfigTest supplies a two-entry character list with a new level
 * and world for each test; its After helper runs the after-load pass without caller tables, and
 * repeated calls build on the same record. The plain tests cover comment stripping, text loading
 * and the loaded check, while LevelConfigMessages covers message lines on a gizmo fixture. Globals
 * that tests point at local objects have to be cleared before those objects go.
 */
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelConfig.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "game/pickups/PickupSpecials.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleSetup.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryfile/rypakfile.h"

#include "game/sound/MusicListTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the dispatched caller commands in order. It outlives each test, so SetUp clears it.
std::vector<std::string> gCallerLines;
void CallerCommand(RyParser* p)
{
    char word[64];
    // Reads back the command word itself, which is why the expected lists hold command names.
    RyParWordText(p, word, sizeof word);
    gCallerLines.push_back(word);
}
// "farclip" repeats a level command to show which table wins, while "caller_only" is in neither of
// the level's tables.
const RyParCommand kCallerTable[] = {{"farclip", CallerCommand}, {"caller_only", CallerCommand}, {nullptr, nullptr}};

class LevelConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCallerLines.clear();
        strcpy(chars_[0].name, "Hero");
        strcpy(chars_[1].name, "Friend");
        // The list points into the fixture, making Hero id 0 and Friend id 1 until TearDown.
        gCharList = chars_;
        gCharListCount = 2;
    }
    void TearDown() override
    {
        // These globals may point at objects that die with the test, so they must not stay set for
        // the next one.
        gCharList = nullptr;
        gCharListCount = 0;
        gLoadingWorld = nullptr;
        gConfigLevel = nullptr;
        gConfigWorld = nullptr;
    }
    void After(const std::string& text) { Level_RunAfterLoadConfig(&world_, &level_, text.c_str(), nullptr, nullptr); }
    LevelRecord level_;
    WorldInfo world_;
    CharListEntry chars_[2];
};

TEST_F(LevelConfigTest, TheSpecialPickupBlockIsReadIntoTheLevelsBufferAndFollowingLinesStillRun)
{
    // Holds the records that the block creates. It is a local array, so the forget call below has
    // to run before the test ends.
    alignas(16) uint8_t buffer[1024];
    world_.bufferStart = world_.bufferCursor = buffer;
    world_.bufferEnd = buffer + sizeof buffer;
    // The farclip line after the brace shows that the block reader stops at "}" and leaves the
    // rest to the pass.
    After("specialdoravavu\n{\nspecialzorezir pickup mk_01 at_gizmo lift_a\nspecialzorezir pickup mk_02 at_gizmo door\n}\n"
          "farclip 500\n");
    EXPECT_EQ(gPickupSpecials.count, 2);
    ASSERT_NE(gPickupSpecials.first, nullptr);
    EXPECT_STREQ(gPickupSpecials.first->pickupName, "mk_01");
    // A moved cursor shows that the records took their space from the level's buffer.
    EXPECT_GT(world_.bufferCursor, buffer);
    EXPECT_EQ(level_.farClip, 500);
    // The records go with the level's buffer.
    Pickups_ForgetSpecialDoravavu(&world_);
    EXPECT_EQ(gPickupSpecials.first, nullptr);
    EXPECT_EQ(gPickupSpecials.count, 0);
}

TEST_F(LevelConfigTest, ClampedValuesAndFlagWords)
{
    // Each value lies outside its range: 5 rises to 10, 2 drops to 1, 99 to 50, 300 to 255, and
    // -120 rises to -100.
    After("farclip 5\nnearclip 2\nfarclip_hack 99\ncam_pullback_dist 300\nterlow -120\n");
    EXPECT_EQ(level_.farClip, 10);
    EXPECT_FLOAT_EQ(level_.nearClip, 1.0f);
    EXPECT_FLOAT_EQ(level_.farClipHack, 50.0f);
    EXPECT_EQ(level_.camPullback, 255);
    // The cast restores the sign of the top byte: 0x9C reads as -100.
    EXPECT_EQ(static_cast<int8_t>(level_.builderWord >> 24), -100);
    // Tries the opposite bounds on the same record, with the _pc spelling reaching the same
    // handler.
    After("farclip 30000\nnearclip_pc 0.0001\n");
    EXPECT_EQ(level_.farClip, 20000);
    EXPECT_FLOAT_EQ(level_.nearClip, 0.001f);

    After("metal\nhidden_icons\n");
    EXPECT_TRUE(level_.flags & (1u << 12));
    EXPECT_FALSE(level_.flags & (1u << 23)); // no on/off word: nothing
    // hidden_icons is inverted, so its "off" sets bit 23, while "off" clears the metal bit set by
    // the previous run.
    After("metal off\nhidden_icons off\nunderwater_hidden_icons on\ndraw_pickups_late\nuse_vfx\ndisable_z_prepass\n");
    EXPECT_FALSE(level_.flags & (1u << 12));
    EXPECT_TRUE(level_.flags & (1u << 23));
    EXPECT_TRUE(level_.flags & (1u << 28));
    EXPECT_TRUE(level_.flags2 & (1u << 21));
    EXPECT_TRUE(level_.flags3 & (1u << 27));
    EXPECT_TRUE(level_.flags3 & (1u << 30));
    // "backr" fills both entries of its pair, 0 and 1, and "backg_bottom" only index 3. The
    // unknown word "fast" is skipped.
    After("hidden_icons on\nbackr 7\nbackg_bottom 9\nconveyor fast xspeed 1.5 zspeed -2\n");
    EXPECT_FALSE(level_.flags & (1u << 23));
    EXPECT_EQ(level_.background[0], 7);
    EXPECT_EQ(level_.background[1], 7);
    EXPECT_EQ(level_.background[3], 9);
    EXPECT_FLOAT_EQ(level_.conveyor[0], 1.5f);
    EXPECT_FLOAT_EQ(level_.conveyor[1], -2.0f);
}

TEST_F(LevelConfigTest, SlotsClosingRulesAndPassTables)
{
    // Samples are numbered by their order here: wind 0, rain 1, thunder 2.
    auto sound = ry::test::SampleTableOf({"wind", "rain", "thunder"});
    Terrain_SetSoundInterface(sound.get());
    After("sfx_misc rain\nsfx_misc thunder\nsfx_misc wind\nsfx_ambient nosuch\nsfx_land WIND\n"
          "blobshadow_fadenear 20\nblobshadow_fadefar 10\n");
    Terrain_SetSoundInterface(nullptr);
    EXPECT_EQ(level_.miscSounds[0], 1);
    EXPECT_EQ(level_.miscSounds[1], 2); // the third finds no free slot
    EXPECT_EQ(level_.ambientSound, 0xFFFF);
    // "WIND" finds "wind", so the sample lookup ignores case.
    EXPECT_EQ(level_.landSound, 0);

    LevelRecord music;
    {
        // Track "a" exists for two of the three kinds and "b" for all of them, which lets the
        // checks tell a found track from a missing one.
        const CurrentMusicList list("ALBUM level\nQUIET a\nQUIET b\nACTION a\nACTION b\nNOMUSIC b\n");
        Level_RunAfterLoadConfig(&world_, &music, "music_other a\nmusic b\nmusic_other c\n", nullptr, nullptr);
        // Without this, a failed lookup would give -1 and the comparisons below could match unset
        // slots.
        ASSERT_GE(list.Find(1, "b"), 0);
        EXPECT_EQ(music.music[0][0], list.Find(1, "b"));
        EXPECT_EQ(music.music[2][0], list.Find(32, "b"));
        EXPECT_EQ(music.music[1][1], list.Find(2, "a")); // the second "music_other" finds the slot set
        EXPECT_EQ(music.music[2][1], -1); // no third-kind track "a"
    }
    // Near was read as 20 and lowered to the far value of 10 when the pass closed.
    EXPECT_EQ(level_.blobShadowFade[0], 10);
    EXPECT_EQ(level_.blobShadowFade[1], 10);
    EXPECT_TRUE(level_.flags & kLevelConfigured);

    // The before-load pass has no table of its own: the level's commands do
    // nothing there, and the caller's tables take their turn.
    LevelRecord fresh;
    Level_RunBeforeLoadConfig(&world_, &fresh, "nearclip 0.5\ncaller_only\nfarclip 40\n", kCallerTable, nullptr);
    // This value and the 20000 below are the record's defaults, so no level handler ran in this
    // pass.
    EXPECT_FLOAT_EQ(fresh.nearClip, 0.15f);
    EXPECT_EQ(fresh.farClip, 20000);
    EXPECT_FALSE(fresh.flags & kLevelConfigured);
    EXPECT_EQ(gCallerLines, (std::vector<std::string>{"caller_only", "farclip"}));
    // In the after-load pass the level's table comes first.
    gCallerLines.clear();
    // Both tables hold "farclip", and the level's own handler takes it, so the caller's records
    // nothing.
    Level_RunAfterLoadConfig(&world_, &fresh, "farclip 40\n", kCallerTable, nullptr);
    EXPECT_EQ(fresh.farClip, 40);
    EXPECT_TRUE(gCallerLines.empty());
    // An empty text skips the pass and its closing rules.
    LevelRecord untouched;
    untouched.blobShadowFade[0] = 30;
    Level_RunAfterLoadConfig(&world_, &untouched, "", nullptr, nullptr);
    EXPECT_EQ(untouched.blobShadowFade[0], 30);
    EXPECT_FALSE(untouched.flags & kLevelConfigured);
}

TEST_F(LevelConfigTest, MidLoadIconScenesAndBuilderNames)
{
    // Kept apart from world_, because icon lines write to gLoadingWorld and not to the world given
    // to the pass.
    WorldInfo loading;
    gLoadingWorld = &loading;
    Level_RunMidLoadConfig(&world_, &level_, "load_icon_scene Hero\nload_icon_scene nobody\nload_icon_scene friend\n",
                           nullptr, nullptr);
    // "nobody" is not in the list and adds nothing; "friend" matches Friend in spite of the case.
    ASSERT_EQ(loading.iconIdCount, 2);
    EXPECT_EQ(loading.iconIds[1], 1);
    Level_RunMidLoadConfig(&world_, &level_, "load_icon_scene all\n", nullptr, nullptr);
    // "all" discards the two earlier entries and leaves a single marker.
    ASSERT_EQ(loading.iconIdCount, 1);
    EXPECT_EQ(loading.iconIds[0], 999);
    // Starts the count again so that the 40 lines below fill an empty list.
    loading.iconIdCount = 0;
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "load_icon_scene Hero\n";
    Level_RunMidLoadConfig(&world_, &level_, many.c_str(), nullptr, nullptr);
    // The 31st line still finds a count of 30 and is accepted; the other nine are refused.
    EXPECT_EQ(loading.iconIdCount, 31);

    // The 32 letters do not fit and leave the name empty, so "exit" is the first one kept and
    // "other" comes too late.
    After("builder_doorexitname " + std::string(32, 'd') + "\nbuilder_doorexitname exit\nbuilder_doorexitname other\n");
    EXPECT_STREQ(level_.doorName, "exit");
    // Neither word names a known level, so the field stays at -1 after both lines.
    After("builder_setaimessage nosuch\nbuilder_setaimessage again\n");
    EXPECT_EQ(level_.continueLevel, -1);
}

// The level's vehicle lines reach the vehicle manager: a setup cached from
// its file and the night variants of the vehicle effects switched.
TEST_F(LevelConfigTest, VehicleLinesCacheASetupAndSwitchTheNightEffects)
{
    ry::test::FileLayerRoot root;
    root.Write("Stuff\\Vehicles\\Setups\\Buggy.txt", "MAXVELOCITY 12\n");
    auto manager = std::make_unique<VehicleManager>();
    // The previous manager is put back at the end, before the unique_ptr frees the local one.
    VehicleManager* const kept = gVehicleManager;
    gVehicleManager = manager.get();
    VehicleSetupTable_Clear(&manager->setups);

    After("CacheVehicleSetup Buggy\nUseNightLevelVehiclePFX true\n");
    RyBgProcFlush(); // with a background worker running, the setup is parsed there
    EXPECT_EQ(manager->setups.count, 1);
    EXPECT_NE(VehicleSetupTable_Find(&manager->setups, "Buggy"), nullptr);
    EXPECT_TRUE(manager->flags & VEHICLE_MANAGER_NIGHT) << "the word in any case";
    // "off" has no special meaning here: any word other than "true" clears the flag.
    After("UseNightLevelVehiclePFX off\n");
    EXPECT_FALSE(manager->flags & VEHICLE_MANAGER_NIGHT);

    // Must run while the manager still exists, since the table is part of it.
    VehicleSetupTable_FreeAll(&manager->setups);
    gVehicleManager = kept;
}

TEST(LevelConfigText, StripsCommentsKeepsQuotesAndNeverPassesTheBuffer)
{
    char out[32];
    const std::string text = "farclip 5 ; far\r\nname \"a;b\" ;x\n\tmetal";
    const uint32_t n = LevelText_StripComments(out, sizeof out, text.data(), static_cast<uint32_t>(text.size()));
    // The blank before a comment and the line breaks stay, the quoted semicolon is kept, and the
    // tab becomes a blank. The result is 30 characters, one below the limit for 32 bytes.
    EXPECT_STREQ(out, "farclip 5 \r\nname \"a;b\" \n metal");
    EXPECT_EQ(n, strlen(out));
    const std::string longText(100, 'x');
    // 31 characters and the terminator fill the 32 bytes exactly.
    EXPECT_EQ(LevelText_StripComments(out, sizeof out, longText.data(), 100), 31u);
    EXPECT_EQ(out[31], 0);
}

TEST(LevelConfigText, ReadsTheWorldsLevelTextFromTheFileLayer)
{
    ry::test::FileLayerRoot root;
    root.Write("levels\\d\\lev.txt", "farclip 5 ; comment\nmetal\n");
    WorldInfo world;
    strcpy(world.levelPath, "levels\\d\\lev");
    std::vector<uint8_t> buffer(1024);
    // The raw file text goes into this free part of the world's buffer, while the stripped copy
    // goes to out.
    world.bufferCursor = buffer.data();
    world.bufferEnd = buffer.data() + buffer.size();
    std::vector<char> out(kLevelConfigTextBytes);
    const int32_t n = Level_LoadConfigText(&world, out.data(), 0, nullptr);
    EXPECT_STREQ(out.data(), "farclip 5 \nmetal\n");
    // Only the comment is dropped: 10 characters with the trailing blank, a line break, 5 for
    // "metal" and another break make 17.
    EXPECT_EQ(n, 17);
    // The flag selects the common path, which this world leaves empty.
    EXPECT_EQ(Level_LoadConfigText(&world, out.data(), 1, nullptr), -1); // no common path
    world.bufferEnd = world.bufferCursor + 8; // the file does not fit the free buffer
    EXPECT_EQ(Level_LoadConfigText(&world, out.data(), 0, nullptr), -1);
    LevelRecord level;
    Level_RunAfterLoadConfig(&world, &level, "farclip 5\n", nullptr, nullptr);
    // 5 is below the lower bound, so the pass stores 10.
    EXPECT_EQ(level.farClip, 10);
}

TEST(LevelConfigText, ReadsFromTheLevelTextPakWithoutItsFolderPrefix)
{
    ry::test::FileLayerRoot root;
    root.Write("levels\\d\\lev.txt", "farclip 99\n"); // the pak wins over the file
    // The pak's entry has no leading "levels" folder although the world's path does, so the lookup
    // must match without it.
    std::string image = LevelsTest_OneFilePak("d\\lev.txt", "metal ; from the pak\n");
    RYPAKFILE* pak = RyPakLoadStaticImage(reinterpret_cast<uint8_t*>(image.data()), int64_t(image.size()), nullptr, 0);
    ASSERT_NE(pak, nullptr);
    WorldInfo world;
    strcpy(world.levelPath, "levels\\d\\lev");
    std::vector<char> out(kLevelConfigTextBytes);
    // The comment is stripped from pak text too: "metal", a blank and a line break make 7.
    EXPECT_EQ(Level_LoadConfigText(&world, out.data(), 0, pak), 7);
    EXPECT_STREQ(out.data(), "metal \n");
    strcpy(world.levelPath, "levels\\d\\other");
    EXPECT_EQ(Level_LoadConfigText(&world, out.data(), 0, pak), -1); // not in the pak
    RyPakRelease(&pak);
}

TEST(LevelIsLoaded, EitherWorldHoldingItLoaded)
{
    LevelRecord a, b;
    WorldInfo worlds[2];
    // No world block is set yet, so the answer is 0 even before a level is compared.
    EXPECT_EQ(Level_IsLoaded(&a), 0);
    gWorldBlock = worlds;
    worlds[1].level = &a;
    // Being held is not enough while the world's loaded flag is unset.
    EXPECT_EQ(Level_IsLoaded(&a), 0);
    worlds[1].loaded = 1;
    EXPECT_EQ(Level_IsLoaded(&a), 1);
    EXPECT_EQ(Level_IsLoaded(&b), 0);
    // The array is local, so the global must let go of it before the test returns.
    gWorldBlock = nullptr;
}

// The mid-load lines "Message" and "AIMessage" define the level's own
// messages in its gizmo system, where flows and scripts find them.
class LevelConfigMessages : public gizmo_test::GizmoFixture {
protected:
    // A message system of its own, fresh: the global list is read back whole.
    void SetUp() override
    {
        gizmo_test::GizmoFixture::SetUp();
        KUBOMessageSys_Destroy();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the message system goes before the base fixture is torn down.
        KUBOMessageSys_Destroy();
        gConfigLevel = nullptr;
        gConfigWorld = nullptr;
        gizmo_test::GizmoFixture::TearDown();
    }
};

TEST_F(LevelConfigMessages, TheLevelsMessageLinesDefineItsMessages)
{
    Level_RunMidLoadConfig(&world, &levelRecord, "Message door_open output0 3 output1 4\nAIMessage alarm\n", nullptr,
                           nullptr);
    GizmoAIMessageManager* manager = KUBOMessageSys_LevelManager(&world);
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> names;
    for (KUBOMessage* m = manager->messages.First(); m; m = CSListHeader<KUBOMessage>::Next(m)) {
        names.push_back(m->name);
        EXPECT_TRUE(m->flags & kMessageDefined) << m->name;
        // The scope is the world's address, which ties each message to this level.
        EXPECT_EQ(m->scope, reinterpret_cast<uintptr_t>(&world)) << m->name;
        if (names.back() == "door_open") {
            // The two output pairs on the line give a count of 2, with the values at their
            // numbered positions.
            EXPECT_EQ(m->outputCount, 2);
            EXPECT_EQ(m->outputs[0], 3);
            EXPECT_EQ(m->outputs[1], 4);
        }
    }
    // Sorted so that the check does not depend on the order in which the list keeps its messages.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alarm", "door_open"}));
    EXPECT_EQ(KUBOMessageSys::Get()->globals.messages.count, 0u) << "none in the global list";
}

} // namespace
