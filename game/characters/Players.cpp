#include "game/characters/Players.h"

GameCharacter* gPlayers[kMaxPlayers] = {};
int32_t gPlayerCount = 0;
