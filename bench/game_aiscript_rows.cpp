// Link-time look-up of every game condition and action name through the three
// registered tables, beside a plain strcasecmp scan of the same rows; and a
// frame of 64 creatures evaluating 16 condition uses each, beside reading the
// same fields directly.
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/rystring.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <strings.h>
#include <vector>

namespace {

// Conditions come first and actions after them. The look-ups tell the two apart by index alone, so
// kAIGameConditionRows must equal the number of condition rows before the null name.
std::vector<const char*> AllNames()
{
    std::vector<const char*> names;
    for (const AIConditionEntry* e = AIGame_ConditionTable; e->name; ++e)
        names.push_back(e->name);
    for (const AIScriptCommand* e = AIGame_ActionTable; e->name; ++e)
        names.push_back(e->name);
    return names;
}

void RegisterAll()
{
    // Starts from empty tables, so repeated runs of the benchmark don't pile up registrations.
    AIScript_ResetTables();
    AIScript_RegisterActionTable(gAIDefaultActionTable);
    AIScript_RegisterConditionTable(gAIDefaultConditionTable);
    AIGame_RegisterTables();
}

void BM_LinkLookupThroughTables(benchmark::State& state)
{
    RegisterAll();
    const std::vector<const char*> names = AllNames();
    const size_t conditions = size_t(kAIGameConditionRows);
    for (auto _ : state)
        for (size_t i = 0; i < names.size(); ++i) {
            // Each name is looked up only among its own kind, as the names below the split came
            // from the condition table.
            if (i < conditions)
                benchmark::DoNotOptimize(AIScript_FindCondition(names[i]));
            else
                benchmark::DoNotOptimize(AIScript_FindAction(names[i]));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
    // Leaves no registered tables behind for the benchmarks that follow.
    AIScript_ResetTables();
}
BENCHMARK(BM_LinkLookupThroughTables);

// The floor: one linear case-insensitive scan of the game's own rows.
void BM_LinkLookupStrcasecmpFloor(benchmark::State& state)
{
    const std::vector<const char*> names = AllNames();
    const size_t conditions = size_t(kAIGameConditionRows);
    for (auto _ : state)
        for (size_t i = 0; i < names.size(); ++i) {
            // Cleared for each name, since it also ends the scan at the first match. With distinct
            // names, row n costs n comparisons, so a table of 4 rows takes 1 + 2 + 3 + 4 = 10 for
            // a full pass.
            const void* found = nullptr;
            if (i < conditions) {
                for (const AIConditionEntry* e = AIGame_ConditionTable; e->name && !found; ++e)
                    if (strcasecmp(e->name, names[i]) == 0)
                        found = e;
            } else {
                for (const AIScriptCommand* e = AIGame_ActionTable; e->name && !found; ++e)
                    if (strcasecmp(e->name, names[i]) == 0)
                        found = e;
            }
            benchmark::DoNotOptimize(found);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_LinkLookupStrcasecmpFloor);

constexpr int32_t kCreatures = 64;

struct Frame {
    // Swaps a pool of its own into the character globals, keeping the old values for the
    // destructor.
    Frame()
    {
        keptInstances = gCharacterInstances;
        keptCount = gCharacterCount;
        pool = CharacterPool_Create(nullptr);
        gCharacterInstances = pool->instances;
        for (int32_t i = 0; i < kCreatures; ++i) {
            CharacterInstance* c = CharacterPool_Alloc(pool);
            c->stateFlags = kCharInUse | kCharActive;
            // Values from 0 to 19, so creatures 0, 20, 40 and 60 have none.
            c->hitPoints = int8_t(i % 20);
            c->position[0] = float(i);
            c->position[2] = float(i % 8);
            c->yaw = uint16_t(i * 1000);
            gCharacterCount = c->index + 1;
            characters.push_back(c);
        }
        // A second loop, because each creature points at the next one and that must already exist.
        // The ring closes at 63, whose opponent is creature 0.
        for (int32_t i = 0; i < kCreatures; ++i)
            characters[i]->ai.creature.opponent = &characters[(i + 1) % kCreatures]->ai.creature;
        // Four kinds of use, four times each: a field test, a signed field,
        // a range and an angle between two characters.
        const char* rows[] = {"IsAlive", "HitPoints", "OpponentRangeXZ", "OpponentYAngleDiff"};
        // Cycles through the four names, so the kinds alternate as they are evaluated. A name that
        // isn't in the table adds no use, which is why the item count is taken from uses.size().
        for (int32_t k = 0; k < 16; ++k)
            for (const AIConditionEntry* e = AIGame_ConditionTable; e->name; ++e)
                if (RyStrICmp(e->name, rows[k % 4]) == 0) {
                    uses.push_back(e);
                    break;
                }
    }
    // Frees the pool before putting the saved globals back.
    ~Frame()
    {
        CharacterPool_Destroy(pool);
        gCharacterInstances = keptInstances;
        gCharacterCount = keptCount;
    }
    CharacterInstance* keptInstances;
    int32_t keptCount;
    CharacterPool* pool;
    std::vector<CharacterInstance*> characters;
    std::vector<const AIConditionEntry*> uses;
};

void BM_FrameOfConditionRows(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (CharacterInstance* c : f.characters)
            for (const AIConditionEntry* e : f.uses)
                sum += e->evaluate(nullptr, nullptr, &c->ai.creature, nullptr, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCreatures * int64_t(f.uses.size()));
}
BENCHMARK(BM_FrameOfConditionRows);

// The same answers read from the records directly.
void BM_FrameOfDirectReads(benchmark::State& state)
{
    Frame f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (CharacterInstance* c : f.characters) {
            // The same opponent as in the ring that Frame builds, provided that a creature's index
            // in the pool equals its place in characters.
            const CharacterInstance* o = f.characters[(c->index + 1) % kCreatures];
            // Four rounds of four reads match the 16 uses per creature of the table version;
            // reading each once would make the floor too low.
            for (int32_t k = 0; k < 4; ++k) {
                sum += (c->stateFlags & kCharActive) ? 1.0f : 0.0f;
                sum += float(c->hitPoints);
                const float dx = o->position[0] - c->position[0], dz = o->position[2] - c->position[2];
                // The distance in the ground plane less both radii, so it measures the gap between
                // the characters and can go below zero when they overlap.
                sum += std::sqrt(dx * dx + dz * dz) - c->scaledRadius - o->scaledRadius;
                // The 16-bit wrap gives the shorter way round. For creature 63 with yaw 63,000 and
                // its opponent with yaw 0, the difference wraps to 2,536; plain subtraction would
                // give 63,000.
                sum += float(std::abs(int16_t(uint16_t(o->yaw - c->yaw))));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCreatures * 16);
}
BENCHMARK(BM_FrameOfDirectReads);

} // namespace
