#include "game/levels/LevelServices.h"

// Every entry is optional and none has a routine in the game yet.
LevelServices gLevelServices{};
