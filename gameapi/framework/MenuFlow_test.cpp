#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/PlayEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the flow's announcements to the framework.
struct FlowWatcher : IFrameworkEventListener {
    FlowWatcher() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        types.push_back(type);
        if (type == kEventMenuStateEntered)
            entered.push_back(int32_t(static_cast<FrameworkEventAPIMenuData*>(event)->value));
        return 1;
    }
    std::vector<uint32_t> types;
    std::vector<int32_t> entered;
    bool Saw(uint32_t type) const
    {
        for (uint32_t t : types)
            if (t == type)
                return true;
        return false;
    }
};

struct FadedHandler : GUIPageHandler {
    FadedHandler() : GUIPageHandler("Faded") {}
    int32_t GetTransition(int32_t) override { return 0; }
};

class MenuFlowTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        PlayEngine::Reset();
        CMListBase::PushBack(&framework->listeners, &watcher);
        flow().pages[0] = &faded;
        flow().pages[5] = &faded;
        flow().pages[23] = &faded;
    }
    void TearDown() override
    {
        FrameworkListenerList_Remove(&framework->listeners, &watcher);
        flow().fadeClip = nullptr;
        PlayEngine::Reset();
        FrameworkTest::TearDown();
    }
    FrameworkAPIMenu::APIMenuFlow& flow() { return framework->apiMenuFlow; }
    FlowWatcher watcher;
    FadedHandler faded;
    GUIPage fade;
};

TEST_F(MenuFlowTest, WithTheFadeSwitchOffEveryChangeIsDirect)
{
    ASSERT_EQ(framework->menuFade, 0);
    flow().fadeClip = &fade;
    flow().SetSelection(5);
    flow().ApplySelection();
    EXPECT_EQ(flow().currentPage, 5);
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_EQ(watcher.entered, std::vector<int32_t>{5});
    flow().SetSelection(0);
    flow().ApplySelection();
    EXPECT_EQ(flow().currentPage, 0);
    EXPECT_TRUE(watcher.Saw(kEventSaveErrorAcknowledged)); // entering 0 directly
    EXPECT_EQ(flow().pendingPage, -1);
}

TEST_F(MenuFlowTest, AFadedChangeIsCurrentAtOnceAndTheFadeEventRequestsItAgain)
{
    framework->menuFade = 1;
    flow().fadeClip = &fade; // standing at frame 0
    flow().SetSelection(23);
    flow().ApplySelection();
    EXPECT_EQ(flow().currentPage, 23);
    EXPECT_EQ(flow().requestedPage, -1);
    EXPECT_EQ(flow().pendingPage, 23);
    EXPECT_TRUE(watcher.entered.empty());
    FrameworkEventAPIMenuFadeData fadeDone;
    flow().HandleEvent(kEventMenuFade, &fadeDone);
    EXPECT_EQ(flow().requestedPage, 23);
    EXPECT_EQ(flow().pendingPage, -1);

    flow().requestedPage = -1;
    flow().SetSelection(0);
    flow().ApplySelection();
    EXPECT_FALSE(watcher.Saw(kEventSaveErrorAcknowledged)); // entering 0 through the fade
    EXPECT_EQ(flow().pendingPage, 0);

    // Without a fade page, or on the front end, the change is direct.
    flow().pendingPage = -1;
    flow().fadeClip = nullptr;
    flow().SetSelection(5);
    flow().ApplySelection();
    EXPECT_EQ(watcher.entered, std::vector<int32_t>{5});
}

} // namespace
