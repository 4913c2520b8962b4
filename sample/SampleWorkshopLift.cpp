#include "sample/SampleWorkshopLift.h"

#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoSys.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "sample/SampleGizmos.h"
#include "sample/SampleWorkshop.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace sample {
namespace {

// The level's collision material that is push ground (its row of the material table).
constexpr uint8_t kMaterialPush = 8;

// The writer's block names the scene's special through a stand-in of that
// name; the special owns its object.
struct BlockStandIn {
    std::unique_ptr<KuboSpecial> special;
    GizmoPushblock* block = nullptr;
};
BlockStandIn gStandIn;

void Copy3(float* out, const float* in) { std::copy(in, in + 3, out); }

} // namespace

std::vector<WorkshopRoomBox> SampleWorkshopLift_FixedBoxes()
{
    const float shelfZ = kWorkshopShelfFrontZ + 0.5f * kWorkshopShelfDepth;
    return {
        {"lift_track",
         {kWorkshopTrackCentre[0], kWorkshopTrackCentre[1], kWorkshopTrackCentre[2]},
         {kWorkshopTrackHalf[0], kWorkshopTrackHalf[1], kWorkshopTrackHalf[2]},
         kWorkshopTrackColour,
         kMaterialPush},
        {"lift_shelf",
         {kWorkshopLiftX, 0.5f * kWorkshopShelfTop, shelfZ},
         {kWorkshopShelfHalfWidth, 0.5f * kWorkshopShelfTop, 0.5f * kWorkshopShelfDepth},
         kWorkshopShelfColour,
         0},
    };
}

void SampleWorkshopLift_LiftPosition(float* out)
{
    out[0] = kWorkshopLiftX;
    out[1] = kWorkshopLiftRestTop - kWorkshopGatePanelHeight - kLiftPartTable[0].verticalOffset;
    out[2] = kWorkshopLiftZ;
}

ry::test::SceneMesh SampleWorkshopLift_BlockMesh()
{
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    const float half[3] = {kWorkshopBlockHalf, kWorkshopBlockHalf, kWorkshopBlockHalf};
    return ry::test::BoxMesh(centre, half, kWorkshopBlockColour);
}

ry::test::KineBox SampleWorkshopLift_BlockBody()
{
    ry::test::KineBox b{kWorkshopBlockSpecial};
    Copy3(b.centre, kWorkshopBlock);
    b.half[0] = b.half[1] = b.half[2] = kWorkshopBlockHalf;
    b.motion = 2; // keyframed: the block's update moves it, no shove does
    return b;
}

void SampleWorkshopLift_Bodies(std::vector<ry::test::KineBox>* boxes)
{
    for (const WorkshopRoomBox& r : SampleWorkshopLift_FixedBoxes()) {
        ry::test::KineBox b{r.name};
        Copy3(b.centre, r.centre);
        Copy3(b.half, r.half);
        b.surface = r.material;
        boxes->push_back(b);
    }
    boxes->push_back(SampleWorkshopLift_BlockBody());
}

bool SampleWorkshopLift_MakeGizmos(SampleGizmos& gizmos, std::string* error)
{
    const auto fail = [&](const char* what) {
        if (error)
            *error = std::string("the workshop's lift room: ") + what;
        return false;
    };
    GizmoSys* sys = gizmos.System();
    GizmoManager* blocks = gGizmoPushblockType >= 0 ? GizmoSys_GetManager(sys, gGizmoPushblockType) : nullptr;
    GizmoManager* lifts = gizmos.Lifts();
    GizmoManager* ledges = GizmoLedge_TypeId >= 0 ? GizmoSys_GetManager(sys, GizmoLedge_TypeId) : nullptr;
    if (!blocks || !lifts || !ledges)
        return fail("the push-block, lift and ledge types are not registered");

    auto* block = dynamic_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(blocks, gizmos.World(), kWorkshopBlock, 0, 0));
    if (!block)
        return fail("no push block");
    std::strcpy(block->name, kWorkshopBlockName);
    Copy3(block->position, kWorkshopBlock);
    // Pushed along the track only.
    block->state |= kPushLockX;
    auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
    object->SetName(kWorkshopBlockSpecial);
    gStandIn.special = std::make_unique<KuboSpecial>(object);
    block->special = gStandIn.special.get();
    gStandIn.block = block;

    float at[3];
    SampleWorkshopLift_LiftPosition(at);
    auto* lift = dynamic_cast<GizmoLift*>(GizmoManager::CreateGizmo(lifts, gizmos.World(), at, 0, 0));
    if (!lift)
        return fail("no lift");
    std::strcpy(lift->name, kWorkshopLiftName);
    Copy3(lift->position, at);
    lift->height = kWorkshopLiftSteps;

    // Facing away from the shelf (-z): its local x runs along -x, so the first
    // piece lies on the +x half and its end meets the second's start over the lift's middle.
    const uint16_t yaw = 0x8000;
    const float half = gLedgePieceTable[0].end[0];
    GizmoLedge* pieces[2] = {};
    for (int i = 0; i < 2; ++i) {
        const float p[3] = {kWorkshopLiftX + (i == 0 ? half : -half), kWorkshopShelfTop, kWorkshopShelfFrontZ};
        pieces[i] = dynamic_cast<GizmoLedge*>(GizmoManager::CreateGizmo(ledges, gizmos.World(), p, yaw, 0));
        if (!pieces[i])
            return fail("no ledge piece");
        std::strcpy(pieces[i]->name, kWorkshopLedgeNames[i]);
        Copy3(pieces[i]->position, p);
        pieces[i]->angleY = yaw;
        pieces[i]->key = uint8_t(gLedgePieceTable[0].key);
        pieces[i]->startIndex = pieces[i]->endIndex = kLedgeNoIndex;
    }
    std::strcpy(pieces[0]->endName, kWorkshopLedgeNames[1]);
    std::strcpy(pieces[1]->startName, kWorkshopLedgeNames[0]);
    pieces[0]->ledgeFlags = LedgeFlag_StopAtStart;
    pieces[1]->ledgeFlags = LedgeFlag_StopAtEnd;
    pieces[0]->endNeighbour = pieces[1];
    pieces[1]->startNeighbour = pieces[0];
    return true;
}

void SampleWorkshopLift_Release(SampleGizmos&)
{
    if (gStandIn.block)
        gStandIn.block->special = nullptr;
    gStandIn.block = nullptr;
    gStandIn.special.reset();
}

} // namespace sample
