#pragma once

// The memory-watch tree as the report and the debug panel read it, and the
// comma-separated report "memwatch.csv".

#include <cstdint>

constexpr uint32_t RY_MEMWATCH_NO_VALUE = 0xFFFFFFFFu;
constexpr uint32_t RY_MEMWATCH_MARKED = 1u << 0;
constexpr uint32_t RY_MEMWATCH_EXPANDED = 1u << 2;
// A line longer than this (terminator included) is cut.
constexpr int RY_MEMWATCH_LINE_BYTES = 512;

struct RYMEMWATCHNODE {
    const char* name;
    uint32_t total; // RY_MEMWATCH_NO_VALUE: no value
    uint32_t unused0;
    uint32_t unused1;
    uint32_t flags;
    RYMEMWATCHNODE* next;
    RYMEMWATCHNODE* child;
    uint32_t unused2;
    uint32_t buffer;
    uint32_t mem1;
    uint32_t mem2;
    uint32_t gfx;
};

struct RyMemWatchRoot {
    uint32_t word0;
    RYMEMWATCHNODE* first; // the first node of the top level
};

// Writes the whole tree to "memwatch.csv"; tag names the report (not the file).
void RyMemWatchWriteCsv(const RyMemWatchRoot* root, const char* tag);
// One node's line, indented five blanks per depth; returns its length.
// destination holds RY_MEMWATCH_LINE_BYTES.
int32_t RyMemWatchFormatLine(char* destination, const RYMEMWATCHNODE* node, int32_t depth);
// The lines of node's children and their subtrees, expanded or not.
void RyMemWatchWriteChildren(const RyMemWatchRoot* root, const RYMEMWATCHNODE* node, const uint32_t* file,
                             int32_t depth);
// Counts rows along the sibling list from first (children only under expanded
// nodes); at depth 0 sums the totals that have a value into both sums.
void RyMemWatchCount(const RYMEMWATCHNODE* first, uint32_t* sumA, int32_t* rows, int32_t depth, uint32_t* sumB);
