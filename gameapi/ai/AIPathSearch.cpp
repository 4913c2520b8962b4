/*
 * Finds routes between convex nodes with an A* search that can pause when its time budget is used
 * and resume on a later call. Submitting a query links it into a manager list and tries the route
 * cache; processing it runs the search held by the start node's area, and a found path becomes a
 * cache entry. That search context serves one owner at a time and is released when the search
 * ends. Results and cache entries point at each other, so the destructors of both break the link.
 */
#include "gameapi/ai/AIPathSearch.h"

#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rytimer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

int32_t gPathSearchReserve = 0;

float Distance(const float* a, const float* b)
{
    return RyVecDist(a, b, nullptr);
}

float F(const SearchRecord* r)
{
    return r->g + r->h;
}

// Keeps the open array sorted by f, descending: after every larger f, before
// an equal or smaller one, so the first of equal records is taken first.
void InsertOpen(SearchContext* c, SearchRecord* r)
{
    const float f = F(r);
    // The binary search needs the array sorted, so a record whose f has changed must be taken out
    // before it is inserted again.
    auto at = std::lower_bound(c->open.begin(), c->open.end(), f,
                               [](const SearchRecord* e, float value) { return F(e) > value; });
    c->open.insert(at, r);
}

float ElapsedMs(const RyTicks& begin)
{
    RyTicks now, spent;
    RyGetTicks(&now);
    RyTicksSub(&spent, &now, &begin);
    return RyTicksToMs(&spent);
}

SearchRecord* RecordOf(SearchContext* c, AStarItem* item)
{
    if (!item || item->id < 0 || size_t(item->id) >= c->records.size())
        return nullptr;
    SearchRecord* r = &c->records[size_t(item->id)];
    // A record is filled when first touched in a search, since the reset leaves its item null, so
    // the goal test is made once per record. The lists hold pointers to records, so the vector
    // must not be resized during a search.
    if (!r->item) {
        *r = SearchRecord{};
        r->item = item;
        r->reachesGoal = uint8_t(item->ReachesGoal(&c->goalItem) ? 1 : 0);
    }
    return r;
}

bool KeysMatch(const AIRouteKey& a, const AIRouteKey& b)
{
    // The owner id is part of the key but isn't compared, so a route found for one owner serves
    // others with the same ends, capabilities, zones and radius.
    return a.start == b.start && a.goal == b.goal && a.capabilities == b.capabilities &&
           a.zoneMask == b.zoneMask && std::fabs(a.radius - b.radius) <= FLT_EPSILON;
}

RouteCacheEntry* FindKey(CSListHeader<RouteCacheEntry>& list, const AIRouteKey& key)
{
    for (RouteCacheEntry* r = list.First(); r; r = CSListHeader<RouteCacheEntry>::Next(r))
        if (KeysMatch(r->key, key))
            return r;
    return nullptr;
}

void BindResult(SearchResult* result, RouteCacheEntry* route)
{
    result->route = route;
    route->users.Append(result);
}

bool InList(const QueryList& list, const SearchQuery* query)
{
    for (SearchQuery* q = list.First(); q; q = QueryList::Next(q))
        if (q == query)
            return true;
    return false;
}

} // namespace

// ---- records -----------------------------------------------------------------

AIRouteKey SearchQuery::Key() const
{
    AIRouteKey key;
    key.start = startNode;
    key.goal = goalNode;
    key.capabilities = capabilities;
    key.zoneMask = zoneMask;
    key.radius = radius;
    key.ownerId = ownerId;
    return key;
}

SearchQuery::~SearchQuery()
{
    if (manager) {
        // The list is searched first because a stored index alone doesn't prove that the query is
        // still linked.
        if (listIndex >= 0 && listIndex < AIManager::kQueryLists && InList(manager->queries[listIndex], this))
            manager->queries[listIndex].Unlink(this);
        if (manager->current == this) {
            manager->current = nullptr;
            AIConvexArea* area = startNode ? startNode->area : nullptr;
            // A half-done search is let go only if this query's owner holds it; left in progress,
            // it would keep other owners from searching the area.
            if (area && area->search.ownerId == ownerId)
                SearchContext_Release(&area->search);
        }
    }
    state = kQueryFailed;
    delete result;
}

SearchResult::~SearchResult()
{
    if (query && query->result == this)
        query->result = nullptr;
    if (route) {
        for (RouteUser* u = route->users.First(); u; u = CSListHeader<RouteUser>::Next(u))
            if (u == this) {
                route->users.Unlink(this);
                break;
            }
    }
}

void SearchResult::RouteDropped()
{
    route = nullptr;
}

RouteCacheEntry::~RouteCacheEntry()
{
    while (RouteUser* u = users.First()) {
        // Each pass takes the first user off, so the loop ends, and the callback keeps the result
        // from pointing at a freed route.
        users.Unlink(u);
        u->RouteDropped();
    }
    AIRoutePoint_FreeChain(head);
}

void AIRoutePoint_FreeChain(AIRoutePoint* first)
{
    for (AIRoutePoint* p = first; p;) {
        AIRoutePoint* next = p->next;
        delete p;
        p = next;
    }
}

void RouteCacheEntry_Release(CSListHeader<RouteCacheEntry>* list, RouteCacheEntry* entry)
{
    if (!entry)
        return;
    if (list)
        for (RouteCacheEntry* r = list->First(); r; r = CSListHeader<RouteCacheEntry>::Next(r))
            if (r == entry) {
                list->Unlink(entry);
                break;
            }
    delete entry;
}

void RouteCacheEntry::Prepend(AStarItem* item)
{
    AIRoutePoint* p = new AIRoutePoint;
    p->item = item;
    p->next = head;
    if (head)
        head->prev = p;
    else
        tail = p;
    head = p;
    ++count;
}

// ---- the search context --------------------------------------------------------

void SearchContext_Reset(SearchContext* c)
{
    c->entries.clear();
    c->closed.clear();
    c->open.clear();
    for (SearchRecord& r : c->records)
        r = SearchRecord{};
    // Wiping the records clears the two fixed ends as well, so their items are put back; without
    // them AStar_Step reports no path.
    if (c->startRecord) {
        c->startRecord->item = &c->startItem;
        c->startRecord->reachesGoal = 0;
    }
    if (c->goalRecord)
        c->goalRecord->item = &c->goalItem;
    c->goalNode = nullptr;
    c->startItem.destination = nullptr;
    c->goalItem.destination = nullptr;
    const size_t reserve = size_t(gPathSearchReserve);
    if (c->open.capacity() < reserve)
        c->open.reserve(reserve);
    if (c->closed.capacity() < reserve)
        c->closed.reserve(reserve);
}

void SearchContext_Release(SearchContext* c)
{
    c->inProgress = 0;
    c->ownerId = 0;
    SearchContext_Reset(c);
}

int32_t AStar_Step(SearchContext* c, uint32_t capabilities, float width, uint32_t zoneMask, float budgetMs,
                   float* elapsedMs)
{
    RyTicks begin;
    RyGetTicks(&begin);
    auto report = [&](int32_t result) {
        if (elapsedMs)
            *elapsedMs = ElapsedMs(begin);
        return result;
    };
    if (!c || !c->startRecord || !c->goalRecord || !c->startRecord->item || !c->goalRecord->item)
        return report(kAStarNoPath);
    const float* goalPosition = c->goalItem.position;
    // Only the first call seeds the open list with the start; a resumed search goes on with the
    // lists as they were left.
    if (!c->inProgress) {
        SearchRecord* s = c->startRecord;
        s->g = 0.0f;
        s->h = Distance(c->startItem.position, goalPosition);
        s->open = 1;
        InsertOpen(c, s);
        c->inProgress = 1;
    }
    int32_t expanded = 0;
    for (;;) {
        if (c->open.empty())
            return report(kAStarNoPath);
        SearchRecord* r = c->open.back();
        c->open.pop_back();
        r->open = 0;
        // The goal counts when it is taken from the open list, not when first reached, so a
        // cheaper way found in the meantime can still replace its parent.
        if (r == c->goalRecord)
            return report(kAStarFound);

        AStarItem* from = r->item;
        // A goal reachable from here is tried first, ahead of the links; goalTried then sends the
        // loop to the first link instead of asking for the link after the goal item.
        AStarItem* candidate = r->reachesGoal ? static_cast<AStarItem*>(&c->goalItem) : from->FirstLink();
        bool goalTried = !r->reachesGoal;
        while (candidate) {
            AStarItem* n = candidate;
            if (n->Admits(capabilities, width, zoneMask) &&
                (r == c->startRecord || n->AdmitsFrom(capabilities, width, from))) {
                if (SearchRecord* nr = RecordOf(c, n)) {
                    n->UpdatePosition(c->startItem.position, goalPosition, width);
                    // With g 4, a distance of 3, a cost factor of 2 and an extra cost of 1 this
                    // gives 11. The position is updated first because the distance uses it.
                    const float cost = r->g + Distance(n->position, from->position) * from->CostFactor() + n->ExtraCost();
                    if ((!nr->open && !nr->closed) || cost < nr->g) {
                        nr->parent = r;
                        nr->g = cost;
                        nr->h = Distance(n->position, goalPosition);
                        if (nr->closed) {
                            c->closed.erase(std::remove(c->closed.begin(), c->closed.end(), nr), c->closed.end());
                            nr->closed = 0;
                        }
                        if (nr->open) {
                            // Its f dropped: it moves to the place of the new f.
                            c->open.erase(std::find(c->open.begin(), c->open.end(), nr));
                        }
                        nr->open = 1;
                        InsertOpen(c, nr);
                    }
                }
            }
            if (!goalTried) {
                goalTried = true;
                candidate = from->FirstLink();
            } else {
                candidate = from->NextLink(n);
            }
        }
        r->closed = 1;
        c->closed.push_back(r);
        ++c->expanded;
        // The clock is read only after every 20th expansion, so even a budget of 0 allows at least
        // 20 in a call.
        if (++expanded % 20 == 0 && ElapsedMs(begin) > budgetMs)
            return report(kAStarBudgetUsed);
    }
}

// ---- queries ---------------------------------------------------------------------

int32_t SearchQuery_CacheLookup(SearchQuery* q)
{
    if (!q || !q->manager)
        return 0;
    const AIRouteKey key = q->Key();
    if (RouteCacheEntry* route = FindKey(q->manager->routes, key)) {
        SearchResult* result = new SearchResult;
        result->query = q;
        result->status = 0;
        result->cost = 0.0f;
        // The old result's destructor clears q->result, so the new one is stored after it.
        delete q->result;
        q->result = result;
        BindResult(result, route);
        route->remainingTime = route->baseTime + 5.0f;
        q->state = kQueryFinished;
        return 1;
    }
    // A known failure also ends the query, but without making a result.
    if (RouteCacheEntry* failed = FindKey(q->manager->failedKeys, key)) {
        failed->remainingTime = failed->baseTime + 5.0f;
        q->state = kQueryFinished;
        return 1;
    }
    return 0;
}

float SearchQuery_Process(SearchQuery* q, float budgetMs)
{
    if (!q || q->state == kQueryFailed)
        return 0.0f;
    // Start and goal must be two different nodes of one area, since the search context belongs to
    // the area.
    if (!q->startNode || !q->goalNode || q->goalNode == q->startNode || !q->startNode->area ||
        q->startNode->area != q->goalNode->area) {
        q->state = kQueryFailed;
        return 0.0f;
    }
    q->state = kQuerySearching;
    AIConvexArea* area = q->startNode->area;
    SearchContext* c = &area->search;
    // Another owner's search is left alone, and this query ends without running a step.
    if (c->inProgress && c->ownerId != q->ownerId) {
        q->state = kQueryFinished;
        return 0.0f;
    }
    if (c->inProgress && c->goalNode != q->goalNode) {
        SearchContext_Release(c);
        q->state = kQueryFinished;
        return 0.0f;
    }
    if (!c->inProgress) {
        if (c->records.size() < 2)
            area->NumberItems();
        SearchContext_Reset(c);
        std::memcpy(c->startItem.position, q->startPosition, sizeof q->startPosition);
        c->startItem.destination = q->startNode;
        for (ConvexEdge* e = q->startNode->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            c->entries.push_back(e);
        std::memcpy(c->goalItem.position, q->goalPosition, sizeof q->goalPosition);
        c->goalItem.destination = q->goalNode;
        c->goalNode = q->goalNode;
        c->ownerId = q->ownerId;
    }
    float spent = 0.0f;
    const int32_t step = AStar_Step(c, q->capabilities, 2.0f * q->radius, q->zoneMask, budgetMs, &spent);
    // The state stays searching and the context stays in progress, so the next call goes on from
    // here.
    if (step == kAStarBudgetUsed)
        return spent;
    if (step == kAStarNoPath) {
        SearchContext_Release(c);
        q->state = kQueryFinished;
        return spent;
    }
    SearchRecord* last = c->goalRecord->parent;
    if (!q->result) {
        q->result = new SearchResult;
        q->result->query = q;
    }
    // The goal's parent has g for the way so far and h for the distance left: 7 and 3 give 10.
    q->result->cost = last ? last->g + last->h : 0.0f;
    q->result->status = 2;
    if (q->manager) {
        RouteCacheEntry* route = new RouteCacheEntry;
        route->key = q->Key();
        CSListLinkBase* link = CSListLink<RouteCacheEntry>::LinkOf(route);
        CSListHeader<RouteCacheEntry>& routes = q->manager->routes;
        link->next = routes.first;
        link->prev = nullptr;
        if (routes.first)
            routes.first->prev = link;
        else
            routes.last = link;
        routes.first = link;
        ++routes.count;
        if (q->result->route != route) {
            // A result is a user of one route at a time, so it leaves the old list before it joins
            // the new one.
            if (q->result->route)
                q->result->route->users.Unlink(q->result);
            BindResult(q->result, route);
        }
        // The walk begins at the goal's parent and stops at the start, the record without a
        // parent. Prepending turns it round: goal, B, A, start gives the chain A, B. It must
        // finish before the release, which wipes the parents.
        for (SearchRecord* r = last; r && r->parent; r = r->parent)
            route->Prepend(r->item);
    }
    SearchContext_Release(c);
    q->state = kQueryFinished;
    return spent;
}

void AIManager_SubmitQuery(AIManager* manager, SearchQuery* query, int32_t listIndex)
{
    if (!manager || !query)
        return;
    if (listIndex < 0 || listIndex >= AIManager::kQueryLists)
        listIndex = 0;
    query->manager = manager;
    query->listIndex = listIndex;
    query->state = kQuerySearching;
    manager->queries[listIndex].Append(query);
    // The manager and state are set before this because the lookup needs the manager and a hit
    // overwrites the state. The query stays in the list even then.
    SearchQuery_CacheLookup(query);
}

void AI_CreatePathSearchBuffer()
{
    // Only the size is noted here; a context reserves the space at its next reset. Repeated calls
    // change nothing.
    if (gPathSearchReserve == 0)
        gPathSearchReserve = 256;
}

int32_t AI_PathSearchReserve()
{
    return gPathSearchReserve;
}
