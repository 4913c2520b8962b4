#pragma once

// The palette page (state 2): the pieces of a palette menu, stepping through
// the menus of a group, buying locked pieces; the play menu on a start point
// (state 16) and a player's reset when its character is exchanged.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct BuilderPiece;
class BuilderEditor;

// The pad bits of the left and right page (shoulder) buttons.
extern uint32_t gBuilderPageMasks[2];

// The placeable pieces of a palette menu (-1 every menu): pieces whose
// template is on the builder's template list, in chain order; answers the count.
int32_t Builder_MenuPieces(BuilderEditor* builder, WorldInfo* world, int32_t menu, BuilderPiece** out, int32_t capacity);
// The next palette menu of the group up (step 1) or down (-1); others unchanged.
int32_t Builder_StepPaletteMenu(int32_t menu, int32_t step);
// 1 when the palette keeps the piece from being chosen (never during a tutorial).
int32_t Builder_PaletteLocked(const BuilderEditor* builder, const BuilderPiece* piece);
void Builder_ResetPlayer(BuilderEditor* builder, CharacterInstance* character);
// The game's character swap hook: a player whose new character is a builder
// character starts over in the builder.
void Builder_OnCharacterSwapped(CharacterInstance* character, int32_t oldType, int32_t previous);
