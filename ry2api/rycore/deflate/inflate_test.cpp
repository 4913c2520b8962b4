/*
 * Checks the decoder from two sides: streams made by zlib, rewritten into the engine's form, must
 * decode to their input, and streams built bit by bit must succeed or fail in one exact way. Round
 * trips go from a data generator through ZlibRaw and ToEngineForm to RyInflate, mostly by way of
 * Decode. Hand-made blocks come from BitWriter, with FixedBlock and DynamicHeader for the common
 * shapes. Failure cases also read the last check report, which shows which condition stopped the
 * decoder. The generators use set seeds, so a failing case comes back unchanged on the next run.
 */
#include "ry2api/rycore/deflate/inflate.h"

#include "ry2api/rycore/rycheck.h"

#include "ry2api/rycore/deflate/testdata/EngineDeflateForm.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ry::test;

// Settings that steer zlib towards different block types: level 0 gives stored blocks, Z_FIXED
// rules out dynamic codes, and flushing splits the stream into more blocks.
struct ZlibPlan {
    int level;
    int strategy;
    size_t flushEvery; // 0: one call
};

// Compresses the input chunk by chunk, ending each chunk but the last with a flush. Failures are
// recorded through EXPECT, so the function still returns what it has.
Bytes ZlibRaw(const Bytes& input, const ZlibPlan& plan)
{
    z_stream z{};
    // Negative window bits make zlib write raw DEFLATE without header or checksum, which is the
    // input ToEngineForm parses.
    EXPECT_EQ(deflateInit2(&z, plan.level, Z_DEFLATED, -15, 8, plan.strategy), Z_OK);
    // Flushes add bytes beyond compressBound, and the loop calls deflate once per chunk without
    // renewing the output space, so everything has to fit from the start.
    Bytes out(compressBound(static_cast<uLong>(input.size())) * 2 + 1024);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    size_t done = 0;
    // The body runs once even for empty input, because zlib must still see Z_FINISH to write a
    // final block.
    do {
        size_t chunk = plan.flushEvery ? std::min(plan.flushEvery, input.size() - done) : input.size() - done;
        z.next_in = const_cast<uint8_t*>(input.data() + done);
        z.avail_in = static_cast<uInt>(chunk);
        done += chunk;
        // Flush kinds alternate: with flushEvery 10000, the flush at 10000 is a sync flush (1 % 2)
        // and the one at 20000 a full flush (2 % 2 = 0), which also drops the match history. With
        // flushEvery 0 the first chunk reaches the end of the input, so the division is never
        // evaluated.
        int flush = done == input.size() ? Z_FINISH : (done / plan.flushEvery) % 2 ? Z_SYNC_FLUSH : Z_FULL_FLUSH;
        int rc = deflate(&z, flush);
        EXPECT_TRUE(rc == Z_OK || rc == Z_STREAM_END);
    } while (done < input.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Words drawn from a small list give many matches at varied distances; the last word is cut to
// reach exactly n bytes.
Bytes TextData(size_t n)
{
    static const char* words[] = {"the ", "brick ", "castle ", "wand ", "spell ", "of ", "and ", "stud ", "gold ", "\n"};
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < n) s += words[rng() % 10];
    s.resize(n);
    return Bytes(s.begin(), s.end());
}

// Bytes with no pattern to match, so zlib tends to fall back to stored blocks. The seed is a
// parameter because the garbage test needs a different sequence in each round.
Bytes RandomData(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

Bytes BinaryData(size_t n)
{
    // Structured binary: little-endian records with small deltas.
    Bytes b;
    std::mt19937 rng(3);
    uint32_t v = 0;
    while (b.size() < n) {
        v += rng() % 64;
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        b.push_back(static_cast<uint8_t>(rng() % 4));
    }
    b.resize(n);
    return b;
}

// A period of nine bytes with a near repeat of three inside it, so long matches overlap the bytes
// they produce.
Bytes RepetitiveData(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>("abcabcabd"[i % 9]);
    return b;
}

// Decodes into a buffer of the given size; returns the result and the output.
int Decode(const Bytes& stream, size_t outSize, Bytes& out)
{
    out.assign(outSize, 0);
    // Value initialisation clears the bit buffer, bit count and PadBytes, so no state carries over
    // between calls.
    RyDeflate d{};
    d.pIn = stream.data();
    d.pInEnd = stream.data() + stream.size();
    d.pOutBufferStart = d.pOut = out.data();
    d.pOutBufferEnd = out.data() + out.size();
    int rc = RyInflate(&d);
    // The buffer is trimmed to what was decoded on failure too, so callers can examine partial
    // output.
    out.resize(static_cast<size_t>(d.pOut - d.pOutBufferStart));
    return rc;
}

} // namespace

// Crosses 6 inputs with 16 plans (levels 0 to 9 plus six special ones), 96 streams in all.
TEST(Inflate, DecodesZlibStreamsInTheEngineForm)
{
    struct Input {
        const char* name;
        Bytes data;
    };
    const Input inputs[] = {
        {"text", TextData(200000)},       {"binary", BinaryData(150000)}, {"repetitive", RepetitiveData(100000)},
        {"incompressible", RandomData(70000, 11)}, {"tiny", Bytes{'x'}},  {"empty", Bytes{}},
    };
    std::vector<ZlibPlan> plans;
    for (int level = 0; level <= 9; ++level) plans.push_back({level, Z_DEFAULT_STRATEGY, 0});
    // Z_HUFFMAN_ONLY produces no matches and Z_RLE only matches at distance 1. The plans with a
    // flush interval put block boundaries, and the empty stored blocks that flushes write, in the
    // middle of the data.
    plans.push_back({6, Z_FIXED, 0});
    plans.push_back({1, Z_HUFFMAN_ONLY, 0});
    plans.push_back({9, Z_RLE, 0});
    plans.push_back({6, Z_DEFAULT_STRATEGY, 10000});
    plans.push_back({0, Z_DEFAULT_STRATEGY, 7000});
    plans.push_back({6, Z_FIXED, 3333});
    for (const Input& input : inputs) {
        for (const ZlibPlan& plan : plans) {
            SCOPED_TRACE(std::string(input.name) + " level " + std::to_string(plan.level) + " strategy " +
                         std::to_string(plan.strategy) + " flush " + std::to_string(plan.flushEvery));
            Bytes stream = ToEngineForm(ZlibRaw(input.data, plan));
            Bytes out;
            // Sized exactly: a stream may end in a stored block that fills the buffer.
            ASSERT_EQ(Decode(stream, input.data.size(), out), 1);
            EXPECT_TRUE(out == input.data);
        }
    }
}

// Matches at every short distance and of every length overlap their own
// output; long codes come from a skewed alphabet. Each stream decodes to its
// input, and a byte of the buffer past the output stays as it was.
TEST(Inflate, OverlappingMatchesAndLongCodesDecodeExactly)
{
    // Each round appends a random pattern of 1 to 24 bytes, a run of 3 to 602 bytes repeating it,
    // and four literals. With period 3 and run 7, "abc" is followed by "abcabca", so a match at
    // distance 3 reads bytes which that same match has just written.
    std::mt19937 rng(21);
    Bytes data;
    while (data.size() < 300000) {
        uint32_t period = 1 + rng() % 24;
        uint32_t run = 3 + rng() % 600;
        size_t from = data.size();
        for (uint32_t i = 0; i < period; ++i)
            data.push_back(static_cast<uint8_t>(rng() % 3 ? rng() % 16 : rng()));
        for (uint32_t i = 0; i < run; ++i)
            data.push_back(data[from + i % period]);
        // Rare literals get codes longer than the direct tables reach.
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(rng() % 7 == 0 ? 200 + rng() % 56 : rng() % 4));
    }
    for (const ZlibPlan& plan : {ZlibPlan{9, Z_DEFAULT_STRATEGY, 0}, ZlibPlan{6, Z_FIXED, 0},
                                 ZlibPlan{1, Z_DEFAULT_STRATEGY, 65536}, ZlibPlan{9, Z_RLE, 40000}}) {
        SCOPED_TRACE("level " + std::to_string(plan.level) + " strategy " + std::to_string(plan.strategy));
        Bytes stream = ToEngineForm(ZlibRaw(data, plan));
        // One spare byte holds a marker. Decode is not used here because it fills the buffer with
        // zeros and trims it, which would hide a write to that byte.
        Bytes out(data.size() + 1, 0xA5);
        RyDeflate d{};
        d.pIn = stream.data();
        d.pInEnd = stream.data() + stream.size();
        d.pOutBufferStart = d.pOut = out.data();
        d.pOutBufferEnd = out.data() + out.size();
        ASSERT_EQ(RyInflate(&d), 1);
        ASSERT_EQ(static_cast<size_t>(d.pOut - out.data()), data.size());
        EXPECT_EQ(out.back(), 0xA5);
        out.pop_back();
        EXPECT_TRUE(out == data);
    }
}

// When the last data byte fills the buffer, the end-of-block symbol is still unread. The decoder
// must go on to read it and not take a full buffer for an error.
TEST(Inflate, OutputMayEndExactlyAtTheBufferEndThroughCodes)
{
    Bytes data = TextData(50000);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
        Bytes stream = ToEngineForm(ZlibRaw(data, {9, strategy, 0}));
        Bytes out;
        EXPECT_EQ(Decode(stream, data.size(), out), 1);
        EXPECT_TRUE(out == data);
    }
}

// Short matches are copied a word at a time; none of those words may reach
// past the decoded bytes, whatever room the buffer has left after them.
TEST(Inflate, BufferPastTheOutputStaysAsItWas)
{
    const Bytes inputs[] = {BinaryData(40000), TextData(40000), RepetitiveData(5000)};
    for (const Bytes& data : inputs) {
        // The small cuts give outputs shorter than a word or a few bytes past a word boundary,
        // where a copy by words is most likely to spill over. The min keeps a cut within the
        // input.
        for (size_t cut : {data.size(), size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{7},
                           size_t{9}, size_t{17}, size_t{1000}, size_t{1003}}) {
            SCOPED_TRACE("cut " + std::to_string(cut));
            Bytes part(data.begin(), data.begin() + static_cast<long>(std::min(cut, data.size())));
            for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
                Bytes stream = ToEngineForm(ZlibRaw(part, {9, strategy, 0}));
                // 300 spare bytes exceed the longest match, 258, so even a whole match written too
                // far would land inside the buffer and be seen.
                Bytes out(part.size() + 300, 0xA5);
                RyDeflate d{};
                d.pIn = stream.data();
                d.pInEnd = stream.data() + stream.size();
                d.pOutBufferStart = d.pOut = out.data();
                d.pOutBufferEnd = out.data() + out.size();
                ASSERT_EQ(RyInflate(&d), 1);
                ASSERT_EQ(static_cast<size_t>(d.pOut - out.data()), part.size());
                EXPECT_TRUE(std::equal(part.begin(), part.end(), out.begin()));
                EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(part.size()), out.end(),
                                        [](uint8_t b) { return b == 0xA5; }));
            }
        }
    }
}

// Builds stored blocks by hand to test the LEN field, the output limit, short input and the byte
// position after each block.
TEST(Inflate, StoredBlocks)
{
    // One final stored block, LEN 5 (no NLEN).
    Bytes stream = {0x05, 0x05, 0x00, 'h', 'e', 'l', 'l', 'o'};
    // Bit 0 is the final flag and bits 1-2 the type, so the byte is 1 | (2 << 1) = 5; its upper
    // five bits are padding before LEN.
    stream[0] = 1 | (DEFLATEBLOCK_STORED << 1);
    Bytes out;
    EXPECT_EQ(Decode(stream, 6, out), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");

    // A stored block may fill the output buffer exactly ...
    EXPECT_EQ(Decode(stream, 5, out), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello");

    // ... but never run past it.
    RyClearCheckReport();
    EXPECT_EQ(Decode(stream, 4, out), 0);
    // A result of 0 alone could come from another check, so the report must name the output limit.
    EXPECT_NE(std::string(RyLastCheckReport()).find("BlockLength <= pDeflate->pOutBufferEnd"), std::string::npos);

    // Data cut short.
    Bytes cut(stream.begin(), stream.end() - 1);
    // LEN still says 5 but four bytes follow. The output has room for 16, so only the missing
    // input can cause the failure.
    EXPECT_EQ(Decode(cut, 16, out), 0);

    // Empty stored blocks between others (as a sync flush makes) keep the
    // bytes after them for the next block.
    BitWriter w;
    // Three blocks carry 0, 1 and 2 bytes, and only the third has the final flag. Each header
    // takes 3 bits plus 5 of padding, so the blocks fill 3, 4 and 5 bytes; a decoder that lost or
    // reread a byte at a boundary would take the wrong LEN for the next block.
    w.Put(0, 1);
    w.Put(DEFLATEBLOCK_STORED, 2);
    w.Align();
    w.Put(0, 16);
    w.Put(0, 1);
    w.Put(DEFLATEBLOCK_STORED, 2);
    w.Align();
    w.Put(1, 16);
    w.Put('Q', 8);
    w.Put(1, 1);
    w.Put(DEFLATEBLOCK_STORED, 2);
    w.Align();
    w.Put(2, 16);
    w.Put('R', 8);
    w.Put('S', 8);
    EXPECT_EQ(Decode(w.Finish(), 8, out), 1);
    EXPECT_EQ(std::string(out.begin(), out.end()), "QRS");
}

// An RFC dynamic block has type 2, which the engine reads as stored, so Huffman table bits end up
// being taken as LEN. The decoder need not report an error for that; the test only requires that
// it does not both succeed and give the original data.
TEST(Inflate, RfcBlockTypesDoNotDecode)
{
    Bytes data = TextData(20000);
    Bytes rfc = ZlibRaw(data, {6, Z_DEFAULT_STRATEGY, 0});
    Bytes out;
    int rc = Decode(rfc, data.size() + 1, out);
    EXPECT_FALSE(rc == 1 && out == data);
}

namespace {

// Writes a literal/length symbol with the fixed code of its range: 'A' (65) becomes 0x30 + 65 =
// 0x71 in 8 bits, 256 becomes 0 in 7 bits, and 285 becomes 0xC0 + 5 = 0xC5 in 8 bits. Symbols 286
// and 287 have codes as well, which the corrupt cases depend on.
void PutFixedLiteral(BitWriter& w, int sym)
{
    if (sym < 144)
        w.PutCode(0x30 + sym, 8);
    else if (sym < 256)
        w.PutCode(0x190 + sym - 144, 9);
    else if (sym < 280)
        w.PutCode(sym - 256, 7);
    else
        w.PutCode(0xC0 + sym - 280, 8);
}

// Has no place for extra bits, so a valid match needs a length symbol without them (257-264 or
// 285) and a distance code from 0 to 3.
struct FixedSymbol {
    int symbol;
    int distanceCode = -1; // with a length symbol: its 5-bit distance code
};

// One final fixed-Huffman block of the symbols, ended by 256.
Bytes FixedBlock(std::initializer_list<FixedSymbol> symbols)
{
    BitWriter w;
    w.Put(1, 1);
    w.Put(DEFLATEBLOCK_FIXED, 2);
    for (const FixedSymbol& s : symbols) {
        PutFixedLiteral(w, s.symbol);
        // Distance codes are Huffman codes even in a fixed block, so they go through PutCode and
        // not Put.
        if (s.distanceCode >= 0) w.PutCode(static_cast<uint32_t>(s.distanceCode), 5);
    }
    PutFixedLiteral(w, 256);
    return w.Finish();
}

// A final dynamic block's header with HLIT 257, HDIST 1 and four code-length
// lengths (for 16, 17, 18 and 0).
BitWriter DynamicHeader(int len16, int len17, int len18, int len0)
{
    BitWriter w;
    w.Put(1, 1);
    w.Put(DEFLATEBLOCK_DYNAMIC, 2);
    // The three counts are stored less their minimum: 0 here stands for 257 literal lengths, 1
    // distance length and 4 code-length lengths.
    w.Put(0, 5);
    w.Put(0, 5);
    w.Put(0, 4);
    for (int len : {len16, len17, len18, len0}) w.Put(static_cast<uint32_t>(len), 3);
    return w;
}

} // namespace

TEST(Inflate, FixedBlockMatchOf258AtDistance1)
{
    Bytes out;
    // Symbol 285 means length 258 and distance code 0 means distance 1, so the single 'A' is
    // copied 258 times from the byte just written: 1 + 258 = 259 bytes, filling the buffer.
    ASSERT_EQ(Decode(FixedBlock({{'A'}, {285, 0}}), 259, out), 1);
    EXPECT_EQ(out, Bytes(259, 'A'));
}

// Each case pairs a bad stream with text from the condition that must reject it, so a failure for
// some other reason does not pass.
TEST(Inflate, CorruptStreamsFailWithoutWritingOutside)
{
    struct Case {
        const char* name;
        Bytes stream;
        size_t outSize;
        const char* report;
    };
    std::vector<Case> cases;
    {
        BitWriter w;
        w.Put(1, 1);
        w.Put(DEFLATEBLOCK_ERROR, 2);
        cases.push_back({"block type 3", w.Finish(), 16, "BlockType != DEFLATEBLOCK_ERROR"});
    }
    // Symbol 257 is a match of length 3 and distance code 3 means distance 4, while nothing has
    // been written yet.
    cases.push_back({"distance before start", FixedBlock({{257, 3}}), 16, "pOutBufferStart) >= Distance"});
    // Five bits can express 30 and 31, but the defined distance codes end at 29.
    cases.push_back({"distance code 30", FixedBlock({{'A'}, {257, 30}}), 16, "DistanceSymbol < 30"});
    // RFC 1951 reserves them; they are not a zero-length match.
    cases.push_back({"length symbol 286", FixedBlock({{'A'}, {286, 0}, {'B'}}), 16, "LengthSymbol < 286"});
    cases.push_back({"length symbol 287", FixedBlock({{'A'}, {287, 0}, {'B'}}), 16, "LengthSymbol < 286"});
    // One literal and a match of 258 need 259 bytes, against an output of 100.
    cases.push_back({"match past the output end", FixedBlock({{'A'}, {285, 0}}), 100,
                     "(pDeflate->pOut + Length) <= pDeflate->pOutBufferEnd"});
    // Four literals fill the buffer; the fifth must be refused before it is written.
    cases.push_back({"literal past the output end", FixedBlock({{'a'}, {'b'}, {'c'}, {'d'}, {'e'}}), 4,
                     "pDeflate->pOut < pDeflate->pOutBufferEnd"});
    {
        BitWriter w = DynamicHeader(1, 1, 1, 1); // four codes of length 1
        // Zero bits after the header give the decoder input to go on with, so the failure comes
        // from the tested condition and not from the end of the data.
        w.Put(0, 32);
        cases.push_back({"over-subscribed code set", w.Finish(), 16, "Sizes[i] <= (1 << i)"});
    }
    {
        BitWriter w = DynamicHeader(1, 0, 0, 1); // symbols 0 and 16 with one bit each; 16 first
        // Codes of equal length are assigned in symbol order, so 0 gets code 0 and 16 gets code 1.
        // Symbol 16 repeats the previous length, and none has been read.
        w.PutCode(1, 1);
        w.Put(0, 32);
        cases.push_back({"repeat code 16 first", w.Finish(), 16, "n > 0"});
    }
    {
        BitWriter w = DynamicHeader(0, 0, 1, 1); // 0 -> code 0, 18 -> code 1; 2 x 138 zeros > 258
        w.PutCode(1, 1);
        // Symbol 18 repeats zero 11 + 127 = 138 times. Twice that is 276, past the 257 + 1 = 258
        // lengths the header declares.
        w.Put(127, 7);
        w.PutCode(1, 1);
        w.Put(127, 7);
        w.Put(0, 32);
        cases.push_back({"repeat past the declared count", w.Finish(), 16, "n == ( NumLiteral + NumDistances )"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the report of the previous case could satisfy the search
        // below.
        RyClearCheckReport();
        Bytes out;
        EXPECT_EQ(Decode(c.stream, c.outSize, out), 0);
        EXPECT_NE(std::string(RyLastCheckReport()).find(c.report), std::string::npos) << RyLastCheckReport();
        EXPECT_NE(std::string(RyLastCheckReport()).find("rycore/deflate/inflate:"), std::string::npos);
        EXPECT_LE(out.size(), c.outSize);
    }
}

TEST(Inflate, CodeLengthRepeat18CountsUpTo138)
{
    // HLIT 257 + HDIST 1: lengths 0..255 are 0 (138 + 118 zeros), 256 and the
    // one distance code get length 1 each.
    BitWriter w;
    // The header is written out here because DynamicHeader stops at four code-length lengths,
    // which leaves symbol 1 out of reach.
    w.Put(1, 1);
    w.Put(DEFLATEBLOCK_DYNAMIC, 2);
    w.Put(0, 5);
    w.Put(0, 5);
    w.Put(14, 4); // 18 code-length lengths, so symbol 1 (order position 17) is present
    // Order: 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: give 18 and 1 length 1.
    const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
    for (int sym : order) w.Put(sym == 18 || sym == 1 ? 1 : 0, 3);
    // Canonical: symbol 1 -> code 0, symbol 18 -> code 1.
    w.PutCode(1, 1);
    w.Put(127, 7); // 138 zeros
    w.PutCode(1, 1);
    // 11 + 107 = 118, and 138 + 118 = 256, so the zeros cover symbols 0 to 255 exactly and the
    // next length belongs to 256.
    w.Put(107, 7); // 118 zeros
    w.PutCode(0, 1);
    w.PutCode(0, 1); // 256 and distance 0: length 1
    // Literal table: only 256, code 0 (incomplete code).
    w.PutCode(0, 1);
    Bytes out;
    // The block holds nothing but its end symbol, so success comes with empty output. It also
    // shows that a literal code with a single symbol is accepted.
    EXPECT_EQ(Decode(w.Finish(), 4, out), 1);
    EXPECT_TRUE(out.empty());
}

TEST(Inflate, InputCutInsideABlockStopsWithinTheBuffer)
{
    Bytes data = TextData(60000);
    Bytes stream = ToEngineForm(ZlibRaw(data, {6, Z_DEFAULT_STRATEGY, 0}));
    for (size_t cut : {stream.size() / 2, stream.size() - 3, size_t{1}}) {
        Bytes part(stream.begin(), stream.begin() + static_cast<long>(cut));
        Bytes out;
        // The return value is left unchecked; the test is about the output size and the data
        // decoded before the cut.
        Decode(part, data.size() + 1, out);
        EXPECT_LE(out.size(), data.size() + 1);
        // Only the first half of the output is compared, since bytes decoded near the cut may come
        // from the zero bytes supplied past the end of the input.
        size_t good = std::min<size_t>(out.size(), data.size()) / 2;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(good), data.begin()));
    }
}

// Has no expectations on the results: corrupt data may decode to something. A write outside the
// buffer would show as a crash or in a memory checker.
TEST(Inflate, RandomGarbageNeverEscapesTheBuffer)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 3000; ++i) {
        Bytes junk = RandomData(1 + rng() % 300, static_cast<unsigned>(i));
        Bytes out;
        Decode(junk, 1 + rng() % 2000, out);
    }
    // Valid streams with flipped bytes.
    Bytes data = TextData(8000);
    Bytes stream = ToEngineForm(ZlibRaw(data, {6, Z_DEFAULT_STRATEGY, 0}));
    for (int i = 0; i < 2000; ++i) {
        Bytes bad = stream;
        // The value XORed in is 1 to 255 and never 0, so the chosen byte does change.
        bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        Bytes out;
        Decode(bad, data.size() + 1, out);
    }
}

// Each Decode call has its own RyDeflate and output, and the threads share only the read-only
// streams. Mixing fixed and dynamic blocks would expose decoding tables kept in common storage and
// rewritten during use.
TEST(Inflate, ThreadsDecodeAtOnce)
{
    Bytes data = TextData(100000);
    Bytes dynamic = ToEngineForm(ZlibRaw(data, {9, Z_DEFAULT_STRATEGY, 0}));
    Bytes fixed = ToEngineForm(ZlibRaw(data, {6, Z_FIXED, 0}));
    std::vector<std::thread> threads;
    // One int per thread: each thread writes only its own element, so no lock is needed, and the
    // counts are read after the joins.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                Bytes out;
                int rc = Decode(t % 2 ? dynamic : fixed, data.size() + 1, out);
                ok[t] += rc == 1 && out == data;
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(ok[t], 5);
}
