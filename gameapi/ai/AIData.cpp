#include "gameapi/ai/AIData.h"

#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/scene/WanderSpline.h"

#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

float Length3(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

template <class T>
void DeleteAll(CSListHeader<T>& list)
{
    while (T* object = list.First()) {
        list.Unlink(object);
        delete object;
    }
}

} // namespace

// ---- items -----------------------------------------------------------------

float AStarItem::GetCost() const
{
    return float(flags & kEdgeCostMask);
}

void AStarItem::UpdatePosition(const float*, const float*, float)
{
    for (int i = 0; i < 3; ++i)
        position[i] = 0.5f * (min[i] + max[i]);
}

AStarItem* AStarItem::FirstLink()
{
    return destination ? static_cast<AStarItem*>(destination->edges.First()) : nullptr;
}

AStarItem* AStarItem::NextLink(AStarItem* after)
{
    ConvexEdge* edge = after ? dynamic_cast<ConvexEdge*>(after) : nullptr;
    return edge ? static_cast<AStarItem*>(CSListHeader<ConvexEdge>::Next(edge)) : nullptr;
}

int AStarItem::ReachesGoal(const AStarItem* goal) const
{
    return goal && destination && destination == goal->destination ? 1 : 0;
}

int AStarItem::Admits(uint32_t capabilities, float width, const float* costLimit) const
{
    if (required & ~capabilities)
        return 0;
    if (costLimit && *costLimit > 0.0f && GetCost() > *costLimit)
        return 0;
    // A crossing with an extent must be wide enough for the walker.
    const float opening = Length3(min, max);
    if (opening > 0.0f && opening < width)
        return 0;
    return 1;
}

int AStarItem::AdmitsFrom(uint32_t, float, const AStarItem*) const
{
    return 1;
}

float AStarItem::ExtraCost() const
{
    return GetCost();
}

float AStarItem::CostFactor() const
{
    return 1.0f;
}

AStarItem* TempAStarItem::FirstLink()
{
    if (!isStart || !context || context->entries.empty())
        return nullptr;
    return context->entries.front();
}

AStarItem* TempAStarItem::NextLink(AStarItem* after)
{
    if (!isStart || !context)
        return nullptr;
    const auto& entries = context->entries;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (static_cast<AStarItem*>(entries[i]) == after)
            return entries[i + 1];
    return nullptr;
}

int TempAStarItem::ReachesGoal(const AStarItem* goal) const
{
    return !isStart && goal == this ? 1 : 0;
}

// ---- nodes, areas, graphs --------------------------------------------------

ConvexNode::~ConvexNode()
{
    while (ConvexEdge* edge = edges.First()) {
        edges.Unlink(edge);
        delete edge;
    }
    delete[] vertices;
    ShortString_Free(&groupName);
    if (area)
        CMListBase::RemoveItem(&area->nodes, this);
}

void ConvexNode::GetPosition(float* out) const
{
    float sum[3] = {};
    for (int i = 0; i < vertexCount && vertices; ++i)
        for (int k = 0; k < 3; ++k)
            sum[k] += vertices[4 * i + k];
    for (int k = 0; k < 3; ++k)
        out[k] = vertexCount > 0 ? sum[k] / float(vertexCount) : 0.0f;
}

void ConvexNode::AddEdge(ConvexEdge* edge)
{
    if (!edge)
        return;
    edge->source = this;
    edges.Append(edge);
}

void ConvexNode::RemoveEdge(ConvexEdge* edge)
{
    if (edge && edge->source == this) {
        edges.Unlink(edge);
        edge->source = nullptr;
    }
}

AIConvexArea::AIConvexArea()
{
    search.startItem.context = &search;
    search.startItem.isStart = true;
    search.goalItem.context = &search;
}

AIConvexArea::~AIConvexArea()
{
    for (CMListNode* n = nodes.first; n; n = n->next)
        static_cast<ConvexNode*>(n->item)->area = nullptr;
    CMListBase::Clear(&nodes);
    ShortString_Free(&name);
}

void AIConvexArea::AddNode(ConvexNode* node)
{
    if (node && CMListBase::PushBack(&nodes, node))
        node->area = this;
}

void AIConvexArea::NumberItems()
{
    int32_t n = 0;
    for (CMListNode* m = nodes.first; m; m = m->next)
        for (ConvexEdge* e = static_cast<ConvexNode*>(m->item)->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            e->id = n++;
    itemCount = n;
    search.startItem.id = n;
    search.goalItem.id = n + 1;
    search.records.assign(size_t(n) + 2, SearchRecord{});
    search.startRecord = &search.records[size_t(n)];
    search.goalRecord = &search.records[size_t(n) + 1];
}

ConvexGraph::~ConvexGraph()
{
    DeleteAll(nodes);
}

void ConvexGraph::AddNode(ConvexNode* node)
{
    if (!node)
        return;
    node->graph = this;
    nodes.Append(node);
}

// ---- locators, links, groupers ---------------------------------------------

AIConvexLocator::AIConvexLocator(int32_t slot) : Placeable(slot)
{
    std::memcpy(matrix, kIdentity, sizeof matrix);
}

AIConvexLocator::~AIConvexLocator() = default;

void AIConvexLocator::GetMatrix(float* out)
{
    if (out)
        std::memcpy(out, matrix, sizeof matrix);
}

void AIConvexLocator::SetMatrix(const float* in)
{
    if (in)
        std::memcpy(matrix, in, sizeof matrix);
}

void AIConvexLocator::GetPosition(float* out)
{
    if (out)
        std::memcpy(out, &matrix[12], 3 * sizeof(float));
}

void AIConvexLocator::SetPosition(const float* in)
{
    if (!in)
        return;
    std::memcpy(&matrix[12], in, 3 * sizeof(float));
    matrix[15] = 1.0f;
}

AIConvexLocatorLink::~AIConvexLocatorLink()
{
    ShortString_Free(&name);
    ShortString_Free(&edgeGroup);
}

AILocatorRef::~AILocatorRef()
{
    ShortString_Free(&name);
}

AIConvexLocatorSet::~AIConvexLocatorSet()
{
    DeleteAll(refs);
    ShortString_Free(&name);
}

Grouper::Grouper(int32_t slot) : Placeable(slot)
{
    displayFlags = 0;
    classId = 0xFF;
    std::memcpy(matrix, kIdentity, sizeof matrix);
}

void Grouper::GetMatrix(float* out)
{
    if (out)
        std::memcpy(out, matrix, sizeof matrix);
}

void Grouper::SetMatrix(const float* in)
{
    if (in)
        std::memcpy(matrix, in, sizeof matrix);
}

void Grouper::GetPosition(float* out)
{
    if (out)
        std::memcpy(out, &matrix[12], 3 * sizeof(float));
}

void Grouper::SetPosition(const float* in)
{
    if (!in)
        return;
    matrix[12] = in[0];
    matrix[13] = in[1];
    matrix[14] = in[2];
    matrix[15] = 1.0f;
}

// ---- the manager -----------------------------------------------------------

AIManager::~AIManager()
{
    for (QueryList& list : queries)
        DeleteAll(list);
    DeleteAll(routes);
    DeleteAll(failedKeys);
    DeleteAll(links);
    DeleteAll(locatorSets);
    DeleteAll(locators);
    DeleteAll(groupers);
    DeleteAll(spawners);
    DeleteAll(graphs);
    DeleteAll(areas);
    DeleteAll(splines);
}

AIManager* AIManager_Attach(LevelContainer* container)
{
    if (!container)
        return nullptr;
    if (!container->aiManager)
        container->aiManager = new AIManager;
    return container->aiManager;
}

void AIManager_Detach(LevelContainer* container)
{
    if (!container)
        return;
    delete container->aiManager;
    container->aiManager = nullptr;
}

AIManager* AI_GetSlotData(int32_t sceneSlot)
{
    if (sceneSlot < 0 || sceneSlot >= kSceneSlotCount)
        return nullptr;
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, sceneSlot);
    return slot && slot->container ? slot->container->aiManager : nullptr;
}

AIConvexArea* AILevelData_GetArea(AILevelData* data, int32_t index)
{
    if (!data || index < 0 || uint32_t(index) >= data->areas.count)
        return nullptr;
    const int32_t count = int32_t(data->areas.count);
    if (index <= count / 2) {
        AIConvexArea* a = data->areas.First();
        for (int32_t i = 0; i < index && a; ++i)
            a = CSListHeader<AIConvexArea>::Next(a);
        return a;
    }
    CSListLinkBase* link = data->areas.last;
    for (int32_t i = count - 1; i > index && link; --i)
        link = link->prev;
    return CSListLink<AIConvexArea>::ObjectOf(link);
}
