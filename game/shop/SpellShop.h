#pragma once

// The spell shop of the hub screens.
void SpellShop_BuildLessonIndex();
// Reads "SpellShop.txt" into the permanent buffer.
void SpellShop_LoadPerm();
