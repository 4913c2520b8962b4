#include "game/builder/BuilderRunEnd.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/LevelBestTimeTestSupport_test.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTestSupport_test.h"
#include "game/levels/LevelTable.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/ObstacleSetsTestSupport_test.h"
#include "game/levels/AreaTable.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupHooks.h"
#include "game/progress/SaveData.h"
#include "game/levels/WorldLoad.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The level's two players in the player slots, the slots given back after.
struct TwoPlayersFixture : BuilderLevelFixture {
    CharacterInstance* keptSlots[kMaxPlayers] = {};

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), keptSlots);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[0] = Player(0);
        PlayerSlots[1] = Player(1);
    }
    void TearDown() override
    {
        std::copy(std::begin(keptSlots), std::end(keptSlots), PlayerSlots);
        BuilderLevelFixture::TearDown();
    }
};

// The level's triggers are obstacles in its obstacle manager, their goal bits
// in their game flags; leaving raises the builder's leaving word.
struct RunEndFixture : TwoPlayersFixture {
    static constexpr int32_t kObstacleType = 1;
    int32_t keptObstacleType = GizmoObstacle_TypeId;
    int32_t keptLeaving = gBuilderLeaving;
    BuilderLevelRecord record;
    // The result screens are pages of the real menu stack.
    std::unique_ptr<game::test::PageStack> pages;
    std::vector<int32_t> Screens() const { return pages->Pages(); }
    static void ClearScreens() { Menu_ResetStack(); }

    void SetUp() override
    {
        TwoPlayersFixture::SetUp();
        managers[kObstacleType] = std::make_unique<GizmoObstacleManager>();
        slots[kObstacleType].manager = managers[kObstacleType].get();
        GizmoObstacle_TypeId = kObstacleType;
        gBuilderLeaving = 0;
        pages = std::make_unique<game::test::PageStack>(std::initializer_list<int32_t>{27, 28, 29, 30, 31});
        world.builderRecord = &record;
        gBuilderMode = 2;
        gBuilderFinishingCharacter = nullptr;
    }
    void TearDown() override
    {
        GizmoObstacle_TypeId = keptObstacleType;
        gBuilderLeaving = keptLeaving;
        gBuilderFinishingCharacter = nullptr;
        gBuilderResultScreens = 0;
        pages.reset();
        TwoPlayersFixture::TearDown();
    }
    // A trigger obstacle of the level (its manager lets it go).
    GizmoBase* Trigger(uint32_t flags)
    {
        auto* o = new GizmoObstacle();
        o->gameFlags = flags;
        o->manager = managers[kObstacleType].get();
        managers[kObstacleType]->gizmos.Append(o);
        return o;
    }
    void RemoveTrigger(GizmoBase* g)
    {
        managers[kObstacleType]->gizmos.Unlink(g);
        delete g;
    }
    // Whether the builder left for the game since the last ask.
    bool TakeLeft()
    {
        const bool left = gBuilderLeaving != 0;
        gBuilderLeaving = 0;
        return left;
    }
};

TEST_F(RunEndFixture, TwoPlayerRaceGoesToTheSecondPlayer)
{
    GizmoBase* goal1 = Trigger(kBuilderGoalPlayer1);
    GizmoBase* goal2 = Trigger(kBuilderGoalPlayer2);
    Builder_OnGoalTrigger(builder.get(), &world, goal2, &record);
    EXPECT_EQ(Screens(), std::vector<int32_t>{29});
    EXPECT_EQ(gBuilderFinishingCharacter, Player(1));
    ClearScreens();
    Builder_OnGoalTrigger(builder.get(), &world, goal1, &record);
    EXPECT_EQ(Screens(), std::vector<int32_t>{29});
    EXPECT_EQ(gBuilderFinishingCharacter, Player(0));
    // With one goal only, the level is complete; mode 0 records the time.
    game::test::LevelBestTimeScope bestTimes(42.0f);
    world.level = &bestTimes.level;
    RemoveTrigger(goal1);
    ClearScreens();
    gBuilderMode = 0;
    Builder_OnGoalTrigger(builder.get(), &world, goal2, &record);
    world.level = nullptr;
    EXPECT_EQ(Screens(), std::vector<int32_t>{30});
    EXPECT_FLOAT_EQ(gBuilderFinishingTime, 42.0f);
    EXPECT_FLOAT_EQ(bestTimes.Best(), 42.0f) << "the level keeps it as its best";
}

TEST_F(RunEndFixture, EndDoorPiecesCountAsGoals)
{
    pieces[3].flags = kPieceEndDoor | kPiecePlayer2;
    EXPECT_EQ(Builder_LevelHasGoal(builder.get(), &world, kBuilderGoalPlayer2, nullptr), 0);
    Place(3, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(Builder_LevelHasGoal(builder.get(), &world, kBuilderGoalPlayer2, nullptr), 1);
    EXPECT_EQ(Builder_LevelHasGoal(builder.get(), &world, kBuilderGoalPlayer1, nullptr), 0);
}

TEST_F(RunEndFixture, FailWinsOverEverything)
{
    GizmoBase* fail = Trigger(kBuilderGoalFail | kBuilderGoalPlayer1);
    for (int32_t mode : {2, 3}) {
        for (uint8_t tutorial : {0, 1}) {
            ClearScreens();
            gBuilderMode = mode;
            builder->tutorialActive = tutorial;
            builder->tutorialNumber = 7;
            builder->tutorialStep = 2;
            record.state = 1;
            Builder_OnGoalTrigger(builder.get(), &world, fail, &record);
            EXPECT_EQ(Screens(), std::vector<int32_t>{28}) << mode << " " << int(tutorial);
            EXPECT_EQ(record.state, 1);
            EXPECT_EQ(builder->tutorialStep, 2);
        }
    }
}

TEST_F(RunEndFixture, TestRunFromTheStartPointsValidates)
{
    gBuilderMode = 3;
    GizmoBase* goal = Trigger(kBuilderGoalPlayer1);
    Builder_OnGoalTrigger(builder.get(), &world, goal, &record);
    EXPECT_EQ(Screens(), std::vector<int32_t>{27});
    EXPECT_EQ(record.state, kBuilderRecordValidated);
    // The exit door does the same.
    ClearScreens();
    record.state = 1;
    Builder_OnExitDoor(builder.get(), &world, Player(1), nullptr);
    EXPECT_EQ(Screens(), std::vector<int32_t>{27});
    EXPECT_EQ(gBuilderFinishingCharacter, Player(1));
    EXPECT_EQ(record.state, kBuilderRecordValidated);
}

TEST_F(RunEndFixture, TutorialFinishesOnce)
{
    builder->tutorialActive = 1;
    builder->tutorialNumber = 6;
    builder->tutorialStep = 4;
    GizmoBase* goal = Trigger(kBuilderGoalPlayer1);
    Builder_OnGoalTrigger(builder.get(), &world, goal, &record);
    Builder_OnGoalTrigger(builder.get(), &world, goal, &record);
    EXPECT_EQ(builder->tutorialStep, 5);
    EXPECT_EQ(builder->tutorialComplete, 1);
    EXPECT_EQ(Screens(), std::vector<int32_t>{31});
    EXPECT_EQ(builder->milestones, 1u << 2);
    EXPECT_EQ(gBuilderFinishingCharacter, Player(0));
}

TEST_F(RunEndFixture, StoredLevelLeavesThroughTheDoor)
{
    gBuilderMode = 0;
    Trigger(kBuilderGoalPlayer2);
    // The exit belongs to the second player.
    GizmoDoor door;
    door.doorFlags |= kDoorBuilder200;
    Builder_OnExitDoor(builder.get(), &world, Player(0), &door);
    EXPECT_TRUE(Screens().empty()) << "no result screens asked for";
    EXPECT_TRUE(TakeLeft());
    gBuilderResultScreens = 1;
    Builder_OnExitDoor(builder.get(), &world, Player(0), &door);
    EXPECT_EQ(Screens(), std::vector<int32_t>{29});
    EXPECT_EQ(gBuilderFinishingCharacter, Player(1));
    EXPECT_FALSE(TakeLeft()) << "the winner's screen leaves later";
    // Without a character in slot 1 it still leaves.
    PlayerSlots[1] = nullptr;
    Builder_OnExitDoor(builder.get(), &world, Player(0), &door);
    EXPECT_TRUE(TakeLeft());
}

} // namespace

namespace {

// A level start binds the pieces to the builder's templates only in a builder
// level, and takes the level's sound set again only for a test run.
TEST_F(RunEndFixture, UpkeepOfABuilderLevelBindsItsPiecesAndReloadsTheSoundsOfATestRun)
{
    LevelRecord level;
    world.level = &level;
    // A test run takes the level's sound set again; a build does not.
    ry::test::SoundScope sounds({"sfxnone", "lift_hum"});
    const uint32_t hum = sounds.sound()->samples[sounds.Index("lift_hum")].Handle();
    const auto humNeeded = [&] { return (sounds.sound()->needed[hum >> 4] >> (hum & 15)) & 1; };
    LevelSfxList_Clear(&world.levelSfx);
    LevelSfxList_Add(&world.levelSfx, nullptr, nullptr, sounds.Index("lift_hum"));
    const int32_t keptPending = gBuilderPendingMode;
    gBuilderPendingMode = 1;
    ListTemplates();
    pieces[2].templateGizmo = nullptr;
    templates[2]->builderPiece = nullptr;
    Builder_LevelUpkeep(builder.get(), &world);
    EXPECT_EQ(pieces[2].templateGizmo, nullptr) << "not a builder level";
    level.flags = 0x2; // the first word's bit is not the builder flag
    Builder_LevelUpkeep(builder.get(), &world);
    EXPECT_EQ(pieces[2].templateGizmo, nullptr);
    level.flags2 = kLevel2BuiltByBuilder;
    Builder_LevelUpkeep(builder.get(), &world);
    EXPECT_EQ(pieces[2].templateGizmo, templates[2].get()) << "bound to the template of its name";
    EXPECT_EQ(templates[2]->builderPiece, &pieces[2]);
    EXPECT_EQ(humNeeded(), 0) << "a build takes no sounds again";
    gBuilderPendingMode = 3;
    Builder_LevelUpkeep(builder.get(), &world);
    EXPECT_EQ(humNeeded(), 1) << "a test run takes the level's sounds again";
    gBuilderPendingMode = keptPending;
}

// A level the builder built takes its sound set again at each start outside
// the builder's play modes: its listed samples are marked needed.
TEST_F(RunEndFixture, UpkeepOfABuiltLevelAsksForItsSoundsAgain)
{
    ry::test::SoundScope sounds({"sfxnone", "lift_hum"});
    SoundInterface* s = sounds.sound();
    const uint32_t h = s->samples[sounds.Index("lift_hum")].Handle();
    LevelRecord level;
    level.flags2 = kLevel2BuiltByBuilder;
    world.level = &level;
    LevelSfxList_Clear(&world.levelSfx);
    LevelSfxList_Add(&world.levelSfx, nullptr, nullptr, sounds.Index("lift_hum"));
    ListTemplates(); // the pieces keep their templates through the binding
    const int32_t keptMode = gBuilderMode;
    gBuilderMode = 0;
    Builder_LevelUpkeep(builder.get(), &world);
    gBuilderMode = keptMode;
    EXPECT_EQ((s->needed[h >> 4] >> (h & 15)) & 1, 1);
}

} // namespace

namespace {

// A goal obstacle that starts in play ends the run through the builder's real services.
struct StartedTriggerFixture : TwoPlayersFixture {
    // The builder's screens on the real menu stack, whatever menus ran before.
    std::optional<game::test::PageStack> pages;
    std::unique_ptr<gizmo_test::ObstacleSets> sets;
    AreaRecord area;
    BuilderLevelRecord record;
    std::unique_ptr<GizmoObstacle> trigger = std::make_unique<GizmoObstacle>();

    void SetUp() override
    {
        TwoPlayersFixture::SetUp();
        pages.emplace(std::initializer_list<int32_t>{kBuilderScreenFailed, kBuilderScreenRunComplete});
        sets = std::make_unique<gizmo_test::ObstacleSets>(world);
        sets->Give(trigger.get());
        area.flags = kAreaCanUseBuilder;
        world.area = &area;
        world.builderRecord = &record;
        gBuilderMode = 3;
        gBuilderFinishingCharacter = nullptr;
    }
    void TearDown() override
    {
        trigger.reset();
        sets.reset(); // after the trigger
        world.area = nullptr;
        world.builderRecord = nullptr;
        gBuilderFinishingCharacter = nullptr;
        pages.reset();
        TwoPlayersFixture::TearDown();
    }
    // Starts the trigger from rest, as its presence machine does.
    void Start(uint32_t goalFlags)
    {
        gizmo_test::ObstacleSets::PutAt(trigger.get(), kGameAnimAtStart);
        trigger->gameFlags = goalFlags;
        GizmoObstacle_Start(trigger.get());
    }
};

TEST_F(StartedTriggerFixture, AGoalTriggerThatStartsEndsTheTestRun)
{
    Start(kBuilderGoalPlayer1);
    EXPECT_EQ(record.state, kBuilderRecordValidated);
    EXPECT_EQ(gBuilderFinishingCharacter, Player(0));
    EXPECT_EQ(pages->Pages(), std::vector<int32_t>{kBuilderScreenRunComplete});

    // A fail trigger in play, once that screen has closed: the run failed, the level is not validated.
    Menu_ResetStack();
    record.state = 1;
    gBuilderFinishingCharacter = nullptr;
    gBuilderMode = 2;
    Start(kBuilderGoalFail);
    EXPECT_EQ(gBuilderFinishingCharacter, Player(0));
    EXPECT_EQ(pages->Pages(), std::vector<int32_t>{kBuilderScreenFailed});
    EXPECT_EQ(record.state, 1);
}

TEST_F(StartedTriggerFixture, NothingEndsOutsideABuilderRun)
{
    struct Case {
        const char* what;
        uint32_t goalFlags;
        int32_t mode;
        bool builderArea, hasRecord;
    };
    const Case cases[] = {
        {"no goal bits", 0x1, 3, true, true},
        {"building", kBuilderGoalPlayer1, 1, true, true},
        {"not a builder area", kBuilderGoalPlayer1, 3, false, true},
        {"no builder level record", kBuilderGoalPlayer1, 3, true, false},
    };
    for (const Case& c : cases) {
        record.state = 1;
        gBuilderFinishingCharacter = nullptr;
        gBuilderMode = c.mode;
        area.flags = c.builderArea ? kAreaCanUseBuilder : 0;
        world.builderRecord = c.hasRecord ? &record : nullptr;
        Start(c.goalFlags);
        EXPECT_EQ(gBuilderFinishingCharacter, nullptr) << c.what;
        EXPECT_EQ(record.state, 1) << c.what;
    }
}

} // namespace

namespace {

// The gold brick of a goal level: its first collection in plain play completes
// the level and opens the gold-brick page; in builder play, or once the level
// is completed, it ends the builder's session.
struct GoalBrickFixture : BuilderLevelFixture {
    SaveData keptSave = gSaveData;
    BuilderEntryWords keptEntry = gBuilderEntry;
    LevelRecord levelRecord;
    BuilderLevelRecord record;
    alignas(4) uint8_t progress[SaveLayout::kLevelEntryBytes] = {};
    std::optional<game::test::PageStack> menus; // the gold-brick page on the real menu stack

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        menus.emplace(std::initializer_list<int32_t>{19});
        levelRecord.index = 0;
        levelRecord.flags2 = 0x2;
        world.level = &levelRecord;
        world.builderRecord = &record;
        gSaveData.levels = progress;
    }
    void TearDown() override
    {
        world.level = nullptr;
        world.builderRecord = nullptr;
        gSaveData = keptSave;
        gBuilderEntry = keptEntry;
        menus.reset();
        BuilderLevelFixture::TearDown();
    }
    uint32_t Progress() const
    {
        uint32_t word;
        std::memcpy(&word, progress, sizeof word);
        return word;
    }
};

TEST_F(GoalBrickFixture, TheGoldBrickCompletesTheLevelOnceThenEndsTheSession)
{
    gBuilderMode = 0;
    gBuilderEntry = BuilderEntryWords{Player(0), Player(1), 0};
    Pickups_CollectGoldBrick(&world, nullptr, 0, Player(0), 0);
    EXPECT_EQ(Progress() & (1u << 24), 1u << 24);
    EXPECT_EQ(menus->Pages(), std::vector<int32_t>{19});
    EXPECT_EQ(gBuilderEntry.character, Player(0)) << "the session goes on";

    Pickups_CollectGoldBrick(&world, nullptr, 0, Player(0), 0);
    EXPECT_TRUE(menus->Pages().empty()) << "no second gold-brick page: the session's end screen takes over";
    EXPECT_EQ(gBuilderEntry.character, nullptr) << "the completed level ends the session";
    EXPECT_EQ(gBuilderEntry.left, 1);
}

TEST_F(GoalBrickFixture, InATestRunTheGoldBrickValidatesTheLevel)
{
    gBuilderMode = 3;
    Pickups_CollectGoldBrick(&world, nullptr, 0, Player(0), 0);
    EXPECT_EQ(record.state, kBuilderRecordValidated);
    EXPECT_EQ(Progress(), 0u) << "a test run leaves the level's progress alone";
    EXPECT_TRUE(menus->Pages().empty());
    // A kind of -1 is nothing.
    record.state = 1;
    Pickups_CollectGoldBrick(&world, nullptr, -1, Player(0), 0);
    EXPECT_EQ(record.state, 1);
}

} // namespace

namespace {

// The unload of a builder level lets the pieces go and clears the builder's
// state of that level; another level's unload leaves the builder alone.
struct LevelUnloadFixture : BuilderLevelFixture {
    WorldLoadServices keptLoad = gWorldLoad;
    LevelRecord levelRecord;

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        gWorldLoad = WorldLoadServices{};
        world.level = &levelRecord;
    }
    void TearDown() override
    {
        for (BuilderPiece& p : pieces)
            for (void*& owned : p.owned) {
                std::free(owned);
                owned = nullptr;
            }
        Builder_FreeList(builder->pendingList);
        world.level = nullptr;
        gWorldLoad = keptLoad;
        BuilderLevelFixture::TearDown();
    }
    void Unload(uint32_t levelFlags)
    {
        levelRecord.flags2 = levelFlags;
        pieces[2].owned[0] = std::malloc(16);
        builder->tutorialActive = 1;
        builder->levelRunning = 1;
        ASSERT_TRUE(Builder_ListAppend(builder->pendingList, templates[0].get()));
        world.inUse = 1;
        WorldInfo_Unload(&world);
        // The unload destroyed the level's gizmo system and its managers with it.
        for (auto& m : managers)
            (void)m.release();
    }
};

TEST_F(LevelUnloadFixture, ABuilderLevelsUnloadReleasesThePiecesAndTheBuildersLevelState)
{
    Unload(kLevel2BuiltByBuilder);
    EXPECT_EQ(pieces[2].owned[0], nullptr);
    EXPECT_EQ(builder->tutorialActive, 0);
    EXPECT_EQ(builder->levelRunning, 0);
    EXPECT_EQ(builder->pendingList.count, 0);
    EXPECT_EQ(builder->pendingList.head, nullptr);
    EXPECT_EQ(builder->linkCount, 0);
}

TEST_F(LevelUnloadFixture, AnotherLevelsUnloadLeavesTheBuilderAlone)
{
    Unload(0);
    EXPECT_NE(pieces[2].owned[0], nullptr);
    EXPECT_EQ(builder->tutorialActive, 1);
    EXPECT_EQ(builder->levelRunning, 1);
    EXPECT_EQ(builder->pendingList.count, 1);
}

} // namespace

namespace {

// A level start on real loaded character types: the builder's characters
// replace the active players' types and every player's items are taken.
class UpkeepOfThePlayers : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        CharAnim_SetActionNameTables(ry::items_test::TestActionNames(), 106, nullptr);
        ItemTypes_RemoveAll();
        uint8_t* cursor = itemRegion_;
        uint8_t* end = itemRegion_ + sizeof itemRegion_;
        items_ = ItemTypes_LoadMem("PlayerItemTypes.txt", reinterpret_cast<const uint8_t*>(kItems),
                                   uint32_t(std::strlen(kItems)), &cursor, &end);
        ASSERT_NE(items_, nullptr);
        keptCharacters_[0] = gBuilderCharacters[0];
        keptCharacters_[1] = gBuilderCharacters[1];
        keptPending_ = gBuilderPendingMode;
        level_.flags2 = kLevel2BuiltByBuilder;
        world_.level = &level_;
        gBuilderMode = 1;
    }
    void TearDown() override
    {
        gBuilderCharacters[0] = keptCharacters_[0];
        gBuilderCharacters[1] = keptCharacters_[1];
        gBuilderPendingMode = keptPending_;
        CharacterMakeTest::TearDown();
        ItemTypes_RemoveAll();
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    }
    // A player in the slot holding a sword of its own.
    CharacterInstance* Player(int32_t slot, int32_t type)
    {
        CharacterInstance* c = Make(type, float(slot), 0.0f);
        EXPECT_NE(c, nullptr);
        PlayerSlots[slot] = c;
        c->playerIndex = int8_t(slot);
        swords_.push_back(std::make_unique<GizItem>());
        swords_.back()->type = &items_->records[0];
        EXPECT_NE(Character_AddItem(c, swords_.back().get(), 1, 1, 0, 0.0f, 0), nullptr);
        return c;
    }
    static bool Empty(CharacterInstance* c) { return Character_ItemArea(c)->itemList.first == nullptr; }

    static constexpr const char* kItems = "item_type Sword\n obj sword\n sword\n rating 5\n hold_locator\n"
                                          "  locator right_hand\n }\n putaway_locator\n  locator back\n }\n}\n";
    BuilderEditor builder_;
    WorldInfo world_;
    LevelRecord level_;

private:
    ry::items_test::DefinedLocatorNames locators_{ry::items_test::kTestLocators};
    alignas(16) uint8_t itemRegion_[1 << 14] = {};
    ItemTypeTable* items_ = nullptr;
    std::vector<std::unique_ptr<GizItem>> swords_;
    int16_t keptCharacters_[2] = {};
    int32_t keptPending_ = 0;
};

TEST_F(UpkeepOfThePlayers, ActivePlayersBecomeTheBuilderCharactersAndEveryoneLetsGoOfTheirItems)
{
    CharacterInstance* first = Player(0, 0);
    CharacterInstance* second = Player(1, 1);
    ASSERT_FALSE(Empty(first));
    ASSERT_FALSE(Empty(second));
    first->stateFlags |= 1;
    second->stateFlags &= ~1u; // not taking part: its type stays
    gBuilderCharacters[0] = 2;
    gBuilderCharacters[1] = 3;
    gBuilderPendingMode = 1;
    Builder_LevelUpkeep(&builder_, &world_);
    EXPECT_EQ(first->typeId, 2);
    EXPECT_EQ(first->entry, &world.entries[2]);
    EXPECT_EQ(second->typeId, 1);
    EXPECT_TRUE(Empty(first));
    EXPECT_TRUE(Empty(second));

    // Without the builder's characters chosen nobody changes, but the items still go.
    CharacterInstance* third = Player(2, 0);
    third->stateFlags |= 1;
    gBuilderCharacters[1] = -1;
    Builder_LevelUpkeep(&builder_, &world_);
    EXPECT_EQ(third->typeId, 0);
    EXPECT_TRUE(Empty(third));
}

} // namespace
