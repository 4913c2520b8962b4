#pragma once

// A character at the mixing cauldrons: the per-frame offer, deposit and drink
// step, and the movement of the two cauldron actions, over a record filled
// from the character each frame.

#include <cstdint>

// The item ability that makes an item a cauldron ingredient.
constexpr uint64_t kIngredientAbility = 0x400000;

struct CharacterInstance;
struct GamePadState;
struct WorldInfo;

// One frame of the character's use of the level's cauldrons (nothing in a level without them).
void GizmoMixerCharacter_Step(WorldInfo* level, CharacterInstance* character, bool request);
// The MixerDeposit and MixerDrink actions' movement handler: onto the cauldron's ring.
uint32_t MixerAction_MoveCharacter(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad,
                                   float stickAmount, float blendRates[3]);
