// The front end registered with a real framework: the skinning and then the
// front end among its listeners, both hearing the real menu flow.

#include "game/front-end/FrontEndEvents.h"

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each case gets its own GameFrontend and empty hooks on top of the framework that the base
// fixture sets up.
class FrontEndRegistrationTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        gGameFrontendHooks = GameFrontendHooks{};
    }
    void TearDown() override
    {
        // The framework's list would outlive frontEnd_, so both listeners come out first, while
        // the framework still exists. This also runs after the case that adds neither, so removing
        // an absent listener must do no harm.
        FrameworkListenerList_Remove(&framework->listeners, &frontEnd_);
        FrameworkListenerList_Remove(&framework->listeners, &frontEnd_.skinning);
        gGameFrontendHooks = GameFrontendHooks{};
        FrameworkTest::TearDown();
    }
    GameFrontend frontEnd_;
};

TEST_F(FrontEndRegistrationTest, TheFrontEndHearsTheRealMenuFlow)
{
    GameFrontend_Register(&frontEnd_);
    ASSERT_EQ(framework->listeners.count, 2u);
    // Static, so that the lambda can reach it without a capture; it keeps its contents if the test
    // is repeated, hence the clear.
    static std::vector<int32_t> prompts;
    prompts.clear();
    gGameFrontendHooks.openControllerPrompt = [](int32_t a, int32_t, int32_t, int32_t) { prompts.push_back(a); };

    // Starts at 1 so that the 0 below shows that the page change reached the front end.
    frontEnd_.menuFlag = 1;
    auto& flow = framework->apiMenuFlow;
    flow.SetSelection(4);
    flow.ApplySelection(); // the flow announces page 4 to every listener
    EXPECT_EQ(flow.currentPage, 4);
    EXPECT_EQ(frontEnd_.menuFlag, 0);

    FrameworkAPIMenu::SetControlsMenuOpen(&flow, 1);
    EXPECT_EQ(frontEnd_.controlsMenuOpen, 1);
    EXPECT_EQ(prompts, std::vector<int32_t>{2});
    // The listeners hear the change even when no flow is passed.
    FrameworkAPIMenu::SetControlsMenuOpen(nullptr, 0);
    EXPECT_EQ(frontEnd_.controlsMenuOpen, 0);
    flow.currentPage = -1;
}

TEST_F(FrontEndRegistrationTest, NothingIsAddedWithoutAFrontEndOrAFramework)
{
    GameFrontend_Register(nullptr);
    EXPECT_EQ(framework->listeners.count, 0u);
    // Only the global pointer is hidden; the fixture's own pointer still reaches the list for the
    // check.
    GameFramework* const kept = gGameFramework;
    gGameFramework = nullptr;
    GameFrontend_Register(&frontEnd_);
    gGameFramework = kept;
    EXPECT_EQ(framework->listeners.count, 0u);
}

} // namespace
