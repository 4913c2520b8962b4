#pragma once

// Button tags in hint texts and prompts ("[JUMP]", "[T]", ...) turned into the
// button names of the players' own devices, and the action-button masks the
// game starts from.

#include <cstdint>

// Glyph ids of the framework's button-name builder.
constexpr int32_t kGlyphTriangle = 12;
constexpr int32_t kGlyphCircle = 13;
constexpr int32_t kGlyphCross = 14;
constexpr int32_t kGlyphSquare = 15;
constexpr int32_t kGlyphToggleLeft = 16;
constexpr int32_t kGlyphToggleRight = 18;

// The glyph of a button tag (case-insensitive), -1 for any other text.
int32_t ButtonGlyph_ForTag(const char* tag);
// 1 when the tag names a button and out (size bytes) holds its name on the
// shown players' devices, else 0 with out untouched. who: 0 player 1 only,
// 1 player 2 only, any other value both.
int32_t ButtonGlyph_Substitute(const char* tag, char* out, int32_t size, int32_t who);

// Mask words 2-5, 12, 19 and 20 back to their defaults; menu accept follows
// the language (Circle for language 0, else Cross).
void PadActionMasks_SetDefaults();

