#pragma once

// The builder's step for one character, run by the character's control
// routine every frame of a level built by the builder, before the pad may be
// hidden from the routine's other steps: it turns the character's pad into
// the builder's input of the frame, the press bits of the buttons that went
// down and the hold times of the buttons held.

class BuilderEditor;
struct CharacterInstance;

void Builder_CharacterStep(BuilderEditor* builder, CharacterInstance* character, float frameTime);
