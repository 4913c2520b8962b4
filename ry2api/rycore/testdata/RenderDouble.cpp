/*
 * Replaces material creation and texture reading with functions that count their calls and keep
 * the last result in one shared log. Tests reset it first, then read it after running the code
 * under test.
 */
#include "ry2api/rycore/testdata/RenderDouble.h"

#include "ry2api/ry3d/rymaterial.h"

#include <deque>

// The render core's shader level, which start-up sets.
int32_t ryShaderLevel = 1;

namespace ry::test {
namespace {
RenderDoubleLog g_log = {0, 0, 0, 0, 7, nullptr};
// A deque keeps earlier elements in place as it grows at the end, so returned pointers stay valid
// until the reset.
std::deque<RYMTL>& Materials()
{
    static std::deque<RYMTL> materials;
    return materials;
}
} // namespace

RenderDoubleLog& RenderDouble()
{
    return g_log;
}

void RenderDoubleReset()
{
    g_log = {0, 0, 0, 0, 7, nullptr};
    Materials().clear();
}

} // namespace ry::test

using namespace ry::test;

RYMTL* RyMtlCreate(int32_t count, uint8_t layer, int32_t, uint16_t order)
{
    RYMTL* last = nullptr;
    for (int i = 0; i < count; ++i) {
        RYMTL& m = Materials().emplace_back();
        m = RYMTL{};
        m.stateA = RY_MTL_A_INUSE;
        m.stateB = 127;
        m.layer = layer;
        m.order = order;
        last = &m;
    }
    // Counts calls, not materials: a count of 3 adds one here, and a count of 0 still adds one but
    // returns null.
    ++g_log.materialsCreated;
    g_log.lastMaterial = last;
    return last;
}

void RyMtlUpdate(RYMTL*)
{
    ++g_log.materialsUpdated;
}

int RyTexReadFile(void*, uint32_t fileHandle, int)
{
    ++g_log.texturesRead;
    g_log.lastTextureHandle = fileHandle;
    return g_log.nextTextureId;
}
