// The magic lightning row: switched on by its locator, bolts from each hand
// towards the jittered target with their crackle, the creature looking at it.
// The bolts are the engine's beam records, the crackles voices of the real
// sound system.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMagicLightning.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/ai/AILocatorTestSupport_test.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/ry3d/ryeffectbeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {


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
        savedBeams = ryEffectBeams.count;
        ryEffectBeams.count = 0;
        // The left hand only: a hand locator whose point, with no cached locators, is the eye point.
        params.handLocators[0] = 2;
        params.handLocators[1] = -1;
        entry.params = &params;
        pool[0].entry = &entry;
        pool[0].topPoint[0] = 1, pool[0].topPoint[1] = 1, pool[0].topPoint[2] = 1;
        // The level's AI data holds the locator "sky" at (10, 5, 20).
        sky = ai_test::AddLocator(levelData, "sky", 10.0f, 5.0f, 20.0f);
        system.levelData = &levelData;
    }
    void TearDown() override
    {
        levelData.locators.Unlink(sky);
        delete sky;
        gAIMagicLightning = saved;
        ryEffectBeams.count = savedBeams;
        gCharacterInstances = savedPool;
        gCharacterCount = savedCount;
    }
    int32_t Run(std::vector<std::string> words, int32_t first)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return AIAct_MagicLightning(&system, nullptr, &pool[0].ai.creature, argv.data(), int32_t(argv.size()), first);
    }
    // The bolts drawn so far: the hand's x, then the target.
    static std::vector<std::vector<float>> Bolts()
    {
        std::vector<std::vector<float>> out;
        for (int32_t i = 0; i < ryEffectBeams.count; ++i) {
            const RyEffectInstance& b = ryEffectBeams.records[i];
            out.push_back({b.start[0], b.end[0], b.end[1], b.end[2]});
        }
        return out;
    }
    // The crackle voices started.
    int32_t Crackles() const
    {
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sounds.sound()->voices)
            n += slot.object && slot.object->sampleAsked == sounds.Index("VorzakLp");
        return n;
    }
    ry::test::SoundScope sounds{{"none", "VorzakLp"}};
    std::vector<CharacterInstance> pool;
    CharacterParams params;
    CharListEntry entry;
    int32_t savedBeams = 0;
    AILevelData levelData;
    AISystem system{};
    AIConvexLocator* sky = nullptr;
    AIMagicLightningServices saved;
    CharacterInstance* savedPool = nullptr;
    int32_t savedCount = 0;
};

TEST_F(AIGameMagicLightningRow, ItNeverFinishesAndStrikesFromEachHandTowardsTheLocator)
{
    EXPECT_EQ(Run({"locator=sky"}, 1), 0);
    EXPECT_EQ(Run({"locator=sky"}, 0), 0);
    ASSERT_TRUE(sounds.ok());
    const auto bolts = Bolts();
    ASSERT_EQ(bolts.size(), 2u);
    EXPECT_FLOAT_EQ(bolts[0][0], 1.0f);
    EXPECT_NEAR(bolts[0][1], 10.0f, 1e-4f);
    EXPECT_NEAR(bolts[0][2], 5.0f, 1e-4f);
    EXPECT_NEAR(bolts[0][3], 20.0f, 1e-4f);
    EXPECT_EQ(Crackles(), 2);
    EXPECT_FLOAT_EQ(pool[0].ai.creature.facingTarget[2], 20.0f);
}

TEST_F(AIGameMagicLightningRow, TheSpreadJittersXAndZOnlyAndAnUnknownLocatorStaysOff)
{
    Run({"locator=sky", "randxz=2"}, 1);
    for (int i = 0; i < 20; ++i)
        Run({}, 0);
    const auto bolts = Bolts();
    ASSERT_FALSE(bolts.empty());
    for (const auto& b : bolts) {
        EXPECT_LE(std::fabs(b[1] - 10.0f), 2.0f + 1e-4f);
        EXPECT_NEAR(b[2], 5.0f, 1e-4f);
        EXPECT_LE(std::fabs(b[3] - 20.0f), 2.0f + 1e-4f);
    }
    ryEffectBeams.count = 0;
    Run({"locator=nowhere"}, 1);
    Run({}, 0);
    EXPECT_TRUE(Bolts().empty());
}

// By default the bolts leave from the type's hand locators only: a type with
// one hand strikes once, one without hands not at all.
TEST_F(AIGameMagicLightningRow, TheDefaultHandsAreTheTypesHandLocators)
{
    params.handLocators[0] = -1;
    pool[0].topPoint[0] = 3, pool[0].topPoint[1] = 4, pool[0].topPoint[2] = 5; // no cached locators: the eye point
    params.handLocators[1] = 2;
    Run({"locator=sky"}, 1);
    Run({}, 0);
    const auto bolts = Bolts();
    ASSERT_EQ(bolts.size(), 2u); // one a call
    EXPECT_FLOAT_EQ(bolts[1][0], 3.0f);

    ryEffectBeams.count = 0;
    params.handLocators[1] = -1;
    Run({}, 0);
    EXPECT_TRUE(Bolts().empty());
}

} // namespace
