#pragma once

// Small allocators and tree walks the game calls.

#include <cstdint>

// Aligns the cursor to 16; 0 when the aligned start + size reaches the end;
// else zeroes the block, advances the cursor past it and returns its start.
void* Arena_Alloc(uint8_t** cursor, uint8_t* const* end, uint32_t size);

struct TreeNode {
    TreeNode* firstChild;
    TreeNode* nextSibling;
    int32_t index;
};

// Breadth-first search from the root (a ring queue of 256 entries; children
// that find it full are not searched); the target when reached, else null.
TreeNode* TreeNode_FindBreadthFirst(TreeNode* root, const TreeNode* target);
