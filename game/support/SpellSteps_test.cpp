/*
 * Drives the levitation drop feedback and the cast step one call at a time, with the global
 * service tables replaced by small lambdas. The lambdas capture nothing, so what they record or
 * answer lives in variables at namespace scope and in static members, which each set-up clears.
 * Both fixtures save the globals they replace and put them back in tear-down. The cast fixture
 * builds on the feedback one and adds a private bolt pool and type table, so a cast is observed as
 * a live bolt in that pool.
 */
#include "game/support/SpellSteps.h"

#include "game/actions/Bolts.h"
#include "game/camera/GameCamera.h"
#include "game/levels/GameWorld.h"
#include "game/characters/CharacterInstance.h"
#include "game/support/GamePads.h"
#include "game/support/SpellChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One entry per rumble, holding its length in seconds, so the size tells how often the pad shook.
std::vector<float> gRumbles;
// Holds the x, y and z of the latest push only, because each push replaces the contents.
std::vector<float> gPushes;
int32_t gAnimation = 0;
int32_t gDropped = 0;

class SpellSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRumble_ = gPadRumble;
        savedCamera_ = gGameCamDefault;
        saved_ = gLevitationDrop;
        // Only the seconds are kept; strength and the other arguments are ignored here.
        gPadRumble = [](RyPadRecord*, float seconds, int32_t, int32_t, float) { gRumbles.push_back(seconds); };
        camera_ = GameCamera{};
        gGameCamDefault = &camera_;
        gLevitationDrop = LevitationDropServices{};
        gLevitationDrop.dropAnimation = 12;
        gLevitationDrop.animation = [](const CharacterInstance*) { return gAnimation; };
        gLevitationDrop.dropped = [](const CharacterInstance*) { return gDropped; };
        // Setting the flag that the dropped entry reads back closes the loop, so a second call
        // sees the first one's drop.
        gLevitationDrop.setDropped = [](CharacterInstance*) { gDropped = 1; };
        gLevitationDrop.waterPush = [](const float*, const float push[3]) { gPushes.assign(push, push + 3); };
        gRumbles.clear();
        gPushes.clear();
        // Equal to dropAnimation above, so a test starts inside the drop animation unless it
        // changes this.
        gAnimation = 12;
        gDropped = 0;
        // The recording rumble never reads the record it is passed, so the address of an int is
        // enough for a non-null pointer.
        pad_.engineRecord = reinterpret_cast<RyPadRecord*>(&padRecord_);
        c_.typeBlock.control = &pad_;
    }
    void TearDown() override
    {
        gPadRumble = savedRumble_;
        gGameCamDefault = savedCamera_;
        gLevitationDrop = saved_;
    }
    PadRumbleEntry savedRumble_ = nullptr;
    GameCamera* savedCamera_ = nullptr;
    LevitationDropServices saved_;
    GameCamera camera_{};
    GamePadState pad_;
    int padRecord_ = 0;
    CharacterInstance c_;
};

// The drop needs three things at once: a timer above 0.25, the bound drop animation playing, and
// the drop flag still clear. Each is withheld in turn before or after the one call that succeeds.
TEST_F(SpellSteps, DropShakesOnceAfterAQuarterSecond)
{
    c_.typeBlock.action.timer = 0.25f; // not past it yet
    Spell_OnLevitationDrop(&c_);
    EXPECT_TRUE(gRumbles.empty());
    EXPECT_EQ(gDropped, 0);
    gAnimation = 11; // another animation
    c_.typeBlock.action.timer = 1.0f;
    Spell_OnLevitationDrop(&c_);
    EXPECT_TRUE(gRumbles.empty());
    gAnimation = 12;
    // The timer is still 1.0 from the step above, so restoring the animation is the only change
    // that lets the drop through.
    Spell_OnLevitationDrop(&c_);
    ASSERT_EQ(gRumbles.size(), 1u);
    EXPECT_FLOAT_EQ(gRumbles[0], 0.1f);
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.25f); // the medium jolt
    EXPECT_EQ(gPushes, (std::vector<float>{0.0f, 5.0f, 0.0f}));
    EXPECT_EQ(gDropped, 1);
    Spell_OnLevitationDrop(&c_); // the drop flag keeps it to once
    EXPECT_EQ(gRumbles.size(), 1u);
}

// Each optional part is taken away, and the calls must return without touching it; a null
// character is accepted too.
TEST_F(SpellSteps, FeedbackWithoutPadCameraOrWater)
{
    c_.typeBlock.control = nullptr;
    gGameCamDefault = nullptr;
    gLevitationDrop.waterPush = nullptr;
    Spell_LevitationFeedback(&c_);
    Spell_LevitationFeedback(nullptr);
    EXPECT_TRUE(gRumbles.empty());
    gLevitationDrop.dropAnimation = -1; // no bound drop animation: never
    // 1.0 is well past the quarter second, so the time test cannot be what holds the drop back.
    c_.typeBlock.action.timer = 1.0f;
    Spell_OnLevitationDrop(&c_);
    EXPECT_EQ(gDropped, 0);
}

// The cast step over recording animation services; the casts fire real bolts into the pool.
class CastStep : public SpellSteps {
protected:
    // The base set-up runs first, since the casts also use its pad, camera and levitation entries.
    void SetUp() override
    {
        SpellSteps::SetUp();
        savedTable_ = gBoltTypeTable;
        savedPool_ = gBolts;
        savedHooks_ = gBoltHooks;
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = nullptr;
        // Step scans kBoltSlots entries through gBolts, so the pool must have that full size.
        pool_.assign(kBoltSlots, Bolt{});
        gBolts = pool_.data();
        gBoltHooks = BoltHooks{};
        BoltHooks_InstallDefaults();
        Bolts_Reset();
        types_.assign(3, BoltType{});
        for (BoltType& t : types_) {
            t.model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40)); // only tested for presence
            t.speed = 10.0f;
            t.duration = 1.0f;
        }
        // The table keeps a raw pointer into types_, so the vector must not be resized after this.
        table_ = BoltTypeTable{types_.data(), nullptr, 3};
        gBoltTypeTable = &table_;
        savedSteps_ = gCastSteps;
        savedBolts_ = gSpellBolts;
        gCastSteps = CastStepServices{};
        gSpellBolts = SpellBoltIds{};
        // These ids are indices into the three types, and they differ so that a recorded index
        // tells which spell was cast.
        gSpellBolts.generic = 1;
        gSpellBolts.levitation = 2;
        // Static members outlive the fixture object, so values from the previous test would remain
        // without this.
        queued.clear();
        casts.clear();
        bolt = -1;
        animation = -1;
        stick = 0.0f;
        animTime = 0.0f;
        recasts = 0;
        gCastSteps.animation = [](const CharacterInstance*) { return animation; };
        gCastSteps.hasAnim = [](const CharacterInstance*, int32_t a) { return a == kCastAnimation ? 1 : 0; };
        gCastSteps.queueAnimation = [](CharacterInstance*, int32_t a, int32_t after) { queued.push_back({a, after}); };
        gCastSteps.stick = [](const CharacterInstance*) { return stick; };
        gCastSteps.castKeyTime = [](const CharacterInstance*) { return 0.5f; };
        gCastSteps.animTime = [](const CharacterInstance*) { return animTime; };
        gCastSteps.recastFlag = [](const CharacterInstance*) { return 1; };
        gCastSteps.recast = [](CharacterInstance*) { ++recasts; };
        // No action and no player slot; in this state the recast runs without the
        // player-controlled flag.
        c_.typeBlock.action.id = -1;
        c_.playerIndex = -1;
    }
    // The globals point at members of this fixture, so they must be restored before it is
    // destroyed. The base part is undone last, mirroring the set-up.
    void TearDown() override
    {
        gBoltTypeTable = savedTable_;
        gBolts = savedPool_;
        gBoltHooks = savedHooks_;
        gCurrentWorld = savedWorld_;
        gCastSteps = savedSteps_;
        gSpellBolts = savedBolts_;
        SpellSteps::TearDown();
    }
    // One queued animation and the one to follow it, with -1 for none. The defaulted comparison
    // lets whole vectors be checked at once.
    struct Queued {
        int32_t animation, after;
        bool operator==(const Queued&) const = default;
    };
    CastStepServices savedSteps_;
    SpellBoltIds savedBolts_;
    static inline std::vector<Queued> queued;
    // One frame with `bolt` chosen; the bolts it fired go to `casts` by type.
    void Step()
    {
        // Written again on every frame, so whatever the cast step leaves in castBolt does not
        // carry over.
        c_.castBolt = static_cast<int16_t>(bolt);
        Spell_StepCast(&c_);
        for (int32_t i = 0; i < kBoltSlots; ++i)
            if ((gBolts[i].state & kBoltLive) && gBolts[i].type) {
                // The distance from the start of the array is the type's index: a bolt whose type
                // is &types_[2] is recorded as 2.
                casts.push_back(static_cast<int32_t>(gBolts[i].type - types_.data()));
                // Frees the slot, or the next Step would count the same bolt again.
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
    static inline int32_t bolt = -1, animation = -1, recasts = 0;
    static inline float stick = 0.0f, animTime = 0.0f;
};

TEST_F(CastStep, TurnAndCastAnimations)
{
    // Turning into the cast: a chosen bolt in the turn animation, or running with the stick.
    bolt = 1;
    animation = kCastTurnAnimation;
    Step();
    EXPECT_EQ(queued, (std::vector<Queued>{{kCastAnimation, -1}}));
    EXPECT_EQ(casts, (std::vector<int32_t>{1}));
    queued.clear();
    animation = kCastRunAnimation;
    Step();
    EXPECT_TRUE(queued.empty()); // a still stick keeps the run
    stick = 0.5f;
    Step();
    EXPECT_EQ(queued, (std::vector<Queued>{{kCastAnimation, -1}}));

    // In the cast without a bolt: turn when the yaw is more than 0x1555 off the target yaw.
    queued.clear();
    bolt = -1;
    animation = kCastAnimation;
    c_.yaw = 0;
    // The limit itself is tolerated: 0x1555 queues nothing, while one unit more queues the turn.
    c_.targetYaw = 0x1555;
    Step();
    EXPECT_TRUE(queued.empty());
    c_.targetYaw = 0x1556;
    Step();
    EXPECT_EQ(queued, (std::vector<Queued>{{kCastTurnAnimation, -1}}));
    // Performing an action the turn follows the cast instead.
    queued.clear();
    // The yaws agree again, so the turn queued next comes from the action and not from the angle.
    c_.targetYaw = 0;
    c_.typeBlock.action.id = 4;
    Step();
    EXPECT_EQ(queued, (std::vector<Queued>{{kCastTurnAnimation, kCastAnimation}}));
    // An action type that casts nothing stops there.
    queued.clear();
    gCastSteps.actionTypeFlags = [](const CharacterInstance*) { return kActionTypeNoCast; };
    bolt = 1;
    Step();
    // The three casts are those of the first three frames, which had bolt 1 chosen; the
    // still-stick run cast as well, though it queued nothing.
    EXPECT_EQ(casts.size(), 3u);
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(recasts, 6); // every frame before this one
}

// Both ends of the window count: with the key at 0.5, times from 0.5 to 1.5 cast, while 0.49 and
// 1.51 do not.
TEST_F(CastStep, FlourishCastsTheGenericSpellWithinASecondOfItsKey)
{
    animation = kCastFlourishAnimation;
    const struct {
        float time;
        size_t casts;
    } cases[] = {{0.49f, 0}, {0.5f, 1}, {1.5f, 1}, {1.51f, 0}};
    for (const auto& k : cases) {
        casts.clear();
        // With no bolt chosen, a cast can only come from the flourish.
        bolt = -1;
        animTime = k.time;
        Step();
        EXPECT_EQ(casts.size(), k.casts) << k.time;
        if (k.casts) {
            EXPECT_EQ(casts, std::vector<int32_t>{gSpellBolts.generic});
        }
    }
    // Riding: no flourish cast.
    casts.clear();
    bolt = -1;
    // Inside the window, so riding is what stops the cast.
    animTime = 1.0f;
    gCastSteps.riding = [](const CharacterInstance*) { return 1; };
    Step();
    EXPECT_TRUE(casts.empty());
}

// The levitation bolt is cast on both of the first two frames, but only the one in the levitating
// action adds the rumble and push.
TEST_F(CastStep, LevitationCastInTheLevitatingActionShakes)
{
    gCastSteps.levitatingAction = 9;
    bolt = 2;
    Step();
    EXPECT_TRUE(gRumbles.empty()); // not in the levitating action
    c_.typeBlock.action.id = 9;
    Step();
    ASSERT_EQ(gRumbles.size(), 1u);
    EXPECT_FLOAT_EQ(gRumbles[0], 0.1f);
    EXPECT_EQ(gPushes, (std::vector<float>{0.0f, 5.0f, 0.0f}));
    EXPECT_EQ(casts, (std::vector<int32_t>{2, 2}));
    // The recast runs for a player controller, and for one without a player slot, not for others.
    recasts = 0;
    // A player slot without the player-controlled flag is the case that gets no recast; setting
    // the flag below brings it back.
    c_.playerIndex = 1;
    Step();
    EXPECT_EQ(recasts, 0);
    c_.stateFlags |= kCharPlayerControlled;
    Step();
    EXPECT_EQ(recasts, 1);
}

} // namespace
