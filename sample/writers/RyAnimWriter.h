/*
 * Turns a TestAnimSpec into one contiguous byte buffer. Construction does all the work: Write
 * walks the joints once to collect codes, pairs and keyed channels, appends each table in turn,
 * fills the key stream through WriteGroup, and completes the header last, when every table offset
 * is known. The buffer, group stride and stream offset stay public, so a caller can find and
 * overwrite single values with the Put methods afterwards.
 */
#pragma once

// Writes compressed animation records for tests from known key values: the
// header, nine (or six) codes per joint, parameter pairs, u16 or f32
// constants, the channel masks and the key stream of codes 6, 7 and 11,
// quantised from the source values. The record is written as the loader
// leaves it: offsets count from the buffer start and the relocated byte is 1.

#include "ry2api/ry3d/ryanimdata.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Codes up to 10 take a scale and offset pair and codes below 14 take key stream space; the
// default 14 adds only its entry in the code list.
struct TestAnimComponent {
    TestAnimComponent(uint16_t c = 14, std::vector<float> k = {}, float s = 1.0f, float o = 0.0f)
        : code(c), keys(std::move(k)), scale(s), offset(o)
    {
    }
    uint16_t code;
    std::vector<float> keys; // source values, codes 6, 7 and 11
    float scale;             // pair of codes 6 and 7
    float offset;
};

struct TestAnimJoint {
    uint8_t mask = 0;
    TestAnimComponent c[9]; // translation x y z, rotation x y z, scale x y z
};

struct TestAnimSpec {
    uint8_t version = '7';
    uint16_t keyCount = 1;
    uint16_t frameCount = 1;
    uint16_t startFrame = 0;
    uint8_t flags = 0;
    float constOffset = 0.0f;
    float constScale = 1.0f;
    // Written only when f32Constants is empty; the record holds one constant table, not both.
    std::vector<uint16_t> u16Constants;
    std::vector<float> f32Constants;
    std::vector<TestAnimJoint> joints;
};

class TestAnimWriter {
public:
    std::vector<uint8_t> bytes;

    explicit TestAnimWriter(const TestAnimSpec& spec) { Write(spec); }

    // The pointer is to the storage of `bytes`, so it is valid only while the writer lives and
    // `bytes` is not resized.
    RyLoadedBlock Block() { return RyLoadedBlock{bytes.data(), static_cast<uint32_t>(bytes.size())}; }

    // Bytes one group of four keys takes over all keyed channels; Write adds to it, so it must
    // start at 0.
    uint32_t groupStride = 0;
    uint32_t streamOffset = 0;

    // The Put methods overwrite in place and never grow the buffer, so the range must already have
    // been appended.
    void Put16(uint32_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); }
    void Put32(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    void PutF(uint32_t at, float v) { std::memcpy(&bytes[at], &v, 4); }

private:
    // Decides whether a group's codes are listed at all: with the flag set, a joint whose mask
    // lacks scale lists six codes, not nine.
    static bool Stored(const TestAnimSpec& s, int g, uint8_t mask)
    {
        return g != 2 || !(s.flags & RY_ANIM_FLAG_SCALE_OPTIONAL) || (mask & RY_ANIM_MASK_SCALE);
    }
    // A stored group that is not present still lists its codes, but gets no pairs and no stream
    // bytes.
    static bool Present(int g, uint8_t mask)
    {
        const uint8_t bits[3] = {RY_ANIM_MASK_TRANSLATION, RY_ANIM_MASK_ROTATION, RY_ANIM_MASK_SCALE};
        return mask & bits[g];
    }
    // Zero-fills the padding and the new space: at 73 bytes with align 4, the block starts at 76.
    // Growth may move the buffer, so callers keep offsets, not pointers.
    uint32_t Append(uint32_t size, uint32_t align = 4)
    {
        uint32_t at = static_cast<uint32_t>((bytes.size() + align - 1) / align * align);
        bytes.resize(at + size, 0);
        return at;
    }

    void Write(const TestAnimSpec& s)
    {
        bytes.assign(72, 0);
        std::vector<uint16_t> codes;
        std::vector<float> pairs;
        std::vector<const TestAnimComponent*> keyed;
        std::vector<uint16_t> keyedCodes;
        for (const TestAnimJoint& j : s.joints)
            for (int g = 0; g < 3; ++g) {
                if (!Stored(s, g, j.mask)) continue;
                for (int i = 0; i < 3; ++i) {
                    const TestAnimComponent& c = j.c[3 * g + i];
                    codes.push_back(c.code);
                    if (!Present(g, j.mask)) continue;
                    // The top bit is dropped only for sorting the channel, so 0x8006 counts as
                    // code 6 here while the list keeps 0x8006.
                    uint16_t code = (s.flags & RY_ANIM_FLAG_SHORT_CODES) ? (c.code & 0x7FFF) : c.code;
                    if (code < 14) keyed.push_back(&c), keyedCodes.push_back(code);
                    if (code <= 10) pairs.push_back(c.scale), pairs.push_back(c.offset);
                }
            }
        for (uint16_t code : keyedCodes) groupStride += RyAnimCodeGroupBytes(code);
        // Five keys fill two groups, and two more follow, four in all; KeyAt fills those past the
        // end with the last key.
        const uint32_t groups = (s.keyCount + 3) / 4 + 2;

        const uint32_t pairsAt = Append(static_cast<uint32_t>(pairs.size() * 4));
        for (size_t i = 0; i < pairs.size(); ++i) PutF(pairsAt + 4 * static_cast<uint32_t>(i), pairs[i]);
        uint32_t constAt;
        if (!s.f32Constants.empty()) {
            constAt = Append(static_cast<uint32_t>(s.f32Constants.size() * 4));
            for (size_t i = 0; i < s.f32Constants.size(); ++i) PutF(constAt + 4 * static_cast<uint32_t>(i), s.f32Constants[i]);
        } else {
            constAt = Append(static_cast<uint32_t>(s.u16Constants.size() * 2 + 2));
            for (size_t i = 0; i < s.u16Constants.size(); ++i) Put16(constAt + 2 * static_cast<uint32_t>(i), s.u16Constants[i]);
        }
        const uint32_t codesAt = Append(static_cast<uint32_t>(codes.size() * 2 + 2));
        for (size_t i = 0; i < codes.size(); ++i) Put16(codesAt + 2 * static_cast<uint32_t>(i), codes[i]);
        const uint32_t masksAt = Append(static_cast<uint32_t>(s.joints.size()) + 1);
        for (size_t i = 0; i < s.joints.size(); ++i) bytes[masksAt + i] = s.joints[i].mask;
        streamOffset = Append(groups * groupStride + 1, 16);

        uint32_t off = 0;
        // The stream runs group by group, with the channels in joint order inside each. `off`
        // advances for codes whose keys stay zero too, or later channels would land in the wrong
        // place.
        for (size_t i = 0; i < keyed.size(); ++i) {
            const uint16_t code = keyedCodes[i];
            if (code == 6 || code == 7 || code == 11)
                for (uint32_t g = 0; g < groups; ++g) WriteGroup(*keyed[i], code, s.keyCount, g, streamOffset + g * groupStride + off);
            off += RyAnimCodeGroupBytes(code);
        }

        Put32(0, 0x414E4900u | s.version);
        Put16(4, static_cast<uint16_t>(s.joints.size()));
        Put16(6, s.keyCount);
        Put16(8, static_cast<uint16_t>(groupStride));
        Put16(10, s.frameCount);
        Put16(14, s.startFrame);
        bytes[18] = 1;
        bytes[19] = s.flags;
        PutF(28, s.constOffset);
        PutF(32, s.constScale);
        Put32(36, pairsAt);
        Put32(40, constAt);
        Put32(44, codesAt);
        Put32(48, streamOffset);
        Put32(52, masksAt);
    }

    // Clamps k to the keys there are: with three source keys and a keyCount of 5, key 7 reads
    // keys[2].
    static float KeyAt(const TestAnimComponent& c, uint32_t keyCount, int64_t k)
    {
        if (c.keys.empty()) return 0.0f;
        const int64_t last = static_cast<int64_t>(std::min<size_t>(keyCount, c.keys.size())) - 1;
        return c.keys[static_cast<size_t>(std::clamp<int64_t>(k, 0, last))];
    }

    void WriteGroup(const TestAnimComponent& c, uint16_t code, uint32_t keyCount, uint32_t g, uint32_t at)
    {
        if (code == 11) {
            for (uint32_t j = 0; j < 4; ++j) PutF(at + 4 * j, KeyAt(c, keyCount, 4 * g + j));
            return;
        }
        const double top = code == 6 ? 255.0 : 65535.0;
        const double D = code == 6 ? 63.0 : 4095.0;
        // Inverts value = offset + scale * q, rounded and clamped to the code's integer range.
        auto q = [&](int64_t k) {
            return std::clamp(std::round(static_cast<double>((KeyAt(c, keyCount, k) - c.offset) / c.scale)), 0.0, top);
        };
        // A group stores its first key and the fractions towards the next group's first key, which
        // is not stored here.
        const double a = q(4 * g), b = q(4 * (g + 1));
        uint32_t f[4];
        for (uint32_t j = 0; j < 4; ++j) {
            const double v = q(4 * g + j);
            // With a = 10, b = 20 and v = 15, code 6 gives 0.5 * 63 = 31.5, rounded to 32. Equal
            // ends give 0, avoiding a division by zero; keys outside the two ends clamp to the
            // nearer one.
            f[j] = b == a ? 0 : static_cast<uint32_t>(std::clamp(std::round((v - a) / (b - a) * D), 0.0, D));
        }
        if (code == 6) {
            Put32(at, static_cast<uint32_t>(a) | (f[0] << 8) | (f[1] << 14) | (f[2] << 20) | (f[3] << 26));
        } else {
            Put16(at, static_cast<uint16_t>(a));
            // The fourth fraction is spread over the top nibbles of the three words, lowest first:
            // 0xABC puts C here, then B, then A.
            Put16(at + 2, static_cast<uint16_t>((f[0] & 0xFFF) | ((f[3] & 0xF) << 12)));
            Put16(at + 4, static_cast<uint16_t>((f[1] & 0xFFF) | (((f[3] >> 4) & 0xF) << 12)));
            Put16(at + 6, static_cast<uint16_t>((f[2] & 0xFFF) | (((f[3] >> 8) & 0xF) << 12)));
        }
    }
};
