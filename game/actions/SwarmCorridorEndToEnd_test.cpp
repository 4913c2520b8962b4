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

struct Drawn {
    const KrawlyBigBugDovanTest* member;
    float m[16];
};
std::vector<Drawn>* gDrawn = nullptr;

// The member types' models: a scene holding one box mesh, drawn by one
// special per type name, as a level's character scene names its models.
struct MemberScene {
    RyGScene* scene = nullptr;
    std::map<std::string, RyHSpecial> models;

    static std::string Bytes(const std::vector<std::string>& typeNames)
    {
        ry::test::SceneGeometry g;
        const float centre[3] = {0.0f, 0.25f, 0.0f}, half[3] = {0.2f, 0.25f, 0.3f};
        g.meshes.push_back(ry::test::BoxMesh(centre, half, 0xFF603020u));
        g.materials = {0};
        g.materialCount = 1;
        ry::test::SceneFile f;
        g.Apply(f, {});
        // Every special draws the mesh's level (the writer's default keeps
        // specials on an empty one).
        ry::test::SceneNames names;
        std::vector<ry::test::SceneSpecial> specials;
        for (const std::string& n : typeNames) {
            ry::test::SceneSpecial sp;
            sp.name = names.Add(n);
            std::memcpy(sp.halfExtent, half, sizeof half);
            specials.push_back(sp);
        }
        f.names = names.Chunk();
        using ry::test::DisplayCommand;
        const std::vector<DisplayCommand> commands = {
            {ry::test::kDisplayMaterial, 0}, {ry::test::kDisplayMatrix, 0}, {ry::test::kDisplayMesh, 0}};
        ry::test::DisplayLevel level;
        level.materials = {0};
        level.items = {2};
        f.display = ry::test::DisplayChunk(commands, {level}, specials, {ry::test::PackedIdentity()});
        return f.Bytes();
    }
    bool Load(const std::vector<std::string>& typeNames)
    {
        bytes_ = Bytes(typeNames);
        scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes_.data(), static_cast<uint32_t>(bytes_.size()), 0));
        if (!scene)
            return false;
        for (const std::string& n : typeNames) {
            RyHSpecial h{};
            if (!RySpecialFind(scene, &h, n.c_str()))
                return false;
            models[n] = h;
        }
        return true;
    }
    ~MemberScene()
    {
        if (scene)
            RySceneDestroy(scene);
    }
    std::string bytes_;
};
MemberScene* gMemberScene = nullptr;

bool AllAnimations(const char* object, const char* anim, VadadazFoundAnim* out)
{
    auto model = gMemberScene->models.find(object);
    if (model == gMemberScene->models.end())
        return false;
    out->model = &model->second;
    out->frameCount = 10.0f;
    out->animationId = static_cast<int32_t>(std::strlen(anim));
    return true;
}

// The world matrices the render core recorded for the draws of one
// material since its set was last emptied (its blocks are transposed).
std::vector<std::array<float, 3>> RecordedPlaces(const RYMTL* material, std::vector<std::array<float, 3>>* forward)
{
    std::vector<std::array<float, 3>> out;
    if (!material || !material->dlistRecord)
        return out;
    for (const RyDListCmd& c : ry::test::Commands(material->dlistRecord->dyn_list)) {
        if (c.opcode != RY_DL_MATRIX)
            continue;
        const float* b = RyDListOperandPtr<const float>(c.operand);
        out.push_back({b[3], b[7], b[11]});
        forward->push_back({b[2], b[6], b[10]});
    }
    return out;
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
    swarm_test::SwarmLevelPaths paths;
    static const RySceneSpline* march;
    march = paths.Add("KMarchSPD[column]@2", {{0, 0, 0}, {0, 0, -kLength}});
    gVadadazServices.objectSpline = [](void* o) -> const SwarmSpline* { return o == march ? &gCorridor : nullptr; };
    // The member types' models, and the render core taking the draws into
    // the models' material lists, with frame command memory for the matrix
    // records.
    ry::test::FrameMemory memory;
    MemberScene models;
    ASSERT_TRUE(models.Load({"Spider"})) << rySceneLoadError;
    gMemberScene = &models;
    RYDLISTSET* memberLists = RySceneDListSetOf(models.scene);
    ASSERT_NE(memberLists, nullptr);
    ASSERT_EQ(memberLists->materialCount, 1);
    RYMTL* memberMaterial = memberLists->materials[0];
    ASSERT_NE(memberMaterial->dlistRecord, nullptr);
    // The render core's submission and render state, view, capture node and
    // camera are put back however the test ends.
    struct SubmitKept {
        RyRndrSubmitState submit = ryRndrSubmit;
        RyRenderState state = ryRenderState;
        int32_t view = ryCurrentView;
        RyDListPrivateNode* capture = ryDListPrivateCurrent;
        RYCAMERA camera = ryFrameState.currentCamera;
        ~SubmitKept()
        {
            ryRndrSubmit = submit;
            ryRenderState = state;
            ryCurrentView = view;
            ryDListPrivateCurrent = capture;
            ryFrameState.currentCamera = camera;
            gMemberScene = nullptr;
        }
    } submitKept;
    ryRndrSubmit = RyRndrSubmitState{};
    ryCurrentView = 0;
    // The camera 30 units above the corridor's middle, looking straight
    // down: the models' own view test passes every member in the corridor.
    RYCAMERA camera{};
    const float above[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 30, -kLength / 2, 1};
    std::memcpy(camera.world, above, sizeof above);
    camera.fov = 1.0f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.5f;
    camera.farDist = 200.0f;
    RyCameraSet(&ryFrameState, &camera, 0);
    ryDListPrivateCurrent = nullptr;
    gVadadazServices.findAnimation = AllAnimations;
    // The members' draws are noted on their way to the default draw (the
    // type's model), which records them in the render core.
    static void (*defaultDraw)(const KrawlyBigBugDovanTest*, const float*) = nullptr;
    defaultDraw = savedServices.drawMember;
    ASSERT_NE(defaultDraw, nullptr);
    gVadadazServices.drawMember = [](const KrawlyBigBugDovanTest* m, const float* mx) {
        Drawn d{m, {}};
        std::memcpy(d.m, mx, sizeof d.m);
        gDrawn->push_back(d);
        defaultDraw(m, mx);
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
    std::vector<std::array<float, 3>> places, forward;
    auto renderFrame = [&] {
        drawn.clear();
        // A fresh frame for the render core: its command memory handed out
        // again and the models' lists emptied.
        memory.cursor = memory.base;
        RyRenderStateEmitReset();
        RyDListResetSet(memberLists, true);
        m->Render(&render, nullptr, 0);
        forward.clear();
        places = RecordedPlaces(memberMaterial, &forward);
    };
    for (int frame = 0; frame < 900; ++frame) {
        framework.ProcessThings(&data);
        renderFrame();
        ASSERT_EQ(static_cast<int32_t>(drawn.size()), count) << "frame " << frame;
        ASSERT_EQ(places.size(), drawn.size()) << "every member's draw reached the render core, frame " << frame;
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Drawn& d = drawn[i];
            const std::array<float, 3>& at = places[i];
            ASSERT_FLOAT_EQ(at[0], d.m[12]) << "frame " << frame;
            ASSERT_FLOAT_EQ(at[2], d.m[14]) << "frame " << frame;
            ASSERT_LE(std::fabs(at[0]), kHalfWidth + 1e-3f) << "frame " << frame;
            // Along it, a member may take one step past its last target
            // before it turns to the next.
            ASSERT_LE(at[2], step);
            ASSERT_GE(at[2], -kLength - step);
            auto seen = last.find(d.member);
            if (seen != last.end()) {
                const float moved = seen->second - at[2];
                if (moved < -5.0f)
                    ++wraps; // back at the corridor's start
                else
                    travelled[d.member] += moved;
            }
            last[d.member] = at[2];
        }
    }
    // Every member walked down the corridor, facing the way it walks.
    for (const auto& [member, distance] : travelled)
        EXPECT_GT(distance, 10.0f) << "member " << member;
    EXPECT_GT(wraps, 0) << "members at the corridor's end walk it again from its start";
    int facing = 0, recordedFacing = 0;
    for (const Drawn& d : drawn)
        facing += d.m[10] < -0.9f ? 1 : 0;
    for (const std::array<float, 3>& f : forward)
        recordedFacing += f[2] < -0.9f ? 1 : 0;
    EXPECT_GT(facing, count * 3 / 4);
    EXPECT_EQ(recordedFacing, facing);

    // With the camera turned away, every member is still drawn, but the
    // models' view test keeps them all out of the render core's lists.
    const float away[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 30, -kLength / 2, 1};
    std::memcpy(camera.world, away, sizeof away);
    RyCameraSet(&ryFrameState, &camera, 0);
    renderFrame();
    EXPECT_EQ(static_cast<int32_t>(drawn.size()), count);
    EXPECT_TRUE(places.empty());

    // A paused render draws nothing; the manager takes its groups with it.
    render.paused = 1;
    renderFrame();
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(places.empty());
    delete m;
    delete level;
    gDrawn = nullptr;
    gVadadazServices = savedServices;
    gSwarmSampleFloor = savedFloor;
    VadadazSwarm_ClearSettings();
}

} // namespace
