#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharText.h"
#include "game/characters/CharacterSwitch.h"
#include "game/characters/PlayersLevel.h"
#include "game/transitions/ScreenFade.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace chartest;

namespace {

class PlayersLevelTest : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        gPlayerSnapshot = PlayerSnapshot{};
        gRestoreMode = 0;
        gSnapshotMode = 0;
        gCharSelectRecords = nullptr;
        gCharacterLevel.playerLevel = 1;
        for (int32_t i = 0; i < 8; ++i) {
            starts[i][0] = static_cast<float>(10 * i);
            gPlayerStartPoints[i].position = starts[i];
            gPlayerStartPoints[i].yaw = static_cast<uint16_t>(1000 * i);
        }
        savedPlayerCount = gPlayerCount;
    }
    void TearDown() override
    {
        gPlayerCount = savedPlayerCount;
        CharacterMakeTest::TearDown();
    }
    float starts[8][3] = {};
    int32_t savedPlayerCount = 0;
};

TEST_F(PlayersLevelTest, SnapshotOfNoPlayersMarksEveryIdNone)
{
    for (uint16_t& t : gPlayerSnapshot.types)
        t = 3;
    const CharSelectRecord records[] = {{2, 0, 0x4}, {1, 0, 0x4}, {-1, 0, 0}};
    gCharSelectRecords = records;
    EXPECT_EQ(Players_Snapshot(8), 0);
    for (uint16_t t : gPlayerSnapshot.types)
        EXPECT_EQ(t, kNoSnapshotType);
    gCharSelectRecords = nullptr;
    EXPECT_EQ(Players_Snapshot(8), 0);
}

TEST_F(PlayersLevelTest, DefaultListCreatesPlayersAtTheirStartPoints)
{
    const int16_t defaults[] = {2, 1, -1};
    gCharacterLevel.defaultPlayers = defaults;
    Players_CreateForLevel();
    ASSERT_NE(PlayerSlots[0], nullptr);
    ASSERT_NE(PlayerSlots[1], nullptr);
    EXPECT_EQ(PlayerSlots[2], nullptr);
    EXPECT_EQ(PlayerSlots[0]->typeId, 2);
    EXPECT_EQ(PlayerSlots[1]->typeId, 1);
    EXPECT_EQ(PlayerSlots[1]->playerIndex, 1);
    EXPECT_FLOAT_EQ(PlayerSlots[1]->position[0], 10.0f);
    EXPECT_EQ(PlayerSlots[1]->yaw, 1000);
    EXPECT_TRUE(PlayerSlots[0]->stateFlags & kCharPlayerControlled); // pool index 0
    EXPECT_FALSE(PlayerSlots[1]->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(PlayerSlots[0]->sideFlags & 0x2u, 0x2u);
    // The player count is of the players made: the pads of that many ports are read.
    EXPECT_EQ(gPlayerCount, 2);
}

// The players take the start points in turn from the first whatever was asked
// of them before; a point without a position falls back on the first one's.
TEST_F(PlayersLevelTest, PlayersTakeTheStartPointsInTurnFromTheFirst)
{
    const int16_t defaults[] = {2, 1, 3, -1};
    gCharacterLevel.defaultPlayers = defaults;
    for (int i = 0; i < 3; ++i)
        Players_NextStartPoint(); // an earlier level's cursor
    gPlayerStartPoints[1].position = nullptr;
    Players_CreateForLevel();
    ASSERT_NE(PlayerSlots[2], nullptr);
    EXPECT_FLOAT_EQ(PlayerSlots[0]->position[0], 0.0f);
    EXPECT_FLOAT_EQ(PlayerSlots[1]->position[0], 0.0f) << "start point 1 has no position: start point 0's";
    EXPECT_EQ(PlayerSlots[1]->yaw, 1000) << "its own yaw";
    EXPECT_FLOAT_EQ(PlayerSlots[2]->position[0], 20.0f);
    EXPECT_EQ(PlayerSlots[2]->yaw, 2000);
    EXPECT_EQ(Players_NextStartPoint(), starts[3]) << "the cursor stands after the last player made";
}

// A player's character killed in play stays in its record and, once its
// death has run its course in the dead pass, comes back at its start with
// its hearts full.
TEST_F(PlayersLevelTest, AKilledPlayerComesBackAtItsStartWithItsHeartsFull)
{
    const int16_t defaults[] = {2, 1, -1};
    gCharacterLevel.defaultPlayers = defaults;
    Players_CreateForLevel();
    CharacterInstance* c = PlayerSlots[1];
    ASSERT_NE(c, nullptr);
    const int32_t full = c->hitPoints;
    ASSERT_GT(full, 0);
    c->position[0] = 3.0f;
    c->position[2] = -4.0f;
    c->hitPoints = 1;
    Character_Killed(c, 3, nullptr, 0, 0, 0.0f, 0);
    EXPECT_NE(c->stateFlags >> 24, 0u) << "dying";
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 1.0f / 30.0f;
    int32_t frames = 0;
    while ((c->stateFlags >> 24) != 0 && (c->stateFlags & kCharInUse) && frames < 1000) {
        Characters_UpdateDead();
        ++frames;
    }
    Game_FrameTime = savedFrame;
    ASSERT_TRUE(c->stateFlags & kCharInUse) << "the player's record is kept";
    EXPECT_EQ(c->stateFlags >> 24, 0u) << "alive again after " << frames << " frames";
    EXPECT_EQ(c->hitPoints, full);
    EXPECT_FLOAT_EQ(c->position[0], 10.0f) << "at its start";
    EXPECT_FLOAT_EQ(c->position[2], 0.0f);
    EXPECT_EQ(PlayerSlots[1], c);
}

TEST_F(PlayersLevelTest, ALevelWithoutPlayersLeavesNoPlayerCount)
{
    gPlayerCount = 3;
    gCharacterLevel.playerLevel = 0;
    Players_CreateForLevel();
    EXPECT_EQ(gPlayerCount, 0);
    for (CharacterInstance* s : PlayerSlots)
        EXPECT_EQ(s, nullptr);
}

TEST_F(PlayersLevelTest, NineTypesMakeEightCharacters)
{
    const int16_t list[] = {0, 1, 2, 3, 0, 1, 2, 3, 0, -1};
    gCharacterLevel.defaultPlayers = list;
    Players_CreateForLevel();
    for (CharacterInstance* s : PlayerSlots)
        EXPECT_NE(s, nullptr);
    int32_t used = 0;
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        used += (pool->instances[i].stateFlags & kCharInUse) ? 1 : 0;
    EXPECT_EQ(used, 8);
    EXPECT_EQ(gPlayerCount, 8);
}

TEST_F(PlayersLevelTest, RestoreFallsBackWhenTheFirstTypeIsGone)
{
    const int16_t defaults[] = {3, -1};
    gCharacterLevel.defaultPlayers = defaults;
    gPlayerSnapshot.types[0] = 1;
    gPlayerSnapshot.types[1] = 2;
    SetLoaded(1, false);
    gRestoreMode = 1;
    Players_CreateForLevel();
    ASSERT_NE(PlayerSlots[0], nullptr);
    EXPECT_EQ(PlayerSlots[0]->typeId, 3);
    EXPECT_EQ(PlayerSlots[1], nullptr);
    EXPECT_EQ(gRestoreMode, 0);
}

TEST_F(PlayersLevelTest, SnapshotAndRestoreCarryTypesAndHitPoints)
{
    const int16_t defaults[] = {0, 1, -1};
    gCharacterLevel.defaultPlayers = defaults;
    Players_CreateForLevel();
    ASSERT_TRUE(PlayerSlots[0] && PlayerSlots[1]);
    Character_ChangeType(PlayerSlots[1], 3, 1);
    PlayerSlots[0]->hitPoints = 2;
    const CharSelectRecord records[] = {{0, 0, 0x84}, {3, 0, 0x84}, {-1, 0, 0}};
    gCharSelectRecords = records;
    EXPECT_EQ(Players_Snapshot(8), 2);
    EXPECT_EQ(gPlayerSnapshot.types[0], 0);
    EXPECT_EQ(gPlayerSnapshot.types[1], 3);
    EXPECT_EQ(gPlayerSnapshot.types[2], kNoSnapshotType);
    EXPECT_EQ(gPlayerSnapshot.records[0].hitPoints, 2);
    EXPECT_EQ(gPlayerSnapshot.records[0].playerControlled, 1);

    for (CharacterInstance* s : PlayerSlots)
        if (s)
            Character_Remove(nullptr, s);
    gRestoreMode = 1;
    Players_CreateForLevel();
    ASSERT_TRUE(PlayerSlots[0] && PlayerSlots[1]);
    EXPECT_EQ(PlayerSlots[0]->typeId, 0);
    EXPECT_EQ(PlayerSlots[1]->typeId, 3);
    EXPECT_EQ(PlayerSlots[0]->hitPoints, 2);
    EXPECT_TRUE(PlayerSlots[0]->stateFlags & kCharPlayerControlled);
}

// The hub's character select: the chosen records play in order; one choice
// both choice words hold plays twice unless the alternating switch is on.
TEST_F(PlayersLevelTest, CharacterSelectPlaysTheChosenRecords)
{
    Keep(gCharacterSelectMode);
    Keep(gCharacterChoices[0]);
    Keep(gCharacterChoices[1]);
    Keep(gAlternatingChoice);
    const int16_t defaults[] = {3, -1};
    gCharacterLevel.defaultPlayers = defaults;
    const CharSelectRecord records[] = {{2, 0, 0}, {1, 0, kCharSelectChosen}, {0, 0, 0x80}, {-1, 0, 0}};
    gCharSelectRecords = records;
    gCharacterChoices[0] = gCharacterChoices[1] = 1;
    struct Case {
        int32_t mode;
        int32_t alternating;
        std::vector<int16_t> types;
    } cases[] = {
        {0, 0, {3}},    // select off: the area's list
        {1, 0, {1, 1}}, // one choice both words hold: twice
        {1, 1, {1}},    // the alternating switch keeps it once
    };
    for (const Case& k : cases) {
        gCharacterSelectMode = k.mode;
        gAlternatingChoice = k.alternating;
        Players_CreateForLevel();
        std::vector<int16_t> made;
        for (CharacterInstance* c : PlayerSlots)
            if (c)
                made.push_back(c->typeId);
        EXPECT_EQ(made, k.types) << k.mode << " " << k.alternating;
        for (CharacterInstance*& c : PlayerSlots)
            if (c) {
                Character_Remove(nullptr, c);
                c = nullptr;
            }
    }
    // Two chosen records both play, the words aside.
    const CharSelectRecord two[] = {{2, 0, kCharSelectChosen}, {0, 0, kCharSelectChosen}, {-1, 0, 0}};
    gCharSelectRecords = two;
    gCharacterSelectMode = 1;
    gAlternatingChoice = 0;
    Players_CreateForLevel();
    ASSERT_NE(PlayerSlots[1], nullptr);
    EXPECT_EQ(PlayerSlots[0]->typeId, 2);
    EXPECT_EQ(PlayerSlots[1]->typeId, 0);
    EXPECT_EQ(PlayerSlots[2], nullptr);
}

// A built level names its two players: they play when loaded, and one that
// is not loaded gives way to the list's own type in its place.
TEST_F(PlayersLevelTest, ABuiltLevelsTwoNamedPlayersPlayWhenLoaded)
{
    Keep(gCurrentWorld);
    WorldInfo w;
    LevelRecord level;
    level.flags2 = kLevel2BuiltByBuilder;
    CharIdEntry players[] = {{3, 1, 0x4}, {0, 1, 0x4}, {kCharIdEnd, 0, 0}};
    level.charLists[0] = players;
    w.level = &level;
    gCurrentWorld = &w;
    const int16_t defaults[] = {2, 1, -1};
    gCharacterLevel.defaultPlayers = defaults;
    Players_CreateForLevel();
    ASSERT_NE(PlayerSlots[1], nullptr);
    EXPECT_EQ(PlayerSlots[0]->typeId, 3);
    EXPECT_EQ(PlayerSlots[1]->typeId, 0);
    for (CharacterInstance*& c : PlayerSlots)
        if (c) {
            Character_Remove(nullptr, c);
            c = nullptr;
        }
    SetLoaded(3, false);
    Players_CreateForLevel();
    ASSERT_NE(PlayerSlots[1], nullptr);
    EXPECT_EQ(PlayerSlots[0]->typeId, 2) << "the list's first in place of the type not loaded";
    EXPECT_EQ(PlayerSlots[1]->typeId, 0);
    EXPECT_EQ(PlayerSlots[2], nullptr);
    // Not a built level: the area's list as it is.
    for (CharacterInstance*& c : PlayerSlots)
        if (c) {
            Character_Remove(nullptr, c);
            c = nullptr;
        }
    SetLoaded(3, true);
    level.flags2 = 0;
    Players_CreateForLevel();
    EXPECT_EQ(PlayerSlots[0]->typeId, 2);
    EXPECT_EQ(PlayerSlots[1]->typeId, 1);
}

// Back in a vehicle or bonus area where the second player was the one
// playing: the area's pair is swapped and nothing more is restored; any one
// condition missing keeps the order.
TEST_F(PlayersLevelTest, TheAreasPairSwapsWhenTheSecondPlayerWasTheOnePlaying)
{
    Keep(gCurrentWorld);
    Keep(gTutorialWord);
    Keep(gCoopModeSwitch);
    WorldInfo w;
    AreaRecord area;
    w.area = &area;
    gCurrentWorld = &w;
    const int16_t defaults[] = {2, 1, -1};
    gCharacterLevel.defaultPlayers = defaults;
    struct Case {
        uint32_t areaFlags;
        int32_t restore;
        uint8_t firstPlayed, secondPlayed;
        int32_t tutorial;
        std::vector<int16_t> types;
    } cases[] = {
        {kAreaVehicle, 2, 0, 1, 0, {1, 2}},
        {kAreaBonus, 2, 0, 1, 0, {1, 2}},
        {kAreaHub, 2, 0, 1, 0, {2, 1}},      // not a vehicle or bonus area
        {kAreaVehicle, 0, 0, 1, 0, {2, 1}},  // nothing to restore
        {kAreaVehicle, 2, 1, 1, 0, {2, 1}},  // the first player played too
        {kAreaVehicle, 2, 0, 0, 0, {2, 1}},  // the second did not
        {kAreaVehicle, 2, 0, 1, 1, {2, 1}},  // the tutorial
    };
    for (const Case& k : cases) {
        area.flags = k.areaFlags;
        gRestoreMode = k.restore;
        gTutorialWord = k.tutorial;
        gPlayerSnapshot.records[0].playerControlled = k.firstPlayed;
        gPlayerSnapshot.records[1].playerControlled = k.secondPlayed;
        Players_CreateForLevel();
        std::vector<int16_t> made;
        for (CharacterInstance*& c : PlayerSlots)
            if (c) {
                made.push_back(c->typeId);
                Character_Remove(nullptr, c);
                c = nullptr;
            }
        EXPECT_EQ(made, k.types) << k.areaFlags << " " << k.restore << " " << int(k.firstPlayed) << " "
                                 << int(k.secondPlayed) << " " << k.tutorial;
        EXPECT_EQ(gRestoreMode, 0);
    }
}

// While the co-op mode switch is on the snapshot's players play, restored or not.
TEST_F(PlayersLevelTest, TheCoopModeSwitchTakesTheSnapshotsPlayers)
{
    Keep(gCoopModeSwitch);
    const int16_t defaults[] = {3, -1};
    gCharacterLevel.defaultPlayers = defaults;
    gPlayerSnapshot.types[0] = 1;
    gPlayerSnapshot.types[1] = 0;
    gCoopModeSwitch = 1;
    Players_CreateForLevel();
    ASSERT_NE(PlayerSlots[1], nullptr);
    EXPECT_EQ(PlayerSlots[0]->typeId, 1);
    EXPECT_EQ(PlayerSlots[1]->typeId, 0);
}

TEST_F(PlayersLevelTest, SharedViewNeverActsWithOnePlayer)
{
    static const float planes[6][6] = {{0, 0, 100, 0, 0, -1}, {}, {0, 0, 100, 0, 0, -1}, {}, {0, 0, 100, 0, 0, -1}, {}};
    gSharedViewPlanes = &planes;
    world.params[0].runSpeed = 4.0f;
    const int16_t one[] = {0, -1};
    gCharacterLevel.defaultPlayers = one;
    Players_CreateForLevel();
    CharacterInstance* c = PlayerSlots[0];
    ASSERT_NE(c, nullptr);
    c->flags4536 |= 0x4000000u;
    c->position[2] = 500.0f; // far outside the view
    c->velocity[2] = 1.0f;
    Character_KeepInSharedView(c);
    EXPECT_FLOAT_EQ(c->velocity[2], 1.0f);
    // A second player makes it act: pushed back along the plane normal.
    PlayerSlots[1] = Make(0);
    Character_KeepInSharedView(c);
    EXPECT_FLOAT_EQ(c->velocity[2], -4.0f); // each crossed plane replaces the component into it
    // Against a slanted plane only the part into it is replaced: the part along it stays.
    static const float slanted[6][6] = {{0, 0, 100, 0.6f, 0, -0.8f}, {}, {0, 0, 100, 0.6f, 0, -0.8f}, {},
                                        {0, 0, 100, 0.6f, 0, -0.8f}, {}};
    gSharedViewPlanes = &slanted;
    c->velocity[0] = 1.0f;
    c->velocity[1] = 0.5f;
    c->velocity[2] = 1.0f;
    Character_KeepInSharedView(c);
    const float along = 1.0f * 0.8f + 1.0f * 0.6f; // the velocity along the plane's (0.8, 0, 0.6)
    EXPECT_NEAR(c->velocity[0] * 0.8f + c->velocity[2] * 0.6f, along, 1e-5f);
    EXPECT_NEAR(c->velocity[0] * 0.6f - c->velocity[2] * 0.8f, 4.0f, 1e-5f) << "pushed back in at the run speed";
    EXPECT_FLOAT_EQ(c->velocity[1], 0.5f);
}

// ---- switching --------------------------------------------------------------

class SwitchTest : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        gSwitchState = SwitchState{};
        gCharacterLevel.doorStartLevel = 0;
        static const int16_t party[] = {0, 1, 2, 3};
        gSwitchState.party = party;
        gSwitchState.partyCount = 4;
        player = Make(0);
        ASSERT_NE(player, nullptr);
        player->stateFlags |= kCharPlayerControlled;
        Game_FrameTime = 0.0625f; // exact in binary: the repeat counts come out whole
    }

    // One frame with the buttons pressed this frame and held.
    void Frame(uint32_t pressed, uint32_t held)
    {
        player->typeBlock.control->requested = pressed;
        player->typeBlock.control->words[1] = held;
        Character_SwitchCharacter(player, 0, 1);
    }

    CharacterInstance* player = nullptr;
};

TEST_F(SwitchTest, HoldingNextRepeatsAfterOneSecondThenEveryQuarter)
{
    std::vector<int32_t> switchFrames;
    int32_t type = player->typeId;
    Frame(0x8, 0x8);
    for (int32_t frame = 0; frame < 60; ++frame) {
        if (player->typeId != type) {
            switchFrames.push_back(frame);
            type = player->typeId;
        }
        Frame(0, 0x8);
    }
    // Frame 0 is the press; 16 frames make the first second, then 4 frames each.
    ASSERT_GE(switchFrames.size(), 4u);
    EXPECT_EQ(switchFrames[0], 0);
    EXPECT_EQ(switchFrames[1], 16);
    EXPECT_EQ(switchFrames[2], 20);
    EXPECT_EQ(switchFrames[3], 24);
    EXPECT_EQ(Sounds().front(), kSoundSwitchNext);
    // Releasing resets the delay; previous plays its own sound.
    Frame(0, 0);
    Frame(0x1, 0x1);
    EXPECT_EQ(Sounds().back(), kSoundSwitchPrevious);
}

// A change placed on the ground holds the new type's vertical velocity for 0.2 s;
// a switch made in the air, or where the placing finds no floor, holds nothing.
TEST_F(SwitchTest, OnlyASwitchFromTheGroundKeepsTheVerticalHold)
{
    MakeScene();
    KineScene* keptWorld = Collision_GetWorld();
    Collision_SetWorld(scene);
    struct Case {
        uint8_t onGround;
        float x; // 1000: past the floor's edge
        float hold;
    } cases[] = {{1, 0.0f, 0.2f}, {0, 0.0f, 0.0f}, {1, 1000.0f, 0.0f}};
    for (const Case& k : cases) {
        const int32_t type = player->typeId;
        player->onGround = k.onGround;
        player->position[0] = k.x;
        player->position[1] = 0.0f;
        player->typeBlock.verticalHold = 0.0f;
        Frame(0x8, 0x8);
        Frame(0, 0);
        ASSERT_NE(player->typeId, type);
        EXPECT_FLOAT_EQ(player->typeBlock.verticalHold, k.hold) << int(k.onGround) << " " << k.x;
    }
    Collision_SetWorld(keptWorld);
    // Resetting the action state clears it.
    player->typeBlock.verticalHold = 0.2f;
    Character_ResetActionState2(player);
    EXPECT_EQ(player->typeBlock.verticalHold, 0.0f);
}

// The party is the area's players (a list ended by -1); a builder character's
// own text makes it selectable without being collected, while a plain type
// outside the unlock list and outside the party is passed over.
TEST_F(SwitchTest, TheAreaPlayersAreThePartyAndBuilderCharactersNeedNoCollecting)
{
    Keep(gExtras);
    gExtras.mask = 0; // no all-characters extra
    for (CharacterParams& p : world.params)
        p.flagWords[kFlagWordC] = 0;
    const std::string text = "builder_ability Props\n";
    for (int32_t t : {0, 3})
        ASSERT_GE(CharText_Parse(t, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr,
                                 nullptr),
                  0);
    const int16_t players[] = {0, 1, 3, -1};
    Character_SetParty(players);
    EXPECT_EQ(gSwitchState.partyCount, 3);
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 3) << "1 is in the party but needs collecting; 2 is outside it";
    Frame(0, 0);
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0);
    Character_SetParty(nullptr);
    EXPECT_EQ(gSwitchState.partyCount, 0);
    Frame(0, 0);
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0) << "no party: nothing to switch to";
}

// A level's start hands the area's player list to the switch as its party.
TEST_F(PlayersLevelTest, TheLevelStartMakesTheAreaPlayersTheParty)
{
    uint16_t kept[kPlayerListCapacity + 1];
    std::copy(std::begin(gPlayerIds), std::end(gPlayerIds), kept);
    const SwitchState keptSwitch = gSwitchState;
    gPlayerIds[0] = 2;
    gPlayerIds[1] = 1;
    gPlayerIds[2] = 0xFFFF;
    Characters_LevelStart();
    ASSERT_EQ(gSwitchState.partyCount, 2);
    EXPECT_EQ(gSwitchState.party[0], 2);
    EXPECT_EQ(gSwitchState.party[1], 1);
    ASSERT_NE(PlayerSlots[0], nullptr);
    EXPECT_EQ(PlayerSlots[0]->typeId, 2);
    std::copy(std::begin(kept), std::end(kept), gPlayerIds);
    gSwitchState = keptSwitch;
}

// The game's swap hook: a player switching onto a builder character starts
// over in the builder (its menu choice cleared); other characters leave it alone.
TEST_F(SwitchTest, SwitchingOntoABuilderCharacterStartsThePlayerOverInTheBuilder)
{
    const CharacterServices savedServices = gCharacterServices;
    BuilderEditor* const savedBuilder = theBuilderEditor;
    auto builder = std::make_unique<BuilderEditor>();
    theBuilderEditor = builder.get();
    player->stateFlags |= 0x2 | kCharPlayerControlled;
    player->playerIndex = 0;
    world.params[2].builderAbilities = 1;

    builder->menuSelection[0] = 3;
    Frame(0x8, 0x8); // onto type 1: no builder character
    Frame(0, 0);
    ASSERT_EQ(player->typeId, 1);
    EXPECT_EQ(builder->menuSelection[0], 3);
    Frame(0x8, 0x8); // onto type 2, a builder character
    Frame(0, 0);
    ASSERT_EQ(player->typeId, 2);
    EXPECT_EQ(builder->menuSelection[0], 255);

    theBuilderEditor = savedBuilder;
    gCharacterServices = savedServices;
}

// A player on a builder character asks the builder first: roaming or on one of its wheels it switches;
// on another menu page in builder play, or during a tutorial, the switch is refused.
TEST_F(SwitchTest, ABuilderCharacterSwitchesOnlyWhenItsPlayerIsRoamingOrOnAWheel)
{
    const CharacterServices savedServices = gCharacterServices;
    BuilderEditor* const savedBuilder = theBuilderEditor;
    auto builder = std::make_unique<BuilderEditor>();
    theBuilderEditor = builder.get();
    player->stateFlags |= 0x2 | kCharPlayerControlled;
    player->playerIndex = 0;
    for (CharacterParams& p : world.params)
        p.builderAbilities = 1;
    struct Case {
        int32_t mode;
        uint8_t state;
        bool tutorial, switches;
    } cases[] = {
        {1, kBuilderStateRoaming, false, true},
        {1, kBuilderStateCategories, false, true}, // a wheel
        {1, 13, false, true},                      // the palette wheel
        {1, 5, false, false},                      // the item page
        {1, kBuilderStateRoaming, true, false},    // a tutorial runs
        {2, 5, false, false},                      // editing: not roaming
        {2, kBuilderStateRoaming, false, true},
    };
    for (const Case& k : cases) {
        gBuilderMode = k.mode;
        builder->playerState[0] = k.state;
        builder->tutorialActive = k.tutorial;
        const int32_t type = player->typeId;
        Frame(0x8, 0x8);
        Frame(0, 0);
        EXPECT_EQ(player->typeId != type, k.switches)
            << "mode " << k.mode << " state " << int(k.state) << " tutorial " << k.tutorial;
    }
    // A character that is no builder character is not asked.
    for (CharacterParams& p : world.params)
        p.builderAbilities = 0;
    gBuilderMode = 1;
    builder->playerState[0] = 5;
    const int32_t type = player->typeId;
    Frame(0x8, 0x8);
    EXPECT_NE(player->typeId, type);

    theBuilderEditor = savedBuilder;
    gCharacterServices = savedServices;
}

TEST_F(SwitchTest, PreviousAndNextTogetherDoNothing)
{
    Frame(0x9, 0x9);
    Frame(0, 0x9);
    EXPECT_EQ(player->typeId, 0);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(SwitchTest, OnlyTheOwnTypeValidChangesNothing)
{
    for (int32_t t = 1; t < 4; ++t)
        world.records[t].flags = 0;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(ChangeEffects(), 0);
}

TEST_F(SwitchTest, ATooTallCandidateIsSkippedWithSound71)
{
    player->groundHeight = 0.0f;
    player->groundProbes[1] = 1.5f;
    world.entries[1].top = 2.0f; // 2.0 high under a 1.5 ceiling
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 2);
    ASSERT_EQ(Sounds().size(), 2u);
    EXPECT_EQ(Sounds()[0], kSoundNoRoom);
    EXPECT_EQ(Sounds()[1], kSoundSwitchNext);
}

TEST_F(SwitchTest, TypesOutsideThePartyNeedTheExtraOrAPlacement)
{
    static const int16_t party[] = {0};
    gSwitchState.party = party;
    gSwitchState.partyCount = 1;
    Keep(gExtras);
    gExtras.mask = 0;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0); // outside the unlock list and the party, no extra
    gExtras.mask = 0x200; // the all-characters extra
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 1);

    // Unlockable types: placed and available, or always selectable.
    gExtras.mask = 0;
    for (CharacterParams& p : world.params) {
        p.unlockIndex = 3;
        p.flagWords[kFlagWordC] = 0;
    }
    world.params[1].flagWords[kFlagWordC] = kSwitchAlwaysSelectable; // the own type may switch
    // Type 3 alone has a record in the game's placement table.
    chartypes::test::CollectedTypes placed({3});
    Frame(0, 0);
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 3);
}

// A transition held at its cover level.
class HeldFade : public FadeBase {
public:
    int32_t GetType() const override { return 0; }
};

TEST_F(SwitchTest, NoSwitchDuringFadesTakeOversOrRides)
{
    HeldFade fade; // a transition half covering the screen
    fade.level = 0.5f;
    Keep(gScreenFadeCurrent);
    gScreenFadeCurrent = &fade;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0);
    gScreenFadeCurrent = nullptr;

    player->stateFlags |= 1u << 24; // taken over
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0);
    player->stateFlags &= 0x00FFFFFFu;

    CharacterInstance* mount = Make(1);
    player->typeBlock.controller = mount;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0);
    player->typeBlock.controller = nullptr;

    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 1);
}

// Mode D: a character a take-over changed keeps its form unless its type has
// a detonator.
TEST_F(SwitchTest, ModeDKeepsATakenOverFormWhoseTypeHasNoDetonator)
{
    gSwitchState.modeD = 1;
    TempChange change;
    change.source = 16;
    player->tempChange = &change;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0);
    change.source = 0; // another change: switching goes on
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 1);
    player->tempChange = &change;
    change.source = 16;
    world.params[1].detonatorType = 3;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 2) << "a type with a detonator switches";
    player->tempChange = nullptr;
}

// A grapple goes on through a switch to a type whose list entry keeps it;
// any other switch starts the new type's own action state.
TEST_F(SwitchTest, AGrappleGoesOnThroughASwitchToATypeThatKeepsIt)
{
    gFixedActions.grapple = 40;
    world.entries[1].kindFlags |= 1u << 20;
    struct Case {
        int32_t to;
        bool kept;
    } cases[] = {{1, true}, {2, false}};
    for (const Case& k : cases) {
        player->typeBlock.action.id = 40;
        player->typeBlock.action.subState = 3;
        player->typeBlock.action.word1 = 77;
        Frame(0x8, 0x8);
        ASSERT_EQ(player->typeId, k.to);
        if (k.kept) {
            EXPECT_EQ(player->typeBlock.action.id, 40);
            EXPECT_EQ(player->typeBlock.action.subState, 3);
            EXPECT_EQ(player->typeBlock.action.word1, 77u);
        } else {
            EXPECT_NE(player->typeBlock.action.word1, 77u) << "the action block was not kept";
        }
    }
}

// Vehicles are switched to only in vehicle areas, where a type the area does
// not unlock is passed over; in a bonus vehicle area nobody turns into a type
// that cannot hover while standing on a killing surface.
TEST_F(SwitchTest, VehiclesAreTakenOnlyInVehicleAreas)
{
    Keep(gBonusAreaFlag);
    Keep(gTerrain[5]);
    gVehicleAreaFlag = 0;
    gBonusAreaFlag = 0;
    world.entries[1].kindFlags |= 1u << 13; // a vehicle
    world.params[3].flagWords[kFlagWordA] |= 1u << 6;
    world.params[2].unlockIndex = 5;
    struct Step {
        int32_t vehicleArea, bonusArea;
        int16_t to;
    } steps[] = {
        {0, 0, 2}, // the vehicle is passed over
        {0, 0, 0}, // so is a type flagged for vehicle areas only
        {1, 0, 1}, // the vehicle in a vehicle area
        {1, 0, 3}, // a type the area does not unlock is passed over
    };
    for (const Step& k : steps) {
        gVehicleAreaFlag = k.vehicleArea;
        gBonusAreaFlag = k.bonusArea;
        Frame(0x8, 0x8);
        EXPECT_EQ(player->typeId, k.to) << k.vehicleArea << " " << k.bonusArea;
    }
    // A bonus vehicle area over a killing surface: only a type that hovers.
    gBonusAreaFlag = 1;
    gTerrain[5].flags |= kTerrainKill;
    player->surface = 5;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 3) << "nobody can take over on the killing surface";
    world.params[0].hoverHeight = 0.5f;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 0);
    player->surface = 32;
}

// A type flagged to switch only early in a jump keeps its form once the jump
// is past its first stage; a builder character of that type still switches.
TEST_F(SwitchTest, LateInAJumpAFlaggedTypeDoesNotSwitch)
{
    gFixedActions.jump = 12;
    world.params[0].flagWords[kFlagWordA] |= 1u << 22;
    player->typeBlock.action.id = 12;
    struct Case {
        uint8_t stage;
        uint32_t builder;
        int16_t to;
    } cases[] = {{2, 0, 0}, {1, 0, 1}};
    for (const Case& k : cases) {
        player->typeBlock.action.id = 12;
        player->typeBlock.action.bytes2[0] = k.stage;
        world.params[0].builderAbilities = k.builder;
        Frame(0x8, 0x8);
        EXPECT_EQ(player->typeId, k.to) << int(k.stage);
    }
    // Back on type 0 as a builder character: the jump no longer holds it.
    Frame(0x1, 0x1);
    ASSERT_EQ(player->typeId, 0);
    world.params[0].builderAbilities = 1;
    player->typeBlock.action.id = 12;
    player->typeBlock.action.bytes2[0] = 3;
    Frame(0x8, 0x8);
    EXPECT_EQ(player->typeId, 1);
}

TEST_F(SwitchTest, NoSwitchWhileBusyOrInAnActionThatForbidsIt)
{
    ActionType actions[3];
    actions[2].flags = 0x100; // no switching in this action
    gActionTypes = actions;
    gActionTypeCount = 3;
    gFixedActions.turn = 0;
    gFixedActions.floatAction = 1;
    gFixedActions.superCarry = 2;
    struct Case {
        int16_t action;
        uint8_t phase;
        bool switches;
    } cases[] = {{0, 0, false}, {1, 2, false}, {1, 1, true}, {2, 4, false}, {2, 3, false}, {-1, 0, true}};
    for (const Case& k : cases) {
        const int32_t before = player->typeId;
        player->typeBlock.action.id = k.action;
        player->typeBlock.action.subState = k.phase;
        Frame(0, 0);
        Frame(0x8, 0x8);
        EXPECT_EQ(player->typeId != before, k.switches) << k.action << " " << int(k.phase);
    }
}

} // namespace
