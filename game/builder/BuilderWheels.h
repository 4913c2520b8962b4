#pragma once

// The landscape, palette, base-plate and character-category wheels: the
// brush and surface choices and the way to the palette menus.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;

// Records the page under pageId in the player's history: the cursor and the
// command shown in each wheel column (nothing when the history is full).
void Builder_RecordPageMemory(BuilderEditor* builder, int32_t playerSlot, int32_t pageId);
// The landscape wheel's choice of a row (what select does).
void Builder_LandscapeChoose(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character, int32_t row);
