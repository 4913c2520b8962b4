// The broom forest's safe area from real AI areas, and the chase's shared
// boost over plain character records with the vehicle settings recorded.

#include "game/levels/YearTwoScripts.h"

#include "game/characters/ControlSwap.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/characters/ActionBlock.h"
#include "game/vehicles/VehicleManager.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/controls/GamePads.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The release hook is a plain function pointer, so the lambda put there cannot capture the
// fixture; it reaches the list through this pointer.
std::vector<CharacterInstance*>* gReleased = nullptr;

// Puts two broom riders with a shared mount into slots 0 and 1 and swaps the release for one that
// only records. Recorded riders therefore keep their partner and are still riding on the next
// update.
class BroomForestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRelease_ = gBroomForestRelease;
        // Saves and empties every slot, so that no player left by other code takes part in the
        // update.
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        gReleased = &released_;
        gBroomForestRelease = [](CharacterInstance* c, const float*) { gReleased->push_back(c); };
        std::snprintf(broom_.name, sizeof broom_.name, "hover_broom_red");
        std::snprintf(walker_.name, sizeof walker_.name, "student");
        for (CharacterInstance* c : {&rider_, &other_}) {
            c->stateFlags = kCharInUse | kCharActive;
            c->entry = &broom_;
            // The call yields a reference that can be assigned; a partner that is not null is what
            // makes the character count as riding.
            TakeOver_Partner(c) = &mount_;
        }
        PlayerSlots[0] = &rider_;
        PlayerSlots[1] = &other_;
        world_.aiData = &data_;
    }
    void TearDown() override
    {
        // Removes the links to the mount before the fixture's characters are destroyed.
        for (CharacterInstance* c : {&rider_, &other_})
            TakeOver_Partner(c) = nullptr;
        gBroomForestRelease = savedRelease_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        gReleased = nullptr;
        gBroomSafeArea = -1;
    }
    void (*savedRelease_)(CharacterInstance*, const float*) = nullptr;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    std::vector<CharacterInstance*> released_;
    CharListEntry broom_, walker_;
    CharacterInstance rider_, other_, mount_;
    AIManager data_;
    WorldInfo world_;
};

TEST_F(BroomForestTest, RidersInsideTheSafeAreaKeepTheirRide)
{
    // The safe area is appended second, so finding index 1 shows that the name decides and not the
    // position.
    for (const char* name : {"Pond", "BroomSafeArea"}) {
        auto* a = new AIConvexArea;
        a->name = ShortString_Create(name);
        data_.areas.Append(a);
    }
    BroomForest_BeginPlay(&world_);
    ASSERT_EQ(gBroomSafeArea, 1);
    // Bit 1 stands for area index 1, the safe one.
    rider_.areaMask = 1u << 1;
    other_.areaMask = 1u << 0; // in the pond, not the safe area
    BroomForest_PlayUpdate(&world_);
    EXPECT_EQ(released_, (std::vector<CharacterInstance*>{&other_}));

    // Only the second rider's entry changes. Its partner is still set and it is still outside, so
    // the name test alone must spare it, while the first rider stays protected by the area.
    released_.clear();
    other_.entry = &walker_;
    BroomForest_PlayUpdate(&world_);
    EXPECT_TRUE(released_.empty()) << "only broom and frog riders";
}

TEST_F(BroomForestTest, ALevelWithoutTheAreaThrowsEveryRiderOff)
{
    BroomForest_BeginPlay(&world_);
    EXPECT_EQ(gBroomSafeArea, -1);
    // With every bit set, the rider would be safe for any valid index, so its release shows that
    // -1 is never used as a bit number. The result lists the riders in slot order.
    rider_.areaMask = ~uint64_t{0};
    BroomForest_PlayUpdate(&world_);
    EXPECT_EQ(released_, (std::vector<CharacterInstance*>{&rider_, &other_}));
}

// A human driver taking part by state bit 20, its pad and its car on a real
// vehicle manager; the boost and the run are actions of the action tables.
class ChaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The run and boost ids are globals that the start rebinds, so they are saved along with
        // the slots, frame time and manager.
        savedRun_ = gChaseRunAction;
        savedBoost_ = gChaseBoostAction;
        savedFrame_ = Game_FrameTime;
        savedManager_ = gVehicleManager;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        // Steps of 0.1 seconds make 20 frames fill the boost's 2 seconds and 100 frames drain its
        // lock.
        Game_FrameTime = 0.1f;
        CharAnim_SetActionNameTables(kNames, 4, kAliases);
        manager_ = std::make_unique<VehicleManager>();
        gVehicleManager = manager_.get();
        manager_->flags = VEHICLE_MANAGER_LOADED;
        car_ = &manager_->instances[0];
        car_->character = &driver_;
        // The car is entered in the active list by hand, together with the count.
        manager_->active[manager_->activeCount++] = car_;
        driver_.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        // Makes the driver a chaser without the run action, which would withhold the boost.
        driver_.flags4548 = 1u << 20;
        driver_.typeBlock.control = &pad_;
        PlayerSlots[0] = &driver_;
        // The fresh state comes before the start, which sets the first-frame flag in it. The name
        // tables are already in place by then, since the start looks both actions up in them.
        gChase = ChaseState{};
        Chase_Start(nullptr);
    }
    void TearDown() override
    {
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        gVehicleManager = savedManager_;
        Game_FrameTime = savedFrame_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        gChase = ChaseState{};
        gChaseRunAction = savedRun_;
        gChaseBoostAction = savedBoost_;
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Chase_PlayUpdate(nullptr);
    }
    // Replaces the whole word of held buttons, so the horn is never pressed in these tests.
    void Hold(bool boost) { pad_.words[1] = boost ? kChaseBoostButton : 0u; }
    bool Boosting() const { return driver_.typeBlock.action.id == gChaseBoostAction; }
    // Bit 0x80 is the one that the update's drive flag ends up in.
    bool Driving() const { return (car_->secondFlags & 0x80u) != 0; }
    float Speed() const { return car_->speedScale; }

    static inline const char* const kNames[] = {"Jump", "Other", "Third", "Fourth"};
    // Neither chase name is among the plain names, so both must be found as aliases. The boost's
    // alias is in lower case, so binding it also needs a lookup that ignores case. The null entry
    // ends the list.
    static inline const CharActionAlias kAliases[] = {{"chaseboost", 1}, {"ChaseRun", 3}, {nullptr, 0}};
    int16_t savedRun_ = -1, savedBoost_ = -1;
    float savedFrame_ = 0.0f;
    VehicleManager* savedManager_ = nullptr;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    std::unique_ptr<VehicleManager> manager_;
    VehicleInstance* car_ = nullptr;
    GamePadState pad_;
    CharacterInstance driver_;
};

TEST_F(ChaseTest, ABoostHeldTwoSecondsEndsAndLocksForTen)
{
    ASSERT_EQ(gChaseBoostAction, 1);
    Hold(true);
    // The first frame both starts the action and adds its 0.1 seconds, so the speed and drive flag
    // are expected at once.
    Frames(1);
    EXPECT_EQ(gChase.firstFrame, 0);
    EXPECT_TRUE(Boosting());
    EXPECT_TRUE(Driving());
    EXPECT_FLOAT_EQ(Speed(), 1.2f);
    // The timer stands at 0.1 here. Nineteen frames bring it to 2.0, and the twentieth finds the
    // limit reached, ends the action and sets the timer to 10.
    Frames(20); // 2.0 s of boost, then the frame that ends it
    EXPECT_FALSE(Boosting()) << "the boost's action ended";
    EXPECT_FALSE(Driving());
    EXPECT_EQ(gChase.boostAvailable, 0);
    EXPECT_EQ(gChase.boostTimer, kChaseBoostLock);
    EXPECT_FLOAT_EQ(Speed(), 1.0f);

    // With the button down and the boost locked, neither the boosting nor the draining branch
    // runs, so the timer must not move at all.
    Frames(10);
    EXPECT_EQ(gChase.boostTimer, kChaseBoostLock) << "locked while still held";
    EXPECT_FALSE(Boosting());
    Hold(false);
    // Takes 9.9 of the 10 seconds off, which leaves about 0.1 and the boost still locked.
    Frames(99);
    EXPECT_EQ(gChase.boostAvailable, 0);
    // One frame is due; the second allows for the rounding that builds up over a hundred
    // subtractions.
    Frames(2);
    EXPECT_EQ(gChase.boostAvailable, 1) << "ten seconds after release";
}

TEST_F(ChaseTest, AnEarlyReleaseResumesFromTheTimeLeft)
{
    Hold(true);
    // Five frames put 0.5 on the timer, two released ones take it to 0.3 and one more held frame
    // brings it to 0.4. The boost must not start over from zero, nor may the release lock it.
    Frames(5);
    EXPECT_NEAR(gChase.boostTimer, 0.5f, 1e-5f);
    Hold(false);
    Frames(2);
    EXPECT_NEAR(gChase.boostTimer, 0.3f, 1e-5f);
    EXPECT_EQ(gChase.boostAvailable, 1);
    EXPECT_FLOAT_EQ(Speed(), 1.0f);
    Hold(true);
    Frames(1);
    EXPECT_NEAR(gChase.boostTimer, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(Speed(), 1.2f);
}

// The chase's own defaults over a real vehicle manager and a real character
// definition: the start binds both actions by name, the human driver's boost
// plays the boost's animation and drives at 1.2, the computer runner drives
// with the run pair, both may use the horn and the driver's horn is counted.
TEST(ChaseDefaults, TheStartBindsTheActionsAndTheSettingsReachEachDriversVehicle)
{
    // No fixture here, so every global that the test changes is copied first and put back at the
    // end.
    const ChaseState savedChase = gChase;
    const int16_t savedRun = gChaseRunAction, savedBoost = gChaseBoostAction;
    const float savedFrame = Game_FrameTime;
    VehicleManager* savedManager = gVehicleManager;
    CharacterInstance* savedSlots[kMaxPlayers];
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        savedSlots[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;

    // Action 1 is the boost, with a one-second animation; action 3 the run.
    charsys::test::CharWorld anims;
    // The expected length of one second is checked further down through the action's value.
    CharAnimEntry* boostAnim = anims.Add({.action = 1, .entryFrame = 0, .exitFrame = 31, .fps = 30});
    boostAnim->loaded = 1;
    CharRecord record;
    record.definition = &anims.definition;
    ResourceLoader* loader = ResLoader_Create(0, 0, 8);
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(CharTable_Create(4, 878, nullptr, nullptr), nullptr);
    // The same id as the driver's type id below; the boost's length is asked for by type id, so
    // the two must agree.
    record.id = 2;
    record.context = loader->current;
    CharTable_AddRecord(nullptr, &record);
    const char* const names[] = {"Jump", "Other", "Third", "Fourth"};
    const CharActionAlias aliases[] = {{"chaseboost", 1}, {"ChaseRun", 3}, {nullptr, 0}};
    CharAnim_SetActionNameTables(names, 4, aliases);

    auto manager = std::make_unique<VehicleManager>();
    gVehicleManager = manager.get();
    manager->flags = VEHICLE_MANAGER_LOADED;
    CharacterInstance driver, runner;
    driver.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    driver.flags4548 = 1u << 20;
    driver.record = &record;
    driver.typeId = 2;
    // Neither player controlled nor marked by bit 20, so the runner takes part through its run
    // action alone and gets the computer speed.
    runner.stateFlags = kCharInUse | kCharActive;
    VehicleInstance* cars[2] = {&manager->instances[0], &manager->instances[1]};
    cars[0]->character = &driver;
    cars[1]->character = &runner;
    for (VehicleInstance* v : cars)
        manager->active[manager->activeCount++] = v;
    PlayerSlots[0] = &driver;
    // Slot 2 leaves a gap at slot 1, which shows that the per-slot values go by slot and not by
    // the number of chasers.
    PlayerSlots[2] = &runner;
    Game_FrameTime = 0.1f;

    GamePadState pad;
    pad.words[1] = kChaseBoostButton | kChaseHornButton;
    driver.typeBlock.control = &pad;
    gChase = ChaseState{};
    // Leftover values at the last place of one row and the first of another, for the first frame
    // to clear.
    gChase.slotValues[0][7] = gChase.slotValues[2][0] = 5.0f;
    gChase.rideWord[1] = kChaseRideDriven; // no chaser in slot 1
    Chase_Start(nullptr);
    EXPECT_EQ(gChaseBoostAction, 1);
    EXPECT_EQ(gChaseRunAction, 3);
    // Must follow the start, which binds the run action's id.
    Character_SetAction(&runner.typeBlock.action, gChaseRunAction);
    Chase_PlayUpdate(nullptr);
    Chase_PlayUpdate(nullptr); // the horn counts once while held

    EXPECT_EQ(driver.typeBlock.action.id, 1);
    EXPECT_EQ(driver.typeBlock.action.animation, 1);
    EXPECT_EQ(driver.animation.current, 1) << "the boost's animation plays at once";
    EXPECT_NEAR(driver.typeBlock.action.value, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cars[0]->speedScale, 1.2f);
    EXPECT_FLOAT_EQ(cars[1]->speedScale, 1.1f);
    // 0x80 is the drive flag, so 0x20 is the horn permission. The driver gets the drive flag
    // through its boost, the runner through its run.
    for (VehicleInstance* v : cars)
        EXPECT_EQ(v->secondFlags & 0xA0u, 0xA0u) << "drive flag and horn allowed";
    EXPECT_FLOAT_EQ(cars[1]->turnRates[0], kChaseRunPair[0]);
    EXPECT_FLOAT_EQ(cars[1]->turnRates[1], kChaseRunPair[1]);
    EXPECT_EQ(cars[0]->turnRates[0], 0.0f) << "only the runner takes the pair";
    EXPECT_EQ(gChase.horns[0], 1u);
    EXPECT_EQ(gChase.horns[2], 0u);
    EXPECT_EQ(gChase.slotValues[0][7], 0.0f);
    EXPECT_EQ(gChase.slotValues[2][0], 0.0f);
    EXPECT_EQ(gChase.rideWord[0], kChaseRideDriven) << "boosting";
    EXPECT_EQ(gChase.rideWord[2], kChaseRideDriven) << "running";
    EXPECT_EQ(gChase.rideWord[1], kChaseRideDriven) << "only the chasers' words change";
    // The first-frame flag is used up by now, so this value has to survive the next update.
    gChase.slotValues[0][3] = 2.0f;
    pad.words[1] = 0;
    // Ended by hand, because letting go of the button does not end the boost action in the update.
    Character_SetAction(&driver.typeBlock.action, -1);
    Chase_PlayUpdate(nullptr);
    EXPECT_EQ(gChase.rideWord[0], 0) << "neither boosting nor running";
    EXPECT_EQ(gChase.slotValues[0][3], 2.0f) << "cleared on the first frame only";

    // Without the names in the tables both actions stay unbound.
    CharAnim_SetActionNameTables(names, 4, nullptr);
    // Binding again has to replace the ids 1 and 3 from before, not keep them when the lookup
    // fails.
    Chase_Start(nullptr);
    EXPECT_EQ(gChaseBoostAction, -1);
    EXPECT_EQ(gChaseRunAction, -1);

    // The tables are arrays local to this test, so they are unhooked before it returns.
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    CharTable_Destroy();
    ResLoader_Destroy();
    gVehicleManager = savedManager;
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        PlayerSlots[i] = savedSlots[i];
    Game_FrameTime = savedFrame;
    gChaseRunAction = savedRun;
    gChaseBoostAction = savedBoost;
    gChase = savedChase;
}

} // namespace

namespace {

// The infirmary's idle cutscene is queued whenever it is not playing, except
// while the bed cutscene plays and has more than a second to go.
TEST(Infirmary, TheIdleCutsceneComesBackUnlessTheBedOneHasMoreThanASecondToGo)
{
    char idleName[] = "InfirmaryIdle", bedName[] = "infirmarybed";
    CutsceneDef defs[2];
    defs[0].name = idleName;
    // Spelled in lower case, unlike the name the script asks for, so the bed cutscene is found
    // only if case is ignored.
    defs[1].name = bedName;
    SceneAnimInstance instances[2]{};
    LevelCutscene idle, bed;
    idle.instance = &instances[0];
    bed.instance = &instances[1];
    // The idle cutscene is left without a definition at first, to test the repeated lookup.
    bed.def = &defs[1];
    LevelCutscene* objects[2] = {&idle, &bed};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 2;
    WorldInfo world;
    world.cutscenes = &set;
    const CutsceneState saved = gCutscenes;
    gCutscenes = CutsceneState{};

    Infirmary_BeginPlay(&world);
    EXPECT_EQ(gInfirmary.idle, nullptr) << "the idle cutscene has no definition yet";
    // Returns early, since both cutscenes must be usable before anything is queued.
    Infirmary_PlayUpdate(&world);
    EXPECT_EQ(gCutscenes.queueCount, 0);
    idle.def = &defs[0]; // found again while it is missing
    // The bed cutscene plays: 90 frames at 30 per second, so 3 seconds.
    instances[1].state = kSceneAnimAnimating;
    instances[1].fps = 30.0f;
    instances[1].frames = 90.0f;
    // Each row gives the bed's frame, which of the two play and how many requests are expected.
    // With the bed playing, frame 59 is at 1.97 seconds and still blocks, while frame 60 is at
    // exactly 2.0 and does not. An idle cutscene that is already playing is not queued again.
    struct Case {
        float bedTime;
        bool bedPlaying, idlePlaying;
        int32_t queued;
    } cases[] = {
        {30.0f, true, false, 0}, {59.0f, true, false, 0}, {60.0f, true, false, 1},
        {30.0f, false, false, 1}, {80.0f, true, true, 0}, {10.0f, false, true, 0},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the count shows only what that one update queued.
        gCutscenes.queueCount = 0;
        instances[1].time = c.bedTime;
        instances[1].state = c.bedPlaying ? kSceneAnimAnimating : 0;
        instances[0].state = c.idlePlaying ? kSceneAnimAnimating : 0;
        Infirmary_PlayUpdate(&world);
        ASSERT_EQ(gCutscenes.queueCount, c.queued) << c.bedTime << " " << c.bedPlaying << c.idlePlaying;
        if (c.queued) {
            EXPECT_EQ(gCutscenes.queue[0], &idle);
        }
        EXPECT_EQ(gInfirmary.bed, &bed);
    }
    gCutscenes = CutsceneState{};
    Infirmary_PlayUpdate(nullptr); // kept from before: still queues
    // Drops the pointers to this test's local cutscenes. The update after it has neither a world
    // nor anything found before, and must simply return.
    gInfirmary = InfirmaryState{};
    Infirmary_PlayUpdate(nullptr);
    gCutscenes = saved;
}

} // namespace

namespace {

// Global so that the lookup lambda, which captures nothing, can return its address.
CharacterInstance gFrog;

// The frog falls no faster than 2.07 a second; a level that makes it late
// gets it on the first frame it exists.
TEST(WashroomFrog, FallsNoFasterThanTheLimitOnceTheLevelHasIt)
{
    // Static for the same reason, and therefore set to false by hand, since a static keeps its
    // value if the test runs again.
    static bool present;
    present = false;
    AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
        return present && std::strcmp(name, kWashroomFrog) == 0 ? &gFrog : nullptr;
    });
    Frog_BeginPlay(nullptr);
    EXPECT_EQ(gWashroomFrog, nullptr);
    // Faster than the limit, yet it has to stay unchanged, because the script holds no frog yet.
    gFrog.velocity[1] = -5.0f;
    Frog_PlayUpdate(nullptr);
    EXPECT_EQ(gFrog.velocity[1], -5.0f) << "not found yet";
    present = true;
    // The first row also covers the late lookup: the update must find the frog and limit it in the
    // same frame. The others check a speed exactly at the limit, a slower fall and a rise, which
    // all stay as they are.
    const struct {
        float speed, kept;
    } cases[] = {{-5.0f, kFrogFallLimit}, {-2.07f, -2.07f}, {-1.0f, -1.0f}, {3.0f, 3.0f}};
    for (const auto& c : cases) {
        gFrog.velocity[1] = c.speed;
        Frog_PlayUpdate(nullptr);
        EXPECT_FLOAT_EQ(gFrog.velocity[1], c.kept) << c.speed;
    }
    EXPECT_EQ(gWashroomFrog, &gFrog);
    // Forgets the frog and removes the lookup, so neither reaches the tests that follow.
    gWashroomFrog = nullptr;
    AIGame_SetCharacterLookup(nullptr);
}

} // namespace
