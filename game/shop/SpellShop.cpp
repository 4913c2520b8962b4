#include "game/shop/SpellShop.h"

#include "platform/foundation/system/Pending.h"

void SpellShop_BuildLessonIndex() { PENDING("SpellShop_BuildLessonIndex"); }
