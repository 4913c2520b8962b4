#pragma once

// The game's permanent characters (end-marked; null none), loaded with their
// dependents, models and icon scenes into the permanent context.

struct CharIdItem;

extern const CharIdItem* gCharPermList;
void Characters_LoadPerm();
