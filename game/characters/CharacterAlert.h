#pragma once

// The game's current alert: the character that raised it, where, and the
// alert counter at that time; goodies' alerts are also the general alert.

#include <cstdint>

struct CharacterInstance;

struct CharacterAlert {
    CharacterInstance* character = nullptr;
    float point[3] = {};
    uint32_t counter = 0;
};
extern CharacterAlert gCurrentAlert;
extern CharacterAlert gCurrentGeneralAlert;
// Raised by the game each time it starts counting a new alert.
extern uint32_t gAlertCounter;

// The character's side (-1 baddy, 1 goody, 2 goody-baddy, 0 neutral, as the
// side condition reads it; 0 without a character). A character in use and
// alive is noted with the point as the general alert unless it is a baddy or
// neutral (the game's last acting character), and with record set also as the
// current alert (the last attacker).
int32_t Character_GetTeamSide(CharacterInstance* character, const float* point, int32_t record);
