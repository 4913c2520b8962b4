// The level and area progress records over a real gizmo system with a flow,
// real specials, a game animation system, socks and the area's messages, stored in
// region 0 of a real save data block: leaving and entering a level again,
// free play, levels entered afresh, the spare record, forgetting, and stored
// bytes that do not fit the record.
#include "game/progress/LevelProgress.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSteps.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFlowTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialProgress.h"
#include "game/levels/LevelStart.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveCoreTestSupport_test.h"
#include "game/progress/SaveData.h"
#include "game/progress/StoryYears.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/Socks.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "ry2api/rycore/rymemorymanager.h"

#include "game/hud/StatusPageSteps.h"
#include "game/hud/StatusScreenRun.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace gizmo_test;

constexpr uint32_t kStoresProgress = 0x20000;
constexpr uint32_t kEnterAfresh = 0x4000;
constexpr uint32_t kStoryArea = 1u << 26;

// Type A's record starts with every gizmo active and visible, as a real type's reset gives.
void RegisterProgressA(uint32_t index, GizmoTypeDescriptor* d)
{
    RegisterTestA(index, d);
    d->hooks.resetProgress = [](WorldInfo*, GizmoProgress* p) { p->items[0]->SetAll(1); };
}
constexpr GizmoTypeTableRow kProgressTypes[] = {
    {RegisterProgressA, nullptr},   {RegisterTestB, "Bee"},     {RegisterTestData, nullptr},
    {GizmoGroup_Register, nullptr}, {RegisterTestOwn, nullptr}, {MessageGizmo_Register, nullptr},
    {nullptr, nullptr},
};

class LevelProgressRecords : public FlowTextFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kProgressTypes; }
    void SetUp() override
    {
        FlowTextFixture::SetUp();
        world.gizmoSys = sys;
        savedSave_ = gSaveData;
        savedStore_ = gProgressStore;
        savedPlay_ = gPlayState;
        savedHooks_ = gSpecialHooks;
        savedCurrent_ = gCurrentWorld;
        savedWorlds_ = gWorldBlock;
        gSpecialSceneClass = 3;
        saveBytes_.assign(kSaveDataBytes + 64, 0);
        uint8_t* cursor = saveBytes_.data();
        ASSERT_TRUE(SaveData_Allocate(&cursor, saveBytes_.data() + saveBytes_.size()));
        ProgressStore_TakeSaveRegion(&store);
        gProgressStore = &store;
        gPlayState.freePlay = 0;
        gCurrentWorld = &world;
        gWorldBlock = nullptr;

        std::strcpy(levelRecord.name, "Y2Greenhouse");
        levelRecord.index = 2;
        levelRecord.flags2 = kStoresProgress;
        std::strcpy(area.name, "Y2Grounds");
        area.flags |= kStoryArea;
        world.area = &area;
        Build();
    }
    void TearDown() override
    {
        Unload();
        DropGlobal(message);
        DropGlobal(permanent);
        LevelProgress_Free(&world);
        delete world.levelProgress[1];
        world.levelProgress[1] = nullptr;
        AreaProgress_Free(&area);
        gSaveData = savedSave_;
        gProgressStore = savedStore_;
        gPlayState = savedPlay_;
        gSpecialHooks = savedHooks_;
        gSpecialSceneClass = -1;
        gCurrentWorld = savedCurrent_;
        gWorldBlock = savedWorlds_;
        FlowTextFixture::TearDown();
    }

    // The level as loaded: two gizmos in a flow of two boxes, two numbered
    // specials (the first animated, in a game animation set), socks 3 and 9
    // switched off by the level's text, and the area's message at its start.
    void Build()
    {
        socks.assign(SOCK_COUNT, SockRecord{});
        socks[3].flags = socks[9].flags = SOCK_TURNED_OFF;
        sockHeader = std::make_unique<SockTableHeader>();
        sockHeader->table = socks.data();
        world.cameraSocks = sockHeader.get();
        gate = Place(kTypeA, "gate");
        lift = Place(kTypeA, "lift");
        gate->SetActive(1);
        lift->SetActive(1);
        ASSERT_NE(Load(GizmoBox("gate", {}, {1}) + GizmoBox("lift", {{0, 0}}, {})), nullptr);
        GIZFLOW_Reset(flow, nullptr, 0);
        SpecialSystem_Init(&specials);
        door = Special("door", 100);
        lamp = Special("lamp", 0);
        SpecialSystem_FindSpecial(&specials, "door", 0);
        SpecialSystem_FindSpecial(&specials, "lamp", 0);
        world.specialSystem = &specials;
        animSys = std::make_unique<GameAnimSys>(&specials);
        world.animSys = animSys.get();
        doorSet = GameAnimSet_Create(&world, 0);
        GameAnimObj_Create(doorSet, door, 1.0f, 40.0f, 1, 1);
        door->SetAnimTime(1.0f);
        GameAnimSet_UpdateState(doorSet);
        message = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), &world, "CropsWatered", 0, nullptr);
        ASSERT_NE(message, nullptr);
        message->value = 0.0f;
    }
    static void DropGlobal(KUBOMessage*& m)
    {
        if (!m)
            return;
        KUBOMessageSys::Get()->globals.messages.Unlink(m);
        delete m;
        m = nullptr;
    }
    // The message's position in the global list, which the area's record follows.
    static int32_t Slot(const KUBOMessage* m)
    {
        int32_t i = 0;
        for (KUBOMessage* x = KUBOMessageSys::Get()->globals.messages.First(); x;
             x = CSListHeader<KUBOMessage>::Next(x), ++i)
            if (x == m)
                return i;
        return -1;
    }
    float AreaValue(const KUBOMessage* m) const { return area.progress->messages->items[0]->GetFloat(Slot(m)); }
    void Unload()
    {
        animSys.reset();
        world.animSys = nullptr;
        world.cameraSocks = nullptr;
        SpecialSystem_DeleteAll(&specials);
        world.specialSystem = nullptr;
        Clear();
        if (GizmoAIMessageManager* m = KUBOMessageSys_LevelManager(&world))
            while (KUBOMessage* msg = m->messages.First()) {
                m->messages.Unlink(msg);
                delete msg;
            }
    }
    KuboSpecial* Special(const char* name, int32_t frames)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->SetVisible(1);
        if (frames > 0) {
            object->anim = new SceneObjectAnim;
            object->anim->owner = object;
            object->anim->frameCount = frames;
        }
        return SpecialSystem_CreateSpecial(&specials, object, 3);
    }
    // Play changes every kind of state the record keeps.
    void Play()
    {
        gate->SetActive(0);
        lamp->object->SetVisible(0);
        GameAnimSet_JumpToEnd(doorSet);
        GameAnimSet_UpdateState(doorSet);
        Box(1)->flags |= kFlowOutput;
        message->value = 3.0f;
        Socks_TurnOn(socks.data(), 3);
        Socks_TurnOff(socks.data(), 31);
    }
    bool SockOff(int32_t i) const { return (socks[i].flags & SOCK_TURNED_OFF) != 0; }
    // The level start's steps that hand the records to the world, then the
    // flow's first pass of play (which switches on the gizmos of boxes that
    // wait on nothing).
    void StartLevel()
    {
        SpecialProgress_Apply(&world);
        GameProgress_Reset(&world);
        AnimProgress_Reset();
        GizmoSys_LoadProgress(world.gizmoSys, &world, LevelProgress_GetGizmoProgress(&world, 0));
        LevelProgress_ApplyFlowStart(&world);
        GIZFLOW_Update(flow);
    }
    bool PlayedStateShows()
    {
        return !(gate->flags & kGizmoActive) && !lamp->object->IsVisible() && doorSet->state == kGameAnimAtEnd &&
               (Box(1)->flags & kFlowOutput) && message->value == 3.0f && !SockOff(3) && SockOff(9) && SockOff(31);
    }
    // The level's own objects as loaded (the area's messages are the area record's).
    bool LevelAsLoaded()
    {
        return (gate->flags & kGizmoActive) && lamp->object->IsVisible() && doorSet->state == kGameAnimAtStart &&
               !(Box(1)->flags & kFlowOutput) && SockOff(3) && SockOff(9) && !SockOff(31);
    }
    bool LoadedStateShows() { return LevelAsLoaded() && message->value == 0.0f; }
    std::string Describe()
    {
        return std::to_string((gate->flags & kGizmoActive) != 0) + std::to_string(lamp->object->IsVisible()) +
               std::to_string(doorSet->state) + std::to_string((Box(1)->flags & kFlowOutput) != 0) +
               std::to_string(message->value) + " socks " + std::to_string(SockOff(3)) +
               std::to_string(SockOff(9)) + std::to_string(SockOff(31));
    }
    // Leaves the level as the level ending does and enters it again from a fresh load.
    void LeaveAndEnter()
    {
        LevelProgress_Save(&world, 0);
        LevelProgress_Free(&world);
        Unload();
        Build();
        KuboProgressAllocateProgress(&world, 0, 0);
        StartLevel();
    }
    uint8_t* Region0() { return store.regions[0].start; }

    ProgressStore store;
    std::vector<uint8_t> reloaded; // a save data block read back from a save slot
    AreaRecord area;
    SpecialSystem specials;
    std::unique_ptr<GameAnimSys> animSys;
    TestGizmo* gate = nullptr;
    TestGizmo* lift = nullptr;
    KuboSpecial* door = nullptr;
    KuboSpecial* lamp = nullptr;
    GameAnimSet* doorSet = nullptr;
    KUBOMessage* message = nullptr;
    KUBOMessage* permanent = nullptr;
    std::vector<SockRecord> socks;
    std::unique_ptr<SockTableHeader> sockHeader;

private:
    std::vector<uint8_t> saveBytes_;
    SaveData savedSave_;
    ProgressStore* savedStore_ = nullptr;
    PlayState savedPlay_;
    SpecialHooks savedHooks_;
    WorldInfo* savedCurrent_ = nullptr;
    WorldInfo* savedWorlds_ = nullptr;
};

TEST_F(LevelProgressRecords, ALevelEnteredAgainTakesTheStateItWasLeftIn)
{
    KuboProgressAllocateProgress(&world, 0, 0);
    LevelProgress* record = LevelProgress_Get(&world, 0);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->storedBlock, nullptr);
    EXPECT_EQ(record->storedRegion, 0);
    EXPECT_EQ(std::memcmp(record->storedBlock, "Y2Greenhouse", 13), 0);
    ASSERT_NE(area.progress, nullptr);
    ASSERT_NE(area.progress->storedBlock, nullptr);
    EXPECT_EQ(std::memcmp(area.progress->storedBlock, "Y2Grounds", 10), 0);
    float far;
    std::memcpy(&far, record->raw + kLevelProgressRawFarFloat, 4);
    EXPECT_EQ(far, 2000000.0f);
    StartLevel();
    EXPECT_TRUE(LoadedStateShows()) << Describe();
    // Entered without saved flow state, the level's flow starts over the
    // gizmos' own start: the lift its box drives stays off until the box fires.
    EXPECT_FALSE(lift->flags & kGizmoActive);

    Play();
    EXPECT_TRUE(PlayedStateShows());
    LeaveAndEnter();
    EXPECT_TRUE(PlayedStateShows());
    // The lift's box still waits on the gate's output, as when the level was left.
    EXPECT_FALSE(lift->flags & kGizmoActive);
    // Entering the level found its block again, after the area's, instead of adding one.
    EXPECT_EQ(LevelProgress_Get(&world, 0)->storedBlock,
              Region0() + 48 + ProgressBlock_DataSize(area.progress->storedBlock));
}

// The level's and the area's blocks go into a save slot of a private profile
// folder through the save core's own thread, are read back into a fresh save
// data block, and entering the level again restores from there.
TEST_F(LevelProgressRecords, TheStateSurvivesASaveSlotRoundTrip)
{
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    Play();
    LevelProgress_Save(&world, 0);
    LevelProgress_Free(&world);
    AreaProgress_Free(&area);
    Unload();
    uint8_t* before = Region0();
    SaveCore_RoundTrip(&reloaded);
    ProgressStore_TakeSaveRegion(&store);
    ASSERT_NE(Region0(), before);
    Build();
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    EXPECT_TRUE(PlayedStateShows()) << Describe();
    ASSERT_NE(area.progress, nullptr);
    EXPECT_EQ(AreaValue(message), 3.0f); // from the area's block
}

// A save taken in the middle of a level (the shop's, the leave question's)
// prepares first: the stored blocks then hold the played state, and a fresh
// load of them gives it back even though the level was never left.
TEST_F(LevelProgressRecords, PreparingForASaveStoresThePlayedStateWithoutLeaving)
{
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    Play();
    const std::vector<uint8_t> before(Region0(), store.regions[0].end);
    Progress_PrepareForSave();
    EXPECT_NE(std::memcmp(before.data(), Region0(), before.size()), 0) << "the blocks took the played state";
    // Dropped as a crash after the save would, with no level-leave save.
    LevelProgress_Free(&world);
    Unload();
    Build();
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    EXPECT_TRUE(PlayedStateShows()) << Describe();

    WorldInfo* const current = gCurrentWorld;
    gCurrentWorld = nullptr;
    Progress_PrepareForSave(); // no world: nothing to store
    gCurrentWorld = current;
}

// The status screen's save-and-return page, with the game's own answers,
// prepares the save the same way, and closes the menus before asking for it.
TEST_F(LevelProgressRecords, TheStatusScreensSaveAndReturnPageStoresThePlayedState)
{
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    Play();
    GameFramework* const savedFramework = gGameFramework;
    gGameFramework = nullptr; // no framework save object here
    const std::unique_ptr<MenuSystem> savedMenus = std::make_unique<MenuSystem>(gMenuSystem);
    static const MenuRegistration kPause = {2, nullptr, nullptr, nullptr, nullptr, {kMenuNone, kMenuNone}, 0, 0, 0};
    Menu_RegisterGameMenus(&kPause, 1, 0, 0, 0);
    ASSERT_EQ(Menu_Push(2, 0), 1);

    StatusPage page[2] = {};
    page[0].id = 11;
    page[1].id = -1;
    StatusPages_InstallHandlers(page);
    ASSERT_NE(page[0].update, nullptr);
    page[0].state = 0;
    const std::vector<uint8_t> before(Region0(), store.regions[0].end);
    StatusState state;
    page[0].update(&page[0], &state, 0.0f);
    EXPECT_NE(std::memcmp(before.data(), Region0(), before.size()), 0) << "the blocks took the played state";
    EXPECT_EQ(Menu_Depth(), 0);

    gMenuSystem = *savedMenus;
    gGameFramework = savedFramework;
}

TEST_F(LevelProgressRecords, FreePlayKeepsNothingAndRegionOneStaysEmpty)
{
    gPlayState.freePlay = 1;
    KuboProgressAllocateProgress(&world, 0, 0);
    ASSERT_NE(LevelProgress_Get(&world, 0), nullptr);
    EXPECT_EQ(LevelProgress_Get(&world, 0)->storedBlock, nullptr);
    EXPECT_EQ(area.progress->storedBlock, nullptr);
    StartLevel();
    Play();
    LeaveAndEnter();
    // The area's record keeps its messages in memory, but the level's own
    // objects start from the fresh level record.
    ASSERT_NE(area.progress->messages, nullptr);
    EXPECT_EQ(AreaValue(message), 3.0f);
    EXPECT_TRUE(LevelAsLoaded()) << Describe();
    EXPECT_EQ(message->value, 3.0f);
    EXPECT_EQ(store.regions[1].start, nullptr);
    EXPECT_EQ(Region0()[0], 0); // nothing went into the story region either
}

// The socks' switched-off flags are kept as the raw state's last word, bit i
// for sock i, stored little-endian like the rest of the bytes.
TEST_F(LevelProgressRecords, TheSocksSwitchedFlagsAreKeptInTheRawStatesLastWord)
{
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    EXPECT_TRUE(SockOff(3) && SockOff(9)) << "a fresh record leaves the level text's flags";
    Play();
    LevelProgress_Save(&world, 0);
    const uint8_t* word = LevelProgress_Get(&world, 0)->raw + kLevelProgressRawObjectFlags;
    EXPECT_EQ(word[0], 0x00);
    EXPECT_EQ(word[1], 0x02); // sock 9
    EXPECT_EQ(word[2], 0x00);
    EXPECT_EQ(word[3], 0x80); // sock 31
    const uint8_t* stored = LevelProgress_Get(&world, 0)->storedBlock;
    const uint32_t size = ProgressBlock_DataSize(stored);
    EXPECT_EQ(std::memcmp(stored + 48 + size - 4, word, 4), 0) << "the block holds the same bytes";

    // Applied to a world, the flags switch every sock both ways.
    socks[9].flags &= ~SOCK_TURNED_OFF;
    socks[4].flags |= SOCK_TURNED_OFF | SOCK_RIBBON;
    LevelProgress_ApplyObjectFlags(&world);
    EXPECT_TRUE(SockOff(9) && SockOff(31) && !SockOff(3) && !SockOff(4));
    EXPECT_EQ(socks[4].flags, SOCK_RIBBON) << "only the switched-off flag changes";
    world.cameraSocks = nullptr;
    LevelProgress_ApplyObjectFlags(&world); // a level without socks
    LevelProgress_ApplyObjectFlags(nullptr);
}

// The area's record holds the values of the global list, the area's messages
// for every level of it: another level of the area gets them back, its own
// level messages keep their start, and permanent messages are never restored.
TEST_F(LevelProgressRecords, AnotherLevelOfTheAreaGetsTheAreasMessagesButNotTheLevels)
{
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    permanent = KUBOMessageSys::FindOrCreateMessage(sys, &world, "FreePlayOn", 0, nullptr);
    permanent->flags |= kMessagePermanent;
    const uintptr_t levelScope = reinterpret_cast<uintptr_t>(&world);
    KUBOMessage* gate = KUBOMessageSys::FindOrCreateMessage(sys, &world, "GateOpen", levelScope, nullptr);
    ASSERT_NE(gate, nullptr);
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    Play();
    gate->value = 5.0f;
    permanent->value = 1.0f;
    LevelProgress_Save(&world, 0);
    LevelProgress_Free(&world);
    Unload();

    std::strcpy(levelRecord.name, "Y2Potions");
    Build();
    KUBOMessage* bridge = KUBOMessageSys::FindOrCreateMessage(sys, &world, "BridgeDown", levelScope, nullptr);
    ASSERT_NE(bridge, nullptr);
    permanent->value = 2.0f;
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    EXPECT_EQ(message->value, 3.0f);
    EXPECT_EQ(bridge->value, 0.0f) << "no value of the other level's messages";
    EXPECT_EQ(permanent->value, 2.0f);
    EXPECT_TRUE(LevelAsLoaded()) << Describe();
}

TEST_F(LevelProgressRecords, ALevelOutsideTheStoryAreaKeepsNothing)
{
    area.flags &= ~kStoryArea;
    KuboProgressAllocateProgress(&world, 0, 0);
    EXPECT_EQ(LevelProgress_Get(&world, 0)->storedBlock, nullptr);
    // Unless the level is kept whatever its area.
    LevelProgress_Free(&world);
    levelRecord.flags2 |= 0x1000;
    KuboProgressAllocateProgress(&world, 0, 0);
    EXPECT_NE(LevelProgress_Get(&world, 0)->storedBlock, nullptr);
    // A level that keeps no progress gets no block.
    LevelProgress_Free(&world);
    levelRecord.flags2 = 0;
    KuboProgressAllocateProgress(&world, 0, 0);
    ASSERT_NE(LevelProgress_Get(&world, 0), nullptr);
    EXPECT_EQ(LevelProgress_Get(&world, 0)->storedBlock, nullptr);
}

TEST_F(LevelProgressRecords, ALevelEnteredAfreshOverwritesItsBlockUntilItIsDone)
{
    levelRecord.flags2 |= kEnterAfresh;
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    Play();
    LeaveAndEnter();
    EXPECT_TRUE(LevelAsLoaded()) << Describe();
    // The block now holds the fresh state: leaving without playing and
    // entering once the level is done restores that.
    gSaveData.levels[levelRecord.index * SaveLayout::kLevelEntryBytes + 3] |= kLevelProgressCompleted;
    Play();
    LeaveAndEnter();
    EXPECT_TRUE(PlayedStateShows());
}

TEST_F(LevelProgressRecords, TheSpareRecordHasNoBlockAndIsReplacedOnRequest)
{
    KuboProgressAllocateProgress(&world, 0, 0);
    LevelProgress* played = LevelProgress_Get(&world, 0);
    KuboProgressAllocateProgress(&world, 0, 1);
    LevelProgress* spare = LevelProgress_Get(&world, 1);
    ASSERT_NE(spare, nullptr);
    EXPECT_NE(spare, played);
    EXPECT_EQ(spare->storedBlock, nullptr);
    EXPECT_EQ(LevelProgress_Get(&world, 0), played);
    KuboProgressAllocateProgress(&world, 0, 1); // the old spare goes (no leak under the sanitizer)
    EXPECT_NE(LevelProgress_Get(&world, 1), nullptr);

    // Saving the spare writes no block.
    std::vector<uint8_t> before(Region0(), Region0() + 4096);
    Play();
    LevelProgress_Save(&world, 1);
    EXPECT_EQ(std::memcmp(before.data(), Region0(), before.size()), 0);
    EXPECT_EQ(LevelProgress_GetGizmoTypeProgress(&world, 1, kTypeA)->items[0]->GetBit(0), 0);
    EXPECT_EQ(LevelProgress_GetGizmoTypeProgress(&world, 0, kTypeA)->items[0]->GetBit(0), 1);

    // The played record is kept on a second allocation of the same level.
    KuboProgressAllocateProgress(&world, 0, 0);
    EXPECT_EQ(LevelProgress_Get(&world, 0), played);
}

TEST_F(LevelProgressRecords, AccessorsAnswerZeroOutsideTheRecord)
{
    EXPECT_EQ(LevelProgress_Get(nullptr, 0), nullptr);
    EXPECT_EQ(LevelProgress_GetSpecials(&world, 0), nullptr);
    KuboProgressAllocateProgress(&world, 0, 0);
    EXPECT_NE(LevelProgress_GetSpecials(&world, 0), nullptr);
    EXPECT_NE(LevelProgress_GetAnimProgress(&world, 0), nullptr);
    EXPECT_NE(LevelProgress_GetGizmoProgress(&world, 0), nullptr);
    EXPECT_NE(LevelProgress_GetGizmoTypeProgress(&world, 0, kTypeA), nullptr);
    for (int32_t bad : {-1, GizmoTypes_Count(), 1000})
        EXPECT_EQ(LevelProgress_GetGizmoTypeProgress(&world, 0, bad), nullptr) << bad;
    EXPECT_EQ(LevelProgress_GetGizmoTypeProgress(&world, 1, kTypeA), nullptr);
}

TEST_F(LevelProgressRecords, ResetPutsTheRecordBackToTheLevelAsLoaded)
{
    KuboProgressAllocateProgress(&world, 0, 0);
    Play();
    LevelProgress_Save(&world, 0);
    LevelProgress* record = LevelProgress_Get(&world, 0);
    record->raw[7] = 9;
    LevelProgress_Reset(&world, 0);
    EXPECT_EQ(record->raw[7], 0);
    float far;
    std::memcpy(&far, record->raw + kLevelProgressRawFarFloat, 4);
    EXPECT_EQ(far, 2000000.0f);
    EXPECT_EQ(record->anim->items[0]->GetByte(0), 0);
    EXPECT_EQ(record->flow->items[0]->GetInt(0), 0);
    // Handed to the level, the reset record gives the loaded state back.
    StartLevel();
    EXPECT_TRUE(lamp->object->IsVisible());
    EXPECT_EQ(doorSet->state, kGameAnimAtStart);
    // A reset flow record gives the flow its start state: the lift's box waits again, its lift off.
    EXPECT_FALSE(Box(1)->flags & kFlowOutput);
    EXPECT_FALSE(lift->flags & kGizmoActive);
    LevelProgress_Reset(nullptr, 0);
}

// A level entered for the first time: its flow, as the loader left it (no
// box waiting), takes its start state from the fresh record at the level
// start, so that on the first update the box without inputs fires and hands
// on to the next.
TEST_F(LevelProgressRecords, AFreshLevelsFlowStartsWithItsFirstBoxWaitingAndRuns)
{
    for (int32_t i = 0; i < 2; ++i)
        Box(i)->flags &= ~(kFlowPending | kFlowOutput | kFlowHasFired);
    KuboProgressAllocateProgress(&world, 0, 0);
    StartLevel();
    EXPECT_TRUE(Box(0)->flags & kFlowOutput) << "the first box fired";
    EXPECT_TRUE(Box(1)->flags & (kFlowPending | kFlowOutput)) << "and handed on to the second";
}

TEST_F(LevelProgressRecords, ForgettingEmptiesTheRegionAndTheOtherWorldsBlock)
{
    WorldInfo worlds[2];
    gWorldBlock = worlds;
    KuboProgressAllocateProgress(&world, 0, 0);
    ASSERT_NE(Region0()[0], 0);
    // The other world holds a record stored in the same region.
    auto* other = new LevelProgress;
    other->storedBlock = Region0();
    other->storedRegion = 0;
    worlds[1].levelProgress[0] = other;
    worlds[1].loaded = 1;
    LevelProgress_Forget(&store, &world);
    EXPECT_EQ(LevelProgress_Get(&world, 0), nullptr);
    EXPECT_EQ(other->storedBlock, nullptr);
    for (uint32_t i = 0; i < SaveLayout::kRegion0Bytes; i += 4093)
        EXPECT_EQ(Region0()[i], 0) << i;
    LevelProgress_Free(&worlds[1]);
    LevelProgress_Forget(&store, nullptr); // no world: region 1, which is empty
}

TEST_F(LevelProgressRecords, ResetAllDropsTheAreaRecordsAndBothRegions)
{
    WorldInfo worlds[2];
    gWorldBlock = worlds;
    AreaRecord areas[1];
    AreaRecord* savedAreas = gAreas;
    const int32_t savedCount = gAreaCount;
    gAreas = areas;
    gAreaCount = 1;
    world.area = &areas[0];
    std::strcpy(areas[0].name, "Y2Grounds");
    areas[0].flags |= kStoryArea;
    KuboProgressAllocateProgress(&world, 0, 0);
    ASSERT_NE(areas[0].progress, nullptr);
    worlds[0].levelProgress[0] = world.levelProgress[0];
    world.levelProgress[0] = nullptr;
    Progress_ResetAll();
    EXPECT_EQ(areas[0].progress, nullptr);
    EXPECT_EQ(Region0()[0], 0);
    EXPECT_EQ(worlds[0].levelProgress[0]->storedBlock, nullptr);
    LevelProgress_Free(&worlds[0]);
    world.area = &area;
    gAreas = savedAreas;
    gAreaCount = savedCount;
}

// A stored record read back into a record of another shape.
class StoredBytes : public LevelProgressRecords {
protected:
    // The played record's stream as stored, then the block's data overwritten with it edited.
    std::vector<uint8_t> Stored()
    {
        KuboProgressAllocateProgress(&world, 0, 0);
        Play();
        LevelProgress_Save(&world, 0);
        const uint8_t* block = LevelProgress_Get(&world, 0)->storedBlock;
        return {block + 48, block + 48 + ProgressBlock_DataSize(block)};
    }
    void Rewrite(const std::vector<uint8_t>& data)
    {
        uint8_t* block = LevelProgress_Get(&world, 0)->storedBlock;
        std::memcpy(block + 48, data.data(), data.size());
    }
    // Enters again and tells whether the raw state came back.
    bool RawRestored()
    {
        LevelProgress_Get(&world, 0)->raw[100] = 0x77;
        LevelProgress_Save(&world, 0);
        std::vector<uint8_t> data(LevelProgress_Get(&world, 0)->storedBlock + 48,
                                  LevelProgress_Get(&world, 0)->storedBlock + 48 +
                                      ProgressBlock_DataSize(LevelProgress_Get(&world, 0)->storedBlock));
        edit(data);
        Rewrite(data);
        LevelProgress_Free(&world);
        KuboProgressAllocateProgress(&world, 0, 0);
        return LevelProgress_Get(&world, 0)->raw[100] == 0x77;
    }
    void (*edit)(std::vector<uint8_t>&) = [](std::vector<uint8_t>&) {};
};

TEST_F(StoredBytes, AStoredCountOrObjectTheRecordLacksStopsTheRestore)
{
    Stored();
    EXPECT_TRUE(RawRestored());
    // The special count follows the four presence words.
    edit = [](std::vector<uint8_t>& d) { d[16] = 99; };
    EXPECT_FALSE(RawRestored());
    edit = [](std::vector<uint8_t>&) {};
    EXPECT_TRUE(RawRestored());

    // An animation record stored for a level that now has no animation system.
    LevelProgress_Free(&world);
    animSys.reset();
    world.animSys = nullptr;
    KuboProgressAllocateProgress(&world, 0, 0);
    EXPECT_EQ(LevelProgress_GetAnimProgress(&world, 0), nullptr);
    EXPECT_NE(LevelProgress_Get(&world, 0)->raw[100], 0x77);

    // A block whose data ends early.
    LevelProgress_Get(&world, 0)->raw[100] = 0x77;
    uint8_t* block = LevelProgress_Get(&world, 0)->storedBlock;
    block[36] = 20;
    block[37] = block[38] = block[39] = 0;
    LevelProgress_Free(&world);
    KuboProgressAllocateProgress(&world, 0, 0);
    EXPECT_NE(LevelProgress_Get(&world, 0)->raw[100], 0x77);
}

// Records of other shapes through one small region.
class LevelProgressShapes : public ::testing::Test {
protected:
    static void Gizmos(LevelProgress* r, int32_t count)
    {
        r->gizmos = static_cast<GizmoProgress**>(RyMemAlloc(0, 16 * sizeof(GizmoProgress*), 16, "test"));
        r->gizmoCount = count;
        for (int32_t i = 0; i < count; ++i) {
            r->gizmos[i] = new GizmoProgress(1);
            r->gizmos[i]->items[0]->AllocBytes(3);
        }
    }
    // Stores the writer's record and reads it into the reader; whether the raw state came through.
    bool Through(LevelProgress* writer, LevelProgress* reader)
    {
        region_.assign(4096, 0);
        store_.regions[0] = {region_.data(), region_.data(), region_.data() + region_.size()};
        writer->raw[5] = 0x44;
        if (!Progress_FindOrStore(&store_, 0, "L", kProgressKindLevel, writer, 0))
            return false;
        reader->raw[5] = 0;
        Progress_FindOrStore(&store_, 0, "L", kProgressKindLevel, reader, 0);
        return reader->raw[5] == 0x44;
    }
    std::vector<uint8_t> region_;
    ProgressStore store_;
};

TEST_F(LevelProgressShapes, MoreGizmoTypesThanTheRecordOrAMissingObjectStopTheRead)
{
    LevelProgress two, one, same, none;
    Gizmos(&two, 2);
    Gizmos(&one, 1);
    Gizmos(&same, 2);
    EXPECT_TRUE(Through(&two, &same));
    EXPECT_FALSE(Through(&two, &one));
    EXPECT_FALSE(Through(&two, &none));
    EXPECT_TRUE(Through(&one, &two)); // fewer stored types than the record's are read as they are
    // Writing records without objects stores presence words of 0.
    LevelProgress empty, reader;
    EXPECT_TRUE(Through(&empty, &reader));
}

TEST_F(LevelProgressRecords, TheBuilderReadsTheLevelEntryFlagWord)
{
    uint32_t* flags = LevelProgress_Flags(&world);
    ASSERT_NE(flags, nullptr);
    *flags |= 1u << 24;
    EXPECT_TRUE(Level_ProgressFlags(&levelRecord) & kLevelProgressCompleted);
    levelRecord.index = -1;
    EXPECT_EQ(LevelProgress_Flags(&world), nullptr);
    EXPECT_EQ(LevelProgress_Flags(nullptr), nullptr);
    levelRecord.index = 2;
}

} // namespace
