// A marching column from the level's settings line to drawing: the level's
// swarm manager finds a "KMarch" object, makes its definition and member
// group through the swarm set-up (grid, direction table and the corridor of
// the object's two-point spline), fills its pack along the corridor and, in
// the frame loop, walks the members down the corridor and draws them from
// the group, every one inside the corridor's width. The member types' models
// are specials of a small loaded scene, so each member's draw goes through
// the type's model into the render core's material lists, where its recorded
// matrix is read back.
#include "game/actions/SwarmManager.h"
#include "game/actions/SwarmLevelPathsTestSupport_test.h"
#include "game/actions/SwarmMemberDrawsTestSupport_test.h"

#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenedlistset.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryparse.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr float kLength = 20.0f, kHalfWidth = 1.5f;

// A corridor from the origin straight down -z, 3 units wide.
class Corridor : public SwarmSpline {
public:
    const char* Name() const override { return "column"; }
    int32_t PointCount() const override { return 2; }
    void PointMatrix(int32_t i, float* m) const override
    {
        const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, i == 0 ? 0.0f : -kLength, 1};
        std::memcpy(m, rows, sizeof rows);
    }
    float PointWidth(int32_t) const override { return kHalfWidth; }
};
Corridor gCorridor;

TEST(SwarmCorridorEndToEnd, TheLevelsManagerMarchesAColumnDownItsCorridorAndDrawsItFromTheGroup)
{
    ry::test::FrameworkGlobalsKept kept;
    const VadadazServices savedServices = gVadadazServices;
    const auto savedFloor = gSwarmSampleFloor;
    static int floorSamples = 0;
    floorSamples = 0;
    gSwarmSampleFloor = [](SwarmGrid* grid, float) { floorSamples += grid ? 1 : 0; };
    GameFramework framework;
    gGameFramework = &framework;
    gLevelContainerManager = &framework.levelContainers;
    LevelContainer* level = LevelContainer_Create("Level", nullptr);

    std::string text = "VadadazManager MarchTest\n";
    RyParser* p = RyParOpenMem("level", text.data(), static_cast<uint32_t>(text.size()));
    RyParNextLine(p);
    char word[64];
    RyParReadWord(p, word, sizeof word);
    VadadazManager_LevelKeyword(p, nullptr);
    RyParClose(p);
    ASSERT_NE(gLevelSwarm.settings, nullptr);
    ASSERT_EQ(gLevelSwarm.settings->marchTest, 1);

    // The level's scene: one march object naming the spider type, its pack
    // definition "column" and a walk step of 0.5.
    swarm_test::SwarmLevelPaths paths;
    static const RySceneSpline* march;
    march = paths.Add("KMarchSPD[column]@2", {{0, 0, 0}, {0, 0, -kLength}});
    gVadadazServices.objectSpline = [](void* o) -> const SwarmSpline* { return o == march ? &gCorridor : nullptr; };
    // The member types' models, drawn into the render core's lists.
    swarmtest::MemberDraws draws;
    ASSERT_TRUE(draws.Load({"Spider"})) << rySceneLoadError;
    // The camera 30 units above the corridor's middle, looking straight
    // down: the models' own view test passes every member in the corridor.
    draws.Camera(0.0f, -kLength / 2, 30.0f);
    gVadadazServices.findAnimation = swarmtest::MemberDraws::Found;

    cVadadazManager* m = VadadazManager_Create(level);
    ASSERT_NE(m, nullptr);
    LevelContainer::SetThingsBit1(level, 1);
    ThingLevelData loaded;
    loaded.levelContainer = level;
    FrameworkListenerList_Dispatch(&framework.listeners, kEventLevelWorldLoaded, &loaded);
    ASSERT_EQ(m->Types()[8].loaded, 1);

    ThingProcessData data;
    data.frameTime = 1.0f / 60.0f;
    framework.ProcessThings(&data); // the march controller finds the object
    ASSERT_NE(m->marchController, nullptr);
    ASSERT_EQ(m->marchController->count, 1);
    ASSERT_EQ(m->groupCount, 1);
    VadadazGroup* group = m->groups;
    EXPECT_STREQ(group->definition->name, "column");
    EXPECT_FLOAT_EQ(group->definition->step, 0.5f);
    EXPECT_EQ(group->definition->poolSize, 50); // 20 / 0.5 x 1.0 + 10
    // The swarm set-up made the group's record: grid, directions, corridor.
    ASSERT_NE(group->swarm.path, nullptr);
    ASSERT_EQ(group->swarm.path->count, 1);
    EXPECT_EQ(group->swarm.path->head->heading, 32768);
    EXPECT_EQ(group->swarm.owner, static_cast<SwarmOwner*>(m));
    EXPECT_EQ(group->swarm.drawMembers, 1);
    ASSERT_NE(group->swarm.grid, nullptr);
    EXPECT_EQ(floorSamples, 1);
    EXPECT_LE(group->swarm.grid->origin[2], -kLength);

    framework.ProcessThings(&data); // enabled, built and filled along the path
    ASSERT_EQ(m->packCount, 1);
    SwarmPack* pack = m->packHead;
    EXPECT_EQ(pack->memberSystem, group);
    EXPECT_STREQ(pack->name, "column");
    const int32_t count = VadadazPack_MemberCount(pack);
    EXPECT_EQ(count, 40) << "one every half unit from the start of 20";
    ASSERT_EQ(group->swarm.memberCount, count);
    for (KrawlyBigBugDovanTest* k = pack->members; k; k = k->nextInPack) {
        EXPECT_EQ(k->behaviour, kVadadazFollowPath);
        EXPECT_EQ(k->type, &m->Types()[8]);
        EXPECT_FLOAT_EQ(k->speeds[0], group->definition->speeds[0]);
    }

    // The group draws its members in the order of its member array.
    const auto member = [&](int32_t i) {
        return reinterpret_cast<const KrawlyBigBugDovanTest*>(static_cast<const char*>(group->swarm.members) +
                                                              static_cast<size_t>(i) * group->swarm.memberStride);
    };
    std::map<const KrawlyBigBugDovanTest*, float> last, travelled;
    int wraps = 0;
    ThingRenderData render;
    const float step = group->definition->speeds[0] + 1e-3f;
    std::vector<swarmtest::DrawnMember> drawn;
    for (int frame = 0; frame < 900; ++frame) {
        framework.ProcessThings(&data);
        drawn = draws.Render(m, &render);
        ASSERT_EQ(static_cast<int32_t>(drawn.size()), count)
            << "every member's draw reached the render core, frame " << frame;
        for (int32_t i = 0; i < count; ++i) {
            const std::array<float, 3>& at = drawn[size_t(i)].at;
            const KrawlyBigBugDovanTest* k = member(i);
            ASSERT_FLOAT_EQ(at[0], k->position[0]) << "drawn where it stands, frame " << frame;
            ASSERT_FLOAT_EQ(at[2], k->position[2]) << "frame " << frame;
            ASSERT_LE(std::fabs(at[0]), kHalfWidth + 1e-3f) << "frame " << frame;
            // Along it, a member may take one step past its last target
            // before it turns to the next.
            ASSERT_LE(at[2], step);
            ASSERT_GE(at[2], -kLength - step);
            auto seen = last.find(k);
            if (seen != last.end()) {
                const float moved = seen->second - at[2];
                if (moved < -5.0f)
                    ++wraps; // back at the corridor's start
                else
                    travelled[k] += moved;
            }
            last[k] = at[2];
        }
    }
    // Every member walked down the corridor, facing the way it walks.
    for (const auto& [member, distance] : travelled)
        EXPECT_GT(distance, 10.0f) << "member " << member;
    EXPECT_GT(wraps, 0) << "members at the corridor's end walk it again from its start";
    int facing = 0;
    for (const swarmtest::DrawnMember& d : drawn)
        facing += d.forward[2] < -0.9f ? 1 : 0;
    EXPECT_GT(facing, count * 3 / 4);

    // With the camera turned away, the models' view test keeps every member
    // out of the render core's lists.
    draws.Camera(0.0f, -kLength / 2, 30.0f, false);
    EXPECT_TRUE(draws.Render(m, &render).empty());

    // A paused render draws nothing, even in view; the manager takes its
    // groups with it.
    draws.Camera(0.0f, -kLength / 2, 30.0f);
    ASSERT_EQ(static_cast<int32_t>(draws.Render(m, &render).size()), count);
    render.paused = 1;
    EXPECT_TRUE(draws.Render(m, &render).empty());
    delete m;
    delete level;
    gVadadazServices = savedServices;
    gSwarmSampleFloor = savedFloor;
    VadadazSwarm_ClearSettings();
}

} // namespace
