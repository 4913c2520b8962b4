/*
 * Checks how stored big-endian vertex layouts and bytes become device ones. Small builders write
 * layout elements and vertex bytes, a fixture sets the device's declaration types and the
 * "UseHires" setting, and the tests compare the adapted layout or the converted bytes with values
 * worked out by hand. The layout is adapted first, because the conversion needs both the stored
 * and the device form; the last test writes its device layout by hand. The fixture changes global
 * state, which its teardown restores.
 */
#include "ry2api/ry3d/ryvtxstream.h"

#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Packs an element with its type in the high byte and its byte offset in the low one: E(6, 12) is
// 0x060C. The offset must stay below 256 or it would spill into the type.
uint16_t E(uint32_t type, uint32_t offset) { return uint16_t(type << 8 | offset); }

// Big-endian vertex bytes as a mesh file stores them.
struct Stream {
    std::vector<uint8_t> bytes;
    Stream& F32(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        // Highest byte first whatever the host order: 1.5f is 0x3FC00000 and is stored as 3F C0 00
        // 00.
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(u >> s));
        return *this;
    }
    Stream& H(uint16_t h)
    {
        bytes.push_back(uint8_t(h >> 8));
        bytes.push_back(uint8_t(h));
        return *this;
    }
    Stream& B(std::initializer_list<uint8_t> b)
    {
        bytes.insert(bytes.end(), b);
        return *this;
    }
};

float F(const uint8_t* at)
{
    float f;
    // Copied rather than read through a float pointer, as the byte address need not be aligned for
    // a float.
    std::memcpy(&f, at, 4);
    return f;
}

struct VertexStreams : testing::Test {
    // Taken when the fixture is constructed, which happens anew for each test and before Device
    // can change the globals.
    uint32_t savedCaps = RyD3D.caps.DeclTypes;
    uint8_t savedHires = RyEngineSettings.useHires;
    void TearDown() override
    {
        RyD3D.caps.DeclTypes = savedCaps;
        RyEngineSettings.useHires = savedHires;
    }
    void Device(uint32_t caps, uint8_t hires)
    {
        RyD3D.caps.DeclTypes = caps;
        RyEngineSettings.useHires = hires;
    }
};

} // namespace

TEST_F(VertexStreams, LayoutPassesWhenTheDeviceTakesItWhole)
{
    uint16_t stored[16] = {};
    stored[0] = E(3, 0);
    stored[3] = E(6, 12); // a tangent in halves
    stored[5] = E(5, 20);
    stored[11] = E(4, 24);
    stored[12] = E(12, 40); // an element type the conversion leaves alone
    uint16_t out[16];
    struct Case {
        // Whole needs both bits of 0x300 together with hires, because slots 3 and 11 are present;
        // 0x100 or 0x200 alone has one half form too few.
        uint32_t caps;
        uint8_t hires;
        bool whole;
    } cases[] = {{0x300, 1, true}, {0x300, 0, false}, {0x100, 1, false}, {0x200, 1, false}, {0x3FF, 1, true}};
    for (const Case& t : cases) {
        Device(t.caps, t.hires);
        // Filled with a pattern so that a slot the call failed to write cannot pass as equal.
        std::memset(out, 0xAB, sizeof out);
        RyVtxLayoutAdapt(out, stored, &t);
        EXPECT_EQ(std::memcmp(out, stored, sizeof out) == 0, t.whole) << std::hex << t.caps << " " << int(t.hires);
    }
    // Without the tangents both half forms and no "UseHires" still pass whole.
    uint16_t plain[16] = {};
    plain[0] = E(6, 0);
    plain[1] = E(3, 8);
    Device(0x300, 0);
    RyVtxLayoutAdapt(out, plain);
    EXPECT_EQ(std::memcmp(out, plain, sizeof out), 0);
}

TEST_F(VertexStreams, RebuiltLayoutsWidenDropAndRepack)
{
    // Without the four-half form slot 1 grows from 8 to 16 bytes, moving slot 2 from 20 to 28.
    // Without either form slot 5 also grows from 4 to 8, so slot 11 lands at 60 instead of 56.
    // Without "UseHires" slots 3 and 11 vanish and slot 5 closes up to 32.
    uint16_t stored[16] = {};
    stored[0] = E(3, 0);
    stored[1] = E(6, 12);
    stored[2] = E(3, 20);
    stored[3] = E(3, 32);
    stored[5] = E(5, 44);
    stored[11] = E(9, 48);
    stored[14] = E(10, 52);
    struct Case {
        const char* what;
        uint32_t caps;
        uint8_t hires;
        uint16_t expect[16];
    } cases[] = {
        {"no four-half form", 0x100, 1, {E(3, 0), E(4, 12), E(3, 28), E(3, 40), 0, E(5, 52), 0, 0, 0, 0, 0, E(9, 56), 0, 0, E(10, 60), 0}},
        {"no half forms", 0, 1, {E(3, 0), E(4, 12), E(3, 28), E(3, 40), 0, E(2, 52), 0, 0, 0, 0, 0, E(9, 60), 0, 0, E(10, 64), 0}},
        {"no UseHires", 0x300, 0, {E(3, 0), E(6, 12), E(3, 20), 0, 0, E(5, 32), 0, 0, 0, 0, 0, 0, 0, 0, E(10, 36), 0}},
    };
    for (const Case& t : cases) {
        Device(t.caps, t.hires);
        uint16_t out[16];
        RyVtxLayoutAdapt(out, stored);
        for (int s = 0; s < 16; ++s)
            EXPECT_EQ(out[s], t.expect[s]) << t.what << " slot " << s;
    }
}

TEST_F(VertexStreams, ConversionSwapsWidensAndCopies)
{
    // position f32 x 3, normal as four halves, colour bytes, uv as two halves; two vertices.
    Device(0x000, 1);
    // A stored vertex takes 12 + 8 + 4 + 4 = 28 bytes; with both half forms widened the device
    // vertex takes 12 + 16 + 4 + 8 = 40.
    uint16_t stored[16] = {};
    stored[0] = E(3, 0);
    stored[1] = E(6, 12);
    stored[2] = E(9, 20);
    stored[5] = E(5, 24);
    Stream s;
    // As half floats 0x3C00 is 1, 0xC000 is -2, 0x3800 is 0.5, 0x4000 is 2 and 0xBC00 is -1.
    s.F32(1.5f).F32(-2).F32(3).H(0x3C00).H(0xC000).H(0).H(0x3800).B({0x11, 0x22, 0x33, 0x44}).H(0x4000).H(0xBC00);
    s.F32(4).F32(5).F32(6).H(0x3400).H(0x3C00).H(0x3C00).H(0x3C00).B({1, 2, 3, 4}).H(0).H(0x4400);
    uint16_t device[16];
    RyVtxLayoutAdapt(device, stored);
    ASSERT_EQ(device[1], E(4, 12));
    ASSERT_EQ(device[2], E(9, 28));
    ASSERT_EQ(device[5], E(2, 32));
    RyVertexBuffer mesh;
    mesh.vertexCount = 2;
    std::vector<uint8_t> dst(2 * 40, 0xEE);
    // The record's storage size bounds the writes, so it must cover both 40-byte vertices.
    mesh.block.byteSize = uint32_t(dst.size());
    RyVtxStreamConvert(&mesh, s.bytes.data(), stored, dst.data(), device, s.bytes.size());
    const float expect[2][9] = {{1.5f, -2, 3, 1, -2, 0, 0.5f, 2, -1}, {4, 5, 6, 0.25f, 1, 1, 1, 0, 4}};
    // Type 9 trades its first and third bytes: 11 22 33 44 becomes 33 22 11 44.
    const uint8_t colour[2][4] = {{0x33, 0x22, 0x11, 0x44}, {3, 2, 1, 4}};
    for (int v = 0; v < 2; ++v) {
        const uint8_t* at = dst.data() + 40 * v;
        // Floats 0 to 2 are the position and 3 to 6 the widened normal, which puts the colour at
        // byte 28 and the uv at 32 and 36.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(F(at + 4 * i), expect[v][i]) << v << " " << i;
        EXPECT_EQ(std::memcmp(at + 28, colour[v], 4), 0) << v;
        EXPECT_EQ(F(at + 32), expect[v][7]) << v;
        EXPECT_EQ(F(at + 36), expect[v][8]) << v;
    }
    // The source was swapped in place: its position now reads in host order.
    EXPECT_EQ(F(s.bytes.data()), 1.5f);
}

TEST_F(VertexStreams, DroppedSlotsAreSwappedAndHighTypesLeftAlone)
{
    Device(0x300, 0);
    uint16_t stored[16] = {};
    stored[0] = E(1, 0);
    stored[3] = E(2, 4);  // dropped without "UseHires"
    stored[7] = E(13, 12); // 4 bytes, not converted
    stored[9] = E(7, 16);
    Stream s;
    // One stored vertex of 20 bytes: 4 for slot 0, 8 for slot 3, 4 for slot 7 and 4 for slot 9.
    s.F32(7).F32(8).F32(9).B({0xA1, 0xA2, 0xA3, 0xA4}).B({9, 8, 7, 6});
    uint16_t device[16];
    RyVtxLayoutAdapt(device, stored);
    ASSERT_EQ(device[3], 0);
    ASSERT_EQ(device[7], E(13, 4));
    ASSERT_EQ(device[9], E(7, 8));
    std::vector<uint8_t> dst(12, 0xEE);
    RyVertexConvert(1, s.bytes.data(), stored, dst.data(), device, s.bytes.size(), dst.size());
    EXPECT_EQ(F(dst.data()), 7.0f);
    const uint8_t untouched[4] = {0xEE, 0xEE, 0xEE, 0xEE}, bytes[4] = {9, 8, 7, 6}, high[4] = {0xA1, 0xA2, 0xA3, 0xA4};
    EXPECT_EQ(std::memcmp(dst.data() + 4, untouched, 4), 0); // the high type is not copied
    EXPECT_EQ(std::memcmp(dst.data() + 8, bytes, 4), 0);     // after it, by the running sums
    EXPECT_EQ(F(s.bytes.data() + 4), 8.0f);                  // the dropped slot still swapped
    EXPECT_EQ(F(s.bytes.data() + 8), 9.0f);
    EXPECT_EQ(std::memcmp(s.bytes.data() + 12, high, 4), 0); // the high type not swapped
}

TEST_F(VertexStreams, ConversionUsesRunningSumsAndStaysInsideBothBuffers)
{
    Device(0x300, 1);
    // The stored low bytes disagree with the running sums: the sums count.
    uint16_t stored[16] = {};
    stored[0] = E(9, 8);
    stored[1] = E(2, 0);
    Stream s;
    for (int v = 0; v < 3; ++v)
        s.B({uint8_t(v), 0x22, 0x33, 0x44}).F32(float(v)).F32(-float(v));
    uint16_t device[16] = {};
    device[0] = E(9, 0);
    device[1] = E(2, 4);
    // Room for two vertices in the destination, two and a half in the source.
    std::vector<uint8_t> dst(2 * 12 + 5, 0xEE);
    std::vector<uint8_t> src(s.bytes.begin(), s.bytes.end());
    // Three vertices are asked for, but a limit of 24 bytes holds only two of 12; the five bytes
    // behind it in dst must keep their fill.
    RyVertexConvert(3, src.data(), stored, dst.data(), device, src.size(), 24);
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(dst[12 * v], 0x33) << v;
        EXPECT_EQ(dst[12 * v + 2], uint8_t(v)) << v;
        EXPECT_EQ(F(dst.data() + 12 * v + 4), float(v)) << v;
        EXPECT_EQ(F(dst.data() + 12 * v + 8), -float(v)) << v;
    }
    for (size_t i = 24; i < dst.size(); ++i)
        EXPECT_EQ(dst[i], 0xEE) << i;
    EXPECT_EQ(src[24], 2); // the third vertex was not touched
    // A source of two and a half vertices converts two.
    std::vector<uint8_t> src2(s.bytes.begin(), s.bytes.begin() + 30);
    std::vector<uint8_t> dst2(36, 0xEE);
    RyVertexConvert(3, src2.data(), stored, dst2.data(), device, src2.size(), dst2.size());
    EXPECT_EQ(dst2[24], 0xEE);
    // Byte 2 of the second vertex holds its index, moved there from byte 0 by the colour exchange.
    EXPECT_EQ(dst2[12 + 2], 1);
}
