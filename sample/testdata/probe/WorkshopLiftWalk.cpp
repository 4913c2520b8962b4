// The workshop's lift room, after the gate: the walker first goes to the
// lift, off and at rest, then pushes the block along its track onto the pad;
// the level's flow switches the lift on, and it cycles. The walker waits
// before it, sees it at the top and back at the bottom, steps on there and
// rides it up, jumps at the top to the shelf's ledge, hangs from it and climbs
// up onto the shelf.
#include "sample/testdata/probe/Probe.h"

#include "ry2api/ry3d/ryframestate.h"

#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeHang.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "sample/SampleWorkshop.h"
#include "sample/SampleWorkshopLift.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class LiftStep { LookAtLift, LiftAtRest, ToBlock, Push, ToLift, LiftUp, LiftDown, Board, Ride, Jump, Hang, Climb };
LiftStep gStep = LiftStep::LookAtLift;
uint32_t gFrom = 0;
float gBlockStart[3] = {};
int gPushFrames = 0;
float gRideFrom = 0.0f, gLiftFrom = 0.0f, gHighest = -1e9f;
// The lift while the block is not yet on the pad: the most it was off its
// rest and the frames it was on; then the frames from the block's completion
// to the lift's first move.
float gLiftMostBefore = 0.0f;
int gLiftOnBefore = 0;
int gCompleteFrame = -1, gLiftMovedAfter = -1;
uint32_t gWalkFrames = 0;

GizmoManager* Manager(int32_t type)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
    return sys && type >= 0 ? GizmoSys_GetManager(sys, type) : nullptr;
}
// The action flag of a ledge grab whose animation still plays.
constexpr uint32_t kLedgeGrabAnimRunning = 0x200;

GizmoPushblock* Block()
{
    return dynamic_cast<GizmoPushblock*>(
        GizmoManager::FindGizmo(Manager(gGizmoPushblockType), sample::kWorkshopBlockName));
}
GizmoLift* Lift()
{
    return dynamic_cast<GizmoLift*>(GizmoManager::FindGizmo(Manager(GizmoLift_TypeId), sample::kWorkshopLiftName));
}

// The stick toward a floor point (the view looks along +z); true once there.
bool WalkTo(const CharacterInstance* c, float x, float z, float speed)
{
    const float dx = x - c->position[0], dz = z - c->position[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < 0.12f) {
        Pad(0.0f, 0.0f, false);
        return true;
    }
    const float s = speed * std::min(1.0f, d / 0.4f + 0.3f);
    Pad(s * dx / d, s * dz / d, false);
    return false;
}

std::string BlockText(GizmoPushblock* b)
{
    char text[160];
    const float* p = b->placement;
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f state 0x%x special %s", p[0], p[1], p[2], unsigned(b->state),
                  b->special ? "yes" : "none");
    return text;
}

std::string LiftText(GizmoLift* lift)
{
    char text[160];
    std::snprintf(text, sizeof text, "state %d offset %.3f active %d platform %s", int(lift->state), lift->offset,
                  (lift->flags & kGizmoActive) ? 1 : 0,
                  lift->parts[0] ? PositionText(lift->parts[0]->GetPosition()).c_str() : "none");
    return text;
}

std::string TargetsText(GizmoPushblock* b)
{
    char text[200];
    std::snprintf(text, sizeof text, "targets %d outputs %d", int(b->targetCount), int(b->outputCount));
    std::string out = text;
    for (int32_t k = 0; k < b->targetCount; ++k)
        out += " target " + std::to_string(k) + " " + PositionText(b->targets[k]);
    return out;
}

// The lift's top in the last shot: up the picture's column through a point
// of the platform's west half, from its front's foot on the floor, the top of
// the run of rows in the platform's own colour (its front face, then its top
// face back to its rear edge); and the rows its top's rear edge projects to at
// rest and at the top of its travel. The lift's offset when the shot came.
std::string LiftEdgeText(const GizmoLift* lift)
{
    const float* vp = gShotHasView ? gShotViewProjection : nullptr;
    const float x = sample::kWorkshopLiftX - 0.5f * sample::kWorkshopGapHalf;
    const float front = sample::kWorkshopLiftZ - sample::kWorkshopGatePanelHalfThickness;
    const float rear = sample::kWorkshopLiftZ + sample::kWorkshopGatePanelHalfThickness;
    const float foot[3] = {x, 0.0f, front};
    const float rest[3] = {x, sample::kWorkshopLiftRestTop, rear};
    const float top[3] = {x, sample::kWorkshopLiftRestTop + float(sample::kWorkshopLiftSteps) * kLiftStep, rear};
    UINT col = 0, footRow = 0, restCol = 0, restRow = 0, topCol = 0, topRow = 0;
    if (!vp || gShot.empty())
        return std::string("not in the picture: ") + (vp ? "no shot" : "no view");
    if (!PixelOf(vp, foot, gShotWidth, gShotHeight, &col, &footRow) ||
        !PixelOf(vp, rest, gShotWidth, gShotHeight, &restCol, &restRow) ||
        !PixelOf(vp, top, gShotWidth, gShotHeight, &topCol, &topRow))
        return "not in the picture: its top is off the view from " + PositionText(ryFrameState.currentCamera.world + 12);
    int edge = -1;
    bool inRun = false;
    for (int row = std::min(int(footRow) + 2, int(gShotHeight) - 1); row >= 0; --row) {
        const bool orange = GateOrange(gShot[size_t(row) * gShotWidth + col]);
        if (orange) {
            inRun = true;
            edge = row;
        } else if (inRun) {
            break;
        }
    }
    char text[160];
    std::snprintf(text, sizeof text, "edge %d rest %u top %u column %u offset %.3f", edge, restRow, topRow, col,
                  lift->offset);
    return text;
}

// Where the walker waits before the lift: beside its middle, facing it.
void LiftFront(float* x, float* z)
{
    *x = sample::kWorkshopLiftX + 0.7f;
    *z = sample::kWorkshopLiftZ - sample::kWorkshopGatePanelHalfThickness - 0.9f;
}

} // namespace

bool WorkshopLiftWalk(uint32_t in)
{
    static bool started = false;
    if (!started) {
        started = true;
        gFrom = in;
    }
    const uint32_t at = in - gFrom;
    const auto step = [&](LiftStep next) {
        gStep = next;
        gFrom = in;
    };
    CharacterInstance* c = PlayerSlots[0];
    GizmoPushblock* block = Block();
    GizmoLift* lift = Lift();
    if (gWalkFrames++ == 0) {
        Saw("lift room", std::string("block ") + (block ? BlockText(block) + " " + TargetsText(block) : "none") +
                             " lift " + (lift ? LiftText(lift) : "none"));
        if (!block || !lift)
            return true;
        std::copy(block->placement, block->placement + 3, gBlockStart);
    }
    // The lift until the block is on the pad, and how soon it moves after.
    if (gCompleteFrame < 0 && block->completion) {
        gCompleteFrame = int(gWalkFrames);
    } else if (gCompleteFrame < 0) {
        gLiftMostBefore = std::max(gLiftMostBefore, std::fabs(lift->offset));
        gLiftOnBefore += (lift->flags & kGizmoActive) ? 1 : 0;
    }
    if (gCompleteFrame >= 0 && gLiftMovedAfter < 0 && lift->offset != 0.0f)
        gLiftMovedAfter = int(gWalkFrames) - gCompleteFrame;
    switch (gStep) {
    case LiftStep::LookAtLift: {
        // Past the block's front to the lift's, before the block is pushed.
        float x, z;
        LiftFront(&x, &z);
        static int leg = 0;
        const float legs[2][2] = {{x, z - 0.5f}, {x, z}};
        if (WalkTo(c, legs[leg][0], legs[leg][1], 0.6f) && ++leg == 2) {
            step(LiftStep::LiftAtRest);
        } else if (at > 900) {
            Saw("lift at rest", "never at the lift, " + StateText(c));
            return true;
        }
        return false;
    }
    case LiftStep::LiftAtRest:
        // The walker at rest before the lift, still off.
        Pad(0.0f, 0.0f, false);
        if (at < 30 || !PlayerViewShotReady())
            return false;
        Saw("lift edge at rest", LiftEdgeText(lift));
        Saw("lift at rest", LiftText(lift) + " at " + PositionText(c->position));
        step(LiftStep::ToBlock);
        return false;
    case LiftStep::ToBlock: {
        // Behind the block, on its line along the track.
        const float behind = gBlockStart[2] - sample::kWorkshopBlockHalf - 0.45f;
        if (WalkTo(c, gBlockStart[0], behind, 0.6f)) {
            Saw("at the block", PositionText(c->position) + " " + StateText(c));
            step(LiftStep::Push);
        } else if (at > 900) {
            Saw("at the block", "never, " + StateText(c));
            return true;
        }
        return false;
    }
    case LiftStep::Push: {
        // Forward along the track, into the block.
        Pad(std::clamp(2.0f * (gBlockStart[0] - c->position[0]), -0.3f, 0.3f), 0.8f, false);
        if (gFixedActions.push >= 0 && c->typeBlock.action.id == gFixedActions.push)
            ++gPushFrames;
        // Until the block has slid onto the pad and stays there.
        if (block->state & kPushFinished) {
            Pad(0.0f, 0.0f, false);
            char text[200];
            std::snprintf(text, sizeof text, "from %s to %s pushing frames %d action %d push %d",
                          PositionText(gBlockStart).c_str(), BlockText(block).c_str(), gPushFrames,
                          int(c->typeBlock.action.id), int(gFixedActions.push));
            Saw("block pushed", text);
            std::snprintf(text, sizeof text, "target %d completion %u output %u lift before offset %.3f on %d",
                          int(block->CurrentTarget()), unsigned(block->completion), block->GetOutput(0, 0),
                          gLiftMostBefore, gLiftOnBefore);
            Saw("block on the pad", text);
            step(LiftStep::ToLift);
        } else if (at > 1200) {
            Pad(0.0f, 0.0f, false);
            Saw("block pushed", "never, block " + BlockText(block) + " pushing frames " + std::to_string(gPushFrames) +
                                    " " + StateText(c));
            return true;
        }
        return false;
    }
    case LiftStep::ToLift: {
        // Round to the lift's front again.
        float x, frontZ;
        LiftFront(&x, &frontZ);
        static int leg = 0;
        // Aside off the track, past the block, across and up to the lift.
        const float aside = gBlockStart[0] - 1.3f;
        const float legs[4][2] = {{aside, c->position[2]}, {aside, frontZ - 0.5f}, {x, frontZ - 0.5f}, {x, frontZ}};
        if (WalkTo(c, legs[leg][0], leg == 0 ? c->position[2] : legs[leg][1], 0.6f) && ++leg == 4) {
            Saw("at the lift", PositionText(c->position) + " " + LiftText(lift));
            step(LiftStep::LiftUp);
        } else if (at > 900) {
            Saw("at the lift", "never, " + StateText(c));
            return true;
        }
        return false;
    }
    case LiftStep::LiftUp:
    case LiftStep::LiftDown: {
        // Switched on, the lift cycles: the walker waits for it at the top,
        // then back at the bottom.
        const bool up = gStep == LiftStep::LiftUp;
        Pad(0.0f, 0.0f, false);
        if (lift->state == (up ? kLiftTop : kLiftBottom)) {
            // At the top, the frame read back first.
            if (up && !PlayerViewShotReady())
                return false;
            if (up) {
                Saw("lift edge at the top", LiftEdgeText(lift));
                Saw("lift moved after the pad", std::to_string(gLiftMovedAfter) + " frames");
            }
            Saw(up ? "lift up" : "lift down", LiftText(lift));
            step(up ? LiftStep::LiftDown : LiftStep::Board);
        } else if (at > 1500) {
            Saw(up ? "lift up" : "lift down", "never, " + LiftText(lift));
            return true;
        }
        return false;
    }
    case LiftStep::Board:
        // On at the bottom, to the platform's back half, before it rises.
        if (WalkTo(c, sample::kWorkshopLiftX, sample::kWorkshopLiftZ + 0.3f, 0.6f)) {
            if (lift->state == kLiftRising || at > 60) {
                gRideFrom = c->position[1];
                gLiftFrom = lift->offset;
                Saw("on the lift", PositionText(c->position) + " " + LiftText(lift) + " " + StateText(c));
                step(LiftStep::Ride);
            }
        } else if (at > 600) {
            Saw("on the lift", "never, " + StateText(c) + " " + LiftText(lift));
            return true;
        }
        return false;
    case LiftStep::Ride:
        Pad(0.0f, 0.0f, false);
        if (lift->state == kLiftTop) {
            char text[200];
            std::snprintf(text, sizeof text, "from %.3f to %.3f lift from %.3f to %.3f ground %d", gRideFrom,
                          c->position[1], gLiftFrom, lift->offset, int(c->onGround));
            Saw("rode the lift", text);
            Pad(0.0f, 0.3f, true);
            step(LiftStep::Jump);
        } else if (at > 900) {
            Saw("rode the lift", "never, " + StateText(c) + " " + LiftText(lift));
            return true;
        }
        return false;
    case LiftStep::Jump:
        // The jump, leaning towards the shelf, until the hands catch the ledge.
        gHighest = std::max(gHighest, c->position[1]);
        if (at == 3)
            Pad(0.0f, 0.3f, false);
        if (gLedgeHangIds.ledgeAction >= 0 && c->typeBlock.action.id == gLedgeHangIds.ledgeAction) {
            Pad(0.0f, 0.0f, false);
            auto* ledge = dynamic_cast<GizmoLedge*>(Gizmo_AsBase(c->actionGizmo));
            char text[200];
            std::snprintf(text, sizeof text, "action %d ledge %s at %s highest %.3f", int(c->typeBlock.action.id),
                          ledge ? ledge->name : "none", PositionText(c->position).c_str(), gHighest);
            Saw("ledge grab", text);
            step(LiftStep::Hang);
        } else if (at > 240) {
            Pad(0.0f, 0.0f, false);
            char text[80];
            std::snprintf(text, sizeof text, " highest %.3f", gHighest);
            Saw("ledge grab", "never, " + StateText(c) + text);
            return true;
        }
        return false;
    case LiftStep::Hang:
        // Hanging once the grab has played.
        if (!(c->typeBlock.action.flags & kLedgeGrabAnimRunning)) {
            Saw("hanging", PositionText(c->position) + " action " + std::to_string(int(c->typeBlock.action.id)));
            step(LiftStep::Climb);
        } else if (at > 300) {
            Saw("hanging", "never, the grab still plays: " + StateText(c));
            return true;
        }
        return false;
    case LiftStep::Climb:
        // The climb-up button, pressed afresh until the walker lets go to climb;
        // then leaning onto the shelf as the climb lifts it over the edge.
        if (c->typeBlock.action.id == gLedgeHangIds.ledgeAction)
            Pad(0.0f, 0.0f, at % 4 < 2);
        else
            Pad(0.0f, 0.6f, false);
        // Done once standing on the shelf's top, past its edge.
        if (c->onGround && c->typeBlock.action.id != gLedgeHangIds.ledgeAction && c->velocity[1] <= 0.0f &&
            c->position[2] > sample::kWorkshopShelfFrontZ + 0.2f &&
            std::fabs(c->position[1] - sample::kWorkshopShelfTop) < 0.1f) {
            Pad(0.0f, 0.0f, false);
            Saw("climbed", PositionText(c->position) + " " + StateText(c));
            return true;
        }
        if (at > 300) {
            Pad(0.0f, 0.0f, false);
            Saw("climbed", "never, " + StateText(c));
            return true;
        }
        return false;
    }
    return true;
}

} // namespace probe
