/*
 * Checks the services the cutscene layer uses around it, together with the movie table, the fade
 * hold, gizmo hiding and the frame step. Tests that overwrite globals such as gCutscenes,
 * gCurrentWorld or gCompletionSums save them first and put them back at the end, so that later
 * tests find them unchanged. The gizmos, worlds and sets are plain locals wired up by hand, with
 * no level loaded.
 */
#include "game/cutscenes/CutsceneNeighbours.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneSteps.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/cutscenes/MovieTable.h"
#include "game/gizmos/GizmoHiding.h"
#include "game/gizmos/GizmoManager.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/progress/Completion.h"
#include "game/transitions/ScreenFadeHold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MovieTable, RegisteredNamesFollowTheBuiltInOnesUpToTheTablesEnd)
{
    Movie_ResetRegistered();
    EXPECT_EQ(Movie_FindByName("attract_mode"), 0);
    const int32_t first = Movie_Register("Credits_Roll");
    EXPECT_EQ(first, kMovieBuiltIn);
    EXPECT_STREQ(Movie_Name(first), "Credits_Roll");
    // The look-up ignores case, while Movie_Name gives the name back as registered.
    EXPECT_EQ(Movie_FindByName("CREDITS_ROLL"), first);
    EXPECT_EQ(Movie_Register(std::string(32, 'x').c_str()), -1); // longer than its field
    // The refused name took no slot: the next one gets the index right after the first.
    EXPECT_EQ(Movie_Register(std::string(31, 'x').c_str()), first + 1);
    EXPECT_EQ(Movie_Register(nullptr), -1);
    // A refused name would leave the count as it is and the loop without an end, so ASSERT_GE
    // leaves the test at once.
    while (Movie_Count() < kMovieTableCapacity)
        ASSERT_GE(Movie_Register("more"), 0);
    EXPECT_EQ(Movie_Register("one_too_many"), -1);
    EXPECT_EQ(Movie_Name(kMovieTableCapacity), nullptr);
    Movie_ResetRegistered();
    EXPECT_EQ(Movie_FindByName("Credits_Roll"), -1);
}

TEST(ScreenFadeHold, AConfirmedHoldStaysAndTheCompanionIsClearedEachTime)
{
    const ScreenFadeHold saved = gScreenFadeHold;
    gScreenFadeHold = {};
    gScreenFadeHold.companion = 1;
    CutsceneFade_Hold();
    EXPECT_EQ(gScreenFadeHold.held, 1);
    EXPECT_EQ(gScreenFadeHold.companion, 0);
    ScreenFade_SetHold(0);
    EXPECT_EQ(gScreenFadeHold.held, 0);
    // With all three words set the hold can't be lifted, yet the companion is still cleared.
    gScreenFadeHold = {1, 1, 1};
    ScreenFade_SetHold(0);
    EXPECT_EQ(gScreenFadeHold.held, 1);
    EXPECT_EQ(gScreenFadeHold.companion, 0);
    gScreenFadeHold = saved;
}

TEST(GizmoHiding, HidingChangesOnlyTheVisibleState)
{
    GizmoManager manager;
    GizmoBase a, b;
    a.flags = kGizmoVisible | kGizmoActive;
    b.flags = kGizmoVisible;
    manager.gizmos.Append(&a);
    manager.gizmos.Append(&b);
    GizmoManager_HideAll(&manager, true);
    EXPECT_EQ(a.flags, kGizmoActive); // still active: shown again it goes on
    EXPECT_EQ(b.flags, 0u);
    CutsceneGizmo_Hide(Gizmo_Handle(&a), false); // the scripts hold gizmo handles
    EXPECT_EQ(a.flags, kGizmoVisible | kGizmoActive);
    // Without a gizmo, a system or a world, the calls return with nothing done.
    CutsceneGizmo_Hide(nullptr, true);
    GizmoSys_HideAll(nullptr, true);
    CutsceneGizmos_HideAll(nullptr, true);
    // The gizmos are declared after the manager and so destroyed before it; unlinking keeps its
    // list from pointing at them.
    manager.gizmos.Unlink(&a);
    manager.gizmos.Unlink(&b);
}

TEST(CutsceneFrame, TheStepPublishesWhatPlaysAndTheTriggerQueuesARequestOfTheSet)
{
    const CutsceneState saved = gCutscenes;
    WorldInfo* const savedWorld = gCurrentWorld;
    gCutscenes = CutsceneState{};

    // An empty state publishes zeros, which also clears whatever an earlier step left in the
    // globals.
    Cutscene_Step();
    EXPECT_EQ(gCutscenePlaying, 0);
    EXPECT_EQ(gCutsceneActive, 0);
    EXPECT_EQ(gCutsceneLighting, 0.0f);

    char name[] = "Intro";
    CutsceneDef def;
    def.name = name;
    LevelCutscene intro;
    intro.def = &def;
    intro.lsvScale = 0.7f;
    LevelCutscene* objects[] = {&intro};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 1;
    WorldInfo world;
    world.cutscenes = &set;
    gCurrentWorld = &world;

    // Asked for by name: queued once nothing plays.
    gCutscenes.requested = &def;
    // While a cutscene is current the request waits and nothing is queued.
    gCutscenes.current = &intro;
    Cutscene_TriggerCheck();
    EXPECT_EQ(gCutscenes.queueCount, 0);
    gCutscenes.current = nullptr;
    Cutscene_TriggerCheck();
    EXPECT_EQ(gCutscenes.requested, nullptr);
    // Checked with ASSERT because the next line reads the first queue entry.
    ASSERT_EQ(gCutscenes.queueCount, 1);
    EXPECT_EQ(gCutscenes.queue[0], &intro);
    Cutscene_Step();
    EXPECT_EQ(gCutscenePlaying, 0);
    EXPECT_EQ(gCutsceneActive, 1); // queued counts as active

    gCutscenes.current = &intro;
    Cutscene_Step();
    EXPECT_EQ(gCutscenePlaying, 1);
    EXPECT_FLOAT_EQ(gCutsceneLighting, 0.7f);

    gCutscenes = saved;
    gCurrentWorld = savedWorld;
    // The published values are globals too; stepping once more on the restored state brings them
    // back in line with it.
    Cutscene_Step();
}

TEST(CutsceneNeighbours, GameCompleteNeedsEveryCategoryAchieved)
{
    const CompletionSums saved = gCompletionSums;
    gCompletionSums = {};
    EXPECT_FALSE(Cutscene_GameComplete()); // nothing to achieve
    gCompletionSums.possible[0] = 4;
    gCompletionSums.possible[1] = 2;
    gCompletionSums.achieved[0] = 6; // more in one category does not make up another
    gCompletionSums.achieved[1] = 1;
    EXPECT_FALSE(Cutscene_GameComplete());
    // The first category counts 4 of its 6, and with 2 of 2 the sum is 6 of 6.
    gCompletionSums.achieved[1] = 2;
    EXPECT_TRUE(Cutscene_GameComplete());
    gCompletionSums = saved;
}

TEST(CutsceneNeighbours, AClipsLevelChangeStartsWithoutDoorOrRestart)
{
    const int32_t door = gDoorDestination;
    const uint8_t restart = gRestartPending;
    gDoorDestination = 4;
    gRestartPending = 1;
    Cutscene_ClearFlowWords();
    EXPECT_EQ(gDoorDestination, -1);
    EXPECT_EQ(gRestartPending, 0);
    gDoorDestination = door;
    gRestartPending = restart;
    // Without their subsystems' data the look-ups find nothing.
    EXPECT_EQ(CutsceneText_Find("NO_SUCH_KEY_IN_ANY_BANK"), nullptr);
    EXPECT_EQ(CutsceneLevel_FindSpecial(nullptr, "x"), nullptr);
    void* scene = nullptr;
    EXPECT_EQ(CutsceneScene_FindSpecial(nullptr, "x", &scene), nullptr);
    EXPECT_FALSE(CutsceneDoor_PlacePlayers(nullptr, "door"));
}

} // namespace
