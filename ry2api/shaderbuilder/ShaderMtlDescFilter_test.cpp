/*
 * Checks how a shader request is reduced to passes, targets, layers and vertex inputs, how that
 * result is packed and hashed into a key, and when a sampler state reaches the device. The filter
 * and key tests set up a Material, pass it through ShaderMtlDescFilter and compare fields or
 * record bytes. Both depend on the global shader level and depth sampling mode, which FilterTest
 * pins and restores. The sampler tests swap in a recording device and count its calls.
 */
#include "ry2api/shaderbuilder/ShaderObjectKey.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A material with its description; B, D and environment bits are set through
// the option bits they overlay.
struct Material {
    RYMTL m{};
    // Refers into this object's own m, so a change through either name is seen through the other.
    RYMTLDESC& d = m.desc;

    // Blend mode 0 with alpha-test mode 1 is opaque to ShaderMtlOpaque, which
    // ForcedOpaqueAlphaByte relies on.
    Material() { SetBlend(0), SetAlphaTest(1); }
    // Copies m alone, and the default initialiser binds d to the new object's description. A
    // defaulted copy would bind d to the source, so changes to the copy would alter the original.
    Material(const Material& other) : m(other.m) {}
    Material& operator=(const Material&) = delete;
    Material& Pass(unsigned bit) { d.bitsA |= 1u << bit; return *this; }
    // Takes a bit number within feature word B. Bits 0 to 7 lie in the textured byte; the rest are
    // option flags counted from 0, so B(14) sets flag 6.
    Material& B(unsigned bit)
    {
        if (bit < 8)
            d.textured = static_cast<uint8_t>(d.textured | 1u << bit);
        else
            RyMtlSetFlag(d, bit - 8, true);
        return *this;
    }
    // D begins 24 option bits in, at flags[3], so D(19) sets flag 43.
    Material& D(unsigned bit) { RyMtlSetFlag(d, bit + 24, true); return *this; }
    // The environment byte is flags[7], hence the offset 7 * 8 = 56.
    Material& Env(unsigned bit) { RyMtlSetFlag(d, bit + 56, true); return *this; }
    // Clears the field first so that a second call replaces the mode. The new mode isn't masked
    // and must fit its field: 16 would spill into bit 12. The two setters below follow the same
    // rule.
    Material& SetBlend(uint32_t mode) { m.stateA = (m.stateA & ~(15u << 8)) | mode << 8; return *this; }
    Material& SetDepth(uint32_t mode) { m.stateA = (m.stateA & ~(3u << 22)) | mode << 22; return *this; }
    Material& SetAlphaTest(uint32_t mode) { m.stateA = (m.stateA & ~(7u << 28)) | mode << 28; return *this; }
};

// Gives each test level 6 without depth textures, whatever ran before it, and puts the old globals
// back afterwards.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLevel_ = ryShaderLevel;
        savedSampling_ = ryDeviceRecord.depthSamplingMode;
        ryShaderLevel = 6;
        ryDeviceRecord.depthSamplingMode = 0;
    }
    void TearDown() override
    {
        ryShaderLevel = savedLevel_;
        ryDeviceRecord.depthSamplingMode = savedSampling_;
    }
    static void DepthTextures(bool on) { ryDeviceRecord.depthSamplingMode = on ? 2 : 0; }

private:
    int32_t savedLevel_ = 0;
    uint32_t savedSampling_ = 0;
};

TEST_F(FilterTest, PassesAndRenderTargetCounts)
{
    // The targets column is one colour target plus the extra outputs: the deferred row with depth
    // textures has 1 + albedo + normal = 3.
    const struct {
        const char* what;
        uint32_t request;
        bool raw;
        uint32_t depthMode;
        int32_t level;
        bool depthTextures;
        uint8_t shadow, deferred, motionBlur, depthOutput, targets;
    } cases[] = {
        {"raw vertices are never a shadow pass", 0x01, true, 0, 6, false, 0, 0, 0, 1, 2},
        {"shadow pass", 0x01, false, 0, 6, false, 1, 0, 0, 0, 1},
        {"deferred without depth textures", 0x10, false, 0, 6, false, 0, 1, 0, 1, 4},
        {"deferred with depth textures", 0x10, false, 0, 6, true, 0, 1, 0, 0, 3},
        {"deferred at level 2", 0x10, false, 2, 2, false, 0, 1, 0, 1, 4},
        {"deferred needs depth mode 0 or 2", 0x10, false, 1, 6, false, 0, 0, 0, 0, 1},
        {"deferred with depth mode 3", 0x10, false, 3, 6, false, 0, 0, 0, 0, 1},
        {"colour pass at level 6 writes depth", 0x00, false, 0, 6, false, 0, 0, 0, 1, 2},
        {"colour pass at level 5", 0x00, false, 0, 5, false, 0, 0, 0, 0, 1},
        {"colour pass at level 5 with depth textures", 0x00, false, 0, 5, true, 0, 0, 0, 0, 1},
        {"motion blur", 0x20, false, 0, 5, false, 0, 0, 1, 0, 1},
        {"motion blur of raw vertices", 0x20, true, 0, 5, false, 0, 0, 0, 0, 1},
        {"deferred wins over motion blur", 0x30, false, 0, 5, false, 0, 1, 0, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material mat;
        if (c.raw)
            mat.Pass(18);
        mat.SetDepth(c.depthMode);
        // The constructor reads both globals, so they have to be set before f is built.
        ryShaderLevel = c.level;
        DepthTextures(c.depthTextures);
        const ShaderMtlDescFilter f(&mat.d, &mat.m, c.request, 0);
        EXPECT_EQ(f.shadowPass, c.shadow);
        EXPECT_EQ(f.deferred, c.deferred);
        // Albedo and normal targets go with the deferred pass, so its column serves for both.
        EXPECT_EQ(f.albedoOutput, c.deferred);
        EXPECT_EQ(f.normalOutput, c.deferred);
        EXPECT_EQ(f.motionBlur, c.motionBlur);
        EXPECT_EQ(f.depthOutput, c.depthOutput);
        EXPECT_EQ(f.renderTargetCount, c.targets);
    }
}

TEST_F(FilterTest, RawVerticesDropEveryRequestedFeature)
{
    Material mat;
    mat.Pass(18);
    // 0xFF sets all eight request bits at once. The lod level is no request bit and must come
    // through unchanged.
    const ShaderMtlDescFilter f(&mat.d, &mat.m, 0xFF, 3);
    EXPECT_EQ(f.shadowPass + f.shadowMapReceive + f.forwardLights + f.lowCost + f.deferred + f.motionBlur, 0);
    EXPECT_EQ(f.lodLevel, 3);
    const ShaderMtlDescFilter plain(&Material().d, nullptr, 0x04 | 0x40 | 0x80, 0);
    EXPECT_EQ(plain.shadowMapReceive, 1);
    EXPECT_EQ(plain.lowCost, 1);
    EXPECT_EQ(plain.forwardLights, 1);
}

TEST_F(FilterTest, AlphaOutputFollowsBlendModeAndTheTargetAlphaSwitch)
{
    Material blended;
    blended.SetBlend(3);
    EXPECT_EQ(ShaderMtlDescFilter(&blended.d, &blended.m, 0, 0).alphaOutput, 1);
    // Bit 0 of this switch turns alpha output off although the blend mode is still 3.
    blended.m.noTargetAlphaBlend = 1;
    EXPECT_EQ(ShaderMtlDescFilter(&blended.d, &blended.m, 0, 0).alphaOutput, 0);
    Material opaque;
    EXPECT_EQ(ShaderMtlDescFilter(&opaque.d, &opaque.m, 0, 0).alphaOutput, 0);
}

TEST_F(FilterTest, LayersPresentByPassLevelAndCombineOperation)
{
    Material mat;
    // All three layer bits are set, so layer 2 can drop out of the colour pass only through its
    // combine operation.
    mat.B(14).B(15).B(16);
    mat.d.bytes4[0] = 1;
    mat.d.bytes4[1] = RY_REMOVED_BLEND;
    mat.d.bytes4[2] = 4;
    const ShaderMtlDescFilter colour(&mat.d, &mat.m, 0, 0);
    EXPECT_TRUE(LayerPresent(&colour, 0));
    EXPECT_TRUE(LayerPresent(&colour, 1));
    EXPECT_FALSE(LayerPresent(&colour, 2));
    EXPECT_TRUE(LayerPresent(&colour, 3));

    const ShaderMtlDescFilter shadow(&mat.d, &mat.m, 0x01, 0);
    // Layer 0 is absent too, because B's low byte is still 0 and a shadow pass needs it nonzero.
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(LayerPresent(&shadow, n)) << n;
    // Filters point at mat.d instead of copying it, so the ones built earlier see this change as
    // well.
    mat.B(3);
    const ShaderMtlDescFilter alphaTested(&mat.d, &mat.m, 0x01, 0);
    EXPECT_TRUE(LayerPresent(&alphaTested, 0));
    EXPECT_FALSE(LayerPresent(&alphaTested, 1));

    // Must change before low is built; the filters above keep the level 6 they copied.
    ryShaderLevel = 1;
    const ShaderMtlDescFilter low(&mat.d, &mat.m, 0, 0);
    EXPECT_TRUE(LayerPresent(&low, 0));
    EXPECT_FALSE(LayerPresent(&low, 1));
    ryShaderLevel = 6;
    // Uses colour because its stored level is 6. With low, n = 4 would return false at the level
    // test and never reach the assertion.
    EXPECT_NE(ry::test::FatalText([&] { LayerPresent(&colour, 4); }).find("false"), std::string::npos);
}

TEST_F(FilterTest, VertexInputMask)
{
    // Pass bits 9 and 10 form the vertex alpha layer count, low bit first: {10} means 2 layers and
    // {9, 10} means 3. Bits 16 and 17 both mean skinned, so either may appear in a skinned row.
    const struct {
        const char* what;
        std::vector<unsigned> pass;
        uint32_t request;
        bool shadowAlpha;
        uint32_t mask;
    } cases[] = {
        {"raw", {18}, 0, false, 1u << 0},
        {"skinned", {16}, 0, false, 1u << 1},
        {"skinned with blend shapes", {17, 22}, 0, false, 1u << 6},
        {"vertex groups, water, bit 25", {19, 24, 25}, 0, false, (1u << 7) | (1u << 8) | (1u << 10)},
        {"vertex colour", {8}, 0, false, 1u << 12},
        {"vertex colour in a plain shadow pass", {8}, 1, false, 0},
        {"vertex colour in an alpha-tested shadow pass", {8}, 1, true, 1u << 12},
        {"vertex alpha on two layers", {10}, 0, false, (1u << 2) | (1u << 3)},
        {"vertex alpha on three layers", {9, 10}, 0, false, (1u << 2) | (1u << 3) | (1u << 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material mat;
        // Makes layers 1 to 3 present in the colour rows, so that the vertex alpha bits depend on
        // the count alone. Their combine operations stay 0, which doesn't remove a layer.
        mat.B(14).B(15).B(16);
        for (unsigned b : c.pass)
            mat.Pass(b);
        // Bit 0 lies in B's low byte, which is what marks the shadow pass as alpha-tested.
        if (c.shadowAlpha)
            mat.B(0);
        const ShaderMtlDescFilter f(&mat.d, &mat.m, c.request, 0);
        EXPECT_EQ(VertexInputMask(&f), c.mask);
    }
}

TEST(ShaderKeyHash, CrcIsCcittFalseOverTheRecordBothWays)
{
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0x29B1 is the well-known check value of CRC-16/CCITT-FALSE for these nine digits. It pins
    // the polynomial, the start value and the bit order together.
    EXPECT_EQ(RyCrc16Ccitt(check, sizeof check, false), 0x29B1);
    const uint8_t reversed[] = {'9', '8', '7', '6', '5', '4', '3', '2', '1'};
    EXPECT_EQ(RyCrc16Ccitt(check, sizeof check, true), RyCrc16Ccitt(reversed, sizeof reversed, false));

    ShaderObjectKey key;
    // Gives 3, 10, 17 and so on, a sequence that differs when read backwards, so the two
    // directions can be told apart.
    for (size_t i = 0; i < ShaderObjectKey::kSize; ++i)
        key.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    uint8_t backwards[ShaderObjectKey::kSize];
    for (size_t i = 0; i < ShaderObjectKey::kSize; ++i)
        backwards[i] = key.bytes[ShaderObjectKey::kSize - 1 - i];
    // The upper half of the hash runs from the last byte to the first, the lower half from the
    // first to the last.
    EXPECT_EQ(key.Hash() >> 16, RyCrc16Ccitt(backwards, sizeof backwards, false));
    EXPECT_EQ(key.Hash() & 0xFFFFu, RyCrc16Ccitt(key.bytes, ShaderObjectKey::kSize, false));

    // The build stamp is filled before any test runs.
    int zeros = 0;
    for (uint8_t byte : ryShaderBuildStamp)
        zeros += byte == 0;
    // A hash can hold a zero byte by chance, so up to seven of the sixteen are accepted; an
    // unfilled stamp would have sixteen.
    EXPECT_LT(zeros, 8);
}

class KeyTest : public FilterTest {
protected:
    // Builds a new filter on each call, so the key follows the current shader level. The lod level
    // is 0, which makes a texture id count as present from 1 up. Tests that look at single record
    // bytes pass out.
    static uint32_t KeyOf(const Material& mat, uint32_t request, uint8_t variant = 0, ShaderObjectKey* out = nullptr)
    {
        ShaderObjectKey key;
        // Starts nonzero, so that a result of 0 shows Compute wrote it.
        uint32_t hash = 0xDEADBEEF;
        key.Compute(&hash, ShaderMtlDescFilter(&mat.d, &mat.m, request, 0), variant);
        if (out)
            *out = key;
        return hash;
    }
};

TEST_F(KeyTest, RecordBytesOfAColourPass)
{
    Material mat;
    // These bits feed separate parts of the record: B(8) lets the normal map's coordinate set
    // through, B(28) together with specularMapTID2 gives byte 37 its 2, and Pass(16) makes the
    // material skinned for byte 56.
    mat.B(8).B(11).B(14).B(28).D(0).D(19).Env(0).Pass(16).Pass(2);
    mat.d.bytes4[0] = 2;
    mat.d.layerCount = 0;
    mat.d.bytes6[0] = 2; // normal map set
    mat.d.diffuseMapTID[0] = 5;
    mat.d.diffuseMapTID[1] = 6;
    mat.d.bytes6[2] = 3; // layer 1 set
    mat.d.specularMapTID2 = 9;
    mat.d.word0 = 0x1234;
    mat.d.bytes3[0] = 7;
    mat.m.vertexFlags = 0x30;
    ShaderObjectKey key;
    KeyOf(mat, 0x04, 0, &key);
    // The three layer bits are left out of the record; layer 1 shows in bytes 24 and 28 instead.
    const uint32_t b = RyMtlDescFeatureB(mat.d) & ~((1u << 14) | (1u << 15) | (1u << 16));
    EXPECT_EQ(key.bytes[4], static_cast<uint8_t>(b >> 8));
    EXPECT_EQ(key.bytes[5], static_cast<uint8_t>(b >> 16));
    EXPECT_EQ(key.bytes[6], static_cast<uint8_t>(b >> 24));
    EXPECT_EQ(key.bytes[7], 1);      // D bit 0
    // D starts at byte 7, so its bit 19 is bit 3 of the third byte: 0x08 in byte 9.
    EXPECT_EQ(key.bytes[9], 0x08);   // D bit 19
    EXPECT_EQ(key.bytes[11], 1);     // envFlags bit 0
    EXPECT_EQ(std::memcmp(key.bytes + 12, ryShaderBuildStamp, 8), 0);
    EXPECT_EQ(key.bytes[20], 1);
    EXPECT_EQ(key.bytes[21], 2);
    EXPECT_EQ(key.bytes[23], 1);
    EXPECT_EQ(key.bytes[24], 3);
    EXPECT_EQ(key.bytes[28], 2);
    EXPECT_EQ(key.bytes[31], 1);
    EXPECT_EQ(key.bytes[32], 1);
    EXPECT_EQ(key.bytes[35], 1);     // depth target at level 6
    EXPECT_EQ(key.bytes[37], 2);     // second reflectivity with its map
    EXPECT_EQ(key.bytes[43], 1);
    EXPECT_EQ(key.bytes[45], 1);
    EXPECT_EQ(key.bytes[47], 1);
    // Only the low byte of word0 is recorded, so 0x1234 leaves 0x34.
    EXPECT_EQ(key.bytes[51], 0x34);
    EXPECT_EQ(key.bytes[53], 7);
    EXPECT_EQ(key.bytes[56], 2);     // skinned, envFlags bits 0-1 = 1, 0
    EXPECT_EQ(key.bytes[57], 6);
    EXPECT_EQ(key.bytes[60], 1);
    EXPECT_EQ(key.bytes[61], 1);
    // Bytes from 63 on carry no field but are hashed all the same, so anything left there would
    // split otherwise equal keys.
    for (size_t i = 63; i < ShaderObjectKey::kSize; ++i)
        EXPECT_EQ(key.bytes[i], 0) << i;
    const ShaderMtlDescFilter filter(&mat.d, &mat.m, 0x04, 0);
    // The mask is stored low byte first. Here it is 1 << 1, from Pass(16) without pass bit 22.
    EXPECT_EQ(VertexInputMask(&filter),
              static_cast<uint32_t>(key.bytes[0] | key.bytes[1] << 8 | key.bytes[2] << 16 | key.bytes[3] << 24));
}

TEST_F(KeyTest, ShadowPassKeepsLayerBytesAndFeatureWordsOut)
{
    Material mat;
    // B(8) and D(2) would show in bytes 4 and 7 of a colour pass. B(3) makes the shadow pass
    // alpha-tested, which keeps layer 0 in the record.
    mat.B(3).B(8).B(14).B(15).D(2);
    mat.d.bytes4[0] = 1;
    mat.d.bytes4[1] = 2;
    mat.d.diffuseMapTID[0] = 4;
    ShaderObjectKey key;
    KeyOf(mat, 0x01 | 0x02 | 0x08, 0, &key);
    EXPECT_EQ(key.bytes[4], 0);
    // A fixed value for shadow passes, not taken from B.
    EXPECT_EQ(key.bytes[5], 0x10);
    EXPECT_EQ(key.bytes[6], 0);
    for (int i = 7; i <= 11; ++i)
        EXPECT_EQ(key.bytes[i], 0) << i;
    for (int i = 28; i <= 30; ++i)
        EXPECT_EQ(key.bytes[i], 0) << i;
    EXPECT_EQ(key.bytes[23], 1); // alpha-tested in shadow passes keeps layer 0
    EXPECT_EQ(key.bytes[42], 1);
    // Bytes 48 and 49 come from request bits 0x02 and 0x08, which are recorded only together with
    // the shadow bit.
    EXPECT_EQ(key.bytes[48], 1);
    EXPECT_EQ(key.bytes[49], 1);
    EXPECT_EQ(key.bytes[50], 1);
}

TEST_F(KeyTest, EqualAndDifferentKeys)
{
    Material a;
    a.d.bytes4[0] = RY_REMOVED_BLEND;
    Material b = a;
    b.B(14);
    // Layer 1 is absent from a because bit 14 is clear, and from b because its operation removes
    // it. The two records must therefore match.
    EXPECT_EQ(KeyOf(a, 0), KeyOf(b, 0));
    b.d.bytes4[0] = 1;
    EXPECT_NE(KeyOf(a, 0), KeyOf(b, 0));

    Material raw;
    raw.Pass(18);
    // Compute looks at the request bit, so the key is 0 even for raw vertices, where the filter's
    // own motionBlur is 0.
    EXPECT_EQ(KeyOf(raw, 0x20), 0u);
    ShaderObjectKey key;
    EXPECT_EQ(KeyOf(a, 0x21, 0, &key), 0u);
    for (uint8_t byte : key.bytes)
        EXPECT_EQ(byte, 0);

    // A variant other than 0 leaves the stamp bytes at zero, which is its only effect on the
    // record.
    KeyOf(a, 0, 3, &key);
    for (int i = 12; i < 20; ++i)
        EXPECT_EQ(key.bytes[i], 0) << i;
    EXPECT_NE(KeyOf(a, 0, 0), KeyOf(a, 0, 3));

    // The key holds the shader-model level at the time of hashing.
    const uint32_t atSix = KeyOf(a, 0);
    ryShaderLevel = 5;
    // Two bytes change here: byte 57 holds the level itself, and byte 35 falls from 1 to 0 because
    // a colour pass writes depth only above level 5.
    EXPECT_NE(KeyOf(a, 0), atSix);
}

TEST_F(KeyTest, ForcedOpaqueAlphaByte)
{
    Material mat;
    mat.B(15);
    mat.d.bytes4[1] = 1;
    ShaderObjectKey key;
    // Level 5 is the highest that allows byte 62. The default opaque state, the lack of skinning
    // and a present layer 2 meet its other conditions.
    ryShaderLevel = 5;
    KeyOf(mat, 0, 0, &key);
    EXPECT_EQ(key.bytes[62], 1);
    ryShaderLevel = 6;
    KeyOf(mat, 0, 0, &key);
    EXPECT_EQ(key.bytes[62], 0);
    ryShaderLevel = 5;
    // Blend mode 2 is outside the opaque set, which clears byte 62, and being nonzero it sets byte
    // 59.
    mat.SetBlend(2);
    KeyOf(mat, 0, 0, &key);
    EXPECT_EQ(key.bytes[62], 0);
    EXPECT_EQ(key.bytes[59], 1);
}

// Routes device calls to a recorder and clears the cached sampler values first, since an equal
// value left over would hide a test's first call.
class SamplerCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDevice_ = ryDevice;
        savedCache_ = ryStateCacheEnabled;
        ryDevice = &device_;
        std::memset(&ryDeviceCache.samplerStates, 0, sizeof ryDeviceCache.samplerStates);
    }
    void TearDown() override
    {
        ryDevice = savedDevice_;
        ryStateCacheEnabled = savedCache_;
    }
    rytest::RecordingDevice device_;

private:
    Tevra::IDirect3DDevice9* savedDevice_ = nullptr;
    uint8_t savedCache_ = 0;
};

TEST_F(SamplerCacheTest, RepeatedStatesSkipTheDeviceUnlessUncached)
{
    // The calls column is how many of two identical settings reach the device: 1 where the cache
    // catches the repeat, 2 where the state bypasses it.
    const struct {
        uint32_t stage, state;
        uint8_t cache;
        size_t calls;
    } cases[] = {
        {0, 1, 1, 1},  // cached: the second call is skipped
        {7, 13, 1, 1},
        {8, 1, 1, 2},  // stage 8 is not cached
        {0, 4, 1, 2},  // the border colour is not cached
        {0, 14, 1, 2}, // states from 14 on are not cached
        {0, 1, 0, 2},  // cache off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stage << "/" << c.state << "/" << int(c.cache));
        ryStateCacheEnabled = c.cache;
        std::memset(&ryDeviceCache.samplerStates, 0, sizeof ryDeviceCache.samplerStates);
        device_.Clear();
        // Planted by hand so that the check below can see the stage's packed entry being
        // invalidated.
        ryDeviceCache.packedSamplers[0][0] = ryDeviceCache.packedSamplers[0][1] = 5;
        // 77 differs from the cleared 0, so the first of the two calls can't be skipped.
        RySetSamplerStateCached(c.stage, c.state, 77);
        RySetSamplerStateCached(c.stage, c.state, 77);
        EXPECT_EQ(device_.Count("SetSamplerState"), c.calls);
        if (c.stage == 0) {
            EXPECT_EQ(ryDeviceCache.packedSamplers[0][0], 0xFFFFFFFFu);
        }
    }
    ryStateCacheEnabled = 1;
    device_.Clear();
    // Two values for one state: both must reach the device, since only an exact repeat may be
    // skipped.
    RySetSamplerStateCached(2, 5, 1);
    RySetSamplerStateCached(2, 5, 2);
    EXPECT_EQ(device_.Count("SetSamplerState"), 2u);
}

} // namespace
