#pragma once

// The naming keyboard: a fixed-length field in which every position spins
// over the letters, a blank and the digits.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct BuilderLevelRecord;
class BuilderEditor;

constexpr int32_t kBuilderNameRow = 29;
// Opens the keyboard for the options wheel's row (29 the level name, any
// other a 6-character code) with the working record (may be null).
void Builder_OpenKeyboard(BuilderEditor* builder, CharacterInstance* character, int32_t row,
                          const BuilderLevelRecord* record);
// The next (step 1) or previous (-1) alphabet character; one not in the alphabet counts as "A".
char Builder_SpinKey(char key, int32_t step);
