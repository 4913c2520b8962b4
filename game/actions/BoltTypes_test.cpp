/*
 * Feeds bolt type text to the reader from memory and checks the records, ids and bindings that
 * come out. The fixture swaps the program-wide pointers the reader works with for small known
 * lists and puts them back after each test. Its Read helper leaves the fixture's own table
 * current, so the lookups, the aim cone and the link pass that follow work on what was just read.
 * Link tests set `links` on the table after reading, because the pass writes callbacks into the
 * records. The load test goes through a file on a temporary root and also gets the bolt slots from
 * the same memory region.
 */
#include "game/actions/BoltTypes.h"

#include "gameapi/keyword-files/EffectScript.h"

#include "game/actions/Bolts.h"
#include "game/characters/AimTarget.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/app/PermResources.h"
#include "game/levels/GameWorld.h"
#include "game/characters/MagicEffects.h"
#include "game/actions/GameBoltLinks.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using ry::test::MemoryScene;

// The reader's neighbours as the game has them loaded: the effect-name list
// (spark 1, smoke 2, flash 3, dust 4; entry 0 is not a named entry) and a
// sample table whose samples zap, bang and fizz sit at 10, 11 and 12.
class BoltTypesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are saved before the first one is replaced, so TearDown can put back exactly
        // what the program had.
        savedTable_ = gBoltTypeTable;
        savedBolts_ = gBolts;
        savedHooks_ = gBoltHooks;
        savedNames_ = effectNames;
        savedSound_ = gSoundSystem;
        for (const char* name : {"spark", "smoke", "flash", "dust"}) {
            definitions_.push_back(EffectDefinition{});
            RyStrNCpy(definitions_.back().name, name, sizeof definitions_.back().name);
        }
        // The pointers are taken in a second loop, once definitions_ has its full size: a
        // push_back may move the elements and would leave earlier pointers dangling. The null in
        // front makes "spark" entry 1.
        nameEntries_.push_back(nullptr);
        for (EffectDefinition& d : definitions_)
            nameEntries_.push_back(&d);
        effectNames = EffectNameList{nameEntries_.data(), int32_t(nameEntries_.size())};
        // Ten filler samples, s0 to s9, take the places 0 to 9, which is what puts zap at 10.
        sound_ = ry::test::SampleTableOf({"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "zap", "bang",
                                          "fizz"});
        gSoundSystem = sound_.get();
    }
    void TearDown() override
    {
        // The sound system pointer goes back while sound_ is still alive; the table it owns is
        // freed only when the fixture itself is destroyed.
        gSoundSystem = savedSound_;
        effectNames = savedNames_;
        gBoltTypeTable = savedTable_;
        gBolts = savedBolts_;
        gBoltHooks = savedHooks_;
    }

    // Reads text as the game-wide table (or for a level).
    int32_t Read(const std::string& text, WorldInfo* level = nullptr)
    {
        // Two copies, because each parser is given a writable buffer of its own. Both strings stay
        // in scope until the parsers over them are closed.
        std::string a = text, b = text;
        RyParser* counting = RyParOpenMem("BoltTypes.txt", a.data(), uint32_t(a.size()));
        RyParser* reading = RyParOpenMem("BoltTypes.txt", b.data(), uint32_t(b.size()));
        // The cursor starts at the front of the region on every call, so a second Read in a test
        // writes over the records of the first. Take references from At() again after reading.
        uint8_t* cursor = region.data();
        uint8_t* end = region.data() + region.size();
        // Made current here and not by BoltTypes_Read; the lookups in the tests depend on it.
        // TearDown restores the earlier pointer.
        gBoltTypeTable = &table;
        const int32_t n = BoltTypes_Read(counting, reading, &table, level, &cursor, &end);
        RyParClose(reading);
        RyParClose(counting);
        return n;
    }
    // The index is not checked: it must be below the count the last Read returned.
    const BoltType& At(int32_t i) const { return table.records[i]; }

    std::vector<uint8_t> region = std::vector<uint8_t>(256 * 1024);
    BoltTypeTable table;

    // Not private like the other saved values, since the test of the start-up table reads it.
    BoltTypeTable* savedTable_ = nullptr;

private:
    std::vector<EffectDefinition> definitions_;
    std::vector<EffectDefinition*> nameEntries_;
    EffectNameList savedNames_;
    std::unique_ptr<SoundInterface> sound_;
    SoundInterface* savedSound_ = nullptr;
    Bolt* savedBolts_ = nullptr;
    BoltHooks savedHooks_;
};

TEST_F(BoltTypesTest, BeforeLoadingIdZeroIsTheDefaultRecord)
{
    gBoltTypeTable = savedTable_; // every test puts the start-up header back
    ASSERT_EQ(gBoltTypeTable->count, 1);
    const BoltType* t = BoltType_Get(0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "null");
    EXPECT_EQ(t->speed, 4.0f);
    EXPECT_EQ(t->duration, 2.0f);
    // Ranges are stored squared: 1.5625 is a distance of 1.25, and 9 is a distance of 3.
    EXPECT_FLOAT_EQ(t->nearRange, 1.5625f);
    EXPECT_FLOAT_EQ(t->farRange, 9.0f);
    // Angles count 65536 to the full turn, so 10922, 8192 and 5461 are about 60, 45 and 30
    // degrees.
    EXPECT_EQ(t->angles[0], 10922);
    EXPECT_EQ(t->angles[1], 8192);
    EXPECT_EQ(t->angles[2], 5461);
    EXPECT_EQ(t->damage, 1);
    EXPECT_EQ(t->hitSound, -1);
    // With a count of 1, id 1 is the first one past the end.
    EXPECT_EQ(BoltType_Get(1, nullptr), nullptr);
    EXPECT_EQ(BoltType_FindByName("null", nullptr), 0);
}

TEST_F(BoltTypesTest, TheAimConeIsTheTypesBandsAndFlags)
{
    // Type 0 leaves every band at its default. Type 1 sets distances 2 and 3, which are stored as
    // 4 and 9, and a near angle of 45 degrees, which is stored as 8192.
    ASSERT_EQ(Read("bolttype_start\n name plain\nbolttype_end\n"
                   "bolttype_start\n name flat\n TargetDist_Near 2\n TargetDist_Mid 3\n TargetDeg_Near 45\n"
                   " flags 2d_angle_check only_target_bosses\nbolttype_end\n"),
              2);
    AimCone cone;
    // Two types were read, so 7 names none: the result is 0 and the cone still holds its own
    // defaults.
    EXPECT_EQ(BoltType_AimCone(7, &cone), 0);
    EXPECT_FLOAT_EQ(cone.nearSquared, AimCone{}.nearSquared) << "no such type leaves the cone";
    ASSERT_EQ(BoltType_AimCone(0, &cone), 1);
    EXPECT_FALSE(cone.flatten);
    EXPECT_FALSE(cone.requiresMarked);
    EXPECT_FLOAT_EQ(cone.farSquared, 9.0f);
    ASSERT_EQ(BoltType_AimCone(1, &cone), 1);
    EXPECT_FLOAT_EQ(cone.nearSquared, 4.0f);
    EXPECT_FLOAT_EQ(cone.farSquared, 9.0f);
    EXPECT_EQ(cone.closeAngle, At(1).angles[0]);
    EXPECT_EQ(cone.middleAngle, At(1).angles[1]);
    EXPECT_EQ(cone.farAngle, At(1).angles[2]);
    // These two come from the words 2d_angle_check and only_target_bosses on type 1; type 0,
    // without a flags line, has both false.
    EXPECT_TRUE(cone.flatten);
    EXPECT_TRUE(cone.requiresMarked);
}

TEST_F(BoltTypesTest, BlocksWithoutAUsableNameAreDroppedAndTheirRecordReused)
{
    // Four blocks, two kept. The first has no name; the second name has 16 characters, which
    // leaves no room for the closing zero in a 16-byte field. The third shows that a semicolon
    // starts a comment, the fourth that keywords match in any case while the name keeps its own.
    const int32_t n = Read("bolttype_start\n speed 9\nbolttype_end\n"
                           "bolttype_start\n name sixteen_letters_\n speed 8\nbolttype_end\n"
                           "bolttype_start\n name fire ; a comment\n bolttype_end\n"
                           "BoltType_Start\n NAME Ice\n bolttype_end\n");
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(At(0).name, "fire");
    EXPECT_EQ(At(0).speed, 4.0f) << "the record starts again from the default";
    EXPECT_STREQ(At(1).name, "Ice");
    // Names are compared without regard to case, and an empty or null name finds nothing.
    EXPECT_EQ(BoltType_FindByName("ICE", nullptr), 1);
    EXPECT_EQ(BoltType_FindByName("", nullptr), -1);
    EXPECT_EQ(BoltType_FindByName(nullptr, nullptr), -1);
}

TEST_F(BoltTypesTest, KeywordValues)
{
    // The placed effects have to be loaded before the text is read, since the reader turns vfx
    // names into indices as it meets them. "burst" is the second script, index 1.
    EffectScript_Init(false);
    ASSERT_NE(gEffectScripts, nullptr);
    EffectScriptTest_LoadText("Begin glow\nWaitUntil 0.5\nEnd\nBegin burst\nWaitUntil 1.5\nEnd\n");
    ASSERT_EQ(EffectScript_Find("burst"), 1);
    ASSERT_EQ(Read("bolttype_start\n name a\n sfx_hit none\n sfx none\n scaletime -0.5\n"
                   " TargetDist_Near 2\n TargetDist_Mid 3\n TargetDeg_Mid 90\n TargetDeg_Near 45\n"
                   " debris_hit spark\n debris smoke\n debris_hit flash\n debris_hit dust\n"
                   " debris_moving dust -3.7\n debris_moving spark 2\n debris_moving smoke 5\n"
                   " rand_angle 10\n damage 260\n hint -4\n gravity -9.8\n"
                   " vfx_muzzle burst\n vfx_hit nothing\n part_hit anything\n"
                   " flags no_steal bogus seek_target freeze\n nodeflect\n torpedo\n"
                   " unknown_keyword 1 2 3\nbolttype_end\n"
                   "bolttype_start\n name b\n sfx_hit bang\n sfx zap\n damage x\nbolttype_end\n"),
              2);
    const BoltType& a = At(0);
    // The word none means different things to the two sound keywords: -2 silences the hit, where
    // -1 would ask for the default hit sound, while a shoot sound of none is simply -1.
    EXPECT_EQ(a.hitSound, -2);
    EXPECT_EQ(a.shootSound, -1);
    // The sign of scaletime is dropped: -0.5 is kept as 0.5.
    EXPECT_FLOAT_EQ(a.scaleTime, 0.5f);
    EXPECT_FLOAT_EQ(a.nearRange, 4.0f);
    EXPECT_FLOAT_EQ(a.farRange, 9.0f);
    // 90 degrees is a quarter of 65536, so 16384; 45 degrees is 8192. The order of the lines in
    // the block does not matter.
    EXPECT_EQ(a.angles[1], 16384);
    EXPECT_EQ(a.angles[0], 8192);
    EXPECT_EQ(a.hitDebris[0], 1);
    EXPECT_EQ(a.hitDebris[1], 2);
    EXPECT_EQ(a.hitDebris[2], 3) << "a fourth debris line is ignored";
    EXPECT_EQ(a.movingDebris[0], 4);
    // The rate -3.7 loses its sign and its fraction and becomes 3. The third debris_moving line
    // finds both places taken and is ignored.
    EXPECT_EQ(a.movingDebrisRate[0], 3);
    EXPECT_EQ(a.movingDebris[1], 1);
    EXPECT_EQ(a.movingDebrisRate[1], 2);
    // 10 degrees is 10 * 65536 / 360 = 1820.4, cut to 1820.
    EXPECT_EQ(a.randomAngle, 1820);
    // Damage is kept in eight bits, so 260 wraps to 260 - 256 = 4.
    EXPECT_EQ(a.damage, 4);
    EXPECT_EQ(a.hint, -1);
    EXPECT_FLOAT_EQ(a.gravity, -9.8f);
    EXPECT_EQ(a.muzzleEffect, 1);
    EXPECT_FLOAT_EQ(a.muzzleEffectTime, gEffectScripts->scripts[1].time);
    EXPECT_EQ(a.hitEffect, -1);
    EXPECT_EQ(a.partHitEffect, -1) << "the game-wide load reads no particle definitions";
    // The unknown word "bogus" is stepped over without ending the list: freeze, two words later,
    // is still set. nodeflect and torpedo also work as keywords on lines of their own.
    EXPECT_EQ(a.flags, kBoltNoSteal | kBoltFreeze | kBoltNoDeflect);
    EXPECT_EQ(a.flags2, kBolt2Homing | kBolt2Torpedo);
    const BoltType& b = At(1);
    EXPECT_EQ(b.hitSound, 11);
    EXPECT_EQ(b.shootSound, 10);
    EXPECT_EQ(b.damage, 0) << "a number word without digits reads 0";
    EffectScript_Release();
}

// The game's own look-ups find the hit, trail and muzzle effects among the
// loaded placed effects by name (any case), the muzzle time being that
// effect's length; a name not loaded gives none.
TEST_F(BoltTypesTest, TheEffectNamesAreFoundAmongTheLoadedPlacedEffects)
{
    EffectScript_Init(false);
    ASSERT_NE(gEffectScripts, nullptr);
    std::string vfx = "Begin Sparkle\nWaitUntil 0.25\nEnd\nBegin Trail\nWaitUntil 0.75\nEnd\n";
    EffectScriptTest_LoadText(vfx);
    ASSERT_EQ(EffectScript_Find("Trail"), 1);

    // Type b asks for "Smoke", which is in the fixture's effect-name list but is not a loaded
    // script. Its hit effect stays -1, so the vfx keywords do not look in the list the debris
    // keywords use.
    ASSERT_EQ(Read("bolttype_start\n name a\n vfx_hit sparkle\n vfx_bolt Trail\n vfx_muzzle Trail\nbolttype_end\n"
                   "bolttype_start\n name b\n vfx_hit Smoke\nbolttype_end\n"),
              2);
    EXPECT_EQ(At(0).hitEffect, 0);
    EXPECT_EQ(At(0).trailEffect, 1);
    EXPECT_EQ(At(0).muzzleEffect, 1);
    // The muzzle time is copied from the script during the read, here from "Trail" at index 1.
    EXPECT_FLOAT_EQ(At(0).muzzleEffectTime, gEffectScripts->scripts[1].time);
    EXPECT_EQ(At(1).hitEffect, -1);
    EffectScript_Release();
}

TEST_F(BoltTypesTest, ObjectKeywordsFillTheReflectionsOnlyWhenFound)
{
    // The shared-objects scene is the permanent things scene; "level" the level's own.
    MemoryScene shared({"m", "r", "g", "q"});
    MemoryScene level({"s"});
    RyGScene* const savedThings = gThingsScene;
    // The fixture does not save this pointer, so the test swaps it and puts it back itself.
    gThingsScene = &shared.scene;
    WorldInfo world;
    world.levelScene = &level.scene;
    // A scene line governs the object lines after it. "s" is found in the level's scene, and the
    // unknown word "nowhere" then turns the search back to the shared one, where "q" is found.
    ASSERT_EQ(Read("bolttype_start\n name a\n obj m\n ref_obj r\n glow_obj g\n glow_obj missing\n"
                   " scene level\n shadow_obj s\n scene nowhere\n ref_glow_obj q\nbolttype_end\n",
                   &world),
              1);
    const BoltType& a = At(0);
    EXPECT_EQ(a.model.special, shared.Special("m"));
    EXPECT_EQ(a.reflectionModel.special, shared.Special("r"));
    EXPECT_EQ(a.glowModel.special, shared.Special("g")) << "a name not in the scene keeps what was found";
    EXPECT_EQ(a.reflectionGlowModel.special, shared.Special("q"));
    EXPECT_EQ(a.reflectionGlowModel.scene, &shared.scene) << "an unknown scene word keeps the shared scene";
    EXPECT_EQ(a.shadowModel.scene, &level.scene);
    EXPECT_EQ(a.shadowModel.special, level.Special("s"));
    gThingsScene = savedThings;
}

TEST_F(BoltTypesTest, BadInputKeepsOnlyWholeBlocksUpToSixtyFour)
{
    // Lines before the first bolttype_start belong to no block and are ignored, the stray end
    // included. Of the 70 whole blocks that follow, t0 to t63 fill the table and t64 to t69 are
    // left out.
    std::string text = "name outside\nspeed 99\nbolttype_end\n";
    for (int i = 0; i < 70; ++i)
        text += "bolttype_start\nname t" + std::to_string(i) + "\nbolttype_end\n";
    text += "bolttype_start\nname open\n";
    ASSERT_EQ(Read(text), 64);
    EXPECT_STREQ(At(63).name, "t63");
    EXPECT_EQ(BoltType_FindByName("t64", nullptr), -1);
    EXPECT_EQ(BoltType_FindByName("open", nullptr), -1);
    EXPECT_EQ(BoltType_FindByName("outside", nullptr), -1);

    // A dropped block's record is reused: 64 kept of 65.
    std::string dropped = "bolttype_start\nbolttype_end\n";
    // 65 blocks with a nameless one in front: it does not use up a place, so u0 to u63 fit and u63
    // is the last record.
    for (int i = 0; i < 64; ++i)
        dropped += "bolttype_start\nname u" + std::to_string(i) + "\nbolttype_end\n";
    EXPECT_EQ(Read(dropped), 64);
    EXPECT_STREQ(At(63).name, "u63");
    EXPECT_EQ(Read(""), 0);

    // Numbers beyond any field's range are cut, never undefined.
    ASSERT_EQ(Read("bolttype_start\nname big\nTargetDeg_Far 99999999999999999999\nrand_angle -99999999999999\n"
                   "debris_moving spark 999999999999\nbolttype_end\n"),
              1);
    // Sixteen-bit fields stop at 0xFFFF, and the 32-bit angle stops at the lowest value it can
    // hold.
    EXPECT_EQ(At(0).angles[2], 0xFFFF);
    EXPECT_EQ(At(0).randomAngle, INT32_MIN);
    EXPECT_EQ(At(0).movingDebrisRate[0], 0xFFFF);
}

TEST_F(BoltTypesTest, LevelTypesTakeThePlaceOfGameTypesOfTheSameName)
{
    ASSERT_EQ(Read("bolttype_start\nname fire\nbolttype_end\nbolttype_start\nname ice\nbolttype_end\n"
                   "bolttype_start\nname Fire\nbolttype_end\n"),
              3);
    EXPECT_EQ(BoltType_FindByName("fire", nullptr), 2) << "the later game-wide type wins";
    std::vector<BoltType> levelTypes(kLevelBoltTypes);
    // An empty name marks an unused level record. The default record is named "null", so without
    // this all 64 would answer to that name.
    for (BoltType& t : levelTypes)
        t.name[0] = 0;
    RyStrNCpy(levelTypes[3].name, "ice", kBoltTypeNameSize);
    RyStrNCpy(levelTypes[7].name, "ICE", kBoltTypeNameSize);
    WorldInfo world;
    world.boltTypes = levelTypes.data();
    // Level ids follow the game-wide ones: the count 3 plus record 7 gives 10. Records 3 and 7
    // both match, and the later one wins, as it does among the game-wide types.
    EXPECT_EQ(BoltType_FindByName("ice", &world), 3 + 7);
    EXPECT_EQ(BoltType_FindByName("ice", nullptr), 1);
    EXPECT_EQ(BoltType_FindRecordByName("ice", &world), &levelTypes[7]);
    EXPECT_EQ(BoltType_Get(3 + 7, &world), &levelTypes[7]);
    EXPECT_EQ(BoltType_Get(3 + 7, nullptr), nullptr);
    // 3 + 64 = 67 is the first id past the level's records.
    EXPECT_EQ(BoltType_Get(3 + 64, &world), nullptr);
    EXPECT_EQ(BoltType_Get(-1, &world), nullptr);

    static uint16_t iceId = 0, missingId = 0;
    static int32_t hits = 0;
    // An entry with an empty name and no id variable must be stepped over; only a null name ends
    // the table, so "missing" after it is still handled.
    static const BoltTypeLink links[] = {
        {"ice", &iceId, {nullptr, nullptr, nullptr, nullptr, nullptr, [](CharacterInstance*, Bolt*) { ++hits; }}},
        {"", nullptr, {}},
        {"missing", &missingId, {}},
        {nullptr, nullptr, {}},
    };
    table.links = links;
    // Two character definitions of the character list, as their files set them.
    CharacterParams params[2];
    params[0].boltType[0] = params[0].boltType[1] = 1; // "ice"
    params[1].boltType[0] = params[1].boltType[1] = 0; // "fire" (index 0, a record the level does not rename)
    params[1].torpedoType[0] = params[1].torpedoType[1] = 2;
    CharListEntry entries[2] = {};
    entries[0].params = &params[0];
    entries[1].params = &params[1];
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = entries;
    gCharListCount = 2;
    // A marker value, so that the 0xFFFF below can only have been written by the pass.
    missingId = 77;

    BoltTypes_LinkLevel(&world);
    EXPECT_EQ(iceId, 10);
    EXPECT_EQ(missingId, 0xFFFF) << "an entry without a type reads none";
    EXPECT_NE(levelTypes[7].callbacks.characterHit, nullptr);
    // Loaded id 1 is "ice" in the game-wide table, and that name now finds the level's record at
    // id 10.
    EXPECT_EQ(params[0].boltType[1], 10);
    EXPECT_EQ(params[0].boltType[0], 1) << "the loaded id stays";
    EXPECT_EQ(params[0].torpedoType[1], -1);
    EXPECT_EQ(params[1].boltType[1], 2) << "searched by name: the later game-wide fire";
    EXPECT_EQ(params[1].torpedoType[1], 2);

    // With no level the same pass searches the game-wide records alone, so "ice" goes back from 10
    // to 1.
    BoltTypes_LinkLevel(nullptr);
    EXPECT_EQ(iceId, 1);
    EXPECT_EQ(params[0].boltType[1], 1) << "without a level the loaded ids stand";
    gCharList = savedList;
    gCharListCount = savedCount;
    // The second pass has installed the callback in the game-wide record too; the first put it in
    // the level's.
    EXPECT_NE(At(1).callbacks.characterHit, nullptr);
}

TEST_F(BoltTypesTest, TorpedoTypesTakeTheGameDefaultsOnlyInTheirEmptyCallbacks)
{
    ASSERT_EQ(Read("bolttype_start\nname torp\nflags torpedo\nbolttype_end\n"
                   "bolttype_start\nname plain\nbolttype_end\n"),
              2);
    // A lambda without captures turns into a plain function pointer; it is static so that the
    // static table below can hold it.
    static void (*const own)(Bolt*) = [](Bolt*) {};
    static const BoltTypeLink links[] = {
        {"torp", nullptr, {own, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"plain", nullptr, {}},
        {nullptr, nullptr, {}},
    };
    table.links = links;
    BoltTypes_LinkLevel(nullptr);
    const BoltTypeCallbacks* game = Game_TorpedoDefaults();
    ASSERT_NE(game, nullptr);
    // The callback given by the link entry stays; the torpedo defaults go only where the entry
    // left null. The other checks compare with the defaults themselves and so hold whatever those
    // contain.
    EXPECT_EQ(At(0).callbacks.launch, own);
    // The game adds no torpedo behaviour of its own: its defaults are empty.
    EXPECT_EQ(At(0).callbacks.frame, game->frame);
    EXPECT_EQ(At(0).callbacks.spare, game->spare);
    EXPECT_EQ(At(0).callbacks.end, game->end);
    // "plain" lacks the torpedo flag and gets no defaults.
    EXPECT_EQ(At(1).callbacks.frame, nullptr);
}

TEST_F(BoltTypesTest, CollectSoundsAddsEachShootSoundOnce)
{
    // Types a and c share sample 10, b has 11, and d has no shoot sound, so it adds nothing. Among
    // the level's records one brings the new sample 30 and one repeats 10, which leaves 10, 11, 30
    // in order of first use.
    ASSERT_EQ(Read("bolttype_start\nname a\nsfx zap\nbolttype_end\nbolttype_start\nname b\nsfx bang\nbolttype_end\n"
                   "bolttype_start\nname c\nsfx zap\nbolttype_end\nbolttype_start\nname d\nbolttype_end\n"),
              4);
    std::vector<BoltType> levelTypes(kLevelBoltTypes);
    levelTypes[5].shootSound = 30;
    levelTypes[6].shootSound = 10;
    WorldInfo world;
    world.boltTypes = levelTypes.data();
    int32_t list[4] = {};
    int32_t count = 0;
    BoltTypes_CollectSounds(&world, list, &count, 4);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0], 10);
    EXPECT_EQ(list[1], 11);
    EXPECT_EQ(list[2], 30);
    // A list with room for one takes the first sound and stops without writing past its capacity.
    count = 0;
    BoltTypes_CollectSounds(&world, list, &count, 1);
    EXPECT_EQ(count, 1);
}

// The file read through the engine's file layer and parser at the permanent load.
TEST_F(BoltTypesTest, LoadReadsStuffBoltTypesAndAllocatesThePool)
{
    ry::test::FileLayerRoot root;
    root.Write("Stuff\\BoltTypes.txt", "; the game's bolts\nbolttype_start\nname spell\nspeed 12\nsfx fizz\n"
                                       "bolttype_end\nbolttype_start\nname web\nduration 0.5\nbolttype_end\n");
    // Cleared first, so that the check for a non-null pool below shows that the load itself
    // allocated it.
    gBolts = nullptr;
    gBoltHooks = BoltHooks{};
    static uint16_t webId = 0;
    static const BoltTypeLink links[] = {{"web", &webId, {}}, {nullptr, nullptr, {}}};
    table.links = links;
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    BoltTypes_Load("BoltTypes.txt", &table, &cursor, &end);
    EXPECT_EQ(gBoltTypeTable, &table);
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(BoltType_Get(0, nullptr)->speed, 12.0f);
    EXPECT_EQ(BoltType_Get(0, nullptr)->shootSound, 12);
    EXPECT_EQ(BoltType_Get(1, nullptr)->duration, 0.5f);
    // No call to the link pass is made here: the load has run it.
    EXPECT_EQ(webId, 1);
    ASSERT_NE(gBolts, nullptr);
    // The slots come out of the caller's region, like the records.
    EXPECT_GE(reinterpret_cast<uint8_t*>(gBolts), region.data());
    for (int32_t i = 0; i < kBoltSlots; ++i)
        EXPECT_EQ(gBolts[i].state, 0u);

    // A missing file loads nothing; the link pass still runs.
    webId = 5;
    // The cursor goes back to the front, so the second load reuses the memory of the first.
    cursor = region.data();
    BoltTypes_Load("Missing.txt", &table, &cursor, &end);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(webId, 0xFFFF) << "no type of that name: its id reads none";
}

} // namespace

TEST_F(BoltTypesTest, EntriesSharingAnIdVariableKeepTheIdOfTheTypeFound)
{
    ASSERT_EQ(Read("bolttype_start\nname hot\nbolttype_end\nbolttype_start\nname cold\nbolttype_end\n"), 2);
    static uint16_t shared = 0;
    // Two names fill one variable. The pass must not let the entry that finds nothing overwrite
    // the id of the one that did, whichever comes later.
    static const BoltTypeLink links[] = {
        {"hot", &shared, {}},
        {"hot_twin", &shared, {}},
        {nullptr, nullptr, {}},
    };
    table.links = links;
    BoltTypes_LinkLevel(nullptr);
    EXPECT_EQ(shared, 0) << "the twin has no type and leaves the id alone";
    // Blanking the name takes the type out of the search while its record stays in place.
    table.records[0].name[0] = 0;
    BoltTypes_LinkLevel(nullptr);
    EXPECT_EQ(shared, 0xFFFF) << "neither found: none, not the earlier id";
}

TEST_F(BoltTypesTest, TheGamesTableBindsItsSpellAndHazardTypes)
{
    // The game's own id variables are program-wide and the fixture does not save them, so they are
    // copied out here and back at the end.
    uint16_t saved[kGameBoltLinks];
    std::copy(std::begin(gGameBoltLinkIds), std::end(gGameBoltLinkIds), saved);
    // "other" takes id 0, so each id checked below differs from a variable that is merely zero.
    ASSERT_EQ(Read("bolttype_start\nname other\nbolttype_end\nbolttype_start\nname Spell_Transform\nbolttype_end\n"
                   "bolttype_start\nname fireball\nbolttype_end\nbolttype_start\nname web\nbolttype_end\n"),
              4);
    table.links = Game_BoltTypeLinks();
    BoltTypes_LinkLevel(nullptr);
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkTransform], 1);
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkFire], 2) << "the third fire form fills the fire id";
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkWeb], 3);
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkCrossbow], 0xFFFF);
    EXPECT_EQ(At(1).callbacks.characterHit, Character_OnSpellHit);
    EXPECT_EQ(At(3).callbacks.characterHit, Character_OnSpellHit);
    // A link may fill an id without installing a callback: "fireball" gets its id and keeps a null
    // character hit.
    EXPECT_EQ(At(2).callbacks.characterHit, nullptr);
    EXPECT_EQ(At(0).callbacks.characterHit, nullptr) << "a type the game does not name keeps its callbacks";
    std::copy(std::begin(saved), std::end(saved), gGameBoltLinkIds);
}
