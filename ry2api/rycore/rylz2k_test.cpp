/*
 * Tests the decoder's table builder and the encoder's node removal separately. The table tests
 * make code lengths, build the table and tree, and look symbols up again with a small decoder; for
 * random lengths the codes come from an independent canonical assignment, so both sides must agree
 * on the order of codes. The removal tests set up a small dictionary tree by hand and compare the
 * links, counts and positions afterwards.
 */
#include "ry2api/rycore/rylz2k.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Decodes one symbol from 16 bits (most significant first) as the LZ2K decoder does.
int DecodeSymbol(uint16_t bits, int numSymbols, int tableBits, const uint16_t* table, const Lz2kDecodeTree& tree)
{
    // Table entries below numSymbols are symbols; larger ones are tree nodes, followed by one bit
    // each from the first bit after the index.
    int c = table[bits >> (16 - tableBits)];
    unsigned mask = 1u << (15 - tableBits);
    while (c >= numSymbols) {
        c = (bits & mask) ? tree.right[c] : tree.left[c];
        mask >>= 1;
    }
    return c;
}

// A random complete set of code lengths (at most 16) over n symbols, some unused.
std::vector<uint8_t> RandomLengths(std::mt19937& rng, int n, int used)
{
    // Starts from one leaf at depth 0 and splits leaves: two leaves at depth d + 1 take the space
    // of one at depth d, so the code stays complete.
    std::vector<int> leaves = {0};
    while (static_cast<int>(leaves.size()) < used) {
        size_t i = rng() % leaves.size();
        if (leaves[i] >= 16) continue;
        int depth = leaves[i] + 1;
        leaves[i] = depth;
        leaves.push_back(depth);
    }
    std::vector<uint8_t> lengths(static_cast<size_t>(n), 0);
    std::vector<int> symbols(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) symbols[static_cast<size_t>(i)] = i;
    std::shuffle(symbols.begin(), symbols.end(), rng);
    for (size_t i = 0; i < leaves.size(); ++i) lengths[static_cast<size_t>(symbols[i])] = static_cast<uint8_t>(leaves[i]);
    return lengths;
}

// Canonical codes, left-aligned to 16 bits.
std::vector<uint16_t> Codes(const std::vector<uint8_t>& lengths)
{
    unsigned count[17] = {};
    for (uint8_t l : lengths) ++count[l];
    unsigned start[18] = {};
    // For lengths 1, 2, 2 the codes come out as 0x0000, 0x8000 and 0xC000.
    for (int len = 1; len <= 16; ++len) start[len + 1] = start[len] + (count[len] << (16 - len));
    std::vector<uint16_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s) {
        if (!lengths[s]) continue;
        codes[s] = static_cast<uint16_t>(start[lengths[s]]);
        start[lengths[s]] += 1u << (16 - lengths[s]);
    }
    return codes;
}

} // namespace

TEST(Lz2kMakeTable, DecodesEverySymbolOfRandomCodes)
{
    std::mt19937 rng(1234);
    auto tree = std::make_unique<Lz2kDecodeTree>();
    struct Shape {
        int symbols;
        int tableBits;
    };
    // The codec uses table widths 12 and 8; two symbols is the smallest code these random lengths
    // can make.
    for (Shape shape : {Shape{510, 12}, Shape{19, 8}, Shape{14, 8}, Shape{2, 12}}) {
        std::vector<uint16_t> table(1u << shape.tableBits);
        for (int round = 0; round < 40; ++round) {
            int used = 2 + static_cast<int>(rng() % static_cast<unsigned>(shape.symbols - 1));
            std::vector<uint8_t> lengths = RandomLengths(rng, shape.symbols, used);
            ASSERT_EQ(Lz2kMakeTable(shape.symbols, lengths.data(), shape.tableBits, table.data(), tree.get()), 1);
            std::vector<uint16_t> codes = Codes(lengths);
            for (int s = 0; s < shape.symbols; ++s) {
                if (!lengths[static_cast<size_t>(s)]) continue;
                // The bits after the code must not matter.
                uint16_t tail = static_cast<uint16_t>(rng() & ((1u << (16 - lengths[static_cast<size_t>(s)])) - 1));
                uint16_t bits = static_cast<uint16_t>(codes[static_cast<size_t>(s)] | tail);
                ASSERT_EQ(DecodeSymbol(bits, shape.symbols, shape.tableBits, table.data(), *tree), s)
                    << "symbols " << shape.symbols << " round " << round;
            }
        }
    }
}

TEST(Lz2kMakeTable, TwoOneBitCodesSplitTheTable)
{
    std::vector<uint8_t> lengths(20, 0);
    // Codes 0 and 1 go to symbols 3 and 7 in symbol order, so each gets half of the 4096 entries.
    lengths[3] = 1;
    lengths[7] = 1;
    // The filler is no symbol here, so an entry left unwritten fails the checks.
    std::vector<uint16_t> table(4096, 0xEEEE);
    Lz2kDecodeTree tree{};
    ASSERT_EQ(Lz2kMakeTable(20, lengths.data(), 12, table.data(), &tree), 1);
    EXPECT_TRUE(std::all_of(table.begin(), table.begin() + 2048, [](uint16_t v) { return v == 3; }));
    EXPECT_TRUE(std::all_of(table.begin() + 2048, table.end(), [](uint16_t v) { return v == 7; }));
}

TEST(Lz2kMakeTable, LongCodeMakesATwoLevelPath)
{
    // Lengths 1, 2, ..., 13, 14, 14: symbol 14 (length 14) hangs two nodes below its entry.
    std::vector<uint8_t> lengths = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14};
    std::vector<uint16_t> table(4096, 0xEEEE);
    Lz2kDecodeTree tree{};
    const int n = static_cast<int>(lengths.size());
    ASSERT_EQ(Lz2kMakeTable(n, lengths.data(), 12, table.data(), &tree), 1);
    // Code of symbol 13 is 1111111111110 (13 bits), of 14 1111111111111 0/1.
    EXPECT_EQ(table[4095], n); // first node
    // Twelve ones lead to node 15. A 0 then ends at symbol 12, whose length is 13; a 1 goes on to
    // node 16, whose two links end at symbols 13 and 14, both of length 14.
    EXPECT_EQ(tree.right[n], n + 1);
    EXPECT_EQ(tree.left[n], 12);
    EXPECT_EQ(tree.left[n + 1], 13);
    EXPECT_EQ(tree.right[n + 1], 14);
}

TEST(Lz2kMakeTable, CorruptLengthsAreRefusedWithinBounds)
{
    Lz2kDecodeTree tree{};
    std::vector<uint16_t> table(256);
    struct Case {
        std::vector<uint8_t> lengths;
    };
    // Three of the sums exceed 65536: 3 * 32768 = 98304, 65536 + 3 * 16 = 65584 and 65536 + 128 =
    // 65664. The 17 is stopped earlier, by the check on single lengths.
    const Case cases[] = {
        {{1, 1, 1}},                         // over-subscribed short codes
        {{1, 1, 12, 12, 12}},                // long codes below a full table
        {{17, 1}},                           // length out of range
        {{2, 2, 2, 2, 9}},                   // one code too many
    };
    for (const Case& c : cases) {
        // Only the refusal matters; the sanitizers check the bounds.
        EXPECT_EQ(Lz2kMakeTable(static_cast<int>(c.lengths.size()), c.lengths.data(), 8, table.data(), &tree), 0);
    }
}

namespace {

// Builds G over Q over R, with P and X below R. Removing P leaves R with one child, so X must move
// up into R's place below Q. The stored positions all lie below pos, so none needs the wrap
// adjustment.
struct TreeFixture {
    std::unique_ptr<Lz2kEncoder> e = std::make_unique<Lz2kEncoder>();
    static constexpr int P = LZ2K_DICSIZ + 100; // current position
    static constexpr int X = LZ2K_DICSIZ + 60;  // its sibling
    static constexpr int R = 5;                 // their parent
    static constexpr int Q = 7;                 // R's parent, percolating
    static constexpr int G = 9;                 // Q's parent
    int hashP = Lz2kChildHash(R, 'p');
    int hashX = Lz2kChildHash(R, 'c');
    int hashR = Lz2kChildHash(Q, 'r');

    TreeFixture()
    {
        *e = Lz2kEncoder{};
        e->pos = P;
        // Stands for the head of the free list, to see that R is put in front of it.
        e->avail = 33;
        e->childCount[R] = 2;
        e->level[R] = 3;
        e->position[R] = LZ2K_DICSIZ + 50;
        // Position 50 plus level 3: the character there leads to the chain that holds X.
        e->text[LZ2K_DICSIZ + 53] = 'c';
        e->parent[P] = R;
        e->parent[X] = R;
        e->parent[R] = Q;
        e->parent[Q] = G;
        // Flagged and older than R's 50, so the climb passes through and updates it; G has no flag
        // and ends it.
        e->position[Q] = (LZ2K_DICSIZ + 40) | LZ2K_PERC_FLAG;
        e->position[G] = LZ2K_DICSIZ + 10;
        e->next[hashP] = P;
        e->prev[P] = static_cast<uint16_t>(hashP);
        e->next[hashX] = X;
        e->prev[X] = static_cast<uint16_t>(hashX);
        e->next[hashR] = R;
        e->prev[R] = static_cast<uint16_t>(hashR);
    }
};

} // namespace

TEST(Lz2kDeleteNode, LastSiblingTakesItsParentsPlace)
{
    TreeFixture f;
    Lz2kEncoder& e = *f.e;
    Lz2kDeleteNode(e);
    EXPECT_EQ(e.parent[TreeFixture::P], 0);
    EXPECT_EQ(e.next[f.hashP], 0);
    EXPECT_EQ(e.childCount[TreeFixture::R], 1);
    EXPECT_EQ(e.parent[TreeFixture::X], TreeFixture::Q);
    EXPECT_EQ(e.next[f.hashR], TreeFixture::X);
    EXPECT_EQ(e.prev[TreeFixture::X], f.hashR);
    EXPECT_EQ(e.next[f.hashX], 0);
    EXPECT_EQ(e.parent[TreeFixture::R], 0);
    EXPECT_EQ(e.avail, TreeFixture::R);
    EXPECT_EQ(e.next[TreeFixture::R], 33);
    // Percolation: the newest position climbs through the flagged parent.
    EXPECT_EQ(e.position[TreeFixture::Q], (LZ2K_DICSIZ + 50) | LZ2K_DICSIZ);
    EXPECT_EQ(e.position[TreeFixture::G], (LZ2K_DICSIZ + 50) | LZ2K_DICSIZ | LZ2K_PERC_FLAG);
}

TEST(Lz2kDeleteNode, ParentWithMoreChildrenOnlyLosesOne)
{
    TreeFixture f;
    Lz2kEncoder& e = *f.e;
    // Three children become two, so the removal stops before any collapse.
    e.childCount[TreeFixture::R] = 3;
    Lz2kDeleteNode(e);
    EXPECT_EQ(e.parent[TreeFixture::P], 0);
    EXPECT_EQ(e.childCount[TreeFixture::R], 2);
    EXPECT_EQ(e.parent[TreeFixture::X], TreeFixture::R);
    EXPECT_EQ(e.avail, 33);
}

TEST(Lz2kDeleteNode, PositionWithoutParentChangesNothing)
{
    TreeFixture f;
    Lz2kEncoder& e = *f.e;
    e.parent[TreeFixture::P] = 0;
    auto before = std::make_unique<Lz2kEncoder>(e);
    Lz2kDeleteNode(e);
    // Compares the whole object, so a change to any link or count would show.
    EXPECT_EQ(std::memcmp(before.get(), &e, sizeof e), 0);
}

TEST(Lz2kDeleteNode, GlobalStateIsTheDefault)
{
    Lz2kEncoder& e = Lz2kEncoderState();
    e.pos = LZ2K_DICSIZ + 1;
    // Without a parent the call returns at once, so the global encoder needs no tree.
    e.parent[e.pos] = 0;
    Lz2kDeleteNode();
    EXPECT_EQ(e.parent[e.pos], 0);
}
