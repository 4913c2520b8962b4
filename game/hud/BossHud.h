#pragma once

// The boss hit-point display: the bosses whose hit points the HUD shows and
// its switches.

#include <cstdint>

struct CharacterInstance;

constexpr uint32_t kBossHudAlwaysDraw = 1u << 0;
constexpr uint32_t kBossHudFade = 1u << 1;

struct BossHudDisplay {
    uint32_t flags = 0;
    CharacterInstance* boss1 = nullptr;
    CharacterInstance* boss2 = nullptr;
    uint8_t shown = 0;
};
extern BossHudDisplay gBossHud;

// Shows the hit points of the bosses (either may be null).
void BossHud_Show(BossHudDisplay* display, CharacterInstance* boss1, CharacterInstance* boss2);
