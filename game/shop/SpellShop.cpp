#include "game/shop/SpellShop.h"

#include "game/front-end/SpellTable.h"
#include "game/shop/ShopSales.h"

void SpellShop_BuildLessonIndex() { Spells_BuildOrderIndex(); }
void SpellShop_LoadPerm() { SpellShop_Init(); }

// No Part gives the spell recompute or the wheel rebuild: the wheels show
// the spells when they next open.
void SpellShop_Refresh() {}
