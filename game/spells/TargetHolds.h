#pragma once

// What a player does with its targets before and while it casts: the search
// before a cast, the icon over a target, holding the cast button over a magic
// target, the per-frame step of the target list and the cast button's state.

#include "game/spells/TargetRules.h"

#include <cstdint>

struct CharacterInstance;
struct SpellTarget;

// A list entry keeps the record's sub-index in the third byte of its word and the bolt-choice
// byte in the fourth.
inline uint32_t Target_ListWord(const TargetRecord& r)
{
    return (r.word & 0xFFFFu) | (static_cast<uint32_t>(r.subIndex) << 16) | (static_cast<uint32_t>(r.bolt) << 24);
}
inline uint8_t Target_ListBolt(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
inline uint8_t Target_ListSubIndex(uint32_t word) { return static_cast<uint8_t>(word >> 16); }

// The spell choice's view of a target record.
SpellTarget Target_ToSpellTarget(const TargetRecord& record);

// The search before a cast: the cone (the default bolt for a bolt without a type), then with
// spell mode 7 and ability bit 31 the blasting gizmo targets, then the cone without facing.
// 1 when the character rides a vehicle whose rider flags let its rider use the basic search.
int32_t Spell_RidesItemsVehicle(const CharacterInstance* character);
int32_t Target_FindForBolt(CharacterInstance* character, int32_t bolt, float range, const float origin[3],
                           const float direction[3], int32_t* outAnimation);

// The icon over a target, its colour and scale; icon ids are 486 + a spell-wheel slot.
struct TargetIconColour {
    uint32_t colour = 0xFFFFFFFFu;
    float scale = 1.0f;
};
constexpr int32_t kTargetIconBase = 486;
constexpr int32_t kTargetIconNoSlot = 493;
struct TargetIconServices {
    int32_t specialIcon = -1; // a target not in clear view
};
extern TargetIconServices gTargetIcons;
int32_t TargetList_GetIcon(CharacterInstance* character, TargetRecord* record, TargetIconColour* colour);

// Holding the cast button over a magic target: the use each kind starts after the threshold.
constexpr float kHoldThreshold = 0.7f;
// The use a held entry of the kind starts (-1: a kind that holds nothing).
int32_t Target_HoldUseKind(int32_t kind);
int32_t Target_ApplyHold(CharacterInstance* character, TargetListEntry* entry, float holdTime);
// Per frame: the HUD spell index follows the held entry, held entries are applied, character
// targets held for levitation become lesson targets, the hold glow shows. 0 on a refused hold.
int32_t TargetList_Step(CharacterInstance* character);

// The cast button is the pad's action button (mask word 3); the cast-state bits, the casting action and the
// flagged camera zone are the character's own.
constexpr uint32_t kCastTapped = 1u << 11;
constexpr uint32_t kCastHeld = 1u << 13;
// The cast-state bits 11 and 13: this frame's tap marks of the first two tap controls (the cast
// button first) in the character's mark word.
uint32_t Spell_CastBits(const CharacterInstance* character);
// How long the cast button (the first tap control) has been held, in seconds.
float Character_GetCastHoldTime(const CharacterInstance* character);
// The fixed casting action ("SpellCast").
constexpr int16_t kCastingAction = 131;
// 1 while the cast button (the action button) is held on the character's pad.
int32_t Spell_CastButtonHeld(const CharacterInstance* character);
// 1 cast (after the basic search), 2 held over a spell, 0 none; non-players keep the state.
int32_t Spell_StepCastButton(CharacterInstance* character, int32_t state);
