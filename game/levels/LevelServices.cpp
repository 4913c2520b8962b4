#include "game/levels/LevelServices.h"

LevelServices gLevelServices = {};
