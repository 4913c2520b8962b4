#include "game/locomote/GizmoLocomote.h"

#include "game/actions/Targets.h"
#include "game/app/GameRules.h"
#include "game/characters/AimTarget.h"
#include "game/gizmos/GizmoAimScan.h"
#include "game/gizmos/GizmoUse.h"

#include <cstring>

namespace {

// A loose piece (no join) or one resting on a base plate alone is not worth a
// bolt: only pieces that hold to other pieces can be knocked apart.
bool Targetable(GizmoLocomote* g, LocomotePiece* piece)
{
    LocomotePart* neighbours[2] = {};
    const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, piece, neighbours, 2, 0);
    return n > 1 || (n == 1 && !GizmoLocomote_IsBasePlate(g, neighbours[0]));
}

constexpr int32_t kLocomoteHitCategory = 25; // the use system's category of constructions

// With the game's sight check on, a ray from the origin to the piece that stops
// on anything but a part of its construction hides it.
bool AimBlocked(GizmoLocomote* g, const float* origin, const float* point)
{
    if (!gShootingSettings.lineOfSight)
        return false;
    float hit[3] = {};
    intptr_t hitId = -1;
    if (!Target_CastSightRay(origin, point, hit, &hitId))
        return false;
    return !GizmoUse_HitBelongs(kLocomoteHitCategory, g, hit, hitId);
}

} // namespace

GizmoHead* GizmoLocomoteManager::FindTarget(CharacterInstance* character, const GizmoTargetSearch* search,
                                            float* outDistance, float* outPoint, float* outNormal, uint8_t* outPart)
{
    GizmoAimScan scan;
    if (!GizmoAimScan_Begin(search, &scan))
        return nullptr;
    // The bolt system keeps no setting for holding on to the current target: no construction is kept.
    (void)character;
    const float* o = scan.aim.origin;
    struct Candidate {
        GizmoLocomote* gizmo = nullptr;
        int32_t part = -1;
        float point[3] = {};
    } best;
    float bestDistance = scan.aim.maxSquared;
    for (GizmoBase* b = gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b)) {
        auto* g = dynamic_cast<GizmoLocomote*>(b);
        if (!g || !g->IsOn())
            continue;
        for (int32_t i = 0; i < g->PieceCount(); ++i) {
            LocomotePiece* piece = g->Piece(i);
            float p[3];
            if (!piece->special || LocomoteSpecial_EngineObject(piece->special) < 0 ||
                !g->GetPartPosition(p, i))
                continue;
            float d = 0.0f;
            if (!GizmoAimScan_Admits(scan, p, &d) || !(d < bestDistance) || !Targetable(g, piece))
                continue;
            best.gizmo = g;
            best.part = i;
            std::memcpy(best.point, p, sizeof p);
            bestDistance = d;
        }
    }
    if (!best.gizmo || AimBlocked(best.gizmo, o, best.point))
        return nullptr;
    const Candidate& chosen = best;
    if (outPoint)
        std::memcpy(outPoint, chosen.point, sizeof chosen.point);
    if (outDistance)
        *outDistance = bestDistance;
    if (outNormal)
        outNormal[0] = outNormal[1] = outNormal[2] = 0.0f;
    if (outPart)
        *outPart = static_cast<uint8_t>(chosen.part);
    return Gizmo_Handle(chosen.gizmo);
}
