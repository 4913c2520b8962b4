#include "game/characters/CharacterSteps.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/SpecialNames.h"
#include "game/support/KuboGameFramework.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CharacterStepsTest : public ::testing::Test {
protected:
    CharacterInstance* savedInstances_ = gCharacterInstances;
    int32_t savedCount_ = gCharacterCount;
    GameFramework* savedFramework_ = gGameFramework;
    int32_t savedPaused_ = gKuboGameFramework.frame.paused;
    WorldInfo* savedWorld_ = gCurrentWorld;
    std::unique_ptr<CharacterInstance[]> pool_{new CharacterInstance[2]};

    void SetUp() override
    {
        gCharacterInstances = pool_.get();
        gCharacterCount = 2;
        gGameFramework = &gKuboGameFramework;
    }
    void TearDown() override
    {
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCount_;
        gKuboGameFramework.frame.paused = savedPaused_;
        gGameFramework = savedFramework_;
        gCurrentWorld = savedWorld_;
    }
    void Strike()
    {
        for (int32_t i = 0; i < 2; ++i) {
            pool_[i].hitLocator = 3;
            pool_[i].strikeHit = 1;
        }
    }
};

TEST_F(CharacterStepsTest, TheFramesStrikeIsClearedUnlessPaused)
{
    Strike();
    gKuboGameFramework.frame.paused = 1;
    Characters_ClearPerFrameBytes();
    EXPECT_EQ(pool_[1].hitLocator, 3);
    EXPECT_EQ(pool_[1].strikeHit, 1);
    gKuboGameFramework.frame.paused = 0;
    Characters_ClearPerFrameBytes();
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pool_[i].hitLocator, -1) << i;
        EXPECT_EQ(pool_[i].strikeHit, 0) << i;
    }
    gCharacterInstances = nullptr;
    Characters_ClearPerFrameBytes(); // no pool: nothing
}

TEST_F(CharacterStepsTest, TheSecondPassPreparesTheShadowsOfActiveCharacters)
{
    for (int32_t i = 0; i < 2; ++i)
        pool_[i].typeBlock.shadowFlags = kCharShadowPointsFound;
    pool_[0].stateFlags = kCharStateMask; // active
    pool_[1].stateFlags = 0;
    Characters_PassStep();
    EXPECT_EQ(pool_[0].typeBlock.shadowFlags & kCharShadowPointsFound, 0u);
    EXPECT_EQ(pool_[1].typeBlock.shadowFlags & kCharShadowPointsFound, kCharShadowPointsFound);
}

TEST_F(CharacterStepsTest, TheFirstLevelObjectsByteIsClearedEachFrame)
{
    SpecialHandle handles[2];
    handles[0].resolved = 1;
    handles[1].resolved = 1;
    WorldInfo world;
    world.specialHandles = handles;
    gCurrentWorld = &world;
    LevelObjects_ClearFirstByte();
    EXPECT_EQ(handles[0].resolved, 0);
    EXPECT_EQ(handles[1].resolved, 1);
    world.specialHandles = nullptr;
    LevelObjects_ClearFirstByte();
    gCurrentWorld = nullptr;
    LevelObjects_ClearFirstByte();
}

} // namespace
