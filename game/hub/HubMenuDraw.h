#pragma once

// The hub menus' drawing: the episode menu (20), the level and door options
// (21, 23), the builder door (22) and the episode special menu (24), with the
// option lists, the players' icons and the pad prompts they share.

#include <cstdint>

constexpr float kHubMenuIconX = 0.775f, kHubMenuIconY = 0.745f, kHubMenuIconScale = 0.16f;
constexpr float kHubMenuLineScale = 0.7f, kHubMenuLineFactor = 1.7f, kHubMenuLineStep = 0.2f;
constexpr float kHubMenuFadeLimit = 0.5f; // a closing menu is not drawn from this time on
constexpr float kDoorNameY = -0.745f, kDoorNameScale = 0.75f, kDoorBarY = -0.62f;
constexpr float kSpecialListY = 0.125f; // the special menu's list stands higher
// Text ids of the pad prompts.
constexpr int32_t kPromptSelect = 26, kPromptBack = 25, kPromptSelecting = 27;

// The episode special menu's two prompt settings (first and third prompt):
// the other hub menus' "SELECT" and "BACK".
extern uint16_t gEpisodeSpecialPrompts[2];

// The open episode's listed area of an entry (-1 past the end).
int32_t HubMenus_EpisodeArea(int32_t entry);
// The door options' destination level names: the selected level's, or the second destination's (null none).
const char* HubMenus_DoorDestination(bool second);

// One line of an option list: its text and alpha (0..0x80).
struct HubMenuLine {
    const char* text;
    int32_t alpha;
};
// n lines centred on y at scale 0.7, line factor 1.7; the highlighted one
// (-1 none) in the menu's highlight colour; alpha multiplies every line's.
void HubMenus_DrawLines(const HubMenuLine* lines, int32_t n, int32_t highlighted, float alpha, float y = 0.0f);
// Both players' icons of these characters, half alpha for an absent player.
void HubMenus_DrawPlayerIcons(int32_t first, int32_t second, float alpha);
// Each present player's first, third and fifth prompt (the second player's third given apart).
void HubMenus_DrawPrompts(int32_t first, int32_t third, int32_t fifth, int32_t secondPlayerThird);
// The text with its first "%d" or "%i" replaced by the number; the rest kept as it stands.
void HubMenus_FormatNumber(const char* text, int32_t number, char* out, int32_t size);

// The open episode's listed areas.
int32_t EpisodeMenu_EntryCount();
void EpisodeMenu_Draw();
void LevelOptions_Draw(bool door);
void LevelOptions_DrawList(bool highlight, bool door, float alpha);
void BuilderDoor_Draw();
void BuilderDoor_DrawList(bool highlight, float alpha);
void EpisodeSpecial_Draw();
void EpisodeSpecial_DrawList(bool highlight, float alpha);
