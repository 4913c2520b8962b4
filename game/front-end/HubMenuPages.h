#pragma once

// The hub's menus as pages of the game's menu table: the episode menu (20),
// the level options (21), the builder door (22), the door options (23), the
// episode special menu (24) and the character selection (25), each frame
// reading both players' pads.

#include <cstdint>

struct MenuRegistration;
struct RyPadRecord;
struct HubMenuPad;

// Player 0 or 1's pad record, the pad of the character in the player's slot; null when the player
// is not present.
const RyPadRecord* HubMenuPages_PlayerPad(int32_t player);

// Both players' menu buttons this frame: accept, back, up and down as newly pressed.
void HubMenuPages_ReadPads(HubMenuPad pads[2]);
// Player 0 or 1's directions through the menu pad reader (repeat after 0.5 s,
// then every 0.1 s): bits 1 up, 2 down, 4 left, 8 right.
uint32_t HubMenuPages_ReadDirections(int32_t player);
constexpr float kCharSelectRepeatDelay = 0.5f, kCharSelectRepeatRate = 0.1f;
const MenuRegistration* HubMenuPages_Rows(int32_t* count);
