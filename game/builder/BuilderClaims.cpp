#include "game/builder/BuilderSurface.h"

// A built level keeps no character of its own out of a deadly terrain: it
// dies there as on any other level.
int32_t Builder_ClaimsCharacter(BuilderEditor*, WorldInfo*, CharacterInstance*)
{
    return 0;
}
