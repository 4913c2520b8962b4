/*
 * Keeps one set of hooks and routes sample memory and the update callback through it, with the
 * engine's global heap as the fallback.
 */
#include "ry2api/rysound3/rysoundlayer.h"

#include "ry2api/rycore/rymemorymanager.h"

RySoundEnvironment* rySoundEnvironment = nullptr;

namespace {

RySoundLayerHooks gHooks;

} // namespace

void RySoundLayerInstall(const RySoundLayerHooks& hooks) { gHooks = hooks; }

const RySoundLayerHooks& RySoundLayerGet() { return gHooks; }

void* RySoundLayerAlloc(uint32_t size)
{
    if (size == 0)
        return nullptr;
    if (gHooks.allocate)
        return gHooks.allocate(nullptr, size);
    return RyMemAlloc(0, size, 16, "SoundLayer");
}

void RySoundLayerFree(void* block)
{
    if (!block)
        return;
    // The release hook is chosen at the time of the free, so both memory hooks must be installed
    // together and stay while their blocks live.
    if (gHooks.release)
        gHooks.release(block);
    else
        RyMemFree(0, block);
}

void RySoundLayerUpdate()
{
    if (gHooks.update)
        gHooks.update();
}
