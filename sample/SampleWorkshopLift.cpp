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
#include <array>
#include <cstdio>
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

std::vector<ry::test::ScenePath> SampleWorkshopLift_CameraPaths(ry::test::SceneNames& names)
{
    const float from = kWorkshopWallZ + kWorkshopWallHalfThickness, to = kWorkshopFloorHalf[1];
    // The camera's line over the sock's own stretch: the sock's bounds take
    // it in, and they stop at the wall.
    const auto along = [&](float x, float y) {
        std::vector<std::array<float, 3>> points;
        for (float z : {from, 0.5f * (from + to), to})
            points.push_back({x, y, z});
        return points;
    };
    return {{names.Add("sock_cam_00"), along(0.5f * (kWorkshopLiftCameraFromX + kWorkshopFloorHalf[0]), kWorkshopLiftCameraHeight)},
            {names.Add("sock_a_00"), along(kWorkshopLiftCameraFromX, 0.0f)},
            {names.Add("sock_b_00"), along(kWorkshopFloorHalf[0], 0.0f)}};
}

std::string SampleWorkshopLift_CameraText()
{
    char block[80];
    std::snprintf(block, sizeof block, "sock_start 0\ncam_offset 0 %.1f %.1f\nsock_end\n",
                  double(kWorkshopLiftCameraHeight), double(-kWorkshopLiftCameraBack));
    return block;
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

ry::test::SceneMesh SampleWorkshopLift_PadMesh()
{
    const float centre[3] = {kWorkshopPad[0], kWorkshopPad[1] + 0.5f * kWorkshopPadThickness, kWorkshopPad[2]};
    const float half[3] = {kWorkshopPadHalf, 0.5f * kWorkshopPadThickness, kWorkshopPadHalf};
    return ry::test::BoxMesh(centre, half, kWorkshopPadColour);
}

namespace {

// The block's keys: one joint whose z translation is keyed (raw floats, four
// keys a group) and whose other channels are constant. The keys spread evenly
// from frame 1 over the set's frame count less one, here a key a frame: at rest
// at frame 1, on the pad from frame 2. The joint sampling turns a root's stored
// z round, so the keys hold the travel negated.
std::string BlockCurveSet()
{
    const float keys[] = {0.0f, -kWorkshopPadTravel, -kWorkshopPadTravel, -kWorkshopPadTravel};
    constexpr uint32_t kKeys = sizeof keys / sizeof keys[0];
    // The locator's length is the set's frame count less two.
    constexpr uint32_t kFrames = kWorkshopBlockFrames + 2;
    // A key's group is read with the next one's first key beside it.
    constexpr uint32_t kGroups = (kKeys + 3) / 4 + 1;
    ry::test::StreamBytes b;
    b.u32(0x414E4937).u16(1).u16(kKeys).u16(16).u16(kFrames).u16(9).u16(0);
    b.u8(0).u8(0).u8(1).u8(0).u16(0).f32(0.0f).f32(1.0f);
    b.count(kGroups);
    for (uint32_t g = 0; g < kGroups; ++g) b.u16(11);
    b.null(); // constants
    // Nine channel codes (z keyed, x y and the rotation 0, the scale 1), then
    // their nine step bytes (none steps), padded to whole halves.
    b.halfArray({14, 14, 11, 14, 14, 14, 15, 15, 15, 0, 0, 0, 0, 0});
    b.null().null();     // pairs, extra bytes
    b.count(1).u8(0x02); // joint 0 moves only
    for (uint32_t k = 0; k < kGroups * 4; ++k) b.f32(k < kKeys ? keys[k] : keys[kKeys - 1]);
    return b.s;
}

} // namespace

std::string SampleWorkshopLift_BlockLocators(uint16_t blockSpecial)
{
    ry::test::StreamBytes b;
    b.newObject().chunk("ALA3", 2).count(1);
    // Its world matrix the block's placement; at rest at frame 1, never played.
    for (int i = 0; i < 16; ++i) b.f32(i >= 12 && i < 15 ? kWorkshopBlock[i - 12] : i % 5 == 0 ? 1.0f : 0.0f);
    b.f32(1.0f).f32(0.0f).f32(0.0f).f32(1.0f); // speed, start delay, hold, time
    b.u8(0).u8(0).u8(0).u8(0).u8(0);           // playing, reversed, delayed, looping, mirrored
    b.u32(0).f32(0.0f).u16(0).u32(0).u16(blockSpecial).u16(0); // curve set 0, no track, no group
    b.null();                                                  // visibility tracks
    b.count(1).bytes(BlockCurveSet());
    return b.s;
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
