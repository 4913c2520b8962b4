// A marching column from the level's settings line to drawing: the level's
// swarm manager finds a "KMarch" object, makes its definition and member
// group through the swarm set-up (grid, direction table and the corridor of
// the object's two-point spline), fills its pack along the corridor and, in
// the frame loop, walks the members down the corridor and draws them from
// the group, every one inside the corridor's width.
#include "game/actions/SwarmManager.h"

#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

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
int gMarchObject = 0;

struct Drawn {
    const KrawlyBigBugDovanTest* member;
    float m[16];
};
std::vector<Drawn>* gDrawn = nullptr;

bool AllAnimations(const char*, const char* anim, VadadazFoundAnim* out)
{
    out->frameCount = 10.0f;
    out->animationId = static_cast<int32_t>(std::strlen(anim));
    return true;
}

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
    gVadadazServices.listSceneObjects = [](const char* prefix, void** out, int32_t max) {
        if (std::strcmp(prefix, "KMarch") != 0 || max < 1)
            return 0;
        out[0] = &gMarchObject;
        return 1;
    };
    gVadadazServices.sceneObjectName = [](void*) { return "KMarchSPD[column]@2"; };
    gVadadazServices.objectSpline = [](void* o) -> const SwarmSpline* { return o == &gMarchObject ? &gCorridor : nullptr; };
    gVadadazServices.findAnimation = AllAnimations;
    gVadadazServices.drawMember = [](const KrawlyBigBugDovanTest* m, const float* mx) {
        Drawn d{m, {}};
        std::memcpy(d.m, mx, sizeof d.m);
        gDrawn->push_back(d);
    };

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

    std::vector<Drawn> drawn;
    gDrawn = &drawn;
    std::map<const KrawlyBigBugDovanTest*, float> last, travelled;
    int wraps = 0;
    ThingRenderData render;
    const float step = group->definition->speeds[0] + 1e-3f;
    for (int frame = 0; frame < 900; ++frame) {
        framework.ProcessThings(&data);
        drawn.clear();
        m->Render(&render, nullptr, 0);
        ASSERT_EQ(static_cast<int32_t>(drawn.size()), count) << "frame " << frame;
        for (const Drawn& d : drawn) {
            ASSERT_LE(std::fabs(d.m[12]), kHalfWidth + 1e-3f) << "frame " << frame;
            // Along it, a member may take one step past its last target
            // before it turns to the next.
            ASSERT_LE(d.m[14], step);
            ASSERT_GE(d.m[14], -kLength - step);
            auto seen = last.find(d.member);
            if (seen != last.end()) {
                const float moved = seen->second - d.m[14];
                if (moved < -5.0f)
                    ++wraps; // back at the corridor's start
                else
                    travelled[d.member] += moved;
            }
            last[d.member] = d.m[14];
        }
    }
    // Every member walked down the corridor, facing the way it walks.
    for (const auto& [member, distance] : travelled)
        EXPECT_GT(distance, 10.0f) << "member " << member;
    EXPECT_GT(wraps, 0) << "members at the corridor's end walk it again from its start";
    int facing = 0;
    for (const Drawn& d : drawn)
        facing += d.m[10] < -0.9f ? 1 : 0;
    EXPECT_GT(facing, count * 3 / 4);

    // A paused render draws nothing; the manager takes its groups with it.
    render.paused = 1;
    drawn.clear();
    m->Render(&render, nullptr, 0);
    EXPECT_TRUE(drawn.empty());
    delete m;
    delete level;
    gDrawn = nullptr;
    gVadadazServices = savedServices;
    gSwarmSampleFloor = savedFloor;
    VadadazSwarm_ClearSettings();
}

} // namespace
