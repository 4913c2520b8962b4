#include "game/characters/StickWaggle.h"

#include "game/actions/SpecialMoveSupport.h"
#include "game/basics/GameAngles.h"

#include <cmath>
#include <cstdlib>

using namespace smove;

namespace {

// The stick is deflected and has turned more than 45 degrees since the last frame.
bool StickTurned(const GamePadState* pad)
{
    return pad && pad->stickMagnitude != 0.0f &&
           std::abs(Angle_Diff16(pad->stickAngle, pad->previousAngle & 0xFFFFu)) > 8192;
}

} // namespace

void Character_UpdateStickWaggle(CharacterInstance* c)
{
    if (c && StickTurned(c->typeBlock.control) && c->stickWaggleCount < 255)
        ++c->stickWaggleCount;
}
