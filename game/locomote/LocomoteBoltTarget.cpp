#include "game/locomote/GizmoLocomote.h"

#include "game/characters/AimTarget.h"
#include "game/gizmos/GizmoAimScan.h"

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

} // namespace

GizmoHead* GizmoLocomoteManager::FindTarget(CharacterInstance* character, const GizmoTargetSearch* search,
                                            float* outDistance, float* outPoint, float* outNormal, uint8_t* outPart)
{
    GizmoAimScan scan;
    if (!GizmoAimScan_Begin(search, &scan))
        return nullptr;
    const GizmoBase* kept =
        character && gGizmoLocomote.keptAimTarget ? gGizmoLocomote.keptAimTarget(character) : nullptr;
    const float* o = scan.aim.origin;
    struct Candidate {
        GizmoLocomote* gizmo = nullptr;
        int32_t part = -1;
        float point[3] = {};
    } best, fallback;
    float bestDistance = scan.aim.maxSquared;
    for (GizmoBase* b = gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b)) {
        auto* g = dynamic_cast<GizmoLocomote*>(b);
        if (!g || !g->IsOn())
            continue;
        for (int32_t i = 0; i < g->PieceCount(); ++i) {
            LocomotePiece* piece = g->Piece(i);
            float p[3];
            if (!piece->special || !gGizmoLocomote.engineObject || gGizmoLocomote.engineObject(piece->special) < 0 ||
                !g->GetPartPosition(p, i))
                continue;
            float d = 0.0f;
            if (!GizmoAimScan_Admits(scan, p, &d) || !(d < bestDistance) || !Targetable(g, piece))
                continue;
            Candidate& into = g == kept ? fallback : best;
            into.gizmo = g;
            into.part = i;
            std::memcpy(into.point, p, sizeof p);
            if (g != kept)
                bestDistance = d;
        }
    }
    if (best.gizmo && gGizmoLocomote.aimBlocked && gGizmoLocomote.aimBlocked(o, best.point))
        best = Candidate{};
    const Candidate& chosen = best.gizmo ? best : fallback;
    if (!chosen.gizmo)
        return nullptr;
    if (outPoint)
        std::memcpy(outPoint, chosen.point, sizeof chosen.point);
    if (outDistance)
        *outDistance = best.gizmo ? bestDistance : 1.0e9f;
    if (outNormal)
        outNormal[0] = outNormal[1] = outNormal[2] = 0.0f;
    if (outPart)
        *outPart = static_cast<uint8_t>(chosen.part);
    return Gizmo_Handle(chosen.gizmo);
}
