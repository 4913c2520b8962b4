#pragma once

// The input-name set (56 texts, localised for the current language at the
// input start-up), the text of the element bound to a control, and pad
// button words.

#include "ry2api/rycore/rypad.h"

#include <cstddef>
#include <cstdint>

constexpr int RY_INPUT_NAMES = 56;
// The room the name functions assume in a caller's buffer.
constexpr size_t RY_INPUT_NAME_BYTES = 256;

// The set the language id chooses (English for the ids without their own);
// its texts are UTF-8.
const char* const* RyInputNameSetFor(int32_t language);
// Localises the current language's set through the main bundle's strings
// (keyed by the English text) and points both name-set pointers at it.
void RyInputNamesBuild();
// The two name-set pointers the formatter reads (the English set until built).
extern const char* const* RyInputNameSets[2];

// Writes the text of a pad glyph for a code; 0 when it wrote none.
using RyInputGlyphFn = int (*)(int32_t code, char* out, size_t capacity);
extern RyInputGlyphFn RyInputGlyphHook;

// The display text of the element bound to a control, by device slot (or -1)
// or by player. The result is 1 when the text came from the glyph hook or
// is "GFX?", else 0. The brackets (two characters, both non-zero) enclose it.
int RyPadControlText(const RyPadInputContext* context, int32_t device, int32_t control, char* out,
                     int byPlayer, int32_t player, int glyph, int nameSet, const char* brackets,
                     size_t capacity = RY_INPUT_NAME_BYTES);
inline int RyInputGetBindingName(const RyPadInputContext* context, int32_t device, int32_t control, char* out,
                                 int byPlayer, int32_t player, int glyph, int nameSet, const char* brackets,
                                 size_t capacity = RY_INPUT_NAME_BYTES)
{
    return RyPadControlText(context, device, control, out, byPlayer, player, glyph, nameSet, brackets, capacity);
}
// The same on the engine's pad context.
int RyInputBindingName(int32_t device, int32_t control, char* out, int byPlayer, int32_t player, int glyph,
                       int nameSet, const char* brackets, size_t capacity = RY_INPUT_NAME_BYTES);
// The name in parentheses, in an engine buffer the next call overwrites.
const char* RyInputBindingNameBracketed(int32_t device, int32_t control, int byPlayer, int32_t player);

// The text of the element a button word ("padup", "cross", ...) names on
// the pad of a port (negative: the current port, else port 0); "<?>" and 0
// for an unknown word.
int RyPadButtonText(const char* word, char* out, int32_t port, size_t capacity = RY_INPUT_NAME_BYTES);
