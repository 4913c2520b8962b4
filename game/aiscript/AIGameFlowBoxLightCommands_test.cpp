// The real-time light command on the active level's light set and its record
// of first states.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelLights.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/lights/RTLLights.h"
#include "ry2api/ry3d/rylightset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the light command on one light in a level built by the test, and checks its switch, its
// colours and the record of its first state. The active level is swapped in for the test and put
// back at the end, because the command reaches the lights through it.
void Command(std::vector<std::string> words)
{
    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetRTL", std::move(words)));
}

TEST(AIGameFlowBoxLights, SetRTLSwitchesAndColoursTheLightOfTheId)
{
    WorldInfo* kept = gActiveWorld;
    auto set = std::make_unique<RTLBlock>();
    LightBackupRecord backup{};
    WorldInfo world;
    world.lightSet = set.get();
    world.lightBackup = &backup;
    gActiveWorld = &world;
    RTLRecord& lamp = set->records[0];
    lamp.type = 2;
    lamp.userId = 5;
    // Both colours start at 0.5, so a channel that was written, to 1.0 or 0, differs from one left
    // alone.
    for (int k = 0; k < 3; ++k)
        lamp.hiCol[k] = lamp.loCol[k] = 0.5f;

    Command({"rtl_id=5", "FALSE"});
    EXPECT_TRUE(lamp.flags & kRTLFlagMarked);
    EXPECT_EQ(lamp.hiCol[0], 0.5f) << "no colour word: the colour stays";
    EXPECT_EQ(backup.count, 1) << "the level keeps the light's first state";
    // Without the FALSE word the light goes on again. Red becomes 1.0 and blue 0, while green has
    // no word and keeps 0.5.
    Command({"rtl_id=5", "r=1.0", "b=0"});
    EXPECT_FALSE(lamp.flags & kRTLFlagMarked) << "on by default";
    EXPECT_EQ(lamp.hiCol[0], 1.0f);
    EXPECT_EQ(lamp.hiCol[1], 0.5f) << "the colours not given stay";
    EXPECT_EQ(lamp.loCol[2], 0.0f);
    EXPECT_EQ(backup.count, 1);
    // The light is already red 1.0 here, so 0.5 shows that the second command did not overwrite
    // the saved state.
    EXPECT_EQ(backup.savedColour1[0][0], 0.5f);

    Command({"rtl_id=6", "FALSE"});
    Command({"rtl_id=-1", "FALSE"});
    Command({"FALSE"});
    EXPECT_FALSE(lamp.flags & kRTLFlagMarked) << "no such light, or no id";
    gActiveWorld = nullptr;
    Command({"rtl_id=5", "FALSE"});
    EXPECT_FALSE(lamp.flags & kRTLFlagMarked) << "no level";
    gActiveWorld = kept;
}

} // namespace
