// The texture-animation commands on a level scene's and a common scene's
// real animation sets, advanced by the scene update.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/rytexanimset.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Two entries share id 4, one has id 9; each has two channels.
struct Scene {
    RyTexAnimChannel channels[3][2] = {};
    RyTexAnimEntry entries[3] = {};
    // The set points at entries, and each entry at its row of channels, all inside this object. A
    // Scene must therefore stay where it was built; a copy would still point into the first one.
    RyTexAnimSet set = {};
    RyGScene scene;
    explicit Scene(uint16_t version = RY_TEX_ANIM_SET_VERSION)
    {
        const uint32_t ids[3] = {4, 9, 4};
        for (int i = 0; i < 3; ++i) {
            entries[i].id = ids[i];
            entries[i].channelCount = 2;
            entries[i].channels = channels[i];
            // A start puts the time back to 0, so a value of 3 shows whether an entry was
            // restarted or left alone.
            entries[i].time = 3.0f;
            for (RyTexAnimChannel& c : channels[i])
                c.length = 100;
        }
        set.version = version;
        set.count = 3;
        set.entries = entries;
        scene.animTexSet = &set;
    }
    // Detaches the set so that the scene's own destructor finds null instead of a pointer to a
    // member that was not allocated on the heap.
    ~Scene() { scene.animTexSet = nullptr; }
    // Not the opposite of Stopped: an entry with just one of its two channels active fails both,
    // so a half-done start or stop is noticed.
    bool Playing(int entry) const { return channels[entry][0].active && channels[entry][1].active; }
    bool Stopped(int entry) const { return !channels[entry][0].active && !channels[entry][1].active; }
};

class AIGameTexAnimRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world is a global shared with other tests, so the earlier pointer is put back in
        // TearDown.
        kept_ = gCurrentWorld;
        world_.levelScene = &level_.scene;
        world_.commonScene = &common_.scene;
        gCurrentWorld = &world_;
    }
    void TearDown() override { gCurrentWorld = kept_; }
    void Flow(std::vector<std::string> words)
    {
        EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayUVTexAnimation", std::move(words)));
    }
    int32_t Script(std::vector<std::string> words) { return AIGameTest_RunRowAs("ControlTexAnim", std::move(words), nullptr, nullptr, 0); }

    Scene level_, common_;
    WorldInfo world_;
    WorldInfo* kept_ = nullptr;
};

TEST_F(AIGameTexAnimRows, FlowCommandStartsStopsAndHoldsEveryEntryOfTheId)
{
    // Entries 0 and 2 share id 4, so one command has to reach both and must not end its search at
    // the first match.
    Flow({"AnimId=4", "Start"});
    EXPECT_TRUE(level_.Playing(0));
    EXPECT_TRUE(level_.Playing(2));
    EXPECT_TRUE(level_.Stopped(1)) << "another id";
    EXPECT_EQ(level_.entries[0].time, 0.0f) << "started from its beginning";
    EXPECT_EQ(level_.entries[1].time, 3.0f);
    EXPECT_TRUE(common_.Stopped(0)) << "the level scene without \"common\"";

    Flow({"AnimId=4", "Pause"});
    EXPECT_EQ(level_.entries[0].held, 1);
    EXPECT_EQ(level_.entries[2].held, 1);
    // The id and the operation are looked up separately, so their order is free.
    Flow({"UnPause", "AnimId=4"});
    EXPECT_EQ(level_.entries[0].held, 0);
    // Lower case on purpose: operation words are compared without regard to case.
    Flow({"AnimId=4", "stop"});
    EXPECT_TRUE(level_.Stopped(0));
    EXPECT_TRUE(level_.Stopped(2));

    Flow({"AnimId=9", "Start", "common"});
    EXPECT_TRUE(common_.Playing(1));
    EXPECT_TRUE(level_.Stopped(1));
}

TEST_F(AIGameTexAnimRows, FlowCommandNeedsAnIdOfZeroOrMoreAndAnOperation)
{
    // Four ways to be refused: a negative id, no operation, no id (read as -1), and a word that
    // merely begins with an operation.
    Flow({"AnimId=-4", "Start"});
    Flow({"AnimId=4"});
    Flow({"Start"});
    Flow({"AnimId=4", "Starting"});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(level_.Stopped(i)) << i;
    EXPECT_EQ(level_.entries[0].time, 3.0f);
    // The command checks the world but not the scene, so the null scene is handed on to
    // TexAnim_Start, which has to cope with it.
    world_.levelScene = nullptr;
    Flow({"AnimId=4", "Start"}); // no scene: nothing
    Scene old(3);
    world_.levelScene = &old.scene;
    Flow({"AnimId=4", "Start"});
    EXPECT_TRUE(old.Stopped(0)) << "a set before version 4 is not played";
}

TEST_F(AIGameTexAnimRows, ScriptRowActsOnTheLevelSceneOnEveryCall)
{
    EXPECT_EQ(Script({"AnimId=9", "Start"}), 1);
    EXPECT_TRUE(level_.Playing(1));
    EXPECT_EQ(Script({"AnimId=9", "Stop"}), 1);
    EXPECT_TRUE(level_.Stopped(1)) << "not only on the first call";
    // "common" is no operation and the script row does not look for it, so the start goes to the
    // level scene.
    EXPECT_EQ(Script({"AnimId=9", "Start", "common"}), 1);
    EXPECT_TRUE(common_.Stopped(1)) << "the script row has no common scene";
    EXPECT_EQ(Script({"AnimId=9"}), 1);
    EXPECT_EQ(Script({}), 1);
}

TEST_F(AIGameTexAnimRows, AHeldEntryStandsStillInTheSceneUpdate)
{
    const RySceneUpdateSamplers kept = rySceneUpdateSamplers;
    rySceneUpdateSamplers.curveSetSample = [](RyAnimCurveSet*, int32_t, float t, float* out) {
        out[0] = t, out[1] = out[2] = out[3] = 0.0f;
    };
    Flow({"AnimId=4", "Start"});
    Flow({"AnimId=4", "Pause"});
    // Released directly on the entry, because the command would release both entries of id 4. One
    // stays held beside one that runs.
    level_.entries[2].held = 0;
    // A step of 0.5 leaves entry 0 at 0 and takes entry 2 from 0 to 0.5.
    RyTexAnimUpdate(&level_.set, nullptr, 0.5f, false);
    EXPECT_EQ(level_.entries[0].time, 0.0f) << "held";
    EXPECT_EQ(level_.entries[2].time, 0.5f) << "released";
    Flow({"AnimId=4", "UnPause"});
    RyTexAnimUpdate(&level_.set, nullptr, 0.5f, false);
    EXPECT_EQ(level_.entries[0].time, 0.5f);
    // The samplers are global too and go back by hand, as TearDown restores only the world.
    rySceneUpdateSamplers = kept;
}

} // namespace
