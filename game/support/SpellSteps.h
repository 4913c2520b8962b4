#pragma once

// The spell steps that shake the world: a levitated object landing, and the
// levitation cast in the levitating action.

#include <cstdint>

struct CharacterInstance;

// What the landing needs beyond the character record: the bound drop animation, the drop flag,
// the water's push (null: no water system).
struct LevitationDropServices {
    int32_t dropAnimation = -1;
    int32_t (*animation)(const CharacterInstance* character) = nullptr;
    int32_t (*dropped)(const CharacterInstance* character) = nullptr;
    void (*setDropped)(CharacterInstance* character) = nullptr;
    void (*waterPush)(const float point[3], const float push[3]) = nullptr;
};
extern LevitationDropServices gLevitationDrop;

constexpr int32_t kLevitationSound = 233;
constexpr float kLevitationRumble = 0.1f;

// The feedback of a levitation: a 0.1 s rumble on the character's pad, the default camera's
// medium jolt, the water pushed up (0, 5.0, 0) at the character and game sound 233 at its centre.
void Spell_LevitationFeedback(CharacterInstance* character);
// The levitated object lands: once, in the drop animation after 0.25 s of the action.
void Spell_OnLevitationDrop(CharacterInstance* character);
