#include "game/shop/SpellShop.h"

#include "platform/foundation/system/Pending.h"

void SpellShop_BuildLessonIndex() { PENDING("SpellShop_BuildLessonIndex"); }
void SpellShop_LoadPerm() { PENDING("SpellShop_LoadPerm"); }
