/*
 * Tests the mini-cut gizmo through replaced hooks: the tests decide whether a camera sequence is
 * running and collect the shots the gizmo queues. Activation starts a cut, PostUpdate on its
 * manager moves it from state to state, and the collected shots are compared with the gizmo's
 * fields. A derived fixture feeds hand-built section bytes to the loader to check the record
 * layouts. Hooks, player slots, split screen and AI data are shared globals or world fields, so
 * each place that replaces one also puts the old value back.
 */
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMiniCut.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AILocatorTestSupport_test.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/levels/BufferedDataFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// The row index is the type id, so the mini-cut row at index 1 must stay in step with
// kTypeMiniCut. The null row ends the table.
constexpr GizmoTypeTableRow kMiniCutTypes[] = {{RegisterTestA, nullptr}, {MiniCut_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeMiniCut = 1;

// The hook lambdas capture nothing, so they reach the running test through the static pointer
// current.
class MiniCutTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kMiniCutTypes; }
    void SetUp() override
    {
        // The hooks are saved before the base set-up runs, so TearDown gives back what was there
        // before the fixture touched anything.
        saved_ = gGizmoMiniCut;
        GizmoFixture::SetUp();
        current = this;
        gGizmoMiniCut = GizmoMiniCutHooks{};
        gGizmoMiniCut.sequenceRunning = [] { return current->running; };
        gGizmoMiniCut.queueShot = [](const MiniCutCameraShot& s) { current->queued.push_back(s); };
        // The level's AI data holds the locator "spot" at (5, 6, 7).
        spot_ = ai_test::AddLocator(ai_, "spot", 5.0f, 6.0f, 7.0f);
        world.aiData = &ai_;
        // Elements 12 to 14 of the matrix hold the translation. The tests compare this address
        // with a shot's target, so they check that the shot points at the locator itself and not
        // merely at equal coordinates.
        locator = spot_->matrix + 12;
    }
    void TearDown() override
    {
        // The world lets go of the AI data first, and the locator is unlinked before it is deleted
        // so that the list never holds a freed node. The pointer current is cleared last because
        // the hooks read through it until they are replaced.
        world.aiData = nullptr;
        ai_.locators.Unlink(spot_);
        delete spot_;
        GizmoFixture::TearDown();
        gGizmoMiniCut = saved_;
        current = nullptr;
    }
    GizmoManager* MiniCuts() { return GizmoSys_GetManager(sys, kTypeMiniCut); }
    // Creates a mini-cut with the given number of shots, each with distance 4 and shotValue2 at
    // -1. Tests then change only the fields they are about.
    GizmoMiniCut* Make(int32_t shots)
    {
        auto* g = static_cast<GizmoMiniCut*>(GizmoManager::CreateGizmo(MiniCuts(), &world, nullptr, 0, 0));
        g->shotCount = shots;
        for (int32_t i = 0; i < shots; ++i) {
            g->shots[i].distance = 4.0f;
            g->shots[i].shotValue2 = -1.0f;
        }
        return g;
    }
    bool running = false;
    std::vector<MiniCutCameraShot> queued;
    const float* locator = nullptr;
    static inline MiniCutTest* current = nullptr;

private:
    AILevelData ai_;
    AIConvexLocator* spot_ = nullptr;
    GizmoMiniCutHooks saved_{};
};

TEST_F(MiniCutTest, AMiniCutWaitsForARunningSequenceAndFollowsItsOwn)
{
    GizmoMiniCut* g = Make(2);
    running = true;
    // Activating while a sequence runs must queue nothing; the cut waits until an update finds the
    // sequence finished.
    g->SetActive(1);
    EXPECT_EQ(g->state, kMiniCutWaiting);
    EXPECT_EQ(g->GetOutput(0, 0), 0u);
    EXPECT_EQ(g->GetOutput(1, 0), 0u);
    EXPECT_TRUE(queued.empty());
    MiniCuts()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(g->state, kMiniCutWaiting);
    running = false;
    MiniCuts()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(g->state, kMiniCutHanded);
    ASSERT_EQ(queued.size(), 2u);
    // The sequence that now starts stands for the cut's own, so the handed state becomes the
    // running one.
    running = true;
    MiniCuts()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(g->state, kMiniCutRunning);
    EXPECT_EQ(g->GetOutput(1, 0), 1u);
    EXPECT_EQ(g->GetOutput(0, 0), 0u);
    running = false;
    // The state is checked only after two updates, so the test does not fix what it is after the
    // first.
    MiniCuts()->PostUpdate(&world, 0.1f);
    MiniCuts()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(g->state, kMiniCutPlayed);
    EXPECT_EQ(g->GetOutput(0, 0), 1u);
    EXPECT_EQ(g->GetOutput(1, 0), 1u); // "Playing" stays on once played
    EXPECT_STREQ(g->GetOutputName(2), "Unknown!");
    // Loading progress resolves again and goes back to idle.
    MiniCuts()->LoadProgress(&world, nullptr);
    EXPECT_EQ(g->state, kMiniCutIdle);
}

// No sequence runs here, so SetActive queues the shots at once, without a PostUpdate. In the
// three-shot cut 0x200 marks the first shot and 0x400 the last; a lone shot is both and carries
// both bits.
TEST_F(MiniCutTest, ShotFlagsAndTargets)
{
    GizmoMiniCut* one = Make(1);
    one->shots[0].shotValue2 = 0.0f;
    one->shots[0].shotValue3 = 0.0f;
    std::strcpy(one->shots[0].targetName, "spot");
    one->SetActive(1);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].flags, 0x8Fu | 0x200u | 0x400u | 0x800u);
    // The locator's z of 7 plus the shot distance of 4 gives the 11 expected for the camera.
    EXPECT_EQ(queued[0].target, locator);
    // The camera stands the distance away along z, unturned.
    EXPECT_FLOAT_EQ(queued[0].cameraPosition[2], 11.0f);
    EXPECT_EQ(queued[0].parameters[1], 1.0f); // parameter 3 goes second
    EXPECT_EQ(queued[0].parameters[4], 10.0f);

    queued.clear();
    GizmoMiniCut* three = Make(3);
    three->shots[1].shotValue3 = 0.5f;
    // No locator has this name, so the shot must aim at its own fallback point.
    std::strcpy(three->shots[2].targetName, "nobody");
    three->shots[2].fallback[0] = 9.0f;
    three->SetActive(1);
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].flags, 0x8Fu | 0x200u);
    EXPECT_EQ(queued[1].flags, 0x8Fu | 0x1000u);
    EXPECT_EQ(queued[2].flags, 0x8Fu | 0x400u);
    EXPECT_EQ(queued[2].target, three->shots[2].fallback);
    three->SetActive(0); // switching off does nothing
    EXPECT_EQ(three->state, kMiniCutHanded);
}

// Appends one shot record in file order and returns the same buffer for chaining. The third 16-bit
// value, 7, is what SectionVersions expects back in shotValue.
Giz& Shot(Giz& g, const std::string& target, float value2)
{
    return g.str(target).vec(1, 2, 3).f32(4.0f).i16(0).i16(0).i16(7).f32(value2).f32(0.0f);
}

class MiniCutFileTest : public MiniCutTest {
protected:
    // Wraps one record in a section with its version and a count of 1, then in a whole file, and
    // loads it. The result is the last gizmo in the manager's list, or null if that is no
    // mini-cut.
    GizmoMiniCut* Read(int32_t version, const Giz& record)
    {
        Giz section;
        section.i32(version).i32(1).raw(record.bytes.data(), record.bytes.size());
        Giz file;
        file.i32(11).section("MiniCut", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoMiniCut*>(MiniCuts()->gizmos.Last());
    }
};

TEST_F(MiniCutFileTest, SectionVersions)
{
    Giz v1;
    v1.str("cut_one");
    // The five floats are 0 to 4, so cameraParameters[4] must come back as 4.
    for (int i = 0; i < 5; ++i)
        v1.f32(static_cast<float>(i));
    Shot(v1.i8(1), "spot", 0.0f);
    GizmoMiniCut* g = Read(1, v1);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "cut_one");
    EXPECT_EQ(g->options, 0);
    EXPECT_EQ(g->cameraParameters[4], 4.0f);
    ASSERT_EQ(g->shotCount, 1);
    EXPECT_STREQ(g->shots[0].targetName, "spot");
    EXPECT_EQ(g->shots[0].shotValue, 7);

    // Version 3: an ignored word first, then the common record follows.
    Giz v3;
    v3.i32(-99).str("ignored").i8(1);
    for (int i = 0; i < 5; ++i)
        v3.f32(1.0f);
    // 40 shots exceed the 32 a cut can hold. The name follows the shots, so it reads correctly
    // only if the 8 surplus records are consumed too.
    v3.i8(40);
    for (int i = 0; i < 40; ++i)
        Shot(v3, "s" + std::to_string(i), 1.0f);
    v3.str("cut_three").vec(1, 0, 0).u8(1).u8(0).i32(0).u8(0);
    g = Read(3, v3);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "cut_three");
    EXPECT_EQ(g->options, 1);
    EXPECT_EQ(g->shotCount, 32); // the rest were read and dropped
    EXPECT_STREQ(g->shots[31].targetName, "s31");
    EXPECT_EQ(sys->errorText[0], 0);
}
TEST_F(MiniCutTest, TheNearerPlayersHalfTakesASplitScreenShot)
{
    // These are static so that the hook lambdas can use them without capturing.
    static std::vector<int32_t> cameras;
    static std::vector<std::vector<float>> views;
    struct Case {
        bool split;
        bool first, second; // the players in slots 0 (at x 0) and 1 (at x 10)
        float targetX;
        int32_t slot;
    };
    // At x 2 the distances to the players are 2 and 8, so slot 0 wins; at x 8 it is the other way
    // round. Without a split, or with either player absent, the answer is -1.
    const Case cases[] = {
        {true, true, true, 2.0f, 0}, {true, true, true, 8.0f, 1}, {true, true, true, 5.0f, 1}, // a tie: the second
        {false, true, true, 2.0f, -1}, {true, true, false, 2.0f, -1}, {true, false, true, 8.0f, -1},
    };
    // The framework's split screen, split in two halves or not, and the players in their slots.
    VirtualSplitScreen screen;
    VirtualSplitScreen_Init(&screen);
    screen.activeSlots = 2;
    screen.viewCount = 2;
    for (int32_t i = 0; i < 2; ++i) {
        screen.slots[i].view = static_cast<int8_t>(i);
        screen.views[i].splitWeight = 1.0f;
    }
    VirtualSplitScreen* const keptScreen = Framework_GetSplitScreen();
    Framework_SetSplitScreen(&screen);
    CharacterInstance* keptSlots[kMaxPlayers];
    // The player slots are global and will point at locals of this test, so they are copied here
    // and restored before the locals go. The checks in the loop are non-fatal, so the restore is
    // reached even when a case fails.
    std::memcpy(keptSlots, PlayerSlots, sizeof keptSlots);
    CharacterInstance first, second;
    first.position[0] = 0.0f;
    second.position[0] = 10.0f;
    gGizmoMiniCut.setCurrentCamera = [](int32_t slot) { cameras.push_back(slot); };
    gGizmoMiniCut.setupView = [](int32_t slot, float a, float b) { views.push_back({static_cast<float>(slot), a, b}); };
    for (const Case& c : cases) {
        screen.mode = c.split ? 0 : kSplitModeNoSplit;
        PlayerSlots[0] = c.first ? &first : nullptr;
        PlayerSlots[1] = c.second ? &second : nullptr;
        cameras.clear();
        views.clear();
        const float target[3] = {c.targetX, 0.0f, 0.0f};
        EXPECT_EQ(GizmoMiniCut_ChooseView(target, 3.0f, 4.0f), c.slot) << c.targetX;
        // The current camera is set in every case, with -1 when no half is chosen, while a view is
        // set up only for a real slot.
        EXPECT_EQ(cameras, std::vector<int32_t>{c.slot});
        if (c.slot >= 0)
            EXPECT_EQ(views, (std::vector<std::vector<float>>{{static_cast<float>(c.slot), 3.0f, 4.0f}}));
        else
            EXPECT_TRUE(views.empty());
    }
    std::memcpy(PlayerSlots, keptSlots, sizeof keptSlots);
    Framework_SetSplitScreen(keptScreen);
}
} // namespace

namespace {
// With the game's own answers a shot named after one of the level's AI
// locators looks at the locator's point.
TEST_F(MiniCutTest, TheGamesAnswersAimAShotAtTheLevelsAILocator)
{
    AILevelData ai;
    AIConvexLocator* lookout = ai_test::AddLocator(ai, "Lookout", 1.0f, 2.0f, 3.0f);
    AILevelData* const kept = world.aiData;
    world.aiData = &ai;
    GizmoMiniCut* g = Make(2);
    // The case differs from the locator's "Lookout" on purpose: the lookup must ignore it.
    std::strcpy(g->shots[0].targetName, "lookout");
    std::strcpy(g->shots[1].targetName, "nowhere");
    g->SetActive(1);
    // The targets were resolved during SetActive, so the fixture's AI data can return before the
    // checks. The locator itself must live until its address has been compared.
    world.aiData = kept;
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].target, lookout->matrix + 12);
    EXPECT_EQ(queued[1].target, g->shots[1].fallback);
    ai.locators.Unlink(lookout);
    delete lookout;
}
} // namespace
