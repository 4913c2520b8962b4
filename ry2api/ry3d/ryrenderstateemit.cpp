#include "ry2api/ry3d/ryrenderstateemit.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryassert.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kComponents = 8;

// The compared components: opcode and the counter that names the component.
struct Component {
    uint8_t opcode;
    int counter;
};
// Component indices; the blocks built for a state are kept by them.
enum : int { kLights, kView, kFog, kOverride, kFade, kWord, kTable, kColours };
// The fade follows the override: both write the tint, and the last one
// written is the one the draws see.
constexpr Component kOrder[kComponents] = {
    {RY_RS_OP_LIGHTS, RY_RS_LIGHTS},     {RY_RS_OP_VIEW, RY_RS_CAMERA}, {RY_RS_OP_FOG, RY_RS_FOG},
    {RY_RS_OP_OVERRIDE, RY_RS_OVERRIDE}, {RY_RS_OP_FADE, RY_RS_FADE},   {RY_RS_OP_WORD, RY_RS_FADE},
    {RY_RS_OP_TABLE, RY_RS_TABLE},       {RY_RS_OP_COLOURS, RY_RS_COLOURS},
};

// Blocks built for one render state, valid while its id is unchanged. The
// render-state record holds no block pointers of its own, so they are kept
// here, a few states at a time.
struct Built {
    const RyRenderState* state;
    uint32_t serial;
    void* blocks[kComponents];
};
constexpr int kBuiltStates = 8;
Built gBuilt[kBuiltStates];
int gNextBuilt = 0;

Built* BuiltFor(const RyRenderState* state)
{
    for (Built& b : gBuilt)
        if (b.state == state && b.serial == state->serial)
            return &b;
    Built& b = gBuilt[gNextBuilt];
    gNextBuilt = (gNextBuilt + 1) % kBuiltStates;
    std::memset(&b, 0, sizeof(b));
    b.state = state;
    b.serial = state->serial;
    return &b;
}

template <typename T>
T* NewBlock(size_t bytes = sizeof(T))
{
    auto* block = static_cast<T*>(RyFrameMemAlloc(bytes, 16));
    if (block)
        std::memset(static_cast<void*>(block), 0, bytes);
    return block;
}

void* BuildLights(const RyRenderState& s)
{
    auto* b = NewBlock<RyRsLightsBlock>();
    if (!b)
        return nullptr;
    float largest[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            b->lights[i][0][c] = s.lightColours[i][c];
            b->lights[i][1][c] = s.lightDirections[i][c];
            largest[c] = std::max(largest[c], s.lightColours[i][c]);
        }
        b->lights[i][0][3] = 1.0f;
        b->lights[i][1][3] = 1.0f;
    }
    for (int c = 0; c < 3; ++c)
        b->ambient[c] = s.ambient[c];
    b->ambient[3] = 1.0f;
    b->brightness = 0.3f * largest[0] + 0.59f * largest[1] + 0.11f * largest[2];
    b->words[0] = s.ambientWord;
    RyObjectLightSet& set = b->set;
    for (int c = 0; c < 3; ++c)
        set.colours[0][c] = s.ambient[c];
    set.colours[0][3] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            set.colours[i + 1][c] = s.lightColours[i][c];
            set.directions[i][c] = ryLightSetCopy.directions[i][c];
        }
        set.colours[i + 1][3] = 1.0f;
    }
    std::memcpy(set.shineMatrix, ryCurrentLights.highlightMatrix, sizeof(set.shineMatrix));
    return b;
}

void Multiply(float* out, const float* a, const float* b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

void* BuildView(const RyRenderState& s)
{
    auto* b = NewBlock<RyRsViewBlock>();
    if (!b)
        return nullptr;
    std::memcpy(b->view, s.view, sizeof(b->view));
    // The state keeps the projection's eight non-constant elements.
    const float* p = s.projection;
    float* P = b->projection;
    P[0] = p[0];
    P[5] = p[1];
    P[10] = p[2];
    P[8] = p[3];
    P[9] = p[4];
    P[11] = p[5];
    P[14] = p[6];
    P[15] = p[7];
    Multiply(b->viewProjection, b->view, b->projection);
    RyMtxInvert(b->inverseViewProjection, b->viewProjection);
    std::memcpy(b->viewportFractions, s.viewportArea, sizeof(b->viewportFractions));
    // Near and far of the projection's depth row.
    const float m22 = P[10], m32 = P[14];
    const float nearZ = m22 != 0.0f ? -m32 / m22 : 0.0f;
    const float farZ = m22 != 1.0f ? m32 / (1.0f - m22) : 0.0f;
    b->projectionParams[0] = nearZ;
    b->projectionParams[1] = farZ;
    b->projectionParams[2] = farZ - nearZ;
    b->projectionParams[3] = m22 != 0.0f ? 1.0f / m22 : 0.0f;
    const float m00 = P[0], m11 = P[5], m20 = P[8], m21 = P[9];
    b->inverseProjection[0] = m00 != 0.0f ? 1.0f / m00 : 0.0f;
    b->inverseProjection[1] = m11 != 0.0f ? 1.0f / m11 : 0.0f;
    b->inverseProjection[2] = m00 != 0.0f ? -m20 / m00 : 0.0f;
    b->inverseProjection[3] = m11 != 0.0f ? -m21 / m11 : 0.0f;
    const float left = m00 != 0.0f ? nearZ * (-1.0f - m20) / m00 : 0.0f;
    const float right = m00 != 0.0f ? nearZ * (1.0f - m20) / m00 : 0.0f;
    const float bottom = m11 != 0.0f ? nearZ * (-1.0f - m21) / m11 : 0.0f;
    const float top = m11 != 0.0f ? nearZ * (1.0f - m21) / m11 : 0.0f;
    b->frustumParams[0] = left;
    b->frustumParams[1] = right - left;
    b->frustumParams[2] = bottom;
    b->frustumParams[3] = top - bottom;
    // The eye: minus the view translation taken back through the rotation.
    const float* v = s.view;
    for (int c = 0; c < 3; ++c)
        b->position[c] = -(v[12] * v[c * 4 + 0] + v[13] * v[c * 4 + 1] + v[14] * v[c * 4 + 2]);
    b->position[3] = 1.0f;
    return b;
}

void* BuildFog(const RyRenderState& s)
{
    if (!s.fogEnable)
        return NewBlock<uint8_t>(1);
    auto* b = NewBlock<uint32_t>(9 * sizeof(uint32_t));
    if (!b)
        return nullptr;
    b[0] = s.fogEnable;
    b[1] = s.fogColour;
    std::memcpy(&b[2], &s.fogStart, 4);
    std::memcpy(&b[3], &s.fogEnd, 4);
    b[4] = s.fogWords[0];
    b[5] = s.fogWords[1];
    b[6] = s.fogWords[2];
    b[7] = s.fogWord;
    return b;
}

void* BuildOverride(const RyRenderState& s)
{
    auto* b = NewBlock<float>(5 * sizeof(float));
    if (!b)
        return nullptr;
    const bool first = s.overrideWord != 0;
    const bool second = s.overrideSecond != 0;
    b[0] = first ? 1.0f : 0.0f;
    b[1] = 1.0f;
    for (int i = 2; i < 5; ++i)
        b[i] = second ? 0.0f : 1.0f;
    return b;
}

// The fade as the tint of the draws that follow: the alpha only while the
// fade is on, and kept within 0 to 1 (a NaN fade draws opaque). The fade is
// the render state's own; another state record (the 2-D one) has none.
void* BuildFade(const RyRenderState& s)
{
    auto* b = NewBlock<RyTintRecord>();
    if (!b)
        return nullptr;
    static const RyRenderFade kNone = {0, 0, 1.0f, {1.0f, 1.0f, 1.0f}, 0};
    const RyRenderFade& f = &s == &ryRenderState ? ryRenderStateFade : kNone;
    float alpha = 1.0f;
    if (f.active && f.alpha < 1.0f)
        alpha = f.alpha > 0.0f ? f.alpha : 0.0f;
    b->a = f.active;
    std::memcpy(&b->b, &alpha, sizeof alpha);
    b->c = f.colour[0];
    b->d = f.colour[1];
    b->e = f.colour[2];
    return b;
}

void* BuildWord(const RyRenderState& s)
{
    auto* b = NewBlock<uint32_t>(sizeof(uint32_t));
    if (b)
        *b = s.word0;
    return b;
}

// Built anew each time: the table is the one current now.
void* BuildTable()
{
    const RySignedByteTable* t = ryRndrSignedTable;
    if (!t || !t->values)
        return nullptr;
    const uint32_t n = t->count;
    const uint32_t padded = (n + 3) & ~3u;
    auto* b = NewBlock<float>((2 + padded) * sizeof(float));
    if (!b)
        return nullptr;
    const uint32_t count = n, second = t->second;
    std::memcpy(&b[0], &count, 4);
    std::memcpy(&b[1], &second, 4);
    for (uint32_t i = 0; i < n; ++i)
        b[2 + i] = float(t->values[i]) / 127.0f;
    return b;
}

void* BuildColours()
{
    auto* b = NewBlock<float>(8 * sizeof(float));
    if (b)
        std::memcpy(b, ryColourBlock.colour, 8 * sizeof(float));
    return b;
}

void* Block(Built& built, int component, const RyRenderState& s)
{
    if (component == kTable)
        return BuildTable();
    if (built.blocks[component])
        return built.blocks[component];
    void* block = nullptr;
    switch (component) {
    case kLights: block = BuildLights(s); break;
    case kView: block = BuildView(s); break;
    case kFog: block = BuildFog(s); break;
    case kOverride: block = BuildOverride(s); break;
    case kFade: block = BuildFade(s); break;
    case kWord: block = BuildWord(s); break;
    case kColours: block = BuildColours(); break;
    default: break;
    }
    built.blocks[component] = block;
    return block;
}

} // namespace

void RyRenderStateEmit(void*, RyDListSnapshot* local, RyRenderState* local_state, RYDLIST* list)
{
    RY_ASSERT_AT("ry3d/ryrenderstateemit", local_state);
    if (!local || !list)
        return;
    if (local->serial == local_state->serial)
        return;
    // Which components differ is decided before any counter is copied: the
    // fade and the word share one.
    bool differs[kComponents];
    for (int i = 0; i < kComponents; ++i) {
        const int counter = kOrder[i].counter;
        differs[i] = local->counters[counter] != local_state->counters[counter];
    }
    // An override's tint would stand in for the fade's: the fade goes again.
    if (differs[kOverride])
        differs[kFade] = true;
    Built* built = nullptr;
    bool pending[sizeof local->counters / sizeof local->counters[0]] = {};
    for (int i = 0; i < kComponents; ++i) {
        if (!differs[i])
            continue;
        // The table component has nothing to write while no table is current;
        // its counter stays behind so that a table set later is written.
        if (i == kTable && (!ryRndrSignedTable || !ryRndrSignedTable->values)) {
            pending[kOrder[i].counter] = true;
            continue;
        }
        if (!built)
            built = BuiltFor(local_state);
        void* block = Block(*built, i, *local_state);
        // Out of frame memory: the rest is not written, so a later draw tries
        // again (what was written is written again then, to the same effect).
        if (!block)
            return;
        if (!RyDListAppend(list, kOrder[i].opcode, 3, RyDListOperand(block)))
            return;
    }
    for (int i = 0; i < kComponents; ++i) {
        const int counter = kOrder[i].counter;
        if (!pending[counter])
            local->counters[counter] = local_state->counters[counter];
    }
    local->serial = local_state->serial;
}

void RyRenderStateEmitReset()
{
    std::memset(gBuilt, 0, sizeof(gBuilt));
    gNextBuilt = 0;
}
