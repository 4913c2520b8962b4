/*
 * Builds a tree of timed-by-nesting scopes and stores in each node how far a counter grew and how
 * much usable heap was taken between begin and end. The tree's current node is the cursor: a begin
 * hangs the new node below it if it is open, or beside it if it is closed. An end closes the
 * nearest open node on the way up. A total of -1 is what marks a node as open, so both functions
 * depend on it.
 */
#include "ry2api/rycore/ryscopetree.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

RyScopeTreeRecord RyScopeTree = {nullptr, nullptr, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, 0};

namespace {

// Shared by every tree. It runs from 0 to 254 and starts again, so 255 is never given out.
uint8_t g_nextColour;

constexpr uint32_t kMaxName = 48;

bool Disabled(const RyScopeTreeRecord* tree) { return !tree || tree->disable || !tree->enabled; }

// An explicit counter wins. The default is looked up through two pointers on each call, so its
// owner can redirect it later.
uint32_t* ResolveCounter(const RyScopeTreeRecord* tree, uint32_t* counter)
{
    if (counter)
        return counter;
    return tree->defaultCounter ? *tree->defaultCounter : nullptr;
}

int32_t UsableFree(const RyMemHeap* heap)
{
    if (!heap)
        return 0;
    // Takes 8 bytes off for each free block: 1000 free bytes in 3 blocks count as 976.
    return static_cast<int32_t>(heap->stats.freeBytes - 8 * heap->stats.freeBlockCount);
}

const RyMemHeap* HeapFor(int number)
{
    return RyMemHeapTable[number] ? RyMemHeapTable[number] : RyMemGlobalHeap();
}

} // namespace

void RyScopeBegin(RyScopeTreeRecord* tree, const char* name, uint32_t* counter)
{
    if (Disabled(tree))
        return;
    counter = ResolveCounter(tree, counter);
    // Raised before the allocation can fail, because the matching end lowers it either way.
    tree->depth += 1;
    if (!name)
        name = "";
    size_t length = std::strlen(name);
    if (length > kMaxName) {
        // Keeps the end of a long name: of 60 characters the first 12 are skipped.
        name += length - kMaxName;
        length = kMaxName;
    }
    auto* node = static_cast<RyScopeNode*>(RyMemAlloc(0, sizeof(RyScopeNode), alignof(RyScopeNode), "RyScopeNode"));
    if (!node)
        return; // the scope goes unrecorded; its end closes the enclosing one
    node->flags = tree->nodeFlag & 1;
    node->name = node->text;
    std::memcpy(node->text, name, length);
    node->text[length] = 0;
    node->colour = g_nextColour;
    g_nextColour = g_nextColour >= 254 ? 0 : g_nextColour + 1;

    RyScopeNode* current = tree->current;
    if (!current) {
        tree->root = node;
    } else if (current->total == -1) {
        node->nextSibling = current->firstChild;
        current->firstChild = node;
        node->parent = current;
    } else {
        // A closed current node gets the new one as its next sibling, so siblings stay in call
        // order.
        node->nextSibling = current->nextSibling;
        current->nextSibling = node;
        node->parent = current->parent;
    }
    tree->current = node;

    node->counterBegin = counter ? *counter : 0;
    // Holds the starting figure until the end turns it into a difference. It is taken after the
    // node's own allocation, so a scope does not count its own node.
    node->heapDelta = UsableFree(HeapFor(1));
    node->secondHeapFigure = UsableFree(HeapFor(2));
    node->sign = 0;
    node->total = -1;
}

void RyScopeEnd(RyScopeTreeRecord* tree, uint32_t* counter)
{
    if (Disabled(tree))
        return;
    counter = ResolveCounter(tree, counter);
    tree->depth -= 1;
    RyScopeNode* node = tree->current;
    // Skips closed children to reach the scope that is still open.
    while (node && node->total != -1)
        node = node->parent;
    if (!node)
        return; // nothing open
    tree->current = node;
    node->counterEnd = counter ? *counter : 0;
    node->counterDelta = node->counterEnd - node->counterBegin;
    // Start minus now, so memory taken during the scope comes out positive.
    node->heapDelta = node->heapDelta - UsableFree(HeapFor(1));
    node->secondHeapFigure = 0;
    node->total = static_cast<int32_t>(node->counterDelta) + node->heapDelta + node->secondHeapFigure;
    node->sign = -node->sign;
}

void RyScopeTreeSetCounters(RyScopeTreeRecord* tree, uint32_t** defaultCounter, void* end, void* start, void* size)
{
    tree->defaultCounter = defaultCounter;
    tree->counterEnd = end;
    tree->counterStart = start;
    tree->counterSize = size;
}
