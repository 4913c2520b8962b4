/*
 * Tests the game sound table with files written to a temporary folder and a few named samples,
 * then the audio options, and last the path from file to started voice on the sound player.
 * Expected values are sample indices, which follow from the order of the names in the sample
 * table. The code under test keeps its state in globals, so fixtures and plain tests save what
 * they change and put it back. Tests that call Load may do so several times, each load replacing
 * the last.
 */
#include "game/sound/GameSfx.h"

#include "game/sound/GameSounds.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "audio\sfx.txt" in a temporary data root over a sample table of three
// named samples (indices 0, 1, 2).
class GameSfxTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyMemInit();
        sound_ = ry::test::SampleTableOf({"JumpA", "LandB", "Wet"});
        saved_ = gSoundSystem;
        gSoundSystem = sound_.get();
        // Loading a table also sets the framework's menu sounds, so the menu state has to be saved
        // along with the sound system.
        savedMenu_ = gMenuInput;
    }
    void TearDown() override
    {
        gSoundSystem = saved_;
        gMenuInput = savedMenu_;
        // The table still holds indices into this test's samples; clearing it keeps them from
        // reaching the next test, which has its own.
        GameSfx_InitTable();
        gCharSoundNames = nullptr;
    }
    // Writes the same file again and loads it. The load clears the table first, so lines from an
    // earlier call in the same test no longer count.
    void Load(const std::string& text)
    {
        root_.Write("audio\\sfx.txt", text);
        GameSfx_LoadTable("audio\\sfx.txt");
    }
    ry::test::FileLayerRoot root_;
    std::unique_ptr<SoundInterface> sound_;
    SoundInterface* saved_ = nullptr;
    MenuInputState savedMenu_;
};

TEST_F(GameSfxTable, TheJumpAndLandingSamplesFillTheirFamilies)
{
    // Only id 0 is bound, to sample 0. Ids 1 to 6 copy it, while the landings have no plain sample
    // to copy and stay at -1.
    Load("char_sfx jump_normal JumpA\n");
    for (int32_t id = 0; id <= 6; ++id)
        EXPECT_EQ(GameSfx_GetSoundId(id), 0) << id;
    for (int32_t id = 7; id <= 14; ++id)
        EXPECT_EQ(GameSfx_GetSoundId(id), -1) << id;

    // A family member with its own sample keeps it.
    Load("CHAR_SFX Jump_Normal JumpA\nchar_sfx jump_magic_normal Wet\nchar_sfx land_normal LandB\n");
    // The first line above mixes upper and lower case and must still match. "jump_magic_normal"
    // fills id 2, which keeps sample 2, while id 3 falls back to sample 0.
    EXPECT_EQ(GameSfx_GetSoundId(0), 0);
    EXPECT_EQ(GameSfx_GetSoundId(2), 2);
    EXPECT_EQ(GameSfx_GetSoundId(3), 0);
    for (int32_t id = 7; id <= 14; ++id)
        EXPECT_EQ(GameSfx_GetSoundId(id), 1) << id;
}

TEST_F(GameSfxTable, OneNameFillsEveryIdItNamesAndUnknownsGiveNone)
{
    Load("char_sfx splash Wet\n"
         "char_sfx die_vehicle LandB\n"
         "char_sfx no_such_sound Wet\n"
         "char_sfx explode NoSuchSample\n"
         "char_sfx menu_move JumpA\nchar_sfx menu_back Wet ; comment\n");
    // One line is enough for all four ids, as the name has four rows in the table.
    for (int32_t id = 100; id <= 103; ++id)
        EXPECT_EQ(GameSfx_GetSoundId(id), 2) << id;
    for (int32_t id = 39; id <= 41; ++id)
        EXPECT_EQ(GameSfx_GetSoundId(id), 1) << id;
    // The sound name is known but its sample is not, so the id is left without one.
    EXPECT_EQ(GameSfx_GetSoundId(137), -1);
    // 301 is the first id past the table, and -1 the last before it.
    EXPECT_EQ(GameSfx_GetSoundId(301), -1);
    EXPECT_EQ(GameSfx_GetSoundId(-1), -1);
    // The menu sounds go to the framework's menu input: move, select, back, no entry.
    EXPECT_EQ(gMenuInput.cursorSound, 0);
    // The file has no "menu_select" line, so the slot gets -1 while its neighbours are set.
    EXPECT_EQ(gMenuInput.sounds[0], -1);
    EXPECT_EQ(gMenuInput.sounds[1], 2);
    EXPECT_EQ(gMenuInput.sounds[2], -1);
}

TEST_F(GameSfxTable, NumberedLinesNameTheCharacterSounds)
{
    // Covers both ends of the range, 0 and 31, a quoted name with a space, the numbers just
    // outside on each side, a number without a name and a word that only begins with a digit.
    Load("0 Step\n31 \"Hero Shout\"\n32 TooFar\n-1 Before\n5\n3x Odd\n");
    ASSERT_NE(gCharSoundNames, nullptr);
    EXPECT_STREQ(gCharSoundNames[0], "Step");
    EXPECT_STREQ(gCharSoundNames[31], "Hero Shout");
    EXPECT_EQ(gCharSoundNames[5], nullptr);
    EXPECT_EQ(gCharSoundNames[3], nullptr);
    for (int32_t i = 1; i < 31; ++i)
        EXPECT_EQ(gCharSoundNames[i], nullptr) << i;

    // A name longer than its buffer is cut, not run past.
    Load("7 " + std::string(400, 'n') + "\n");
    // Of the 400 characters 255 remain, which leaves one byte of the buffer for the terminator.
    EXPECT_EQ(std::string(gCharSoundNames[7]).size(), size_t(kCharSoundNameBytes - 1));
}

TEST_F(GameSfxTable, AMissingFileLeavesEveryIdWithoutASample)
{
    // This file is never written, so the open fails and the load goes on with an empty table.
    GameSfx_LoadTable("audio\\none.txt");
    for (int32_t id = 0; id < kGameSfxIdCount; ++id)
        ASSERT_EQ(GameSfx_GetSoundId(id), -1) << id;
    // The menu sounds are set even without a file, so none from an earlier table stays in use.
    EXPECT_EQ(gMenuInput.cursorSound, -1);
    // Nothing to play: the calls return without a sample.
    GameSfx_Play(0, nullptr, 0);
    // Past the table, where the call above used a valid id with no sample; the two are stopped by
    // different checks.
    GameSfx_Play(301, nullptr, 0);
    GameSfx_PlayVolume(5, nullptr, 0.5f);
}

TEST_F(GameSfxTable, ATableNotYetReadGivesNoIdASample)
{
    // The leading :: is needed because the fixture has the same name and would hide the table
    // struct here.
    const ::GameSfxTable fresh;
    for (int32_t id = 0; id < kGameSfxIdCount; ++id)
        ASSERT_EQ(fresh.samples[id], -1) << id;
    // The game's own table before any file: the explosion plays nothing, not the first sample.
    gGameSfx = ::GameSfxTable{};
    EXPECT_EQ(GameSfx_GetSoundId(140), -1);
}

TEST_F(GameSfxTable, PreloadListsTakeEachSampleOnceUpToTheirMaximum)
{
    Load("char_sfx jump_normal JumpA\nchar_sfx splash Wet\n");
    // -7 is a value none of the calls add, so a slot that was wrongly left unwritten shows up.
    int32_t list[3] = {-7, -7, -7};
    int32_t count = 0;
    List_AddUniqueGameSfx(0, list, &count, 3);
    List_AddUniqueGameSfx(4, list, &count, 3);   // the same sample by default
    List_AddUniqueGameSfx(137, list, &count, 3); // no sample
    List_AddUniqueGameSfx(301, list, &count, 3);
    List_AddUniqueSample("LandB", list, &count, 3);
    List_AddUniqueSample("NoSuchSample", list, &count, 3);
    // Id 100 gives sample 2, which takes the last free slot after samples 0 and 1.
    List_AddUniqueGameSfx(100, list, &count, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 1);
    EXPECT_EQ(list[2], 2);
    // 9 is not in the list yet, so only the maximum can keep it out.
    List_AddUnique(9, list, &count, 3); // full
    EXPECT_EQ(count, 3);
}

TEST_F(GameSfxTable, TheWaterSplashTakesTheTablesSplashSample)
{
    const GameSoundSlot saved = gSplashSound;
    // Sample 7 is not among the three in the table, so finding it later proves that the load left
    // the slot alone.
    gSplashSound = GameSoundSlot{7, 0.25f};
    Load("char_sfx explode Wet\n"); // no splash: the looked-up one stays
    EXPECT_EQ(gSplashSound.sample, 7);
    Load("char_sfx physics_water_splash Wet\n");
    EXPECT_EQ(gSplashSound.sample, 2);
    // The table's sample comes with full volume; the 0.25 set above does not survive.
    EXPECT_FLOAT_EQ(gSplashSound.volume, 1.0f);
    gSplashSound = saved;
}

TEST_F(GameSfxTable, TheLevelSoundListCountsEachSampleOnce)
{
    LevelSfxList list;
    LevelSfxList_Clear(&list);
    const float at[3] = {1, 2, 3};
    // The first call makes the entry with one use and the next 254 bring it to 255; the remaining
    // 45 must not wrap it.
    for (int i = 0; i < 300; ++i)
        LevelSfxList_Add(&list, at, nullptr, 1);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].uses, 255);
    EXPECT_FLOAT_EQ(list.entries[0].position[2], 3.0f);
    LevelSfxList_Add(&list, nullptr, "Wet", -1); // by name, at the origin
    LevelSfxList_Add(&list, nullptr, "NoSuchSample", -1);
    // With neither a name nor an index there is nothing to look up, so no entry is added.
    LevelSfxList_Add(&list, nullptr, nullptr, -1);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[1].sample, 2);
    EXPECT_EQ(list.entries[1].uses, 1);
    EXPECT_FLOAT_EQ(list.entries[1].position[0], 0.0f);
    // Full at 64 entries.
    for (int32_t sample = 100; sample < 200; ++sample)
        LevelSfxList_Add(&list, nullptr, nullptr, sample);
    EXPECT_EQ(list.count, kLevelSfxEntries);
    // Two entries were taken before the loop, so the 62 left go to samples 100 to 161 and the rest
    // are refused.
    EXPECT_EQ(list.entries[kLevelSfxEntries - 1].sample, 161);
    LevelSfxList_Clear(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries[5].sample, kLevelSfxFree);
}

TEST(GameSfxNames, EveryIdHasANameAndNoRowPassesTheTable)
{
    // Checks the table from both sides: no row may index past the samples array, and every id
    // needs a row, since an id without one could not be bound from the file.
    bool named[kGameSfxIdCount] = {};
    for (const GameSfxName* row = kGameSfxNames; row->name; ++row) {
        ASSERT_GE(row->id, 0) << row->name;
        ASSERT_LT(row->id, kGameSfxIdCount) << row->name;
        named[row->id] = true;
    }
    for (int32_t id = 0; id < kGameSfxIdCount; ++id)
        EXPECT_TRUE(named[id]) << id;
}

} // namespace

#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/sound/AudioOptions.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/rysound3/rysound3d.h"

namespace {

// The options record as the save data holds it: four bytes after the first word.
TEST(AudioOptions, TheSaveDataOptionsSetTheEffectsAndLevelMusicVolumes)
{
    RyMemInit();
    auto sound = ry::test::SampleTableOf({"A"});
    SoundInterface* const savedSound = gSoundSystem;
    WorldInfo* const savedWorld = gCurrentWorld;
    LevelRecord* const savedTitles = gTitlesLevel;
    gSoundSystem = sound.get();

    uint8_t options[24] = {};
    options[kAudioOptionsOffset + 0] = 5;
    options[kAudioOptionsOffset + 1] = 4;
    options[kAudioOptionsOffset + 2] = 20; // past 10: full
    options[kAudioOptionsOffset + 3] = 0;
    gCurrentWorld = nullptr;
    GameSfx_ApplyOptions(options);
    // Volumes are stored in tenths, so 5 becomes 0.5.
    EXPECT_FLOAT_EQ(sound->effectsVolume, 0.5f);
    // Views the record in place, so the later writes to the option bytes are seen through this
    // pointer too.
    const AudioOptions* audio = reinterpret_cast<const AudioOptions*>(options + kAudioOptionsOffset);
    EXPECT_FLOAT_EQ(Audio_ApplyMusicVolume(audio), 1.0f); // no level

    LevelRecord titles, other;
    WorldInfo world;
    gTitlesLevel = &titles;
    gCurrentWorld = &world;
    world.level = &other;
    // The level music byte is 0 here, yet on a level other than the titles the music volume still
    // applies: 4 gives 0.4.
    EXPECT_FLOAT_EQ(Audio_ApplyMusicVolume(audio), 0.4f);
    world.level = &titles;
    EXPECT_FLOAT_EQ(Audio_ApplyMusicVolume(audio), 0.0f); // level music off on the titles
    options[kAudioOptionsOffset + 3] = 1;
    EXPECT_FLOAT_EQ(Audio_ApplyMusicVolume(audio), 0.4f);
    // Both calls must accept a null record.
    GameSfx_ApplyOptions(nullptr);
    Audio_ApplyOptionsVolumes(nullptr);

    // A resume applies the options the save data holds; none stored changes nothing.
    uint8_t* const savedOptions = gSaveData.options;
    gSaveData.options = options;
    options[kAudioOptionsOffset + 0] = 8;
    Audio_ApplyStoredOptions();
    EXPECT_FLOAT_EQ(sound->effectsVolume, 0.8f);
    gSaveData.options = nullptr;
    // Changing the byte makes the next check meaningful: had the old record still been applied,
    // the volume would drop to 0.2.
    options[kAudioOptionsOffset + 0] = 2;
    Audio_ApplyStoredOptions();
    EXPECT_FLOAT_EQ(sound->effectsVolume, 0.8f);
    gSaveData.options = savedOptions;

    // The globals point at locals of this test, so they are restored before those go out of scope.
    gSoundSystem = savedSound;
    gCurrentWorld = savedWorld;
    gTitlesLevel = savedTitles;
}

// Each frame the options are applied as stored, and the default 3-D distances follow the rule.
TEST(AudioOptions, TheFrameUpdateKeepsTheStoredVolumesAndSetsTheDistances)
{
    RyMemInit();
    auto sound = ry::test::SampleTableOf({"A"});
    SoundInterface* const savedSound = gSoundSystem;
    const AudioDistanceRules savedRules = gAudioDistanceRules;
    const float savedNear = rySound3DNear, savedFar = rySound3DFar;
    gSoundSystem = sound.get();
    uint8_t options[24] = {};
    options[kAudioOptionsOffset + 0] = 3; // effects
    options[kAudioOptionsOffset + 1] = 6; // music
    options[kAudioOptionsOffset + 2] = 10;
    WorldInfo world;
    struct Case {
        int32_t wide;
        float nearDist, farDist;
    } cases[] = {{0, 2.0f, 15.0f}, {1, 10.0f, 80.0f}};
    for (const Case& c : cases) {
        // 7 and 9 match neither case, so the checks pass only if the update writes both distances.
        rySound3DNear = 7.0f;
        rySound3DFar = 9.0f;
        gAudioDistanceRules.wide = c.wide;
        // Back to full volume in each round, so 0.3 has to be applied again and can't be left over
        // from the first.
        sound->effectsVolume = 1.0f;
        Audio_UpdateOptions(&world, options);
        EXPECT_FLOAT_EQ(rySound3DNear, c.nearDist) << c.wide;
        EXPECT_FLOAT_EQ(rySound3DFar, c.farDist) << c.wide;
        EXPECT_FLOAT_EQ(sound->effectsVolume, 0.3f);
        EXPECT_EQ(options[kAudioOptionsOffset + 0], 3) << "the player's settings stay";
        EXPECT_EQ(options[kAudioOptionsOffset + 1], 6);
    }
    Audio_UpdateOptions(nullptr, nullptr); // nothing stored: only the distances
    gAudioDistanceRules = savedRules;
    rySound3DNear = savedNear;
    rySound3DFar = savedFar;
    gSoundSystem = savedSound;
}

} // namespace

namespace {

// The whole path on the real sound thing: "audio\audio.cfg" read by the sound
// thing's loader, "audio\sfx.txt" by the table, and game sound ids starting
// voices of their samples; the framework's menu sounds are those of ids 68-71.
class GameSfxEndToEnd : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because sound_ is used right after it.
        SoundPlayerTest::SetUp();
        saved_ = gSoundSystem;
        gSoundSystem = sound_.get();
        savedMenu_ = gMenuInput;
    }
    void TearDown() override
    {
        GameSfx_InitTable();
        gMenuInput = savedMenu_;
        // Restored before the base class takes the player down, so the global no longer points at
        // it by then.
        gSoundSystem = saved_;
        SoundPlayerTest::TearDown();
    }
    // Lists the samples of the busy voices in slot order, so the comparison below expects the
    // first sound started in the lower slot.
    std::vector<int32_t> Started() const
    {
        std::vector<int32_t> out;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                out.push_back(slot.object->sampleAsked);
        return out;
    }
    SoundInterface* saved_ = nullptr;
    MenuInputState savedMenu_;
};

TEST_F(GameSfxEndToEnd, GameIdsPlayTheSamplesTheirFilesNameAndTheMenuTakesIds68To71)
{
    root_.Write("audio\\sfx.txt", "char_sfx jump_normal hit\nchar_sfx splash far\nchar_sfx menu_move flat\n"
                                  "char_sfx menu_select wobble\nchar_sfx menu_back twelve\nchar_sfx menu_noentry hit\n");
    GameSfx_LoadTable("audio\\sfx.txt");
    const int32_t hit = Sfx_FindSampleIndex(sound_.get(), "hit");
    const int32_t far = Sfx_FindSampleIndex(sound_.get(), "far");
    ASSERT_GE(hit, 0);
    ASSERT_GE(far, 0);
    // Id 3 has no line in the file; it gets "hit" from "jump_normal" through the family default.
    EXPECT_EQ(GameSfx_GetSoundId(3), hit) << "a jump of the family";
    EXPECT_EQ(GameSfx_GetSoundId(101), far);

    const float at[3] = {1.0f, 0.0f, 2.0f};
    GameSfx_Play(3, at, 0);
    GameSfx_Play(101, at, 0);
    GameSfx_Play(301, at, 0); // past the table: nothing
    // Exactly two voices, which also shows that id 301 started none.
    EXPECT_EQ(Started(), (std::vector<int32_t>{hit, far}));

    EXPECT_EQ(gMenuInput.cursorSound, Sfx_FindSampleIndex(sound_.get(), "flat"));
    EXPECT_EQ(gMenuInput.sounds[0], Sfx_FindSampleIndex(sound_.get(), "wobble"));
    EXPECT_EQ(gMenuInput.sounds[1], Sfx_FindSampleIndex(sound_.get(), "twelve"));
    EXPECT_EQ(gMenuInput.sounds[2], hit);
}

} // namespace
