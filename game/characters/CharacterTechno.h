#pragma once

// A character as the techno operation sees it: the view is filled from the
// character's own fields before an operating call and what the call changed is
// taken back after it.

#include "game/gizmos/GizmoTechno.h"

struct CharacterInstance;
struct WorldInfo;

constexpr uint8_t kCharTechnoNear = 0x1;
constexpr uint8_t kCharTechnoReleased = 0x2;
constexpr uint8_t kCharTechnoStickInverted = 0x4;

void Character_FillTechnoUser(CharacterInstance* character, TechnoUser* out);
// The techno-capable ability some techno types ask for: the type's first ability bit.
bool Character_HasTechnoAbility(const CharacterInstance* character);
void Character_TakeTechnoUser(CharacterInstance* character, const TechnoUser& view);
// The character's techno word (kCharTechno* bits).
uint8_t Character_GetTechnoWord(const CharacterInstance* character);
// The "Techno" action's movement: toward the use point (held still on a walked-on techno).
uint32_t Character_TechnoActionMove(CharacterInstance* character, uint16_t controlYaw, struct GamePadState* pad,
                                    float stickAmount, float blendRates[3]);
// The techno the character operates lets it go (keep: without detaching it
// from its other gizmos); nothing outside the Techno action.
void Character_ReleaseTechnoOf(CharacterInstance* character, int32_t keep);
// One frame of the offer, start and operation of technos for the character.
void Character_UpdateTechnoUseOf(WorldInfo* level, CharacterInstance* character);
