#include "game/front-end/NoticePages.h"

#include "game/front-end/PausePage.h"
#include "game/camera/GameCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* gCalls = nullptr;
int32_t gDestination = -1;

class NoticePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gNoticePageServices;
        savedPages_ = gMenuPageServices;
        savedState_ = gMenuPages;
        gCalls = &calls_;
        gDestination = -1;
        NoticePageServices s{};
        s.requestSave = [] { gCalls->push_back("save"); };
        s.resume = [] { gCalls->push_back("resume"); };
        s.setStickLook = [](bool on) { gCalls->push_back(on ? "stick on" : "stick off"); };
        gNoticePageServices = s;
        gMenuPageServices = MenuPageServices{};
        gMenuPageServices.push = [](int32_t page, int32_t item) {
            gCalls->push_back("push " + std::to_string(page) + " " + std::to_string(item));
        };
        gMenuPageServices.destinationLevel = [] { return gDestination; };
    }
    void TearDown() override
    {
        gNoticePageServices = saved_;
        gMenuPageServices = savedPages_;
        gMenuPages = savedState_;
        gNoticePages = NoticePagesState{};
    }
    std::vector<std::string> calls_;
    NoticePageServices saved_{};
    MenuPageServices savedPages_{};
    MenuPagesState savedState_{};
};

TEST(AutosaveNoticeFade, RisesHoldsAtAHalfAndFalls)
{
    const struct {
        float time, fade;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 0.5f}, {1.5f, 0.5f}, {1.75f, 0.25f}, {2.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AutosaveNotice_Fade(c.time), c.fade) << c.time;
}

TEST_F(NoticePagesTest, TheNoticeAsksForOneSaveAfterThreeSecondsAndResumes)
{
    AutosaveNotice_Enter();
    AutosaveNotice_Update(2.9f);
    EXPECT_TRUE(calls_.empty());
    AutosaveNotice_Update(3.1f);
    AutosaveNotice_Update(3.2f);
    EXPECT_EQ(calls_, (std::vector<std::string>{"save", "resume"}));
    AutosaveNotice_Enter();
    AutosaveNotice_Update(3.1f);
    EXPECT_EQ(calls_.size(), 4u) << "a new notice saves again";
}

TEST_F(NoticePagesTest, TheResultPageResumesOrAsksToLeaveThenGivesBackStickLook)
{
    MenuPageInput in;
    in.item = 0;
    LevelResultPage_Actions(in);
    EXPECT_TRUE(calls_.empty()) << "only on accept";
    in.accept = true;
    LevelResultPage_Actions(in);
    in.item = 1;
    LevelResultPage_Actions(in);
    gDestination = 4;
    LevelResultPage_Actions(in);
    EXPECT_EQ(calls_, (std::vector<std::string>{"resume", "stick on", "push 7 1", "stick on", "push 7 2", "stick on"}));
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
}

// With the game's own entries the result page gives the camera its stick
// look back.
TEST(NoticePagesDefaults, TheResultPageSwitchesTheCamerasStickLookBackOn)
{
    const NoticePageServices saved = gNoticePageServices;
    const MenuPageServices savedPages = gMenuPageServices;
    const MenuPagesState savedState = gMenuPages;
    const uint8_t savedStick = gGameCamStickLookDisabled;
    gMenuPageServices = MenuPageServices{};
    gGameCamStickLookDisabled = 1;
    MenuPageInput in;
    in.accept = true;
    in.item = 1;
    LevelResultPage_Actions(in);
    EXPECT_EQ(gGameCamStickLookDisabled, 0);
    gGameCamStickLookDisabled = savedStick;
    gMenuPages = savedState;
    gMenuPageServices = savedPages;
    gNoticePageServices = saved;
}

} // namespace
