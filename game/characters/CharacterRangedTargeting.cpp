/*
 * Chooses what a character's ranged attack aims at and starts the shot. Candidates come from cone
 * searches over characters, from gizmos, or from the points nearest the aim cursor on the player's
 * view. The cone and gizmo routes store their result on the shooter as an aim point, an aim
 * velocity, a target record and the kHasTarget status bit; the screen picker fills the caller's
 * record instead. Starting a shot runs its own search first, then sets the action, its timers and
 * the animation, and requests the bolt. Settings and optional callbacks come from gRangedServices.
 */
#include "game/characters/CharacterRangedTargeting.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/AimCursor.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Hanging.h"
#include "game/actions/RangedTargeting.h"
#include "game/actions/Targets.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/AimTarget.h"
#include "game/characters/BoltFiring.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/characters/Shooting.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoAimTarget.h"
#include "game/gizmos/GizmoWorld.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>

namespace {

// Non-players of another team: the control words' bits 0x10001 differ and 0x10004 is clear.
int32_t TeamRule(const CharacterInstance* shooter, const CharacterInstance* c)
{
    // Players are never valid by team, whatever their side bits say.
    if (c->playerIndex >= 0)
        return 0;
    // With shooter bits 0x1, a target with 0x0 qualifies, one with 0x1 is on the same side, and
    // one with 0x4 is excluded although the sides differ.
    return ((shooter->sideFlags ^ c->sideFlags) & 0x10001u) != 0 && !(c->sideFlags & 0x10004u) ? 1 : 0;
}

bool HasTrait(const CharacterInstance* c, uint32_t trait)
{
    return c && c->entry && c->entry->params && (c->entry->params->traits & trait);
}

// The view of the character's player (the first view for the others).
bool ProjectToView(const CharacterInstance* c, const float point[3], float out[3])
{
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    // Without a split screen nothing can be projected, so callers treat the point as not on
    // screen.
    if (!split)
        return false;
    out[0] = out[1] = out[2] = 0.0f;
    VirtualSplitScreen_ProjectToPlayerView(split, c->playerIndex >= 0 ? c->playerIndex : 0, point, out);
    return true;
}

CharacterInstance* FindInCone(CharacterInstance* shooter, const float origin[3], const float direction[3], float range,
                              uint16_t halfAngle, uint32_t options)
{
    return Character_FindTargetInCone(shooter, origin, direction, range, range * range, options, 1, 0,
                                      Character_GetBoltType(shooter), 0.0f, nullptr, 0, halfAngle);
}

// Both low bits must be set and the top byte clear: 0x3 passes, 0x1 and 0x01000003 do not.
bool Live(const CharacterInstance* c) { return (c->stateFlags & 0xFF000003u) == 3u; }

bool InAction(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }

bool ScreenCharacterOk(const CharacterInstance* shooter, const CharacterInstance* c)
{
    if (c == shooter || !Live(c) || !c->onScreen)
        return false;
    if (const ActionType* t = ActionType_Get(c->typeBlock.action.id))
        if (t->flags & 0x8000u)
            return false;
    if (InAction(c, gFixedActions.beenTakenOver) || InAction(c, gFixedActions.eaten) ||
        InAction(c, gFixedActions.getIn))
        return false;
    // An always-targetable type is picked whatever its side.
    return HasTrait(c, kTypeAlwaysTargetable) || TeamRule(shooter, c) != 0;
}

void Forward(uint16_t yaw, float out[3])
{
    out[0] = RySinAngle(yaw);
    out[1] = 0.0f;
    out[2] = RyCosAngle(yaw);
}

// Rotates in the horizontal plane and keeps y. From (0, 0, 1), quarter 1 gives (1, 0, 0) and -1
// gives (-1, 0, 0). The two arrays must be distinct, because out[0] is written before in[0] is
// read for out[2].
void Turn(const float in[3], float out[3], int32_t quarter)
{
    // quarter 1 turns right, -1 left, 2 reverses
    if (quarter == 2) {
        out[0] = -in[0];
        out[2] = -in[2];
    } else if (quarter == 1) {
        out[0] = in[2];
        out[2] = -in[0];
    } else {
        out[0] = -in[2];
        out[2] = in[0];
    }
    out[1] = in[1];
}

CharacterInstance* Cone(CharacterInstance* c, const float origin[3], const float dir[3], float range, uint16_t angle,
                        uint32_t options)
{
    return FindInCone(c, origin, dir, range, angle, options);
}

bool GizmoTarget(CharacterInstance* shooter, const float origin[3], const float dir[3], float range,
                 TargetRecord* out)
{
    const int32_t bolt = Character_GetBoltType(shooter);
    return Gizmos_FindAimTarget(GizmoWorld_GizmoSys(GizmoWorld_CurrentLevel()), shooter, origin, dir, range, bolt,
                                out);
}

// A target from the level's objects or its gizmos: a gizmo's aim point is the
// point its type found, kept with its offset from the gizmo.
bool ObjectTarget(CharacterInstance* c, const float origin[3], const float dir[3], float range)
{
    // No cone search over the level's own objects is built: the gizmo targets answer.
    TargetRecord r;
    // A miss returns before anything is stored, so the shooter's earlier target record survives
    // until the caller clears it.
    if (!GizmoTarget(c, origin, dir, range, &r))
        return false;
    c->targetRecord.object = r.object;
    c->targetRecord.word = r.word;
    std::memcpy(c->aimPoint, r.position, sizeof r.position);
    std::memcpy(c->aimVelocity, r.second, sizeof r.second);
    c->rangedStatus |= kHasTarget;
    return true;
}

} // namespace

CharacterInstance* Character_GetShooter(CharacterInstance* character)
{
    // The take-over shooting bits have no keyword to fill them: a character always shoots for itself.
    return character;
}

CharacterInstance* Character_ShooterOf(CharacterInstance* character)
{
    return Character_GetShooter(character);
}

int32_t Character_SetTargetCharacter(CharacterInstance* shooter, CharacterInstance* target)
{
    // Returns 1 even when nothing was stored, so the result does not tell whether a target was
    // set.
    if (!shooter || !target)
        return 1;
    const RangedServices& s = gRangedServices;
    // No type record carries a flat-aim bit or an aim height: the shot aims at the target's centre.
    std::memcpy(shooter->aimPoint, target->centre, sizeof shooter->aimPoint);
    // Targets with this state bit are aimed at by position, overwriting the centre copied just
    // above.
    if (Character_TestStateBit20(target))
        std::memcpy(shooter->aimPoint, target->position, sizeof shooter->aimPoint);
    shooter->aimVelocity[0] = shooter->aimVelocity[1] = shooter->aimVelocity[2] = 0.0f;
    shooter->rangedStatus |= kHasTarget;
    // A frozen world leaves no last target, yet the target record below still names the character.
    shooter->lastTarget = s.worldFrozen ? nullptr : target;
    // Only the kind bits are replaced; the rest of the word keeps its earlier contents.
    shooter->targetRecord.word = (shooter->targetRecord.word & ~kTargetKindMask) | kTargetCharacter;
    shooter->targetRecord.object = target;
    return 1;
}

int32_t Character_PickScreenTarget(void*, CharacterInstance* shooter, const void* bolt, TargetRecord* out)
{
    (void)bolt;
    if (!out)
        return 0;
    *out = TargetRecord{};
    if (!shooter)
        return 0;
    const RangedServices& s = gRangedServices;
    const CharActionBlock& a = shooter->typeBlock.action;
    const float cursor[2] = {a.velocityX, a.targetY};
    // Shared by both loops below, so an object replaces a character only when it lies strictly
    // nearer to the cursor. Ties keep the earlier candidate.
    float best = 10000.0f;
    const auto consider = [&](const float point[3], float& bestValue) {
        float p[3];
        if (!ProjectToView(shooter, point, p))
            return false;
        const float dx = p[0] - cursor[0], dy = p[1] - cursor[1];
        // The box is tested per axis before the distance. Written as a negated less-than, it also
        // rejects a NaN coordinate.
        if (!(std::fabs(dx) < kScreenPickHalfWidth && std::fabs(dy) < kScreenPickHalfHeight))
            return false;
        const float d = dx * dx + dy * dy;
        if (!(d < bestValue))
            return false;
        bestValue = d;
        return true;
    };
    bool noSight = false;
    if (Targeting_GetSkipCharacters()) {
        // The skip request lasts for one pick: it is cleared here, and the next call considers
        // characters again.
        Targeting_SetSkipCharacters(0);
    } else {
        int32_t count = 0;
        CharacterInstance** list = ActionAsk_Characters(&count);
        for (int32_t i = 0; list && i < count; ++i) {
            CharacterInstance* c = list[i];
            if (!c || !ScreenCharacterOk(shooter, c))
                continue;
            float point[3];
            // Characters without an aim locator are judged by their centre, and the same point
            // becomes the record's position.
            if (!Target_AimLocator(c, point))
                std::memcpy(point, c->centre, sizeof point);
            if (consider(point, best)) {
                *out = TargetRecord{};
                out->object = c;
                out->word = kTargetCharacter;
                std::memcpy(out->position, point, sizeof point);
            }
        }
    }
    if (s.objectCandidates) {
        ScreenCandidate candidates[64];
        const int32_t n = s.objectCandidates(shooter, candidates, 64);
        // Bounded by the array size as well as by n, in case the callback reports more than the 64
        // entries offered.
        for (int32_t i = 0; i < n && i < 64; ++i) {
            const ScreenCandidate& c = candidates[i];
            if (!c.object || !consider(c.point, best))
                continue;
            *out = TargetRecord{};
            out->object = c.object;
            out->word = static_cast<uint32_t>(c.kind);
            out->value = c.id;
            std::memcpy(out->position, c.point, sizeof c.point);
            // Follows the current winner, so a nearer object that does need a sight test clears
            // the exemption of the one it replaces.
            noSight = c.noSightTest != 0;
        }
    }
    if (!out->object)
        return 0;
    // Marked visible up front, so that a target exempt from the sight test returns with the right
    // state.
    out->word = Target_WithVisibility(out->word, kTargetVisible);
    // The eye sits halfway between the centre and head heights: a centre at 1.0 and a head at 1.8
    // give 1.4.
    const float eye[3] = {shooter->centre[0],
                          (shooter->centre[1] + Character_HeadHeight(shooter)) * 0.5f,
                          shooter->centre[2]};
    const float d[3] = {out->position[0] - eye[0], out->position[1] - eye[1], out->position[2] - eye[2]};
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > kScreenPickRangeSquared) {
        // The call fails, but the record still holds the target marked out of range, so a caller
        // can tell this from finding nothing.
        out->word = Target_WithVisibility(out->word, kTargetOutOfRange);
        return 0;
    }
    if (noSight)
        return 1;
    const int32_t seen = Target_TestLineOfSight(a.angles[0], eye, out, 1);
    out->word = Target_WithVisibility(out->word, seen);
    if (seen == kTargetVisible)
        return 1;
    // A target hidden from the eye but seen from the camera can be shot when the setting allows
    // it. The word written above stays blocked, so the return value and the visibility can
    // disagree.
    if (seen == kTargetBlocked && gTargetMarkerSettings.cameraRetest) {
        float camera[3];
        if (Character_CameraEye(shooter, camera) && Target_TestLineOfSight(a.angles[0], camera, out, 1) == kTargetVisible)
            return 1; // returned as blocked
    }
    return 0;
}

int32_t Character_AcquireRangedTarget(CharacterInstance* character, int32_t boltType, float range, int32_t,
                                      int32_t anyDirection, int16_t* outAnimation)
{
    if (!character)
        return 0;
    const RangedServices& s = gRangedServices;
    const BoltType* bolt = BoltType_Get(boltType);
    if (!bolt)
        boltType = s.defaultBoltType; // acquires as the default type, which has no record
    // Leaves without touching the stored target, unlike the failures further down, which clear it.
    if (bolt && (bolt->flags & kBoltNeedsNoTarget))
        return 0;
    float origin[3] = {character->centre[0], character->centre[1], character->centre[2]};
    float dir[3];
    Forward(character->yaw, dir);
    Ranged_AimOrigin(character, boltType, origin, dir);
    // The current animation is the default answer; a successful side search below replaces it.
    if (outAnimation)
        *outAnimation = character->typeBlock.action.animation;
    // The first search is the narrowest: as a 16-bit angle 0x2000 is 45 degrees, against about 60
    // for the 0x2AAA used by the fallbacks.
    CharacterInstance* found = Cone(character, origin, dir, range, 0x2000, 0);
    const bool player = character->playerIndex >= 0;
    // Side-steps are tried just for a player whose stick is at rest, who is on the ground or in a
    // flagged zone, and who is not jumping.
    if (!found && player && (!character->typeBlock.control || character->typeBlock.control->stickMagnitude == 0.0f) &&
        (character->onGround || Character_InFlaggedZone(character)) &&
        !FixedAction_Is(character->typeBlock.action.id, gFixedActions.jump)) {
        // Runs parallel to sideStepAnims: entry 0 goes with right, 1 with left and 2 with reverse.
        static const int32_t turns[3] = {1, -1, 2};
        for (int32_t k = 0; k < 3 && !found; ++k) {
            const int16_t anim = character->sideStepAnims[k];
            // A side without a playable animation is not searched, since the character could not
            // turn to shoot there. The side already playing is skipped too.
            if (anim < 0 || !Ranged_HasAnim(character, anim) || character->animation.current == anim)
                continue;
            float side[3];
            Turn(dir, side, turns[k]);
            found = Cone(character, origin, side, range, 0x2AAA, 0);
            if (found && outAnimation)
                *outAnimation = anim;
        }
    }
    if (!found && !(bolt && (bolt->flags2 & 0x10u))) {
        // Gizmos come before the wider cone with option 0x200, so that cone decides only when no
        // gizmo answers.
        if (!ObjectTarget(character, origin, dir, range)) {
            found = Cone(character, origin, dir, range, 0x2AAA, 0x200);
            if (!found) {
                Target_Clear(&character->targetRecord);
                return 0;
            }
        }
    }
    // After a gizmo hit found is still null, because ObjectTarget has already stored the target
    // itself.
    if (found)
        Character_SetTargetCharacter(character, found);
    // A nonzero anyDirection adds a demand: the aim point must project to within 1.1 on both axes.
    // A failed projection, as without a split screen, also loses the target.
    if (!anyDirection)
        return 1;
    float p[3];
    if (ProjectToView(character, character->aimPoint, p) && std::fabs(p[0]) <= 1.1f &&
        std::fabs(p[1]) <= 1.1f)
        return 1;
    Target_Clear(&character->targetRecord);
    return 0;
}

void Character_StartShotAtTarget(CharacterInstance* character, int32_t animation)
{
    if (!character)
        return;
    const RangedServices& s = gRangedServices;
    // Cleared first, so the bit afterwards tells whether this search found something. A miss does
    // not stop the shot from starting.
    character->rangedStatus &= ~kHasTarget;
    const int32_t boltType = Character_GetBoltType(character);
    const float range = Ranged_BoltRange(boltType);
    float origin[3] = {character->centre[0], character->centre[1], character->centre[2]};
    float dir[3];
    Forward(character->yaw, dir);
    Ranged_AimOrigin(character, boltType, origin, dir);
    CharacterInstance* found = Cone(character, origin, dir, range, 0x2AAA, 0);
    if (found) {
        Character_SetTargetCharacter(character, found);
    } else if (character->playerIndex >= 0) {
        if (!ObjectTarget(character, origin, dir, range) &&
            (found = Cone(character, origin, dir, range, 0x2AAA, 0x200)) != nullptr) {
            Character_SetTargetCharacter(character, found);
        }
    }
    CharActionBlock& a = character->typeBlock.action;
    Character_SetAction(&a, gFixedActions.shoot);
    a.animation = static_cast<int16_t>(animation);
    const float length = Ranged_AnimLength(character, animation, animation == s.combatRollFire ? 0 : 1);
    // Both counters start at the full length of the animation.
    a.timer = length;
    a.remaining = length;
    CharAnim_SetNow(&character->animation, animation);
    character->animation.state |= 0x10u;
    // A player with a facing lock gets the action and animation, but no shot is requested here.
    if (!(character->playerIndex >= 0 && character->facingLock != 0)) {
        // The first key frame selects the request kind: a frame at or before 1 gives 3, a later
        // one such as 12 gives 1.
        const float hit = CharDef_GetAnimKeyFrame(character->record, animation, 0);
        Character_RequestShot(character, boltType, hit <= 1.0f ? 3 : 1, nullptr);
    }
    // The cooldown and counter change even when the request above was skipped.
    character->shootCooldown = 0.0f;
    ++character->shotCounter;
}
