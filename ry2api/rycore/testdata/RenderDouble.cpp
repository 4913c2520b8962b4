#include "ry2api/rycore/testdata/RenderDouble.h"

#include <deque>

namespace ry::test {
namespace {
RenderDoubleLog g_log = {0, 0, 0, 0, 7, nullptr};
std::deque<RyMaterial>& Materials()
{
    static std::deque<RyMaterial> materials;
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

RyMaterial* RyMtlCreate(int count, uint8_t blend, int, int)
{
    RyMaterial* first = nullptr;
    for (int i = 0; i < count; ++i) {
        RyMaterial& m = Materials().emplace_back();
        m = RyMaterial{};
        m.alpha = 127;
        m.blend = blend;
        if (!first) first = &m;
    }
    ++g_log.materialsCreated;
    g_log.lastMaterial = first;
    return first;
}

void RyMtlUpdate(RyMaterial*)
{
    ++g_log.materialsUpdated;
}

int RyTexReadFile(void*, uint32_t fileHandle, int)
{
    ++g_log.texturesRead;
    g_log.lastTextureHandle = fileHandle;
    return g_log.nextTextureId;
}
