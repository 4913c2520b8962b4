#pragma once

// Path queries over the convex navigation graph: the route cache, the
// time-sliced A* search of an area's search context and the query states.

#include "gameapi/ai/AIData.h"

#include <cstdint>

// Results of an A* step.
enum AStarStepResult : int32_t {
    kAStarNoPath = 0,
    kAStarBudgetUsed = 1,
    kAStarFound = 2,
};

// Frees the entries and clears the records, open and closed arrays.
void SearchContext_Reset(SearchContext* context);
// Gives up the context: no longer in progress, no owner, reset.
void SearchContext_Release(SearchContext* context);

// Runs the search of a loaded context for a walker of the capabilities, width
// and zones for up to budgetMs milliseconds; the
// milliseconds spent go to elapsedMs when given.
int32_t AStar_Step(SearchContext* context, uint32_t capabilities, float width, uint32_t zoneMask,
                   float budgetMs, float* elapsedMs);

// Serves a submitted query from the manager's routes or failed keys: 1 on a
// hit (the query is then finished), 0 otherwise.
int32_t SearchQuery_CacheLookup(SearchQuery* query);
// Works on the query for at most budgetMs milliseconds; returns the
// milliseconds spent.
float SearchQuery_Process(SearchQuery* query, float budgetMs);

// Puts a query into one of the manager's lists and looks it up in the cache.
void AIManager_SubmitQuery(AIManager* manager, SearchQuery* query, int32_t listIndex);

// The AI's shared path-search storage, made once.
void AI_CreatePathSearchBuffer();
// The spare capacity of the open and closed arrays every area's context
// starts with (0 until the buffer is made).
int32_t AI_PathSearchReserve();
