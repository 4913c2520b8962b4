#include "gameapi/ai/AIGraphLinks.h"

#include "gameapi/ai/AINavGroups.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/kine/KineObjects.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kAutoCreated = 0x10000000;
constexpr uint32_t kObjectMadeByCode = 0x10000000; // bit 28 of the cell's object flags

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool InGroupers(AIManager* manager, const float* a, const float* b)
{
    for (Grouper* g = manager->groupers.First(); g; g = CSListHeader<Grouper>::Next(g))
        if ((g->rules & kGrouperRefusesLinks) && ObjectBox_TestSegment(g, a, b))
            return true;
    return false;
}

} // namespace

bool ObjectBox_Build(const Grouper* grouper, float* centre, float axes[3][3], float* halfSizes)
{
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        const float* row = grouper->matrix + 4 * i;
        const float len = std::sqrt(Dot(row, row));
        halfSizes[i] = len;
        for (int k = 0; k < 3; ++k)
            axes[i][k] = len > 0.0f ? row[k] / len : 0.0f;
        ok = ok && len > 0.0f && std::isfinite(len);
        centre[i] = grouper->matrix[12 + i];
    }
    return ok;
}

int32_t ObjectBox_TestSegment(const Grouper* grouper, const float* a, const float* b)
{
    float c[3], axes[3][3], h[3];
    if (!grouper || !a || !b || !ObjectBox_Build(grouper, c, axes, h))
        return 0;
    // The segment in box coordinates, clipped against the three slabs.
    float p[3], d[3];
    const float da[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    const float db[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        p[i] = Dot(da, axes[i]);
        const float q = Dot(db, axes[i]);
        d[i] = q - p[i];
        inside = inside && std::fabs(p[i]) <= h[i] && std::fabs(q) <= h[i];
    }
    if (inside)
        return 1;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) {
            if (std::fabs(p[i]) > h[i])
                return 0;
            continue;
        }
        float u = (-h[i] - p[i]) / d[i], v = (h[i] - p[i]) / d[i];
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (!(t0 <= t1))
            return 0;
    }
    return 2;
}

void AIManager_BuildObjectEdgeGroups(AIManager* manager)
{
    if (!manager)
        return;
    for (Grouper* g = manager->groupers.First(); g; g = CSListHeader<Grouper>::Next(g)) {
        if (!(g->rules & kGrouperEdgeGroup))
            continue;
        EdgeGroup* group = ConvexGraph_NewEdgeGroup(manager, 0, 0);
        group->SetName(g->GetName());
        for (ConvexGraph* graph = manager->graphs.First(); graph; graph = CSListHeader<ConvexGraph>::Next(graph))
            for (ConvexNode* n = graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n))
                for (ConvexEdge* e = n->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
                    const uint32_t kind = e->Kind();
                    int32_t hit = 0;
                    if (kind == kConvexEdge) {
                        hit = ObjectBox_TestSegment(g, e->min, e->max);
                    } else if (kind == kConvexLink || kind == kConvexDynamicLink) {
                        float root[3], dest[3];
                        e->GetEndPoint(root, nullptr, 1);
                        e->GetEndPoint(dest, nullptr, 2);
                        hit = ObjectBox_TestSegment(g, root, dest);
                    }
                    if (hit)
                        group->edges.push_back(e);
                }
    }
    AIManager_BuildLinkEdgeGroups(manager);
}

void AIManager_BuildLinkEdgeGroups(AIManager* manager)
{
    if (!manager)
        return;
    for (AIConvexLocatorLink* l = manager->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l)) {
        if (!l->madeEdge || ShortString_Length(l->edgeGroup) == 0)
            continue;
        char name[33];
        std::strncpy(name, ShortString_Text(l->edgeGroup), 32);
        name[32] = 0;
        EdgeGroup* group = AIManager_FindEdgeGroup(manager, name);
        if (!group) {
            group = ConvexGraph_NewEdgeGroup(manager, 0, 0);
            group->SetName(name);
        }
        bool member = false;
        for (ConvexEdge* e : group->edges)
            member = member || e == l->madeEdge;
        if (!member)
            group->edges.push_back(l->madeEdge);
    }
}

ConvexLink* ConvexLink_Create(AIManager* manager, ConvexNode* from, ConvexNode* to, const float* fromPoint,
                              const float* toPoint, float rootRadius, float destRadius, float rootHeight,
                              float destHeight, uint32_t capabilities, float cost, uint32_t owner)
{
    if (!manager || !from || !to || from == to || !fromPoint || !toPoint)
        return nullptr;
    if (InGroupers(manager, fromPoint, toPoint))
        return nullptr;
    auto* link = new ConvexLink;
    for (int k = 0; k < 3; ++k) {
        link->min[k] = link->rootPosition[k] = fromPoint[k];
        link->max[k] = link->destPosition[k] = toPoint[k];
    }
    link->rootRadius = rootRadius;
    link->destRadius = destRadius;
    link->rootHeight = rootHeight;
    link->destHeight = destHeight;
    link->destination = to;
    link->required |= capabilities;
    link->SetCost(!(cost > 0.0f) ? 0u : cost >= 255.0f ? 255u : uint32_t(cost));
    link->attributes |= kAutoCreated;
    link->data = owner;
    from->AddEdge(link);
    return link;
}

ConvexDynamicLink* ConvexDynamicLink_CreateAtNode(AIManager* manager, ConvexNode* node, const float* point,
                                                  uint8_t rootIsDynamic, const float* offset,
                                                  uint32_t capabilities, uint32_t owner)
{
    if (!manager || !node || !point)
        return nullptr;
    float p[3];
    node->GetPosition(p);
    const float below[3] = {p[0], p[1] - 0.01f, p[2]};
    if (InGroupers(manager, p, below))
        return nullptr;
    auto* link = new ConvexDynamicLink;
    link->attributes |= kAutoCreated;
    if (rootIsDynamic) {
        link->flags |= kEdgeRootDynamic;
        for (int k = 0; k < 3; ++k)
            link->min[k] = link->rootPosition[k] = link->fromPosition[k] = point[k];
    }
    for (int k = 0; offset && k < 3; ++k)
        link->offset[k] = offset[k];
    link->required |= capabilities;
    link->data = owner;
    node->AddEdge(link);
    return link;
}

ConvexDynamicNode* ConvexGraph_GetDynamicNodeForObject(AIManager* manager, PlaceableBase* object)
{
    if (!manager || !object)
        return nullptr;
    for (ConvexGraph* g = manager->graphs.First(); g; g = CSListHeader<ConvexGraph>::Next(g))
        for (ConvexNode* n : g->dynamicNodes)
            if (n->isDynamic && static_cast<ConvexDynamicNode*>(n)->object == object)
                return static_cast<ConvexDynamicNode*>(n);
    ConvexGraph* first = manager->graphs.First();
    if (!first || !dynamic_cast<RigidObject*>(object))
        return nullptr;
    auto* node = new ConvexDynamicNode;
    node->object = object;
    node->attributes |= kObjectMadeByCode;
    first->AddNode(node);
    return node;
}
