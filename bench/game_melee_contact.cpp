// Melee contact of one attacker against 64 characters in a ring around it,
// beside a plain loop computing the same squared distances and facing dots.
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPredicates.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/MeleeContact.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kVictims = 64;

struct Ring {
    // Every character's type may punch ("can_punch").
    CharacterParams values;
    // Every character's entry points at this type, and the type at values beside it. A Ring must
    // therefore stay where it was built, since moving it would leave those pointers aimed at the
    // old one.
    CharListEntry type;
    std::unique_ptr<CharacterInstance> attacker = std::make_unique<CharacterInstance>();
    std::vector<std::unique_ptr<CharacterInstance>> victims;
    Ring()
    {
        ActionTypes_Install();
        values.flagWords[kFlagWordE] |= 1u << 17;
        type.params = &values;
        attacker->entry = &type;
        gHitSettings.hitsDisabled = 1; // the contact test alone: a landed blow leaves the ring as it was
        attacker->stateFlags = 3;
        attacker->playerIndex = -1;
        attacker->scaledRadius = 1.0f;
        for (int32_t i = 0; i < kVictims; ++i) {
            auto v = std::make_unique<CharacterInstance>();
            // Distances run from 0.5 to 2.45 and start again at victim 40, so the ring mixes hits
            // and misses. With radii of 1.0 and 0.5 the plain loop's reach is 1.5: victim 10 at
            // 1.0 is within it, victim 30 at 2.0 is not.
            const float angle = 6.2831853f * i / kVictims, distance = 0.5f + 0.05f * (i % 40);
            v->position[0] = std::sin(angle) * distance;
            v->position[2] = std::cos(angle) * distance;
            v->stateFlags = 3 | 0x4; // not pushed, so every run sees the same ring
            v->playerIndex = -1;
            v->scaledRadius = 0.5f;
            v->typeBlock.action.id = -1;
            v->entry = &type;
            victims.push_back(std::move(v));
        }
    }
};

void BM_MeleeContactAgainst64(benchmark::State& state)
{
    Ring ring;
    CharacterInstance* a = ring.attacker.get();
    for (auto _ : state) {
        int32_t landed = 0;
        for (auto& v : ring.victims) {
            // The target is changed before each call, so the attacker is always aimed at the very
            // victim being tested.
            a->typeBlock.action.target = v.get();
            landed += Character_MeleeContact(a, v.get(), 0.0f, 0.0f) != nullptr;
        }
        benchmark::DoNotOptimize(landed);
    }
}
BENCHMARK(BM_MeleeContactAgainst64);

void BM_PlainDistanceAndDotAgainst64(benchmark::State& state)
{
    Ring ring;
    const CharacterInstance* a = ring.attacker.get();
    for (auto _ : state) {
        int32_t landed = 0;
        // The factor is a full turn divided by 65536, so a yaw of 16384 faces along +x. The
        // attacker does not turn during a pass, so one sine and cosine serve all victims.
        const float fx = std::sin(a->yaw * 9.5873799e-5f), fz = std::cos(a->yaw * 9.5873799e-5f);
        for (auto& v : ring.victims) {
            const float dx = v->position[0] - a->position[0], dy = v->position[1] - a->position[1],
                        dz = v->position[2] - a->position[2];
            const float reach = a->scaledRadius + v->scaledRadius;
            // Only the sign of the dot matters, so the offset needs no normalising. A victim
            // exactly to the side still counts, while one exactly at reach does not.
            landed += fx * dx + fz * dz >= 0.0f && reach * reach > dx * dx + dy * dy + dz * dz;
        }
        benchmark::DoNotOptimize(landed);
    }
}
BENCHMARK(BM_PlainDistanceAndDotAgainst64);

} // namespace
