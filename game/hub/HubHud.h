#pragma once

// The hub's HUD: what the top of the screen says about the episode door,
// area door, purchase area or brick display the players look at, and the
// panel routines the hub menus and the level-select map share with it.

#include <cstdint>

struct WorldInfo;
struct AreaRecord;

constexpr float kHubTitleLineY = -0.745f;
constexpr float kHubDetailLineY = -0.595f;
constexpr float kHubHeadingY = -0.67f; // between the two lines
constexpr float kHubNameScale = 0.6f;
constexpr float kHubSmallNameScale = 0.5f;
constexpr int32_t kHubEpisodeAll = 100;
constexpr int32_t kHubEpisodeLoose = 102; // the areas of no episode
constexpr int32_t kHubFountainDisplay = 999;
constexpr float kHubTitleFrom = 2.0f, kHubTitleUntil = 8.0f, kHubTitleFade = 0.5f;

// An episode's collection counts, optionally of one of its areas.
struct HubEpisodeStats {
    uint32_t rescued = 0, rescues = 0;              // peril rescue slots
    uint32_t storyRescued = 0, freePlayRescued = 0; // per mode, of perilAreas each
    uint32_t perilAreas = 0;
    uint32_t specialFound = 0, specials = 0;
    uint32_t secondFound = 0, seconds = 0;
    uint32_t collectablesFound = 0, collectables = 0; // ten per story area
    uint32_t completionFound = 0, completion = 0;
    uint32_t storyCompleted = 0;
    uint32_t storyAreas = 0;
};
// Over the episode of that index (area -1: all its areas); zero counts for
// an index outside the table.
void HubStats_Compute(int32_t episodeIndex, int32_t areaIndex, HubEpisodeStats* out);

// What the panels read beyond the hub's own state (null: the neutral
// answer: off, 0, none, nothing drawn).
struct HubHudSources {
    // Game settings.
    bool (*rescuesPerMode)();
    bool (*bonusAreasCount)();
    bool (*episodeChallengesCount)();
    // Progress: the token count of a set (0 for areas of flag 0x4000, 1 for 0x8000).
    uint32_t (*tokenCount)(int32_t set);
    // The text the game keeps for the loose-areas summary.
    const char* (*looseAreasText)();
    // The brick count of the build-it behind a brick display (999: the fountain's).
    int32_t (*buildItBricks)(int32_t display);
};
extern HubHudSources gHubHudSources;
// An episode's entry of the save data's best results (index past them or no save data: 0, not done).
float Hub_EpisodeBestTime(int32_t episodeIndex);
uint64_t Hub_EpisodeHighScore(int32_t episodeIndex);
bool Hub_EpisodeChallengeDone(int32_t episodeIndex);
HubHudSources HubHudSources_Defaults();
// The in-game panel's ten-segment bar, value of total, at a screen point.
void Hub_DrawBar(float x, float y, uint64_t value, uint64_t total, float scale, float alpha);
// Set when the map's area panel lists a character neither bought nor unlocked.
extern uint8_t gHubLockedCharacterShown;

// The display option's widescreen setting.
bool Hub_Widescreen();
// The widescreen factor of a display mode (0-3) and aspect ratio.
float Hub_DisplayFactor(int32_t mode, float aspect);

// Counts the hub-title timer up while it runs; it stops after the title.
void Hub_StartTitle();
void Hub_TitleStep(float dt);

void HubHud_Draw(WorldInfo* world);
void HubPanel_DrawAreaOffer(int32_t area, float fade);
void HubPanel_DrawTokenArea(int32_t area, float fade);
void HubPanel_DrawAreaSummary(float fade, int32_t area);
void HubPanel_DrawEpisodeRecords(int32_t area, int32_t episode, int32_t mode, float fade);
void HubPanel_DrawBonusArea(const AreaRecord* area, float fade);
void HubPanel_DrawAreaInfo(WorldInfo* world, int32_t area, float fade);
// Clears the show timers of the game panel's first four counters.
void Hub_HidePanelCounters();
// Sets the show timers of the game panel's first count counters (the stud
// counter first).
void Hub_ShowPanelCounters(float seconds, int32_t count);
