#pragma once

// The scope tree: how much memory each named phase of loading takes. Each
// RyScopeBegin / RyScopeEnd pair becomes a node recording the growth of a
// counter and the drop of usable free bytes in the heap.

#include <cstdint>

struct RyScopeNode {
    char* name;
    int32_t total; // -1 while open
    uint32_t counterBegin;
    uint32_t counterEnd;
    uint32_t flags; // bit 0 from the tree's node flag; bit 2 expands the node in the display
    RyScopeNode* nextSibling;
    RyScopeNode* firstChild;
    RyScopeNode* parent;
    uint32_t counterDelta;
    int32_t heapDelta;
    int32_t secondHeapFigure;
    int32_t sign;
    uint8_t colour;
    char text[49];
};

struct RyScopeTreeRecord {
    RyScopeNode* current;
    RyScopeNode* root;
    uint32_t disable;
    uint32_t nodeFlag;
    int32_t depth;
    uint32_t** defaultCounter;
    void* counterEnd;
    void* counterStart;
    void* counterSize;
    uint8_t enabled;
};

extern RyScopeTreeRecord RyScopeTree;

void RyScopeBegin(RyScopeTreeRecord* tree, const char* name, uint32_t* counter);
void RyScopeEnd(RyScopeTreeRecord* tree, uint32_t* counter);
void RyScopeTreeSetCounters(RyScopeTreeRecord* tree, uint32_t** defaultCounter, void* end, void* start, void* size);
