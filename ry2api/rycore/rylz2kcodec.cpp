/*
 * Packs and unpacks LZ2K data: a header with the tag, unpacked size and packed size, then blocks
 * of Huffman-coded literals and matches. RyLz2kUnpack checks the header and hands the stream to
 * RyLz2kDecode, which reads three code tables per block before its symbols. RyLz2kCompress finds
 * matches through hash chains in g_work, gathers symbols and writes each block with SendBlock. It
 * returns 0 unless RyLz2kInit has set up the work areas; decoding needs no such call.
 */
#include "ry2api/rycore/rylz2kcodec.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <queue>
#include <vector>

namespace {

uint32_t Word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Most significant bit first; zero bits past the end.
struct BitReader {
    const uint8_t* p;
    const uint8_t* end;
    uint64_t buffer = 0;
    int count = 0;
    void Fill()
    {
        // Stops at 57 to 64 bits, enough for a whole 16-bit peek; a count of at most 56 keeps the
        // shift from going negative.
        while (count <= 56) {
            buffer |= uint64_t(p < end ? *p++ : 0) << (56 - count);
            count += 8;
        }
    }
    uint32_t Peek16()
    {
        Fill();
        return uint32_t(buffer >> 48);
    }
    void Drop(int n)
    {
        Fill();
        buffer <<= n;
        count -= n;
    }
    uint32_t Get(int n)
    {
        // Needed because shifting a 64-bit value by 64 is undefined; position symbol 1 asks for 0
        // bits.
        if (n == 0)
            return 0;
        Fill();
        const uint32_t v = uint32_t(buffer >> (64 - n));
        buffer <<= n;
        count -= n;
        return v;
    }
};

// Reads the lengths of a small code and builds its 8-bit table. It serves the code-length code and
// the position code, which differ in symbol count, count width and the place of the zero skip;
// false means the data cannot form a code.
bool ReadPtLen(BitReader& in, RyLz2kDecodeState& s, int nn, int nbit, int special)
{
    const int n = int(in.Get(nbit));
    // A count of 0 announces a single symbol. It fills the table with length 0, so decoding it
    // consumes no bits.
    if (n == 0) {
        const uint32_t c = in.Get(nbit);
        if (c >= uint32_t(nn))
            return false;
        std::memset(s.ptLen, 0, sizeof s.ptLen);
        for (uint16_t& t : s.ptTable)
            t = uint16_t(c);
        return true;
    }
    if (n > nn)
        return false;
    int i = 0;
    std::memset(s.ptLen, 0, sizeof s.ptLen);
    while (i < n) {
        uint32_t c = in.Get(3);
        // Lengths up to 6 take three bits; from 7 on, each further 1 adds one and a 0 ends it:
        // 111110 is 9.
        if (c == 7) {
            while (in.Get(1)) {
                if (++c > 16)
                    return false;
            }
        }
        s.ptLen[i++] = uint8_t(c);
        // After the third length, two bits give 0 to 3 zero lengths to skip; a special of -1 never
        // matches, as i is at least 1 here.
        if (i == special) {
            for (uint32_t z = in.Get(2); z-- && i < nn;)
                s.ptLen[i++] = 0;
        }
    }
    return Lz2kMakeTable(nn, s.ptLen, 8, s.ptTable, &s.tree) != 0;
}

// Looks up the top 8 bits, then walks the tree from the ninth bit. The guard allows the 8 bits a
// 16-bit code has left, and -1 reports that no symbol was reached.
int DecodePtSymbol(BitReader& in, RyLz2kDecodeState& s, int n)
{
    const uint32_t bits = in.Peek16();
    uint32_t j = s.ptTable[bits >> 8];
    if (j >= uint32_t(n)) {
        uint32_t mask = 1u << 7;
        for (int guard = 0; j >= uint32_t(n) && guard < 8; ++guard, mask >>= 1)
            j = (bits & mask) ? s.tree.right[j] : s.tree.left[j];
        if (j >= uint32_t(n))
            return -1;
    }
    in.Drop(s.ptLen[j]);
    return int(j);
}

bool ReadCLen(BitReader& in, RyLz2kDecodeState& s)
{
    const int n = int(in.Get(9));
    std::memset(s.cLen, 0, sizeof s.cLen);
    if (n == 0) {
        const uint32_t c = in.Get(9);
        if (c >= uint32_t(RY_LZ2K_NC))
            return false;
        for (uint16_t& t : s.cTable)
            t = uint16_t(c);
        return true;
    }
    if (n > RY_LZ2K_NC)
        return false;
    int i = 0;
    while (i < n) {
        int c = DecodePtSymbol(in, s, RY_LZ2K_NT);
        if (c < 0)
            return false;
        if (c <= 2) {
            // Symbol 1 covers runs of 3 to 18 zeros and symbol 2 runs of 20 to 531; 19 is in
            // neither range.
            uint32_t run = c == 0 ? 1 : c == 1 ? in.Get(4) + 3 : in.Get(9) + 20;
            if (i + int(run) > n)
                return false;
            while (run--)
                s.cLen[i++] = 0;
        } else {
            s.cLen[i++] = uint8_t(c - 2);
        }
    }
    return Lz2kMakeTable(RY_LZ2K_NC, s.cLen, 12, s.cTable, &s.tree) != 0;
}

int DecodeC(BitReader& in, RyLz2kDecodeState& s)
{
    const uint32_t bits = in.Peek16();
    uint32_t j = s.cTable[bits >> 4];
    if (j >= uint32_t(RY_LZ2K_NC)) {
        uint32_t mask = 1u << 3;
        for (int guard = 0; j >= uint32_t(RY_LZ2K_NC) && guard < 4; ++guard, mask >>= 1)
            j = (bits & mask) ? s.tree.right[j] : s.tree.left[j];
        if (j >= uint32_t(RY_LZ2K_NC))
            return -1;
    }
    in.Drop(s.cLen[j]);
    return int(j);
}

} // namespace

// Returns the number of bytes written; a count below unpackedSize means that the stream was broken
// or ended early.
uint32_t RyLz2kDecode(const uint8_t* stream, uint8_t* destination, uint32_t packedSize, uint32_t unpackedSize,
                      RyLz2kDecodeState* state)
{
    if (!destination || (!stream && packedSize))
        return 0;
    // One state per thread, so calls on different threads do not share tables. Old contents do not
    // matter, because the first block reads new tables before any symbol.
    static thread_local RyLz2kDecodeState shared;
    RyLz2kDecodeState& s = state ? *state : shared;
    BitReader in{stream, stream + packedSize};
    uint32_t out = 0, blockLeft = 0;
    while (out < unpackedSize) {
        if (blockLeft == 0) {
            // Order matters below: ptLen and ptTable first hold the code-length code, which
            // ReadCLen uses up before the second ReadPtLen replaces it with the position code. A
            // count of 0, as zero padding gives, ends decoding.
            blockLeft = in.Get(16);
            // Tables: the code-length code, the literal/length code, the position code.
            if (blockLeft == 0 || !ReadPtLen(in, s, RY_LZ2K_NT, 5, 3) || !ReadCLen(in, s) ||
                !ReadPtLen(in, s, RY_LZ2K_NP, 4, -1))
                break;
        }
        --blockLeft;
        const int c = DecodeC(in, s);
        if (c < 0)
            break;
        if (c < 256) {
            destination[out++] = uint8_t(c);
            continue;
        }
        // Symbol 256 is length 3 and 509 is length 256.
        uint32_t length = uint32_t(c) - 253;
        const int p = DecodePtSymbol(in, s, RY_LZ2K_NP);
        if (p < 0)
            break;
        // The symbol is the bit count of distance - 1, whose leading 1 is implied: symbol 4 with
        // extra bits 101 gives 8 + 5 + 1 = 14.
        const uint32_t distance = (p == 0 ? 0 : (1u << (p - 1)) + in.Get(p - 1)) + 1;
        if (distance > out)
            break; // before the start of the output
        length = std::min(length, unpackedSize - out);
        // Copied forwards byte by byte because source and target may overlap: distance 1 repeats
        // the last byte length times.
        for (uint32_t i = 0; i < length; ++i, ++out)
            destination[out] = destination[out - distance];
    }
    return out;
}

uint32_t RyLz2kUnpack(const uint8_t* block, uint32_t blockSize, uint8_t* destination)
{
    if (!block || blockSize < RY_LZ2K_HEADER || std::memcmp(block, "LZ2K", 4) != 0)
        return 0;
    // The destination must have room for this many bytes, since its size is not passed.
    const uint32_t unpacked = Word(block + 4);
    // The size test above keeps the subtraction from wrapping. A stored packed size of 0 yields no
    // bytes and a result of 0.
    const uint32_t packed = std::min(Word(block + 8), blockSize - RY_LZ2K_HEADER);
    if (unpacked == 0)
        return 0;
    return RyLz2kDecode(block + RY_LZ2K_HEADER, destination, packed, unpacked, nullptr);
}

// ---- compressor ----

namespace {

constexpr int kHashBits = 15;

// The compressor's work areas, from the global heap or carved from a caller's region.
struct Work {
    int32_t* head;  // last position of each 3-byte hash
    int32_t* chain; // previous position with the same hash, per window slot
    bool fromHeap;
};
constexpr uint32_t kHeadBytes = (1u << kHashBits) * sizeof(int32_t);
constexpr uint32_t kChainBytes = LZ2K_DICSIZ * sizeof(int32_t);
Work g_workAreas{};
// Null until RyLz2kInit obtains the areas; they are shared, so one compression at a time may use
// them.
Work* g_work = nullptr;
// Bounds the time spent on repetitive input; a longer match further back may be missed.
constexpr int kMaxChain = 128;

uint32_t Hash3(const uint8_t* p)
{
    return ((uint32_t(p[0]) << 10) ^ (uint32_t(p[1]) << 5) ^ p[2]) & ((1u << kHashBits) - 1);
}

struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t limit;
    uint32_t acc = 0;
    int count = 0;
    bool full = false;
    void Put(int n, uint32_t v)
    {
        for (int i = n - 1; i >= 0; --i) {
            acc = acc << 1 | ((v >> i) & 1);
            if (++count == 8) {
                if (out.size() >= limit)
                    full = true;
                else
                    out.push_back(uint8_t(acc));
                acc = 0;
                count = 0;
            }
        }
    }
    // Seven zero bits complete a pending partial byte and add none when nothing is pending.
    void Flush() { Put(7, 0); }
};

// Code lengths of at most 16 bits for the frequencies; the number of used symbols.
int BuildLengths(const uint32_t* freq, int n, uint8_t* len, uint16_t* code)
{
    std::memset(len, 0, size_t(n));
    std::memset(code, 0, sizeof(uint16_t) * size_t(n));
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
        if (freq[i])
            used.push_back(i);
    // With one symbol or none all lengths stay 0, and the caller writes the single-symbol form.
    if (used.size() <= 1)
        return int(used.size());
    // Huffman tree over the used symbols.
    struct Item {
        uint64_t weight;
        int node;
        bool operator>(const Item& o) const { return weight > o.weight || (weight == o.weight && node > o.node); }
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    std::vector<int> parent(used.size() * 2, -1);
    for (size_t i = 0; i < used.size(); ++i)
        heap.push({freq[used[i]], int(i)});
    int next = int(used.size());
    while (heap.size() > 1) {
        Item a = heap.top();
        heap.pop();
        Item b = heap.top();
        heap.pop();
        parent[size_t(a.node)] = parent[size_t(b.node)] = next;
        heap.push({a.weight + b.weight, next++});
    }
    std::vector<int> depth(used.size());
    for (size_t i = 0; i < used.size(); ++i) {
        int d = 0;
        for (int at = int(i); parent[size_t(at)] >= 0; at = parent[size_t(at)])
            ++d;
        depth[i] = d;
    }
    // Fold lengths above 16 and rebalance the counts.
    uint32_t count[17] = {};
    for (int d : depth)
        ++count[std::min(d, 16)];
    uint32_t kraft = 0;
    for (int l = 1; l <= 16; ++l)
        kraft += count[l] << (16 - l);
    // Depths folded into 16 can overfill the code. Each pass drops one 16-bit code and splits a
    // shorter one into two that are a bit longer, so the number of symbols stays and the sum falls
    // by 1.
    while (kraft > (1u << 16)) {
        --count[16];
        for (int l = 15; l >= 1; --l)
            if (count[l]) {
                --count[l];
                count[l + 1] += 2;
                break;
            }
        kraft = 0;
        for (int l = 1; l <= 16; ++l)
            kraft += count[l] << (16 - l);
    }
    // Longest codes to the rarest symbols.
    std::vector<int> order(used);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return freq[a] > freq[b]; });
    size_t k = 0;
    for (int l = 1; l <= 16; ++l)
        for (uint32_t c = 0; c < count[l]; ++c)
            len[order[k++]] = uint8_t(l);
    // Canonical codes.
    uint32_t lenCount[17] = {};
    for (int i = 0; i < n; ++i)
        ++lenCount[len[i]];
    uint32_t codeAt[18];
    uint32_t c = 0;
    // Codes ascend by length, then by symbol, the order Lz2kMakeTable assumes: lengths 1, 2, 2
    // give 0, 10, 11.
    for (int l = 1; l <= 16; ++l) {
        codeAt[l] = c;
        c = (c + lenCount[l]) << 1;
    }
    for (int i = 0; i < n; ++i)
        if (len[i])
            code[i] = uint16_t(codeAt[len[i]]++);
    return int(used.size());
}

int Single(const uint32_t* freq, int n)
{
    for (int i = 0; i < n; ++i)
        if (freq[i])
            return i;
    return 0;
}

void WritePtLen(BitWriter& w, const uint8_t* len, int n, int nbit, int special)
{
    while (n > 0 && len[n - 1] == 0)
        --n;
    w.Put(nbit, uint32_t(n));
    int i = 0;
    while (i < n) {
        const int k = len[i++];
        // Writes what ReadPtLen reads: 9 becomes six bits, 111110.
        if (k <= 6)
            w.Put(3, uint32_t(k));
        else
            w.Put(k - 3, (1u << (k - 3)) - 2);
        if (i == special) {
            while (i < 6 && len[i] == 0)
                ++i;
            w.Put(2, uint32_t(i - 3) & 3);
        }
    }
}

struct Symbol {
    uint16_t c;
    uint16_t p; // distance - 1 for a match
};

void SendBlock(BitWriter& w, const std::vector<Symbol>& symbols)
{
    uint32_t cFreq[RY_LZ2K_NC] = {}, pFreq[RY_LZ2K_NP] = {}, tFreq[RY_LZ2K_NT] = {};
    // Bits needed for distance - 1: 0 gives 0, 1 gives 1, 13 gives 4.
    auto pSymbol = [](uint32_t p) {
        int c = 0;
        for (uint32_t q = p; q; q >>= 1)
            ++c;
        return c;
    };
    for (const Symbol& s : symbols) {
        ++cFreq[s.c];
        if (s.c >= 256)
            ++pFreq[pSymbol(s.p)];
    }
    uint8_t cLen[RY_LZ2K_NC], pLen[RY_LZ2K_NP], tLen[RY_LZ2K_NT];
    uint16_t cCode[RY_LZ2K_NC], pCode[RY_LZ2K_NP], tCode[RY_LZ2K_NT];
    // The count has 16 bits; RyLz2kCompress sends at most 16001 symbols at once, and no empty
    // block, which would end decoding.
    w.Put(16, uint32_t(symbols.size()));
    const int cUsed = BuildLengths(cFreq, RY_LZ2K_NC, cLen, cCode);
    if (cUsed > 1) {
        int n = RY_LZ2K_NC;
        while (n > 0 && cLen[n - 1] == 0)
            --n;
        // Runs of zero lengths, then the lengths, through the code-length code.
        std::vector<std::pair<int, int>> items; // {symbol, extra}
        for (int i = 0; i < n;) {
            const int k = cLen[i++];
            if (k) {
                items.push_back({k + 2, 0});
                continue;
            }
            int run = 1;
            while (i < n && cLen[i] == 0) {
                ++i;
                ++run;
            }
            if (run <= 2) {
                for (int r = 0; r < run; ++r)
                    items.push_back({0, 0});
            } else if (run <= 18) {
                items.push_back({1, run - 3});
            } else if (run == 19) {
                // One zero plus a run of 18, whose extra is 18 - 3 = 15, since no single symbol
                // stands for 19.
                items.push_back({0, 0});
                items.push_back({1, 15});
            } else {
                items.push_back({2, run - 20});
            }
        }
        for (auto& it : items)
            ++tFreq[it.first];
        if (BuildLengths(tFreq, RY_LZ2K_NT, tLen, tCode) > 1) {
            WritePtLen(w, tLen, RY_LZ2K_NT, 5, 3);
        } else {
            // tLen stays all zero here, so the items below add no code bits, just their extra
            // bits.
            w.Put(5, 0);
            w.Put(5, uint32_t(Single(tFreq, RY_LZ2K_NT)));
        }
        w.Put(9, uint32_t(n));
        for (auto& [sym, extra] : items) {
            w.Put(tLen[sym], tCode[sym]);
            if (sym == 1)
                w.Put(4, uint32_t(extra));
            else if (sym == 2)
                w.Put(9, uint32_t(extra));
        }
    } else {
        // At most one symbol is in use: the decoder still expects a code-length code, so a dummy
        // single symbol 0 comes first.
        w.Put(5, 0);
        w.Put(5, 0);
        w.Put(9, 0);
        w.Put(9, uint32_t(Single(cFreq, RY_LZ2K_NC)));
    }
    if (BuildLengths(pFreq, RY_LZ2K_NP, pLen, pCode) > 1) {
        WritePtLen(w, pLen, RY_LZ2K_NP, 4, -1);
    } else {
        w.Put(4, 0);
        w.Put(4, uint32_t(Single(pFreq, RY_LZ2K_NP)));
    }
    for (const Symbol& s : symbols) {
        w.Put(cLen[s.c], cCode[s.c]);
        if (s.c >= 256) {
            const int k = pSymbol(s.p);
            w.Put(pLen[k], pCode[k]);
            // The leading 1 is implied by k: 13 is sent as k = 4 and the bits 101.
            if (k > 1)
                w.Put(k - 1, s.p & ((1u << (k - 1)) - 1));
        }
    }
}

// Longest match at pos within the window; its length (0 below 3) and distance.
uint32_t FindMatch(const uint8_t* src, uint32_t size, uint32_t pos, uint32_t* distance)
{
    if (pos + 3 > size)
        return 0;
    const uint32_t maxLength = std::min<uint32_t>(LZ2K_MAXMATCH, size - pos);
    uint32_t best = 0;
    int32_t at = g_work->head[Hash3(src + pos)];
    for (int chain = 0; at >= 0 && chain < kMaxChain; ++chain) {
        if (uint32_t(at) >= pos)
            break;
        const uint32_t d = pos - uint32_t(at);
        // Past one window the chain slot belongs to a newer position, so the walk cannot go on
        // from it.
        if (d > LZ2K_DICSIZ)
            break;
        uint32_t l = 0;
        // The match may run on past pos; the decoder's forward copy rebuilds such overlaps.
        while (l < maxLength && src[uint32_t(at) + l] == src[pos + l])
            ++l;
        if (l > best) {
            best = l;
            *distance = d;
            if (l == maxLength)
                break;
        }
        at = g_work->chain[uint32_t(at) & (LZ2K_DICSIZ - 1)];
    }
    return best >= 3 ? best : 0;
}

void Insert(const uint8_t* src, uint32_t size, uint32_t pos)
{
    if (pos + 3 > size)
        return;
    const uint32_t h = Hash3(src + pos);
    // The old head goes into the chain before it is replaced, or the earlier positions would be
    // lost.
    g_work->chain[pos & (LZ2K_DICSIZ - 1)] = g_work->head[h];
    g_work->head[h] = int32_t(pos);
}

} // namespace

// Takes the work areas from the heap when low is null, otherwise upwards from *low or downwards
// from *high, moving that pointer past them. The region must hold 131072 + 32768 bytes plus
// alignment. Every path returns 1; RyLz2kReady tells whether the areas exist.
int RyLz2kInit(uint8_t** low, uint8_t** high, int upwards)
{
    if (g_work)
        return 1;
    Work w{};
    if (!low) {
        w.head = static_cast<int32_t*>(RyMemAlloc(0, kHeadBytes, 4, "Lz2kHead"));
        w.chain = static_cast<int32_t*>(RyMemAlloc(0, kChainBytes, 4, "Lz2kChain"));
        w.fromHeap = true;
        if (!w.head || !w.chain) {
            RyMemFree(0, w.head);
            RyMemFree(0, w.chain);
            return 1;
        }
    } else if (upwards) {
        if (!*low)
            return 1;
        uintptr_t at = (reinterpret_cast<uintptr_t>(*low) + 15) & ~uintptr_t(15);
        w.head = reinterpret_cast<int32_t*>(at);
        at = (at + kHeadBytes + 15) & ~uintptr_t(15);
        w.chain = reinterpret_cast<int32_t*>(at);
        *low = reinterpret_cast<uint8_t*>(at + kChainBytes);
    } else {
        if (!high || !*high)
            return 1;
        uintptr_t at = (reinterpret_cast<uintptr_t>(*high) - kChainBytes) & ~uintptr_t(15);
        w.chain = reinterpret_cast<int32_t*>(at);
        at = (at - kHeadBytes) & ~uintptr_t(15);
        w.head = reinterpret_cast<int32_t*>(at);
        *high = reinterpret_cast<uint8_t*>(at);
    }
    g_workAreas = w;
    g_work = &g_workAreas;
    return 1;
}

void RyLz2kDrop()
{
    if (!g_work)
        return;
    // Carved areas belong to the caller's region and are just forgotten.
    if (g_work->fromHeap) {
        RyMemFree(0, g_work->head);
        RyMemFree(0, g_work->chain);
    }
    g_workAreas = Work{};
    g_work = nullptr;
}

bool RyLz2kReady()
{
    return g_work != nullptr;
}

// Writes the header, then gathers the blocks in a separate buffer that is copied over if it is
// smaller than the source. The destination therefore needs room for the header and size - 1 bytes;
// a size of 0 gives the header alone.
uint32_t RyLz2kCompress(const uint8_t* source, uint8_t* destination, uint32_t size)
{
    if (!g_work || !destination || (!source && size))
        return 0;
    std::fill(g_work->head, g_work->head + (1u << kHashBits), -1);
    std::fill(g_work->chain, g_work->chain + LZ2K_DICSIZ, -1);
    std::memcpy(destination, "LZ2K", 4);
    for (int i = 0; i < 4; ++i)
        destination[4 + i] = uint8_t(size >> (8 * i));
    std::vector<uint8_t> stream;
    stream.reserve(size);
    BitWriter w{stream, size};
    std::vector<Symbol> block;
    // Greedy matching with one step of lazy evaluation.
    uint32_t pos = 0;
    while (pos < size && !w.full) {
        uint32_t distance = 0, nextDistance = 0;
        uint32_t length = FindMatch(source, size, pos, &distance);
        if (length && length < LZ2K_MAXMATCH && pos + 1 < size) {
            // Inserted before the look-ahead, so that pos + 1 can match at distance 1.
            Insert(source, size, pos);
            const uint32_t nextLength = FindMatch(source, size, pos + 1, &nextDistance);
            // A longer match one byte on wins: pos goes out as a literal.
            if (nextLength > length) {
                block.push_back({source[pos], 0});
                ++pos;
                length = nextLength;
                distance = nextDistance;
            } else {
                // pos is inserted already; the match covers it.
                block.push_back({uint16_t(length + 253), uint16_t(distance - 1)});
                for (uint32_t i = 1; i < length; ++i)
                    Insert(source, size, pos + i);
                pos += length;
                length = 0;
            }
            if (length) {
                block.push_back({uint16_t(length + 253), uint16_t(distance - 1)});
                for (uint32_t i = 0; i < length; ++i)
                    Insert(source, size, pos + i);
                pos += length;
            }
        } else if (length) {
            // Reached with a match of 256, which no look-ahead could beat.
            block.push_back({uint16_t(length + 253), uint16_t(distance - 1)});
            for (uint32_t i = 0; i < length; ++i)
                Insert(source, size, pos + i);
            pos += length;
        } else {
            block.push_back({source[pos], 0});
            Insert(source, size, pos);
            ++pos;
        }
        if (block.size() >= 16000) {
            SendBlock(w, block);
            block.clear();
        }
    }
    if (!block.empty())
        SendBlock(w, block);
    w.Flush();
    // No gain: the packed size is set to 0 and no data follows the header.
    if (w.full || stream.size() >= size) {
        for (int i = 0; i < 4; ++i)
            destination[8 + i] = 0;
        return RY_LZ2K_HEADER;
    }
    std::memcpy(destination + RY_LZ2K_HEADER, stream.data(), stream.size());
    for (int i = 0; i < 4; ++i)
        destination[8 + i] = uint8_t(stream.size() >> (8 * i));
    return RY_LZ2K_HEADER + uint32_t(stream.size());
}
