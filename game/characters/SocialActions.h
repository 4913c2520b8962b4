#pragma once

// Small social actions: shrugging when something cannot be used, a player
// greeting a creature standing close and lined up in front of it, and
// congratulating (or commiserating) while facing the first player.

#include <cstdint>

struct CharacterInstance;

// Action and animation ids, filled at start-up; -1 disables what uses them.
struct SocialActionIds {
    int16_t shrug = -1, greet = -1, congratulate = -1;
    int16_t zipUp = -1, forcedBack = -1; // partners in these are never greeted
    int32_t animShrug = -1, animGreet = -1, animIdle = -1;
    int32_t animCongratulate[3] = {-1, -1, -1};
    int32_t animCommiserate[3] = {-1, -1, -1};
};
extern SocialActionIds gSocialActions;
// Fills the ids from the action-type and animation-name tables by name.
void SocialActions_ResolveIds();

constexpr float kGreetRange = 1.25f;
constexpr int32_t kUseTypeGreet = 48;

int32_t Social_BreakoutState(CharacterInstance* c);
bool Social_NotUsingGizmo(const CharacterInstance* c);

void Character_StartShrug(CharacterInstance* c, int32_t anim, int32_t faceCamera, const float* point);
void Character_UpdateShrug(CharacterInstance* c);
// 1 when started; 0 when the character already greets or there is no partner.
int32_t Character_StartGreet(CharacterInstance* c, CharacterInstance* partner);
void Character_UpdateGreet(CharacterInstance* c, int32_t pressed);
// The nearest creature in range, level with the character and in front of it.
CharacterInstance* Character_FindGreetPartner(CharacterInstance* c);
int32_t Character_PickCongratulateAnim(CharacterInstance* c, int32_t negative);
void Character_StartCongratulate(CharacterInstance* c, int32_t negative);
void Character_UpdateCongratulate(CharacterInstance* c);
