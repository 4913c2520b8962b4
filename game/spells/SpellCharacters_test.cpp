// Lifting, force points and the mind-control link over small character
// records: who is chosen and caught, at the exact edges of each reach.
#include "game/spells/SpellCharacters.h"

#include <gtest/gtest.h>

#include <algorithm>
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
