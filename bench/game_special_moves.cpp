// Choosing special moves: a table of 127 moves searched for 64 attacker and
// victim pairs a frame, beside a plain walk that only tests the two
// character-id sets of every move.
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kPairs = 64;

// Owns the data that the global move table points at while a benchmark runs. It also holds
// pointers into itself (record to definition, definition to anims), so it must be neither copied
// nor moved.
struct MoveWorld {
    std::vector<SpecialMove> moves = std::vector<SpecialMove>(kSpecialMoveMax);
    std::vector<std::unique_ptr<CharacterInstance>> attackers, victims;
    // One definition for every character, holding the moves' two animations.
    CharDefinition definition;
    CharRecord record;
    CharAnimEntry anims[2];
    MoveWorld()
    {
        // Both arrays are indexed by action number, so 12 places cover actions 0 to 11. The loop
        // below maps action 10 to entry 0 and action 11 to entry 1; the others keep 0xFFFF and a
        // count of 0.
        definition.firstEntry.assign(12, 0xFFFF);
        definition.variantCount.assign(12, 0);
        for (int32_t i = 0; i < 2; ++i) {
            anims[i].actionNumber = uint16_t(10 + i);
            anims[i].framesPerSecond = 30;
            anims[i].exitFrame = 61;
            anims[i].loaded = 1;
            definition.firstEntry[size_t(10 + i)] = uint16_t(i);
            definition.variantCount[size_t(10 + i)] = 1;
            definition.entryTable.push_back(&anims[i]);
        }
        record.definition = &definition;
        // Each move takes a band of attacker types and of victim types; a few take everyone.
        for (int32_t i = 0; i < kSpecialMoveMax; ++i) {
            SpecialMove& m = moves[size_t(i)];
            m.attackerAction = 10;
            m.victimAction = 11;
            // Each band starts 5 ids after the last and wraps at 600: move 126 starts at 630 % 600
            // = 30 and takes attackers 30 to 69. No start passes 595, so attacker ids end at 634
            // and victim ids at 654.
            for (int32_t id = (i * 5) % 600; id < (i * 5) % 600 + 40; ++id)
                m.attackers.Set(id, true);
            for (int32_t id = (i * 7) % 600; id < (i * 7) % 600 + 60; ++id)
                m.victims.Set(id, true);
            // Cycles through 50 to 100: move 50 gets 100 and move 51 starts again at 50.
            m.percentChance = static_cast<uint8_t>(50 + i % 51);
        }
        for (int32_t p = 0; p < kPairs; ++p) {
            attackers.push_back(std::make_unique<CharacterInstance>());
            victims.push_back(std::make_unique<CharacterInstance>());
            // Spreads the pairs over 640 types: pair 20 gets attacker type 740 % 640 = 100 and
            // victim type 1060 % 640 = 420.
            attackers.back()->typeId = static_cast<int16_t>((p * 37) % 640);
            victims.back()->typeId = static_cast<int16_t>((p * 53) % 640);
            attackers.back()->typeBlock.action.id = -1;
            victims.back()->typeBlock.action.id = -1;
            attackers.back()->record = victims.back()->record = &record;
        }
        gSpecialMoves.records = moves.data();
        gSpecialMoves.count = kSpecialMoveMax;
    }
    // Clears the global table before the moves vector it points at is freed.
    ~MoveWorld() { gSpecialMoves = SpecialMoveTable{}; }
};

void BM_SpecialMoveFind(benchmark::State& state)
{
    MoveWorld w;
    // Counts the searches that return 0 or more; handing the total to DoNotOptimize keeps the
    // calls from being removed as unused.
    int64_t found = 0;
    for (auto _ : state)
        for (int32_t p = 0; p < kPairs; ++p)
            found += SpecialMove_Find(w.attackers[size_t(p)].get(), w.victims[size_t(p)].get(), 0, 0, 0) >= 0;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_SpecialMoveFind);

void BM_PlainIdSetScan(benchmark::State& state)
{
    MoveWorld w;
    int64_t found = 0;
    for (auto _ : state)
        for (int32_t p = 0; p < kPairs; ++p) {
            const int16_t a = w.attackers[size_t(p)]->typeId, v = w.victims[size_t(p)]->typeId;
            int32_t n = 0;
            // There is no early exit, so 64 pairs test 127 moves each, 8,128 a round. The victim
            // set is looked at only when the attacker set matches.
            for (const SpecialMove& m : w.moves)
                n += m.attackers.Has(a) && m.victims.Has(v);
            found += n;
        }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_PlainIdSetScan);

} // namespace
