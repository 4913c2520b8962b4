#pragma once

// Small routines kept beside the character system for other subsystems:
// the editor's file-type filter text and the search block's item iterator.

#include <cstddef>
#include <cstdint>

// Writes "<description> |*<ext>;*<ext>..." then "|<name> <description> (*<ext>)|*<ext>"
// per entry, cut to the output's capacity (always terminated). Returns the
// length the whole text needs.
size_t EdFileFilter_Build(char* out, size_t capacity, const char* description, const char* const* names,
                          const char* const* extensions, int32_t count);

// The search block's items: a singly linked node list (next, a spare word, the item).
struct SearchBlockNode {
    SearchBlockNode* next;
    void* spare;
    void* item;
};
struct SearchBlockList {
    SearchBlockNode* first;
    int32_t count;
};
// The first item for a null current one (when the list holds any); else the
// item after the current one, after the last the first again with wrap set,
// else null; null for an item not on the list.
void* SearchBlock_NextItem(void* current, const SearchBlockList* list, int32_t wrap);
