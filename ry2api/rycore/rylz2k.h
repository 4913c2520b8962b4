#pragma once

#include <cstdint>

// LZ2K: static-Huffman sliding-dictionary coding (8192-byte dictionary). These
// are the decoder's table builder and the encoder's tree node removal; the
// rest of the codec lives with the file layer.

enum {
    LZ2K_DICBIT = 13,
    LZ2K_DICSIZ = 1 << LZ2K_DICBIT,
    LZ2K_MAXMATCH = 256,
    LZ2K_TREE_NODES = 1019,                                   // tree nodes for up to 510 symbols
    LZ2K_MAX_HASH = 3 * LZ2K_DICSIZ + (LZ2K_DICSIZ / 512 + 1) * 255,
    LZ2K_PERC_FLAG = 0x8000,
};

// The decoder's Huffman tree nodes (left and right by node number).
struct Lz2kDecodeTree {
    uint16_t left[LZ2K_TREE_NODES];
    uint16_t right[LZ2K_TREE_NODES];
};

// Fills 2^tableBits entries of table and the tree nodes for the code lengths
// (0-16) of numSymbols symbols. Returns 1, or 0 when the lengths cannot form a
// code (the table or the tree would overflow); the table is then unusable.
int Lz2kMakeTable(int numSymbols, const uint8_t* bitLengths, int tableBits, uint16_t* table, Lz2kDecodeTree* tree);

// The encoder's dictionary tree. Node 0 is none; nodes below LZ2K_DICSIZ are
// internal, nodes from LZ2K_DICSIZ up stand for text positions.
struct Lz2kEncoder {
    uint16_t parent[2 * LZ2K_DICSIZ];
    uint16_t prev[2 * LZ2K_DICSIZ];
    uint16_t next[LZ2K_MAX_HASH + 1];
    uint16_t position[LZ2K_DICSIZ];
    uint8_t level[LZ2K_DICSIZ];
    uint8_t childCount[LZ2K_DICSIZ];
    uint8_t text[2 * LZ2K_DICSIZ + LZ2K_MAXMATCH];
    uint16_t pos;
    uint16_t avail;
};

// The hash slot in next[] that starts the children of node p with character c.
inline int Lz2kChildHash(int p, int c)
{
    return p + (c << (LZ2K_DICBIT - 9)) + 2 * LZ2K_DICSIZ;
}

// The encoder state Lz2kDeleteNode() works on.
Lz2kEncoder& Lz2kEncoderState();

// Removes the current position's node from the dictionary tree.
void Lz2kDeleteNode();
void Lz2kDeleteNode(Lz2kEncoder& e);
