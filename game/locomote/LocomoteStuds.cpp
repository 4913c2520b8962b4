// Stud generation: the studs of every part are found once, at run time, by
// casting a grid of rays at the part's own collision shape.

#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "game/locomote/LocomoteBodies.h"

#include "physics/Entity.h"
#include "physics/KineCast.h"

#include <cmath>

namespace {
// Grid spacing between studs, and the margin from the box edge to the first ray.
constexpr float kPitch = 0.0762f;
constexpr float kInset = 0.04f;
constexpr uint8_t kStudSurface = 6;

// Replaces the contents of out, so stud pointers taken from it earlier become invalid. It
// generates twice, first to count and then to fill, and both calls need identical arguments or the
// buffer size would not match. Each stud has its own allocation, so its address survives growth of
// the vector.
void StudsFor(KuboSpecial* special, std::vector<std::unique_ptr<LocomoteStud>>& out, int32_t max, uint32_t kind,
              const float* ray, float reach, float lift, bool anySurface)
{
    out.clear();
    const int32_t n = GizmoLocomote_GenerateStuds(special, nullptr, max, kind, ray, reach, lift, anySurface ? 1 : 0);
    if (n <= 0)
        return;
    std::vector<LocomoteStud> studs(static_cast<size_t>(n));
    GizmoLocomote_GenerateStuds(special, studs.data(), max, kind, ray, reach, lift, anySurface ? 1 : 0);
    for (const LocomoteStud& s : studs)
        out.push_back(std::make_unique<LocomoteStud>(s));
}
} // namespace

// Casts a grid of rays at the part's own body and turns each accepted hit into a stud in the
// part's local frame. With a null out it only counts; otherwise out needs room for the number
// found, at most max. The ray is given in local space, and reach is the local height it starts
// from.
int32_t GizmoLocomote_GenerateStuds(KuboSpecial* special, LocomoteStud* out, int32_t max, uint32_t kind,
                                    const float* ray, float reach, float lift, int32_t anySurface)
{
    if (!special || !ray || max < 1)
        return 0;
    if (LocomoteSpecial_EngineObject(special) == -1)
        return 0;
    Entity* body = special->Body();
    float m[16], lo[3], hi[3];
    if (!body || !LocomoteSpecial_Matrix(special, m) || !LocomoteSpecial_LocalBounds(special, lo, hi))
        return 0;
    const float extentX = hi[0] - lo[0], extentZ = hi[2] - lo[2];
    // Written as negated comparisons so that a NaN extent is refused too.
    if (!(extentX > kInset) || !(extentZ > kInset))
        return 0;
    const float rayLength = std::sqrt(ray[0] * ray[0] + ray[1] * ray[1] + ray[2] * ray[2]);
    float liftVector[3] = {};
    if (rayLength > 0.0f)
        for (int32_t c = 0; c < 3; ++c)
            liftVector[c] = -ray[c] / rayLength * lift;
    // The ray along the part's rotation.
    float direction[3];
    for (int32_t c = 0; c < 3; ++c)
        direction[c] = ray[0] * m[c] + ray[1] * m[4 + c] + ray[2] * m[8 + c];
    int32_t count = 0;
    // An extent of 0.2 gives offsets 0.04, 0.1162 and 0.1924, so a square of that size gets nine
    // rays. Both loops check the count, so max is never exceeded.
    for (float x = kInset; x < extentX && count < max; x += kPitch)
        for (float z = kInset; z < extentZ && count < max; z += kPitch) {
            const float local[3] = {lo[0] + x, reach, lo[2] + z};
            float world[3];
            for (int32_t c = 0; c < 3; ++c)
                world[c] = local[0] * m[c] + local[1] * m[4 + c] + local[2] * m[8 + c] + m[12 + c];
            KineRay r;
            r.origin = KineVec(world[0], world[1], world[2], 1.0f);
            r.displacement = KineVec(direction[0], direction[1], direction[2], 0.0f);
            r.flags = 3;
            r.layerMask = 0xFFFF;
            r.exclusionMask = 0;
            r.entityTypeMask = 0xFFFF;
            r.motionMask = 3;
            FirstPointCollector hit;
            if (!Entity::CastRay(body, r, hit) || hit.GetFraction() >= 1.0f)
                continue;
            // Unless anySurface is set, only faces tagged as stud surface yield a stud; smooth
            // parts of the shape are passed over.
            if (!anySurface && hit.surfaceTag != kStudSurface)
                continue;
            // Back into the part's frame (rigid: the transposed rotation), lifted off the face.
            const float d[3] = {hit.point.x - m[12], hit.point.y - m[13], hit.point.z - m[14]};
            LocomoteStud s;
            float* p[3] = {&s.x, &s.y, &s.z};
            for (int32_t r2 = 0; r2 < 3; ++r2)
                *p[r2] = d[0] * m[r2 * 4 + 0] + d[1] * m[r2 * 4 + 1] + d[2] * m[r2 * 4 + 2] + liftVector[r2];
            s.kind = kind;
            if (out)
                out[count] = s;
            ++count;
        }
    return count;
}

// Cheap to call every frame: a part is marked once it has been processed, even when no stud was
// found, and is skipped from then on. Plates get studs from above only; pieces get kind 0 from
// above in studsA and kind 1 from below in studsB.
void GizmoLocomote_PrepareStuds(GizmoLocomote* g)
{
    if (!g)
        return;
    const float down[4] = {0.0f, -20.0f, 0.0f, 0.0f}, up[4] = {0.0f, 20.0f, 0.0f, 0.0f};
    for (auto* plates : {&g->plates, &g->extraPlates})
        for (const auto& plate : *plates) {
            if (plate->flags & 0x10000u)
                continue;
            // With LOCO_STUDS_ON_TOP a plate takes studs on any surface the rays hit. Pieces
            // always need the stud surface.
            StudsFor(plate->special, plate->studs, kLocoMaxPlateStuds, 0, down, 5.0f, 0.015f,
                     (g->options & LOCO_STUDS_ON_TOP) != 0);
            plate->flags |= 0x10000u;
        }
    for (const auto& p : g->pieces) {
        if (p->status & LOCOPIECE_STUDS_DONE)
            continue;
        StudsFor(p->special, p->studsA, kLocoMaxStuds, 0, down, 5.0f, 0.015f, false);
        StudsFor(p->special, p->studsB, kLocoMaxStuds, 1, up, -5.0f, -0.015f, false);
        p->status |= LOCOPIECE_STUDS_DONE;
    }
}

// Builds a pose at the middle of the resting plate and reports whether the piece would find a
// click target there. out must hold 16 floats and is overwritten even on failure, with the
// identity or the rejected pose, so use it only when the result is nonzero.
int32_t GizmoLocomote_FindRestOnBasePlate(GizmoLocomote* g, WorldInfo*, LocomotePiece* p, float* out)
{
    for (int32_t i = 0; i < 16; ++i)
        out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    if (!g || !p || !p->special || !p->restingPlate || !GizmoLocomote_IsBasePlate(g, p->restingPlate) ||
        !p->restingPlate->special)
        return 0;
    float plo[3], phi[3], blo[3], bhi[3];
    if (!LocomoteSpecial_LocalBounds(p->restingPlate->special, blo, bhi) || !LocomoteSpecial_LocalBounds(p->special, plo, phi))
        return 0;
    LocomotePart_Matrix(p->restingPlate, out);
    // The plate's box centre (X, Z) through its matrix, with the piece's box bottom 0.02 below the plate's top.
    const float centre[3] = {0.5f * (blo[0] + bhi[0]), bhi[1] - 0.02f - plo[1], 0.5f * (blo[2] + bhi[2])};
    float world[3];
    for (int32_t c = 0; c < 3; ++c)
        world[c] = centre[0] * out[c] + centre[1] * out[4 + c] + centre[2] * out[8 + c] + out[12 + c];
    out[12] = world[0];
    out[13] = world[1];
    out[14] = world[2];
    // The piece is moved to the trial pose for the search and then put back, so the move must stay
    // paired with the restore below. The search may also replace restingPlate, since it writes its
    // target there.
    float previous[16];
    LocomotePart_Matrix(p, previous);
    p->special->SetAnimFlag29(1);
    p->special->SetMatrix(out);
    const int32_t found = GizmoLocomote_FindClickTarget(g, p, &p->restingPlate, nullptr, nullptr, out);
    p->special->SetMatrix(previous);
    return found;
}

// Does nothing unless the piece's resting plate is a base plate. Both the special and its body
// receive the matrix, which keeps the drawn object and the physics at the same spot.
void GizmoLocomote_PlaceOnBasePlate(GizmoLocomote* g, WorldInfo*, LocomotePiece* p, const float* matrix)
{
    if (!g || !p || !p->special || !matrix || !p->restingPlate || !GizmoLocomote_IsBasePlate(g, p->restingPlate))
        return;
    p->special->SetAnimFlag29(1);
    p->special->SetMatrix(matrix);
    if (Entity* body = LocomotePart_Body(p))
        LocomoteBody_SetMatrix(body, matrix);
}
