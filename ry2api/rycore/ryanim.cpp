/*
 * Turns a loaded animation file into data that can be read in place: stored offsets become offsets
 * from the buffer's start, and files in the other byte order are swapped. RyAnimLoad drives this,
 * trying a bare block first and then a container with a key set. For blocks, relocation comes
 * before swapping, because the swap follows the tables through offsets that relocation has already
 * written in host order. Once loaded, the data serves the part, duration and key-sampling calls,
 * and RyTexAnimApply writes texture-animation values into materials. The workspace calls at the
 * end share one separate stack of memory supplied by the caller, and pops must mirror pushes.
 */
#include "ry2api/rycore/ryanim.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/rycheck.h"

#include <algorithm>
#include <cstring>

namespace {

const char kPath[] = "rycore/ryanim";

// Header fields of a RyAnimBlock.
enum : uint32_t {
    // These are byte offsets from the start of the block, not indices.
    kMagic = 0,
    kNodeCount = 4,
    kFrameCount = 6,
    kField8 = 8,
    kDuration1 = 10,
    kChannelsPerNode = 12,
    kDuration2 = 14,
    // A single byte, so it reads the same in either byte order. Non-zero means the offsets of this
    // block are already buffer offsets and must not have a base added again.
    kRelocated = 18,
    // Bit 0x10 makes index-table entries four bytes wide instead of two; bit 0x20 makes the swap
    // ignore the top bit of channel codes.
    kFlags = 19,
    kField22 = 22,
    kField28 = 28,
    kField32 = 32,
    kRecords = 36,
    kIndexTable = 40,
    kChannelCodes = 44,
    kKeyValues = 48,
    kTable52 = 52,
    kTable56 = 56,
    // Version 8 keeps the offset of a part table here; the chained versions keep the next block,
    // with 0 ending the chain.
    kChainOrParts = 60,
    kTexAnim = 64,
    kLoaderValue = 68,
};
// These share one base and need no more than one byte inside the buffer. The fields at 60 and 64
// are left out because their meaning depends on the version and they need room for a larger
// structure.
const uint32_t kSixOffsets[6] = {kRecords, kIndexTable, kChannelCodes, kKeyValues, kTable52, kTable56};

// Texture-animation block and record fields.
enum : uint32_t {
    // Three different origins are used: kTa offsets count from the texture-animation block, kRec
    // offsets from one record and kCh offsets from one channel.
    kTaVersion = 0,
    kTaCount = 2,
    kTaRecords = 4,
    kTaAux1 = 8,
    kTaAux2 = 12,
    kRecTargets = 4,
    kRecFrameIndexLength = 22,
    kRecChannelCount = 24,
    kRecDirty = 26,
    kRecApplied = 27,
    kRecChannels = 28,
    kRecDriver = 32,
    kRecFrameIndex = 36,
    kRecFrameCounts = 44,
    kChValue = 0,
    kChDirty = 10,
    kChType = 11,
};

// Key-set fields.
enum : uint32_t {
    kKsDuration = 0,
    kKsNodeCount = 4,
    kKsChannelsPerNode = 6,
    kKsFrameCount = 8,
    kKsChannels = 12,
    kKsTypes = 16,
    kKsThird = 20,
};

// A texture-animation record can name a driver block that has a texture animation of its own. The
// limit ends that recursion when the data refers back to itself: depth 8 is accepted, depth 9 is
// rejected.
constexpr int kMaxDepth = 8;

// The 0 returned here serves both kinds of caller: it is the failure result of the int functions
// and the null offset of those returning a position.
int Reject(unsigned line, const char* condition)
{
    RyReportCheck(kPath, line, condition);
    return 0;
}

// Reads in the file's byte order but stores in host order. After Relocate an offset field is
// therefore finished, and the swap functions must leave it alone.
struct Fixer {
    const RyLoadedBlock& b;
    bool swap;

    uint32_t Word(uint64_t at) const { return swap ? __builtin_bswap32(b.U32(at)) : b.U32(at); }
    uint16_t Half(uint64_t at) const { return swap ? __builtin_bswap16(b.U16(at)) : b.U16(at); }

    // Turns the offset stored at `field` (relative to `base`) into a checked
    // offset from the buffer's start; `length` bytes must lie behind it.
    bool Relocate(uint64_t field, uint64_t base, uint32_t length, uint32_t* out = nullptr) const
    {
        // Relocation is not repeatable: a second call on the same field would add the base again,
        // so callers need a marker or a single pass. On failure the field and `out` keep their old
        // values.
        if (!b.Has(field, 4)) return false;
        uint32_t stored = Word(field);
        // Zero means "no table" and stays zero instead of becoming the base; callers see it as a
        // successful result with *out set to 0.
        if (stored == 0) {
            b.SetU32(field, 0);
            if (out) *out = 0;
            return true;
        }
        // 32-bit arithmetic, as the offsets were written: a base below the
        // buffer (a container's written address) wraps back into it.
        uint32_t target = static_cast<uint32_t>(base + stored);
        // A target of 0 is refused because it would read as "no table" afterwards. With base
        // 0xFFFFF000 and stored 0x1040 the sum wraps to 0x40, which is accepted if `length` bytes
        // fit there.
        if (target == 0 || !b.Has(target, length)) return false;
        b.SetU32(field, static_cast<uint32_t>(target));
        if (out) *out = static_cast<uint32_t>(target);
        return true;
    }
};

uint32_t MagicOf(const RyLoadedBlock& b, uint32_t block, bool swap)
{
    uint32_t m = b.U32(block);
    return swap ? __builtin_bswap32(m) : m;
}

bool IsAnimMagic(uint32_t m)
{
    // The low byte carries the version as a character, so it is masked off and the upper three
    // bytes decide.
    return (m & 0xFFFFFF00u) == RY_ANIM_MAGIC;
}

int FixupTexAnim(const Fixer& f, uint32_t texAnim, uint32_t spare, int depth);

// A block already relocated holds buffer offsets: each table, the texture
// animation and the chain or part table must lie inside the buffer.
bool TablesInside(const RyLoadedBlock& b, uint32_t block)
{
    // This proves where each table starts, not how long it is; code that walks a table still has
    // to check its range.
    for (uint32_t field : kSixOffsets) {
        uint32_t at = b.U32(block + field);
        if (at != 0 && !b.Has(at, 1)) return false;
    }
    for (uint32_t field : {kTexAnim, kChainOrParts}) {
        uint32_t at = b.U32(block + field);
        if (at != 0 && !b.Has(at, 8)) return false;
    }
    return true;
}

// Relocates a block and the blocks reached from it through the part table or the chain. `base` is
// what the first block's offsets count from and may differ from `block`. Returns 0 on a bad
// offset, otherwise 1.
int FixupChain(const RyLoadedBlock& b, uint32_t block, uint32_t base, uint32_t spare, bool swap, int depth)
{
    if (depth > kMaxDepth) return Reject(120, "animation nesting");
    if (!b.Has(block, RY_ANIM_HEADER_BYTES)) return Reject(121, "block inside the buffer");
    const uint32_t magic = MagicOf(b, block, swap);
    // Data with another magic, or with the low magic bit set, counts as success and is left
    // unchanged, so a result of 1 does not prove that anything was relocated.
    if (!IsAnimMagic(magic) || (magic & 1)) return 1;
    const uint32_t version = magic & 0xFF;
    Fixer f{b, swap};

    uint32_t parts = 0;
    int partCount = 0;
    uint32_t partArray = 0;
    if (version == '8' && b.U8(block + kRelocated) == 0) {
        if (!f.Relocate(block + kChainOrParts, base, 8, &parts)) return Reject(131, "part table inside the buffer");
        if (parts) {
            // The count is still in the file's byte order here, since relocation converts offsets
            // alone; hence Half and not a plain read. A negative count is treated as no parts.
            partCount = static_cast<int16_t>(f.Half(parts));
            if (partCount < 0) partCount = 0;
            if (!f.Relocate(parts + 4, base, static_cast<uint32_t>(partCount) * 4, &partArray))
                return Reject(136, "part array inside the buffer");
            for (int i = 0; partArray && i < partCount; ++i)
                if (!f.Relocate(partArray + 4u * static_cast<uint32_t>(i), base, RY_ANIM_HEADER_BYTES))
                    return Reject(139, "part inside the buffer");
        }
    } else if (version == '8') {
        // On a repeated visit the two offsets are already in host order and are read directly,
        // while the count still goes through Half.
        parts = b.U32(block + kChainOrParts);
        if (parts && b.Has(parts, 8)) {
            partCount = std::max(0, static_cast<int>(static_cast<int16_t>(f.Half(parts))));
            partArray = b.U32(parts + 4);
        }
    }

    uint32_t current = block;
    uint64_t currentBase = base;
    // Entry 0 is passed over because the loop starts with `block` itself.
    int nextPart = 1;
    // Blocks that do not overlap cannot outnumber the headers that fit in the buffer, so running
    // past this bound means the chain loops, and the walk ends in a rejection.
    const uint32_t maxBlocks = b.size / RY_ANIM_HEADER_BYTES + 1;
    for (uint32_t visited = 0; visited <= maxBlocks; ++visited) {
        if (!b.Has(current, RY_ANIM_HEADER_BYTES)) return Reject(152, "block inside the buffer");
        const bool fresh = b.U8(current + kRelocated) == 0;
        if (fresh) {
            // The marker is set before the tables are converted, so a block reached again by
            // another route is checked by TablesInside but not shifted a second time.
            b.SetU8(current + kRelocated, 1);
            for (uint32_t field : kSixOffsets)
                if (!f.Relocate(current + field, currentBase, 1)) return Reject(157, "table inside the buffer");
        } else if (!TablesInside(b, current)) {
            // The relocated byte comes from the file: offsets it vouches for are checked all the same.
            return Reject(157, "table inside the buffer");
        }
        // Versions are compared as characters. Those below '6' have no chain, so the six tables
        // are all there is to do.
        if (version < '6') return 1;
        if (version == '8' && fresh) {
            uint32_t texAnim;
            if (!f.Relocate(current + kTexAnim, currentBase, RY_TEXANIM_HEADER_BYTES, &texAnim))
                return Reject(163, "texture animation inside the buffer");
            // Records inside the texture animation carry no marker, so the `fresh` test above is
            // what keeps a second visit to this block from adding the base to them again.
            if (texAnim && !FixupTexAnim(f, texAnim, spare, depth)) return 0;
        }
        if (version == '8') {
            if (nextPart >= partCount || !partArray) return 1;
            current = b.U32(partArray + 4u * static_cast<uint32_t>(nextPart++));
            // The array entries were relocated against the caller's base, but the tables inside a
            // later part count from that part's own start.
            currentBase = current;
            continue;
        }
        // Versions 6 and 7: the chain offset is relative to the current block;
        // once fixed it holds the next block's offset in the buffer.
        uint32_t chain = fresh ? f.Word(current + kChainOrParts) : 0;
        uint32_t next;
        if (fresh) {
            if (chain == 0) return 1;
            // The sum is formed in 64 bits so it cannot wrap, which means a stored chain offset
            // can only lead forward. A block at 0x100 with chain 0x80 gets 0x180 written into the
            // field, and a later visit takes 0x180 as it stands.
            uint64_t target = static_cast<uint64_t>(current) + chain;
            if (!b.Has(target, RY_ANIM_HEADER_BYTES)) return Reject(178, "chained block inside the buffer");
            next = static_cast<uint32_t>(target);
            b.SetU32(current + kChainOrParts, next);
            // Moving the base by the same distance keeps the gap between base and block equal
            // along the chain, so the next block's tables resolve as the first one's did.
            currentBase += chain;
        } else {
            next = b.U32(current + kChainOrParts);
            if (next == 0) return 1;
            currentBase = next;
        }
        current = next;
    }
    return Reject(188, "block chain ends");
}

// Relocates the records and their tables against `ta`, not against the base of the owning block.
// Version 3 and below is accepted with its offsets left as stored, which is why SwapTexAnim and
// RyTexAnimApply stop at the same version test.
int FixupTexAnim(const Fixer& f, uint32_t ta, uint32_t spare, int depth)
{
    const RyLoadedBlock& b = f.b;
    if (f.Half(ta + kTaVersion) <= 3) return 1;
    uint32_t count = f.Half(ta + kTaCount);
    uint32_t records;
    if (!f.Relocate(ta + kTaRecords, ta, count * RY_TEXANIM_RECORD_BYTES, &records))
        return Reject(198, "texture-animation records inside the buffer");
    for (uint32_t i = 0; records && i < count; ++i) {
        uint32_t r = records + i * RY_TEXANIM_RECORD_BYTES;
        // The count is signed; clamping it first keeps a negative value from turning into a huge
        // length in the check below.
        uint32_t channels = static_cast<uint32_t>(std::max<int>(0, static_cast<int16_t>(f.Half(r + kRecChannelCount))));
        uint32_t driver;
        // The 22 bytes required for the frame counts are eleven 16-bit entries, one for each
        // channel type from 0 to 10.
        if (!f.Relocate(r + kRecDriver, ta, RY_ANIM_HEADER_BYTES, &driver) ||
            !f.Relocate(r + kRecChannels, ta, channels * RY_TEXANIM_CHANNEL_BYTES) ||
            !f.Relocate(r + kRecFrameIndex, ta, 2u * f.Half(r + kRecFrameIndexLength)) ||
            !f.Relocate(r + kRecFrameCounts, ta, 22))
            return Reject(207, "texture-animation record offsets inside the buffer");
        // A driver is an animation block in its own right, so its offsets count from its own
        // start. Going one level deeper lets the nesting limit take effect.
        if (driver && !FixupChain(b, driver, driver, spare, f.swap, depth + 1)) return 0;
    }
    return 1;
}

// Bytes of key values a channel code stores per row.
uint32_t KeyBytes(uint32_t code)
{
    // Codes 7 and 9 store four 16-bit values, the other listed codes whole 32-bit words. A result
    // of 0 makes SwapBlock leave the channel out of its rows.
    switch (code) {
    case 6:
    case 8:
    case 10:
        return 4;
    case 7:
    case 9:
        return 8;
    case 11:
        return 16;
    default:
        return 0;
    }
}

int SwapBlock(const RyLoadedBlock& b, uint32_t block, int depth, bool withParts);

// Needs relocated data: the offsets followed here are already in host order and are not swapped.
// Counts are the opposite case and must be swapped before they are used as loop limits.
int SwapTexAnim(const RyLoadedBlock& b, uint32_t ta, int depth)
{
    b.Swap16(ta + kTaVersion);
    b.Swap16(ta + kTaCount);
    if (b.U16(ta + kTaVersion) <= 3) return 1;
    uint32_t count = b.U16(ta + kTaCount);
    uint32_t records = b.U32(ta + kTaRecords);
    if (!records) return 1;
    if (!b.Has(records, static_cast<uint64_t>(count) * RY_TEXANIM_RECORD_BYTES)) return Reject(238, "records inside");
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t r = records + i * RY_TEXANIM_RECORD_BYTES;
        b.Swap32(r);
        // Eleven halves from byte 4 end just before byte 26, so the targets, the frame-index
        // length and the channel count are covered while the dirty and applied bytes stay as they
        // are.
        for (uint32_t k = 0; k < 11; ++k) b.Swap16(r + 4 + 2 * k);
        uint32_t channels = static_cast<uint32_t>(std::max<int>(0, static_cast<int16_t>(b.U16(r + kRecChannelCount))));
        uint32_t ch = b.U32(r + kRecChannels);
        if (ch && !b.Has(ch, static_cast<uint64_t>(channels) * RY_TEXANIM_CHANNEL_BYTES)) return Reject(245, "channels inside");
        for (uint32_t c = 0; ch && c < channels; ++c) {
            b.Swap16(ch + c * RY_TEXANIM_CHANNEL_BYTES + 4);
            b.Swap16(ch + c * RY_TEXANIM_CHANNEL_BYTES + 6);
        }
        uint32_t driver = b.U32(r + kRecDriver);
        if (driver && !SwapBlock(b, driver, depth + 1, true)) return 0;
        uint32_t frameIndex = b.U32(r + kRecFrameIndex);
        uint32_t length = b.U16(r + kRecFrameIndexLength);
        if (frameIndex && !b.Has(frameIndex, 2u * length)) return Reject(255, "frame index inside");
        for (uint32_t k = 0; frameIndex && k < length; ++k) b.Swap16(frameIndex + 2 * k);
        uint32_t counts = b.U32(r + kRecFrameCounts);
        for (uint32_t k = 0; counts && k < 11; ++k) b.Swap16(counts + 2 * k);
    }
    return 1;
}

// Swaps one block and the tables behind it, using relocated offsets to find them. There is no
// marker for this step, so a second run on the same block would turn the values back. `withParts`
// is false for blocks reached from a list, so that the list is walked from its first block alone.
int SwapBlock(const RyLoadedBlock& b, uint32_t block, int depth, bool withParts)
{
    if (depth > kMaxDepth) return Reject(265, "animation nesting");
    if (!b.Has(block, RY_ANIM_HEADER_BYTES)) return Reject(266, "block inside the buffer");
    // The magic goes first because the version is read from it in host order just below; that
    // version later selects between the part table and the chain.
    b.Swap32(block + kMagic);
    const uint32_t version = b.U32(block) & 0xFF;
    // The relocated and flags bytes are absent since single bytes have no order, and the table
    // offsets are absent since relocation has already stored them in host order.
    for (uint32_t at : {kNodeCount, kFrameCount, kField8, kDuration1, kChannelsPerNode, kDuration2, kField22})
        b.Swap16(block + at);
    for (uint32_t at : {kField28, kField32, kLoaderValue}) b.Swap32(block + at);
    // Whatever the fix-up did or left alone, the tables the swap walks lie in the buffer.
    if (!TablesInside(b, block)) return Reject(271, "tables inside the buffer");

    const uint32_t records = b.U32(block + kRecords);
    const uint32_t index = b.U32(block + kIndexTable);
    const uint32_t codes = b.U32(block + kChannelCodes);
    const uint32_t keys = b.U32(block + kKeyValues);
    // The swapped ranges run between table offsets; both ends must lie in the buffer.
    if (records) {
        // No length is stored for the records, so they are taken to run up to the next table
        // present: key values, else the table at 56, else the one at 52. Records at 0x80 with keys
        // at 0x140 give 0xC0 bytes, or 48 words.
        uint32_t end = keys ? keys : b.U32(block + kTable56) ? b.U32(block + kTable56) : b.U32(block + kTable52);
        if (end > records) {
            if (!b.Has(records, end - records)) return Reject(280, "records inside");
            for (uint64_t at = records; at + 4 <= end; at += 4) b.Swap32(at);
        }
    }
    const bool wideIndex = (b.U8(block + kFlags) & 0x10) != 0;
    if (index && codes > index) {
        if (!b.Has(index, codes - index)) return Reject(285, "index table inside");
        const uint32_t step = wideIndex ? 4 : 2;
        // The index table ends where the channel codes begin. From 0x100 to 0x10A there are five
        // narrow entries; with wide ones two are swapped, and the last two bytes are left because
        // they cannot hold a whole entry.
        for (uint64_t at = index; at + step <= codes; at += step) wideIndex ? b.Swap32(at) : b.Swap16(at);
    }
    // Both factors have been swapped above. The cast makes this an unsigned product, and even
    // 65535 times 65535 still fits in 32 bits.
    const uint32_t channelCount = static_cast<uint32_t>(b.U16(block + kNodeCount)) * b.U16(block + kChannelsPerNode);
    if (codes) {
        if (!b.Has(codes, 2ull * channelCount)) return Reject(288, "channel codes inside");
        for (uint32_t c = 0; c < channelCount; ++c) b.Swap16(codes + 2 * c);
    }
    if (codes && keys) {
        // With the flag set, a code such as 0x8007 is looked up as 7; without it the full value is
        // used and 0x8007 would have no key bytes.
        const uint16_t codeMask = (b.U8(block + kFlags) & 0x20) ? 0x7FFF : 0xFFFF;
        // This is the frame count divided by four, rounded up, plus one: 16 frames give 5 rows, 17
        // give 6, and 0 still gives 1.
        const uint32_t rows = (static_cast<uint32_t>(b.U16(block + kFrameCount)) + 7) / 4;
        // Channels without key bytes take no part in the rows, so the work is
        // bounded by the key bytes the buffer holds.
        std::vector<uint32_t> keyed;
        uint64_t rowBytes = 0;
        for (uint32_t c = 0; c < channelCount; ++c) {
            uint32_t code = b.U16(codes + 2 * c) & codeMask;
            if (KeyBytes(code) == 0) continue;
            keyed.push_back(code);
            rowBytes += KeyBytes(code);
        }
        // The whole key area is checked before the first value is changed, so the loop below needs
        // no check of its own.
        if (!b.Has(keys, rowBytes * rows)) return Reject(296, "key values inside");
        uint64_t at = keys;
        for (uint32_t row = 0; !keyed.empty() && row < rows; ++row) {
            // Keys lie row by row, and within a row in channel order, so `at` must advance by the
            // size of each keyed channel to stay in step.
            for (uint32_t code : keyed) {
                uint32_t bytes = KeyBytes(code);
                // These keys are eight bytes made of four separate 16-bit values, the form LoadKey
                // reads. Swapping them as two words would exchange neighbouring halves.
                if (code == 7 || code == 9)
                    for (uint32_t k = 0; k < 4; ++k) b.Swap16(at + 2 * k);
                else
                    for (uint32_t k = 0; k < bytes / 4; ++k) b.Swap32(at + 4 * k);
                at += bytes;
            }
        }
    }
    if (version == '8' && withParts) {
        uint32_t parts = b.U32(block + kChainOrParts);
        if (parts) {
            // Relocation left the count in the file's order, so it is turned here before use,
            // while the array offset beside it is ready to use.
            b.Swap16(parts);
            int count = static_cast<int16_t>(b.U16(parts));
            uint32_t array = b.U32(parts + 4);
            uint32_t previous = block;
            for (int i = 1; array && i < count; ++i) {
                uint32_t part = b.U32(array + 4u * static_cast<uint32_t>(i));
                // An entry equal to the first block or to the entry just before it is skipped,
                // because swapping a block twice would undo the work.
                if (part != previous && part != block && !SwapBlock(b, part, depth + 1, false)) return 0;
                previous = part;
            }
        }
    }
    if (version == '8') {
        uint32_t ta = b.U32(block + kTexAnim);
        if (ta && !SwapTexAnim(b, ta, depth)) return 0;
    }
    if ((version == '6' || version == '7') && withParts) {
        // Chained blocks were written in the same byte order.
        uint32_t next = b.U32(block + kChainOrParts);
        // The chain offsets are buffer offsets by now and are followed as they are. The guard
        // bounds the walk by the number of headers that fit in the buffer.
        for (int guard = 0; next && guard <= static_cast<int>(b.size / RY_ANIM_HEADER_BYTES); ++guard) {
            if (!SwapBlock(b, next, depth + 1, false)) return 0;
            next = b.U32(next + kChainOrParts);
        }
    }
    return 1;
}

// The three words of a packed key: base value and four fractions.
struct PackedKey {
    // The 16-bit base value; the end of the interval is the `a` of the following key.
    float a;
    // Positions between this base and the next one, each from 0 to 4095.
    float f[4];
};

bool LoadKey(const RyLoadedBlock& b, uint64_t key, PackedKey* k)
{
    if (!b.Has(key, 8)) return false;
    uint16_t w1 = b.U16(key + 2), w2 = b.U16(key + 4), w3 = b.U16(key + 6);
    k->a = b.U16(key);
    k->f[0] = w1 & 0xFFF;
    k->f[1] = w2 & 0xFFF;
    k->f[2] = w3 & 0xFFF;
    // The fourth fraction is pieced together from the top four bits of the three words, lowest
    // part first. Top nibbles 3, 2 and 1 in w1, w2 and w3 give 0x123, which is 291.
    k->f[3] = static_cast<float>((w1 >> 12) | ((w2 >> 12) << 4) | ((w3 >> 12) << 8));
    return true;
}

inline float Value(float a, float b, float f)
{
    // A fraction of 0 gives `a` and 4095 gives `b`. From 100 to 200, a fraction of 819 gives 120;
    // a falling interval works too because the difference is a signed float.
    return (b - a) * f / 4095.0f + a;
}

// The two samples bounding quarter q of the interval starting at `key`.
bool QuarterBounds(const RyLoadedBlock& b, uint32_t key, int q, uint32_t stride, float* s1, float* s2)
{
    if (q < 0 || q > 3) return false;
    PackedKey k, next;
    if (!LoadKey(b, key, &k) || !LoadKey(b, static_cast<uint64_t>(key) + stride, &next)) return false;
    // Quarters 0 to 2 lie between two fractions of the same key, so this key and the next are
    // enough.
    if (q < 3) {
        *s1 = Value(k.a, next.a, k.f[q]);
        *s2 = Value(k.a, next.a, k.f[q + 1]);
        return true;
    }
    PackedKey after;
    // The last quarter ends at the first sample of the next interval, which needs the base of a
    // third key. This makes quarter 3 meet quarter 0 of the following key at the same value, and
    // it fails where that third key is outside the buffer.
    if (!LoadKey(b, static_cast<uint64_t>(key) + 2ull * stride, &after)) return false;
    *s1 = Value(k.a, next.a, k.f[3]);
    *s2 = Value(next.a, after.a, next.f[0]);
    return true;
}

// One stack for the whole program, lying in memory the caller passes to RyAnimWorkspaceStackSet;
// nothing here allocates or frees it.
uint8_t* g_stackStart;
uint8_t* g_stackEnd;
uint8_t* g_stackTop;

inline uintptr_t RoundUp(uintptr_t v, uintptr_t a)
{
    // Gives the next multiple of `a`, leaving exact multiples alone: 37 with 16 becomes 48, and 48
    // stays 48.
    return (v + a - 1) / a * a;
}

} // namespace

// With `swap` set, the offsets end up in host order but the rest of the data does not, so
// RyAnimSwapBytes has to follow before the block is used.
int RyAnimFixup(const RyLoadedBlock& buffer, uint32_t block, uint32_t base, uint32_t spare, int swap)
{
    return FixupChain(buffer, block, base, spare, swap != 0, 0);
}

// For host-order data whose offsets share a single base: in version 8 the parts, texture
// animation, records and drivers all count from `base`, unlike in RyAnimFixup, where nested
// structures count from their own start.
int RyAnimRelocatePacked(const RyLoadedBlock& b, uint32_t block, uint32_t base)
{
    Fixer f{b, false};
    if (!b.Has(block, RY_ANIM_HEADER_BYTES)) return Reject(390, "block inside the buffer");
    const uint32_t magic = b.U32(block);
    if (!IsAnimMagic(magic) || (magic & 1)) return 1;
    if ((magic & 0xFF) == '8') {
        uint32_t parts;
        if (!f.Relocate(block + kChainOrParts, base, 8, &parts)) return Reject(395, "part table inside");
        if (!parts) {
            b.SetU8(block + kRelocated, 1);
            for (uint32_t field : kSixOffsets)
                if (!f.Relocate(block + field, base, 1)) return Reject(399, "table inside");
            return 1;
        }
        int count = std::max(0, static_cast<int>(static_cast<int16_t>(b.U16(parts))));
        uint32_t array;
        if (!f.Relocate(parts + 4, base, static_cast<uint32_t>(count) * 4, &array)) return Reject(404, "part array inside");
        for (int i = 0; array && i < count; ++i)
            if (!f.Relocate(array + 4u * static_cast<uint32_t>(i), base, RY_ANIM_HEADER_BYTES)) return Reject(406, "part inside");
        // Markers from the file are cleared for the whole list before any part is converted. Doing
        // both in one loop would clear the marker of a part listed twice and relocate its tables
        // again.
        for (int i = 0; array && i < count; ++i) b.SetU8(b.U32(array + 4u * static_cast<uint32_t>(i)) + kRelocated, 0);
        for (int i = 0; array && i < count; ++i) {
            uint32_t part = b.U32(array + 4u * static_cast<uint32_t>(i));
            if (b.U8(part + kRelocated)) continue; // listed twice
            b.SetU8(part + kRelocated, 1);
            for (uint32_t field : kSixOffsets)
                if (!f.Relocate(part + field, base, 1)) return Reject(413, "table inside");
        }
        // The texture animation is taken from part 0, or from the block itself when there is no
        // array.
        uint32_t first = array ? b.U32(array) : block;
        uint32_t ta;
        if (!f.Relocate(first + kTexAnim, base, RY_TEXANIM_HEADER_BYTES, &ta)) return Reject(417, "texture animation inside");
        if (!ta) return 1;
        uint32_t count2 = b.U16(ta + kTaCount);
        uint32_t records, aux1, aux2;
        // Each auxiliary table ends in an offset of its own, at byte 12 of the first and byte 8 of
        // the second, which can be relocated only once the table itself has been found.
        if (!f.Relocate(ta + kTaRecords, base, count2 * RY_TEXANIM_RECORD_BYTES, &records) ||
            !f.Relocate(ta + kTaAux1, base, 16, &aux1) || !f.Relocate(ta + kTaAux2, base, 12, &aux2) ||
            (aux1 && !f.Relocate(aux1 + 12, base, 1)) || (aux2 && !f.Relocate(aux2 + 8, base, 1)))
            return Reject(423, "texture-animation tables inside");
        for (uint32_t i = 0; records && i < count2; ++i) {
            uint32_t r = records + i * RY_TEXANIM_RECORD_BYTES;
            uint32_t channels = static_cast<uint32_t>(std::max<int>(0, static_cast<int16_t>(b.U16(r + kRecChannelCount))));
            uint32_t driver;
            if (!f.Relocate(r + kRecChannels, base, channels * RY_TEXANIM_CHANNEL_BYTES) ||
                !f.Relocate(r + kRecFrameIndex, base, 2u * b.U16(r + kRecFrameIndexLength)) ||
                !f.Relocate(r + kRecFrameCounts, base, 22) || !f.Relocate(r + kRecDriver, base, RY_ANIM_HEADER_BYTES, &driver))
                return Reject(431, "texture-animation record offsets inside");
            // A driver may also be a listed part or serve several records; the marker makes sure
            // that its tables are shifted once.
            if (driver && !b.U8(driver + kRelocated)) {
                b.SetU8(driver + kRelocated, 1);
                for (uint32_t field : kSixOffsets)
                    if (!f.Relocate(driver + field, base, 1)) return Reject(435, "table inside");
            }
        }
        return 1;
    }
    // Older versions: a chain; tables relative to the base, the chain to the block.
    uint32_t current = block;
    for (uint32_t guard = 0; guard <= b.size / RY_ANIM_HEADER_BYTES; ++guard) {
        if (!b.Has(current, RY_ANIM_HEADER_BYTES)) return Reject(442, "block inside the buffer");
        if (b.U8(current + kRelocated) == 0) {
            b.SetU8(current + kRelocated, 1);
            for (uint32_t field : kSixOffsets)
                if (!f.Relocate(current + field, base, 1)) return Reject(446, "table inside");
            uint32_t chain;
            // The chain field counts from the current block although the tables count from `base`,
            // so it is passed a different origin.
            if (!f.Relocate(current + kChainOrParts, current, RY_ANIM_HEADER_BYTES, &chain)) return Reject(448, "chain inside");
        }
        if ((magic & 0xFF) < '6') return 1;
        current = b.U32(current + kChainOrParts);
        if (current == 0) return 1;
    }
    return Reject(454, "block chain ends");
}

int RyAnimSwapBytes(const RyLoadedBlock& buffer, uint32_t block)
{
    return SwapBlock(buffer, block, 0, true);
}

// Returns the buffer offset of the key set, or 0 on failure. A key set has no relocated marker, so
// it must go through here once. The root may also be an animation block, which is handed to
// RyAnimFixup with either the shared base or its own start.
uint32_t RyKeySetRelocate(const RyLoadedBlock& b, uint32_t offset, uint32_t base, int useBase, uint32_t spare)
{
    // The sum may wrap on purpose: a base of 0 minus the written address brings an absolute root
    // back into the buffer.
    uint32_t root = base + offset;
    if (!b.Has(root, RY_KEYSET_HEADER_BYTES) || root == 0) return Reject(464, "key set inside the buffer");
    const uint32_t r = static_cast<uint32_t>(root);
    if (IsAnimMagic(b.U32(r))) return RyAnimFixup(b, r, useBase ? base : r, spare, 0) ? r : 0;
    Fixer f{b, false};
    // The two signed halves are multiplied as int, where the product cannot overflow; a negative
    // product means no channels.
    const uint32_t count = static_cast<uint32_t>(std::max(0, static_cast<int16_t>(b.U16(r + kKsNodeCount)) *
                                                              static_cast<int16_t>(b.U16(r + kKsChannelsPerNode))));
    uint32_t channels, types;
    if (!f.Relocate(r + kKsChannels, base, count * 4, &channels) || !f.Relocate(r + kKsTypes, base, count, &types) ||
        !f.Relocate(r + kKsThird, base, 1))
        return Reject(473, "key-set tables inside");
    for (uint32_t c = 0; channels && types && c < count; ++c) {
        // For type 0 the channel word is a value and not an offset, so adding the base would
        // corrupt it.
        if (b.U8(types + c) == 0) continue;
        uint32_t record;
        // Other types must have a record, so a null one is an error here. Its three words are
        // offsets to the masks, the bases and the key data, each of which may be null.
        if (!f.Relocate(channels + 4 * c, base, 12, &record) || !record || !f.Relocate(record, base, 1) ||
            !f.Relocate(record + 4, base, 1) || !f.Relocate(record + 8, base, 1))
            return Reject(479, "key-set channel inside");
    }
    return r;
}

// Relocates and swaps a key set in one pass, which must not be repeated. Offsets are read through
// the swapping Fixer and stored in host order, while counts are swapped in place before they are
// read.
uint32_t RyKeySetSwapRelocate(const RyLoadedBlock& b, uint32_t offset, uint32_t base)
{
    static const struct BitCounts {
        uint8_t n[256];
        BitCounts()
        {
            // Holds the number of set bits for every byte value and is built once, on the first
            // call; four lookups count the bits of a mask.
            for (int i = 0; i < 256; ++i) n[i] = static_cast<uint8_t>(__builtin_popcount(static_cast<unsigned>(i)));
        }
    } bits;
    uint32_t root = base + offset;
    if (!b.Has(root, RY_KEYSET_HEADER_BYTES) || root == 0) return Reject(494, "key set inside the buffer");
    const uint32_t r = static_cast<uint32_t>(root);
    Fixer f{b, true};
    b.Swap32(r + kKsDuration);
    for (uint32_t at : {kKsNodeCount, kKsChannelsPerNode, kKsFrameCount}) b.Swap16(r + at);
    const uint32_t count = static_cast<uint32_t>(std::max(0, static_cast<int16_t>(b.U16(r + kKsNodeCount)) *
                                                              static_cast<int16_t>(b.U16(r + kKsChannelsPerNode))));
    const int frames = static_cast<int16_t>(b.U16(r + kKsFrameCount));
    uint32_t channels, types;
    if (!f.Relocate(r + kKsChannels, base, count * 4, &channels) || !f.Relocate(r + kKsTypes, base, count, &types) ||
        !f.Relocate(r + kKsThird, base, 1))
        return Reject(505, "key-set tables inside");
    for (uint32_t c = 0; channels && types && c < count; ++c) {
        const uint8_t type = b.U8(types + c);
        if (type == 0) {
            // The word is the channel's constant value rather than an offset, so it is swapped and
            // nothing is relocated.
            b.Swap32(channels + 4 * c);
            continue;
        }
        uint32_t record, masks, bases, data;
        if (!f.Relocate(channels + 4 * c, base, 12, &record) || !record || !f.Relocate(record, base, 1, &masks) ||
            !f.Relocate(record + 4, base, 1, &bases) || !f.Relocate(record + 8, base, 1, &data))
            return Reject(515, "key-set channel inside");
        const uint32_t n = frames > 0 ? static_cast<uint32_t>(frames) : 0;
        // There is one 4-byte mask and one 2-byte base per frame entry; both ranges are checked
        // before either is changed.
        if ((masks && !b.Has(masks, 4ull * n)) || (bases && !b.Has(bases, 2ull * n))) return Reject(517, "key masks inside");
        uint64_t keys = 0;
        for (uint32_t i = 0; masks && i < n; ++i) {
            b.Swap32(masks + 4 * i);
            uint32_t m = b.U32(masks + 4 * i);
            // Each set bit stands for one stored key, so the sum is the number of elements to
            // swap. Masks 0x00000003 and 0x80000001 give 4 keys.
            keys += bits.n[m & 0xFF] + bits.n[(m >> 8) & 0xFF] + bits.n[(m >> 16) & 0xFF] + bits.n[m >> 24];
        }
        if (type == 4) continue;
        for (uint32_t i = 0; bases && i < n; ++i) b.Swap16(bases + 2 * i);
        if (!data) continue;
        // Finds the first key from the first base plus one if the lowest mask bit is set. This
        // reads both in host order, so it has to come after the two swap loops.
        const int64_t s = n ? static_cast<int64_t>(b.U16(bases)) + (b.U32(masks) & 1) : 0;
        // Header words, then K elements of {u16/u32 fields} from a start.
        struct Layout {
            int headerWords;
            int64_t start;
            uint32_t size;
        } layout;
        // The start is a byte position in the key data. For type 1, a first base of 4 with the low
        // bit set gives s = 5 and a start of 64, the fifth 16-byte element; type 2 adds 8 bytes
        // for its two header words.
        switch (type) {
        case 1: layout = {0, 16 * (s - 1), 16}; break;
        case 2: layout = {2, 8 + 4 * (s - 1), 4}; break;
        case 3: layout = {0, 8 * (s - 1), 8}; break;
        case 5: layout = {3, 12 + 6 * s, 6}; break;
        case 6: layout = {5, 12 + 4 * s, 4}; break;
        default: layout = {0, 0, 0}; break;
        }
        for (int w = 0; w < layout.headerWords; ++w)
            if (!(type == 6 && w == 3)) b.Swap32(data + 4u * static_cast<uint32_t>(w));
        // This has to precede the range check: with no frames s is 0, and type 1 would have a
        // start of -16 although there is nothing to swap.
        if (keys == 0 || layout.size == 0) continue;
        if (layout.start < 0 || !b.Has(static_cast<uint64_t>(data) + static_cast<uint64_t>(layout.start), keys * layout.size))
            return Reject(545, "key data inside");
        uint64_t at = data + static_cast<uint64_t>(layout.start);
        for (uint64_t k = 0; k < keys; ++k, at += layout.size) {
            switch (type) {
            case 1: for (int i = 0; i < 4; ++i) b.Swap32(at + 4 * i); break;
            case 3: b.Swap32(at); b.Swap32(at + 4); break;
            // Of the six bytes, the halves at 0 and 4 are swapped and the two bytes between them
            // keep their order.
            case 5: b.Swap16(at); b.Swap16(at + 4); break;
            default: b.Swap16(at); break; // 2 and 6: a u16, then two bytes
            }
        }
    }
    return r;
}

uint32_t RyRelocatePair(const RyLoadedBlock& b, uint32_t offset, uint32_t base)
{
    if (offset == 0) return 0;
    // Unlike the key-set functions, this adds in 64 bits, so a wrapped-around base is rejected
    // instead of being folded back into the buffer.
    uint64_t object = static_cast<uint64_t>(base) + offset;
    if (!b.Has(object, 12)) return Reject(562, "pair inside the buffer");
    Fixer f{b, false};
    // The two fields have no marker, so a second call for the same object would add the base
    // again. The returned 0 means either a zero offset or a failure.
    if (!f.Relocate(object + 4, base, 1) || !f.Relocate(object + 8, base, 1)) return Reject(564, "pair offsets inside");
    return static_cast<uint32_t>(object);
}

bool RyAnimIsBlock(const RyLoadedBlock& b, uint32_t object)
{
    // Compares the magic in host order, so a block still in the other byte order is not
    // recognised.
    return b.Has(object, RY_ANIM_HEADER_BYTES) && IsAnimMagic(b.U32(object));
}

// Part 0 is the block itself. Asking too far has two results: version 8 falls back to `block`,
// while a chain returns 0. With three listed parts, n = 3 gives `block`; in a chain of two, n = 2
// gives 0.
uint32_t RyAnimGetPart(const RyLoadedBlock& b, uint32_t block, int n)
{
    if (n < 1 || !RyAnimIsBlock(b, block)) return block;
    const uint32_t version = b.U32(block) & 0xFF;
    if (version < '6') return block;
    uint32_t table = b.U32(block + kChainOrParts);
    if (version == '8') {
        if (!table || !b.Has(table, 8)) return block;
        int count = static_cast<int16_t>(b.U16(table));
        uint32_t array = b.U32(table + 4);
        if (n >= count || !b.Has(array, 4ull * static_cast<uint32_t>(count))) return block;
        return b.U32(array + 4u * static_cast<uint32_t>(n));
    }
    uint32_t current = block;
    for (int i = 0; i < n; ++i) {
        current = b.U32(current + kChainOrParts);
        if (current == 0 || !b.Has(current, RY_ANIM_HEADER_BYTES)) return 0;
    }
    return current;
}

int RyAnimGetNodeCount(const RyLoadedBlock& b, uint32_t object)
{
    // Block counts are unsigned and key-set counts signed, so a key set can report a negative
    // number.
    if (RyAnimIsBlock(b, object)) return b.U16(object + kNodeCount);
    return static_cast<int16_t>(b.U16(object + kKsNodeCount));
}

float RyAnimGetDuration(const RyLoadedBlock& b, uint32_t object)
{
    // A block splits its duration over two unsigned halves that are added: 100 and 20 give 120. A
    // key set stores one float.
    if (RyAnimIsBlock(b, object))
        return static_cast<float>(b.U16(object + kDuration1)) + static_cast<float>(b.U16(object + kDuration2));
    return b.F32(object + kKsDuration);
}

// Samples one quarter at `t`, where 0 is its start and 1 its end; `t` is not clamped. `so` holds
// the scale and then the offset. Keys outside the buffer or a quarter outside 0 to 3 give 0.
float RyAnimKeySample(const RyLoadedBlock& b, uint32_t key, int quarter, uint32_t stride, float t, const float* so)
{
    float s1, s2;
    if (!QuarterBounds(b, key, quarter, stride, &s1, &s2)) return 0.0f;
    float v;
    if (quarter < 3) {
        // Interpolate the fraction, then scale it.
        PackedKey k, next;
        // The results need no test because QuarterBounds has just loaded the same two keys.
        LoadKey(b, key, &k);
        LoadKey(b, static_cast<uint64_t>(key) + stride, &next);
        // With fractions 1000 and 2000 and t = 0.5 this is 1500; between bases 0 and 4095 the
        // value is 1500, and a scale of 2 with an offset of 10 returns 3010.
        float f = k.f[quarter] + (k.f[quarter + 1] - k.f[quarter]) * t;
        v = Value(k.a, next.a, f);
    } else {
        // Quarter 3 runs across two intervals with different bases, so there is no common fraction
        // to interpolate and the finished samples are blended.
        v = s1 + (s2 - s1) * t;
    }
    return v * so[0] + so[1];
}

void RyAnimKeySamplePair(const RyLoadedBlock& b, uint32_t key, int quarter, uint32_t stride, const float* so,
                         float* out1, float* out2)
{
    float s1, s2;
    // On failure the outputs are not written, so the caller's previous values remain.
    if (!QuarterBounds(b, key, quarter, stride, &s1, &s2)) return;
    *out1 = s1 * so[0] + so[1];
    *out2 = s2 * so[0] + so[1];
}

void RyTexAnimSetOverride(RyTexAnimRuntime* runtime, uint32_t record, uint32_t otherRecord)
{
    // New slots are filled with 0, which means "no override". An entry lasts until RyTexAnimApply
    // next handles that record as dirty, and is then cleared.
    if (runtime->overrides.size() <= record) runtime->overrides.resize(record + 1, 0);
    runtime->overrides[record] = otherRecord;
}

void RyTexAnimApply(const RyLoadedBlock& b, uint32_t ta, RyTexAnimRuntime* runtime)
{
    if (!ta || !runtime || !runtime->materials || !b.Has(ta, RY_TEXANIM_HEADER_BYTES)) return;
    // Relocation leaves the records of these versions unconverted, so their offsets must not be
    // followed.
    if (b.U16(ta + kTaVersion) <= 3) return;
    const uint32_t count = b.U16(ta + kTaCount);
    const uint32_t records = b.U32(ta + kTaRecords);
    if (!records || !b.Has(records, static_cast<uint64_t>(count) * RY_TEXANIM_RECORD_BYTES)) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t r = records + i * RY_TEXANIM_RECORD_BYTES;
        // Cleared for every record, dirty or not, so a mark from an earlier call does not outlive
        // this one.
        b.SetU8(r + kRecApplied, 0);
        if (!b.U8(r + kRecDirty)) continue;
        b.SetU8(r + kRecDirty, 0);
        uint32_t source = r;
        if (i < runtime->overrides.size() && runtime->overrides[i]) {
            // An override replaces the channels alone; targets, frame index and frame counts still
            // come from `r`. One that does not fit in the buffer is dropped, and the record's own
            // channels are used.
            if (b.Has(runtime->overrides[i], RY_TEXANIM_RECORD_BYTES)) source = runtime->overrides[i];
            runtime->overrides[i] = 0;
        }
        const int channelCount = static_cast<int16_t>(b.U16(source + kRecChannelCount));
        const uint32_t channels = b.U32(source + kRecChannels);
        if (channelCount <= 0 || !b.Has(channels, static_cast<uint64_t>(channelCount) * RY_TEXANIM_CHANNEL_BYTES)) continue;
        const uint32_t frameIndex = b.U32(r + kRecFrameIndex);
        const uint32_t frameIndexLength = b.U16(r + kRecFrameIndexLength);
        const uint32_t frameCounts = b.U32(r + kRecFrameCounts);
        // The table has eleven entries, so callers must check that the type is at most 10 first.
        auto framesOf = [&](uint32_t type) -> int { return frameCounts ? b.U16(frameCounts + 2 * type) : 0; };
        uint32_t base = 0;
        int textureId = 0;
        for (int c = 0; c < channelCount; ++c) {
            const uint32_t ch = channels + static_cast<uint32_t>(c) * RY_TEXANIM_CHANNEL_BYTES;
            const uint32_t type = b.U8(ch + kChType);
            const uint32_t raw = b.U32(ch + kChValue);
            if (b.U8(ch + kChDirty)) {
                b.SetU8(ch + kChDirty, 0);
                if (type <= 10) {
                    int frames = framesOf(type);
                    // The inner max keeps the upper limit from dropping below 0 when a type has no
                    // frames, since std::clamp needs an ordered range.
                    int frame = std::clamp(static_cast<int32_t>(raw), 0, std::max(0, frames - 1));
                    uint32_t slot = base + static_cast<uint32_t>(frame);
                    // A missing table or a slot past its end gives texture id 0, and negative ids
                    // are turned into 0 below.
                    int id = frameIndex && slot < frameIndexLength ? static_cast<int16_t>(b.U16(frameIndex + 2 * slot)) : 0;
                    textureId = id < 0 ? 0 : id;
                }
                float rawFloat;
                // The same word is a frame number for types up to 10 and the bits of a float for
                // types 11 to 18; copying the bytes reads it without converting the number.
                std::memcpy(&rawFloat, &raw, 4);
                for (uint32_t t = 0; t < 8; ++t) {
                    int index = static_cast<int16_t>(b.U16(r + kRecTargets + 2 * t));
                    // The first negative index ends the target list, whereas an index past the
                    // material count merely skips that one target.
                    if (index < 0) break;
                    if (static_cast<uint32_t>(index) >= runtime->materialCount) continue;
                    RyMaterial* m = runtime->materials[index];
                    if (!m) continue;
                    const int16_t id16 = static_cast<int16_t>(textureId);
                    // The type selects the destination: 1 sets diffuse slot 0 and the material's
                    // own id, 2 to 4 set slots 1 to 3, 5 to 9 select parameters 0 to 4, and 10
                    // shares parameter 0. Types 11 to 14 and 15 to 18 set the U and V amplitudes
                    // of layers 0 to 3.
                    if (type == 1) {
                        m->desc.diffuseMapTID[0] = id16;
                        m->textureId = id16;
                    } else if (type >= 2 && type <= 4) {
                        m->desc.diffuseMapTID[type - 1] = id16;
                    } else if (type >= 5 && type <= 10) {
                        *RyMtlAnimParam(*m, type == 10 ? 0 : type - 5) = id16;
                    } else if (type >= 11 && type <= 14) {
                        m->desc.layers[type - 11].amplitudeU = rawFloat;
                    } else if (type >= 15 && type <= 18) {
                        m->desc.layers[type - 15].amplitudeV = rawFloat;
                    }
                }
            }
            // Channels share one frame index laid end to end, so clean channels must be counted as
            // well. If the first has 4 frames, frame 2 of the second is slot 6.
            if (type <= 10) base += static_cast<uint32_t>(framesOf(type));
        }
    }
}

void RyAnimWorkspaceStackSet(uint8_t* start, uint8_t* end)
{
    // The caller keeps ownership of the range. Setting it again moves the top back to the start,
    // so workspaces still pushed must no longer be used or popped.
    g_stackStart = start;
    g_stackEnd = end;
    g_stackTop = start;
}

uint8_t* RyAnimWorkspaceStackTop()
{
    return g_stackTop;
}

// Reserves a 16-byte aligned area of 3n + 3 rows of 16 bytes, then the previous top, then one flag
// byte per node rounded up to four. For n = 5 that is 288 bytes of area and 8 of flags. Their
// contents are not cleared.
int RyAnimWorkspacePush(RyAnimWorkspace* w, uint32_t n)
{
    *w = RyAnimWorkspace{};
    if (!g_stackTop) return 0;
    uintptr_t top = RoundUp(reinterpret_cast<uintptr_t>(g_stackTop), 4);
    uintptr_t area = RoundUp(top, 16);
    uintptr_t saved = area + (3ull * n + 3) * 16;
    uintptr_t flags = saved + sizeof(uint8_t*);
    uintptr_t end = flags + (n + 3) / 4 * 4;
    // On failure the stack is untouched and *w stays empty, so popping it has no effect.
    if (end > reinterpret_cast<uintptr_t>(g_stackEnd)) return 0;
    // The top is saved before rounding, so a pop restores it exactly, including any alignment gap.
    std::memcpy(reinterpret_cast<void*>(saved), &g_stackTop, sizeof g_stackTop);
    w->zero = 0;
    w->nodeCount = n;
    w->area = reinterpret_cast<uint8_t*>(area);
    w->flags = reinterpret_cast<uint32_t*>(flags);
    g_stackTop = reinterpret_cast<uint8_t*>(end);
    return 1;
}

void RyAnimWorkspacePop(RyAnimWorkspace* w)
{
    if (!w->area) return;
    // The saved top is found from the node count, so that field must be unchanged since the push.
    // Popping out of order would move the top to a position that no longer matches the live
    // workspaces.
    std::memcpy(&g_stackTop, w->area + (3ull * w->nodeCount + 3) * 16, sizeof g_stackTop);
    w->nodeCount = 0;
    // A null area makes a second pop of the same workspace do nothing.
    w->area = nullptr;
    w->flags = nullptr;
}

// Fills *out with the position of the usable root and returns 1, or returns 0 with *out still
// empty. It changes the buffer in place, so the same buffer cannot be loaded afresh afterwards.
int RyAnimLoad(const RyLoadedBlock& b, uint32_t loaderValue, RyAnimLoaded* out)
{
    *out = RyAnimLoaded{};
    auto isAnim = [&](uint32_t at, bool reversed) {
        return b.Has(at, RY_ANIM_HEADER_BYTES) && IsAnimMagic(reversed ? __builtin_bswap32(b.U32(at)) : b.U32(at));
    };
    for (uint32_t at : {0u, 4u}) { // a block, or one behind its length word
        if (isAnim(at, false)) {
            b.SetU32(at + kLoaderValue, loaderValue);
            if (!RyAnimFixup(b, at, at, 0, 0)) return 0;
            out->root = at;
            return 1;
        }
        if (isAnim(at, true)) {
            // The order matters: the swap finds its tables through the offsets that the fix-up has
            // converted.
            if (!RyAnimFixup(b, at, at, 0, 1) || !RyAnimSwapBytes(b, at)) return 0;
            // Written after the swap because SwapBlock also turns this field and would reverse a
            // value stored earlier.
            b.SetU32(at + kLoaderValue, loaderValue);
            out->root = at;
            return 1;
        }
    }
    if (!b.Has(0, 12)) return Reject(700, "container inside the buffer");
    // Reading 2 with its bytes reversed shows that the container was written in the other byte
    // order.
    const bool bigEndian = b.U32(0) == 0x02000000u;
    const uint32_t written = bigEndian ? __builtin_bswap32(b.U32(4)) : b.U32(4);
    const uint32_t root = bigEndian ? __builtin_bswap32(b.U32(8)) : b.U32(8);
    // The container's offsets are absolute addresses, and adding the negated written address
    // modulo 2^32 makes them buffer offsets: written 0x1000 and root 0x1040 lead to 0x40.
    const uint32_t base = 0u - written; // container (offset 0) - written address
    const uint32_t fixed = bigEndian ? RyKeySetSwapRelocate(b, root, base) : RyKeySetRelocate(b, root, base, 1, 0);
    if (!fixed) return 0;
    out->root = fixed;
    out->container = 0;
    out->hasContainer = 1;
    b.SetU16(fixed + 10, static_cast<uint16_t>(loaderValue));
    return 1;
}
