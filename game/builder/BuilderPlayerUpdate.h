#pragma once

// The builder's input handler for one player character, run every frame by
// the per-character action update: the hint box and button prompts, and in
// build mode the player's builder state machine.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;

// The pad bits of the builder's four buttons: triangle, circle, square, cross.
extern uint32_t gBuilderButtonMasks[4];
// Builder press bits of the character (its builderPresses byte).
constexpr uint8_t kBuilderPressTriangle = 0x1;
constexpr uint8_t kBuilderPressCircle = 0x2;
constexpr uint8_t kBuilderPressSquare = 0x4;
// Its builderHold entries.
constexpr int32_t kBuilderHoldSquare = 0;
constexpr int32_t kBuilderHoldCircle = 1;
constexpr int32_t kBuilderHoldSwitch = 2;
// Prompt slots.
constexpr int32_t kPromptTriangle = 0;
constexpr int32_t kPromptCircle = 1;
constexpr int32_t kPromptSquare = 2;
constexpr int32_t kPromptCross = 3;

void Builder_UpdatePlayer(BuilderEditor* builder, CharacterInstance* character, float frameTime);
// The hint box's fade after a frame whose text was previous (step shared by
// every frame): a changed text first fades the old one out.
void Builder_FadeHint(BuilderEditor* builder, int32_t playerSlot, const char* previous, float frameTime);
// Sets a prompt's text (by key) and greying.
void Builder_SetPrompt(BuilderEditor* builder, int32_t playerSlot, int32_t button, const char* key, uint8_t grey = 0);

// The pad bits of the two buttons that cycle a carried palette piece's variants.
extern uint32_t gBuilderCycleMasks[2];

// The carrying and pointing states.
int32_t Builder_CarryPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
int32_t Builder_PointPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
