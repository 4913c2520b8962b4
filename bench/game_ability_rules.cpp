// Abilities_ApplyYearRules over a 700-entry character list, beside a plain
// pass that writes the same 700 masks.
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/characters/AbilityRules.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr int kCharacters = 700;

struct AbilityScene {
    std::vector<CharListEntry> entries;
    std::vector<CharacterParams> params;
    WorldInfo world;
    // Entries hold raw pointers into params, and gCharList points into entries, so neither vector
    // may be resized once this has run.
    AbilityScene() : entries(kCharacters), params(kCharacters)
    {
        for (int i = 0; i < kCharacters; ++i) {
            CharacterParams& p = params[i];
            // The multiplication wraps in 32 bits, which is defined for unsigned values, so the
            // records get widely differing masks.
            p.abilities[0] = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
            p.abilities[1] = 0x85EBCA6Bu * static_cast<uint32_t>(i + 7);
            p.ruleFlags = (i % 5 == 0) ? kRuleEverySpellGroup : 0;
            // The modulo keeps the link in range: record 699 is a multiple of 3 and links to 700 %
            // 700 = 0. Records without a link carry -1.
            p.linkedCharacter = (i % 3 == 0) ? static_cast<int16_t>((i + 1) % kCharacters) : -1;
            p.role = static_cast<uint8_t>(i % 7);
            entries[i].params = &p;
            entries[i].id = static_cast<uint16_t>(i);
            entries[i].listFlags = (i % 11 == 0) ? kListNoAbilityRules : 0;
        }
        gCharList = entries.data();
        gCharListCount = kCharacters;
        // Roles above run from 0 to 6, so 4 occurs in 100 of the records and 9 in none.
        gAbilityRoles.hero = 4;
        gAbilityRoles.groundskeeper = 9;
    }
};

void BM_ApplyYearRules(benchmark::State& state)
{
    // Static, because gCharList still points into the scene after the function returns.
    static AbilityScene scene;
    for (auto _ : state) {
        Abilities_ApplyYearRules(&scene.world);
        benchmark::DoNotOptimize(scene.params[kCharacters - 1].abilities[0]);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_ApplyYearRules);

void BM_PlainMaskPass(benchmark::State& state)
{
    static AbilityScene scene;
    for (auto _ : state) {
        for (CharListEntry& e : scene.entries) {
            uint64_t m = uint64_t{e.params->abilities[1]} << 32 | e.params->abilities[0];
            // Clears bits 20, 21 and 32 and sets bit 23. Bit 32 is bit 0 of abilities[1], hence
            // the joined 64-bit word.
            m = (m & ~uint64_t{0x100300000}) | 0x800000;
            e.params->abilities[0] = static_cast<uint32_t>(m);
            e.params->abilities[1] = static_cast<uint32_t>(m >> 32);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_PlainMaskPass);

} // namespace
