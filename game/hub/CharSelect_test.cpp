#include "game/hub/CharSelect.h"

#include <gtest/gtest.h>

#include <algorithm>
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
