// The ledge grab search of 8 characters over 2,000 ledge pieces, beside a
// plain loop testing the same points against the pieces' bounding boxes; and
// the grapple manager's late update over 500 roped grapple points, beside a
// plain loop doing the same six frame-scaled steps per rope.
#include "bench/BenchGizmoLevel.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLedgeGrab.h"
#include "game/basics/GameMaths.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Two gizmo searches and updates are timed beside plain loops of like size. Level registers and
// creates the ledge and grapple managers, and each gizmo benchmark fills one of them before its
// timed loop. The ledge pair share the same pieces and the same seekers, so their item rates can
// be set side by side. The grapple pair share just the number of ropes, as the plain loop works on
// flat arrays and needs no level. These counts also enter the item totals, so changing one keeps
// the rates right.
constexpr int kPieces = 2000;
constexpr int kClimbers = 8;
constexpr int kGrapples = 500;

// Ledges and grapple points.
class Level : public benchgizmo::GizmoLevel {
public:
    Level()
    {
        // The row of nulls ends the table. It is static, so the rows stay valid after the
        // constructor returns.
        static const GizmoTypeTableRow table[] = {{Ledge_Register, nullptr}, {Grapple_Register, nullptr}, {nullptr, nullptr}};
        Register(table, 1 << 22);
        Create();
    }
    // Runs before the saved ids and the base class are destroyed, since a destructor's body comes
    // ahead of its members and bases.
    ~Level() { Destroy(); }

private:
    benchgizmo::Saved<int32_t> ledgeId_{GizmoLedge_TypeId};
    benchgizmo::Saved<int32_t> grappleId_{GizmoGrapple_TypeId};
};

// Pieces in rows of 50 along x, 2 units apart in z, at heights 0 to 3.
void AddLedges(Level& level)
{
    for (int i = 0; i < kPieces; ++i) {
        // The integer division picks the row before the scaling. Piece 123 is number 23 of row 2:
        // x about 7.01, height 3, z 4.
        const float at[3] = {(i % 50) * 0.3048f, static_cast<float>(i % 4), (i / 50) * 2.0f};
        auto* g = static_cast<GizmoLedge*>(GizmoManager::CreateGizmo(level.Manager(GizmoLedge_TypeId), &level.world, at, 0, 0));
        g->key = '4';
        // Called after the key is set, so the reset works with the piece's final key.
        g->Reset(&level.world);
    }
}

// The inputs of one search: the grabber, its search box, and the middle of that box.
struct Seeker {
    LedgeGrabber grabber;
    float point[3];
    float lo[3];
    float hi[3];
};

std::vector<Seeker> Seekers()
{
    std::vector<Seeker> s(kClimbers);
    for (int i = 0; i < kClimbers; ++i) {
        Seeker& k = s[i];
        // Even seekers count as players and odd ones do not, so both cases are part of the
        // measurement.
        k.grabber.playerControlled = (i % 2) == 0;
        k.grabber.hangDistance = 0.3f;
        // Spread through the field of ledges. Seeker 3 is at x 5.1, height 3, z 27.3, and the last
        // one's z of 63.3 is still within the rows, which end at 78.
        const float p[3] = {i * 1.7f, static_cast<float>(i % 4), i * 9.0f + 0.3f};
        const float r = 0.9f;
        for (int a = 0; a < 3; ++a) {
            k.grabber.position[a] = p[a];
            k.lo[a] = p[a] - r;
            k.hi[a] = p[a] + r;
        }
        // The height range replaces the one from the loop above: 0.5 below to 0.2 above, while x
        // and z keep 0.9 each way.
        k.lo[1] = p[1] - 0.5f;
        k.hi[1] = p[1] + 0.2f;
        // Has to follow the height change. The middle then sits 0.15 below the grabber's position
        // and matches it in x and z.
        for (int a = 0; a < 3; ++a)
            k.point[a] = (k.lo[a] + k.hi[a]) * 0.5f;
    }
    return s;
}

void BM_LedgeGrabSearch(benchmark::State& state)
{
    Level level;
    AddLedges(level);
    const std::vector<Seeker> seekers = Seekers();
    for (auto _ : state) {
        for (const Seeker& s : seekers) {
            // A fresh copy each time, since the search gets a pointer to a non-const grabber;
            // every iteration thus starts from the same state.
            Seeker k = s;
            uint16_t angle = 0;
            int32_t endStop = 0, startStop = 0;
            benchmark::DoNotOptimize(GizmoLedge_FindGrab(&k.grabber, &level.world, k.point, k.lo, k.hi, &angle,
                                                         &endStop, &startStop, nullptr));
        }
    }
    // An item is one seeker against one piece, 8 * 2,000 = 16,000 per iteration, however many
    // pieces the search really visits.
    state.SetItemsProcessed(state.iterations() * kClimbers * kPieces);
}
BENCHMARK(BM_LedgeGrabSearch);

void BM_PlainLedgeBoxes(benchmark::State& state)
{
    Level level;
    AddLedges(level);
    struct Box {
        float lo[3], hi[3];
    };
    // The bounds are gathered from the manager's linked list before timing, so the timed loop runs
    // over contiguous memory.
    std::vector<Box> boxes;
    GizmoManager* m = level.Manager(GizmoLedge_TypeId);
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* l = static_cast<GizmoLedge*>(g);
        boxes.push_back({{l->boundsMin[0], l->boundsMin[1], l->boundsMin[2]}, {l->boundsMax[0], l->boundsMax[1], l->boundsMax[2]}});
    }
    const std::vector<Seeker> seekers = Seekers();
    for (auto _ : state) {
        for (const Seeker& s : seekers) {
            int hits = 0;
            for (const Box& b : boxes) {
                // Two boxes overlap when their ranges meet on all three axes; boxes that just
                // touch count as hits.
                bool in = true;
                for (int a = 0; a < 3; ++a)
                    in = in && b.hi[a] >= s.lo[a] && b.lo[a] <= s.hi[a];
                hits += in;
            }
            benchmark::DoNotOptimize(hits);
        }
    }
    state.SetItemsProcessed(state.iterations() * kClimbers * kPieces);
}
BENCHMARK(BM_PlainLedgeBoxes);

void BM_GrappleLateUpdate(benchmark::State& state)
{
    Level level;
    auto* m = static_cast<GizmoGrappleManager*>(level.Manager(GizmoGrapple_TypeId));
    for (int i = 0; i < kGrapples; ++i) {
        // Rows of 25, 2 units apart, at height 10. Grapple 130 hangs at x 10, z 10.
        const float at[3] = {(i % 25) * 2.0f, 10.0f, (i / 25) * 2.0f};
        auto* g = static_cast<GizmoGrapple*>(GizmoManager::CreateGizmo(m, &level.world, at, 0, 0));
        // The rope's length and its flag are in place before Reset runs.
        g->ropeLength = 4.0f;
        g->SetFlagBit(kGrappleHasRope, true);
        g->Reset(&level.world);
        // The ground is known (far below), so the update does not probe for it.
        g->groundPoint[1] = -100.0f;
    }
    for (auto _ : state)
        m->LateUpdate(&level.world, 1.0f / 30);
    state.SetItemsProcessed(state.iterations() * kGrapples);
}
BENCHMARK(BM_GrappleLateUpdate);

void BM_PlainRopeSteps(benchmark::State& state)
{
    static const float kRates[6] = {30.0f, 25.0f, 20.0f, 15.0f, 10.0f, 5.0f};
    // Flat arrays with three floats per node and six nodes per rope: node 1 of rope 2 starts at (2
    // * 6 + 1) * 3 = 39. The nodes start at 0 and their targets at 1.
    std::vector<float> nodes(kGrapples * 6 * 3, 0.0f), targets(kGrapples * 6 * 3, 1.0f);
    for (auto _ : state) {
        for (int g = 0; g < kGrapples; ++g)
            for (int k = 0; k < 6; ++k) {
                float* n = &nodes[(g * 6 + k) * 3];
                // Input and output are the same node, so each iteration goes on from where the
                // last one left it.
                Vec3_LerpFrameScaled(n, n, &targets[(g * 6 + k) * 3], kRates[k]);
            }
        benchmark::DoNotOptimize(nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * kGrapples);
}
BENCHMARK(BM_PlainRopeSteps);

} // namespace
