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

// One frame of a page's shared steps: the prompts, the hint of the row under
// the cursor and the direction buttons (0.6 s, then every 0.15 s); answers
// kBuilderPageBack, the row select chose (an unavailable one refused with 71)
// or kBuilderPageNothing. A page id of 0 records no page memory.
constexpr int32_t kBuilderPageNothing = -1;
constexpr int32_t kBuilderPageBack = -2;
int32_t Builder_PageFrame(BuilderEditor* builder, CharacterInstance* character, int32_t playerSlot, int32_t pageId,
                          bool navigationSound, const char* backKey, const char* selectKey);
// Closes the player's menu: no selected piece, roaming, sound 70 (when
// asked), a 2-frame rumble and the camera back over 0.75 s.
void Builder_CloseMenu(BuilderEditor* builder, CharacterInstance* character, int32_t playerSlot, int32_t pageId,
                       bool sound);
// Steps the page cursor over n entries by the direction buttons (0.6 s, then
// every 0.15 s); true when it moved.
bool Builder_PageNavigate(BuilderEditor* builder, CharacterInstance* character, int32_t playerSlot, int32_t count);
