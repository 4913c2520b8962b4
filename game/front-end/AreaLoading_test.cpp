#include "game/front-end/AreaLoading.h"
#include "game/actions/TakeOver.h"
#include "game/levels/SuperCounter.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/front-end/AreaCharacterLoad.h"
#include "game/front-end/AreaCharacters.h"
#include "game/front-end/LevelEnd.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/WorldLoad.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/app/KuboGameThingHooks.h"
#include "game/app/PermData.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PlayModes.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "tools/testmain/TestSupport.h"

#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/levels/LevelResourceList.h"
#include "game/levels/LevelSets.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the loader asked of its neighbours, in order.
struct Record {
    std::vector<std::string> calls;
    std::atomic<int32_t> loaderThreadIsBackground{-1};
    // The load waits at the players' characters while this is set.
    std::atomic<bool> holdLoader{false};
    int16_t players[2] = {-1, -1};
};
Record* gRec = nullptr;

class AreaLoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices_ = gAreaLoadServices;
        gRec = &rec_;
        areas_[0] = AreaRecord{};
        areas_[1] = AreaRecord{};
        std::snprintf(areas_[0].name, sizeof areas_[0].name, "hub");
        std::snprintf(areas_[1].name, sizeof areas_[1].name, "forest");
        areas_[0].flags = kAreaVehicle | kAreaBonus | kAreaHub;
        areas_[1].flags = 0;
        for (auto& a : areas_)
            a.progressBufferSize = 64;
        gAreas = areas_;
        gAreaCount = 2;
        levels_[0] = LevelRecord{};
        levels_[1] = LevelRecord{};
        levels_[0].index = 0;
        levels_[1].index = 1;
        gLevels = levels_;
        gLevelCount = 2;
        gCurrentAreaIndex = 0;
        gCurrentLevelIndex = 0;
        gPreviousAreaIndex = -1;
        gPendingLevel = nullptr;
        gCurrentWorld = nullptr;
        gLastLoadedLevel = -1;
        gLevelFlow.lastLevel = -1;
        gAreaLoad.areaLoaded = 0;
        ResetLoadState();
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_ClearCurrent();
        gTransitionPicture = TransitionPicture{};
        // The two areas' scenes and the vehicles' scene, read for real.
        root_ = std::make_unique<ry::test::FileLayerRoot>();
        for (const char* path : {"levels\\hub\\hub_ruv.gsc", "levels\\forest\\forest_ruv.gsc",
                                 "stuff\\vehicle_things_ruv.gsc"})
            root_->Write(path, ry::test::SceneFile{}.Bytes());
        region_.assign(1 << 16, 0);
        AreaRegion_Set(region_.data(), region_.data() + region_.size());
        keep_(Game_FrameTime, 0.0f);
        // The settings keep loads on the main thread until a test asks for the background.
        keep_(gPermBackgroundLoad, uint8_t{1});
        keep_(gPermBackgroundVeto, uint8_t{1});
        keep_(gVehicleAreaFlag);
        keep_(gBonusAreaFlag);
        keep_(gCharacterLevel.floatingVehicleArea);
        keep_(gCharacterLevel.drivingVehicleArea);
        // The resource loader with the permanent context the area's characters load under.
        keep_(gResourceLoader, nullptr);
        keep_(gPermResContext);
        RyThreadInitMain();
        // The background loads are jobs of the real background-process thread.
        ry::test::EnsureMainThread();
        if (!RyBgProcGlobal()->initialised)
            RyBgProcInit();
        loader_ = ResLoader_Create(0, 0, 8);
        ASSERT_NE(loader_, nullptr);
        gPermResContext = ResContext_Create(loader_, "Perm resource context", nullptr, 0, 0);

        AreaLoadServices s{};
        s.chosenCharacters = [](const AreaRecord*, int16_t* p1, int16_t* p2) {
            gRec->loaderThreadIsBackground = RyBgProcIsThread() ? 1 : 0;
            while (gRec->holdLoader.load())
                std::this_thread::yield();
            *p1 = gRec->players[0];
            *p2 = gRec->players[1];
        };
        gAreaLoadServices = s;
        gAreaCharacterServices = AreaCharacterServices{};
    }
    void TearDown() override
    {
        rec_.holdLoader = false;
        RyBgProcFlush(); // no job of this test outlives it
        gAreaLoadServices = savedServices_;
        gAreaCharacterServices = AreaCharacterServices{};
        gAreaCharacters = AreaCharacterList{};
        ResetLoadState();
        gAreaRegion = AreaRegion{};
        gAreaExtraData = AreaRegion{};
        gAreaKind = AreaKindWords{};
        ReleaseScenes();
        gAreaLoadedData = AreaLoadedData{};
        AreaCharacters_Release();
        if (loader_) {
            ResourceLoader_FreeContext(loader_, &gPermResContext);
            ResLoader_Destroy();
            loader_ = nullptr;
        }
        ScreenFade_ClearCurrent();
        gScreenFadeTable = ScreenFadeTable{};
        gTransitionPicture = TransitionPicture{};
        LevelsTest_ClearCatalogues();
        gCurrentAreaIndex = gCurrentLevelIndex = gPreviousAreaIndex = -1;
        gPendingLevel = nullptr;
        gLastLoadedLevel = -1;
        gRequestedLevel = -1; // the level start asks for the selected level
        gLoadingLevel = -1;
        gLevelFlow.lastLevel = -1;
        gRec = nullptr;
        root_.reset();
        keep_.Restore();
    }
    static void ResetLoadState()
    {
        gAreaLoad.areaLoaded = 0;
        gAreaLoad.levelStartMark = gAreaLoad.backgroundLoad = 0;
        gAreaLoad.mapState = gAreaLoad.transitionState = 0;
        gAreaLoad.mapTime = gAreaLoad.transitionTime = 0.0f;
        gAreaLoad.loadedArea = -1;
        gAreaLoad.rebuildCharacters = gAreaLoad.builderSuppress = gAreaLoad.loadFailed = 0;
        gAreaLoad.hubReturnSet = 0;
        gAreaLoad.hubReturnArea = gAreaLoad.hubReturnLevel = gAreaLoad.returnArea = gAreaLoad.returnLevel = -1;
        gAreaLoad.areaEntryFlag = 0;
    }
    std::vector<int32_t> Modes() const
    {
        std::vector<int32_t> out;
        for (int i = 9; i >= 0; --i)
            if (thing_.history[i].mode != -1)
                out.push_back(thing_.history[i].mode);
        out.push_back(thing_.mode);
        return out;
    }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& c : rec_.calls)
            n += c.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    // The scenes a load read stay registered with the engine until they are
    // destroyed: each start of a load here first gives up the last load's, and
    // the scene table's entry, as the area's release does in the game.
    static void ReleaseScenes()
    {
        // The table takes entries out only under a framework; one stands
        // (making itself the current one) just while the entry goes.
        GameFramework* saved = gGameFramework;
        auto framework = std::make_unique<GameFramework>();
        Area_ReleaseScenes();
        framework.reset();
        gGameFramework = saved;
    }
    void StartLoad()
    {
        ReleaseScenes();
        Area_StartLoad(&thing_);
    }
    // The scene table's area entry: its kind name and path, when it is active
    // and holds the loaded area scene ("" without one).
    static std::string AreaSlot()
    {
        const int32_t i = SceneTable_FindByName(&gLevelEditor, kAreaSlotName);
        if (i < 0)
            return "";
        const SceneSlot& slot = gLevelEditor.slots[i];
        if (i != gAreaLoadedData.areaSceneSlot || slot.state != kSceneSlotScene || !(slot.flags & kSceneSlotActive) ||
            slot.scene != reinterpret_cast<RYSCENE*>(gAreaLoadedData.areaScene))
            return "not the loaded scene";
        return std::string(slot.name) + " " + slot.path;
    }
    static constexpr const char* kAreaSlotName = "Area Scene";
    // How many scenes the last load read.
    static int LoadedScenes()
    {
        const AreaLoadedData& d = gAreaLoadedData;
        return (d.areaScene != nullptr) + (d.vehicleScene != nullptr) + (d.iconScene != nullptr);
    }
    void PutPictureUp(float shownTime)
    {
        static int handles[2];
        gTransitionPicture.flags = 1;
        gTransitionPicture.shownTime = shownTime;
        gTransitionPicture.handles[0] = &handles[0];
        gTransitionPicture.handles[1] = &handles[1];
    }

    Record rec_;
    ResourceLoader* loader_ = nullptr;
    AreaLoadServices savedServices_;
    std::unique_ptr<ry::test::FileLayerRoot> root_;
    ry::test::KeptGlobals keep_;
    AreaRecord areas_[2];
    LevelRecord levels_[2];
    std::vector<uint8_t> region_;
    KuboGameThing thing_;
};

TEST_F(AreaLoadingTest, WithoutBackgroundLoadingTheAreaLoadsInTheSameFrameAndNeverShowsTheMap)
{
    thing_.mode = kModePrepareArea;
    StartLoad();
    // 7, then the plain transition and the level start in the same call.
    EXPECT_EQ(Modes(), (std::vector<int32_t>{kModePrepareArea, kModeLoadingLevel, kModeLevelLoaded}));
    EXPECT_EQ(gAreaLoad.areaLoaded.load(), 1u);
    EXPECT_EQ(rec_.loaderThreadIsBackground.load(), 0) << "the load ran on this thread";
    EXPECT_EQ(gRequestedLevel.load(), 0) << "the loader asked for the selected level itself";
    EXPECT_EQ(gAreaLoad.backgroundLoad, 0u);
    EXPECT_EQ(AreaSlot(), "Area Scene levels\\hub\\hub.gsc");
    // A hub is a free-roam area: its kind words and value follow.
    EXPECT_EQ(gAreaKind.freeRoam, 1u);
    EXPECT_EQ(gAreaKind.driving, 1u);
    // The character code reads the same words.
    EXPECT_EQ(gVehicleAreaFlag, 1);
    EXPECT_EQ(gBonusAreaFlag, 1);
    EXPECT_EQ(gCharacterLevel.drivingVehicleArea, 1);
    EXPECT_EQ(gCharacterLevel.floatingVehicleArea, 0);
    EXPECT_FLOAT_EQ(gAreaKind.areaValue, 50.0f);
    EXPECT_EQ(gAreaKind.playFreeRoam, 0u); // bit 2 set
}

TEST_F(AreaLoadingTest, WithBackgroundLoadingANewAreaShowsTheMapAndPostsTheLoader)
{
    gPermBackgroundVeto = 0;
    gCurrentAreaIndex = 1;
    rec_.holdLoader = true;
    StartLoad();
    EXPECT_EQ(thing_.mode, kModeWorldMap);
    EXPECT_EQ(gAreaLoad.backgroundLoad, 1u);
    EXPECT_EQ(gAreaLoad.levelStartMark, 1u);
    EXPECT_EQ(gAreaLoad.areaLoaded.load(), 0u) << "nothing loaded on this thread";

    // The map waits for the loader, covers, then hands over to the level start.
    WorldMap_Update(&thing_);
    WorldMap_Update(&thing_);
    EXPECT_EQ(gAreaLoad.mapState, 1);
    rec_.holdLoader = false;
    RyBgProcFlush();
    EXPECT_EQ(rec_.loaderThreadIsBackground.load(), 1) << "the load was the posted job";
    EXPECT_EQ(gAreaLoad.areaLoaded.load(), 1u);
    WorldMap_Update(&thing_);
    EXPECT_EQ(gAreaLoad.mapState, 2);
    WorldMap_Update(&thing_); // starts covering
    EXPECT_EQ(Transition_Direction(), 2);
    EXPECT_EQ(thing_.mode, kModeWorldMap);
    Transition_SetLevel(1.0f); // the transition code covers the screen
    WorldMap_Update(&thing_);
    WorldMap_Update(&thing_);
    EXPECT_EQ(thing_.mode, kModeLevelLoaded);
    EXPECT_EQ(gAreaLoad.mapState, 0);
    EXPECT_EQ(gAreaLoad.backgroundLoad, 0u);
    EXPECT_EQ(gAreaLoad.levelStartMark, 0u);
}

TEST_F(AreaLoadingTest, SameAreaWithALevelToLoadPostsTheLoaderAndTheLevelStart)
{
    gPermBackgroundVeto = 0;
    gAreaLoad.loadedArea = 0; // the hub's data is in memory
    gCurrentLevelIndex = 1;
    gRequestedLevel = -1;
    StartLoad();
    EXPECT_EQ(thing_.mode, kModeLoadingLevel);
    EXPECT_EQ(gPendingLevel, &levels_[1]);
    // Both jobs run on the background thread, the load first, then the level start asking for the level.
    RyBgProcFlush();
    EXPECT_EQ(gAreaLoad.areaLoaded.load(), 1u);
    EXPECT_EQ(gRequestedLevel.load(), 1);
}

TEST_F(AreaLoadingTest, EnteringTheSameAreaAgainReloadsNeitherSceneNorSetsNorCharacters)
{
    // The hub's set list names one set, a level of its own folder with a scene.
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\hub\\KuboSets.txt", "level crate\n");
    root.Write("levels\\sets\\crate_ruv.gsc", ry::test::SceneFile{}.Bytes());
    char folder[8] = "sets";
    std::snprintf(levels_[1].name, sizeof levels_[1].name, "crate");
    levels_[1].folder = folder;
    StartLoad();
    EXPECT_EQ(AreaSlot(), "Area Scene levels\\hub\\hub.gsc");
    EXPECT_EQ(LoadedScenes(), 2) << "the hub's scene and the vehicles'";
    LevelSetList* sets = LevelResourceList_Global();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->count, 1);
    const LevelSet* crate = sets->head->set;
    EXPECT_STREQ(crate->name, "crate");
    ResContext* const areaCharacters = AreaCharacters_Context();
    EXPECT_NE(areaCharacters, nullptr) << "a fresh area loads its characters";
    EXPECT_EQ(gAreaLoad.loadFailed, 0);
    rec_.calls.clear();
    gLastLoadedLevel = 0; // the level is in too
    StartLoad();
    EXPECT_EQ(LoadedScenes(), 0);
    EXPECT_EQ(AreaSlot(), "");
    ASSERT_EQ(sets->count, 1);
    EXPECT_EQ(sets->head->set, crate) << "the same set, not read again";
    EXPECT_EQ(AreaCharacters_Context(), areaCharacters) << "the area's characters are not loaded again";
    EXPECT_EQ(gAreaLoad.areaLoaded.load(), 1u);
    // Another area loads its own: the hub's set goes.
    gCurrentAreaIndex = 1;
    StartLoad();
    EXPECT_EQ(AreaSlot(), "Area Scene levels\\forest\\forest.gsc");
    EXPECT_EQ(LoadedScenes(), 1) << "a plain area has no vehicles";
    EXPECT_EQ(sets->count, 0);
    LevelResourceList_ReleaseArea();
}

TEST_F(AreaLoadingTest, PresetCharacterPlayLoadsTheSameAreaAgain)
{
    keep_(gPlayState.presetCharacter, 1);
    StartLoad();
    EXPECT_EQ(AreaSlot(), "Area Scene levels\\hub\\hub.gsc");
    rec_.calls.clear();
    gLastLoadedLevel = 0;
    StartLoad();
    EXPECT_EQ(AreaSlot(), "Area Scene levels\\hub\\hub.gsc") << "the preset characters come with a fresh area";
    EXPECT_EQ(LoadedScenes(), 2);
    gPlayState.presetCharacter = 0;
    rec_.calls.clear();
    StartLoad();
    EXPECT_EQ(LoadedScenes(), 0);
    EXPECT_EQ(AreaSlot(), "");
}

// An area entered anew starts its super counters (read from its text file)
// from none collected; entering the same area again keeps the count.
TEST_F(AreaLoadingTest, ANewAreaStartsItsSuperCountersFromNone)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\forest\\forest.txt", "supercounter_start\npickup red in_level lev\nsupercounter_end\n"
                                            "supercounter_start\npickup gold in_level lev\nsupercounter_end\n");
    std::snprintf(areas_[1].folder, sizeof areas_[1].folder, "forest");
    std::snprintf(levels_[0].name, sizeof levels_[0].name, "lev");
    gCurrentAreaIndex = 1;
    StartLoad();
    ASSERT_EQ(areas_[1].superCounterCount, 2);
    areas_[1].superCounters[0].collected = 3;
    areas_[1].superCounters[1].collected = 1;
    gCurrentAreaIndex = 0;
    StartLoad();
    gCurrentAreaIndex = 1;
    StartLoad();
    ASSERT_EQ(areas_[1].superCounterCount, 2);
    EXPECT_EQ(areas_[1].superCounters[0].collected, 0);
    EXPECT_EQ(areas_[1].superCounters[1].collected, 0);
    areas_[1].superCounters[0].collected = 2;
    gLastLoadedLevel = 0;
    StartLoad();
    EXPECT_EQ(areas_[1].superCounters[0].collected, 2) << "the same area again";
    areas_[1].superCounters = nullptr;
    areas_[1].superCounterCount = 0;
    areas_[1].folder[0] = 0;
}

// The super counters an area's text file lists are kept although the area
// region claims what the permanent data left, and each entry reads them into
// the same place without taking more of it.
TEST_F(AreaLoadingTest, TheAreaTextsSuperCountersSurviveTheRegionClaim)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\forest\\forest.txt", "supercounter_start\npickup red in_level lev\npickup blue in_level lev\n"
                                            "supercounter_end\nsupercounter_start\npickup gold in_level lev\n"
                                            "supercounter_end\n");
    std::snprintf(areas_[1].folder, sizeof areas_[1].folder, "forest");
    std::snprintf(levels_[0].name, sizeof levels_[0].name, "lev");
    std::vector<uint8_t> perm(1 << 18, 0);
    keep_(*PermBuffer_Cursor(), perm.data());
    keep_(*PermBuffer_End(), perm.data() + perm.size());
    gAreaRegion = AreaRegion{};
    gCurrentAreaIndex = 1;
    StartLoad();
    ASSERT_NE(gAreaRegion.start, nullptr) << "the region was claimed";
    ASSERT_EQ(areas_[1].superCounterCount, 2);
    ASSERT_NE(areas_[1].superCounters, nullptr);
    EXPECT_EQ(areas_[1].superCounters[0].entryCount, 2);
    EXPECT_STREQ(areas_[1].superCounters[0].entries[1].name, "blue");
    EXPECT_STREQ(areas_[1].superCounters[1].entries[0].name, "gold");
    const SuperCounterRecord* first = areas_[1].superCounters;
    const uint8_t* permLeft = *PermBuffer_Cursor();

    // Another area, then this one again: the same records, and no more of the
    // permanent data taken.
    gCurrentAreaIndex = 0;
    StartLoad();
    EXPECT_EQ(areas_[1].superCounters, nullptr) << "the area left gives its records up";
    gCurrentAreaIndex = 1;
    StartLoad();
    ASSERT_EQ(areas_[1].superCounterCount, 2);
    EXPECT_EQ(areas_[1].superCounters, first);
    EXPECT_STREQ(areas_[1].superCounters[1].entries[0].name, "gold");
    EXPECT_EQ(*PermBuffer_Cursor(), permLeft);
    ReleaseScenes(); // they were read into this test's own memory
    areas_[1].superCounters = nullptr;
    areas_[1].superCounterCount = 0;
    areas_[1].folder[0] = 0;
}

// The mounts kept across the levels of an area are forgotten when another
// area loads, and kept when the same area is entered again.
TEST_F(AreaLoadingTest, ANewAreaForgetsTheKeptTakeOvers)
{
    const KeptTakeOverList saved = gKeptTakeOvers;
    gKeptTakeOvers.count = 1;
    gKeptTakeOvers.records[0].type = 7;
    gKeptTakeOvers.records[0].homeLevel = 0;
    StartLoad();
    gKeptTakeOvers.count = 1;
    gKeptTakeOvers.records[0].type = 7;
    gLastLoadedLevel = 0;
    StartLoad();
    EXPECT_EQ(gKeptTakeOvers.count, 1) << "the same area again";
    gCurrentAreaIndex = 1;
    StartLoad();
    EXPECT_EQ(gKeptTakeOvers.count, 0);
    EXPECT_EQ(gKeptTakeOvers.records[0].type, -1);
    gKeptTakeOvers = saved;
}

TEST_F(AreaLoadingTest, AFullRegionLeavesTheSceneNullAndTheAreaStillLoads)
{
    AreaRegion_Set(region_.data(), region_.data() + 8);
    areas_[0].progressBufferSize = 0;
    StartLoad();
    EXPECT_EQ(gAreaLoadedData.areaScene, nullptr);
    EXPECT_EQ(gAreaLoadedData.areaSceneSlot, -1);
    EXPECT_EQ(AreaSlot(), "");
    EXPECT_EQ(gAreaLoad.areaLoaded.load(), 1u);
}

TEST_F(AreaLoadingTest, AFailedCharacterLoadOnlySetsTheFlag)
{
    // Without a resource loader the characters have nowhere to load into.
    AreaCharacters_Release();
    ResourceLoader_FreeContext(loader_, &gPermResContext);
    ResLoader_Destroy();
    loader_ = nullptr;
    StartLoad();
    EXPECT_EQ(gAreaLoad.loadFailed, 1);
    EXPECT_EQ(gAreaLoad.areaLoaded.load(), 1u);
    EXPECT_EQ(thing_.mode, kModeLevelLoaded);
}

TEST_F(AreaLoadingTest, APictureUpBelowTheLimitIsCoveredAtOnceAndOneAboveMovesOn)
{
    gLevelFlow.lastLevel = 1; // a level without flag 0x400: limit 3.0 s
    PutPictureUp(2.9f);
    gAreaLoad.transitionState = 0;
    AreaTransition_Update(&thing_, kModeLevelLoaded);
    EXPECT_EQ(Transition_Type(), kStandardTransition);
    EXPECT_FLOAT_EQ(Transition_Level(), 1.0f);
    EXPECT_EQ(gTransitionPicture.flags & 1u, 0u);
    EXPECT_EQ(gAreaLoad.transitionState, 1);

    ScreenFade_ClearCurrent();
    PutPictureUp(3.1f);
    gAreaLoad.transitionState = 0;
    AreaTransition_Update(&thing_, kModeLevelLoaded);
    EXPECT_EQ(Transition_Direction(), 0); // not covered
    EXPECT_EQ(gTransitionPicture.flags & 1u, 1u);
    EXPECT_EQ(gAreaLoad.transitionState, 1);

    // With flag 0x400 on the last level the limit is 0.5 s.
    levels_[1].flags = kLevelFlagShortPicture;
    PutPictureUp(0.6f);
    gAreaLoad.transitionState = 0;
    AreaTransition_Update(&thing_, kModeLevelLoaded);
    EXPECT_EQ(Transition_Direction(), 0);
}

TEST_F(AreaLoadingTest, TheTransitionWaitsForTheLoadAndCoversOnlyForAPictureWhoseLevelStays)
{
    PutPictureUp(3.5f);
    AreaTransition_Update(&thing_, kModeLevelLoaded); // state 0 → 1, not covered
    AreaTransition_Update(&thing_, kModeLevelLoaded);
    EXPECT_EQ(gAreaLoad.transitionState, 1); // still loading
    gAreaLoad.areaLoaded = 1;
    AreaTransition_Update(&thing_, kModeLevelLoaded);
    // The picture is still up and the level stays: cover before moving on.
    EXPECT_EQ(gAreaLoad.transitionState, 2);
    EXPECT_EQ(Transition_Direction(), 2);
    EXPECT_EQ(gTransitionPicture.flags & 1u, 0u);
    Transition_SetLevel(1.0f);
    AreaTransition_Update(&thing_, kModeLevelLoaded);
    EXPECT_EQ(thing_.mode, kModeLevelLoaded);
    EXPECT_EQ(gAreaLoad.transitionState, 0);

    // Mode 3 to another level: no cover, the parameter mode at once.
    ScreenFade_ClearCurrent();
    PutPictureUp(3.5f);
    gPendingLevel = &levels_[1];
    AreaTransition_Update(&thing_, kModeLevelChange);
    AreaTransition_Update(&thing_, kModeLevelChange);
    EXPECT_EQ(thing_.mode, kModeLevelChange);
    EXPECT_EQ(Transition_Direction(), 0);
}

TEST_F(AreaLoadingTest, TheLoadingTextFadesInAfterASecondAndPulses)
{
    EXPECT_FLOAT_EQ(AreaTransition_TextAlpha(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(AreaTransition_TextAlpha(1.0f), 0.0f);
    // Half way up (f = 0.25, a = 0.5): the pulse at t = 1.25 is sin(5π) = 0.
    EXPECT_NEAR(AreaTransition_TextAlpha(1.25f), 0.75f * 0.5f * 64.0f, 1e-3f);
    EXPECT_NEAR(AreaTransition_TextAlpha(3.0f), 0.75f * 64.0f, 1e-3f);
    EXPECT_NEAR(AreaTransition_TextAlpha(3.125f), (0.75f + 0.25f) * 64.0f, 1e-3f);

    game::test::PrintedText printed;
    gAreaLoad.transitionState = 1;
    gAreaLoad.transitionTime = 3.0f;
    AreaTransition_DrawText(4100); // not the overlay pass
    EXPECT_TRUE(printed.runs().empty());
    AreaTransition_DrawText(5300);
    ASSERT_EQ(printed.Texts(), std::vector<std::string>{"hub"});
    EXPECT_EQ(printed.runs()[0].Alpha(), 48) << "the pulse's alpha as a byte";
    EXPECT_EQ(printed.runs()[0].Red(), printed.runs()[0].Blue()) << "white";
    // The area's own name text comes before its record's name.
    printed.runs().clear();
    areas_[0].nameText = "Harbour";
    AreaTransition_DrawText(5300);
    EXPECT_EQ(printed.Texts(), std::vector<std::string>{"Harbour"});
    areas_[0].nameText = nullptr;
    printed.runs().clear();
    levels_[0].flags = kLevelFlagShortPicture;
    AreaTransition_DrawText(5300);
    EXPECT_TRUE(printed.runs().empty());
}

TEST_F(AreaLoadingTest, TheGameDrawsTheLoadingTextOnTheOverlayPassOfTheTransitionModes)
{
    game::test::PrintedText printed;
    gAreaLoad.transitionState = 1;
    gAreaLoad.transitionTime = 3.0f;
    thing_.mode = kModeLoadingThen;
    KuboGameThing_Render(&thing_, 5300, 0.0f);
    EXPECT_EQ(printed.Texts(), std::vector<std::string>{"hub"});
    thing_.mode = kModeWorldMap; // this game's map screen shows no text
    KuboGameThing_Render(&thing_, 5300, 0.0f);
    EXPECT_EQ(printed.runs().size(), 1u);
}

TEST_F(AreaLoadingTest, AHubAreaListsBothPlayersFirstThenTheFreePlayCharacters)
{
    rec_.players[0] = 7;
    rec_.players[1] = 9;
    gAreaCharacterServices.freePlayUnlocked = [](int16_t* out, int32_t) {
        out[0] = 30;
        out[1] = 7;
        return 2;
    };
    gAreaCharacterServices.recordByte = [](int16_t) { return uint8_t(4); };
    StartLoad();
    ASSERT_GE(gAreaCharacters.count, 3);
    EXPECT_EQ(gAreaCharacters.entries[0].id, 7);
    EXPECT_EQ(gAreaCharacters.entries[1].id, 9);
    EXPECT_EQ(gAreaCharacters.entries[2].id, 30);
    EXPECT_EQ(gAreaCharacters.count, 3); // 7 asked twice is listed once
    EXPECT_EQ(gAreaCharacters.entries[0].source, kCharSourcePlayer);
}

// What the area leaves of the region goes to the two worlds' level buffers:
// all of it to world A in a single-buffer area, else halves on 32-byte
// bounds, and the selected level then loads into its world's share; the
// same area entered again keeps what the level holds.
TEST_F(AreaLoadingTest, TheRestOfTheRegionIsSplitForTheLevelOncePerArea)
{
    keep_(gWorldBlock);
    keep_(gActiveWorld);
    keep_(gLoadingWorld);
    keep_(gCurrentWorld);
    alignas(16) static uint8_t arena[2 * sizeof(WorldInfo) + 64];
    uint8_t* arenaCursor = arena;
    WorldInfo_InitOnceIn(&arenaCursor, arena + sizeof arena);
    WorldInfo* a = WorldInfo_A();
    WorldInfo* b = WorldInfo_B();
    uint8_t* const end = region_.data() + region_.size();
    const auto aligned32 = [](const uint8_t* p) { return reinterpret_cast<uintptr_t>(p) % 32 == 0; };

    areas_[1].flags = kAreaSingleBuffer;
    gCurrentAreaIndex = 1;
    StartLoad();
    EXPECT_EQ(gAreaLoadedData.levelSplitKind, 1);
    EXPECT_TRUE(aligned32(a->bufferStart));
    EXPECT_GT(a->bufferStart, region_.data()) << "after the area's own data";
    EXPECT_EQ(a->bufferEnd, end);
    EXPECT_EQ(a->level, &levels_[0]) << "a single-buffer area plays in world A";
    EXPECT_GT(a->bufferCursor, a->bufferStart) << "the level took its share";
    EXPECT_EQ(b->bufferStart, end);
    EXPECT_EQ(b->bufferEnd, end);
    EXPECT_EQ(gAreaRegion.cursor, end) << "the region is used up";

    // The same area: the region has no room left, and the level keeps its buffer.
    a->bufferCursor += 96;
    uint8_t* const used = a->bufferCursor;
    gLastLoadedLevel = 0;
    StartLoad();
    EXPECT_EQ(gAreaLoadedData.levelSplitKind, 0);
    EXPECT_EQ(a->bufferCursor, used);
    EXPECT_EQ(a->bufferEnd, end);

    gCurrentAreaIndex = 0;
    StartLoad();
    EXPECT_EQ(gAreaLoadedData.levelSplitKind, 2);
    ASSERT_TRUE(aligned32(a->bufferStart));
    const size_t rest = size_t(end - a->bufferStart);
    EXPECT_EQ(size_t(a->bufferEnd - a->bufferStart), (rest / 2) & ~size_t(31));
    EXPECT_EQ(b->bufferStart, a->bufferEnd);
    EXPECT_EQ(b->bufferEnd, end);
    EXPECT_EQ(gAreaRegion.cursor, end);
    EXPECT_EQ(b->level, &levels_[0]) << "the level loads into the world not played";
    EXPECT_GT(b->bufferCursor, b->bufferStart);
    WorldInfo_UnloadAll(1);
}

TEST_F(AreaLoadingTest, EnteringAHubFromOutsideRecordsTheWayBack)
{
    gPreviousAreaIndex = 1;
    gCurrentAreaIndex = 0;
    gCurrentLevelIndex = 1;
    static int hubPositions;
    hubPositions = 0;
    gAreaLoadServices.setHubPosition = [] { ++hubPositions; };
    Area_ResetPlayState();
    EXPECT_EQ(gAreaLoad.hubReturnArea, 0);
    EXPECT_EQ(gAreaLoad.hubReturnLevel, 1);
    EXPECT_EQ(hubPositions, 1);
    Area_ResetPlayState(); // a position is stored already
    EXPECT_EQ(hubPositions, 1);
    EXPECT_EQ(gAreaLoad.areaEntryFlag, 1);
}

// The area load runs as a job on the real background-process thread behind
// the map screen while the main thread polls; what it loaded is read only
// after the poll sees it done.
TEST_F(AreaLoadingTest, TheAreaLoadRunsOnTheBackgroundThreadWhileTheMainThreadPolls)
{
    rec_.holdLoader = true; // the job is held at the players' characters until the main thread has polled
    gPermBackgroundVeto = 0;
    rec_.players[0] = 7;
    gCurrentAreaIndex = 1;
    StartLoad();
    ASSERT_EQ(thing_.mode, kModeWorldMap);
    WorldMap_Update(&thing_);
    WorldMap_Update(&thing_);
    EXPECT_EQ(gAreaLoad.mapState, 1); // the job is held: still waiting
    rec_.holdLoader = false;
    while (gAreaLoad.mapState == 1)
        WorldMap_Update(&thing_);
    RyBgProcFlush();
    EXPECT_EQ(rec_.loaderThreadIsBackground.load(), 1);
    EXPECT_NE(gAreaLoadedData.areaScene, nullptr);
    EXPECT_EQ(AreaSlot(), "Area Scene levels\\forest\\forest.gsc");
    ASSERT_GE(gAreaCharacters.count, 1);
    EXPECT_EQ(gAreaCharacters.entries[0].id, 7);
}

} // namespace

// Without the background setting each new area's load opens a memory context
// of its own, and leaving the area closes exactly that one.
TEST_F(AreaLoadingTest, TheAreasMemoryContextIsPoppedByTheAreasReleaseOnly)
{
    RyMemInit(); // the global heap, whose contexts the game pushes and pops
    RyMemHeap* heap = RyMemGlobalHeap();
    ASSERT_NE(heap, nullptr);
    const uint32_t depth = heap->m_currentContext;
    keep_(gAreaLoad.contextsPushed, 0);
    keep_(gDoorDestination, -1);
    gPermBackgroundLoad = 0;
    gCurrentAreaIndex = 1;
    StartLoad();
    EXPECT_EQ(heap->m_currentContext, depth + 1);
    EXPECT_STREQ(heap->contexts[depth].name, "forest");
    EXPECT_EQ(gAreaLoad.contextsPushed, 1);
    gLastLoadedLevel = 0;
    StartLoad(); // the same area again opens none
    EXPECT_EQ(heap->m_currentContext, depth + 1);

    // The players head for the hub's level.
    gPendingLevel = &levels_[0];
    levels_[0].areaIndex = 0;
    Area_ReleaseBeforeChange();
    EXPECT_EQ(heap->m_currentContext, depth);
    EXPECT_EQ(gAreaLoad.contextsPushed, 0);
    // With the background setting on no context is opened, and none is popped.
    gPermBackgroundLoad = 1;
    RyMemPushContext("Game");
    gCurrentAreaIndex = 0;
    StartLoad();
    gCurrentAreaIndex = 1;
    Area_ReleaseBeforeChange();
    EXPECT_EQ(heap->m_currentContext, depth + 1);
    RyMemPopContext();
}

// Leaving the area gives up its scenes and the scene table's entry (the next
// area's load reuses the region they lie in); a re-entry keeps them.
TEST_F(AreaLoadingTest, LeavingTheAreaGivesUpItsScenesAndItsTableEntry)
{
    keep_(gAreaLoad.contextsPushed, 0);
    gCurrentAreaIndex = 1;
    StartLoad();
    ASSERT_EQ(AreaSlot(), "Area Scene levels\\forest\\forest.gsc");
    ASSERT_GE(LoadedScenes(), 1);
    // The table takes entries out only under a framework, as in the game.
    GameFramework* saved = gGameFramework;
    auto framework = std::make_unique<GameFramework>();

    levels_[1].areaIndex = 1;
    gPendingLevel = &levels_[1];
    Area_ReleaseBeforeChange();
    EXPECT_EQ(AreaSlot(), "Area Scene levels\\forest\\forest.gsc");

    levels_[0].areaIndex = 0;
    gPendingLevel = &levels_[0];
    Area_ReleaseBeforeChange();
    EXPECT_EQ(SceneTable_FindByName(&gLevelEditor, kAreaSlotName), -1);
    EXPECT_EQ(gAreaLoadedData.areaSceneSlot, -1);
    EXPECT_EQ(LoadedScenes(), 0);
    framework.reset();
    gGameFramework = saved;
}

// The map screen fades the level's music out while the area loads behind it
// and hands the music level back when it ends.
TEST_F(AreaLoadingTest, TheMapScreenFadesTheMusicOutAndGivesItsLevelBack)
{
    keep_(gSoundSystem); // before the system makes itself current
    auto sound = std::make_unique<SoundInterface>();
    std::vector<uint8_t> bytes(120000);
    uint8_t* cursor = bytes.data();
    const std::string text = "ALBUM level\nQUIET calm.ogg\nACTION fight.ogg\n";
    ASSERT_EQ(RyMusicLoadListText(&sound->music, text.data(), uint32_t(text.size()), &cursor,
                                  bytes.data() + bytes.size(), "ENG"),
              1);
    keep_(RyMusicCurrent, &sound->music);
    RyMusicFadeVolume(&sound->music, 0.7f, 0.0f);

    gPermBackgroundVeto = 0;
    gCurrentAreaIndex = 1;
    StartLoad();
    ASSERT_EQ(thing_.mode, kModeWorldMap);
    EXPECT_FLOAT_EQ(gAreaLoad.savedMusicLevel, 0.7f);
    EXPECT_FLOAT_EQ(sound->music.targetVolume, 0.0f); // fading out
    EXPECT_GT(sound->music.fadeRate, 0.0f);
    RyBgProcFlush(); // the posted load has run
    for (int i = 0; i < 3; ++i)
        WorldMap_Update(&thing_);
    Transition_SetLevel(1.0f);
    WorldMap_Update(&thing_);
    WorldMap_Update(&thing_);
    ASSERT_EQ(thing_.mode, kModeLevelLoaded);
    EXPECT_FLOAT_EQ(sound->music.targetVolume, 0.7f);
    EXPECT_FLOAT_EQ(sound->music.currentVolume, 0.7f);
}

// A new hub area reads the door web of its levels into the guide; an area
// without the door-web flag leaves it empty.
TEST_F(AreaLoadingTest, ANewHubAreaReadsItsLevelsDoorWebIntoTheGuide)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\hubroom\\doorweb.txt", "Level:HubRoom Door:toGarden Dest:HubRoom Door:toHall\n");
    char folder[] = "hubroom";
    std::snprintf(levels_[0].name, sizeof levels_[0].name, "HubRoom");
    levels_[0].folder = folder;
    levels_[0].areaIndex = 0;
    levels_[0].positionInArea = 0;
    areas_[0].levels[0] = 0;
    areas_[0].levelCount = 1;
    GuideManager guide;
    keep_(gGuideManager, &guide);
    ASSERT_TRUE(areas_[0].flags & kAreaFlagDoorWeb);
    StartLoad();
    ASSERT_EQ(guide.Doors(0).size(), 2u);
    EXPECT_STREQ(guide.Doors(0)[0]->name, "toGarden");
    EXPECT_EQ(guide.Doors(0)[0]->destination, 0);
    EXPECT_TRUE(guide.HasDoors(0));
    gCurrentAreaIndex = 1;
    StartLoad();
    EXPECT_TRUE(guide.Doors(0).empty());
    EXPECT_FALSE(guide.HasDoors(0));
    levels_[0].folder = nullptr;
}
