#include "game/hub/CharSelect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<int32_t>* gSounds = nullptr;
int gJolts = 0;

class CharSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gCharSelectServices;
        gSounds = &sounds_;
        gJolts = 0;
        gCharSelect = CharSelectState{};
        gCharSelect.state = kSelectChoosing;
        gCharSelect.players[0].present = true;
        gCharSelect.players[0].character = 5;
        CharSelectServices s{};
        s.playSound = [](int32_t id) { gSounds->push_back(id); };
        s.jolt = [] { ++gJolts; };
        s.available = [](int16_t id) { return id != 13; };
        gCharSelectServices = s;
    }
    void TearDown() override
    {
        gCharSelectServices = saved_;
        gCharSelect = CharSelectState{};
        gSounds = nullptr;
    }
    CharSelectServices saved_;
    std::vector<int32_t> sounds_;
};

TEST_F(CharSelectTest, TheFirstBackUnpicksAndOnlyAChoosingPlayerLeaves)
{
    CharSelect_PlayerInput(0, true, false);
    EXPECT_EQ(gCharSelect.players[0].pick, kPickPicked);
    CharSelect_PlayerInput(0, false, true); // still locked
    EXPECT_EQ(gCharSelect.players[0].pick, kPickPicked);
    CharSelect_Step(0.75f);
    CharSelect_PlayerInput(0, false, true);
    EXPECT_EQ(gCharSelect.players[0].pick, kPickChoosing);
    EXPECT_EQ(gCharSelect.state, kSelectChoosing);
    CharSelect_Step(0.75f);
    CharSelect_PlayerInput(0, false, true);
    EXPECT_EQ(gCharSelect.state, kSelectClosing);
    EXPECT_EQ(sounds_, (std::vector<int32_t>{69, 70, 70}));
}

TEST_F(CharSelectTest, AnUnavailableCharacterIsRefusedWithASoundAndAJolt)
{
    gCharSelect.players[0].character = 13;
    CharSelect_PlayerInput(0, true, false);
    EXPECT_EQ(gCharSelect.players[0].pick, kPickChoosing);
    EXPECT_EQ(sounds_, (std::vector<int32_t>{71}));
    EXPECT_EQ(gJolts, 1);
}

TEST_F(CharSelectTest, OnePresentPlayersReadinessCompletesTheSelection)
{
    CharSelect_PlayerInput(0, true, false);
    CharSelect_Step(0.75f);
    CharSelect_PlayerInput(0, true, false);
    CharSelect_Step(0.0f);
    EXPECT_EQ(gCharSelect.state, kSelectLineUp);
    // With a second player still choosing, a ready player may step back.
    gCharSelect.state = kSelectChoosing;
    gCharSelect.players[1].present = true;
    CharSelect_PlayerInput(0, false, true);
    EXPECT_EQ(gCharSelect.players[0].pick, kPickPicked);
    CharSelect_Step(0.0f);
    EXPECT_EQ(gCharSelect.state, kSelectChoosing);
}

TEST_F(CharSelectTest, APartyAreasLineUpStartsTheLevelWhileAnOrdinaryAreaClosesAtOnce)
{
    static std::vector<std::string> calls;
    static bool ordinary = false, startFlag = false;
    calls.clear();
    gCharSelectServices.ordinaryArea = [] { return ordinary; };
    gCharSelectServices.resetMenus = [] { calls.push_back("reset"); };
    gCharSelectServices.startLevel = [] { calls.push_back("start"); };
    gCharSelectServices.areaStartFlag = [] { return startFlag; };
    gCharSelectServices.startFreePlay = [] { calls.push_back("free play"); };
    const auto ready = [] {
        gCharSelect = CharSelectState{};
        gCharSelect.state = kSelectChoosing;
        gCharSelect.players[0].present = true;
        gCharSelect.players[0].pick = kPickReady;
        CharSelect_Step(0.0f);
    };
    struct Case {
        bool ordinary, startFlag;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, false, {"start", "free play", "reset"}},
        {false, true, {"start", "reset"}},
        {true, false, {"reset"}},
    };
    for (const Case& c : cases) {
        ordinary = c.ordinary, startFlag = c.startFlag;
        calls.clear();
        ready();
        ASSERT_EQ(gCharSelect.state, kSelectLineUp);
        EXPECT_FLOAT_EQ(gCharSelect.delay, c.ordinary ? 0.6f : 1.0f);
        // Ten seconds of frames take the selection through every state it runs.
        for (int frame = 0; frame < 600 && calls.size() < c.calls.size(); ++frame)
            CharSelect_Step(1.0f / 60.0f);
        EXPECT_EQ(calls, c.calls) << c.ordinary << c.startFlag;
        EXPECT_EQ(gCharSelect.state, kSelectClosing);
    }
    // The party's line-up is 1.0 s and its start 1.5 s; the close that follows
    // has already waited its time.
    ordinary = startFlag = false;
    calls.clear();
    ready();
    CharSelect_Step(0.99f);
    EXPECT_EQ(gCharSelect.state, kSelectLineUp);
    CharSelect_Step(0.02f);
    EXPECT_EQ(gCharSelect.state, kSelectStarting);
    CharSelect_Step(1.49f);
    EXPECT_TRUE(calls.empty());
    CharSelect_Step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "free play"}));
    CharSelect_Step(0.0f);
    EXPECT_EQ(calls.back(), "reset");
}

TEST_F(CharSelectTest, HighlightsRiseAtTwoPerSecondWhileChoosingAndAreZeroOtherwise)
{
    CharSelect_Step(0.25f);
    EXPECT_FLOAT_EQ(gCharSelect.players[0].highlight, 0.5f);
    EXPECT_FLOAT_EQ(gCharSelect.players[1].highlight, 0.5f);
    CharSelect_Step(0.5f);
    EXPECT_FLOAT_EQ(gCharSelect.players[0].highlight, 1.0f);
    gCharSelect.state = kSelectClosing;
    CharSelect_Step(0.1f);
    EXPECT_FLOAT_EQ(gCharSelect.players[0].highlight, 0.0f);
}

TEST_F(CharSelectTest, ThreeOrFewerCandidatesAreNotShuffledAndTheFirstTwoNeverMove)
{
    gCharSelectServices.random = [] {
        static uint16_t r = 0;
        r = uint16_t(r * 31 + 17);
        return r;
    };
    int16_t three[] = {1, 2, 3};
    CharSelect_Shuffle(three, 3);
    EXPECT_EQ(std::vector<int16_t>(three, three + 3), (std::vector<int16_t>{1, 2, 3}));
    int16_t many[] = {1, 2, 3, 4, 5, 6, 7, 8};
    CharSelect_Shuffle(many, 8);
    EXPECT_EQ(many[0], 1);
    EXPECT_EQ(many[1], 2);
    std::vector<int16_t> rest(many + 2, many + 8);
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<int16_t>{3, 4, 5, 6, 7, 8}));
}

TEST_F(CharSelectTest, LineUpIconsShrinkFromTheNinthAndNeverBelowATenth)
{
    EXPECT_FLOAT_EQ(CharSelect_LineUpSize(8), 0.35f);
    EXPECT_FLOAT_EQ(CharSelect_LineUpSize(9), 0.33f);
    EXPECT_FLOAT_EQ(CharSelect_LineUpSize(20), 0.11f);
    EXPECT_FLOAT_EQ(CharSelect_LineUpSize(40), 0.1f);
}

} // namespace
