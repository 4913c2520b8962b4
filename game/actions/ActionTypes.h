#pragma once

// The action-type table: one record per action id.

#include <cstdint>

struct ActionType {
    const char* name = nullptr;
    void (*handler)(void* character) = nullptr;
    uint32_t flags = 0;  // first flag word
    uint32_t flags2 = 0; // second flag word
    uint32_t flags3 = 0; // third flag word: bit 0 stops at edges
};

extern ActionType* gActionTypes;
extern int32_t gActionTypeCount;

// The record of an action id, null for -1 or an id outside the table.
const ActionType* ActionType_Get(int32_t id);
