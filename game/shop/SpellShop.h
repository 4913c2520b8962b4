#pragma once

// The spell shop of the hub screens.
void SpellShop_BuildLessonIndex();
// The current lesson changed: the allowed spells are recomputed and the
// wheels rebuilt.
void SpellShop_Refresh();
// Reads "SpellShop.txt" into the permanent buffer.
void SpellShop_LoadPerm();
