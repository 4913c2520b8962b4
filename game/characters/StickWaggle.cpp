#include "game/characters/StickWaggle.h"

#include "game/actions/SpecialMoves.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoveSupport.h"
#include "game/characters/HitPoints.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/actions/ActionBlock.h"
#include "game/actions/AimCursor.h"
#include "game/levels/GroundProbe.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterSounds.h"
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
