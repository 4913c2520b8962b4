// The workshop's light puzzle in play: the workshop played again, the walker
// given a light staff of the level's own type, walks up to the hand mirror
// and takes it with the action button; its beam runs straight at the wall.
// Turned with the stick, the beam's end moves onto the receiver, which is lit,
// and the level's flow opens the beam gate. Frames read back before the
// mirror is taken, with the beam at the wall and with it on the receiver show
// the beam's colour along its projected line only where the beam is. Put down
// again, the beam goes out (a frame read back shows none) and the gate stays open.
#include "sample/testdata/probe/Probe.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "ry2api/ry3d/rymaterial.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "sample/SampleWorkshop.h"
#include "sample/SampleWorkshopBeam.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class BeamStep { Request, Loading, Give, ToMirror, Dark, Take, Held, Turn, Opening, OnReceiver, PutDown, Out, Done };
BeamStep gBeamStep = BeamStep::Request;
uint32_t gBeamFrom = 0;
int32_t gBeamLevel = -1;
constexpr uint64_t kLightAbility = 0x8000;
// The beam's first line, straight from the mirror at the wall, as the trace made it.
float gStraightEnd[3] = {};

GizmoManager* Manager(int32_t type)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
    return sys && type >= 0 ? GizmoSys_GetManager(sys, type) : nullptr;
}
GizmoLightBeam* Light(const char* name)
{
    return dynamic_cast<GizmoLightBeam*>(GizmoManager::FindGizmo(Manager(GizmoLightBeam_TypeId), name));
}
GizmoLightBeam* Mirror() { return Light(sample::kWorkshopMirrorName); }
GizmoLightBeam* Receiver() { return Light(sample::kWorkshopReceiverName); }
GizmoLift* BeamGate()
{
    return dynamic_cast<GizmoLift*>(GizmoManager::FindGizmo(Manager(GizmoLift_TypeId), sample::kWorkshopBeamGateName));
}

std::string GateText(GizmoLift* gate)
{
    if (!gate)
        return "none";
    char text[160];
    std::snprintf(text, sizeof text, "state %d offset %.3f active %d panel %s", int(gate->state), gate->offset,
                  (gate->flags & kGizmoActive) ? 1 : 0,
                  gate->parts[0] ? PositionText(gate->parts[0]->GetPosition()).c_str() : "none");
    return text;
}

// Where the mirror's beam ends now: its first segment's end.
void BeamEnd(const GizmoLightBeam* m, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = m->origin[i] + m->segment.hitDir[i] * m->segment.length;
}

std::string MirrorText(const GizmoLightBeam* m)
{
    float end[3];
    BeamEnd(m, end);
    char text[200];
    std::snprintf(text, sizeof text, "lit %d hit %u state %u length %.2f end %s", m->Has(kLightLit) ? 1 : 0,
                  m->segment.HitKind(), m->segment.State(), m->segment.length, PositionText(end).c_str());
    return text;
}

// The beam's colour as the frame shows it: white (nothing else of the room is).
bool BeamWhite(uint32_t rgb)
{
    return (rgb >> 16 & 0xFF) >= 0xD0 && (rgb >> 8 & 0xFF) >= 0xD0 && (rgb & 0xFF) >= 0xD0;
}

// The eye of the shot's view-projection (row vectors): the point the
// projection takes to clip x = y = w = 0, by Cramer's rule.
bool ShotEye(float* eye)
{
    const float* m = gShotViewProjection;
    float a[3][3], b[3];
    const int cols[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 3; ++i)
            a[r][i] = m[i * 4 + cols[r]];
        b[r] = -m[12 + cols[r]];
    }
    const auto det = [](const float (*q)[3]) {
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    const float d = det(a);
    if (std::fabs(d) < 1e-12f)
        return false;
    for (int k = 0; k < 3; ++k) {
        float c[3][3];
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 3; ++i)
                c[r][i] = i == k ? b[r] : a[r][i];
        eye[k] = det(c) / d;
    }
    return true;
}

// Whether the sight line from the eye to a point passes, short of the point
// by `before`, through the upright cylinder of the given radius and heights
// about a character's feet.
bool SightCrosses(const float* eye, const float* point, const float* feet, float radius, float low, float high,
                  float before)
{
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = point[k] - eye[k];
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length <= before)
        return false;
    constexpr int kSteps = 400;
    const float last = 1.0f - before / length;
    for (int i = 0; i <= kSteps; ++i) {
        const float t = last * float(i) / float(kSteps);
        const float q[3] = {eye[0] + d[0] * t, eye[1] + d[1] * t, eye[2] + d[2] * t};
        const float dx = q[0] - feet[0], dz = q[2] - feet[2];
        if (dx * dx + dz * dz <= radius * radius && q[1] >= feet[1] + low && q[1] <= feet[1] + high)
            return true;
    }
    return false;
}

// Whether anything of the holder lies on the sight line to a point, with a margin about its box.
bool HolderNear(const float* eye, const float* point, const CharacterInstance* c)
{
    return SightCrosses(eye, point, c->position, 0.6f, -0.1f, 2.0f, 0.0f);
}

// Each of `points` points along the line from one point to another, from
// the share `start` of the way over the share `span`, that lands in the
// shot: visit(point, x, y).
template <class Visit>
void ForEachShotPointAlong(const float* from, const float* to, int points, float start, float span, Visit visit)
{
    for (int i = 0; i < points; ++i) {
        const float t = start + span * float(i) / float(points - 1);
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = from[k] + (to[k] - from[k]) * t;
        UINT x = 0, y = 0;
        if (PixelOf(gShotViewProjection, p, gShotWidth, gShotHeight, &x, &y))
            visit(p, x, y);
    }
}

// Of the points all along the beam's line, those the holder stands in front
// of (well inside its box as the eye sees it) and those nothing of the holder
// is near: how many of each show the beam's white at their own pixel.
std::string InFrontText(const CharacterInstance* c, const float* from, const float* to)
{
    float eye[3];
    if (!gShotHasView || gShot.size() != size_t(gShotWidth) * gShotHeight || !c || !ShotEye(eye))
        return "no shot";
    int behind = 0, behindWhite = 0, clear = 0, clearWhite = 0;
    ForEachShotPointAlong(from, to, 80, 0.02f, 0.96f, [&](const float* p, UINT x, UINT y) {
        const bool white = BeamWhite(gShot[size_t(y) * gShotWidth + x]);
        // The walker's box is 0.6 wide and 1.8 tall, standing on its feet.
        if (SightCrosses(eye, p, c->position, 0.22f, 0.15f, 1.65f, 0.1f)) {
            ++behind;
            behindWhite += white ? 1 : 0;
        } else if (!HolderNear(eye, p, c)) {
            ++clear;
            clearWhite += white ? 1 : 0;
        }
    });
    char text[120];
    std::snprintf(text, sizeof text, "behind the holder %d white of %d clear %d white of %d", behindWhite, behind,
                  clearWhite, clear);
    return text;
}

// Of the points along the line from one point to another, those the holder
// stands in front of left out, how many land on a pixel of the beam's
// colour (or one beside it), of how many land in the shot.
std::string LineText(const float* from, const float* to)
{
    float eye[3];
    const CharacterInstance* c = PlayerSlots[0];
    if (!gShotHasView || gShot.size() != size_t(gShotWidth) * gShotHeight || !c || !ShotEye(eye))
        return "no shot";
    int seen = 0, white = 0;
    ForEachShotPointAlong(from, to, 100, 0.05f, 0.9f, [&](const float* p, UINT x, UINT y) {
        if (HolderNear(eye, p, c))
            return;
        ++seen;
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
            for (int dx = -1; dx <= 1 && !hit; ++dx) {
                const int px = int(x) + dx, py = int(y) + dy;
                if (px >= 0 && py >= 0 && px < int(gShotWidth) && py < int(gShotHeight))
                    hit = BeamWhite(gShot[size_t(py) * gShotWidth + size_t(px)]);
            }
        white += hit ? 1 : 0;
    });
    return std::to_string(white) + " of " + std::to_string(seen);
}

// The shot along the beam's two lines: straight at the wall, and onto the receiver.
std::string LinesText(const GizmoLightBeam* m)
{
    const GizmoLightBeam* r = Receiver();
    return "straight " + LineText(m->origin, gStraightEnd) + " receiver " + (r ? LineText(m->origin, r->origin) : "none");
}

// The material the light manager draws beams with, and whether it is the
// level scene's "LightBeam1" object's, with its blend and depth modes.
std::string BeamMaterialText()
{
    auto* lights = dynamic_cast<GizmoLightBeamManager*>(Manager(GizmoLightBeam_TypeId));
    if (!lights)
        return "no light manager";
    RYMTL* used = lights->materials[0];
    RYMTL* level = gCurrentWorld ? EffectScene_FindSpecialPart(gCurrentWorld->levelScene, "LightBeam1") : nullptr;
    if (!used)
        return "none";
    char text[120];
    std::snprintf(text, sizeof text, "%s blend %u depth %u listed %d",
                  used == level ? "level LightBeam1" : "another", (used->stateA >> 8) & 15u, (used->stateA >> 22) & 3u,
                  used->dlistRecord ? 1 : 0);
    return text;
}

} // namespace

bool WorkshopBeamWalk(uint32_t in)
{
    const uint32_t at = in - gBeamFrom;
    const auto step = [&](BeamStep next) {
        gBeamStep = next;
        gBeamFrom = in;
    };
    const auto stop = [](const char* what, const std::string& why) {
        Pad(0.0f, 0.0f, false);
        PadB(false);
        Saw(what, "never, " + why);
        return true;
    };
    CharacterInstance* c = PlayerSlots[0];
    switch (gBeamStep) {
    case BeamStep::Request:
        gBeamLevel = LevelIndex("workshop");
        if (gBeamLevel < 0)
            return stop("beam puzzle", "no workshop in the level list");
        RequestLevel(gBeamLevel);
        step(BeamStep::Loading);
        return false;
    case BeamStep::Loading: {
        if (!LevelPlaying(gBeamLevel) || at < 3) {
            if (at > 1500)
                return stop("beam puzzle", "the workshop never played again");
            return false;
        }
        GizmoLightBeam* m = Mirror();
        GizmoLightBeam* r = Receiver();
        GizmoLift* gate = BeamGate();
        if (!m || !r || !gate)
            return stop("beam puzzle", std::string("mirror ") + (m ? "yes" : "none") + " receiver " +
                                           (r ? "yes" : "none") + " gate " + (gate ? "yes" : "none"));
        char text[200];
        std::snprintf(text, sizeof text, "mirror on %d lit %d receiver on %d lit %d output %u handle %s", m->IsOn() ? 1 : 0,
                      m->Has(kLightLit) ? 1 : 0, r->IsOn() ? 1 : 0, r->Has(kLightLit) ? 1 : 0, r->GetOutput(0, 0),
                      PositionText(m->handlePoint).c_str());
        Saw("beam puzzle", text);
        Saw("receiver models", std::string("base ") + (r->baseModel ? PositionText(r->baseModel->GetPosition()) : "none") +
                                   " receiver " + (r->receiverModel ? PositionText(r->receiverModel->GetPosition()) : "none"));
        Saw("beam gate at start", GateText(gate));
        step(BeamStep::Give);
        return false;
    }
    case BeamStep::Give: {
        if (at == 1) {
            // The staff, given into the hand.
            ItemType* type = ItemType_FindByName(gCurrentWorld, sample::kWorkshopStaffType);
            GizItem* staff = type ? GizItem_CreateFromType(gCurrentWorld, type, 0, 0, nullptr) : nullptr;
            if (!staff)
                return stop("staff held", type ? "no staff made of its type" : "no staff type in the level");
            if (!Character_AddItem(c, staff, 1, 0, 1, type->lifetime, 1))
                return stop("staff held", "the staff was not given");
            return false;
        }
        if (Character_GetAltAbilityMask(c) & kLightAbility) {
            Saw("staff held", "light ability carried " + std::to_string((Character_GetAbilityMask(c) & kLightAbility) ? 1 : 0));
            step(BeamStep::ToMirror);
        } else if (at > 300) {
            return stop("staff held", "carried " + std::to_string((Character_GetAbilityMask(c) & kLightAbility) ? 1 : 0));
        }
        return false;
    }
    case BeamStep::ToMirror: {
        if (!StickKnown(c))
            return false;
        const GizmoLightBeam* m = Mirror();
        if (WalkTowards(c, m->handlePoint[0], m->handlePoint[2], 0.2f, 0.5f)) {
            step(BeamStep::Dark);
            return false;
        }
        if (at > 900)
            return stop("at the mirror", StateText(c));
        return false;
    }
    case BeamStep::Dark: {
        // Stood at the handle, the mirror offered and not yet taken: the frame read back.
        if (at < 30 || !PlayerViewShotReady())
            return false;
        GizmoLightBeam* m = Mirror();
        // The line the beam will first take: the mirror's aim to the wall, as the trace will find it.
        const float face = sample::kWorkshopWallZ - sample::kWorkshopWallHalfThickness;
        const float reach = m->aimDir[2] > 0.1f ? (face - m->origin[2]) / m->aimDir[2] : 5.0f;
        for (int i = 0; i < 3; ++i)
            gStraightEnd[i] = m->origin[i] + m->aimDir[i] * reach;
        Saw("at the mirror", PositionText(c->position) + " " + MirrorText(m));
        Saw("beam picture before", LinesText(m));
        PadB(true);
        step(BeamStep::Take);
        return false;
    }
    case BeamStep::Take: {
        if (at == 2)
            PadB(false);
        GizmoLightBeam* m = Mirror();
        if (c->typeBlock.action.id == gLightBeamIds.actionLightBeam && m->Has(kLightLit) && at > 2) {
            BeamEnd(m, gStraightEnd);
            Saw("mirror taken", MirrorText(m));
            step(BeamStep::Held);
        } else if (at > 300) {
            return stop("mirror taken", "action " + std::to_string(c->typeBlock.action.id) + " " + MirrorText(m));
        }
        return false;
    }
    case BeamStep::Held: {
        // The beam at the wall, once the hold has settled: the frame read back.
        if (at < 60 || !PlayerViewShotReady())
            return false;
        Saw("beam picture straight", LinesText(Mirror()));
        Saw("beam in front", InFrontText(c, Mirror()->origin, gStraightEnd));
        Saw("beam material", BeamMaterialText());
        step(BeamStep::Turn);
        return false;
    }
    case BeamStep::Turn: {
        // The stick towards the receiver turns the mirror; the beam's end moves.
        GizmoLightBeam* m = Mirror();
        GizmoLightBeam* r = Receiver();
        SteerTowards(c, r->origin[0] - m->origin[0], r->origin[2] - m->origin[2], 1.0f, false);
        if (r->Has(kLightLit)) {
            Pad(0.0f, 0.0f, false);
            const LightBeamCharacter* h = LightBeam_CharacterOf(c);
            Saw("mirror turned", MirrorText(m) + " turn " + std::to_string(h ? h->turn : 0) + " receiver lit " +
                                     std::to_string(r->GetOutput(0, 0)) + " after " + std::to_string(at) + " frames");
            step(BeamStep::Opening);
        } else if (at > 600) {
            const LightBeamCharacter* h = LightBeam_CharacterOf(c);
            return stop("mirror turned", MirrorText(m) + " turn " + std::to_string(h ? h->turn : 0) + " action " +
                                             std::to_string(c->typeBlock.action.id));
        }
        return false;
    }
    case BeamStep::Opening: {
        GizmoLift* gate = BeamGate();
        if (gate->state == kLiftTop) {
            Saw("beam gate open", GateText(gate) + " receiver lit " + std::to_string(Receiver()->GetOutput(0, 0)));
            step(BeamStep::OnReceiver);
        } else if (at > 900) {
            return stop("beam gate open", GateText(gate) + " " + MirrorText(Mirror()));
        }
        return false;
    }
    case BeamStep::OnReceiver:
        if (!PlayerViewShotReady())
            return false;
        Saw("beam picture on receiver", LinesText(Mirror()));
        PadB(true);
        step(BeamStep::PutDown);
        return false;
    case BeamStep::PutDown: {
        if (at == 2)
            PadB(false);
        GizmoLightBeam* m = Mirror();
        if (c->typeBlock.action.id != gLightBeamIds.actionLightBeam && !m->Has(kLightLit) && at > 10) {
            Saw("mirror put down", MirrorText(m) + " receiver lit " + std::to_string(Receiver()->GetOutput(0, 0)) +
                                       " gate " + GateText(BeamGate()));
            step(BeamStep::Out);
        }
        if (at > 300)
            return stop("mirror put down", "action " + std::to_string(c->typeBlock.action.id) + " " + MirrorText(m));
        return false;
    }
    case BeamStep::Out:
        // Put down: the frame read back shows no beam.
        if (!PlayerViewShotReady())
            return false;
        Saw("beam picture after", LinesText(Mirror()));
        step(BeamStep::Done);
        return true;
    case BeamStep::Done:
        return true;
    }
    return true;
}

} // namespace probe
