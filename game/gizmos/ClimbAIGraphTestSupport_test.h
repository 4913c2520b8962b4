/*
 * SetUp saves the process-wide gizmo hooks, type ids and link flags, then hangs a level container
 * with one empty graph in a scene slot before the base fixture starts, and TearDown takes it all
 * apart and puts the saved values back. In between, a test fills the graph with Add, makes gizmos
 * with Make or LiftWithPlatform, and sets their fields. SetUpGraph then runs the passes, and
 * Links, LiftLinks, Splines and NodeGroupMembers read what they built. The platforms under lifts
 * belong to the fixture, not to the gizmos, which decides much of the order in TearDown.
 */
#pragma once

// A level with a real navigation graph: the gizmo types of the climbing
// gizmos over a level container whose AI manager holds one graph, the level
// standing in a scene slot so locators and their links find it. Tests add
// cells, make gizmos and run the graph's set-up.

#include "game/gizmos/GizmoAIGraph.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/levels/GameWorld.h"

#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleAI.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderAI.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoLedgeAI.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLiftAI.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/SceneObject.h"
#include "game/gizmos/ConvexCellsTestSupport_test.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryscenefile.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace climb_test {
using namespace gizmo_test;

// A row's position is the type number given to Make, and the pair of nulls ends the table.
constexpr GizmoTypeTableRow kTypes[] = {{RegisterTestA, nullptr}, {Ledge_Register, nullptr},
                                        {Ladder_Register, nullptr}, {Grapple_Register, nullptr},
                                        {Lift_Register, nullptr}, {Door_Register, nullptr},
                                        {Teleport_Register, nullptr}, {Tube_Register, nullptr},
                                        {PushBlocks_Register, nullptr}, {nullptr, nullptr}};
// Each number is the row's index in kTypes: Grapple_Register stands at index 3, so kTypeGrapple is
// 3. A row put in the middle shifts all those after it.
constexpr int32_t kTypeLedge = 1, kTypeLadder = 2, kTypeGrapple = 3, kTypeLift = 4, kTypeDoor = 5, kTypeHatch = 6,
                  kTypeTube = 7, kTypePush = 8;
// The top bit of a link's required word, which the tests expect to be set while the gizmo owning
// the link is switched off.
constexpr uint32_t kDisabled = 0x80000000u;
constexpr int32_t kSlot = 5; // the scene slot the level stands in

// A flat square cell at height y.
inline ConvexNode* Cell(float x0, float z0, float side, float y) { return FlatCell(x0, z0, side, side, y); }

class ClimbAIGraphTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        // The copies come first because the hooks and the link flags are overwritten further down.
        savedDoor_ = gGizmoDoor;
        savedDoorId_ = GizmoDoor_TypeId;
        savedHatchId_ = gGizmoTeleportType;
        savedTube_ = gGizmoTube;
        savedTubeId_ = gGizmoTubeType;
        savedPushId_ = gGizmoPushblockType;
        savedFlags_ = gAILinkFlags;
        savedIds_[0] = GizmoLedge_TypeId;
        savedIds_[1] = GizmoLadder_TypeId;
        savedIds_[2] = GizmoGrapple_TypeId;
        savedIds_[3] = GizmoLift_TypeId;
        gGizmoDoor = GizmoDoorHooks{};
        gGizmoTube = GizmoTubeHooks{};
        AINavLinkFlags_Reset();
        // Each name has one bit of its own, since a link's required word joins several: the climb
        // onto a ledge needs Jump and LedgeMove, 1 | 128 = 129. Only the first entry spells out
        // std::pair; the element type is deduced from it.
        for (const auto& [name, bit] : {std::pair{"Jump", 1u}, {"DoubleJump", 2u}, {"Grapple", 16u}, {"WhipSwing", 32u},
                                        {"Climb", 64u}, {"LedgeMove", 128u}, {"Door", 256u}, {"UseHatch", 2048u}})
            AINavLinkFlags_Register(name, name, bit);
        // The ladder tests write DEFAULT into typeName. TearDown clears the ladder types again.
        Ladder_InitDefault();

        levelContainer = LevelContainer_Create("Level", nullptr);
        ai = AIManager_Attach(levelContainer);
        // Locators and their links find the level's AI through its scene slot.
        gLevelEditor.slots[kSlot].container = levelContainer;
        // Must be the same slot that holds the container, or the index would lead to a different
        // level.
        ai->sceneIndex = kSlot;
        graph = new ConvexGraph;
        ai->graphs.Append(graph);
        // Assigned before the base set-up runs, so that the container is already there for it.
        container = levelContainer;
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The parts point at specials this fixture owns. They are zeroed first so that the base
        // teardown finds no platform in a lift.
        for (GizmoLift* l : lifts)
            std::memset(l->parts, 0, sizeof l->parts);
        GizmoFixture::TearDown();
        // The slot is emptied before the container is deleted, so it never holds a dangling
        // pointer. The platform objects go after the container, because dynamic cells of its graph
        // point at them.
        gLevelEditor.slots[kSlot].container = nullptr;
        AIManager_Detach(levelContainer);
        delete levelContainer;
        platform.reset();
        platformObject.reset();
        // The objects are the test's own, not the specials'.
        for (auto& p : platforms)
            p->object = nullptr;
        platforms.clear();
        platformObjects.clear();
        gAILinkFlags = savedFlags_;
        GizmoLedge_TypeId = savedIds_[0];
        GizmoLadder_TypeId = savedIds_[1];
        GizmoGrapple_TypeId = savedIds_[2];
        GizmoLift_TypeId = savedIds_[3];
        gGizmoDoor = savedDoor_;
        GizmoDoor_TypeId = savedDoorId_;
        gGizmoTeleportType = savedHatchId_;
        gGizmoTube = savedTube_;
        gGizmoTubeType = savedTubeId_;
        gGizmoPushblockType = savedPushId_;
        GizmoLadder_SetTypes(nullptr);
    }
    ConvexNode* Add(ConvexNode* n)
    {
        graph->AddNode(n);
        return n;
    }
    // The cast is unchecked, so T must be the class that the type's row creates. The name has to
    // fit the gizmo's name array, ending zero included.
    template <typename T>
    T* Make(int32_t type, const char* name, float x, float y, float z)
    {
        const float at[3] = {x, y, z};
        auto* g = static_cast<T*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, at, 0, 0));
        std::strcpy(g->name, name);
        return g;
    }
    void SetUpGraph()
    {
        // Clearing the mark lets a test run the set-up twice. Splines and links should be looked
        // up again after the second run.
        ai->setUp = 0;
        AIWorld_SetUpGraph(ai);
    }
    // The links leaving a node that go to another.
    static std::vector<ConvexEdge*> Links(const ConvexNode* from, const ConvexNode* to)
    {
        std::vector<ConvexEdge*> out;
        // Edges of kind kConvexEdge are left out. A null destination is a valid question too: it
        // finds the links that lead nowhere.
        for (ConvexEdge* e = from->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            if (e->Kind() != kConvexEdge && e->destination == to)
                out.push_back(e);
        return out;
    }
    // The members of the graph's node group of that name, in group order.
    std::vector<void*> NodeGroupMembers(const char* name) const
    {
        // A missing group and an empty one both give an empty vector; a test that must tell them
        // apart calls AIManager_FindNodeGroup itself.
        const NodeGroup* group = AIManager_FindNodeGroup(ai, name);
        return group ? std::vector<void*>(group->nodes.begin(), group->nodes.end()) : std::vector<void*>{};
    }
    std::vector<ConvexNode*> Splines() const
    {
        std::vector<ConvexNode*> out;
        // The list may hold other nodes made by code, so the attribute bit decides. Tests with
        // several splines tell them apart by owner, not by position.
        for (ConvexNode* n : ai->codeMadeNodes)
            if (n->attributes & kAISplineNode)
                out.push_back(n);
        return out;
    }

    LevelContainer* levelContainer = nullptr;
    AIManager* ai = nullptr;
    ConvexGraph* graph = nullptr;
    // A test that fills a lift's parts by hand must add the lift here as well, or TearDown won't
    // clear them.
    std::vector<GizmoLift*> lifts;
    // A lift's platform outlives the graph's cell riding on it.
    EdCreationContext context{1, 0, 0};
    // What a platform is drawn with, when a test gives it a drawn box.
    RyGScene renderScene{};
    // Shared by all platforms drawn with it, so changing its extents changes those made earlier
    // too.
    RySpecial render{};
    std::unique_ptr<RigidObject> platformObject;
    std::unique_ptr<KuboSpecial> platform;
    // Further lift platforms: boxes 0.5 across, drawn as wide, their tops at y = 0.05 at x.
    std::vector<std::unique_ptr<RigidObject>> platformObjects;
    std::vector<std::unique_ptr<KuboSpecial>> platforms;
    GizmoLift* LiftWithPlatform(const char* name, float x)
    {
        render.instance = -1;
        // The drawn box is as wide as the body: 0.25 - (-0.25) = 0.5. A lift's ground probes
        // therefore go 0.5 out in round 1 and 1.0 in round 2.
        const float lo[3] = {-0.25f, -0.05f, -0.25f}, hi[3] = {0.25f, 0.05f, 0.25f};
        std::memcpy(render.extentA, lo, sizeof lo);
        std::memcpy(render.extentB, hi, sizeof hi);
        auto object = std::make_unique<RigidObject>(&context, RyHSpecial{&renderScene, &render}, 0);
        object->body = new RigidBody(MOTION_FIXED);
        // The box takes half sizes, hence 0.25 for a width of 0.5.
        object->body->SetGeom(new BoxGeom(KineVec(0.25f, 0.05f, 0.25f)));
        // The translation sits in elements 12 to 14.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0.0f, 0.0f, 1};
        object->SetMatrix(m);
        // The special takes the raw pointer before the object is moved into its vector, since
        // object is null after the move. The object's address stays the same when the vector
        // grows.
        platforms.push_back(std::make_unique<KuboSpecial>(object.get()));
        platformObjects.push_back(std::move(object));
        auto* lift = Make<GizmoLift>(kTypeLift, name, x, 0.0f, 0.0f);
        lift->height = 10; // 0.9144 of travel
        lift->parts[0] = platforms.back().get();
        lifts.push_back(lift);
        return lift;
    }
    // The lift's links between its moving cell and another cell from and to the given points.
    std::vector<ConvexDynamicLink*> LiftLinks(const ConvexNode* from, const ConvexNode* to, const float* fromPoint,
                                              const float* toPoint)
    {
        std::vector<ConvexDynamicLink*> out;
        for (ConvexEdge* e : Links(from, to)) {
            auto* l = static_cast<ConvexDynamicLink*>(e);
            // The kind is settled before the loop reads any position, because only dynamic links
            // have these fields.
            bool same = e->Kind() == kConvexDynamicLink;
            // Each coordinate is compared by itself. A lift's foot at y 0 and its top at 0.9144
            // thus select different links between the same two cells.
            for (int32_t c = 0; same && c < 3; ++c)
                same = std::fabs(l->fromPosition[c] - fromPoint[c]) < 1e-4f &&
                       std::fabs(l->toPosition[c] - toPoint[c]) < 1e-4f;
            if (same)
                out.push_back(l);
        }
        return out;
    }

private:
    GizmoDoorHooks savedDoor_{};
    int32_t savedDoorId_ = -1;
    int32_t savedHatchId_ = -1;
    GizmoTubeHooks savedTube_{};
    int32_t savedTubeId_ = -1;
    int32_t savedPushId_ = -1;
    AILinkFlagRegistry savedFlags_{};
    // In the order ledge, ladder, grapple, lift, which SetUp and TearDown must both follow.
    int32_t savedIds_[4] = {-1, -1, -1, -1};
};

} // namespace climb_test
