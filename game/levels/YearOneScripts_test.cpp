// The corridor's transformation over plain character records with the
// painting and the take-over forms through a recording table, and the bonus
// duel's stud total from the players' stud records.

#include "game/levels/YearOneScripts.h"
#include "game/levels/LevelCharacterIds.h"
#include "game/levels/YearTwoScripts.h"
#include "game/gizmos/GizmoObstacle.h"

#include "game/actions/Transformations.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/pickups/StudValues.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

CharacterInstance* gHitter = nullptr;
std::map<const CharacterInstance*, int32_t>* gForms = nullptr;
std::vector<std::string>* gCalls = nullptr;

class CorridorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices_ = gCorridorServices;
        savedFrame_ = Game_FrameTime;
        savedSlot_ = PlayerSlots[0];
        Game_FrameTime = 0.1f;
        gForms = &forms_;
        gCalls = &calls_;
        gHitter = nullptr;
        // The girl forms are bound by name from the character list as play begins.
        savedCharList_ = gCharList;
        savedCharCount_ = gCharListCount;
        chars_.resize(42);
        std::snprintf(chars_[40].name, sizeof chars_[40].name, "DovanGirl");
        std::snprintf(chars_[41].name, sizeof chars_[41].name, "DovanFriendGirl");
        gCharList = chars_.data();
        gCharListCount = int32_t(chars_.size());
        hero_.typeId = 1;
        friend_.typeId = 2;
        PlayerSlots[0] = &hero_;
        CorridorServices s;
        s.creature = [](const char*) -> CharacterInstance* { return nullptr; };
        s.paintingHit = [] {
            CharacterInstance* c = gHitter;
            gHitter = nullptr;
            return c;
        };
        s.takeOverId = [](const CharacterInstance* c) {
            auto it = gForms->find(c);
            return it == gForms->end() ? -1 : it->second;
        };
        s.restore = [](CharacterInstance* c) {
            gForms->erase(c);
            gCalls->push_back("restore");
        };
        s.playSound = [](const char* name, const float*) { gCalls->push_back(name); };
        gCorridorServices = s;
        gCorridor = CorridorState{};
        Corridor_BeginPlay(nullptr);
        gCorridor.friendChar = &friend_;
        gCorridor.girlTimer->value = 0.0f;
        gCorridor.playerIsGirl->value = 0.0f;
        gCorridor.playerThatHitMe->value = -1.0f;
    }
    void TearDown() override
    {
        gCorridorServices = savedServices_;
        Game_FrameTime = savedFrame_;
        PlayerSlots[0] = savedSlot_;
        gCorridor = CorridorState{};
        gForms = nullptr;
        gCalls = nullptr;
        gCharList = savedCharList_;
        gCharListCount = savedCharCount_;
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Corridor_PlayUpdate(nullptr);
    }

    CorridorServices savedServices_;
    float savedFrame_ = 0.0f;
    CharacterInstance* savedSlot_ = nullptr;
    CharacterInstance hero_, friend_;
    std::vector<CharListEntry> chars_;
    CharListEntry* savedCharList_ = nullptr;
    int32_t savedCharCount_ = 0;
    std::map<const CharacterInstance*, int32_t> forms_;
    std::vector<std::string> calls_;
};

TEST_F(CorridorTest, AZappedHeroIsAGirlForFourSecondsWithAWarningInTheLastOneAndAHalf)
{
    gHitter = &hero_;
    Frames(1);
    EXPECT_EQ(gCorridor.hero, &hero_) << "the hero follows player 1";
    EXPECT_EQ(gCorridor.playerThatHitMe->value, 1.0f);
    EXPECT_TRUE(hero_.stateFlags & kCharTransfigured);
    EXPECT_TRUE(friend_.stateFlags & kCharTransfigured);
    // The spell takes hold: the hero shows its girl form.
    forms_[&hero_] = 7;
    hero_.typeId = int16_t(gHeroGirlForm);
    Frames(19); // 2.0 s left
    EXPECT_EQ(gCorridor.playerIsGirl->value, 1.0f);
    EXPECT_FALSE(hero_.stateFlags & kCharTransfigured);

    // A second zap does not extend the time.
    gHitter = &hero_;
    Frames(1);
    EXPECT_EQ(gCorridor.playerThatHitMe->value, 0.0f);
    EXPECT_NEAR(gCorridor.timers[0], 1.9f, 1e-4f);
    Frames(9); // 1.0 s left
    EXPECT_EQ(gCorridor.playerIsGirl->value, 2.0f);
    EXPECT_TRUE(calls_.empty());
    Frames(11);
    EXPECT_EQ(gCorridor.playerIsGirl->value, 0.0f);
    EXPECT_EQ(calls_, (std::vector<std::string>{"restore", "Spell_Transfigure"}));
    EXPECT_EQ(gCorridor.timers[0], 0.0f);
    EXPECT_EQ(gCorridor.takeOvers[0], -1);
}

TEST_F(CorridorTest, TheGirlTimerLengthensTheFriendsSpell)
{
    gCorridor.girlTimer->value = 2.0f;
    gHitter = &friend_;
    Frames(1);
    EXPECT_EQ(gCorridor.playerThatHitMe->value, 2.0f);
    EXPECT_NEAR(gCorridor.timers[1], 5.9f, 1e-4f) << "4.0 + 2.0, less the frame";
    EXPECT_EQ(gCorridor.timers[0], 0.0f);
}

// By default the zap comes from the paintings themselves: the character that hit the
// first one whose been-hit flag is set, "Zap_P" before "PaintingZAP".
TEST(CorridorPaintings, TheZapIsTheHitterOfTheFirstPaintingHitInOrder)
{
    EXPECT_EQ(CorridorServices_Defaults().paintingHit, Corridor_PaintingHit);
    const CorridorState saved = gCorridor;
    gCorridor = CorridorState{};
    GizmoObstacle zap, painting;
    CharacterInstance hero, friendChar;
    gCorridor.paintings[0] = &zap;
    gCorridor.paintings[1] = &painting;
    EXPECT_EQ(Corridor_PaintingHit(), nullptr);
    painting.stateFlags = 0x10;
    painting.pusher = &friendChar;
    EXPECT_EQ(Corridor_PaintingHit(), &friendChar);
    zap.stateFlags = 0x10 | 0x01;
    zap.pusher = &hero;
    EXPECT_EQ(Corridor_PaintingHit(), &hero) << "Zap_P first";
    zap.pusher = nullptr;
    EXPECT_EQ(Corridor_PaintingHit(), &friendChar) << "a hit without its character";
    painting.stateFlags = 0x01;
    EXPECT_EQ(Corridor_PaintingHit(), nullptr);
    Corridor_BeginPlay(nullptr);
    EXPECT_EQ(gCorridor.paintings[0], nullptr) << "no level: no paintings";
    gCorridor = saved;
}

TEST(BonusDuel, AMillionStudsBetweenThePlayersOpenTheWayOut)
{
    CharacterInstance* saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    const PlayerStudRecord savedStuds[2] = {gPlayerStudRecords[0], gPlayerStudRecords[1]};
    CharacterInstance a, b;
    PlayerSlots[0] = &a;
    PlayerSlots[1] = nullptr;
    gPlayerStudRecords[0].studs = 999999;
    gPlayerStudRecords[1].studs = 1;
    EXPECT_LT(BonusDuel_PlayerStuds(), kBonusDoorStuds) << "the second player is not there";
    PlayerSlots[1] = &b;
    EXPECT_EQ(BonusDuel_PlayerStuds(), kBonusDoorStuds);
    BonusDuel_BeginPlay(nullptr);
    BonusDuel_PlayUpdate(nullptr); // no door: nothing
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
    gPlayerStudRecords[0] = savedStuds[0];
    gPlayerStudRecords[1] = savedStuds[1];
}


// The girl forms are the character list's types of those names, bound as the
// corridor's play begins; a name the list lacks leaves 0xFFFF.
TEST_F(CorridorTest, TheGirlFormsAreBoundByNameFromTheCharacterList)
{
    EXPECT_EQ(gHeroGirlForm, 40);
    EXPECT_EQ(gFriendGirlForm, 41);
    gCharListCount = 41;
    LevelCharacterIds_Bind();
    EXPECT_EQ(gHeroGirlForm, 40);
    EXPECT_EQ(gFriendGirlForm, 0xFFFF);
    EXPECT_EQ(gFamilyDaughter, 0xFFFF);
}

// The corridor's own neighbours: a character counts as in a take-over form
// while it holds a potion transformation, and turning it back ends that.
TEST(CorridorDefaults, APotionFormIsATakeOverFormUntilTurnedBack)
{
    const TransformServices savedTransform = gTransformServices;
    const TransformRecord savedRecord = gTransformRecords[0];
    gTransformServices = TransformServices{};
    const CorridorServices s = CorridorServices_Defaults();
    CharacterInstance c;
    c.typeId = 41;
    EXPECT_EQ(s.takeOverId(&c), -1);
    gTransformRecords[0] = TransformRecord{};
    gTransformRecords[0].inUse = 1;
    gTransformRecords[0].targetType = 41;
    gTransformRecords[0].ownType = 3;
    c.transformRecord = 0;
    EXPECT_EQ(s.takeOverId(&c), 41);
    s.restore(&c);
    EXPECT_EQ(s.takeOverId(&c), -1);
    EXPECT_EQ(gTransformRecords[0].inUse, 0);
    gTransformRecords[0] = savedRecord;
    gTransformServices = savedTransform;
}

} // namespace
