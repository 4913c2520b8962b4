/*
 * Tests how deep the water is at a character and answers with rumble, sound and a splash effect to
 * match. One depth result picks the rumble strength, the sound pair and the default effect, so the
 * three agree. The centre variant feeds the character's own centre through the same path, with
 * sound on.
 */
#include "game/characters/CharacterSplash.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"

namespace {
constexpr int32_t kSoundDeepSplash = 100;    // 101 the left side
constexpr int32_t kSoundShallowSplash = 102; // 103 the left side
constexpr int32_t kSplashRumblePattern = 2;
} // namespace

int32_t Character_WaterIsDeep(const CharacterInstance* c)
{
    if (!c)
        return 0;
    const float depth = c->waterHeight - c->groundHeight;
    // For a body height of 1.8 the limit is 1.2. Ground height above the water gives a negative
    // depth, which also counts as deep.
    return depth < 0.0f || depth >= c->bodyHeight * (2.0f / 3.0f) ? 1 : 0;
}

int32_t Character_WaterSplash(CharacterInstance* c, const float* position, int32_t side, int32_t effect,
                              int32_t withSound)
{
    if (!c || !position)
        return 0;
    const bool deep = Character_WaterIsDeep(c) != 0;
    if (withSound) {
        Character_RumblePattern(c, deep ? 0.3f : 0.1f, kSplashRumblePattern);
        GameSfx_Play((deep ? kSoundDeepSplash : kSoundShallowSplash) + (side ? 1 : 0), c->centre, 0xFFFFFFFFu);
    }
    // Rumble and sound have already started here, so an out-of-range effect loses just the visual;
    // -1 passes because depth chooses its slot below.
    if (effect < -1 || effect >= kEffectSlots)
        return 0;
    const EffectRef ref = gEffectSlots[effect == -1 ? (deep ? kEffectSlotSplashDeep : kEffectSlotSplashShallow) : effect];
    // Effect_SpawnRef spawns only while a world is loaded.
    return Effect_SpawnRefXYZ(ref, position[0], c->waterHeight, position[2], 0) ? 1 : 0;
}

void Character_WaterSplashAtCentre(CharacterInstance* c, int32_t side, int32_t effect)
{
    if (c)
        Character_WaterSplash(c, c->centre, side, effect, 1);
}
