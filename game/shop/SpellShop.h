#pragma once

// The spell shop of the hub screens.
void SpellShop_BuildLessonIndex();
