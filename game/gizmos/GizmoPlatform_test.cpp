#include "game/gizmos/GizmoPlatform.h"

#include "game/gizmos/BuilderPieceTestSupport_test.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoAngles.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/levels/LevelContainer.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kPlatformTypes[] = {{RegisterTestA, nullptr}, {Platform_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypePlatform = 1;

// The level's scene holds the piece models, drawn through the engine as
// pieces in the piece table's order; its special system holds the top model,
// each platform's top an instance of it.
class PlatformTypeTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kPlatformTypes; }
    void SetUp() override
    {
        savedId_ = GizmoPlatform_TypeId;
        keptFlags2_ = levelRecord.flags2;
        levelRecord.flags2 |= 1u; // the scene's names are plain
        MakePieces(-1);
        GizmoFixture::SetUp();
        topModel_ = specials_.Add("platformtop");
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        levelRecord.flags2 = keptFlags2_;
        world.levelScene = nullptr;
        GizmoPlatform_TypeId = savedId_;
    }
    // The scene's piece models, all but the missing row (found under no name of the table).
    void MakePieces(int32_t missing)
    {
        scene_.reset();
        scene_.emplace();
        for (int32_t i = 0; i < kPlatformPieces; ++i)
            scene_->Piece(nullptr, i == missing ? "absent" : kPlatformPieceTable[i].modelName);
        world.levelScene = scene_->Scene();
    }
    GizmoPlatformManager* Platforms() { return static_cast<GizmoPlatformManager*>(GizmoSys_GetManager(sys, kTypePlatform)); }
    GizmoPlatform* Make(uint8_t height, float y = 0.0f)
    {
        const float at[3] = {1.0f, y, 2.0f};
        auto* g = static_cast<GizmoPlatform*>(GizmoManager::CreateGizmo(Platforms(), &world, at, 0, 0));
        g->height = height;
        return g;
    }
    // Names and heights in steps of the pieces drawn since the last call.
    std::vector<std::pair<std::string, int>> Steps()
    {
        std::vector<std::pair<std::string, int>> out;
        for (const LitDraw& d : scene_->Draws()) {
            EXPECT_GE(d.opacity, 1.0f);
            out.push_back({kPlatformPieceTable[d.piece].modelName,
                           static_cast<int>(std::lround((d.at[1] - base) / kPlatformStep))});
        }
        scene_->Clear();
        return out;
    }
    // The top instances made of the level's top model.
    std::vector<KuboSpecial*> Tops()
    {
        std::vector<KuboSpecial*> out;
        for (KuboSpecial* s = specials_.system()->specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s))
            if (s->templateSpecial == topModel_)
                out.push_back(s);
        return out;
    }
    static bool Shown(KuboSpecial* top) { return top->object->IsVisible() != 0; }

    float base = 0.0f;
    LevelSpecials specials_{world};
    std::optional<LitDrawScene> scene_;
    KuboSpecial* topModel_ = nullptr;

private:
    int32_t savedId_ = -1;
    uint32_t keptFlags2_ = 0;
};

using Pieces = std::vector<std::pair<std::string, int>>;

TEST_F(PlatformTypeTest, ColumnsStackTheLargestPiecesFirst)
{
    EXPECT_EQ(GizmoPlatform_TypeId, kTypePlatform);
    GizmoPlatform* g = Make(13, 3.0f);
    base = 3.0f;
    Platforms()->Draw(&world, 0.0f);
    EXPECT_EQ(Steps(), (Pieces{{"platform8", 13}, {"platform4", 5}, {"platform1", 1}}));

    scene_->Clear();
    g->height = 16;
    Platforms()->Draw(&world, 0.0f);
    EXPECT_EQ(Steps(), (Pieces{{"platform8", 16}, {"platform8", 8}}));

    scene_->Clear();
    g->height = 0;
    Platforms()->Draw(&world, 0.0f);
    EXPECT_TRUE(Steps().empty());

    // A placement draw adds the top at the column's height; an override replaces the height.
    scene_->Clear();
    GizmoPlatformManager_DrawPlatform(Platforms(), g, g->position, 0, 0, 0, 1.0f, true, 3.5f);
    EXPECT_EQ(Steps(), (Pieces{{"platformtop", 3}, {"platform2", 3}, {"platform1", 1}}));

    // Hidden platforms draw nothing.
    scene_->Clear();
    g->height = 4;
    g->SetVisible(0);
    Platforms()->Draw(&world, 0.0f);
    EXPECT_TRUE(Steps().empty());
}

TEST_F(PlatformTypeTest, AMissingPieceLeavesAGapWithTheSameOffsets)
{
    GizmoSys_Destroy(sys);
    MakePieces(3); // "platform4"
    sys = CreateGizmoSys(&world, &cursor, &end);
    Make(13);
    Platforms()->Draw(&world, 0.0f);
    EXPECT_EQ(Steps(), (Pieces{{"platform8", 13}, {"platform1", 1}}));
}

TEST_F(PlatformTypeTest, HeightPropertyStepsAndOutput)
{
    GizmoPlatform* g = Make(16);
    EXPECT_FALSE(g->StepProperty(0, 1.0f));
    EXPECT_EQ(g->height, 16);
    g->height = 1;
    EXPECT_FALSE(g->StepProperty(0, -1.0f));
    EXPECT_EQ(g->height, 1);
    g->height = 0;
    EXPECT_TRUE(g->StepProperty(0, 1.0f));
    EXPECT_EQ(g->height, 1);
    EXPECT_FALSE(g->StepProperty(1, 1.0f));
    g->SetProperty(0, 20.7f);
    EXPECT_EQ(g->height, 20);
    EXPECT_EQ(g->GetProperty(0), 20.0f);
    EXPECT_EQ(g->GetProperty(1), 0.0f);
    EXPECT_STREQ(g->GetPropertyName(0), "Height");
    EXPECT_STREQ(g->GetPropertyName(1), "");
    float at[3];
    ASSERT_TRUE(g->GetPropertyPosition(0, at));
    EXPECT_FLOAT_EQ(at[1], 20 * kPlatformStep);
    EXPECT_FALSE(g->GetPropertyPosition(0, nullptr));

    EXPECT_STREQ(g->GetOutputName(0), "Active");
    EXPECT_EQ(g->GetOutputName(1), nullptr);
    EXPECT_EQ(g->GetOutput(0, 0), 1u);
    g->SetVisible(0);
    EXPECT_EQ(g->GetOutput(0, 0), 0u); // active but hidden
    ASSERT_EQ(Tops().size(), 1u);
    EXPECT_FALSE(Shown(Tops()[0]));
}

TEST_F(PlatformTypeTest, TopSpecialIsClonedHiddenPlacedAndReleased)
{
    GizmoPlatform* g = Make(10);
    ASSERT_EQ(Tops().size(), 1u);
    KuboSpecial* const top = Tops()[0];
    EXPECT_EQ(g->GetSpecial(), top);
    EXPECT_FALSE(Shown(top));
    g->Reset(&world);
    EXPECT_TRUE(Shown(top));
    EXPECT_FLOAT_EQ(top->GetMatrix()[13], 10 * kPlatformStep);
    EXPECT_FLOAT_EQ(top->GetMatrix()[12], 1.0f);
    g->height = 2;
    Platforms()->PostUpdate(&world, 0.0f);
    EXPECT_FLOAT_EQ(top->GetMatrix()[13], 2 * kPlatformStep);
    EXPECT_FALSE(top->flags & kSpecialSaveMatrix);
    Platforms()->LevelStarted(0);
    EXPECT_TRUE(top->flags & kSpecialSaveMatrix);

    GizmoPlatform* copy = static_cast<GizmoPlatform*>(Platforms()->CloneGizmo(&world, g, g->position, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->height, 2);
    EXPECT_EQ(Platforms()->CloneGizmo(&world, nullptr, nullptr, 0, 0, 0, 0), nullptr);

    ASSERT_EQ(Tops().size(), 2u) << "the copy has a top of its own";
    GizmoManager::DeleteGizmo(Platforms(), g, 0);
    EXPECT_EQ(Tops(), (std::vector<KuboSpecial*>{copy->GetSpecial()})) << "the deleted platform's top is released";
}

TEST_F(PlatformTypeTest, ProgressKeepsActiveAndVisibleBits)
{
    EXPECT_EQ(Platforms()->CreateProgress(&world), nullptr);
    GizmoPlatform* a = Make(1);
    GizmoPlatform* b = Make(2);
    GizmoProgress* progress = Platforms()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    GizmoPlatform_SetProgressDefaults(&world, progress);
    EXPECT_EQ(progress->items[1]->GetBit(1), 1);
    b->SetVisible(0);
    a->SetActive(0);
    Platforms()->SaveProgress(&world, progress);
    a->SetActive(1);
    b->SetVisible(1);
    Platforms()->LoadProgress(&world, progress);
    EXPECT_EQ(a->flags & kGizmoActive, 0u);
    EXPECT_NE(a->flags & kGizmoVisible, 0u);
    EXPECT_EQ(b->flags & kGizmoVisible, 0u); // saved hidden, back hidden
    scene_->Clear();
    Platforms()->Draw(&world, 0.0f);
    EXPECT_EQ(Steps(), (Pieces{{"platform1", 1}}));
    // Without a record every platform is only reset.
    Platforms()->LoadProgress(&world, nullptr);
    EXPECT_NE(b->flags & kGizmoVisible, 0u);
    delete progress;
}

TEST_F(PlatformTypeTest, DrawAtShowsTheTopAndTheOverriddenColumn)
{
    GizmoPlatform* g = Make(13);
    const float at[3] = {0.0f, 2.0f, 0.0f};
    base = 2.0f;
    EXPECT_EQ(GizmoPlatformManager_DrawAt(g, at, 0, 0, 0, 1.0f, 5.0f), 1u);
    EXPECT_EQ(Steps(), (Pieces{{"platformtop", 5}, {"platform4", 5}, {"platform1", 1}}));
    scene_->Clear();
    GizmoPlatformManager_DrawAt(g, at, 0, 0, 0, 1.0f, 0.0f); // no override: its own height
    EXPECT_EQ(Steps().front(), (std::pair<std::string, int>{"platformtop", 13}));
}

// A builder-placed platform's top rides a dynamic cell of the level's graph,
// which joins the platforms' node group on the graph's second event; a
// platform placed by hand joins nothing.
TEST_F(PlatformTypeTest, BuilderPlacedPlatformsJoinTheAiGraph)
{
    GizmoPlatform* placed = Make(4);
    GizmoPlatform* loose = Make(2);
    PlacedPieces pieces;
    pieces.Place(placed, "Platform_ob");
    LevelContainer* level = LevelContainer_Create("Level", nullptr);
    AIManager* ai = AIManager_Attach(level);
    ai->graphs.Append(new ConvexGraph);
    // The tops are rigid objects, as the level's platform model is.
    EdCreationContext context{1, 0, 0};
    std::unique_ptr<RigidObject> objects[2];
    std::unique_ptr<KuboSpecial> tops[2];
    KuboSpecial* own[2] = {placed->special, loose->special};
    for (int i = 0; i < 2; ++i) {
        objects[i] = std::make_unique<RigidObject>(&context, RyHSpecial{}, 0);
        objects[i]->body = new RigidBody(MOTION_FIXED);
        objects[i]->body->SetGeom(new BoxGeom(KineVec(0.4f, 0.05f, 0.4f)));
        tops[i] = std::make_unique<KuboSpecial>(objects[i].get());
    }
    placed->special = tops[0].get();
    loose->special = tops[1].get();
    placed->special->object->SetStateBit(kSceneObjectKept, true);

    const uint32_t graph = GizmoAIGraph_Begin(ai);
    Platforms()->OnGraphBuilt(graph);
    EXPECT_EQ(AIManager_FindNodeGroup(ai, "GenericPlatformNodeGroup"), nullptr) << "joined on the second event";
    Platforms()->OnGraphEvent103(graph);
    const NodeGroup* group = AIManager_FindNodeGroup(ai, "GenericPlatformNodeGroup");
    ASSERT_NE(group, nullptr);
    ConvexNode* node = ConvexGraph_GetDynamicNodeForObject(ai, objects[0].get());
    EXPECT_EQ(group->nodes, (std::vector<ConvexNode*>{node}));
    EXPECT_FALSE(placed->special->object->drawn.zoneWord & kSceneObjectKept) << "its top's kept bit is cleared first";

    placed->special = own[0];
    loose->special = own[1];
    AIManager_Detach(level);
    delete level;
}

class PlatformTypeFileTest : public PlatformTypeTest {
protected:
    GizmoPlatform* Read(int32_t version, const Giz& records, int32_t count = 1)
    {
        Giz section;
        section.i32(version).i32(count).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("Platform", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoPlatform*>(Platforms()->gizmos.Last());
    }
};

TEST_F(PlatformTypeFileTest, SectionVersions)
{
    // Versions 0 and 1: a fixed 16-byte name and the position, no common record.
    Giz v1;
    for (int i = 0; i < 2; ++i) {
        std::string name = i == 0 ? "first" : "a_name_too_long_x";
        name.resize(16, '\0');
        v1.raw(name.data(), 16).vec(4.0f, 5.0f, 6.0f).u16(0x4000).u8(static_cast<uint8_t>(7 + i));
    }
    GizmoPlatform* g = Read(1, v1, 2);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "a_name_too_long"); // cut to its field
    EXPECT_EQ(g->height, 8);
    GizmoPlatform* first = static_cast<GizmoPlatform*>(Platforms()->gizmos.First());
    EXPECT_STREQ(first->name, "first");
    EXPECT_EQ(first->position[1], 5.0f);
    EXPECT_EQ(first->angleY, 0x4000);
    EXPECT_EQ(first->height, 7);
    EXPECT_EQ(sys->errorText[0], 0);

    // Version 4: angle and height, then the common record.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v4;
    v4.u16(0x100).u8(12).str("tall").vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
    g = Read(4, v4);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "tall");
    EXPECT_EQ(g->height, 12);
    EXPECT_EQ(g->position[2], 3.0f);

    // A cut section ends the read cleanly.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz cut;
    cut.u16(1);
    Read(4, cut, 3);
    int32_t n = 0;
    for (GizmoBase* it = Platforms()->gizmos.First(); it; it = CSListHeader<GizmoBase>::Next(it))
        ++n;
    EXPECT_LE(n, 1);
}
} // namespace

TEST(GizmoAngles, IdentityGivesZeros)
{
    float m[16];
    RyMtxSetIdentity(m);
    uint16_t x = 1, y = 1, z = 1;
    Gizmo_AnglesFromMatrix(m, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
}

namespace {
// The angle back equals the one given or is one unit nearer 0.
bool NearAngle(uint16_t got, int32_t want)
{
    const int32_t w = static_cast<int16_t>(static_cast<uint16_t>(want));
    const int32_t g = static_cast<int16_t>(got);
    return g == w || (w > 0 && g == w - 1) || (w < 0 && g == w + 1);
}
} // namespace

TEST(GizmoAngles, MatricesFromAnglesGiveTheirAnglesBack)
{
    const int32_t table[][3] = {
        {0, 0, 0},        {1000, 2000, 3000},  {-8000, 12000, -4000}, {16383, -30000, 100},
        {-16000, 5, -20000}, {4096, -16384, 16384}, {12345, 32000, -32000}, {-300, -7, 9000},
    };
    for (const auto& t : table) {
        float m[16];
        Gizmo_MatrixFromAngles(m, static_cast<uint16_t>(t[0]), static_cast<uint16_t>(t[1]), static_cast<uint16_t>(t[2]));
        uint16_t x, y, z;
        Gizmo_AnglesFromMatrix(m, &x, &y, &z);
        EXPECT_TRUE(NearAngle(x, t[0])) << t[0] << " got " << static_cast<int16_t>(x);
        EXPECT_TRUE(NearAngle(y, t[1])) << t[1] << " got " << static_cast<int16_t>(y);
        EXPECT_TRUE(NearAngle(z, t[2])) << t[2] << " got " << static_cast<int16_t>(z);
    }
}

TEST(GizmoAngles, PitchBeyondAQuarterTurnComesBackMirrored)
{
    const int32_t x = 20000, y = 3000, z = 1000;
    float m[16];
    Gizmo_MatrixFromAngles(m, x, y, z);
    uint16_t gx, gy, gz;
    Gizmo_AnglesFromMatrix(m, &gx, &gy, &gz);
    EXPECT_TRUE(NearAngle(gx, 32768 - x));
    EXPECT_TRUE(NearAngle(gy, y + 32768));
    EXPECT_TRUE(NearAngle(gz, z + 32768));
}
