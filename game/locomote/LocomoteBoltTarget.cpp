#include "game/locomote/GizmoLocomote.h"

#include "game/characters/AimTarget.h"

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
    if (!search)
        return nullptr;
    const GizmoAimSearch aim = GizmoAimSearch_Unpack(*search);
    if (!aim.origin)
        return nullptr;
    AimCone cone;
    if (gAimServices.boltCone)
        gAimServices.boltCone(aim.boltType, &cone);
    float aimDirection[3] = {0.0f, 0.0f, 1.0f};
    if (aim.aimMode && aim.direction)
        AimCone_AimDirection(cone, aim.direction, aimDirection);
    const GizmoBase* kept =
        character && gGizmoLocomote.keptAimTarget ? gGizmoLocomote.keptAimTarget(character) : nullptr;
    const float* o = aim.origin;
    struct Candidate {
        GizmoLocomote* gizmo = nullptr;
        int32_t part = -1;
        float point[3] = {};
    } best, fallback;
    float bestDistance = aim.maxSquared;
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
            if (p[0] < o[0] - aim.range || p[0] > o[0] + aim.range || p[2] < o[2] - aim.range ||
                p[2] > o[2] + aim.range)
                continue;
            const float offset[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
            const float d = offset[0] * offset[0] + (aim.flat ? 0.0f : offset[1] * offset[1]) + offset[2] * offset[2];
            if (!(d < aim.maxSquared) || !(d < bestDistance) ||
                !AimCone_Admits(cone, offset, d, aimDirection, aim.aimMode != 0) || !Targetable(g, piece))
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
