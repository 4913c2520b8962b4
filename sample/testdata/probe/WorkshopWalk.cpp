// The workshop walk: the walker goes up to the switch before the gate and
// pulls it with the pad's action button; the level's flow switches the gate
// on, the gate rises, and the walker goes through the gap under it, on
// into the lift room.
#include "sample/testdata/probe/Probe.h"

#include "ry2api/ry3d/ryframestate.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "sample/SampleWorkshop.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace probe {
namespace {

// After the gate: the store room before the wall, then back through the gap
// (first to its middle line before the wall) and on to the lift room.
enum class WorkshopStep { Request, Loading, ToSwitch, Closed, Pull, Opening, Open, Through, Store, BackToGap, BackThrough,
                          LiftRoom };
WorkshopStep gStep = WorkshopStep::Request;
uint32_t gFrom = 0;
int32_t gLevel = -1;
std::string gSwitchStates;

GizSwitch* Lever()
{
    GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
    GizmoManager* m = sys && gGizSwitchType >= 0 ? GizmoSys_GetManager(sys, gGizSwitchType) : nullptr;
    return dynamic_cast<GizSwitch*>(GizmoManager::FindGizmo(m, sample::kWorkshopSwitchName));
}

GizmoLift* Gate()
{
    GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
    GizmoManager* m = sys && GizmoLift_TypeId >= 0 ? GizmoSys_GetManager(sys, GizmoLift_TypeId) : nullptr;
    return dynamic_cast<GizmoLift*>(GizmoManager::FindGizmo(m, sample::kWorkshopGateName));
}

std::string GateText(GizmoLift* gate)
{
    char text[160];
    std::snprintf(text, sizeof text, "state %d offset %.3f active %d panel %s", int(gate->state), gate->offset,
                  (gate->flags & kGizmoActive) ? 1 : 0,
                  gate->parts[0] ? PositionText(gate->parts[0]->GetPosition()).c_str() : "none");
    return text;
}

// The gate's lower edge in the last shot: up the picture's column through a
// point of the panel's left half, from where its lower edge stands at rest,
// the first row in the panel's own colour; and the rows its lower edge
// projects to at rest and at the top of its travel.
std::string GateEdgeText()
{
    const float* vp = gShotHasView ? gShotViewProjection : nullptr;
    const float x = -0.6f * sample::kWorkshopGapHalf, z = sample::kWorkshopWallZ - sample::kWorkshopGatePanelHalfThickness;
    const float restY = sample::kWorkshopGate[1] + kLiftPartTable[0].verticalOffset;
    const float rest[3] = {x, restY, z};
    const float top[3] = {x, restY + float(sample::kWorkshopGateSteps) * kLiftStep, z};
    UINT col = 0, restRow = 0, topCol = 0, topRow = 0;
    if (!vp || gShot.empty())
        return std::string("not in the picture: ") + (vp ? "no shot" : "no view");
    if (!PixelOf(vp, rest, gShotWidth, gShotHeight, &col, &restRow) ||
        !PixelOf(vp, top, gShotWidth, gShotHeight, &topCol, &topRow))
        return "not in the picture: its edge is off the view from " + PositionText(ryFrameState.currentCamera.world + 12);
    int edge = -1;
    for (int row = int(restRow) + 2; row >= 0 && edge < 0; --row) {
        if (GateOrange(gShot[size_t(row) * gShotWidth + col]))
            edge = row;
    }
    char text[120];
    std::snprintf(text, sizeof text, "edge %d rest %u top %u column %u", edge, restRow, topRow, col);
    return text;
}

} // namespace

bool WorkshopWalk(uint32_t in)
{
    const uint32_t at = in - gFrom;
    const auto step = [&](WorkshopStep next) {
        gStep = next;
        gFrom = in;
    };
    CharacterInstance* c = PlayerSlots[0];
    switch (gStep) {
    case WorkshopStep::Request:
        gLevel = LevelIndex("workshop");
        if (gLevel < 0) {
            Saw("workshop", "not in the level list");
            return true;
        }
        RequestLevel(gLevel);
        step(WorkshopStep::Loading);
        return false;
    case WorkshopStep::Loading: {
        if (!LevelPlaying(gLevel)) {
            if (at > 1500) {
                Saw("workshop", "never played");
                return true;
            }
            return false;
        }
        GIZFLOW* flow = GizmoWorld_LevelFlow(gCurrentWorld);
        GizSwitch* lever = Lever();
        GizmoLift* gate = Gate();
        char text[200];
        std::snprintf(text, sizeof text, "level %d flow boxes %d switch %s gate %s player %s", int(gLevel),
                      flow ? int(flow->boxes.count) : -1, lever ? "yes" : "none", gate ? "yes" : "none",
                      PositionText(c->position).c_str());
        Saw("workshop", text);
        if (!lever || !gate)
            return true;
        Saw("gate at start", GateText(gate));
        WorkshopPotSeen();
        Pad(0.0f, 0.6f, false);
        step(WorkshopStep::ToSwitch);
        return false;
    }
    case WorkshopStep::ToSwitch: {
        GizSwitch* lever = Lever();
        // Forward until within the switch's reach of its use point.
        if (c->position[2] > lever->usePoint[2] - 0.3f) {
            Pad(0.0f, 0.0f, false);
            Saw("at the switch", PositionText(c->position) + " use point " + PositionText(lever->usePoint));
            step(WorkshopStep::Closed);
        } else if (at > 600) {
            Pad(0.0f, 0.0f, false);
            Saw("at the switch", "never, " + StateText(c));
            return true;
        }
        return false;
    }
    case WorkshopStep::Closed:
        // The walker at rest before the closed gate: the frame read back.
        if (at < 20 || !PlayerViewShotReady())
            return false;
        Saw("gate closed edge", GateEdgeText());
        Saw("gate closed", GateText(Gate()));
        PadB(true);
        step(WorkshopStep::Pull);
        return false;
    case WorkshopStep::Pull: {
        GizSwitch* lever = Lever();
        static int lastState = -1;
        if (int(lever->state) != lastState) {
            lastState = int(lever->state);
            gSwitchStates += (gSwitchStates.empty() ? "" : " ") + std::to_string(lastState);
        }
        if (at == 2)
            PadB(false);
        if (lever->state == kSwitchDownForGood) {
            char text[160];
            std::snprintf(text, sizeof text, "down %d output %u states %s action %d", (lever->switchFlags & kSwitchDown) ? 1 : 0,
                          lever->GetOutput(0, 0), gSwitchStates.c_str(), int(c->typeBlock.action.id));
            Saw("switch", text);
            step(WorkshopStep::Opening);
        } else if (at > 600) {
            PadB(false);
            Saw("switch", "never down, states " + gSwitchStates + " " + StateText(c));
            return true;
        }
        return false;
    }
    case WorkshopStep::Opening: {
        // The flow switches the gate on; it rises to the top of its travel.
        GizmoLift* gate = Gate();
        if (gate->state == kLiftTop && c->typeBlock.action.id != gSwitchUser.switchAction) {
            Saw("gate open", GateText(gate));
            step(WorkshopStep::Open);
        } else if (at > 900) {
            Saw("gate open", "never, " + GateText(gate));
            return true;
        }
        return false;
    }
    case WorkshopStep::Open:
        if (!PlayerViewShotReady())
            return false;
        Saw("gate open edge", GateEdgeText());
        step(WorkshopStep::Through);
        return false;
    case WorkshopStep::Through:
        // Forward, steered onto the gap's middle line.
        Pad(std::clamp(-2.0f * c->position[0], -1.0f, 1.0f), 1.0f, false);
        if (c->position[2] > sample::kWorkshopThroughZ) {
            Pad(0.0f, 0.0f, false);
            Saw("through the gate", PositionText(c->position) + " " + GateText(Gate()));
            step(WorkshopStep::Store);
            return false;
        }
        if (at > 600) {
            Pad(0.0f, 0.0f, false);
            Saw("through the gate", "never, " + StateText(c) + " " + GateText(Gate()));
            return true;
        }
        return false;
    case WorkshopStep::Store:
        if (WorkshopStoreWalk(in))
            step(WorkshopStep::BackToGap);
        return false;
    case WorkshopStep::BackToGap:
    case WorkshopStep::BackThrough:
        if (gStep == WorkshopStep::BackToGap) {
            if (WalkTowards(c, 0.0f, sample::kWorkshopWallZ - 1.5f, 0.3f, 0.8f))
                step(WorkshopStep::BackThrough);
        } else {
            Pad(std::clamp(-2.0f * c->position[0], -1.0f, 1.0f), 1.0f, false);
            if (c->position[2] > sample::kWorkshopThroughZ) {
                Pad(0.0f, 0.0f, false);
                step(WorkshopStep::LiftRoom);
            }
        }
        if (at > 900) {
            Pad(0.0f, 0.0f, false);
            Saw("back through the gate", "never, " + StateText(c) + " " + GateText(Gate()));
            return true;
        }
        return false;
    case WorkshopStep::LiftRoom:
        return WorkshopLiftWalk(in);
    }
    return true;
}

} // namespace probe
