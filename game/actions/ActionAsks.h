#pragma once

// The small character questions the action units' service tables ask, answered
// from the character's record, its pad and the character pool.

#include <cstdint>

struct CharacterInstance;

// Whether the character's record has the animation.
int32_t ActionAsk_HasAnim(const CharacterInstance* c, int32_t anim);
// The animation's full length in seconds (0 without it).
float ActionAsk_AnimLength(const CharacterInstance* c, int32_t anim);
// The animation's recorded X and Z speeds from the character's record; 0 without them.
int32_t ActionAsk_AnimSpeeds(const CharacterInstance* c, int32_t anim, float* x, float* z);
// The animation's length in seconds less its blend-out time (0 without it).
float ActionAsk_AnimLengthLessBlendOut(const CharacterInstance* c, int32_t anim);
// Makes the animation current now.
void ActionAsk_PlayAnim(CharacterInstance* c, int32_t anim);
int32_t ActionAsk_HasPlayerSlot(const CharacterInstance* c);
int32_t ActionAsk_YawLocked(const CharacterInstance* c);
// The characters in use, in pool order; the list stays valid until the next call.
CharacterInstance** ActionAsk_Characters(int32_t* count);
// The pool's character at an index, in use or not; null past the pool.
CharacterInstance* ActionAsk_Character(int32_t index);
// A strength on a player-controlled character's pad.
void ActionAsk_Rumble(CharacterInstance* c, float strength);
// The animation's forward speed from its game data (0 without it).
float ActionAsk_AnimZSpeed(const CharacterInstance* c, int32_t anim);
// The action animation the controller plays now (-1 none).
int32_t ActionAsk_CurrentAnim(const CharacterInstance* c);
// Player slot i's character (null for none or a slot outside the table).
CharacterInstance* ActionAsk_PlayerSlot(int32_t slot);
// Seconds between two frames of the animation (to < 0: to its end), less its
// blend-out time when asked; 0 without the animation.
float ActionAsk_AnimTime(const CharacterInstance* c, int32_t anim, float from, float to, int32_t lessBlendOut);
