#pragma once

// The hero's portrait on the panel: the forest levels show it with red
// sparkles beside a border, and the sports camp before its first wave. The
// hero is the first player-slot character whose name holds "dovan"; it is
// shown in HUD slot 2 with the portrait display code, and fades in while
// the panel's screen state is 12.

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;

constexpr int32_t kPortraitScreenState = 12;
constexpr int32_t kPortraitHudSlot = 2;
constexpr float kForestPortraitFadeRate = 0.6f;
constexpr float kCampPortraitFadeRate = 0.3f;
extern const char* const kPortraitSparkle; // "redSparkle_PAN"
extern const char* const kPortraitBorder;  // "dovanBorder1"

// The first player-slot character whose name holds "dovan" (case ignored),
// with a display record only when asked; null when none.
CharacterInstance* HeroPortrait_Find(bool withDisplay);
// The hero with its display record made, its portrait code and HUD slot 2; null when none.
CharacterInstance* HeroPortrait_Assign();
// The fade grows by rate per second (below 1.0) while the panel's screen
// state is 12 and shrinks the same (above 0) otherwise.
void HeroPortrait_Fade(float* fade, float rate);
// The character's icon at the panel's anchor, with its icon scale, faded.
void HeroPortrait_DrawIcon(const CharacterInstance* character, float y, float fade);

struct ForestPortraitState {
    CharacterInstance* character = nullptr;
    float fade = 0.0f;
    int16_t emitter = -1;
    uint8_t restart = 1;
    int32_t sparkle = -1; // the debris type of the sparkles
};
extern ForestPortraitState gForestPortrait;

void ForestPortrait_Start(WorldInfo* world);
// Outside free play: the fade, the sparkles under the panel and the portrait.
void ForestPortrait_DrawHud(WorldInfo* world);
// The sparkles start again on the next drawn frame; the hero's portrait code goes.
void ForestPortrait_ExitA(WorldInfo* world);
void ForestPortrait_ExitB(WorldInfo* world);
