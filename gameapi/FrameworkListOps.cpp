/*
 * Hands out zeroed blocks from a caller-owned memory range and searches sibling-linked trees level
 * by level. Neither routine keeps state between calls: the arena's only state is the caller's
 * cursor, and the search queue lives on the stack.
 */
#include "gameapi/FrameworkListOps.h"

#include <cstring>

void* Arena_Alloc(uint8_t** cursor, uint8_t* const* end, uint32_t size)
{
    // Both the pointers and the addresses they hold must be non-null. On each failing path the
    // cursor stays where it was.
    if (!cursor || !*cursor || !end || !*end)
        return nullptr;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    // Testing start first keeps limit - start from wrapping below zero. An exact fit is refused:
    // with the cursor at 0x1004 and the end at 0x1040, start is 0x1010 and 48 bytes remain, so 47
    // succeeds and 48 returns null.
    if (start >= limit || size >= limit - start)
        return nullptr;
    uint8_t* block = reinterpret_cast<uint8_t*>(start);
    std::memset(block, 0, size);
    *cursor = block + size;
    return block;
}

TreeNode* TreeNode_FindBreadthFirst(TreeNode* root, const TreeNode* target)
{
    if (!root)
        return nullptr;
    TreeNode* ring[256];
    uint32_t head = 0, count = 0;
    // Only the root's children are followed, so its own siblings are outside the search.
    ring[0] = root;
    count = 1;
    while (count) {
        TreeNode* n = ring[head];
        head = (head + 1) & 255;
        --count;
        if (n == target)
            return n;
        for (TreeNode* c = n->firstChild; c; c = c->nextSibling) {
            // Taking n out freed one entry, so at least one child fits. A full ring drops this
            // child and the siblings after it.
            if (count == 256)
                break;
            // The mask wraps the write position: head 250 with 10 queued writes to entry 4.
            ring[(head + count) & 255] = c;
            ++count;
        }
    }
    return nullptr;
}
