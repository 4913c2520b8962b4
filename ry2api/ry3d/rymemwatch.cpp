/*
 * Turns the memory-watch tree into a comma-separated file and counts its rows for display. The
 * report walks each sibling list and goes down into the children straight after their parent, so a
 * subtree follows its own line. Every line goes through RyMemWatchFormatLine.
 */
#include "ry2api/ry3d/rymemwatch.h"

#include "ry2api/rycore/ryfile/ryfile.h"

#include <algorithm>
#include <cstdio>

namespace {

void WriteLine(const uint32_t* file, const RYMEMWATCHNODE* node, int32_t depth)
{
    char line[RY_MEMWATCH_LINE_BYTES];
    int32_t n = RyMemWatchFormatLine(line, node, depth);
    // A null handle or an empty line writes nothing.
    if (file && n > 0) RyFileWrite(*file, line, n);
}

} // namespace

int32_t RyMemWatchFormatLine(char* destination, const RYMEMWATCHNODE* node, int32_t depth)
{
    if (!destination || !node) return 0;
    // Deep trees are indented no further than the line can hold.
    const int32_t indent = std::clamp(depth, 0, 64) * 5;
    // The empty string padded to width indent makes the blanks; depth 2 gives 10. The signed casts
    // print RY_MEMWATCH_NO_VALUE as -1.
    int n = std::snprintf(destination, RY_MEMWATCH_LINE_BYTES, "%*s%s,%d,%d,%d,%d,%d\r\n", indent, "",
                          node->name ? node->name : "", (int32_t)node->total, (int32_t)node->buffer,
                          (int32_t)node->mem1, (int32_t)node->mem2, (int32_t)node->gfx);
    // snprintf returns the length it would have needed, so a cut line is brought back to the 511
    // characters really stored.
    return n < 0 ? 0 : std::min(n, RY_MEMWATCH_LINE_BYTES - 1);
}

void RyMemWatchWriteChildren(const RyMemWatchRoot* root, const RYMEMWATCHNODE* node, const uint32_t* file,
                             int32_t depth)
{
    if (!node) return;
    for (const RYMEMWATCHNODE* c = node->child; c; c = c->next) {
        WriteLine(file, c, depth + 1);
        RyMemWatchWriteChildren(root, c, file, depth + 1);
    }
}

void RyMemWatchWriteCsv(const RyMemWatchRoot* root, const char*)
{
    RyFile* file = RyFileOpenObj("memwatch.csv", 1);
    if (!file) return;
    const uint32_t handle = file->m_handle;
    static const char kHeader[] = "Function,Total,Buffer,Mem1,Mem2,Gfx\r\n";
    // The terminator is left out of the count.
    file->Write(kHeader, (int32_t)sizeof kHeader - 1);
    for (const RYMEMWATCHNODE* n = root ? root->first : nullptr; n; n = n->next) {
        char line[RY_MEMWATCH_LINE_BYTES];
        int32_t length = RyMemWatchFormatLine(line, n, 0);
        file->Write(line, length);
        RyMemWatchWriteChildren(root, n, &handle, 0);
    }
    delete file;
}

void RyMemWatchCount(const RYMEMWATCHNODE* first, uint32_t* sumA, int32_t* rows, int32_t depth, uint32_t* sumB)
{
    for (const RYMEMWATCHNODE* n = first; n; n = n->next) {
        if (rows) ++*rows;
        // Only top-level totals are added.
        if (depth == 0 && n->total != RY_MEMWATCH_NO_VALUE) {
            if (sumA) *sumA += n->total;
            if (sumB) *sumB += n->total;
        }
        // Collapsed subtrees add no rows, unlike in the report.
        if (n->child && (n->flags & RY_MEMWATCH_EXPANDED)) RyMemWatchCount(n->child, sumA, rows, depth + 1, sumB);
    }
}
