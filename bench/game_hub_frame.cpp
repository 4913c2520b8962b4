// The hub's HUD frame, CPU time per frame: the title, the episode door's
// counters over every episode, and a level door's info panel, drawn through
// the real printer (no font is loaded: it stops at each line's start) over a
// hub of twelve areas in three episodes, some of them played.
#include "game/hub/HubHud.h"
#include "game/hud/GamePanel.h"
#include "game/hud/Panel.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/progress/ProgressCounters.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kAreas = 12, kEpisodes = 3;
std::vector<std::vector<uint8_t>> gEntries;

const AreaSaveSource kSaves = {
    [](int32_t area) -> const uint8_t* {
        return area >= 0 && area < int32_t(gEntries.size()) ? gEntries[size_t(area)].data() : nullptr;
    },
    [](int32_t area) { return 30.0f + float(area); }};
const float kLayout[6] = {-0.4f, 0.0f, 0.4f, 99.99f, 99.99f, 99.99f};

// The hub's tables and the counting drawers, put back as they were afterwards.
struct Hub {
    AreaRecord areas[kAreas];
    EpisodeRecord episodes[kEpisodes];
    HubHudSources savedSources = gHubHudSources;
    HubState savedHub = gHub;
    GameRewards savedRewards = gGameRewards;
    AreaRecord* savedAreas = gAreas;
    int32_t savedAreaCount = gAreaCount;
    EpisodeRecord* savedEpisodes = gEpisodes;
    int32_t savedEpisodeCount = gEpisodeCount;

    Hub()
    {
        static const char* const kNames[kAreas] = {"Yard", "Arena", "Hall",  "Cellar", "Tower", "Garden",
                                                  "Bridge", "Mill", "Quarry", "Harbour", "Forge", "Attic"};
        gEntries.assign(kAreas, std::vector<uint8_t>(20, 0));
        for (int32_t i = 0; i < kAreas; ++i) {
            areas[i].nameText = kNames[i];
            areas[i].index = uint8_t(i);
            areas[i].flags = i % 3 == 0 ? (1u << 31) : 0; // every third area has a rescue
            if (i % 2 == 0) {
                // Played: its story done, a rescue and some collectables.
                gEntries[size_t(i)][4] = 1;
                gEntries[size_t(i)][7] = uint8_t(i % 10);
                const uint32_t flags = 0x200000u | (i % 4 == 0 ? 0x1000u : 0u);
                std::memcpy(&gEntries[size_t(i)][8], &flags, sizeof flags);
            }
        }
        for (int32_t e = 0; e < kEpisodes; ++e) {
            episodes[e].nameText = kNames[e * 4];
            episodes[e].descriptionText = kNames[e * 4 + 1];
            episodes[e].index = uint8_t(e);
            episodes[e].areaCount = 4;
            for (int32_t a = 0; a < 4; ++a)
                episodes[e].areas[a] = int16_t(e * 4 + a);
        }
        gAreas = areas;
        gAreaCount = kAreas;
        gEpisodes = episodes;
        gEpisodeCount = kEpisodes;
        AreaSaves_SetSource(&kSaves);
        gHubHudSources = HubHudSources{};
        // The icons and bars draw the current world's loaded things through the engine; none are loaded here.
        gGameRewards.goldBrickCap = 40;
        gGameRewards.goldBricks = 12;
        gHub = HubState{};
        gHub.counterLayout = kLayout;
        gHub.titleTimer = 4.0f; // the hub's title fully shown
    }
    ~Hub()
    {
        AreaSaves_SetSource(nullptr);
        gHubHudSources = savedSources;
        gHub = savedHub;
        gGameRewards = savedRewards;
        gAreas = savedAreas;
        gAreaCount = savedAreaCount;
        gEpisodes = savedEpisodes;
        gEpisodeCount = savedEpisodeCount;
    }
};

void Run(benchmark::State& state, int32_t episode, int32_t area)
{
    Hub hub;
    gHub.focus[kHubFocusEpisode] = {episode, episode >= 0 ? 1.0f : 0.0f};
    gHub.focus[kHubFocusArea] = {area, area >= 0 ? 1.0f : 0.0f};
    for (auto _ : state)
        HubHud_Draw(nullptr);
}

// In front of the door that sums every episode.
void BM_HubHudAllEpisodesDoor(benchmark::State& state) { Run(state, kHubEpisodeAll, -1); }
// In front of a played level's door: its info panel.
void BM_HubHudLevelDoorPanel(benchmark::State& state) { Run(state, -1, 0); }
// Both at once: an episode's counters and a level door's panel.
void BM_HubHudEpisodeAndLevelDoor(benchmark::State& state) { Run(state, 1, 4); }

BENCHMARK(BM_HubHudAllEpisodesDoor);
BENCHMARK(BM_HubHudLevelDoorPanel);
BENCHMARK(BM_HubHudEpisodeAndLevelDoor);

} // namespace
