// The lightning and ripple blocks of a level's configuration text over
// arbitrary bytes, into a small level buffer, then a few storm frames.
#include "game/levels/GameWorld.h"
#include "game/levels/Lightning.h"
#include "game/levels/RippleDefs.h"
#include "game/cutscenes/LevelCutscene.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Loads the lightning and ripple definitions from the same text into one world, and traps if a
// count, the buffer cursor or a texture name exceeds its limit. A storm, if the text made one, is
// then updated and drawn before being released. The world is reachable through gCurrentWorld for
// the whole run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    gRippleDefsLoadMaterial = [](const char*, RYMTL** out, uint8_t**, int32_t) { *out = nullptr; };

    std::vector<uint8_t> buffer(4096);
    auto world = std::make_unique<WorldInfo>();
    world->bufferStart = world->bufferCursor = buffer.data();
    world->bufferEnd = buffer.data() + buffer.size();
    // A cutscene of the world plays far on, so every cutscene strike is due.
    SceneAnimInstance player{};
    player.state = kSceneAnimAnimating;
    player.time = 1000.0f;
    LevelCutscene cutscene;
    cutscene.instance = &player;
    LevelCutscene* cutscenes[1] = {&cutscene};
    LevelCutsceneSet set;
    set.objects = cutscenes;
    set.count = 1;
    world->cutscenes = &set;
    gCurrentWorld = world.get();
    // The copy adds a closing zero; as both loaders take a C string, an earlier zero byte in the
    // input ends the text there.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Lightning_LoadDefinitions(world.get(), text.c_str());
    RippleDefs_Load(world.get(), text.c_str());
    if (world->bufferCursor > world->bufferEnd || world->rippleDefCount > kRippleDefsMax)
        __builtin_trap();
    if (LightningStorm* s = world->lightning) {
        if (s->specialCount > kLightningSpecials || s->soundCount > kLightningSounds ||
            s->cutsceneStrikeCount > kLightningCutsceneStrikes)
            __builtin_trap();
        // 400 steps of 1/30 second cover about 13.3 seconds of storm time.
        for (int32_t i = 0; i < 400; ++i) {
            Lightning_Update(s, 1.0f / 30.0f);
            Lightning_DrawFlash(s);
        }
        Lightning_Reset(s);
        Lightning_Release(s);
    }
    // Byte 15 must be zero, so a texture name has at most 15 characters before it.
    for (int32_t i = 0; i < world->rippleDefCount; ++i)
        if (world->rippleDefs[i].textureName[15] != 0)
            __builtin_trap();
    RippleDefs_Release(world.get());
    // The global is cleared before the world is destroyed on return, so it never dangles.
    gCurrentWorld = nullptr;
    return 0;
}
