/*
 * Tests starting, steering speed and popping of balloons against fake services. A set of part
 * numbers decides which variants are valid, and every released part is recorded in a list for the
 * checks. The fixture swaps the services in and restores the old ones afterwards. A test must fill
 * the set before it starts ballooning, because the variant is picked at that moment.
 */
#include "game/actions/Balloon.h"

#include "game/actions/CharAction.h"
#include "game/characters/Coupling.h"
#include "game/characters/CharacterInstance.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Global because the services are plain function pointers: their lambdas cannot capture, so they
// cannot reach fixture members.
std::set<int32_t> gValid;
struct Released {
    int32_t variant;
    float velocity[3];
    uint16_t phase;
    int32_t spin;
};
std::vector<Released> gParts;

struct BalloonTest : ::testing::Test {
    GameActionsInUse inUse;
    // Member initialisers run before the constructor body, so this copy holds the services as they
    // were before the fakes.
    BalloonServices saved = gBalloonServices;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    BalloonTest()
    {
        gValid.clear();
        gParts.clear();
        gBalloonServices = BalloonServices{};
        gBalloonServices.partValid = [](int32_t i) { return int32_t(gValid.count(i)); };
        // Must agree with the 7 that locatorMatrix accepts below, or no pop would release a part.
        gBalloonServices.balloonLocator = [](const CharacterInstance*) { return int32_t(7); };
        gBalloonServices.locatorMatrix = [](CharacterInstance*, int32_t locator, float* m) {
            // Sets elements 0, 5, 10 and 15, the identity, so a released balloon's velocity comes
            // out as (0, 0, 0.2).
            for (int32_t i = 0; i < 16; ++i)
                m[i] = i % 5 == 0 ? 1.0f : 0.0f;
            return locator == 7;
        };
        gBalloonServices.createPart = [](CharacterInstance*, int32_t v, const float*, const float* vel, uint16_t phase,
                                         int32_t spin) {
            gParts.push_back({v, {vel[0], vel[1], vel[2]}, phase, spin});
        };
        gBalloonServices.levelClock = [] { return 0.5f; };
        c->typeBlock.action.id = -1;
        c->baseIdle = 1;
    }
    ~BalloonTest() override
    {
        gBalloonServices = saved;
    }
};

TEST_F(BalloonTest, PoppingACharacterThatIsNotBallooningDoesNothing)
{
    // Variant 258 is valid here, so an empty part list is not owed to a missing variant.
    gValid = {258};
    c->typeBlock.action.id = 37;
    Character_PopBalloon(c.get());
    EXPECT_EQ(c->typeBlock.action.id, 37);
    EXPECT_TRUE(gParts.empty());
}

TEST_F(BalloonTest, TheBalloonStartsWithNoSpeedLimitAndTheIdleWithoutItsAnimation)
{
    // 258 is left out so that the search has to step past an invalid entry.
    gValid = {259, 260};
    Character_StartBallooning(c.get(), 3);
    const CharActionBlock& a = c->typeBlock.action;
    EXPECT_EQ(a.id, kActionBallooning);
    EXPECT_EQ(a.subState, 1);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(a.speed, kBalloonNoSpeed);
    EXPECT_EQ(a.animation, 1) << "the idle";
    EXPECT_EQ(a.scratch, 259) << "the first valid variant";
    Character_SetBalloonSpeed(c.get(), 2.5f);
    EXPECT_EQ(a.speed, 2.5f);
    // The reference a still names the same action block, so the last check sees whether the speed
    // was written.
    c->typeBlock.action.id = -1;
    Character_SetBalloonSpeed(c.get(), 9.0f);
    EXPECT_EQ(a.speed, 2.5f) << "only while ballooning";
}

TEST_F(BalloonTest, ThePopReleasesTheBalloonAsASpinningPartOfItsVariant)
{
    struct Case {
        std::set<int32_t> valid;
        size_t parts;
        int32_t spin;
        uint16_t phase;
    } cases[] = {
        {{}, 0, 0, 0},                        // no valid variant: it starts, the pop releases nothing
        {{258}, 1, 0x28000, uint16_t(int32_t(0.1f / 0.4f * 65536.0f))},
        {{260}, 1, 0x5555, uint16_t(int32_t(0.5f / 3.0f * 65536.0f))},
        {{259}, 1, 0, 0},
    };
    // Each round reuses the same character and relies on the pop having ended the action. At clock
    // 0.5 the expected phases are about 16384 for 258 and 10922 for 260.
    for (const Case& k : cases) {
        gValid = k.valid;
        gParts.clear();
        Character_StartBallooning(c.get(), 0);
        EXPECT_EQ(c->typeBlock.action.id, kActionBallooning);
        Character_PopBalloon(c.get());
        EXPECT_EQ(c->typeBlock.action.id, -1);
        // Stops the test on a mismatch, since gParts[0] is read next.
        ASSERT_EQ(gParts.size(), k.parts);
        if (k.parts) {
            EXPECT_EQ(gParts[0].spin, k.spin);
            // The phase is cut down from float arithmetic, so it may differ by a unit or so.
            EXPECT_NEAR(float(gParts[0].phase), float(k.phase), 2.0f);
            EXPECT_FLOAT_EQ(gParts[0].velocity[2], 0.2f);
        }
    }
    // The script form starts the same action.
    Character_StartBalloon(c.get(), 0);
    EXPECT_EQ(c->typeBlock.action.speed, kBalloonNoSpeed);
}

} // namespace
