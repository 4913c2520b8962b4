#include "game/shop/SpellShop.h"

#include "game/front-end/SpellTable.h"
#include "game/shop/ShopSales.h"

void SpellShop_BuildLessonIndex() { Spells_BuildOrderIndex(); }
void SpellShop_LoadPerm() { SpellShop_Init(); }

void SpellShop_Refresh()
{
    if (gShopSalesServices.spellsChanged)
        gShopSalesServices.spellsChanged();
}
