// The sample arena filled with prowlers, chasing and fighting the walker: the
// level's own spawner makes as many as the character pool holds beside the
// players and the caster, the walker stands among them on their side of the
// wall (its hearts kept full, so the fight goes on), and the character and AI
// passes of the play frame (the characters' pre-step, their update with the
// AI pass, their poses and the AI path controllers) are timed as CPU time on
// the game thread, the median of 300 frames.
// Linked beside the game like the play probe; with no RY_DATA_ROOT it writes
// the set into a temporary folder first. Headless unless told otherwise.
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AISpawners.h"
#include "game/app/GameSteps.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/rystring.h"
#include "sample/SampleArena.h"

#include "bench/BenchSampleLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kFrameBudget = 6000; // frames before giving up
constexpr uint32_t kSettleFrames = 120; // fight frames before the timed ones
constexpr uint32_t kTimedFrames = 300;
// Where the walker is put: north of the wall, in sight of the prowlers' post.
constexpr float kWalkerStand[3] = {0.0f, 0.0f, 3.0f};

uint32_t gFrames = 0, gFightFrames = 0;
bool gFilled = false, gReported = false;
bench::LevelEntry gArena("arena");
int gCreatures = 0;
// What the timed frames saw of the fight: the blows the walker took, and the
// most creatures within reach of it in one frame.
int gBlows = 0, gMostNear = 0;
std::vector<double> gPassCpu;
double gPassFrom = -1.0;

// The play frame's steps as they run: the character and AI passes lie from
// the characters' pre-step to the step after the AI path controllers.
bool ObserveStep(const char* name)
{
    if (!gFilled || gFightFrames <= kSettleFrames || gPassCpu.size() >= kTimedFrames)
        return true;
    if (std::strcmp(name, "Characters_PreStep") == 0) {
        gPassFrom = bench::ThreadCpuSeconds();
    } else if (gPassFrom >= 0.0 && std::strcmp(name, "CharActions_RoutinesStep") == 0) {
        gPassCpu.push_back(bench::ThreadCpuSeconds() - gPassFrom);
        gPassFrom = -1.0;
    }
    return true;
}

int CountCreatures()
{
    int n = 0;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & kCharInUse) && c.playerIndex < 0)
            ++n;
    }
    return n;
}

// Creatures within the distance of the character.
int CountNear(const CharacterInstance* to, float distance)
{
    int n = 0;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        const float dx = c.position[0] - to->position[0], dz = c.position[2] - to->position[2];
        if ((c.stateFlags & kCharInUse) && c.playerIndex < 0 && dx * dx + dz * dz < distance * distance)
            ++n;
    }
    return n;
}

// The prowlers' spawner asked for more than the pool holds, the others for
// none, and the level's spawners run again; then every count as it was.
void Fill()
{
    AISystem* system = gLevelAISystem;
    AILevelData* data = system ? system->levelData : nullptr;
    const int32_t n = data ? AILevelData_GetCreatureCount(data) : 0;
    std::vector<uint8_t> kept;
    for (int32_t k = 0; k < n; ++k) {
        AIConvexCreature* a = AILevelData_GetCreature(data, k);
        kept.push_back(a ? a->creatureCount : 0);
        if (a)
            a->creatureCount = RyStrICmp(a->scriptName, sample::kArenaProwlerScript) == 0 ? kCharacterPoolSize : 0;
    }
    AISpawners_CreateCharacters(system);
    AISpawners_Activate(system);
    for (int32_t k = 0; k < n; ++k)
        if (AIConvexCreature* a = AILevelData_GetCreature(data, k))
            a->creatureCount = kept[size_t(k)];
    if (CharacterInstance* walker = PlayerSlots[0])
        Character_Teleport(walker, kWalkerStand);
    gCreatures = CountCreatures();
}

void Report()
{
    static std::vector<double> samples = gPassCpu;
    bench::RegisterFrames("ArenaFight_CharacterAndAIPasses_GameThreadCpu", samples,
                          {{"creatures", double(gCreatures)},
                           {"blows_on_walker", double(gBlows)},
                           {"most_near_walker", double(gMostNear)}});
    bench::RunRegistered("bench_arena_fight");
}

void Frame()
{
    if (gReported)
        return;
    ++gFrames;
    gArena.Step();
    if (!gFilled && gArena.Playing() && PlayerSlots[0]->onGround) {
        Fill();
        gFilled = true;
    }
    if (gFilled) {
        ++gFightFrames;
        if (CharacterInstance* walker = PlayerSlots[0]) {
            if (gFightFrames > kSettleFrames && gPassCpu.size() < kTimedFrames) {
                gBlows += walker->maxHitPoints - walker->hitPoints;
                gMostNear = std::max(gMostNear, CountNear(walker, 1.5f));
            }
            walker->hitPoints = int8_t(walker->maxHitPoints);
        }
    }
    const bool timed = gPassCpu.size() >= kTimedFrames;
    if (timed || gFrames >= kFrameBudget) {
        gReported = true;
        bench::EndRun(timed, Report,
                      "bench_arena_fight: the arena fight was not timed within " + std::to_string(kFrameBudget) +
                          " frames (" + (gFilled ? "filled" : gArena.Stage()) + ")");
    }
}

struct Install {
    Install()
    {
        bench::StartSampleApp("bench_arena_fight", Frame);
        gGameStepObserver = ObserveStep;
    }
} gInstall;

} // namespace
