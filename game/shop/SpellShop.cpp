#include "game/shop/SpellShop.h"

#include "game/front-end/SpellTable.h"

void SpellShop_BuildLessonIndex() { Spells_BuildOrderIndex(); }
void SpellShop_LoadPerm() { SpellShop_Init(); }
