// Character instances advanced and evaluated per frame beside the plain
// matrix products their joints cost, and animation-cache misses over
// Deflate-wrapped blocks beside zlib's uncompress of the same data.
#include "gameapi/charsys/AnimCache.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharInstance.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kInstances = 64;
constexpr int kJoints = 60;

// Row-major 4x4 product, out = a * b. out must not overlap either input, because its elements are
// stored while later ones still read a and b.
void Multiply(const float* a, const float* b, float* out)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = a[i * 4 + 0] * b[0 * 4 + j] + a[i * 4 + 1] * b[1 * 4 + j] + a[i * 4 + 2] * b[2 * 4 + j] +
                             a[i * 4 + 3] * b[3 * 4 + j];
}

// A sampler double whose skeleton work is one matrix product per joint and
// state; the rest is the instances' own queue, mask and evaluation work.
float gLocal[kJoints][16];
float gBase[kJoints][16];
// Shared by all instances: the evaluation callback overwrites it for each state, and the copy
// callback then hands out whatever the last evaluation left.
float gPose[kJoints][16];
uint32_t gFrame = 1;
// This and the next two are only addresses to hand out as non-null context, animation and model
// pointers; their values are not read here.
int gContext = 0;
int gAnim = 0;
int gModel = 0;

// The entries are matched to members by position alone, so adding or dropping one, nullptr
// included, shifts every callback after it.
const CharSysRenderServices kSampler = {
    [](const ResourceRef*, int32_t, CharSysSceneInfo* out) {
        out->jointCount = kJoints;
        out->firstSceneJointCount = kJoints;
        out->chainLength = 1;
        return true;
    },
    nullptr,
    [] { return gFrame; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](const ResourceRef*, int32_t, CharInst*, int32_t, const uint8_t*) -> void* { return &gContext; },
    [](void*, const CharAnimState* s, const void*, float frame, float weight) -> int32_t {
        // One product per joint from fixed inputs, as the plain benchmark
        // does, so no value drifts towards denormals.
        for (int j = 0; j < kJoints; ++j) {
            // Element 12 is overwritten rather than accumulated, which ties the product to this
            // call's frame and weight. As gBase is the identity, gPose[j][12] comes out as exactly
            // frame * weight.
            gLocal[j][12] = frame * weight;
            Multiply(gLocal[j], gBase[j], gPose[j]);
        }
        return s != nullptr;
    },
    nullptr,
    [](void*, const uint8_t* mask, float* out, int32_t count) {
        // 64 bytes are the 16 floats of one matrix. Joints whose mask byte is zero keep what out
        // already held.
        for (int32_t j = 0; j < count; ++j)
            if (mask[j])
                std::memcpy(out + 16 * j, gPose[j], 64);
    },
    nullptr,
    [](void*) {},
    [](const ResourceRef*, int32_t*) -> const void* { return &gAnim; },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

uint16_t Half(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // RyFloatToHalf works on the bit pattern, so the float's bits are copied out first; passing v
    // itself would convert its numeric value to an integer.
    return uint16_t(RyFloatToHalf(bits));
}

void BM_InstancesAdvanceAndEvaluate(benchmark::State& state)
{
    // The globals must exist before the tables are set on them, and the sampler is installed
    // before any instance is initialised. The former services are kept so that they can be put
    // back at the end.
    CharSys_CreateGlobals();
    CharSysConfig_SetGameTables(gCharSysGlobals);
    const CharSysRenderServices* previous = CharSys_SetRenderServices(&kSampler);
    // i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal. The small 0.01 elsewhere keeps the
    // local matrices from being a plain identity like gBase.
    for (auto& m : gLocal)
        for (int i = 0; i < 16; ++i)
            m[i] = i % 5 == 0 ? 1.0f : 0.01f;
    for (auto& m : gBase)
        for (int i = 0; i < 16; ++i)
            m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    CharDefinition definition;
    definition.model.resource = &gModel;
    CharAnimEntry entries[2];
    for (int i = 0; i < 2; ++i) {
        entries[i].actionNumber = uint16_t(i + 1);
        entries[i].entryFrame = 0;
        entries[i].exitFrame = 30;
        // 10000 lies within half-float range and is a multiple of 8, the spacing of halves there,
        // so it is stored exactly.
        entries[i].blendIn = entries[i].blendOut = Half(1e4f); // blending for the whole run
        entries[i].animation.resource = &gAnim;
    }
    std::vector<std::unique_ptr<CharInst>> instances;
    for (int i = 0; i < kInstances; ++i) {
        instances.push_back(std::make_unique<CharInst>());
        CharInst_Init(instances.back().get(), &definition, nullptr, nullptr);
        // Both entries are started on each instance before timing, so the measured frames have two
        // animations to blend instead of one.
        CharInst_PlayEntry(instances.back().get(), &entries[0], 0);
        CharInst_PlayEntry(instances.back().get(), &entries[1], 0);
    }
    for (auto _ : state) {
        // Raised once per pass, not per instance, so all 64 instances see the same frame number
        // from the sampler.
        ++gFrame;
        for (auto& inst : instances) {
            CharInst_Advance(inst.get(), 1.0f / 60.0f, 1.0f);
            CharInst_Evaluate(inst.get());
        }
        benchmark::DoNotOptimize(instances[0]->jointMatrices);
    }
    for (auto& inst : instances)
        CharInst_Release(inst.get());
    // These pointers refer to plain static ints, not real resources, so they are cleared before
    // the entries and the definition are destroyed.
    for (auto& e : entries)
        e.animation.resource = nullptr;
    definition.model.resource = nullptr;
    CharSys_SetRenderServices(previous);
    CharSys_DestroyGlobals();
}
BENCHMARK(BM_InstancesAdvanceAndEvaluate);

void BM_PlainMatrixProducts(benchmark::State& state)
{
    // Each iteration makes 64 * 60 = 3840 products, one per joint of every instance. All of them
    // share the one matrix b.
    std::vector<float> a(kInstances * kJoints * 16, 0.5f), b(16, 0.25f), out(a.size());
    for (auto _ : state) {
        for (int i = 0; i < kInstances * kJoints; ++i)
            Multiply(&a[size_t(i) * 16], b.data(), &out[size_t(i) * 16]);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainMatrixProducts);

// A prepared animation of the given size: size word, "ANI" tag, then bytes
// that compress like key data.
std::string Animation(uint32_t size, int salt)
{
    std::string s;
    // The size word does not count itself: for 16384 bytes it holds 16380. Sizes below 8 would not
    // fit the size word and tag.
    ry::test::PutU32(s, size - 4);
    s += "\x03INA";
    // Starts at 8, past the size word and tag. The bytes repeat every 23 positions, with salt
    // added again at each multiple of 64: for salt 1, byte 64 is 449 % 23 + 1 = 13. Different
    // salts make the blocks differ.
    for (uint32_t i = 8; i < size; ++i)
        s.push_back(char((i * 7 + salt) % 23 + (i % 64 == 0 ? salt : 0)));
    return s;
}

constexpr int kBlocks = 8;
constexpr uint32_t kAnimBytes = 16384;

uint32_t gCacheFrame = 1;

void BM_AnimCacheMiss(benchmark::State& state)
{
    std::vector<std::string> blocks;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(ry::test::DeflateBlock(Animation(kAnimBytes, i)));
    AnimCache_SetFrameSource([] { return gCacheFrame; });
    AnimCache* cache = AnimCache_Create(1);
    AnimCache_Setup(cache, kAnimBytes + 64); // room for one: every request misses
    size_t i = 0;
    for (auto _ : state) {
        // Advances by two so that successive requests never fall on the same or adjacent frame
        // numbers.
        gCacheFrame += 2;
        // Going round eight blocks means a block is asked for again only after seven others have
        // passed through the cache.
        const std::string& b = blocks[i++ % kBlocks];
        const uint8_t* out = AnimCache_Get(cache, ANIMCACHE_DEFLATE, b.data(), int32_t(b.size()), 0);
        if (!out)
            state.SkipWithError("miss failed");
        benchmark::DoNotOptimize(out);
    }
    // Counts unpacked bytes, as the zlib benchmark does, so the two rates can be compared
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kAnimBytes);
    AnimCache_Destroy(cache);
    AnimCache_SetFrameSource(nullptr);
}
BENCHMARK(BM_AnimCacheMiss);

void BM_ZlibUncompress(benchmark::State& state)
{
    std::vector<std::vector<Bytef>> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        const std::string raw = Animation(kAnimBytes, i);
        // compressBound gives the worst-case size for the buffer; compress2 then replaces size
        // with the length really used, and the resize trims to it.
        uLongf size = compressBound(uLong(raw.size()));
        std::vector<Bytef> packed(size);
        compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6);
        packed.resize(size);
        blocks.push_back(std::move(packed));
    }
    std::vector<Bytef> out(kAnimBytes);
    size_t i = 0;
    for (auto _ : state) {
        const auto& b = blocks[i++ % kBlocks];
        // uncompress reads size as the room available and overwrites it with the length produced,
        // so it is set afresh for each call.
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, b.data(), uLong(b.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kAnimBytes);
}
BENCHMARK(BM_ZlibUncompress);

} // namespace
