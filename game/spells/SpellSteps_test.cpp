#include "game/spells/SpellSteps.h"

#include "game/actions/ActionIds.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/camera/GameCamera.h"
#include "game/levels/GameWorld.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"
#include "game/spells/SpellChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> gRumbles;

class SpellSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRumble_ = gPadRumble;
        savedCamera_ = gGameCamDefault;
        gPadRumble = [](RyPadRecord*, float seconds, int32_t, int32_t, float) { gRumbles.push_back(seconds); };
        camera_ = GameCamera{};
        gGameCamDefault = &camera_;
        gRumbles.clear();
        pad_.engineRecord = reinterpret_cast<RyPadRecord*>(&padRecord_);
        c_.typeBlock.control = &pad_;
    }
    void TearDown() override
    {
        gPadRumble = savedRumble_;
        gGameCamDefault = savedCamera_;
    }
    PadRumbleEntry savedRumble_ = nullptr;
    GameCamera* savedCamera_ = nullptr;
    GameCamera camera_{};
    GamePadState pad_;
    int padRecord_ = 0;
    CharacterInstance c_;
};

TEST_F(SpellSteps, FeedbackRumblesThePadAndJoltsTheDefaultCamera)
{
    Spell_LevitationFeedback(&c_);
    ASSERT_EQ(gRumbles.size(), 1u);
    EXPECT_FLOAT_EQ(gRumbles[0], 0.1f);
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.25f); // the medium jolt
}

TEST_F(SpellSteps, FeedbackWithoutPadOrCameraAndNoLandingWithoutADropAnimation)
{
    c_.typeBlock.control = nullptr;
    gGameCamDefault = nullptr;
    Spell_LevitationFeedback(&c_);
    Spell_LevitationFeedback(nullptr);
    EXPECT_TRUE(gRumbles.empty());
    // No character type binds a drop animation: however long the action, the landing never shakes.
    c_.typeBlock.control = &pad_;
    gGameCamDefault = &camera_;
    c_.typeBlock.action.timer = 1.0f;
    Spell_OnLevitationDrop(&c_);
    EXPECT_TRUE(gRumbles.empty());
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.0f);
}

// The cast step over recording animation services; the casts fire real bolts into the pool.
class CastStep : public SpellSteps {
protected:
    void SetUp() override
    {
        SpellSteps::SetUp();
        savedTable_ = gBoltTypeTable;
        savedPool_ = gBolts;
        savedHooks_ = gBoltHooks;
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = nullptr;
        pool_.assign(kBoltSlots, Bolt{});
        gBolts = pool_.data();
        gBoltHooks = BoltHooks{};
        Bolts_Reset();
        types_.assign(3, BoltType{});
        for (BoltType& t : types_) {
            t.model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40)); // only tested for presence
            t.speed = 10.0f;
            t.duration = 1.0f;
        }
        table_ = BoltTypeTable{types_.data(), nullptr, 3};
        gBoltTypeTable = &table_;
        savedBolts_ = gSpellBolts;
        gSpellBolts = SpellBoltIds{};
        gSpellBolts.generic = 1;
        gSpellBolts.levitation = 2;
        casts.clear();
        bolt = -1;
        animation = -1;
        c_.typeBlock.action.id = -1;
        c_.playerIndex = -1;
    }
    void TearDown() override
    {
        gBoltTypeTable = savedTable_;
        gBolts = savedPool_;
        gBoltHooks = savedHooks_;
        gCurrentWorld = savedWorld_;
        gSpellBolts = savedBolts_;
        SpellSteps::TearDown();
    }
    SpellBoltIds savedBolts_;
    // One frame with `bolt` chosen in `animation`; the bolts it fired go to `casts` by type.
    void Step()
    {
        c_.castBolt = static_cast<int16_t>(bolt);
        c_.animation.current = static_cast<int16_t>(animation);
        c_.animation.state = 0;
        Spell_StepCast(&c_);
        for (int32_t i = 0; i < kBoltSlots; ++i)
            if ((gBolts[i].state & kBoltLive) && gBolts[i].type) {
                casts.push_back(static_cast<int32_t>(gBolts[i].type - types_.data()));
                gBolts[i].state = 0;
            }
    }
    BoltTypeTable* savedTable_ = nullptr;
    Bolt* savedPool_ = nullptr;
    BoltHooks savedHooks_;
    WorldInfo* savedWorld_ = nullptr;
    std::vector<Bolt> pool_;
    std::vector<BoltType> types_;
    BoltTypeTable table_;
    static inline std::vector<int32_t> casts;
    static inline int32_t bolt = -1, animation = -1;
};

TEST_F(CastStep, ABoltChosenIsCastUnlessTheActionTypeCastsNothing)
{
    ActionTypes_Install();
    bolt = 1;
    animation = kCastTurnAnimation;
    Step();
    EXPECT_EQ(casts, (std::vector<int32_t>{1}));
    // Performing an action that casts still casts.
    c_.typeBlock.action.id = static_cast<int16_t>(ActionType_FindByName("Jump"));
    Step();
    EXPECT_EQ(casts, (std::vector<int32_t>{1, 1}));
    // An action type that casts nothing (flag 0x20 of its type: Punch) stops there.
    c_.typeBlock.action.id = static_cast<int16_t>(ActionType_FindByName("Punch"));
    ASSERT_TRUE(ActionType_Get(c_.typeBlock.action.id)->flags & kActionTypeNoCast);
    Step();
    EXPECT_EQ(casts.size(), 2u);
    // Without a bolt chosen nothing is cast.
    c_.typeBlock.action.id = -1;
    bolt = -1;
    animation = kCastAnimation;
    Step();
    EXPECT_EQ(casts.size(), 2u);
}

TEST_F(CastStep, ALevitationCastIsCastWithoutFeedbackInAnyAction)
{
    bolt = 2;
    for (int16_t action : {int16_t(-1), int16_t(9)}) {
        c_.typeBlock.action.id = action;
        Step();
    }
    EXPECT_TRUE(gRumbles.empty()); // no action is the fixed levitating one
    EXPECT_EQ(casts, (std::vector<int32_t>{2, 2}));
}

TEST_F(CastStep, ATakenOverCasterAimsItsController)
{
    ActionTypes_Install();
    CharacterInstance player;
    player.playerIndex = 0;
    player.stateFlags |= kCharPlayerControlled;
    player.targetRecord.word = 1;
    c_.typeBlock.controller = &player;
    c_.targetRecord.word = 2;
    c_.targetRecord.position[0] = 4.0f;
    bolt = 1;
    animation = kCastTurnAnimation;
    // Linked to a player that took nothing over: the player keeps its own target.
    Step();
    EXPECT_EQ(player.targetRecord.word, 1u);
    // Taken over (the rider holds the take-over's action): the rider takes the creature's target.
    player.typeBlock.action.id = kActionBeenTakenOver;
    c_.targetRecord.word = 2; // the cast before may have used the target
    c_.targetRecord.position[0] = 4.0f;
    Step();
    EXPECT_EQ(player.targetRecord.word, 2u);
    EXPECT_FLOAT_EQ(player.targetRecord.position[0], 4.0f);
    EXPECT_EQ(Spell_GetController(&player), &player);
    player.typeBlock.action.id = kActionMindControl;
    EXPECT_EQ(Spell_GetController(&c_), &player);
    EXPECT_EQ(Spell_GetController(nullptr), nullptr);
    c_.typeBlock.controller = nullptr;
}

} // namespace

// The cast step on a character the game made: its loaded animations and its pad decide.
class MadeCaster : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gBoltTypeTable);
        Keep(gBolts);
        Keep(gBoltHooks);
        Keep(gSpellBolts);
        pool_.assign(kBoltSlots, Bolt{});
        gBolts = pool_.data();
        gBoltHooks = BoltHooks{};
        Bolts_Reset();
        types_.assign(1, BoltType{});
        types_[0].model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40)); // only tested for presence
        types_[0].speed = 10.0f;
        types_[0].duration = 1.0f;
        table_ = BoltTypeTable{types_.data(), nullptr, 1};
        gBoltTypeTable = &table_;
        gSpellBolts = SpellBoltIds{};
        gSpellBolts.generic = 0;
    }
    // The animation playing at a frame, one step; the bolts fired.
    int32_t Step(CharacterInstance* c, int32_t animation, float frame)
    {
        c->animation.current = static_cast<int16_t>(animation);
        c->animation.state = 0;
        c->animation.frame = frame;
        Spell_StepCast(c);
        int32_t fired = 0;
        for (int32_t i = 0; i < kBoltSlots; ++i)
            if (gBolts[i].state & kBoltLive) {
                ++fired;
                gBolts[i].state = 0;
            }
        return fired;
    }
    std::vector<Bolt> pool_;
    std::vector<BoltType> types_;
    BoltTypeTable table_;
    GameAnimData flourish_;
};

TEST_F(MadeCaster, ItCastsInTheTurnAndTheRunAndItsFlourishCastsForASecondFromItsKeyFrame)
{
    CharAnimInfo cast;
    cast.time = 1.0f;
    cast.fps = 30.0f;
    chartest::DeclareAnim(0, kCastAnimation, cast);
    CharAnimInfo flourish;
    flourish.time = 3.0f;
    flourish.fps = 30.0f;
    chartest::DeclareAnim(0, kCastFlourishAnimation, flourish);
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    chartest::MakeEntries(world.records[0].definition);
    auto* entry = const_cast<CharAnimEntry*>(CharDef_AnimEntry(world.records[0].definition, kCastFlourishAnimation));
    ASSERT_NE(entry, nullptr);
    flourish_.keyFrames[0] = 16; // half a second in
    entry->gameData.classRecord = &world.gameDataClass;
    entry->gameData.object = &flourish_;
    GamePadState pad;
    c->typeBlock.control = &pad;
    c->typeBlock.action.id = -1;

    // A chosen bolt is cast in the turn and in the run.
    c->castBolt = 0;
    EXPECT_EQ(Step(c, kCastTurnAnimation, 1.0f), 1);
    c->castBolt = 0;
    EXPECT_EQ(Step(c, kCastRunAnimation, 1.0f), 1);

    // The flourish casts the generic spell from its key frame (0.5 s) to a second after it.
    const struct {
        float frame;
        int32_t fired;
    } frames[] = {{15.0f, 0}, {16.0f, 1}, {45.0f, 1}, {47.0f, 0}};
    for (const auto& f : frames)
        EXPECT_EQ(Step(c, kCastFlourishAnimation, f.frame), f.fired) << f.frame;
    // Riding its controller it does not.
    c->riding = 1;
    EXPECT_EQ(Step(c, kCastFlourishAnimation, 20.0f), 0);
    c->typeBlock.control = nullptr;
}
