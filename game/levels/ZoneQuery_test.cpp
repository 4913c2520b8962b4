#include "game/levels/HazardZones.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/kine/KillZones.h"
#include "ry2api/rycore/rycamera.h"
#include "gameapi/framework/FrameworkZoneQuery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The hazard check sets the zone query up around the first view's camera
// before it asks the zones.
class ZoneQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCamera_ = GameFramework_GetViewCamera(gGameFramework, 0);
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        // No characters: the zone lists are never asked.
        gCharacterInstances = nullptr;
        gCharacterCount = 0;
        gKillZoneQuery = KillZoneQuery{};
    }
    void TearDown() override
    {
        GameFramework_SetViewCamera(gGameFramework, savedCamera_, 0, 0);
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
        gKillZoneQuery = KillZoneQuery{};
    }

    RYCAMERA* savedCamera_ = nullptr;
    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
};

TEST_F(ZoneQueryTest, TheQueryCentresOnTheDefaultCameraWithTheHazardRange)
{
    RYCAMERA camera{};
    camera.world[12] = 4.0f;
    camera.world[13] = -2.0f;
    camera.world[14] = 9.5f;
    GameFramework_SetViewCamera(gGameFramework, &camera, 0, 0);
    World_CheckHazardZones();
    EXPECT_EQ(gKillZoneQuery.ready, 1);
    EXPECT_EQ(gKillZoneQuery.range, kHazardQueryRange);
    EXPECT_EQ(gKillZoneQuery.centre[0], 4.0f);
    EXPECT_EQ(gKillZoneQuery.centre[1], -2.0f);
    EXPECT_EQ(gKillZoneQuery.centre[2], 9.5f);

    // Without a camera the query is not ready; a negative range is none.
    GameFramework_SetViewCamera(gGameFramework, nullptr, 0, 0);
    World_CheckHazardZones();
    EXPECT_EQ(gKillZoneQuery.ready, 0);
    Framework_ZoneQuerySetup(-3.0f);
    EXPECT_EQ(gKillZoneQuery.range, 0.0f);
}

} // namespace
