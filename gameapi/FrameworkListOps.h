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

class LevelEditor;
struct RYSCENE;

// Scene table lookups (case-insensitive names).
int32_t SceneTable_FindByName(const LevelEditor* table, const char* name);
int32_t SceneTable_FindByScene(const LevelEditor* table, const RYSCENE* scene);
// Flag bit 3 of slot 0..119; 1 for a negative index, 0 above 119.
int32_t SceneTable_IsLoaded(const LevelEditor* table, int32_t index);

// The shared level data's set list; an unnamed set compares as "None".
struct LevelSetRecord {
    LevelSetRecord* next;
    const char* name;
};
void LevelSets_SetList(LevelSetRecord* first);
// The set of that name; without one, null when exact, else the list's first set.
LevelSetRecord* LevelSets_FindByName(const char* name, int32_t exact);

// A singly linked colour list: the n-th entry's four words into out, 1; 0
// past the end or for an empty list.
struct ColourNode {
    ColourNode* next;
    float rgba[4];
};
int32_t ColourList_GetEntry(ColourNode* const* holder, int32_t n, float* out);

// A list {first, last, count} of nodes {next, word, key}.
struct KeyedNode {
    KeyedNode* next;
    int32_t word;
    int32_t key;
};
struct KeyedList {
    KeyedNode* first;
    KeyedNode* last;
    int32_t count;
};
// Unlinks the first node with the key and frees it (engine heap 0).
void KeyedList_RemoveAndFree(KeyedList* list, int32_t key);

const char* ObjectName_SkipFirst(const char* const* record);
const char* TextPointer_SkipTwo(const char* const* holder);
intptr_t Index_ToRecordAddress(intptr_t index);
void Bytes_Swap16(void* pointer);
void Bytes_Swap32(void* pointer);
