#pragma once

// Whether a magic push knocks one character into another.

#include <cstdint>

struct CharacterInstance;

// 1 when one of the two is being magic-pushed (MagicPushed, first phase, by a
// pusher in MagicPush) into the other, and the other is an active non-player
// that the push may knock: not exempt, knockable (+4565 bit 5), neither
// "can_take_over" nor "immune_to_magicpush".
int32_t Magic_IsPushKnock(CharacterInstance* a, CharacterInstance* b);
