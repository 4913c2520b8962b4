#include "gameapi/framework/GameFramework.h"

// The framework's tests run on a plain framework object in place of the
// game's: built at load, it sets the global pointer.
static GameFramework gPlainGameFramework;
