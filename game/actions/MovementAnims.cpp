/*
 * Looks up animation actions by text name and stores their ids in the global jump, hang, climb,
 * water and flatten tables, overwriting whatever ids those fields held before.
 */
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/Climbing.h"
#include "game/characters/Flattening.h"
#include "game/actions/Hanging.h"
#include "game/actions/Jumping.h"
#include "game/characters/Water.h"

namespace {

// The cast keeps 16 bits, so an id survives unchanged only up to 32767; a negative result such as
// -1 stays negative.
int16_t Find(const char* name) { return static_cast<int16_t>(CharAnim_FindActionByName(name)); }

} // namespace

void MovementAnims_FindByName()
{
    JumpAnimIds& j = gJumpAnims;
    j.backflip = Find("backflip");
    j.flip = Find("flip");
    j.jump3 = Find("jump3");
    j.slam = Find("slam");
    j.combatRollJump = Find("combatroll_jump");
    j.swimJump = Find("Swim_Jump");
    j.land3 = Find("land3");
    j.flipLand = Find("flipland");
    j.slamLand = Find("slamland");
    j.combatRollLand = Find("combatroll_land");
    j.combatRollFire = Find("combatroll_fire");
    j.glide = Find("glide");
    HangAnimIds& h = gHangAnims;
    h.hangIdle = Find("hang_idle");
    h.hangMove = Find("hang_move");
    h.magnetIdle = Find("magnet_idle");
    h.magnetWalk = Find("magnet_walk_metal");
    h.walk = Find("walk");
    h.ledgeGrab = Find("ledge_grab");
    h.ledgeIdle = Find("ledge_idle");
    h.ledgeLeft = Find("ledge_left");
    h.ledgeRight = Find("ledge_right");
    // Order matters: slot 0 is up, 1 down, 2 left, 3 right, and the climb table below picks its
    // ids by these indexes.
    const char* const moves[4] = {"climb_up", "climb_down", "climb_left", "climb_right"};
    for (int i = 0; i < 4; ++i)
        h.climbMoves[i] = Find(moves[i]);
    ClimbAnimIds& c = gClimbAnims;
    c.idle = Find("climb_idle");
    // Reuses the ids found by the loop above, so this must run after it; climbing and hanging then
    // share the same four move animations.
    c.up = h.climbMoves[0];
    c.down = h.climbMoves[1];
    c.left = h.climbMoves[2];
    c.right = h.climbMoves[3];
    WaterAnimIds& w = gWaterAnims;
    w.floatAnim = Find("float");
    w.swim = Find("swim");
    w.dive = Find("dive");
    w.swimAttack = Find("swim_attack");
    // Assigns single members rather than the whole struct, so anything else set in it stays.
    gFlattenServices.splat = Find("splat");
    gFlattenServices.wheelieAnim = Find("wheelie");
    gFlattenServices.runAnim = Find("run");
}
