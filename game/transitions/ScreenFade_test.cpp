/*
 * Steps the transitions by hand and reads back their level, state, sounds and 2-D draws. The
 * fixture registers the kinds and sets up a loaded plain level; Begin selects a kind and starts
 * it, Frame advances whichever is current, and the screen-fade getters or the recorded draws give
 * the result. The kinds, the still and the game's world are globals shared by all tests, so each
 * test leaves them to TearDown or puts back itself what TearDown does not cover.
 */
#include "game/transitions/ScreenFade.h"

#include "game/actions/CharAction.h"
#include "game/camera/CameraNeighbours.h"
#include "game/characters/CharacterServices.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/app/KuboGameFramework.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenDrawsTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameSoundsScope_test.h"
#include "gameapi/framework/FrameworkGlobals.h"

#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// The saved members take their values while the fixture is constructed, before SetUp overwrites
// the globals, and TearDown writes them back. A global newly changed by a test needs the same
// pair.
class ScreenFadeTest : public ::testing::Test {
protected:
    game::test::ScreenDraws screen_; // the 2-D drawing, read back from the engine
    StillScreenState savedStill_ = gStillScreen;
    FrameFxMaterials savedMaterials_ = FrameFx_Materials();
    float savedFrameTime_ = Game_FrameTime;
    uint32_t savedSeed_ = Game_GetRandomSeed();
    WorldInfo* const savedWorld_ = gCurrentWorld;
    const uint8_t savedCutscene_ = gCutscenePlaying;
    LevelRecord* const savedTitles_ = gTitlesLevel;
    LevelRecord plain_;
    // Must live as long as the fixture: gCurrentWorld points here and world_.level points at
    // plain_ until TearDown restores the old world.
    WorldInfo world_;
    game::test::GameSounds sounds_{kArrivalSound}; // the arrival sound on the real sound thing

    void SetUp() override
    {
        gStillScreen = StillScreenState{};
        // The plain fade draws nothing without a fade material, so the draw tests depend on this
        // one.
        FrameFx_Materials().fade = screen_.Material();
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        gScreenFadeCurrent = nullptr;
        gScreenFadeDelay = 0;
        // A loaded plain level outside a cutscene: uncovering sounds the arrival.
        world_.level = &plain_;
        world_.loaded = 1;
        gCurrentWorld = &world_;
        gCutscenePlaying = 0;
    }
    void TearDown() override
    {
        // The table keeps its kinds between tests, so a level or active flag left here would leak
        // into the next one. Empty entries are skipped.
        for (FadeBase* k : gScreenFadeTable.kinds)
            if (k)
                ResetOf(k);
        gScreenFadeCurrent = nullptr;
        gScreenFadeDelay = 0;
        gStillScreen = savedStill_;
        FrameFx_Materials() = savedMaterials_;
        Game_FrameTime = savedFrameTime_;
        Game_SetRandomSeed(savedSeed_);
        gCurrentWorld = savedWorld_;
        gCutscenePlaying = savedCutscene_;
        gTitlesLevel = savedTitles_;
    }
    // Returns a kind to its idle values but leaves overlaySlot alone, because a kind registered
    // again keeps the slot it has.
    static void ResetOf(FadeBase* k)
    {
        k->variant = 0;
        k->level = k->rate = 0.0f;
        k->justCovered = k->direction = 0;
        k->active = 0;
    }
    // Selecting comes before starting, since a start with none current does nothing. The parameter
    // lands in the kind's variant word. A failed assertion here leaves only this helper; the
    // calling test runs on.
    static void Begin(int32_t type, int8_t direction, uint32_t parameter = 0)
    {
        ASSERT_EQ(ScreenFade_SetCurrent(&gScreenFadeTable, &type, parameter), 1);
        ScreenFade_Start(&gScreenFadeTable, direction);
    }
    // An update that finishes uncovering drops the current transition, so the check lets a loop go
    // on calling this afterwards.
    static void Frame()
    {
        if (gScreenFadeCurrent)
            gScreenFadeCurrent->Update();
    }
};

TEST_F(ScreenFadeTest, ACoveringFadeTakesHalfASecondAndStaysCurrent)
{
    Begin(0, 2);
    Game_FrameTime = 1.0f / 60.0f;
    int32_t coveredOn = -1;
    // Runs past the expected 30 frames so that a second frame with the counter at 1 would be
    // noticed.
    for (int32_t frame = 1; frame <= 40; ++frame) {
        Frame();
        if (gScreenFadeCurrent->justCovered == 1) {
            EXPECT_EQ(coveredOn, -1) << "the counter is 1 on one frame only";
            coveredOn = frame;
        }
    }
    // 30 frames of 1/60 s at rate 2; float steps may land on the 30th or 31st.
    EXPECT_GE(coveredOn, 30);
    EXPECT_LE(coveredOn, 31);
    // The level must stop at exactly 1.0: one more step of 1/30 without a clamp would give about
    // 1.033.
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), 0);
    EXPECT_EQ(gScreenFadeCurrent->rate, 0.0f);
    EXPECT_EQ(gScreenFadeCurrent->active, 1);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 2);

    // Drawn fully covered: black at alpha 128 over the whole grid.
    screen_.Clear();
    gScreenFadeCurrent->Render();
    std::vector<game::test::ScreenDraws::Draw> draws = screen_.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FALSE(draws[0].Gradient());
    // Draw sizes are in sixteenths: 640 * 16 = 10240 across and 224 * 16 = 3584 down.
    EXPECT_EQ(draws[0].w, 10240);
    EXPECT_EQ(draws[0].h, 3584);
    EXPECT_EQ(draws[0].colour, 0x80000000u);
    // No fade material: nothing drawn.
    FrameFx_Materials().fade = nullptr;
    screen_.Clear();
    gScreenFadeCurrent->Render();
    EXPECT_TRUE(screen_.Draws().empty());
}

TEST_F(ScreenFadeTest, TheFrameTimeIsCappedAtAThirtieth)
{
    Begin(0, 2);
    // A frame of 0.1 s counts as 1/30 s, so at rate 2 the level reaches about 0.067 instead of
    // 0.2.
    Game_FrameTime = 0.1f;
    Frame();
    EXPECT_FLOAT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 2.0f / 30.0f);
}

TEST_F(ScreenFadeTest, UncoveringToClearLeavesNoneCurrent)
{
    // Uncovering starts from level 1.0 and plays the arrival sound at once, before any update.
    Begin(5, 1);
    ASSERT_TRUE(sounds_.ok());
    EXPECT_EQ(sounds_.Playing(), std::vector<int32_t>{kArrivalSound});
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);
    // Kept because gScreenFadeCurrent becomes null at the end, while the kind's own active flag
    // still has to be checked.
    FadeBase* kind = gScreenFadeCurrent;
    Game_FrameTime = 1.0f / 30.0f;
    // Stops as soon as none is current; the limit of 40 keeps a transition that never clears from
    // looping for ever.
    for (int32_t i = 0; i < 40 && gScreenFadeCurrent; ++i)
        Frame();
    EXPECT_EQ(gScreenFadeCurrent, nullptr);
    EXPECT_EQ(kind->active, 0);
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), -1);
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 0.0f);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 0);
    EXPECT_EQ(ScreenFade_GetParams(&gScreenFadeTable), nullptr);
    // Setters and start do nothing with none current.
    ScreenFade_SetRate(&gScreenFadeTable, 1.0f);
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f);
    ScreenFade_Start(&gScreenFadeTable, 2);
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), -1);
}

TEST_F(ScreenFadeTest, SetCurrentRefusesMissingKindsAndDropsThePrevious)
{
    // Valid types run from 0 to 6, so -1 and 7 lie just outside either end.
    const int32_t none = -1, past = kScreenFadeKinds, wipe = 1, fade = 0;
    EXPECT_EQ(ScreenFade_SetCurrent(&gScreenFadeTable, &none, 0), 0);
    EXPECT_EQ(ScreenFade_SetCurrent(&gScreenFadeTable, &past, 0), 0);
    // Type 1 is in range, but this table holds only null pointers, so the selection must fail on
    // the missing kind.
    ScreenFadeTable empty;
    EXPECT_EQ(ScreenFade_SetCurrent(&empty, &wipe, 0), 0);
    Begin(1, 2);
    ScreenFade_SetLevel(&gScreenFadeTable, 0.4f);
    FadeBase* first = gScreenFadeCurrent;
    ASSERT_EQ(ScreenFade_SetCurrent(&gScreenFadeTable, &fade, 7), 1);
    EXPECT_EQ(first->active, 0);
    EXPECT_EQ(first->level, 0.4f) << "its level is left alone";
    EXPECT_EQ(*ScreenFade_GetParams(&gScreenFadeTable), 7u);
}

TEST_F(ScreenFadeTest, SuccessiveWipesNeverShareADirection)
{
    // A fixed start value makes the 200 picks the same on every run.
    Game_SetRandomSeed(0);
    uint32_t last = 0;
    for (int32_t i = 0; i < 200; ++i) {
        // i % 5 runs from 0 to 4, which gives types 1 to 5; types 0 and 6 are left out.
        const int32_t type = 1 + (i % 5); // the wipes and the still kinds pick variants
        FadeBase* kind = ScreenFade_Kind(type);
        // The last variant goes in as the parameter and the start must pick a different one. This
        // carries the rule across kinds: if type 1 picked 4, type 2 may pick 1, 2 or 8. The first
        // pass hands in 0, which excludes none of the four.
        Begin(type, 2, last);
        const uint32_t v = kind->variant;
        EXPECT_TRUE(v == 1 || v == 2 || v == 4 || v == 8) << v;
        EXPECT_NE(v, last);
        last = v;
    }
}

TEST_F(ScreenFadeTest, StillScreenUncoveringHoldsUntilARateIsSet)
{
    Begin(3, 1);
    Game_FrameTime = 1.0f / 30.0f;
    // Two seconds of frames must not move the level: this kind waits covered until it is given a
    // rate.
    for (int32_t i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 1.0f);
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), 3);
    ScreenFade_SetLevel(&gScreenFadeTable, 0.001f);
    // One frame at this rate takes off 0.75 / 30 = 0.025, more than the 0.001 left, so the next
    // update reaches clear and drops the transition.
    ScreenFade_SetRate(&gScreenFadeTable, -0.75f);
    Frame();
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), -1);
}

TEST_F(ScreenFadeTest, StillKindsRequestAStillAndWaitTwoFrames)
{
    Begin(2, 2);
    EXPECT_EQ(StillScreen_IsRequested(), 1);
    EXPECT_EQ(gScreenFadeDelay, 2);
    EXPECT_TRUE(sounds_.Playing().empty()) << "covering plays no arrival sound";
    Game_FrameTime = 1.0f / 60.0f;
    // The delay of 2 is used up one frame at a time: the first update still hides the still, the
    // second shows it.
    Frame();
    EXPECT_EQ(gStillScreen.show, 0);
    Frame();
    EXPECT_EQ(gStillScreen.show, 1) << "shown once the delay has run";

    // The spin asks for a still only when the table allows it, but waits either way.
    gScreenFadeTable.stillCapture = 0;
    // Wipes out the request made by the first kind, which would otherwise still read as 1 after
    // the spin starts.
    gStillScreen = StillScreenState{};
    Begin(4, 2);
    EXPECT_EQ(StillScreen_IsRequested(), 0);
    EXPECT_EQ(gScreenFadeDelay, 2);
    EXPECT_EQ(gStillScreen.show, 0) << "a start clears the show flag";
    // TearDown does not restore this flag, so it is set back here for the tests that follow.
    gScreenFadeTable.stillCapture = 1;
}

// The covering spin draws the still in twenty layers, each fainter than the one below: the
// last layer leaves the still material at nine tenths.
TEST_F(ScreenFadeTest, TheCoveringSpinFadesTheStillLayerByLayer)
{
    RYMTL still{};
    still.colourScale = 1.0f;
    gStillScreen.materialB = &still;
    Begin(4, 2);
    // Skips the two-frame wait so that Draw gets to the layers.
    gScreenFadeDelay = 0;
    ScreenFade_SetLevel(&gScreenFadeTable, 0.5f);
    gScreenFadeCurrent->Draw();
    EXPECT_FLOAT_EQ(still.colourScale, 0.9f);
    // The material is a local of this test, so the global must not keep its address.
    gStillScreen.materialB = nullptr;
}

// An uncovering transition's arrival sound plays in a loaded level, not in a
// cutscene, a level still loading or a special level.
TEST_F(ScreenFadeTest, TheArrivalSoundPlaysInALoadedPlainLevelOnly)
{
    ASSERT_TRUE(sounds_.ok());
    LevelRecord titles;
    // Points at a local record, so that the last case can make the current level the titles level;
    // TearDown restores the pointer.
    gTitlesLevel = &titles;
    struct Case {
        const char* what;
        uint8_t cutscene, loaded;
        LevelRecord* level;
        bool sounds;
    } const cases[] = {
        {"a loaded plain level", 0, 1, &plain_, true},
        {"in a cutscene", 1, 1, &plain_, false},
        {"still loading", 0, 0, &plain_, false},
        {"the titles level", 0, 1, &titles, false},
    };
    // The first case meets every condition and each later one breaks a single condition, so a
    // failure names the check at fault.
    for (const Case& c : cases) {
        gCutscenePlaying = c.cutscene;
        world_.loaded = c.loaded;
        world_.level = c.level;
        // Sounds from earlier cases may still be listed, so each case is judged by growth: the
        // first must add one, the others none.
        const size_t before = sounds_.Playing().size();
        Begin(5, 1);
        EXPECT_EQ(sounds_.Playing().size(), before + (c.sounds ? 1 : 0)) << c.what;
    }
}

TEST_F(ScreenFadeTest, TheBlackCrossFadeWaitsOnLoadingModes)
{
    // The game's mode and the play timer's frames, as the loading steps keep them.
    const bool built = !KuboGameThing_Instance();
    // The game thing is made only when none exists, and only then destroyed at the end; an
    // existing one just gets its mode back.
    if (built)
        GameThingGlobals_Initialise(1, 0xFFFF);
    KuboGameThing* const thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    const int32_t keptMode = thing->mode;
    const auto keptFrames = gGameTimers.play.frames;
    Begin(6, 2);
    Game_FrameTime = 1.0f / 60.0f;
    struct Case {
        int32_t mode, frames;
        // Mode 9 holds the fade even at 10 frames. Mode 11 holds it at 2 and lets it go at 3,
        // which fixes the threshold, and mode 5 does not wait for frames at all.
        bool moves;
    } cases[] = {{9, 10, false}, {11, 2, false}, {12, 0, false}, {11, 3, true}, {5, 0, true}};
    for (const Case& c : cases) {
        thing->mode = c.mode;
        gGameTimers.play.frames = c.frames;
        // One transition runs through all the cases, so each compares with the level the previous
        // case left.
        const float before = ScreenFade_GetLevel(&gScreenFadeTable);
        Frame();
        EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable) > before, c.moves) << c.mode << " " << c.frames;
    }
    thing->mode = keptMode;
    gGameTimers.play.frames = keptFrames;
    if (built)
        GameThingGlobals_Destroy();
}

TEST_F(ScreenFadeTest, TheBlackWipeCoversFromItsSide)
{
    Begin(1, 2, 0);
    // Set after the start, which picks a variant of its own; the expected positions hold for this
    // side only.
    gScreenFadeCurrent->variant = 1;
    ScreenFade_SetLevel(&gScreenFadeTable, 0.5f);
    screen_.Clear();
    gScreenFadeCurrent->Render();
    std::vector<game::test::ScreenDraws::Draw> draws = screen_.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_TRUE(draws[0].Gradient());
    // Half of 640 is 320. The soft edge runs from 304 to 384, and the solid part starts at -16 and
    // is 336 wide, so it ends at 320 and overlaps the edge by 16.
    EXPECT_EQ(draws[0].x, (320 - 16) * 16) << "the soft edge sits at the covered part's end";
    EXPECT_EQ(draws[0].w, 80 * 16);
    EXPECT_EQ(draws[0].colour, 0x80000000u) << "opaque on its left";
    EXPECT_FALSE(draws[1].Gradient());
    EXPECT_EQ(draws[1].x, -16 * 16);
    EXPECT_EQ(draws[1].w, (320 + 16) * 16);

    gScreenFadeCurrent->variant = 8; // covering from below
    screen_.Clear();
    gScreenFadeCurrent->Render();
    draws = screen_.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Half of 224 is 112. The solid part starts at 96 and is 128 high, reaching the bottom at 224,
    // and the soft edge starts 22 above it at 74.
    EXPECT_EQ(draws[0].y, (112 - 22 - 16) * 16);
    EXPECT_EQ(draws[1].y, (112 - 16) * 16);
    EXPECT_EQ(draws[1].h, (112 + 16) * 16);
}

TEST_F(ScreenFadeTest, TheSpinWipeTurnsTwentyStillsOverABlackScreen)
{
    Begin(4, 2);
    ScreenFade_SetLevel(&gScreenFadeTable, 0.5f);
    // Clearing the delay directly, instead of running two updates, keeps the level at exactly 0.5.
    gScreenFadeDelay = 0; // the still's two frames have passed
    screen_.Clear();
    gScreenFadeCurrent->Render();
    const std::vector<game::test::ScreenDraws::Draw> draws = screen_.Draws();
    // One black quad and twenty stills.
    ASSERT_EQ(draws.size(), 21u);
    EXPECT_EQ(draws[0].vertices, 6u) << "the black under the stills";
    EXPECT_EQ(draws[0].w, 10240);
    EXPECT_EQ(draws[0].colour, 0x80000000u);
    for (size_t i = 1; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].vertices, 4u) << i;
        // Each still turns about the middle of the view.
        EXPECT_NEAR(draws[i].x + draws[i].w / 2, 5120, 2) << i;
        // 5120 and 1792 are the halves of 10240 and 3584; the tolerance of 2 takes up whole-number
        // rounding of position and size.
        EXPECT_NEAR(draws[i].y + draws[i].h / 2, 1792, 2) << i;
    }
    // The faintest, largest first; the last at full alpha and the smallest.
    EXPECT_EQ(draws[1].colour >> 24, 128u / 20u);
    // Alpha goes up in twentieths of 128: the first still has 128 / 20 = 6 in whole numbers, the
    // last the full 128, which is 0x80.
    EXPECT_EQ(draws[20].colour, 0x80808080u);
    EXPECT_GT(draws[1].w, draws[20].w);
}

TEST_F(ScreenFadeTest, TheNeighboursAskTheCurrentLevel)
{
    // With none current the level counts as zero; an uncovering start then makes it 1.0 without
    // any update.
    EXPECT_EQ(ScreenFade_CurrentLevelNonZero(), 0);
    Begin(0, 1);
    EXPECT_EQ(ScreenFade_CurrentLevelNonZero(), 1);
    EXPECT_EQ(ScreenFade_CurrentLevel(), 1.0f);
}

TEST_F(ScreenFadeTest, TypesByName)
{
    EXPECT_EQ(ScreenFade_TypeFromName("crossfade"), 5);
    EXPECT_EQ(ScreenFade_TypeFromName("CROSSFADE"), 5);
    EXPECT_EQ(ScreenFade_TypeFromName(""), 0);
    // An unknown name gives 0, which is also the plain fade's type, so a caller cannot tell a
    // misspelt name from a chosen fade.
    EXPECT_EQ(ScreenFade_TypeFromName("sideways"), 0);
    EXPECT_EQ(ScreenFade_TypeFromName(nullptr), 0);
    EXPECT_EQ(ScreenFade_GetInGameType(), 6);
    EXPECT_EQ(ScreenFade_GetAreaChangeType(), 6);
}

} // namespace

namespace {

TEST_F(ScreenFadeTest, TheOneCallStartSelectsStartsAndCoversWhenALevelIsGiven)
{
    ScreenFade_StartKind(6, 2, 1.0f);
    ASSERT_NE(gScreenFadeCurrent, nullptr);
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), 6);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 2);
    EXPECT_EQ(gScreenFadeCurrent->active, 1);
    EXPECT_FLOAT_EQ(ScreenFade_CurrentLevel(), 1.0f);
    // A negative level keeps what the start left.
    ScreenFade_SetLevel(&gScreenFadeTable, 0.25f);
    ScreenFade_StartKind(6, 1, -1.0f);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 1);
    const float kept = ScreenFade_CurrentLevel();
    // Only the lower bound is checked, because the restart in the other direction may set a level
    // of its own; the exact value serves the next check.
    EXPECT_GE(kept, 0.0f);
    // A kind the table lacks changes nothing.
    FadeBase* current = gScreenFadeCurrent;
    // Type 7 is one past the last. The refusal has to come before the start and the level, or the
    // 1.0 given here would reach the transition that is still current.
    ScreenFade_StartKind(kScreenFadeKinds, 2, 1.0f);
    EXPECT_EQ(gScreenFadeCurrent, current);
    EXPECT_FLOAT_EQ(ScreenFade_CurrentLevel(), kept);
}

TEST_F(ScreenFadeTest, TheKindsTakeOverlaySlotsInTypeOrderAndTheOverlaySystemAdvancesTheCurrentOne)
{
    GameFramework* savedFramework = gGameFramework;
    OverlaySystem& overlays = gKuboGameFramework.frame.overlay;
    FrameworkOverlay* savedSlots[OverlaySystem::kSlotCount];
    std::copy(std::begin(overlays.overlays), std::end(overlays.overlays), savedSlots);
    // Empties the slots so that the kinds are given 0 to 6; overlays already in place would shift
    // them.
    std::fill(std::begin(overlays.overlays), std::end(overlays.overlays), nullptr);
    gGameFramework = &gKuboGameFramework;
    ScreenFade_RegisterKinds(&gScreenFadeTable);
    for (int32_t type = 0; type < kScreenFadeKinds; ++type) {
        EXPECT_EQ(overlays.overlays[type], gScreenFadeTable.kinds[type]) << type;
        EXPECT_EQ(gScreenFadeTable.kinds[type]->overlaySlot, type);
    }
    ScreenFade_RegisterKinds(&gScreenFadeTable); // again: each keeps its slot
    // Index 7 is the first slot after the seven kinds: still empty, it shows that registering
    // twice took no second set.
    EXPECT_EQ(overlays.overlays[kScreenFadeKinds], nullptr);
    EXPECT_EQ(gScreenFadeTable.kinds[6]->overlaySlot, 6);

    Begin(0, 2);
    Game_FrameTime = 1.0f / 60.0f;
    int frames = 0;
    while (ScreenFade_GetLevel(&gScreenFadeTable) < 1.0f && frames < 100) {
        // Goes through the overlay system instead of Frame, so the level rises only if the started
        // kind is reached through its slot.
        overlays.Update(nullptr, nullptr, 0);
        ++frames;
    }
    // Each update adds 2 / 60 to the level, so 30 updates cover the screen; the limit of 100 ends
    // the loop if nothing advances.
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), 0);

    // Slots and framework go back before the last registration, so that it works on the restored
    // state and not on the emptied one.
    std::copy(std::begin(savedSlots), std::end(savedSlots), overlays.overlays);
    gGameFramework = savedFramework;
    ScreenFade_RegisterKinds(&gScreenFadeTable);
}

} // namespace
