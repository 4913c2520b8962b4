// The corridor's transformation over plain character records, its real
// paintings, potion forms and sound player, and the bonus duel's stud total
// from the players' stud records.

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
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kBeenHit = 0x10;

// The transfigure sample is the one sound the corridor plays; its voices are
// watched on the real sound thing.
class CorridorTest : public ry::test::SoundLevelTest {
protected:
    void SetUp() override
    {
        SoundLevelTest::SetUp();
        root_.Write("sfx/transfigure.wav", ry::test::Wav(std::string(2048, '\x10')));
        Load("BasePath sfx\\\nSample name Spell_Transfigure fname transfigure.wav\n");
        ASSERT_TRUE(MakeResident("Spell_Transfigure"));

        // Turning back changes the type through the character system, which
        // finds no loaded record of these plain types and leaves them as they are.
        for (int32_t i = 0; i < kTransformRecords; ++i)
            savedRecords_[i] = gTransformRecords[i];
        savedFrame_ = Game_FrameTime;
        savedSlot_ = PlayerSlots[0];
        Game_FrameTime = 0.1f;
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
        gCorridor = CorridorState{};
        Corridor_BeginPlay(nullptr);
        gCorridor.paintings[0] = &paintings_[0];
        gCorridor.paintings[1] = &paintings_[1];
        gCorridor.friendChar = &friend_;
        gCorridor.girlTimer->value = 0.0f;
        gCorridor.playerIsGirl->value = 0.0f;
        gCorridor.playerThatHitMe->value = -1.0f;
    }
    void TearDown() override
    {
        Game_FrameTime = savedFrame_;
        PlayerSlots[0] = savedSlot_;
        gCorridor = CorridorState{};
        gCharList = savedCharList_;
        gCharListCount = savedCharCount_;
        for (int32_t i = 0; i < kTransformRecords; ++i)
            gTransformRecords[i] = savedRecords_[i];
        SoundLevelTest::TearDown();
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Corridor_PlayUpdate(nullptr);
    }
    // One frame in which the character's zap hits the first painting.
    void HitFrame(CharacterInstance* c)
    {
        paintings_[0].stateFlags |= kBeenHit;
        paintings_[0].pusher = c;
        Frames(1);
        paintings_[0].stateFlags &= ~kBeenHit;
        paintings_[0].pusher = nullptr;
    }
    // The character takes the potion form of the given type.
    void TakeForm(CharacterInstance* c, int32_t record, int16_t type)
    {
        gTransformRecords[record] = TransformRecord{};
        gTransformRecords[record].inUse = 1;
        gTransformRecords[record].targetType = type;
        gTransformRecords[record].ownType = c->typeId;
        c->transformRecord = record;
        c->typeId = type;
    }
    int32_t TransfigureVoices() const
    {
        const int32_t sample = Sfx_FindSampleIndex(sound_.get(), "Spell_Transfigure");
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sound_->voices)
            n += slot.object && slot.object->sampleAsked == sample;
        return n;
    }

    TransformRecord savedRecords_[kTransformRecords];
    float savedFrame_ = 0.0f;
    CharacterInstance* savedSlot_ = nullptr;
    CharacterInstance hero_, friend_;
    GizmoObstacle paintings_[2];
    std::vector<CharListEntry> chars_;
    CharListEntry* savedCharList_ = nullptr;
    int32_t savedCharCount_ = 0;
};

TEST_F(CorridorTest, AZappedHeroIsAGirlForFourSecondsWithAWarningInTheLastOneAndAHalf)
{
    HitFrame(&hero_);
    EXPECT_EQ(gCorridor.hero, &hero_) << "the hero follows player 1";
    EXPECT_EQ(gCorridor.playerThatHitMe->value, 1.0f);
    EXPECT_TRUE(hero_.stateFlags & kCharTransfigured);
    EXPECT_TRUE(friend_.stateFlags & kCharTransfigured);
    // The spell takes hold: the hero shows its girl form.
    TakeForm(&hero_, 0, int16_t(gHeroGirlForm));
    Frames(19); // 2.0 s left
    EXPECT_EQ(gCorridor.playerIsGirl->value, 1.0f);
    EXPECT_FALSE(hero_.stateFlags & kCharTransfigured);

    // A second zap does not extend the time.
    HitFrame(&hero_);
    EXPECT_EQ(gCorridor.playerThatHitMe->value, 0.0f);
    EXPECT_NEAR(gCorridor.timers[0], 1.9f, 1e-4f);
    Frames(9); // 1.0 s left
    EXPECT_EQ(gCorridor.playerIsGirl->value, 2.0f);
    EXPECT_EQ(hero_.transformRecord, 0);
    EXPECT_EQ(TransfigureVoices(), 0);
    Frames(11);
    EXPECT_EQ(gCorridor.playerIsGirl->value, 0.0f);
    EXPECT_EQ(hero_.transformRecord, -1) << "turned back";
    EXPECT_EQ(gTransformRecords[0].inUse, 0);
    EXPECT_EQ(TransfigureVoices(), 1) << "with the transfigure sound";
    EXPECT_EQ(gCorridor.timers[0], 0.0f);
    EXPECT_EQ(gCorridor.takeOvers[0], -1);
}

TEST_F(CorridorTest, TheGirlTimerLengthensTheFriendsSpell)
{
    gCorridor.girlTimer->value = 2.0f;
    HitFrame(&friend_);
    EXPECT_EQ(gCorridor.playerThatHitMe->value, 2.0f);
    EXPECT_NEAR(gCorridor.timers[1], 5.9f, 1e-4f) << "4.0 + 2.0, less the frame";
    EXPECT_EQ(gCorridor.timers[0], 0.0f);
}

// By default the zap comes from the paintings themselves: the character that hit the
// first one whose been-hit flag is set, "Zap_P" before "PaintingZAP".
TEST(CorridorPaintings, TheZapIsTheHitterOfTheFirstPaintingHitInOrder)
{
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
    const TransformRecord savedRecord = gTransformRecords[0];
    CharacterInstance c;
    c.typeId = 41;
    EXPECT_EQ(Corridor_TakeOverId(&c), -1);
    gTransformRecords[0] = TransformRecord{};
    gTransformRecords[0].inUse = 1;
    gTransformRecords[0].targetType = 41;
    gTransformRecords[0].ownType = 3;
    c.transformRecord = 0;
    EXPECT_EQ(Corridor_TakeOverId(&c), 41);
    TakeOver_RestoreCharacter(&c);
    EXPECT_EQ(Corridor_TakeOverId(&c), -1);
    EXPECT_EQ(gTransformRecords[0].inUse, 0);
    gTransformRecords[0] = savedRecord;
}

} // namespace
