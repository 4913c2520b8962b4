#include "game/hud/HudSteps.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/support/KuboGameFramework.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class HudStepsTest : public ::testing::Test {
protected:
    template <class T>
    void Keep(T& global)
    {
        restore_.push_back([&global, saved = global] { global = saved; });
    }
    void SetUp() override
    {
        Keep(gStillScreen);
        Keep(gFrameFxServices);
        Keep(gFreezeQueries);
        Keep(gGameFramework);
        Keep(gCurrentWorld);
        Keep(gTitlesLevel);
        Keep(gHudPending);
        Keep(ryMtlPool);
        Keep(FrameFx_Materials());
        gStillScreen = StillScreenState{};
        gFrameFxServices = FrameFxServices{};
        gFreezeQueries = FreezeQueries{};
        FrameFx_Materials() = FrameFxMaterials{};
    }
    void TearDown() override
    {
        for (auto it = restore_.rbegin(); it != restore_.rend(); ++it)
            (*it)();
    }

private:
    std::vector<std::function<void()>> restore_;
};

TEST_F(HudStepsTest, TheStillStateReachesTheFrameRecord)
{
    gGameFramework = &gKuboGameFramework;
    gStillScreen.show = 1;
    gStillScreen.ready = 1;
    StillScreen_StoreState();
    EXPECT_EQ(gKuboGameFramework.frame.stillScreenShown, 1);
    // Shown needs both the flag and a captured still.
    gStillScreen.ready = 0;
    StillScreen_StoreState();
    EXPECT_EQ(gKuboGameFramework.frame.stillScreenShown, 0);
    gGameFramework = nullptr;
    StillScreen_StoreState(); // no framework: nothing to write
}

TEST_F(HudStepsTest, ThePendingWordIsClearedAfterTheLoad)
{
    gHudPending = 7;
    Hud_ClearPending();
    EXPECT_EQ(gHudPending, 0);
}

TEST_F(HudStepsTest, ThePermanentSetUpMakesTheStillAndOverlayMaterialsOnce)
{
    static RYMTL records[8];
    RyMtlPoolSet(records, 8);
    gStillScreen.ready = 1;
    ScreenDraw_InitPerm();
    ASSERT_NE(gStillScreen.materialA, nullptr);
    ASSERT_NE(gStillScreen.materialB, nullptr);
    EXPECT_NE(gStillScreen.materialA, gStillScreen.materialB);
    EXPECT_EQ(gStillScreen.materialA->layer, static_cast<uint8_t>(-100));
    EXPECT_FLOAT_EQ(gStillScreen.materialB->colourScale, 1.0f);
    EXPECT_EQ(gStillScreen.ready, 0);
    const FrameFxMaterials m = FrameFx_Materials();
    ASSERT_NE(m.edge, nullptr);
    ASSERT_NE(m.fade, nullptr);
    EXPECT_EQ((m.edge->stateA >> 8) & 0xFu, 3u);
    EXPECT_EQ((m.gradient->stateA >> 8) & 0xFu, 1u);
    EXPECT_EQ((m.plain->stateA >> 8) & 0xFu, 0u);
    EXPECT_EQ((m.fade->stateA >> 24) & 3u, 2u);
    EXPECT_NE(m.plain->stateA & RY_MTL_A_INUSE, 0u);
    // A second load keeps what exists.
    RYMTL* a = gStillScreen.materialA;
    ScreenDraw_InitPerm();
    EXPECT_EQ(gStillScreen.materialA, a);
    EXPECT_EQ(FrameFx_Materials().edge, m.edge);
    RyMtlPoolSet(nullptr, 0);
}

TEST_F(HudStepsTest, TheTitlesLevelAndTheAreaFlagsFeedTheFreeze)
{
    ScreenOverlay_InstallFreezeQueries();
    LevelRecord titles, other;
    AreaRecord area;
    WorldInfo world;
    world.level = &titles;
    world.area = &area;
    gCurrentWorld = &world;
    gTitlesLevel = &titles;
    EXPECT_EQ(gFreezeQueries.specialLevel(), 1);
    world.level = &other;
    EXPECT_EQ(gFreezeQueries.specialLevel(), 0);
    area.flags = 0x2u;
    other.flags = 1u << 24;
    EXPECT_EQ(gFreezeQueries.areaFlag1(), 1);
    EXPECT_EQ(gFreezeQueries.levelFlag24(), 1);
    // A level with flag 24 in an area with flag 1 freezes; the step is the decision.
    gStillScreen.show = 0;
    ScreenOverlay_Step();
    EXPECT_EQ(gStillScreen.show, 1);
    gCurrentWorld = nullptr;
    EXPECT_EQ(gFreezeQueries.areaFlag1(), 0);
    EXPECT_EQ(gFreezeQueries.specialLevel(), 0);
    // Without the framework's split screen the frame has one view.
    VirtualSplitScreen* const split = Framework_GetSplitScreen();
    Framework_SetSplitScreen(nullptr);
    ASSERT_NE(gFrameFxServices.oneView, nullptr);
    EXPECT_EQ(gFrameFxServices.oneView(), 1);
    EXPECT_EQ(gFrameFxServices.splitScreenShown(), 0);
    Framework_SetSplitScreen(split);
}

} // namespace

namespace {

TEST(ButtonNameAliasTest, ActionWordsBecomeGlyphNamesInAnyCase)
{
    struct Case {
        const char* action;
        const char* out;
    };
    static const Case kCases[] = {{"tag", "triangle"}, {"SPECIAL", "circle"}, {"Action", "square"},
                                  {"jump", "cross"},   {"jumps", "keep"},     {"", "keep"}};
    for (const Case& c : kCases) {
        char out[16] = "keep";
        ButtonName_MapAlias(c.action, out);
        EXPECT_STREQ(out, c.out) << c.action;
    }
    ButtonName_MapAlias(nullptr, nullptr);
}

} // namespace
