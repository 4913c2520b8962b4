/*
 * Turns a class number or a script's class name into a brawler class, and writes the class and its
 * block mask to the character together, so that the two fields stay in step.
 */
#include "game/characters/BrawlerClasses.h"

#include "game/characters/CharacterInstance.h"
#include "ry2api/rycore/rystring.h"

uint16_t BrawlerClass_BlockMask(int32_t brawlerClass)
{
    switch (brawlerClass) {
    case 2: return 0x100;
    case 3: return 0x7BD;
    case 4: return 0x2E0;
    default: return 0;
    }
}

int32_t BrawlerClass_ByName(const char* name)
{
    static const char* const kNames[] = {"standard", "advanced", "super", "sniper"};
    // A null name fails the loop test before the first compare, so it gives 0.
    for (int32_t i = 0; name && i < 4; ++i)
        if (RyStrICmp(name, kNames[i]) == 0)
            return i + 1;
    return 0;
}

void Character_SetBrawlerClass(CharacterInstance* c, int32_t brawlerClass)
{
    if (!c)
        return;
    if (brawlerClass < 0 || brawlerClass > 4)
        brawlerClass = 0;
    c->brawlerClass = uint8_t(brawlerClass);
    c->blockMask = BrawlerClass_BlockMask(brawlerClass);
}
