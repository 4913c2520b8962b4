// Lifting, force points and the mind-control link over small character
// records: who is chosen and caught, at the exact edges of each reach.
#include "game/spells/SpellCharacters.h"

#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Chars {
    std::set<std::string> anims = {"deactivated", "fall", "levitated_idle"};
    std::vector<std::string> events;
};
Chars* gChars = nullptr;

class SpellCharacterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gSpellCharacters;
        gChars = &chars;
        gSpellCharacters = SpellCharacterHooks{};
        gSpellCharacters.hasAnim = [](SpellCharacter*, const char* n) { return gChars->anims.count(n) != 0; };
        gSpellCharacters.inAction = [](SpellCharacter* c, const char* n) {
            return c->actionId == 1 && std::string(n) == "ForcedBack";
        };
        gSpellCharacters.setAction = [](SpellCharacter* c, const char* action, const char* anim) {
            c->actionId = action && std::string(action) == "ForcedBack" ? 1 : action ? 2 : -1;
            gChars->events.push_back(std::string(action ? action : "none") + "/" + (anim ? anim : "-"));
        };
        gSpellCharacters.releaseTakeOver = [](SpellCharacter*) { gChars->events.push_back("release"); };
        ForcePoints_Clear();
    }
    void TearDown() override
    {
        ForcePoints_Clear();
        gSpellCharacters = saved_;
        gChars = nullptr;
    }
    static SpellCharacter At(float x, float z)
    {
        SpellCharacter c;
        c.centre[0] = x;
        c.centre[2] = z;
        return c;
    }
    Chars chars;
    SpellCharacterHooks saved_;
};

TEST_F(SpellCharacterTest, TheLiftTargetIsTheNearestWithinTheExclusiveRadiusInFront)
{
    SpellCharacter caster = At(0, 0);
    SpellCharacter edge = At(0, 1.25f), near = At(0.3f, 0.5f), nearer = At(0, 0.4f), behind = At(0, -0.2f);
    SpellCharacter* only[] = {&edge};
    EXPECT_EQ(Character_FindLiftTarget(&caster, only, 1), nullptr);
    SpellCharacter* two[] = {&near, &nearer, &behind, &edge};
    EXPECT_EQ(Character_FindLiftTarget(&caster, two, 4), &nearer);
    SpellCharacter* back[] = {&behind};
    EXPECT_EQ(Character_FindLiftTarget(&caster, back, 1), nullptr);
    nearer.player = true; // a player is never lifted
    EXPECT_EQ(Character_FindLiftTarget(&caster, two, 4), &near);
    near.teamSide = 1;
    EXPECT_EQ(Character_FindLiftTarget(&caster, two, 4), nullptr);
}

TEST_F(SpellCharacterTest, LiftModesFollowTheAnimationsACharacterHas)
{
    SpellCharacter c = At(0, 1);
    int32_t deactivated = -1, a = -1, b = -1;
    EXPECT_EQ(Character_PickLiftMode(&c, false, false, &deactivated, &a, &b), &c);
    EXPECT_EQ(deactivated, 1);
    chars.anims = {"levitated_idle"};
    EXPECT_EQ(Character_PickLiftMode(&c, false, false, &deactivated, &a, &b), &c);
    EXPECT_EQ(deactivated, 0);
    chars.anims = {"fall"};
    EXPECT_EQ(Character_PickLiftMode(&c, false, true, &deactivated, &a, &b), &c);
    EXPECT_EQ(Character_PickLiftMode(&c, true, false, &deactivated, &a, &b), nullptr);
    c.definitionFlags = 0x10; // lifted without a fight
    EXPECT_EQ(Character_PickLiftMode(&c, true, false, &deactivated, &a, &b), &c);
    EXPECT_EQ(a, 0);
    chars.anims.clear(); // lacking "deactivated", "fall" and "levitated_idle"
    c.definitionFlags = 0;
    EXPECT_EQ(Character_PickLiftMode(&c, false, false, &deactivated, &a, &b), nullptr);
    SpellCharacter caster = At(0, 0);
    EXPECT_FALSE(Character_CanBeLifted(&c, &caster));
    chars.anims = {"deactivated"};
    EXPECT_TRUE(Character_CanBeLifted(&c, &caster));
    EXPECT_FALSE(Character_CanBeLifted(&caster, &caster));
    c.liftFlags = 0x80;
    EXPECT_FALSE(Character_CanBeLifted(&c, &caster));
}

TEST_F(SpellCharacterTest, AFifthForcePointReplacesTheOldestSlot)
{
    float p[3] = {};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(ForcePoints_Add(nullptr, p, 3, uintptr_t(i), 1.0f, 0), i + 1);
    EXPECT_EQ(ForcePoints_Add(nullptr, p, 3, 99, 2.0f, 0), 1);
    EXPECT_EQ(gForcePoints[0].caller, 99u);
    EXPECT_EQ(gForcePoints[0].reach, 3.0f);
    EXPECT_EQ(gForcePoints[1].caller, 1u);
    EXPECT_EQ(ForcePoints_Add(nullptr, p, 3, 100, 1.0f, 0), 2);
}

TEST_F(SpellCharacterTest, ForcePointsCatchOnTheirReachCircleAndNeverTheirSource)
{
    float at[3] = {0, 0, 0};
    SpellCharacter source = At(5, 5);
    ForcePoints_Add(&source, at, 2, 0, 2.0f, 0); // reach 3.0, tested at 1.5
    SpellCharacter onCircle = At(1.5f, 0);
    onCircle.definitionFlags = 0x10;
    Character_UpdateForcePoints(&onCircle, 0.0f);
    EXPECT_EQ(onCircle.forceSlot, 1);
    EXPECT_EQ(onCircle.actionId, 1);
    EXPECT_EQ(chars.events.back(), "ForcedBack/takehit_knockback");
    EXPECT_EQ(gForcePoints[0].caught, 1u);
    EXPECT_EQ(source.partner, &onCircle);

    SpellCharacter outside = At(1.5001f, 0);
    outside.definitionFlags = 0x10;
    Character_UpdateForcePoints(&outside, 0.0f);
    EXPECT_EQ(outside.forceSlot, 0);
    SpellCharacter plain = At(0.5f, 0); // a kind-2 point only takes fightless characters
    Character_UpdateForcePoints(&plain, 0.0f);
    EXPECT_EQ(plain.forceSlot, 0);

    ForcePoints_Clear();
    SpellCharacter self = At(0, 0);
    ForcePoints_Add(&self, self.centre, 3, 0, 2.0f, 0);
    Character_UpdateForcePoints(&self, 0.0f);
    EXPECT_EQ(self.forceSlot, 0);

    // Kind 7 tests 0.75 of the reach, horizontally.
    ForcePoints_Clear();
    ForcePoints_Add(&source, at, 7, 0, 2.0f, 0); // 2.25
    SpellCharacter high = At(2.25f, 0);
    high.centre[1] = 10.0f;
    Character_UpdateForcePoints(&high, 0.0f);
    EXPECT_EQ(high.forceSlot, 1);
    EXPECT_EQ(chars.events.back(), "ForcedBack/-");
    SpellCharacter far = At(2.26f, 0);
    Character_UpdateForcePoints(&far, 0.0f);
    EXPECT_EQ(far.forceSlot, 0);

    // Once its time has run out and it is out of reach past its animation, it leaves.
    high.actionLength = 0.3f;
    high.centre[0] = 10.0f;
    for (int32_t i = 0; i < 10 && high.actionId == 1; ++i)
        Character_UpdateForcePoints(&high, 0.1f);
    EXPECT_EQ(high.actionId, -1);
    EXPECT_EQ(high.forceSlot, 0);
    EXPECT_EQ(gForcePoints[0].caught, 0u);
}

TEST_F(SpellCharacterTest, MindControlOffersWithinThreeAndBreaksBeyondFive)
{
    SpellCharacter c = At(0, 0);
    SpellCharacter edge = At(3.0f, 0), inside = At(0, 2.9f), nearer = At(1, 1);
    for (SpellCharacter* o : {&edge, &inside, &nearer})
        o->canBeMindControlled = true;
    SpellCharacter* list[] = {&edge};
    EXPECT_EQ(MindControl_FindCandidate(&c, list, 1), nullptr);
    SpellCharacter* all[] = {&edge, &inside, &nearer};
    EXPECT_EQ(MindControl_FindCandidate(&c, all, 3), &nearer);
    nearer.player = true;
    EXPECT_EQ(MindControl_FindCandidate(&c, all, 3), &inside);

    MindControl_Begin(&c, &inside, 0, 0.0f);
    EXPECT_TRUE(inside.mindControlled);
    c.actionId = 2;
    gSpellCharacters.inAction = [](SpellCharacter* ch, const char* n) {
        return ch->actionId == 2 && std::string(n) == "MindControl";
    };
    inside.centre[2] = 5.0f; // exactly 5.0 apart: holds
    EXPECT_TRUE(MindControl_Update(&c, 0.1f));
    EXPECT_TRUE(MindControl_Update(&inside, 0.1f));
    inside.centre[2] = 5.001f;
    EXPECT_FALSE(MindControl_Update(&c, 0.1f));
    EXPECT_FALSE(inside.mindControlled);
    EXPECT_EQ(c.linkPartner, nullptr);
    EXPECT_EQ(std::count(chars.events.begin(), chars.events.end(), "release"), 1);
}

TEST_F(SpellCharacterTest, ATimedLinkEndsWhenItsTimerRunsOutEvenInRange)
{
    SpellCharacter c = At(0, 0), o = At(0, 1);
    o.canBeMindControlled = true;
    MindControl_Start(&c, &o, 1, 0.25f);
    EXPECT_EQ(o.linkTimer, 0.25f);
    EXPECT_TRUE(MindControl_Update(&o, 0.1f));
    EXPECT_TRUE(MindControl_Update(&c, 0.1f));
    EXPECT_TRUE(MindControl_Update(&o, 0.1f));
    EXPECT_FALSE(MindControl_Update(&o, 0.1f));
    EXPECT_EQ(o.linkTimer, 0.0f);
    EXPECT_FALSE(o.mindControlled);
    EXPECT_EQ(chars.events.back(), "none/-"); // the controller's action is cleared
}

} // namespace

namespace {

// Characters whose action is kept by name, for the lift and push actions.
struct Acting {
    std::map<const SpellCharacter*, std::string> action, anim;
    std::set<std::string> anims = {"deactivated", "fall", "levitated_idle", "attacked10", "force2"};
    std::vector<std::string> events;
};
Acting* gActing = nullptr;

// A seed whose first random value falls in the same band (below 21844, below
// 43690, above) as the value given.
uint32_t SeedGiving(uint32_t value)
{
    auto band = [](uint32_t v) { return v < 21844 ? 0 : v < 43690 ? 1 : 2; };
    for (uint32_t seed = 1;; ++seed) {
        Game_SetRandomSeed(seed);
        if (band(Game_Random() & 0xFFFF) == band(value))
            return seed;
    }
}

class SpellActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gSpellCharacters;
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = 1.0f / 30.0f;
        gActing = &acting;
        gSpellCharacters = SpellCharacterHooks{};
        gSpellCharacters.hasAnim = [](SpellCharacter*, const char* n) { return gActing->anims.count(n) != 0; };
        gSpellCharacters.inAction = [](SpellCharacter* c, const char* n) {
            auto it = gActing->action.find(c);
            return it != gActing->action.end() && it->second == n;
        };
        gSpellCharacters.setAction = [](SpellCharacter* c, const char* action, const char* anim) {
            gActing->action[c] = action ? action : "";
            gActing->anim[c] = anim ? anim : "";
        };
        gSpellCharacters.cameraBlend = [](SpellCharacter*, float t) {
            gActing->events.push_back("ease " + std::to_string(t).substr(0, 3));
        };
        ForcePoints_Clear();
    }
    void TearDown() override
    {
        ForcePoints_Clear();
        gSpellCharacters = saved_;
        Game_FrameTime = savedFrame_;
        gActing = nullptr;
    }
    static SpellCharacter At(float x, float z)
    {
        SpellCharacter c;
        c.centre[0] = c.position[0] = x;
        c.centre[2] = c.position[2] = z;
        return c;
    }
    Acting acting;
    SpellCharacterHooks saved_;
    float savedFrame_ = 0.0f;
};

TEST_F(SpellActionTest, ALiftStartsThePairInTheTargetsClass)
{
    struct Case {
        const char* what;
        uint32_t definitionFlags;
        uint8_t liftFlags;
        uint32_t random; // the pick between the kept animations: a value in its band
        const char* targetAction;
        const char* targetAnim;
        uint32_t casterFlags;
        uint8_t subState;
        std::vector<int32_t> sounds; // the game sounds played
    };
    const Case cases[] = {
        {"a deactivatable target is only marked", 0, 0x40, 0, "", "", kSpellLiftDeactivated, 0, {228}},
        {"a fightless target floats by itself", 0x10, 0, 0, "MagicPushed", "levitated_idle", kSpellLiftFightless,
         kLiftedBySpecial, {}},
        {"picked a: attacked10", 0, 0, 30000, "MagicPushed", "attacked10", kSpellLiftAttacked, 0, {226}},
        {"picked b: fall", 0, 0, 50000, "MagicPushed", "fall", kSpellLiftFall, 0, {226}},
        {"picked neither: a target with \"deactivated\" is marked", 0, 0, 100, "", "", kSpellLiftDeactivated, 0,
         {228}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::test::GameSounds sounds{226, 228};
        ASSERT_TRUE(sounds.ok());
        acting = Acting{};
        SpellCharacter caster = At(0, 0), target = At(0, 1);
        target.definitionFlags = c.definitionFlags;
        target.liftFlags = c.liftFlags;
        target.position[1] = 0.5f;
        Game_SetRandomSeed(SeedGiving(c.random));
        Character_StartMagicPush(&caster, &target);
        EXPECT_EQ(acting.action[&caster], "MagicPush");
        EXPECT_EQ(acting.anim[&caster], "force2");
        EXPECT_EQ(caster.spellActionTimer, 0.3f);
        EXPECT_EQ(caster.partner, &target);
        EXPECT_EQ(target.partner, &caster);
        EXPECT_EQ(acting.action[&target], c.targetAction);
        EXPECT_EQ(acting.anim[&target], c.targetAnim);
        EXPECT_EQ(caster.spellFlags, c.casterFlags);
        EXPECT_EQ(target.actionSubState, c.subState);
        EXPECT_EQ(sounds.Playing(), c.sounds);
        if (std::string(c.targetAnim) == "fall" || std::string(c.targetAnim) == "attacked10") {
            EXPECT_EQ(caster.holdPoint[1], 0.5f) << "held where it stood";
        }
    }
}

// In the game's pair mode both start at once, the caster's flags taking the
// target's class; a deactivatable target still takes the single start.
TEST_F(SpellActionTest, ThePairModeStartsCasterAndTargetTogether)
{
    static bool pairs;
    pairs = true;
    gSpellCharacters.pairMode = [] { return pairs; };
    acting.anims = {"fall", "attacked10", "levitated_idle"};
    struct Case {
        const char* what;
        uint32_t definitionFlags;
        uint8_t liftFlags;
        uint32_t random;
        const char* targetAnim;
        uint32_t casterFlags;
        uint8_t subState;
    };
    const Case cases[] = {
        {"picked a", 0, 0, 30000, "attacked10", kSpellLiftAttacked, 0},
        {"picked b", 0, 0, 50000, "levitated_idle", kSpellLiftFall, 0},
        {"fightless", 0x10, 0, 100, "levitated_idle", kSpellLiftFightless, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        acting = Acting{};
        acting.anims = {"fall", "attacked10", "levitated_idle"};
        SpellCharacter caster = At(0, 0), target = At(0, 1);
        target.definitionFlags = c.definitionFlags;
        target.liftFlags = c.liftFlags;
        Game_SetRandomSeed(SeedGiving(c.random));
        Character_StartMagicPush(&caster, &target);
        EXPECT_EQ(acting.action[&caster], "MagicPush");
        EXPECT_EQ(acting.action[&target], "MagicPushed");
        EXPECT_EQ(acting.anim[&target], c.targetAnim);
        EXPECT_EQ(caster.spellFlags, c.casterFlags);
        EXPECT_EQ(caster.spellActionTimer, 0.3f);
        EXPECT_EQ(target.actionSubState, c.subState);
        EXPECT_EQ(caster.partner, &target);
        EXPECT_EQ(target.partner, &caster);
        EXPECT_TRUE(acting.events == std::vector<std::string>{"ease 0.5"}) << "no lift sound";
    }
    // A target none of whose animations lifts it floats in sub-state 5.
    acting = Acting{};
    acting.anims.clear();
    SpellCharacter caster = At(0, 0), target = At(0, 1);
    Character_StartLiftPair(&caster, &target);
    EXPECT_EQ(acting.anim[&target], "levitated_idle");
    EXPECT_EQ(target.actionSubState, kLiftedBySpecial);
    EXPECT_EQ(caster.spellFlags, 0u);
    // A deactivatable target is marked as without the pair mode.
    acting = Acting{};
    acting.anims = {"deactivated"};
    SpellCharacter c2 = At(0, 0), t2 = At(0, 1);
    t2.liftFlags = 0x40;
    Character_StartMagicPush(&c2, &t2);
    EXPECT_EQ(c2.spellFlags, kSpellLiftDeactivated);
    EXPECT_EQ(acting.action[&t2], "");
    pairs = false;
}

TEST_F(SpellActionTest, TheLiftedCharacterIsPulledToTheHoldPointOrDrifts)
{
    SpellCharacter caster = At(0, 0), lifted = At(0, 0);
    EXPECT_EQ(Character_MagicPushedMove(&lifted), 0) << "no partner";
    lifted.partner = &caster;
    caster.partner = &lifted;
    acting.action[&caster] = "MagicPush";
    acting.action[&lifted] = "MagicPushed";
    caster.spellFlags = kSpellLiftFall;
    struct Pull {
        float dx;
        float scale; // of the offset
    };
    // Squared offsets: 0.09 (full), 0.0225 (ramp 0.5), 0.01 (ramp 0, so half), 0.0025 (half).
    for (const Pull& p : {Pull{0.3f, 1.0f}, Pull{0.15f, 0.5f}, Pull{0.1f, 0.5f}, Pull{0.05f, 0.5f}}) {
        SCOPED_TRACE(p.dx);
        caster.holdPoint[0] = p.dx;
        EXPECT_EQ(Character_MagicPushedMove(&lifted), 3);
        EXPECT_NEAR(lifted.moveVelocity[0], p.dx * p.scale, 1e-5f);
    }
    caster.spellFlags = kSpellLiftFightless;
    lifted.moveVelocity[0] = 7.0f;
    EXPECT_EQ(Character_MagicPushedMove(&lifted), 1);
    EXPECT_EQ(lifted.moveVelocity[0], 7.0f) << "left alone";
    caster.spellFlags = 0;
    lifted.facing = 0x4000; // along +x
    EXPECT_EQ(Character_MagicPushedMove(&lifted), 1);
    EXPECT_NEAR(lifted.moveVelocity[0], 2.5f, 1e-5f);
    EXPECT_NEAR(lifted.moveVelocity[2], 0.0f, 1e-5f);
}

TEST_F(SpellActionTest, ReleasedItFallsLandsAndTheSpellEndsThrowingItAway)
{
    SpellCharacter caster = At(0, 0), lifted = At(0, 1);
    lifted.partner = &caster;
    caster.partner = &lifted;
    acting.action[&caster] = "MagicPush";
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(acting.action[&lifted], "MagicPushed");
    EXPECT_EQ(acting.anim[&lifted], "levitated_idle");
    EXPECT_EQ(lifted.actionSubState, kLiftedFalling);
    // Still coming down: nothing; slow enough: landed.
    lifted.fallStep = 1;
    lifted.verticalSpeed = 0.5f;
    lifted.actionTime = 1.0f;
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(lifted.fallStep, 1);
    lifted.verticalSpeed = 0.0f;
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(lifted.fallStep, 2);
    EXPECT_EQ(lifted.moveMode, 3);
    EXPECT_EQ(lifted.actionTime, 0.0f);
    // Any other step ends the spell: thrown 2.5 away from the caster.
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(acting.action[&lifted], "");
    EXPECT_EQ(acting.anim[&lifted], "fall");
    EXPECT_NEAR(lifted.moveVelocity[2], 2.5f, 1e-5f);
    EXPECT_EQ(acting.action[&caster], "");
    EXPECT_EQ(caster.partner, nullptr);
    EXPECT_EQ(lifted.partner, nullptr);

    // A player's cast at a target ends with the camera eased back twice.
    acting.events.clear();
    caster.player = true;
    acting.action[&caster] = "Magic";
    Character_EndSpellAction(&caster);
    EXPECT_EQ(acting.action[&caster], "");
    EXPECT_EQ(acting.events, (std::vector<std::string>{"ease 1.0", "ease 0.5"}));
}

TEST_F(SpellActionTest, ALiftedCharacterKnocksOnlyBystandersThatCanBeKnocked)
{
    SpellCharacter caster = At(0, 0), lifted = At(0, 1), other = At(0, 2);
    lifted.partner = &caster;
    caster.partner = &lifted;
    acting.action[&caster] = "MagicPush";
    acting.action[&lifted] = "MagicPushed";
    other.moveFlags = 0x20;
    EXPECT_TRUE(Character_LiftedBump(&lifted, &other));
    EXPECT_TRUE(Character_LiftedBump(&other, &lifted)) << "either order";
    EXPECT_FALSE(Character_LiftedBump(&lifted, &caster)) << "not its caster";
    other.definitionFlags = 1u << 21;
    EXPECT_FALSE(Character_LiftedBump(&lifted, &other));
    other.definitionFlags = 0;
    other.player = true;
    EXPECT_FALSE(Character_LiftedBump(&lifted, &other));
    other.player = false;
    caster.spellFlags = kSpellLiftFall; // held in a hold mode
    EXPECT_FALSE(Character_LiftedBump(&lifted, &other));
    caster.spellFlags = 0;
    lifted.actionSubState = kLiftedFalling;
    EXPECT_FALSE(Character_LiftedBump(&lifted, &other));
}

TEST_F(SpellActionTest, APushedBackCharacterMovesByTheFirstActivePoint)
{
    SpellCharacter source = At(0, 0), c = At(0, 0);
    const float east[3] = {4, 0, 0};
    struct Case {
        const char* what;
        uint32_t kind, flags;
        float x, z; // the velocity after one frame
        bool eased;
    };
    const Case cases[] = {
        {"kind 5: drawn toward its point", 5, 0, 1.0f, 0.0f, true},
        {"kind 6: pushed along its source's facing", 6, 0, 0.0f, 3.0f, true},
        {"another kind: knocked back", 2, 0, 0.0f, -1.2f, false},
        {"another kind with bit 2: forward", 2, 0x4, 0.0f, 1.2f, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        ForcePoints_Clear();
        c.moveVelocity[0] = c.moveVelocity[2] = 0.0f;
        ForcePoints_Add(&source, east, t.kind, 0, 1.0f, t.flags);
        EXPECT_EQ(Character_ForcedBackMove(&c), 1);
        if (t.eased) {
            const float x = Math_LerpFrameScaled(0.0f, t.x, 6.0f), z = Math_LerpFrameScaled(0.0f, t.z, 6.0f);
            EXPECT_NEAR(c.moveVelocity[0], x, 1e-5f);
            EXPECT_NEAR(c.moveVelocity[2], z, 1e-5f);
            EXPECT_GT(std::fabs(c.moveVelocity[0]) + std::fabs(c.moveVelocity[2]), 0.0f);
        } else {
            EXPECT_NEAR(c.moveVelocity[0], t.x, 1e-5f);
            EXPECT_NEAR(c.moveVelocity[2], t.z, 1e-5f);
        }
    }
    // A kind-8 point first ends the scan: the later point does nothing.
    ForcePoints_Clear();
    c.moveVelocity[0] = c.moveVelocity[2] = 0.0f;
    ForcePoints_Add(&source, east, 8, 0, 1.0f, 0);
    ForcePoints_Add(&source, east, 2, 0, 1.0f, 0);
    EXPECT_EQ(Character_ForcedBackMove(&c), 1);
    EXPECT_EQ(c.moveVelocity[2], 0.0f);
}

} // namespace

namespace {

// A seed whose first random value is above (or not above) a bound.
uint32_t SeedAbove(float bound, bool above)
{
    for (uint32_t seed = 1;; ++seed) {
        Game_SetRandomSeed(seed);
        if ((static_cast<float>(Game_Random() & 0xFFFF) > bound) == above)
            return seed;
    }
}

struct Beam {
    std::vector<float> scales, colours;
    int32_t bolts = 0;
    std::vector<int32_t> sparks;
    std::vector<std::string> scripts;
};
Beam* gBeam = nullptr;

class MindControlLinkTest : public SpellActionTest {
protected:
    void SetUp() override
    {
        SpellActionTest::SetUp();
        gBeam = &beam;
        gSpellCharacters.resetAIScript = [](SpellCharacter* c) { gBeam->scripts.push_back(c->player ? "player" : "ai"); };
        gSpellCharacters.takeOverBegin = [](SpellCharacter*, SpellCharacter*) { gBeam->scripts.push_back("take over"); };
        gSpellCharacters.showBeam = [](SpellCharacter*, float scale, const float*, const float* colour) {
            gBeam->scales.push_back(scale);
            gBeam->colours.push_back(colour[0]);
        };
        gSpellCharacters.drawBolt = [](const float*, const float*) { ++gBeam->bolts; };
        gSpellCharacters.sparkEffect = [] { return true; };
        gSpellCharacters.castRay = [](const float*, const float* to, float* hit) {
            for (int32_t k = 0; k < 3; ++k)
                hit[k] = to[k];
            return true;
        };
        gSpellCharacters.emitSparks = [](const float*, int32_t n) { gBeam->sparks.push_back(n); };
    }
    void TearDown() override
    {
        gBeam = nullptr;
        SpellActionTest::TearDown();
    }
    Beam beam;
};

TEST_F(MindControlLinkTest, TakingOverAPlayerSwapsTheControlBlocksKeepingEachSlotAndTheEndSwapsBack)
{
    SpellControlBlock one, two;
    one.playerSlot = 0;
    two.playerSlot = 1;
    SpellCharacter controller = At(0, 0), controlled = At(0, 2);
    controller.controlBlock = &one;
    controlled.controlBlock = &two;
    controlled.player = true;
    controller.drawFlags = 0x1;
    controlled.drawFlags = 0x10000;
    MindControl_Begin(&controller, &controlled, 0, 0.0f);
    EXPECT_EQ(controller.controlBlock, &two);
    EXPECT_EQ(controlled.controlBlock, &one);
    EXPECT_EQ(controller.controlBlock->playerSlot, 0) << "the slot byte stays with its character";
    EXPECT_EQ(controlled.controlBlock->playerSlot, 1);
    EXPECT_EQ(controller.controlSlotCopy, 1);
    EXPECT_EQ(controlled.controlSlotCopy, 0);
    EXPECT_EQ(controlled.flagWord & 0x400u, 0x400u);
    EXPECT_EQ(beam.scripts, (std::vector<std::string>{"ai"}));
    EXPECT_EQ(acting.action[&controller], "MindControl");
    EXPECT_TRUE(controlled.mindControlled);
    EXPECT_EQ(controlled.linkState, 3);
    // Each takes the other's draw bits; the controller was hidden first.
    EXPECT_EQ(controller.linkSaved, 0x5);
    EXPECT_EQ(controller.drawFlags, 0x10000u);
    EXPECT_EQ(controlled.drawFlags, 0x5u);

    MindControl_End(&controller);
    EXPECT_EQ(controller.controlBlock, &one);
    EXPECT_EQ(controlled.controlBlock, &two);
    EXPECT_EQ(one.playerSlot, 0);
    EXPECT_EQ(two.playerSlot, 1);
    EXPECT_EQ(controller.drawFlags, 0x1u) << "its own bits and its own hidden bit back";
    EXPECT_EQ(controlled.drawFlags, 0x0u);
    EXPECT_EQ(controlled.linkState, 1);
    EXPECT_FALSE(controlled.mindControlled);
    EXPECT_EQ(acting.action[&controller], "");

    // A character no player drives is taken over the other way.
    beam.scripts.clear();
    controlled.player = false;
    MindControl_Begin(&controller, &controlled, 0, 0.0f);
    EXPECT_EQ(beam.scripts, (std::vector<std::string>{"take over"}));
    EXPECT_EQ(controller.controlBlock, &one);
}

TEST_F(MindControlLinkTest, TheBeamIsSizedToTheDistanceAndItsBoltFlickersPastTwoAndAHalf)
{
    SpellCharacter controller = At(0, 0), controlled = At(0, 4);
    controller.linkPartner = &controlled;
    const float from[3] = {0, 1, 0}, to[3] = {0, 1, 4};
    struct Case {
        const char* what;
        float distance;
        bool rollAbove; // the roll above the distance's bound
        int32_t bolts;
    };
    const Case cases[] = {
        {"near: always", 2.0f, true, 1},
        {"at 2.5 a roll above nothing skips it", 2.5f, true, 0},
        {"at 4.0 a low roll keeps it", 4.0f, false, 1},
        {"at 4.0 a high roll skips it", 4.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        beam = Beam{};
        Game_SetRandomSeed(SeedAbove((c.distance - 2.5f) / 2.5f * 52428.8f, c.rollAbove));
        MindControl_DrawBeam(&controller, from, to, c.distance, nullptr);
        ASSERT_EQ(beam.scales.size(), 1u);
        EXPECT_FLOAT_EQ(beam.scales[0], c.distance * 0.5f + 0.5f);
        EXPECT_EQ(beam.bolts, c.bolts);
        EXPECT_EQ(beam.sparks, (std::vector<int32_t>{60, 60})) << "one ray from each end";
    }
    // A timed link's caster glows red.
    beam = Beam{};
    controlled.linkMode = 1;
    MindControl_DrawBeam(&controller, from, to, 1.0f, nullptr);
    EXPECT_EQ(beam.colours, (std::vector<float>{0.25f}));
}

} // namespace
