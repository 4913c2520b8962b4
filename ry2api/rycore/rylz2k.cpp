/*
 * Holds two separate parts of the LZ2K codec. Lz2kMakeTable turns code lengths into a direct
 * lookup table, plus tree nodes for codes longer than tableBits; values below numSymbols are
 * symbols, higher ones are node numbers. Lz2kDeleteNode unlinks the node of the current position
 * and, if its parent is left with one child, puts that child in the parent's place and frees the
 * parent. It works on a given encoder or on the global one.
 */
#include "ry2api/rycore/rylz2k.h"

#include "ry2api/rycore/rycheck.h"

#include <cstring>

namespace {
const char kPath[] = "rycore/rylz2k";
}

int Lz2kMakeTable(int numSymbols, const uint8_t* bitLengths, int tableBits, uint16_t* table, Lz2kDecodeTree* tree)
{
    // A code of n symbols needs at most 2n - 1 numbers for symbols and nodes together, so 1019
    // allows 510 symbols.
    if (numSymbols < 1 || numSymbols > (LZ2K_TREE_NODES + 1) / 2 || tableBits < 1 || tableBits > 15) {
        RyReportCheck(kPath, 40, "tablebits and symbol count in range");
        return 0;
    }
    unsigned count[17] = {};
    for (int i = 0; i < numSymbols; ++i) {
        if (bitLengths[i] > 16) {
            RyReportCheck(kPath, 45, "bitlen[i] <= 16");
            return 0;
        }
        ++count[bitLengths[i]];
    }
    // Over-subscribed lengths would overlay codes (an entry of symbol 0 reads
    // as empty); incomplete ones are accepted.
    uint32_t kraft = 0;
    // In units of 1/65536 of the code space: lengths 1, 1, 1 sum to 3 * 32768 = 98304 and are
    // refused.
    for (int len = 1; len <= 16; ++len) kraft += count[len] << (16 - len);
    if (kraft > 0x10000u) {
        RyReportCheck(kPath, 52, "code lengths not over-subscribed");
        return 0;
    }
    uint16_t start[18];
    uint16_t weight[17];
    start[1] = 0;
    for (int len = 1; len <= 16; ++len) start[len + 1] = static_cast<uint16_t>(start[len] + (count[len] << (16 - len)));

    const int jutBits = 16 - tableBits;
    for (int len = 1; len <= tableBits; ++len) {
        // Short codes become table indexes: with tableBits 12 a start of 0x8000 becomes 2048, and
        // a one-bit code fills 2048 entries.
        start[len] = static_cast<uint16_t>(start[len] >> jutBits);
        weight[len] = static_cast<uint16_t>(1u << (tableBits - len));
    }
    for (int len = tableBits + 1; len <= 16; ++len) weight[len] = static_cast<uint16_t>(1u << (16 - len));

    const unsigned tableSize = 1u << tableBits;
    unsigned i = static_cast<unsigned>(start[tableBits + 1] >> jutBits);
    if (i != 0 && i != tableSize) {
        while (i != tableSize) table[i++] = 0;
    }

    unsigned avail = static_cast<unsigned>(numSymbols);
    // Selects the bit just after the table index; k shifts left at each step, so the mask can stay
    // fixed.
    const unsigned mask = 1u << (15 - tableBits);
    for (int ch = 0; ch < numSymbols; ++ch) {
        int len = bitLengths[ch];
        if (len == 0) continue;
        unsigned k = start[len];
        unsigned nextCode = k + weight[len];
        if (len <= tableBits) {
            if (nextCode > tableSize) {
                RyReportCheck(kPath, 70, "nextcode <= (1U << tablebits)");
                return 0;
            }
            for (unsigned j = k; j < nextCode; ++j) table[j] = static_cast<uint16_t>(ch);
        } else {
            uint16_t* p = &table[(k >> jutBits) & (tableSize - 1)];
            for (int steps = len - tableBits; steps > 0; --steps) {
                if (*p == 0) {
                    if (avail >= LZ2K_TREE_NODES) {
                        RyReportCheck(kPath, 80, "avail < NP * 2 - 1");
                        return 0;
                    }
                    // The tree may hold links from an earlier code, and 0 must mean an empty link.
                    tree->left[avail] = tree->right[avail] = 0;
                    *p = static_cast<uint16_t>(avail++);
                } else if (*p < numSymbols || *p >= LZ2K_TREE_NODES) {
                    // A shorter code already ends here: the lengths overlap.
                    RyReportCheck(kPath, 86, "*p >= n");
                    return 0;
                }
                p = (k & mask) ? &tree->right[*p] : &tree->left[*p];
                k <<= 1;
            }
            *p = static_cast<uint16_t>(ch);
        }
        start[len] = static_cast<uint16_t>(nextCode);
    }
    return 1;
}

namespace {
Lz2kEncoder g_encoder;
}

Lz2kEncoder& Lz2kEncoderState()
{
    return g_encoder;
}

void Lz2kDeleteNode()
{
    Lz2kDeleteNode(g_encoder);
}

void Lz2kDeleteNode(Lz2kEncoder& e)
{
    const int pos = e.pos;
    if (e.parent[pos] == 0) return;
    int r = e.prev[pos];
    int s = e.next[pos];
    e.next[r] = static_cast<uint16_t>(s);
    e.prev[s] = static_cast<uint16_t>(r);
    r = e.parent[pos];
    e.parent[pos] = 0;
    // The range test comes first because childCount has entries below LZ2K_DICSIZ only; with two
    // or more children left, r stays.
    if (r >= LZ2K_DICSIZ || --e.childCount[r] > 1) return;

    int t = e.position[r] & ~LZ2K_PERC_FLAG;
    // Positions at or past pos belong to the previous lap; moving them down makes the larger
    // number the newer: with pos 8292, 8300 becomes 108.
    if (t >= pos) t -= LZ2K_DICSIZ;
    s = t;
    int q = e.parent[r];
    int u;
    // Carries the newest position up through flagged ancestors, clearing their flags; the first
    // unflagged one gets the flag and ends the climb.
    while ((u = e.position[q]) & LZ2K_PERC_FLAG) {
        u &= ~LZ2K_PERC_FLAG;
        if (u >= pos) u -= LZ2K_DICSIZ;
        if (u > s) s = u;
        e.position[q] = static_cast<uint16_t>(s | LZ2K_DICSIZ);
        q = e.parent[q];
    }
    if (q < LZ2K_DICSIZ) {
        if (u >= pos) u -= LZ2K_DICSIZ;
        if (u > s) s = u;
        e.position[q] = static_cast<uint16_t>(s | LZ2K_DICSIZ | LZ2K_PERC_FLAG);
    }

    // The remaining child of r; parent[0] is the sentinel that ends the chain.
    const int c = e.text[t + e.level[r]];
    s = e.next[Lz2kChildHash(r, c)];
    e.parent[0] = static_cast<uint16_t>(r);
    while (e.parent[s] != r) s = e.next[s];

    // Takes s out of its own chain before linking it where r stood, since both steps use its prev
    // and next.
    t = e.prev[s];
    u = e.next[s];
    e.next[t] = static_cast<uint16_t>(u);
    e.prev[u] = static_cast<uint16_t>(t);
    t = e.prev[r];
    e.next[t] = static_cast<uint16_t>(s);
    e.prev[s] = static_cast<uint16_t>(t);
    t = e.next[r];
    e.prev[t] = static_cast<uint16_t>(s);
    e.next[s] = static_cast<uint16_t>(t);
    e.parent[s] = e.parent[r];
    e.parent[r] = 0;
    // Free nodes are linked through next, with avail as the head.
    e.next[r] = e.avail;
    e.avail = static_cast<uint16_t>(r);
}
