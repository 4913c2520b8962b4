#pragma once

// The brawler classes scripts give characters, and the hit kinds each class blocks.

#include <cstdint>

struct CharacterInstance;

// 0 none, 1 standard, 2 advanced, 3 super, 4 sniper; any other class counts as 0.
void Character_SetBrawlerClass(CharacterInstance* character, int32_t brawlerClass);
// The block mask a class gives: none for 0 and 1, 0x100, 0x7BD, 0x2E0 for 2 to 4.
uint16_t BrawlerClass_BlockMask(int32_t brawlerClass);
// "standard" 1, "advanced" 2, "super" 3, "sniper" 4 (case-insensitive), any other 0.
int32_t BrawlerClass_ByName(const char* name);
