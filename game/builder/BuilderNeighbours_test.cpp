// The builder's calls into the gizmo types, on real obstacle and socket gizmos.

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderUndo.h"
#include "game/hud/WorldText.h"
#include "game/builder/BuilderSteps.h"
#include "game/levels/LevelSets.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderSurface.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/specials/KuboSpecial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr GizmoTypeTableRow kTypes[] = {{gizmo_test::RegisterTestA, nullptr},
                                        {GizObstacle_Register, nullptr},
                                        {GizmoSocket_Register, nullptr},
                                        {nullptr, nullptr}};
constexpr int32_t kTypeThing = 0, kTypeObstacle = 1, kTypeSocket = 2;

class NeighboursFixture : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedObstacle_ = gGizmoObstacle;
        savedObstacleType_ = GizmoObstacle_TypeId;
        savedSocketType_ = gGizmoSocketType;
        savedMode_ = gBuilderMode;
        savedWorld_ = gCurrentWorld;
        gGizmoObstacle = GizmoObstacleHooks{};
        GizmoFixture::SetUp();
        gCurrentWorld = &world;
    }
    void TearDown() override
    {
        delete world.flow;
        world.flow = nullptr;
        GizmoFixture::TearDown();
        gGizmoObstacle = savedObstacle_;
        GizmoObstacle_TypeId = savedObstacleType_;
        gGizmoSocketType = savedSocketType_;
        gBuilderMode = savedMode_;
        gCurrentWorld = savedWorld_;
    }
    template <typename T> T* Make(int32_t type, const char* name)
    {
        auto* g = dynamic_cast<T*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, nullptr, 0, 0));
        if (g)
            std::snprintf(g->name, sizeof g->name, "%s", name);
        return g;
    }
    GizmoObstacle* Surface(const char* name, float height, uint8_t fillKind)
    {
        GizmoObstacle* o = Make<GizmoObstacle>(kTypeObstacle, name);
        o->kind = 9;
        o->fillKind = fillKind;
        o->position[1] = height;
        return o;
    }

private:
    GizmoObstacleHooks savedObstacle_{};
    int32_t savedObstacleType_ = -1;
    int32_t savedSocketType_ = -1;
    int32_t savedMode_ = 0;
    WorldInfo* savedWorld_ = nullptr;
};

// While editing, the placed surface pieces raise the surface to the highest
// of them and name its kind (fill kind + 1); a piece's palette template and
// other obstacle kinds ask for nothing.
TEST_F(NeighboursFixture, SurfacePiecesRequestTheHighestSurface)
{
    gBuilderMode = 1;
    Surface("water", 1.0f, 1);
    Surface("lava", 2.0f, 3);
    GizmoObstacle* palette = Surface("mud", 5.0f, 2);
    BuilderPiece piece{};
    piece.templateGizmo = palette;
    palette->builderPiece = &piece;
    GizmoObstacle* spawner = Surface("spawner", 9.0f, 2);
    spawner->kind = 10;
    BuilderEditor builder;
    Builder_ResetSurface(&builder, &world);
    Builder_SurfaceFrameStart(&world);
    Builder_UpdateSurface(&builder, &world, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(gBuilderSurface.targetHeight, 2.0f);
    EXPECT_EQ(gBuilderSurface.requestedKind, 4);
    // The request pass leaves the obstacles' fill target answering the builder's surface.
    ObstacleBuilderFill fill;
    ASSERT_TRUE(Builder_SurfaceFillTarget(&world, &fill));
    EXPECT_EQ(fill.fillLevel, &gBuilderSurface.targetHeight);
    EXPECT_EQ(fill.fillMode, &gBuilderSurface.requestedKind);
    EXPECT_TRUE(fill.playing);
}

// Lava at 3.0 falls towards a placed water piece at 1.0 and shows its kind
// only once it has arrived; a rising surface would show it at once.
TEST_F(NeighboursFixture, AFallingSurfaceShowsTheRequestedKindOnlyOnArrival)
{
    gBuilderMode = 1;
    Surface("water", 1.0f, 1);
    BuilderEditor builder;
    Builder_ResetSurface(&builder, &world);
    gBuilderSurface.currentHeight = 3.0f;
    gBuilderSurface.shownKind = 4;
    bool switched = false;
    for (int32_t frames = 0; frames < 400 && !switched; ++frames) {
        Builder_SurfaceFrameStart(&world);
        Builder_UpdateSurface(&builder, &world, 1.0f / 30.0f);
        if (gBuilderSurface.shownKind != 4) {
            switched = true;
            EXPECT_LE(std::fabs(gBuilderSurface.currentHeight - 1.0f), 0.01f);
        } else {
            EXPECT_GT(std::fabs(gBuilderSurface.currentHeight - 1.0f), 0.01f);
        }
    }
    EXPECT_TRUE(switched);
    EXPECT_EQ(gBuilderSurface.shownKind, 2) << "water";
}

// Every frame of a running builder level its fill layers raise the surface: a
// layer with fill time left (counting down), and a toggled layer in state 1
// that no socket holds; a layer with no time left and no toggle asks nothing.
TEST_F(NeighboursFixture, TheFrameUpdateRunsTheFillLayers)
{
    gBuilderMode = 2;
    GizmoObstacle* timed = Surface("lava", 2.0f, 3);
    timed->kindSeconds = 1.0f;
    GizmoObstacle* idle = Surface("mud", 5.0f, 2);
    BuilderEditor builder;
    builder.levelRunning = 1;
    Builder_ResetSurface(&builder, &world);
    Builder_FrameUpdate(&builder, &world, 0.25f);
    EXPECT_FLOAT_EQ(gBuilderSurface.targetHeight, 2.0f);
    EXPECT_EQ(gBuilderSurface.requestedKind, 4);
    EXPECT_FLOAT_EQ(timed->kindSeconds, 0.75f);
    EXPECT_FLOAT_EQ(idle->kindSeconds, 0.0f);

    GizmoObstacle* toggled = Surface("water", 3.0f, 1);
    toggled->socketState = 1;
    Builder_FrameUpdate(&builder, &world, 0.25f);
    EXPECT_FLOAT_EQ(gBuilderSurface.targetHeight, 3.0f);
    EXPECT_EQ(gBuilderSurface.requestedKind, 2);
}

// A rebuilt level gets a new flow graph bound to its gizmos, holding exactly
// the sockets' wiring: an output socket drives its piece, an input socket is
// driven by it; a socket with nothing linked adds nothing.
TEST_F(NeighboursFixture, TheFlowGraphIsRebuiltFromTheSockets)
{
    GizmoBase* lamp = Make<GizmoBase>(kTypeThing, "lamp");
    GizmoBase* lever = Make<GizmoBase>(kTypeThing, "lever");
    auto* out = Make<GizmoSocket>(kTypeSocket, "out");
    auto* in = Make<GizmoSocket>(kTypeSocket, "in");
    auto* loose = Make<GizmoSocket>(kTypeSocket, "loose");
    ASSERT_TRUE(lamp && lever && out && in && loose);
    out->direction = 0;
    out->linked = lamp;
    in->direction = 1;
    in->linked = lever;
    world.flow = new GIZFLOW(); // the old graph goes
    GIZFLOW* old = world.flow;
    old->gizmoSys = sys;
    GIZFLOW_WireGizmos(&world, lever, lamp);
    EXPECT_EQ(old->boxes.count, 2);

    Builder_RebuildFlow(&world);
    ASSERT_NE(world.flow, nullptr);
    EXPECT_EQ(world.flow->gizmoSys, sys);
    auto drives = [&](GizmoBase* a, GizmoBase* b) {
        FLOWBOX* from = GIZFLOW_FindBoxForGizmo(world.flow, Gizmo_Handle(a));
        FLOWBOX* to = GIZFLOW_FindBoxForGizmo(world.flow, Gizmo_Handle(b));
        if (!from || !to)
            return false;
        for (FLOWLINK* l = from->children.First(); l; l = CSListHeader<FLOWLINK>::Next(l))
            if (l->box == to)
                return true;
        return false;
    };
    EXPECT_TRUE(drives(out, lamp));
    EXPECT_TRUE(drives(lever, in));
    EXPECT_FALSE(drives(lever, lamp)) << "the old graph's wire is gone";
    EXPECT_EQ(GIZFLOW_FindBoxForGizmo(world.flow, Gizmo_Handle(loose)), nullptr);
    EXPECT_EQ(world.flow->boxes.count, 4);
}

// At the level start the templates come from the builder's sets, then the
// level's: of the builder's types only, a later one replacing an earlier one
// of its type and name.
TEST_F(NeighboursFixture, TheLevelStartTakesTemplatesFromTheBuildersSetsThenTheLevels)
{
    gGizmoTypes->records[kTypeThing].hooks.flags |= kGizmoTypeBuilderPiece;
    gGizmoTypes->records[kTypeObstacle].hooks.flags &= ~kGizmoTypeBuilderPiece;
    GizmoBase* shared = Make<GizmoBase>(kTypeThing, "Crate");
    GizmoBase* lamp = Make<GizmoBase>(kTypeThing, "Lamp");
    Make<GizmoObstacle>(kTypeObstacle, "NotABuilderType");
    GizmoSys* builderSys = sys;
    sys = CreateGizmoSys(&world, &cursor, &end); // the level's set: a system of its own
    GizmoBase* own = Make<GizmoBase>(kTypeThing, "CRATE");
    // The sets' gizmos are marked as templates.
    for (GizmoBase* g : {shared, lamp, own})
        g->flags |= kGizmoReferenceable;
    LevelSet builderSet, levelSet;
    builderSet.gizmoSys = builderSys;
    levelSet.gizmoSys = sys;
    LevelSetNode builderNode{nullptr, nullptr, &builderSet}, levelNode{nullptr, nullptr, &levelSet};
    LevelSetList builderList{&builderNode, &builderNode, 1, nullptr};
    LevelSetList levelList{&levelNode, &levelNode, 1, nullptr};
    LevelSetList* const keptSets = gBuilderSetList;
    BuilderEditor* const keptEditor = theBuilderEditor;
    BuilderEditor builder;
    theBuilderEditor = &builder;
    gBuilderSetList = &builderList;
    world.setList = &levelList;
    Builder_ResetLevelState();
    std::vector<void*> templates;
    for (auto* n = static_cast<BuilderListNode*>(builder.templates.head); n; n = n->next)
        templates.push_back(n->item);
    EXPECT_EQ(templates, (std::vector<void*>{lamp, own})) << "the level's crate replaces the builder's";
    EXPECT_EQ(builder.templateSets.count, 2);
    (void)shared;
    Builder_ResetPlayers(&builder);
    theBuilderEditor = keptEditor;
    gBuilderSetList = keptSets;
    world.setList = nullptr;
    GizmoSys_Destroy(sys);
    sys = builderSys;
}

// A piece marker is posted without a text bank (its callback draws it);
// clearing the players' edits turns off the builder's piece markers in the
// game's world text, for either player, and leaves other texts alone.
TEST_F(NeighboursFixture, ClearingTheEditsTurnsOffTheBuildersMarkers)
{
    std::vector<uint8_t> pool(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = pool.data();
    uint8_t* const poolEnd = pool.data() + pool.size();
    WorldTextEntry* const keptPool = gWorldTextPool;
    ASSERT_NE(WorldText_AllocPool(&cursor, &poolEnd), 0);
    const float at[3] = {1.0f, 2.0f, 3.0f};
    const uint8_t colour[4] = {255, 255, 255, 128};
    ASSERT_TRUE(Builder_PostMarker(at, colour, 0x87, 0.0f, 0));
    ASSERT_TRUE(Builder_PostMarker(at, colour, 0x87, 0.0f, 1));
    WorldTextRequest other;
    other.text = "other";
    other.owner = 0;
    other.category = 3;
    ASSERT_NE(WorldText_Add(&other), nullptr);
    BuilderEditor builder;
    EXPECT_EQ(Builder_ClearPlayerEdits(&builder, &world), 2);
    EXPECT_EQ(WorldText_FindByOwner(0, 0, 0, 3, nullptr, nullptr, 0), 1) << "another kind stays";
    EXPECT_EQ(Builder_ClearPlayerEdits(&builder, &world), 0);
    gWorldTextPool = keptPool;
}

// Forgetting a gizmo turns off the marker shown over it, so no marker draws
// a gizmo that is gone; a marker over another gizmo stays.
TEST_F(NeighboursFixture, ForgettingAGizmoTurnsOffItsPieceMarker)
{
    std::vector<uint8_t> pool(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = pool.data();
    uint8_t* const poolEnd = pool.data() + pool.size();
    WorldTextEntry* const keptPool = gWorldTextPool;
    const BuilderPieceMarker keptMarkers[2] = {gBuilderPieceMarkers[0], gBuilderPieceMarkers[1]};
    ASSERT_NE(WorldText_AllocPool(&cursor, &poolEnd), 0);
    GizmoBase shown, other;
    CharacterInstance players[2];
    players[0].playerIndex = 0;
    players[1].playerIndex = 1;
    Builder_ShowPieceMarker(&players[0], &shown, 1, 1.0f, 0.0f);
    Builder_ShowPieceMarker(&players[1], &other, 1, 1.0f, 0.0f);
    ASSERT_EQ(gBuilderPieceMarkers[0].gizmo, &shown);
    BuilderEditor builder;
    Builder_ForgetGizmo(&builder, &world, &shown);
    EXPECT_EQ(gBuilderPieceMarkers[0].gizmo, nullptr);
    EXPECT_EQ(WorldText_FindByOwner(0, 0, 0, kBuilderMarkerKind, nullptr, nullptr, 0), 0);
    EXPECT_EQ(gBuilderPieceMarkers[1].gizmo, &other);
    EXPECT_EQ(WorldText_FindByOwner(1, 0, 0, kBuilderMarkerKind, nullptr, nullptr, 0), 1);
    gWorldTextPool = keptPool;
    gBuilderPieceMarkers[0] = keptMarkers[0];
    gBuilderPieceMarkers[1] = keptMarkers[1];
}

// The level upkeep's binding: each piece takes the first of the builder's
// templates of its name that has a class word, and instances without a
// piece take their template's.
TEST_F(NeighboursFixture, PiecesBindToTheirTemplatesAndInstancesToTheirPieces)
{
    BuilderPiece pieces[2] = {};
    std::strcpy(pieces[0].name, "Crate");
    std::strcpy(pieces[1].name, "Lamp");
    pieces[0].next = &pieces[1];
    world.builderPieces = &pieces[0];
    GizmoBase* classless = Make<GizmoBase>(kTypeThing, "crate");
    GizmoBase* crate = Make<GizmoBase>(kTypeThing, "CRATE");
    crate->builderClass = 0x1000;
    GizmoBase* instance = Make<GizmoBase>(kTypeThing, "Crate01");
    instance->templateGizmo = crate;
    BuilderEditor builder;
    for (GizmoBase* g : {classless, crate})
        Builder_ListAppend(builder.templates, g);
    pieces[1].templateGizmo = crate; // a stale binding goes
    Builder_BindPieces(&builder, &world);
    EXPECT_EQ(pieces[0].templateGizmo, crate);
    EXPECT_EQ(crate->builderPiece, &pieces[0]);
    EXPECT_EQ(classless->builderPiece, nullptr);
    EXPECT_EQ(pieces[1].templateGizmo, nullptr);
    EXPECT_EQ(instance->builderPiece, &pieces[0]);
    Builder_FreeList(builder.templates);
    world.builderPieces = nullptr;
}

} // namespace

#include "game/builder/BuilderCapacity.h"
#include "game/camera/GameCamera.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/ObstacleSetsTestSupport_test.h"

#include <memory>

namespace {

// Obstacles with animation sets that the test names: the upkeep and the
// target effect on real obstacles.
class ObstacleUpkeepFixture : public NeighboursFixture {
protected:
    static inline std::vector<float> effects;
    static inline float effectAt[3] = {};
    GizmoMagicHooks savedMagic_ = gGizmoMagic;
    uint8_t savedSwitch_ = gMagicTargetEffectOn;
    GameCamera* savedCamera_ = gGameCamDefault;
    std::unique_ptr<gizmo_test::ObstacleSets> sets_;
    BuilderEditor editor_;

    void SetUp() override
    {
        NeighboursFixture::SetUp();
        sets_ = std::make_unique<gizmo_test::ObstacleSets>(world);
        effects.clear();
        gGizmoMagic.drawTargetEffect = [](WorldInfo*, const float* at, float intensity) {
            effects.push_back(intensity);
            std::memcpy(effectAt, at, sizeof effectAt);
        };
    }
    void TearDown() override
    {
        gGizmoMagic = savedMagic_;
        gMagicTargetEffectOn = savedSwitch_;
        gGameCamDefault = savedCamera_;
        NeighboursFixture::TearDown();
        sets_.reset(); // after the obstacles
    }
    // An obstacle over a set of one level object resting at its end: knocked
    // (its start-enabled flag up) or standing.
    GizmoObstacle* WithSet(const char* name, bool knocked)
    {
        GizmoObstacle* o = Make<GizmoObstacle>(kTypeObstacle, name);
        sets_->Give(o);
        if (knocked)
            o->animSetPtr->objects->special->flags |= kSpecialStartEnabled;
        gizmo_test::ObstacleSets::PutAt(o, kGameAnimAtEnd);
        return o;
    }
};

TEST_F(ObstacleUpkeepFixture, OutsideEditingKnockedObstaclesRestartAtTheirStart)
{
    GizmoObstacle* fallen = WithSet("Fallen", true);
    GizmoObstacle* standing = WithSet("Standing", false);
    for (GizmoObstacle* o : {fallen, standing}) {
        o->stateFlags = 0x80 | 0x10; // destroyed, hit
        o->direction = -1.0f;
    }
    gBuilderMode = 1;
    Builder_ObstacleUpkeep(&editor_, &world);
    EXPECT_EQ(fallen->PlayState(), kGameAnimAtEnd) << "editing leaves obstacles alone";

    gBuilderMode = 2;
    Builder_ObstacleUpkeep(&editor_, &world);
    EXPECT_EQ(fallen->PlayState(), kGameAnimAtStart) << "put back at its start";
    EXPECT_EQ(standing->PlayState(), kGameAnimAtEnd);
    EXPECT_EQ(fallen->stateFlags & 0x80, 0) << "stands again";
    EXPECT_FLOAT_EQ(fallen->direction, 1.0f);
    EXPECT_EQ(standing->stateFlags & 0x80, 0x80) << "an obstacle the query passes over keeps its state";
}

TEST_F(ObstacleUpkeepFixture, TheTargetEffectFollowsTheCurrentTargetsTimer)
{
    GizmoObstacle* target = WithSet("Target", false);
    target->position[0] = 4.0f;
    auto* m = static_cast<GizmoObstacleManager*>(GizmoSys_GetManager(sys, kTypeObstacle));
    Builder_TargetEffect(&editor_, &world);
    EXPECT_TRUE(effects.empty()) << "no current target";

    m->currentTarget = target;
    const struct {
        float timer, intensity;
    } kCases[] = {{5.0f, 1.0f}, {3.0f, 1.0f}, {2.0f, 0.5f}, {1.0f, 0.0f}, {0.2f, 0.0f}};
    for (const auto& c : kCases) {
        effects.clear();
        m->currentTargetTimer = c.timer;
        Builder_TargetEffect(&editor_, &world);
        ASSERT_EQ(effects.size(), 1u) << c.timer;
        EXPECT_FLOAT_EQ(effects[0], c.intensity) << c.timer;
        EXPECT_FLOAT_EQ(effectAt[0], 4.0f);
    }

    effects.clear();
    gMagicTargetEffectOn = 0;
    Builder_TargetEffect(&editor_, &world);
    gMagicTargetEffectOn = 1;
    GameCamera camera{};
    camera.specialMode = 1;
    gGameCamDefault = &camera;
    Builder_TargetEffect(&editor_, &world);
    EXPECT_TRUE(effects.empty()) << "switched off, or the camera in a special mode";
    camera.specialMode = 0;
    Builder_TargetEffect(&editor_, &world);
    EXPECT_EQ(effects.size(), 1u);

    // A deleted target is no target (and no stale pointer is followed).
    effects.clear();
    target->animSetPtr = nullptr;
    GizmoManager::DeleteGizmo(m, target, 0);
    EXPECT_EQ(m->currentTarget, nullptr);
    Builder_TargetEffect(&editor_, &world);
    EXPECT_TRUE(effects.empty());
}

} // namespace

#include "game/items/GizItem.h"

namespace {

// A socket belongs to the object it is linked to: the sockets of pieces stay,
// the others are switched off with the level's other unowned instances.
TEST_F(NeighboursFixture, TemplateHidingKeepsTheSocketsOfPieces)
{
    const int32_t keptItemType = gGizItemType;
    gGizItemType = -1;
    BuilderEditor builder;
    BuilderPiece piece{};
    GizmoBase* lamp = Make<GizmoBase>(kTypeThing, "lamp");
    lamp->builderPiece = &piece;
    GizmoBase* stray = Make<GizmoBase>(kTypeThing, "stray");
    auto* socketTemplate = Make<GizmoSocket>(kTypeSocket, "ConnectionIn_So");
    auto socket = [&](const char* name, GizmoBase* linked) {
        auto* s = Make<GizmoSocket>(kTypeSocket, name);
        s->templateGizmo = socketTemplate;
        s->linked = linked;
        return s;
    };
    GizmoSocket* ofPiece = socket("ofPiece", lamp);
    GizmoSocket* ofStray = socket("ofStray", stray);
    GizmoSocket* loose = socket("loose", nullptr);
    Builder_HideTemplates(&builder, &world);
    EXPECT_TRUE(ofPiece->IsOn());
    EXPECT_FALSE(ofStray->IsOn());
    EXPECT_FALSE(loose->IsOn());
    EXPECT_TRUE(socketTemplate->IsOn()) << "templates and placed gizmos are no instances";
    EXPECT_TRUE(stray->IsOn());
    for (GizmoSocket* s : {ofPiece, ofStray, loose})
        s->templateGizmo = nullptr;
    gGizItemType = keptItemType;
}

} // namespace

#include "game/builder/BuilderFind.h"

namespace {

// The property the builder adjusts is the one it stretches: a socket piece
// offers the stretch command, a plain piece without properties does not.
TEST_F(NeighboursFixture, APieceWithAnAdjustablePropertyOffersTheStretch)
{
    auto* socket = Make<GizmoSocket>(kTypeSocket, "socket");
    GizmoBase* plain = Make<GizmoBase>(kTypeThing, "plain");
    ASSERT_TRUE(socket && plain);
    EXPECT_EQ(socket->GetStretchProperty(), socket->GetActiveProperty());
    BuilderPiece piece{};
    piece.flags = kPieceSocketInput;
    uint8_t row[kBuilderCommands] = {};
    Builder_FillAvailability(&world, socket, nullptr, &piece, row, 1);
    EXPECT_EQ(row[kCmdStretch], 1);
    Builder_FillAvailability(&world, plain, nullptr, &piece, row, 1);
    EXPECT_EQ(row[kCmdStretch], 0);
}

} // namespace
