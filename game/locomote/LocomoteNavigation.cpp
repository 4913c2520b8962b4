// Navigation of built constructions: the per-frame switch of the node and
// edge groups named after the construction, and the debug display.

#include "game/locomote/GizmoLocomote.h"

#include "gameapi/ai/AINavGroups.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

int32_t gLocomoteDebug = 0;
LocomoteDebugHooks gLocomoteDebugDraw{};

namespace {
constexpr uint32_t kEdgeClosed = 0x80000000u;
}

int32_t GizmoLocomote_NavigationKind(const char* name)
{
    if (!name)
        return 0;
    for (int32_t k : {1, 3, 4}) {
        char want[16];
        std::snprintf(want, sizeof want, "Locomote%d", k);
        if (strcasecmp(name, want) == 0)
            return k;
    }
    return 0;
}

void GizmoLocomote_UpdateNavigation(GizmoLocomote* g, WorldInfo*)
{
    if (!g || (!g->navNodeGroup && !g->navEdgeGroup))
        return;
    const bool complete = GizmoLocomote_IsComplete(g) != 0;
    if (g->navNodeGroup)
        NodeGroup_ApplyMode(g->navNodeGroup, complete ? 0 : 1);
    if (g->navEdgeGroup) {
        if (complete)
            EdgeGroup_ClearEdgeFlags(g->navEdgeGroup, kEdgeClosed);
        else
            EdgeGroup_SetEdgeFlags(g->navEdgeGroup, kEdgeClosed);
    }
}

void GizmoLocomoteManager::Update(WorldInfo* level, float)
{
    for (GizmoBase* b = gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b))
        if (auto* g = dynamic_cast<GizmoLocomote*>(b))
            GizmoLocomote_UpdateNavigation(g, level);
}

// ---- the debug display

void LocomotePiece_ModeText(GizmoLocomote* g, LocomotePiece* p, char* out, int32_t size)
{
    const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, p, nullptr, 8, 0);
    Entity* body = LocomotePart_Body(p);
    const bool simulated = body && gGizmoLocomote.bodySimulated && gGizmoLocomote.bodySimulated(body);
    if (!simulated)
        std::snprintf(out, static_cast<size_t>(size), "%s: %i", "Kinematic", n);
    else if (n == 0)
        std::snprintf(out, static_cast<size_t>(size) < 15 ? static_cast<size_t>(size) : 15, "%s", "Dynamic");
    else
        std::snprintf(out, static_cast<size_t>(size), "%s: %i", "Glued", n);
}

namespace {
void Text(const float* at, const char* text, uint8_t r, uint8_t g, uint8_t b)
{
    if (gLocomoteDebugDraw.text)
        gLocomoteDebugDraw.text(at, text, r, g, b);
}

float AngleDegrees(const float* m)
{
    int32_t a;
    if (m[8] == 0.0f)
        a = m[10] >= 0.0f ? 0 : 32768;
    else
        a = static_cast<int32_t>(std::atan2(m[8], m[10]) * (32768.0f / 3.14159265f));
    return static_cast<float>(a) * 360.0f / 65536.0f;
}

void Angles(const LocomotePart* part, const char* format)
{
    float m[16];
    if (!part->special || !gGizmoLocomote.startMatrix || !gGizmoLocomote.startMatrix(part->special, m))
        LocomotePart_Matrix(part, m);
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(AngleDegrees(m)));
    Text(m + 12, text, 0xFF, 0, 0);
}
} // namespace

void GizmoLocomote_DrawStuds(const LocomotePart* part, const std::vector<std::unique_ptr<LocomoteStud>>& studs,
                             size_t count)
{
    if (!part || !gLocomoteDebugDraw.marker)
        return;
    float m[16], w[3];
    LocomotePart_Matrix(part, m);
    for (size_t i = 0; i < studs.size() && i < count; ++i) {
        LocomoteStud_World(studs[i].get(), m, w);
        gLocomoteDebugDraw.marker(w, 0.02f, studs[i]->kind == 1 ? 0xFFFF0000u : 0xFF0000FFu);
    }
}

void GizmoLocomote_DrawDebug(GizmoLocomote* g)
{
    if (!g)
        return;
    for (const auto& plate : g->plates)
        Angles(plate.get(), "baseplate angle: %.1f");
    for (const auto& p : g->pieces)
        Angles(p.get(), "piece angle: %.1f");
    for (const auto& up : g->pieces) {
        LocomotePiece* p = up.get();
        float m[16];
        LocomotePart_Matrix(p, m);
        const float* at = m + 12;
        float lo[3], hi[3];
        if (p->special && gGizmoLocomote.localBounds && gLocomoteDebugDraw.box &&
            gGizmoLocomote.localBounds(p->special, lo, hi))
            gLocomoteDebugDraw.box(lo, hi, m, 0xFF0000FFu);
        GizmoLocomote_DrawStuds(p, p->studsA, kLocoMaxStuds);
        GizmoLocomote_DrawStuds(p, p->studsB, kLocoMaxStuds);
        char mode[32];
        LocomotePiece_ModeText(g, p, mode, sizeof mode);
        float centre[3] = {}, radius = 0.0f;
        if (p->special && gGizmoLocomote.boundingSphere)
            gGizmoLocomote.boundingSphere(p->special, centre, &radius);
        const float top = centre[1] + radius;
        const float modeAt[3] = {at[0], at[1] - 0.5f * top, at[2]};
        const float localAt[3] = {at[0], at[1] - (0.5f * top + 0.5f), at[2]};
        const bool lifting = p->status & LOCOPIECE_LIFTING, lowering = p->status & LOCOPIECE_LOWERING;
        // Lifting red, lowering yellow, else cyan; "LOCAL" always red.
        const uint8_t r = (lifting || lowering) ? 0xFF : 0, gr = lifting ? 0 : 0xFF, b = (lifting || lowering) ? 0 : 0xFF;
        Text(at, LocomotePiece_StateName(p->state), r, gr, b);
        Text(modeAt, mode, r, gr, b);
        Text(localAt, "LOCAL", 0xFF, 0, 0);
        if (p->body && gLocomoteDebugDraw.arrow) {
            gLocomoteDebugDraw.arrow(at, m + 0, 1.0f, 0xFF00FF00u);
            gLocomoteDebugDraw.arrow(at, m + 4, 1.0f, 0xFFFF0000u);
        }
        LocomotePart* list[8];
        const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, p, list, 8, 0);
        for (int32_t i = 0; i < n; ++i)
            if (list[i] && gLocomoteDebugDraw.line) {
                float o[16];
                LocomotePart_Matrix(list[i], o);
                gLocomoteDebugDraw.line(at, o + 12, 0xFF00FF00u);
            }
        Text(p->placeMatrix + 12, "Correct Pos", 0, 0xFF, 0);
    }
    for (const auto* set : {&g->plates, &g->extraPlates})
        for (const auto& plate : *set)
            GizmoLocomote_DrawStuds(plate.get(), plate->studs, kLocoMaxPlateStuds);
    if (!g->plates.empty()) {
        float m[16];
        LocomotePart_Matrix(g->plates[0].get(), m);
        char text[32];
        std::snprintf(text, sizeof text, "%s: %i", "Joins", static_cast<int32_t>(g->joins.size()));
        Text(m + 12, text, 0, 0xFF, 0);
    }
}

void GizmoLocomoteManager::Draw(WorldInfo*, float)
{
    if (!gLocomoteDebug)
        return;
    for (GizmoBase* b = gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b))
        if (auto* g = dynamic_cast<GizmoLocomote*>(b))
            GizmoLocomote_DrawDebug(g);
}
