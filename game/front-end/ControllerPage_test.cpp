#include "game/front-end/ControllerPage.h"

#include "game/front-end/MenuPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Prompt {
    int32_t result = 1; // still choosing
    int32_t port = -1;
    std::vector<std::string> calls;
};
Prompt* gP = nullptr;

class ControllerPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gControllerPageServices;
        savedPages_ = gMenuPageServices;
        savedState_ = gMenuPages;
        gP = &p_;
        ControllerPageServices s{};
        s.openPrompt = [](int32_t mode) { gP->calls.push_back("open " + std::to_string(mode)); };
        s.updatePrompt = [](float) { return gP->result; };
        s.chosenPort = [] { return gP->port; };
        s.clearChosenPort = [] {
            gP->port = -1;
            gP->calls.push_back("clear port");
        };
        s.setMenuPort = [](int32_t port) { gP->calls.push_back("menu port " + std::to_string(port)); };
        s.assignPad = [](int32_t port, int32_t pad) {
            gP->calls.push_back("assign " + std::to_string(port) + " " + std::to_string(pad));
        };
        s.resume = [] { gP->calls.push_back("resume"); };
        gControllerPageServices = s;
        gMenuPageServices = MenuPageServices{};
        gMenuPageServices.pop = [] { gP->calls.push_back("pop"); };
    }
    void TearDown() override
    {
        gControllerPageServices = saved_;
        gMenuPageServices = savedPages_;
        gMenuPages = savedState_;
    }
    Prompt p_;
    ControllerPageServices saved_{};
    MenuPageServices savedPages_{};
    MenuPagesState savedState_{};
};

TEST_F(ControllerPageTest, EnteringOpensThePromptWithTheAcceptSound)
{
    ControllerPage_Enter();
    EXPECT_EQ(p_.calls, (std::vector<std::string>{"open 2"}));
    EXPECT_EQ(gMenuPages.menuSound, kSoundAccept);
}

TEST_F(ControllerPageTest, AChosenPortIsAssignedOrClearedThenPlayResumes)
{
    p_.port = 1;
    ControllerPage_Update(0.016f);
    EXPECT_TRUE(p_.calls.empty()) << "still choosing";

    p_.result = kControllerResultAssign;
    ControllerPage_Update(0.016f);
    EXPECT_EQ(p_.calls, (std::vector<std::string>{"menu port 1", "clear port", "resume"}));

    p_.calls.clear();
    p_.port = 0;
    p_.result = kControllerResultClear;
    ControllerPage_Update(0.016f);
    EXPECT_EQ(p_.calls, (std::vector<std::string>{"assign 0 -1", "clear port", "resume"}));
}

TEST_F(ControllerPageTest, WithNoPortChosenAFinishedPromptPopsThePage)
{
    ControllerPage_Update(0.016f);
    EXPECT_TRUE(p_.calls.empty());
    p_.result = kControllerResultNone;
    ControllerPage_Update(0.016f);
    EXPECT_EQ(p_.calls, (std::vector<std::string>{"pop"}));
    p_.calls.clear();
    p_.result = kControllerResultAssign;
    ControllerPage_Update(0.016f);
    EXPECT_TRUE(p_.calls.empty()) << "no port: nothing to assign";
}

} // namespace
