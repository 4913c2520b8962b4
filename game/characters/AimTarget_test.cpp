#include "game/characters/AimTarget.h"
#include "game/characters/CharacterTestSupport_test.h"

using chartest::CharacterLevelTest;

namespace {

class AimTargetTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gAimServices);
        Keep(gAimingDisabled);
        gAimServices = AimServices{};
        shooter = At(0, 0, 0);
        shooter->sideFlags = 0; // goodie
    }
    CharacterInstance* At(float x, float y, float z)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharInUse | kCharActive;
        c->sideFlags = kCharSideBaddie;
        c->typeBlock.action.id = -1;
        c->centre[0] = x;
        c->centre[1] = y;
        c->centre[2] = z;
        return c;
    }
    CharacterInstance* Find(int32_t useDirection, float maxSquared = 100.0f)
    {
        const float origin[3] = {0, 0, 0};
        const float forward[3] = {0, 0, 1};
        return Character_FindAimTarget(shooter, origin, forward, 20.0f, maxSquared, 0, useDirection, 0, -1, 0.0f,
                                       nullptr, 0, 8192);
    }
    CharacterInstance* shooter = nullptr;
};

TEST_F(AimTargetTest, TheNearerOfTwoIsChosenWhateverTheirOrder)
{
    CharacterInstance* far = At(0, 0, 6);
    CharacterInstance* near = At(0, 0, 3);
    EXPECT_EQ(Find(1), near);
    near->centre[2] = 8;
    EXPECT_EQ(Find(1), far);
}

TEST_F(AimTargetTest, WithoutDirectionACandidateStraightAboveIsRejected)
{
    CharacterInstance* above = At(0, 4, 0);
    EXPECT_EQ(Find(0), nullptr);
    above->centre[1] = 0.0f;
    above->centre[0] = 4.0f;
    EXPECT_EQ(Find(0), above);
}

TEST_F(AimTargetTest, TheLimitIsStrictAndSidesAndAimingSwitchApply)
{
    CharacterInstance* c = At(0, 0, 5);
    EXPECT_EQ(Find(1, 25.0f), nullptr);
    EXPECT_EQ(Find(1, 25.001f), c);
    c->sideFlags = 0; // the shooter's own side
    EXPECT_EQ(Find(1), nullptr);
    c->sideFlags = kCharSideBaddie;
    gAimingDisabled = 1;
    EXPECT_EQ(Find(1), nullptr);
    gAimingDisabled = 0;
    const float origin[3] = {0, 0, 0};
    EXPECT_EQ(Character_FindTarget(shooter, origin, nullptr, 20.0f, 100.0f, 0, 0, 0, -1, 0.0f, c, 0, 0), c);
    EXPECT_EQ(Character_FindTargetInCone(shooter, origin, nullptr, 20.0f, 100.0f, 0, 0, 0, -1, 0.0f, c, 0, 0), c);
}

TEST(CarriedItemHooks, ACountedGlowingItemOnlyCountsAndFlickerValuesDrawNewTargets)
{
    HeldItemCount_Reset();
    float colour[3] = {};
    int32_t lit = 1;
    ItemHook_CarriedEffects(0x20u | 0x1000u, 0, colour, &lit);
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(gHeldItemCountWord >> 8, 1);
    ItemHook_CarriedEffects(0x1000u, 5, colour, &lit);
    EXPECT_EQ(lit, 1);
    HeldItemCount_Reset();

    FlickerPair saved[4];
    for (int i = 0; i < 4; ++i)
        saved[i] = gFlickerValues[i];
    for (FlickerPair& p : gFlickerValues)
        p.target = p.current = 0.5f;
    FlickerValues_Update(0.0f);
    int drawn = 0;
    for (const FlickerPair& p : gFlickerValues)
        drawn += p.target != 0.5f;
    EXPECT_EQ(drawn, 4);
    for (int i = 0; i < 4; ++i)
        gFlickerValues[i] = saved[i];
}

TEST(CarriedItemHooks, TheHooksGoIntoSlotsThreeSixEightAndNineKeepingThreeAndNine)
{
    void* saved[kItemHookSlots];
    for (int i = 0; i < kItemHookSlots; ++i)
        saved[i] = gItemHookSlots[i];
    static int other;
    for (void*& s : gItemHookSlots)
        s = nullptr;
    gItemHookSlots[9] = &other;
    ItemHooks_Install();
    EXPECT_NE(gItemHookSlots[3], nullptr);
    EXPECT_NE(gItemHookSlots[6], nullptr);
    EXPECT_NE(gItemHookSlots[8], nullptr);
    EXPECT_EQ(gItemHookSlots[9], &other);
    void* three = gItemHookSlots[3];
    gItemHookSlots[3] = &other;
    ItemHooks_Install();
    EXPECT_EQ(gItemHookSlots[3], &other);
    EXPECT_NE(three, nullptr);
    for (int i = 0; i < kItemHookSlots; ++i)
        gItemHookSlots[i] = saved[i];
}

} // namespace
