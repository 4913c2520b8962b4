/*
 * Builds a world with one listed sample, runs the preload for a quiet level and for an ordinary
 * one, and reads the result from the sound system's needed bits. The globals it replaces are held
 * by the kept object.
 */
#include "game/sound/LevelSfxPreload.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A level's start marks the samples its own sound list and the game's
// always-loaded sound need; the titles and credits levels mark none.
TEST(LevelSfxPreload, TheLevelsListedSamplesAreMarkedNeededAtItsStartOnly)
{
    ry::test::KeptGlobals kept;
    ry::test::SoundScope scope({"sfxnone", "lift_hum", "always", "unlisted"});
    SoundInterface* sound = scope.sound();
    auto needed = [&](const char* name) {
        // The needed bits are packed 16 to a word: handle 35 is bit 3 of word 2, since 35 >> 4 is
        // 2 and 35 & 15 is 3.
        const uint32_t h = sound->samples[scope.Index(name)].Handle();
        return (sound->needed[h >> 4] >> (h & 15)) & 1;
    };
    auto clear = [&] { std::fill(std::begin(sound->needed), std::end(sound->needed), uint16_t(0)); };
    // Game sound 88 is the one each ordinary level preloads, so it is pointed at a sample of this
    // test.
    kept(gGameSfx.samples[88]) = int16_t(scope.Index("always"));
    LevelRecord level{}, titles{}, credits{};
    kept(gTitlesLevel) = &titles;
    kept(gCreditsLevel) = &credits;
    auto world = std::make_unique<WorldInfo>();
    LevelSfxList_Clear(&world->levelSfx);
    LevelSfxList_Add(&world->levelSfx, nullptr, nullptr, scope.Index("lift_hum"));

    for (LevelRecord* quiet : {&titles, &credits}) {
        // Clearing before each run keeps marks from an earlier one out of the result.
        clear();
        world->level = quiet;
        LevelSfx_Preload(world.get());
        // The sum is 0 only when neither sample is marked.
        EXPECT_EQ(needed("lift_hum") + needed("always"), 0u);
    }
    clear();
    world->level = &level;
    LevelSfx_Preload(world.get());
    EXPECT_EQ(needed("lift_hum"), 1u) << "the level's own list";
    EXPECT_EQ(needed("always"), 1u);
    EXPECT_EQ(needed("unlisted"), 0u);
}

} // namespace
