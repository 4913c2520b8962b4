// The start-up steps that set up the game-object system, the mini-kit table
// and the music look-up, and the level's ambient loop.

#include "game/actions/PotionEffects.h"
#include "game/actions/SwarmManager.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameMusic.h"
#include "game/app/GameRuleHooks.h"
#include "game/sound/LevelAmbient.h"
#include "game/basics/PermBuffer.h"
#include "game/app/KuboGame.h"
#include "game/app/DovanConfig.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Covers creation, the repeated call and the pool's limit. Exactly kCharacterPoolSize allocations
// succeed and the next one returns null, so a full pool is reported to the caller and does not
// grow.
TEST(GameObjectSystem, IsMadeOnceWithTheLevelsSixtyFourRecords)
{
    CharacterPool* const saved = gGameObjectSystem;
    // An existing system would be kept by GameObject_SysInit, so the pointer is cleared to make it
    // build a new one.
    gGameObjectSystem = nullptr;
    EXPECT_EQ(GameObject_IsSetUp(), 0);
    GameObject_SysInit();
    ASSERT_NE(gGameObjectSystem, nullptr);
    EXPECT_EQ(GameObject_IsSetUp(), 1);
    ASSERT_NE(gGameObjectSystem->instances, nullptr);
    CharacterPool* const first = gGameObjectSystem;
    GameObject_SysInit(); // set up already: the same system
    EXPECT_EQ(gGameObjectSystem, first);
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        ASSERT_NE(CharacterPool_Alloc(first), nullptr) << i;
    EXPECT_EQ(CharacterPool_Alloc(first), nullptr);
    // The test's own pool is destroyed before the saved pointer returns, so the global does not
    // end up on a dead pool.
    CharacterPool_Destroy(first);
    gGameObjectSystem = saved;
}

// The permanent buffer is the framework's arena: a local one stands in.
class PermArena {
public:
    // Swaps the shared cursor and end for the local buffer's bounds. The buffer is 16 bytes larger
    // than asked, so PermArena(64) really offers 80.
    explicit PermArena(size_t bytes) : bytes_(bytes + 16)
    {
        savedCursor_ = *PermBuffer_Cursor();
        savedEnd_ = *PermBuffer_End();
        *PermBuffer_Cursor() = bytes_.data();
        *PermBuffer_End() = bytes_.data() + bytes_.size();
    }
    // The body runs before bytes_ is destroyed, so the globals are back in place when the memory
    // goes. What was allocated from the arena dies with it.
    ~PermArena()
    {
        *PermBuffer_Cursor() = savedCursor_;
        *PermBuffer_End() = savedEnd_;
    }
    uint8_t* begin() { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
    uint8_t* savedCursor_ = nullptr;
    uint8_t* savedEnd_ = nullptr;
};

// Runs the table set-up once with ample room and once with too little, each in its own arena.
// Success gives one null pointer per listed character and moves the cursor past the table; failure
// gives a null table, a count of 0 and an unmoved cursor.
TEST(MiniKitTable, HoldsOneNullWordPerCharacterOrNothingWithoutRoom)
{
    const int32_t savedCount = gCharListCount;
    void** const savedTable = gDoraVavuTable;
    const int32_t savedKits = gDoraVavuCount;
    {
        PermArena arena(1024);
        gCharListCount = 40;
        DoraVavu_Init();
        ASSERT_NE(gDoraVavuTable, nullptr);
        EXPECT_EQ(gDoraVavuCount, 40);
        for (int32_t i = 0; i < 40; ++i)
            EXPECT_EQ(gDoraVavuTable[i], nullptr);
        // At least the table's end, not exactly, so the allocator may round the cursor up.
        EXPECT_GE(*PermBuffer_Cursor(), reinterpret_cast<uint8_t*>(gDoraVavuTable + 40));
    }
    {
        // With 8-byte pointers the table needs 40 * 8 = 320 bytes, and the arena has 80.
        PermArena arena(64); // 40 words do not fit
        uint8_t* const before = *PermBuffer_Cursor();
        // The table pointer and the count of 40 are still left from the first arena, so the null
        // and 0 below show that a failed set-up overwrites both.
        DoraVavu_Init();
        EXPECT_EQ(gDoraVavuTable, nullptr);
        EXPECT_EQ(gDoraVavuCount, 0);
        EXPECT_EQ(*PermBuffer_Cursor(), before);
        gCharListCount = 0; // no list: no table
        DoraVavu_Init();
        EXPECT_EQ(gDoraVavuTable, nullptr);
    }
    gCharListCount = savedCount;
    gDoraVavuTable = savedTable;
    gDoraVavuCount = savedKits;
}

// A track is found by kind and name together. The list's QUIET lines answer to kind 1 and its
// ACTION line to kind 2, so a.ogg is found under 1 but not under 2. A missing player, a null name
// or a wrong kind gives -1.
TEST(GameMusicFindTrack, LooksUpTheRegisteredPlayerByKindAndName)
{
    RyMusicPlayer* const saved = RyMusicCurrent;
    RyMusicCurrent = nullptr;
    EXPECT_EQ(GameMusic_FindTrack(1, "a.ogg"), -1); // no player
    std::vector<uint8_t> bytes(120000);
    uint8_t* cursor = bytes.data();
    RyMusicPlayer player;
    const std::string text = "ALBUM level\nQUIET a.ogg\nQUIET Level_Complete.ogg\nACTION b.ogg\n";
    ASSERT_EQ(RyMusicLoadListText(&player, text.data(), uint32_t(text.size()), &cursor, bytes.data() + bytes.size(),
                                  "ENG"),
              1);
    RyMusicCurrent = &player;
    // The upper-case name must give the same index as the spelling in the list, which shows that
    // case does not matter.
    EXPECT_EQ(GameMusic_FindTrack(1, "LEVEL_COMPLETE.ogg"), RyMusicFindTrack(&player, 1, "Level_Complete.ogg"));
    EXPECT_GE(GameMusic_FindTrack(1, "level_complete.ogg"), 0);
    EXPECT_EQ(GameMusic_FindTrack(2, "a.ogg"), -1); // another kind
    EXPECT_GE(GameMusic_FindTrack(2, "b.ogg"), 0);
    EXPECT_EQ(GameMusic_FindTrack(1, nullptr), -1);
    // The player and its buffer are locals, so the global has to leave them before the test
    // returns.
    RyMusicCurrent = saved;
}

// The ambient loop over the real sound thing and its voices.
class LevelAmbientTest : public ry::test::SoundPlayerTest {
protected:
    // The base set-up comes first because the steps below use its sound_, Index and Listen.
    // Clearing the rule and the cutscene flag means that nothing left by another test can silence
    // the loop.
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        savedSound_ = gSoundSystem;
        gSoundSystem = sound_.get();
        savedRule_ = gRuleSlots.ambientSoundAllowed;
        gRuleSlots.ambientSoundAllowed = nullptr;
        savedCutscene_ = gCutscenePlaying;
        gCutscenePlaying = 0;
        level_.ambientSound = uint16_t(Index("loop"));
        world_.level = &level_;
        Listen();
    }
    // Undoes the set-up in reverse: the globals let go of the test's sound system before the base
    // class tears it down.
    void TearDown() override
    {
        gSoundSystem = savedSound_;
        gRuleSlots.ambientSoundAllowed = savedRule_;
        gCutscenePlaying = savedCutscene_;
        SoundPlayerTest::TearDown();
    }
    LevelRecord level_;
    WorldInfo world_;
    SoundInterface* savedSound_ = nullptr;
    int32_t (*savedRule_)(WorldInfo*) = nullptr;
    uint8_t savedCutscene_ = 0;
};

// The voice number kept in the level record tells a running loop from a new one. Five more calls
// must leave that number unchanged and one voice busy; a restart would show as a new number or a
// second voice.
TEST_F(LevelAmbientTest, APlayingLoopIsRefreshedNotStartedAgain)
{
    Level_PlayAmbientSfx(&world_, 0);
    const uint32_t voice = level_.ambientVoice;
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(Busy(), 1);
    for (int i = 0; i < 5; ++i)
        Level_PlayAmbientSfx(&world_, 0);
    EXPECT_EQ(level_.ambientVoice, voice);
    EXPECT_EQ(Busy(), 1);
}

// Each reason for silence is tried alone: the previous one is lifted before the next is set, so a
// voice of 0 can be put down to a single cause. A null world and a world without a level must be
// harmless too.
TEST_F(LevelAmbientTest, PauseCutscenesTheRuleAndAMissingSampleKeepItSilent)
{
    Level_PlayAmbientSfx(&world_, 1);
    EXPECT_EQ(level_.ambientVoice, 0u);
    gCutscenePlaying = 1;
    Level_PlayAmbientSfx(&world_, 0);
    EXPECT_EQ(level_.ambientVoice, 0u);
    gCutscenePlaying = 0;
    gRuleSlots.ambientSoundAllowed = [](WorldInfo*) { return 0; };
    Level_PlayAmbientSfx(&world_, 0);
    EXPECT_EQ(level_.ambientVoice, 0u);
    gRuleSlots.ambientSoundAllowed = [](WorldInfo*) { return 1; };
    level_.ambientSound = 0xFFFF;
    Level_PlayAmbientSfx(&world_, 0);
    EXPECT_EQ(level_.ambientVoice, 0u);
    Level_PlayAmbientSfx(nullptr, 0);
    WorldInfo noLevel;
    Level_PlayAmbientSfx(&noLevel, 0);
    EXPECT_EQ(Busy(), 0);
    level_.ambientSound = uint16_t(Index("loop"));
    // With the sample back and every obstacle gone the loop starts, so the silence above came from
    // the conditions and not from a broken set-up.
    Level_PlayAmbientSfx(&world_, 0); // the rule agrees
    EXPECT_NE(level_.ambientVoice, 0u);
}

// A special object that counts its destruction.
int gSpecialsGone = 0;
// Nodes hold their special by base pointer, so the count also shows that the derived destructor is
// reached.
class CountedSpecial : public KuboSpecial {
public:
    CountedSpecial() : KuboSpecial(nullptr) {}
    ~CountedSpecial() override { ++gSpecialsGone; }
};

// Follows a level's data through its whole life: settings read from a level line, record made,
// swarm manager created once a definition is named, nodes appended, everything freed. Each step is
// also tried too early or twice, to show that it then does nothing or replaces the old record. The
// clean-up order at the end matters, since the game, the manager and the container refer to shared
// globals.
TEST(DovanLevelData, IsMadeForTheWorldTheSwarmComesOnceAndFreeingTakesEveryNodesSpecial)
{
    // The level's swarm line gives the settings; the swarm manager is made in
    // the level's container.
    ry::test::FrameworkGlobalsKept kept;
    GameFramework framework;
    gGameFramework = &framework;
    gLevelContainerManager = &framework.levelContainers;
    LevelContainer* level = LevelContainer_Create("Level", nullptr);
    ASSERT_NE(level, nullptr);
    LevelContainer* const current = gCurrentLevelContainer;
    gCurrentLevelContainer = level;
    const int32_t savedShaderLevel = RyShaderModelLevel;
    RyShaderModelLevel = 4;
    std::string line = "VadadazManager Wii 50%\n";
    RyParser* p = RyParOpenMem("level", line.data(), static_cast<uint32_t>(line.size()));
    // The parser is moved onto the line and past its first word, so the keyword handler starts
    // reading at "Wii 50%".
    RyParNextLine(p);
    char word[64];
    RyParReadWord(p, word, sizeof word);
    VadadazManager_LevelKeyword(p, nullptr);
    RyParClose(p);
    ASSERT_NE(gLevelSwarm.settings, nullptr);
    // The game object's destructor takes the configuration object with it.
    cKuboApiConfig* const savedConfig = gGameConfigObject;
    // With the global null, destroying the test's game cannot delete a configuration object that
    // belongs to someone else.
    gGameConfigObject = nullptr;
    auto game_ = std::make_unique<DovanGame>();
    DovanGame& game = *game_;
    WorldInfo world;
    game.InitLevelData(&world); // no record: nothing
    game.CreateLevelData(&world);
    ASSERT_NE(world.gameLevelData, nullptr);
    game.InitLevelData(&world); // no swarm named
    EXPECT_EQ(world.gameLevelData->swarmManager, nullptr);
    EXPECT_EQ(level->things.First(), nullptr);
    world.gameLevelData->swarmDefinition = "Crowd";
    game.InitLevelData(&world);
    ASSERT_NE(world.gameLevelData->swarmManager, nullptr);
    EXPECT_EQ(world.gameLevelData->swarmManager, gLevelSwarm.manager);
    EXPECT_EQ(level->things.First(), world.gameLevelData->swarmManager) << "a thing of the level";
    game.InitLevelData(&world); // kept: not made again
    EXPECT_EQ(world.gameLevelData->swarmManager, gLevelSwarm.manager);
    // First and last being the same thing means that the container holds one entry, so the
    // repeated call added no second manager.
    EXPECT_EQ(level->things.First(), level->things.Last());
    // Kept apart because FreeLevelData drops the record but leaves the manager alive; the test
    // deletes it through this pointer.
    auto* const swarm = static_cast<cVadadazManager*>(world.gameLevelData->swarmManager);

    gSpecialsGone = 0;
    for (int i = 0; i < 3; ++i) {
        auto* node = new DovanLevelNode;
        node->special = new CountedSpecial;
        // The level data takes over the node and its special, so the test deletes neither.
        DovanLevelData_Append(world.gameLevelData, node);
    }
    EXPECT_EQ(world.gameLevelData->count, 3);
    // With three nodes, two steps from either end must reach the other, which checks the links in
    // both directions.
    EXPECT_EQ(world.gameLevelData->first->next->next, world.gameLevelData->last);
    EXPECT_EQ(world.gameLevelData->last->previous->previous, world.gameLevelData->first);
    game.FreeLevelData(&world);
    EXPECT_EQ(gSpecialsGone, 3);
    EXPECT_EQ(world.gameLevelData, nullptr);
    game.FreeLevelData(&world); // twice: nothing
    game.CreateLevelData(&world);
    game.CreateLevelData(&world); // a second record replaces the first
    ASSERT_NE(world.gameLevelData, nullptr);
    game.FreeLevelData(&world);
    // The game goes while the configuration global is still null; the saved object returns only
    // afterwards.
    game_.reset();
    gGameConfigObject = savedConfig;
    gCurrentLevelContainer = current;
    // The manager is a thing of the level, so it is deleted before its container. Its destruction
    // also clears gLevelSwarm.manager.
    delete swarm;
    EXPECT_EQ(gLevelSwarm.manager, nullptr);
    delete level;
    VadadazSwarm_ClearSettings();
    RyShaderModelLevel = savedShaderLevel;
}

} // namespace

#include "game/gizmos/GizmoPotionTable.h"
#include "game/app/NeighbourSteps.h"

#include <cstring>

namespace {

// The table pins the order of the rules. "explodeGuisebrew" fits two contains rules and gets 38,
// the earlier one, while "Ageing2" misses the exact name "Ageing" and falls through to 41.
TEST(PotionClassify, ExactNamesFirstThenCaseFreeContainsThenTheRest)
{
    struct Case {
        const char* name;
        int32_t type;
    };
    const Case cases[] = {
        {"Transfiguration", 43}, {"SuperStrength", 37}, {"Ageing", 39}, {"Invisibility", 42},
        {"superstrength", 41},      // the exact names keep their case
        {"MyGUISEBREWx", 38},       // contains, any case
        {"explodeGuisebrew", 38},   // the disguise rule comes before the explosion
        {"BigExplode", 40},         {"", 41}, {"Ageing2", 41},
    };
    for (const Case& c : cases) {
        PotionRecord record{};
        // Copies at most one byte less than the field, so the last zero of the cleared record
        // stays as terminator.
        std::strncpy(record.name, c.name, sizeof record.name - 1);
        // No case expects -7, so a type that was never written would fail the check.
        record.abilityId = -7;
        Potion_ClassifyType(&record);
        EXPECT_EQ(record.abilityId, c.type) << c.name;
        EXPECT_EQ(record.drinkEffect, nullptr);
    }
    PotionRecord full{};
    // The classifier has to stop at the field's size here, as no zero byte ends the name. A run of
    // x matches no rule, hence 41.
    std::memset(full.name, 'x', sizeof full.name); // no terminator in the field
    Potion_ClassifyType(&full);
    EXPECT_EQ(full.abilityId, 41);
    // Nothing to compare: the call passes by returning.
    Potion_ClassifyType(nullptr);
}

} // namespace
