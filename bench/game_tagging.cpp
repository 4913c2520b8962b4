// The tag update of eight player slots in the whole-list mode, every player
// pressing the tag button each frame, over 64 candidate characters of a type
// that refuses the tag (so no control moves and every frame is alike), beside
// a plain loop computing the same squared distances and facing tests.
#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {
constexpr int kSlots = 8;
constexpr int kCandidates = 64;

// Installs its own characters, player slots and tag settings in the game's globals for as long as
// it lives. The saved members are initialised before the constructor body runs, so they hold the
// values from before the change.
struct Level {
    // The slots' characters come first, then the candidates. PlayerSlots and gCharacterInstances
    // point into this vector, so it must not be resized.
    std::vector<CharacterInstance> pool = std::vector<CharacterInstance>(kSlots + kCandidates);
    std::vector<GamePadState> pads = std::vector<GamePadState>(kSlots);
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedCount = gCharacterCount;
    TagServices savedTag = gTagServices;
    TagSettings savedSettings = gTagSettings;
    Level()
    {
        for (size_t i = 0; i < pool.size(); ++i) {
            CharacterInstance& c = pool[i];
            c.index = uint8_t(i);
            c.stateFlags = kCharStateMask;
            c.typeBlock.action.id = -1;
            c.playerIndex = -1;
            // Lays the 72 characters out in rows of nine, 0.4 apart: number 40 has column 4 and
            // row 4 and stands at the origin.
            c.position[0] = float(i % 9) * 0.4f - 1.6f;
            c.position[2] = float(i / 9) * 0.4f - 1.6f;
            // 8,191 is one less than an eighth of the 65,536 units in a turn, so neighbours face
            // different ways; the cast wraps, and number 9 gets 73,719 - 65,536 = 8,183.
            c.yaw = uint16_t(i * 8191u);
        }
        for (int s = 0; s < kSlots; ++s) {
            CharacterInstance& c = pool[size_t(s)];
            c.playerIndex = int8_t(s);
            c.stateFlags |= kCharPlayerControlled;
            c.typeBlock.control = &pads[size_t(s)];
            // The button request and the pad belong to the slot's character; candidates get
            // neither.
            pads[size_t(s)].requested = kTagButton;
            PlayerSlots[s] = &c;
        }
        gCharacterInstances = pool.data();
        gCharacterCount = int32_t(pool.size());
        gTagServices = TagServices{};
        Tag_Configure(3, 1.75f, 0x10);
        Game_FrameTime = 1.0f / 60.0f;
    }
    // Takes the globals off the pool before the vectors are freed. The player slots are set to
    // null, while the other saved globals get their old values back.
    ~Level()
    {
        for (CharacterInstance*& s : PlayerSlots)
            s = nullptr;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        gTagServices = savedTag;
        gTagSettings = savedSettings;
    }
};

void BM_UpdateTaggingEightSlots(benchmark::State& state)
{
    Level level;
    for (auto _ : state) {
        for (int s = 0; s < kSlots; ++s)
            Character_UpdateTagging(PlayerSlots[s]);
        benchmark::DoNotOptimize(level.pool.data());
    }
    state.SetItemsProcessed(state.iterations() * kSlots);
}
BENCHMARK(BM_UpdateTaggingEightSlots);

// For each slot, finds the nearest character in front within range, using squared distances so
// that no square root is needed.
void BM_PlainSquaredDistanceScan(benchmark::State& state)
{
    Level level;
    for (auto _ : state) {
        int found = 0;
        for (int s = 0; s < kSlots; ++s) {
            const CharacterInstance& c = level.pool[size_t(s)];
            // Turns the 16-bit yaw into radians: 16,384 becomes a quarter turn, which gives the
            // facing (1, 0) in x and z.
            const float a = float(c.yaw) * (6.28318530718f / 65536.0f);
            const float fx = std::sin(a), fz = std::cos(a);
            // The same 1.75 range that the level passes to Tag_Configure, squared to 3.0625.
            float best = 1.75f * 1.75f;
            for (const CharacterInstance& t : level.pool) {
                if (&t == &c)
                    continue;
                const float dx = c.position[0] - t.position[0], dy = c.position[1] - t.position[1],
                            dz = c.position[2] - t.position[2];
                const float d = dx * dx + dy * dy + dz * dz;
                // dx and dz run from the other character to this one, so a negative product means
                // the other is ahead: facing +x with the other one unit further along x gives -1.
                if (dx * fx + dz * fz < 0.0f && d < best) {
                    // Lowering best narrows the search for the rest of the pool, so found counts
                    // improvements, not all characters in range.
                    best = d;
                    ++found;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kSlots);
}
BENCHMARK(BM_PlainSquaredDistanceScan);

} // namespace
