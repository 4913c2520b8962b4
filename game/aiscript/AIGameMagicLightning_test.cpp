// The magic lightning row: switched on by its locator, bolts from each hand
// towards the jittered target with their crackle, the creature looking at it.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMagicLightning.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::vector<float>> gBolts;
int gCrackles = 0;

class AIGameMagicLightningRow : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gAIMagicLightning;
        savedPool = gCharacterInstances;
        savedCount = gCharacterCount;
        pool.assign(2, CharacterInstance{});
        gCharacterInstances = pool.data();
        gCharacterCount = 2;
        gBolts.clear();
        gCrackles = 0;
        gAIMagicLightning.locator = [](AISystem*, const char* name, float out[3]) {
            if (std::string(name) != "sky")
                return false;
            out[0] = 10, out[1] = 5, out[2] = 20;
            return true;
        };
        gAIMagicLightning.hands = [](CharacterInstance*, float out[2][3]) {
            out[0][0] = 1, out[0][1] = 1, out[0][2] = 1;
            return int32_t(1); // the left hand only
        };
        gAIMagicLightning.bolt = [](const float* from, const float* to) {
            gBolts.push_back({from[0], to[0], to[1], to[2]});
        };
        gAIMagicLightning.crackle = [](const char* sample, const float*) { gCrackles += std::string(sample) == "VorzakLp"; };
    }
    void TearDown() override
    {
        gAIMagicLightning = saved;
        gCharacterInstances = savedPool;
        gCharacterCount = savedCount;
    }
    int32_t Run(std::vector<std::string> words, int32_t first)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return AIAct_MagicLightning(nullptr, nullptr, &pool[0].ai.creature, argv.data(), int32_t(argv.size()), first);
    }
    std::vector<CharacterInstance> pool;
    AIMagicLightningServices saved;
    CharacterInstance* savedPool = nullptr;
    int32_t savedCount = 0;
};

TEST_F(AIGameMagicLightningRow, ItNeverFinishesAndStrikesFromEachHandTowardsTheLocator)
{
    EXPECT_EQ(Run({"locator=sky"}, 1), 0);
    EXPECT_EQ(Run({"locator=sky"}, 0), 0);
    ASSERT_EQ(gBolts.size(), 2u);
    EXPECT_EQ(gBolts[0], (std::vector<float>{1, 10, 5, 20}));
    EXPECT_EQ(gCrackles, 2);
    EXPECT_FLOAT_EQ(pool[0].ai.creature.facingTarget[2], 20.0f);
}

TEST_F(AIGameMagicLightningRow, TheSpreadJittersXAndZOnlyAndAnUnknownLocatorStaysOff)
{
    Run({"locator=sky", "randxz=2"}, 1);
    for (int i = 0; i < 20; ++i)
        Run({}, 0);
    for (const auto& b : gBolts) {
        EXPECT_LE(std::fabs(b[1] - 10.0f), 2.0f);
        EXPECT_FLOAT_EQ(b[2], 5.0f);
        EXPECT_LE(std::fabs(b[3] - 20.0f), 2.0f);
    }
    gBolts.clear();
    Run({"locator=nowhere"}, 1);
    Run({}, 0);
    EXPECT_TRUE(gBolts.empty());
}

// By default the bolts leave from the type's hand locators only: a type with
// one hand strikes once, one without hands not at all.
TEST_F(AIGameMagicLightningRow, TheDefaultHandsAreTheTypesHandLocators)
{
    gAIMagicLightning.hands = saved.hands;
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    pool[0].entry = &entry;
    pool[0].topPoint[0] = 3, pool[0].topPoint[1] = 4, pool[0].topPoint[2] = 5; // no cached locators: the eye point
    params.handLocators[1] = 2;
    Run({"locator=sky"}, 1);
    Run({}, 0);
    ASSERT_EQ(gBolts.size(), 2u); // one a call
    EXPECT_EQ(gBolts[1], (std::vector<float>{3, 10, 5, 20}));

    gBolts.clear();
    params.handLocators[1] = -1;
    Run({}, 0);
    EXPECT_TRUE(gBolts.empty());
}

} // namespace
