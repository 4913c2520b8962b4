#include "game/actions/Transformations.h"

#include "game/actions/MagicEffects.h"
#include "game/actions/PotionEffects.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/basics/GameMaths.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

struct TransformWorld {
    std::map<int32_t, int32_t> requests;
    std::map<int32_t, bool> ready;
    std::vector<std::pair<CharacterInstance*, int32_t>> changes;
    std::vector<int32_t> emitted;
    std::vector<int32_t> released;
};
TransformWorld* gW = nullptr;

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedRecords_, gTransformRecords, sizeof savedRecords_);
        saved_ = gTransformServices;
        savedMagic_ = gMagicEffectServices;
        savedFrame_ = Game_FrameTime;
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        Game_FrameTime = 0.125f;
        gW = &w_;
        TransformServices s = TransformServices_Defaults();
        s.requestType = [](int32_t t) { ++gW->requests[t]; };
        s.typeReady = [](int32_t t) { return int32_t(gW->ready[t]); };
        s.releaseType = [](int32_t t) { gW->released.push_back(t); };
        s.changeType = [](CharacterInstance* c, int32_t t) {
            gW->changes.push_back({c, t});
            c->typeId = int16_t(t);
        };
        s.emit = [](int32_t type, const float*, int32_t count) {
            for (int32_t i = 0; i < count; ++i)
                gW->emitted.push_back(type);
        };
        gTransformServices = s;
        MagicEffectServices m;
        m.random = []() { return 0u; };
        // The drinks last a quarter of a second.
        model.Add(kAnimDrinkA, 0.25f, 32);
        model.Add(kAnimDrinkB, 0.25f, 32);
        gMagicEffectServices = m;
        TransformRecords_Reset();
        TransformRecords_ResetTrails();
    }
    void TearDown() override
    {
        std::memcpy(gTransformRecords, savedRecords_, sizeof savedRecords_);
        gTransformServices = saved_;
        gMagicEffectServices = savedMagic_;
        Game_FrameTime = savedFrame_;
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gW = nullptr;
    }
    CharacterInstance* Make(int16_t type, int32_t slot = -1)
    {
        owned_.push_back(std::make_unique<CharacterInstance>());
        CharacterInstance* c = owned_.back().get();
        c->stateFlags = 3;
        c->typeId = type;
        c->typeBlock.action.id = -1;
        c->record = &model.record;
        if (slot >= 0)
            PlayerSlots[slot] = c;
        return c;
    }

    TransformWorld w_;
    actiontest::TypeAnims model;
    TransformRecord savedRecords_[kTransformRecords];
    TransformServices saved_;
    MagicEffectServices savedMagic_;
    float savedFrame_ = 0.0f;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    std::vector<std::unique_ptr<CharacterInstance>> owned_;
};

TEST_F(TransformTest, AFourthTransformationDoesNothing)
{
    CharacterInstance* c[4] = {Make(1), Make(2), Make(3), Make(4)};
    for (CharacterInstance* x : c)
        Character_StartPotionTransformation(x, 9, 0, 0);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c[i]->transformRecord, i);
        EXPECT_EQ(c[i]->typeBlock.action.id, kActionPotionTransformation);
        EXPECT_EQ(c[i]->takeOverState & kTransformStateMask, kTransforming);
    }
    EXPECT_EQ(c[3]->transformRecord, -1);
    EXPECT_EQ(c[3]->typeBlock.action.id, -1);
    EXPECT_EQ(c[3]->takeOverState, 0u);
    EXPECT_EQ(w_.requests[9], 3);
}

TEST_F(TransformTest, ATargetThatNeverLoadsIsTakenPastTheGiveUpTime)
{
    CharacterInstance* c = Make(1, 0);
    Character_StartPotionTransformation(c, 9, 0, 1);
    EXPECT_NE(c->takeOverState & kTransformFlag, 0u);
    int32_t frames = 0;
    while ((c->takeOverState & kTransformStateMask) == kTransforming && frames < 200) {
        Transformations_Update(5, 6, 1);
        ++frames;
    }
    // 0.25 s of drink, then down to below -5.0 at 0.125 s a frame.
    EXPECT_EQ(frames, 2 + 40 + 1 + 1);
    ASSERT_EQ(w_.changes.size(), 1u);
    EXPECT_EQ(w_.changes[0].second, 9);
    EXPECT_EQ(c->takeOverState & kTransformStateMask, kTransformed);
    EXPECT_EQ(c->typeBlock.action.id, -1);

    // Loaded at once: it completes as soon as the drink is over.
    CharacterInstance* d = Make(2, 1);
    w_.ready[8] = true;
    Character_StartPotionTransformation(d, 8, 0, 0);
    frames = 0;
    while ((d->takeOverState & kTransformStateMask) == kTransforming && frames < 200) {
        Transformations_Update(5, 6, 1);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
}

TEST_F(TransformTest, AHeldPotionWithoutDurationsGivesThirtySecondsAndRestoreTurnsBack)
{
    PotionRecord type;
    std::memset(&type, 0, sizeof type);
    PotionObject potion{0.0f, &type};
    CharacterInstance* c = Make(1, 0);
    c->heldPotion = &potion;
    w_.ready[9] = true;
    Character_StartPotionTransformation(c, 9, 1, 0);
    Transformations_Update(5, 6, 1);
    Transformations_Update(5, 6, 1);
    ASSERT_EQ(c->takeOverState & kTransformStateMask, kTransformed);
    EXPECT_FLOAT_EQ(c->heldPotionTime, 30.0f);

    TakeOver_RestoreCharacter(c);
    EXPECT_EQ(c->typeId, 1);
    EXPECT_EQ(c->takeOverState, 0u);
    EXPECT_EQ(c->heldPotion, nullptr);
    EXPECT_EQ(gTransformRecords[0].inUse, 0);
    EXPECT_EQ(w_.released, (std::vector<int32_t>{9}));
    // The record is free again.
    Character_StartPotionTransformation(Make(3), 9, 1, 0);
    EXPECT_EQ(gTransformRecords[0].inUse, 1);
}

TEST_F(TransformTest, RestoringAHeldObjectOfKindOneEndsTheFirstPlayMode)
{
    static std::vector<int32_t> cleared;
    cleared.clear();
    gTransformServices.clearPlayModeFlag = [](int32_t which) { cleared.push_back(which); };
    PotionRecord type;
    std::memset(&type, 0, sizeof type);
    PotionObject potion{0.0f, &type};
    for (int32_t kind : {2, 1}) {
        type.abilityId = kind;
        CharacterInstance* c = Make(1, 0);
        c->heldPotion = &potion;
        Character_StartPotionTransformation(c, 9, 1, 0);
        TakeOver_RestoreCharacter(c);
        EXPECT_EQ(c->heldPotion, nullptr);
    }
    EXPECT_EQ(cleared, (std::vector<int32_t>{0}));
}

TEST_F(TransformTest, ATagTrailEmitsForHalfASecondThenStops)
{
    CharacterInstance* from = Make(1);
    from->position[1] = 1.0f;
    from->boxMax[1] = 2.0f;
    CharacterInstance* to = Make(2, 1);
    to->centre[0] = to->position[0] = 4.0f;
    TagTrail_Start(1, from);
    // Each trail starts at its fraction (0.4 to 0.8) of the old character's height.
    for (int32_t t = 0; t < 3; ++t) {
        const TransformRecord& r = gTransformRecords[1];
        const float height = from->boxMax[1] - from->boxMin[1];
        EXPECT_FLOAT_EQ(r.points[t][1], from->position[1] + r.fractions[t] * height);
        EXPECT_GE(r.fractions[t], 0.4f);
        EXPECT_LT(r.fractions[t], 0.8f);
    }
    for (int32_t frame = 0; frame < 4; ++frame)
        Transformations_Update(5, 6, 2);
    EXPECT_EQ(w_.emitted.size(), 4u * 3u * 2u);
    EXPECT_EQ(w_.emitted.back(), 6) << "the second player's particle type";
    // At 0.5 s every trail has arrived.
    EXPECT_FLOAT_EQ(gTransformRecords[1].points[0][0], 4.0f);
    EXPECT_FLOAT_EQ(gTransformRecords[1].points[1][0], 4.0f);
    for (int32_t frame = 0; frame < 4; ++frame)
        Transformations_Update(5, 6, 2);
    EXPECT_EQ(w_.emitted.size(), 24u);
    // Without a character in the slot the trail goes idle.
    TagTrail_Start(2, from);
    Transformations_Update(5, 6, 2);
    EXPECT_FLOAT_EQ(gTransformRecords[2].trailTimer, kTrailTime);
    EXPECT_EQ(w_.emitted.size(), 24u);
}

} // namespace
