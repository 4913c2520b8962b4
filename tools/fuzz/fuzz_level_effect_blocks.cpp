// The lightning and ripple blocks of a level's configuration text over
// arbitrary bytes, into a small level buffer, then a few storm frames.
#include "game/levels/GameWorld.h"
#include "game/levels/Lightning.h"
#include "game/levels/RippleDefs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static RYMTL* const kMaterial = reinterpret_cast<RYMTL*>(0x40);
    gLightningHooks.makeMaterial = [](uint32_t) { return kMaterial; };
    gLightningHooks.releaseMaterial = [](RYMTL*) {};
    gLightningHooks.findSpecial = [](RyGScene*, RyHSpecial* h, const char* name) {
        h->special = name[0] == 'b' ? reinterpret_cast<RySpecial*>(0x80) : nullptr;
        return h->special ? 1 : 0;
    };
    gLightningHooks.specialValid = [](const RyHSpecial* h) { return h->special ? 1 : 0; };
    gLightningHooks.setVisible = [](const RyHSpecial*, int32_t) {};
    gLightningHooks.findSample = [](const char* name) { return int32_t(name[0]); };
    gLightningHooks.playSample = [](uint32_t) {};
    gLightningHooks.cutsceneFrame = [](WorldInfo*, float* f) {
        *f = 1000.0f;
        return true;
    };
    gLightningHooks.drawRect = [](uint32_t, RYMTL*) {};
    gRippleDefsLoadMaterial = [](const char*, RYMTL** out, uint8_t**, int32_t) { *out = nullptr; };

    std::vector<uint8_t> buffer(4096);
    auto world = std::make_unique<WorldInfo>();
    world->bufferStart = world->bufferCursor = buffer.data();
    world->bufferEnd = buffer.data() + buffer.size();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Lightning_LoadDefinitions(world.get(), text.c_str());
    RippleDefs_Load(world.get(), text.c_str());
    if (world->bufferCursor > world->bufferEnd || world->rippleDefCount > kRippleDefsMax)
        __builtin_trap();
    if (LightningStorm* s = world->lightning) {
        if (s->specialCount > kLightningSpecials || s->soundCount > kLightningSounds ||
            s->cutsceneStrikeCount > kLightningCutsceneStrikes)
            __builtin_trap();
        for (int32_t i = 0; i < 400; ++i) {
            Lightning_Update(s, 1.0f / 30.0f);
            Lightning_DrawFlash(s);
        }
        Lightning_Reset(s);
        Lightning_Release(s);
    }
    for (int32_t i = 0; i < world->rippleDefCount; ++i)
        if (world->rippleDefs[i].textureName[15] != 0)
            __builtin_trap();
    RippleDefs_Release(world.get());
    return 0;
}
