// The character side of technos: the offer, taking the mechanism, the pad's
// control modes, driving the target and letting go.

#include "game/camera/GameCamera.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterRelease.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/combat/Blasts.h"
#include "game/actions/Jumping.h"
#include "game/characters/SocialActions.h"
#include "game/items/ItemSlots.h"
#include "game/characters/CharacterPredicates.h"
#include "game/hud/Hints.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The game keeps no techno hint of its own.
constexpr int32_t kTechnoHintId = -1;
// The crank's item ability.
constexpr uint32_t kCrankAbilityBit = 0x400;
constexpr int32_t kDefaultReactionAnim = 844;
constexpr uint32_t kTechnoExplosionKind = 7;
constexpr int32_t kTechnoKillReason = 5;
} // namespace

// These ids tie the character's action to this code. A negative technoAction makes
// Character_UpdateTechnoUse return at once, which switches off both the offer and the operation.
TechnoUserHooks gTechnoUser;

namespace {

// The view holds its character as an untyped pointer, so whoever fills a TechnoUser must store a
// CharacterInstance there; the helpers below cast it back without a check.
CharacterInstance* Of(TechnoUser* c) { return static_cast<CharacterInstance*>(c->character); }

bool NotUsingGizmo(TechnoUser* c) { return Character_NotUsingGizmo(Of(c)) != 0; }

// The offer goes through the character's use links; the view keeps what they accepted.
void CheckUseReach(TechnoUser* c, GizmoTechno* t, uint8_t kind)
{
    // The target and kind are written only when the character accepts the offer. A refused offer
    // leaves the earlier pair in place, which is why TryStart measures the distance again.
    if (Character_CheckUseReach(Of(c), kind, Gizmo_Handle(t), 0, -1)) {
        c->useTarget = t;
        c->useKind = kind;
    }
}

bool IsPlayer(void* character)
{
    return Character_IsPlayerControlled(static_cast<const CharacterInstance*>(character)) != 0;
}

// The top byte of the state flags is the death state, so a value such as 2 << 24 means dying and
// only 0 there counts as alive.
bool CharacterAlive(void* character) { return (static_cast<const CharacterInstance*>(character)->stateFlags >> 24) == 0; }

bool ActionAllowsUse(TechnoUser* c) { return Character_ActionAllowsUse(Of(c)) != 0; }

// The crank taken out: at once (mode 0) or with its animation (mode 2).
void SelectCrank(TechnoUser* c, int32_t mode) { Character_SelectBestItem(Of(c), kCrankAbilityBit, 0, 0, 0, mode, 1); }

float AnimTime(TechnoUser* c, int32_t anim) { return CharDef_GetAnimTime(Of(c)->typeId, anim, 0.0f, 0.0f, 0); }

// The default reaction, in the reaction action, when the definition has it.
void Refuse(TechnoUser* c)
{
    // A character without a record, or whose definition lacks the animation, is refused silently:
    // it keeps its current action.
    CharacterInstance* ch = Of(c);
    if (ch && ch->record && CharDef_HasAnim(ch->record, kDefaultReactionAnim))
        Character_StartShrug(ch, kDefaultReactionAnim, 0, nullptr);
}

// A character target carried out of range goes up in an explosion and is killed.
void DestroyCharacter(void* character, const float* at)
{
    auto* ch = static_cast<CharacterInstance*>(character);
    if (!ch || !at)
        return;
    Game_Explosion(at, kTechnoExplosionKind, 1.0f);
    Character_Killed(ch, kTechnoKillReason, nullptr, 0, 0, 0.0f, 0);
}

// With 1 the techno release does not come back here.
void DetachFromGizmos(TechnoUser* c) { Character_DetachFromGizmos(Of(c), 1); }

void MoveTo(TechnoUser* c, const float* point)
{
    float to[3] = {point[0], point[1], point[2]};
    Character_StartMoveTo(Of(c), to, 0, 0.5f, 1.0f, 0, 0);
}

// Falls back to kAnimWalk when the character, its entry or its params are null, or when the type's
// own walk entry is negative.
int32_t WalkAnim(TechnoUser* c)
{
    const CharacterInstance* ch = Of(c);
    const CharacterParams* p = ch && ch->entry ? ch->entry->params : nullptr;
    return p && p->actions[kParamsActionWalk] >= 0 ? p->actions[kParamsActionWalk] : kAnimWalk;
}

} // namespace

namespace {
// The eased mode 2 drive for player slots 0 and 1. It lives across frames, so Start sets it back
// to 0; otherwise a new operation would begin with the pull left from the last one.
float gSmoothed[2] = {};
constexpr int32_t kSoundNotReady = 71;
constexpr int32_t kSoundOperate = 191;

float Dt() { return Game_FrameTime; }

void PlayGameSound(int32_t sound, const float* at) { GameSfx_Play(sound, at, 0xFFFFFFFFu); }

// Stays squared to spare the root, so callers compare it with a squared reach.
float DistanceSq(const float* a, const float* b)
{
    float d = 0.0f;
    for (int i = 0; i < 3; ++i)
        d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

// The game camera blends over to the techno's view (or back).
void BlendCamera(const GizmoTechno* t)
{
    // A null techno always blends, which the paths that merely end the action use. A given techno
    // blends only if its camera weight is above 0.
    if (!t || t->cameraWeight > 0.0f)
        GameCam_StartBlend(gGameCamDefault, 0.75f, 0.0f, 1);
}

// Clears the character's side only. The techno still names its operator afterwards, and whoever
// needs the techno after this call must have copied the pointer first, as Character_ReleaseTechno
// does.
void EndAction(TechnoUser* c)
{
    c->actionId = -1;
    c->techno = nullptr;
    c->actionAnim = -1;
    c->actionTimer = 0.0f;
}

// Looks at the character's own control mode, not the techno's, so a computer character in mode 2
// winds a techno of whatever mode.
bool ComputerInMode2(const TechnoUser* c) { return c && !c->playerControlled && c->controlMode == 2; }

// Only another player blocks the techno. One held by a computer character can be taken over, since
// Start then simply replaces the operator.
bool OtherPlayerOperates(const GizmoTechno* t, const TechnoUser* c)
{
    return t->operatorCharacter && t->operatorCharacter != c->character && IsPlayer(t->operatorCharacter);
}

// Expects TryStart to have checked the target, the other operator and the ability. It sets up the
// action and the first state; the control itself is applied from the next update on, in
// UpdateOperating.
void Start(TechnoUser* c, GizmoTechno* t)
{
    c->actionId = gTechnoUser.technoAction;
    c->techno = t;
    c->actionAnim = t->type ? t->type->animation : -1;
    // A walk-on starts in mode 0 with the walk animation. Its length and the start position are
    // stored here because PlaceWalkOn interpolates over them; the length must be read after the
    // walk animation was chosen.
    if (t->type && (t->type->flags & kTechnoTypeWalkOn)) {
        c->itemUseMode = 0;
        const int32_t walk = WalkAnim(c);
        if (walk >= 0)
            c->actionAnim = walk;
        c->actionLength = AnimTime(c, c->actionAnim);
        std::memcpy(c->startPosition, c->position, sizeof c->startPosition);
    } else {
        c->itemUseMode = 1;
    }
    c->actionTimer = 0.0f;
    GizmoTechno_TakeOperator(t, c->character);
    if (!c->lockMovement)
        c->facing = t->angleY;
    BlendCamera(t);
    if (c->playerControlled && (c->playerSlot == 0 || c->playerSlot == 1))
        gSmoothed[c->playerSlot] = 0.0f;
    c->stickInverted = false;
    if (t->controlMode == 2) {
        if (c->playerControlled)
            Hint_MarkSeen(kTechnoHintId);
        // The inversion is fixed for the whole operation: it needs the techno's hold-request flag
        // and a type that does not rule it out. ApplyControl then negates the mode 2 value.
        c->stickInverted = (t->technoFlags & kTechnoHoldRequest) && !(t->type && (t->type->flags & kTechnoTypeNoHoldRequest));
    }
}

// Fitting the crank runs as the item action, not the techno action, so UpdateOperating does not
// touch it. The mechanism is therefore kept in secondObject while techno stays null.
void StartCrankAttach(TechnoUser* c, GizmoTechno* t)
{
    SelectCrank(c, 2);
    c->actionId = gTechnoUser.itemAction;
    c->itemUseMode = 8;
    c->secondObject = t;
    c->techno = nullptr;
    c->actionAnim = gTechnoUser.crankAnim;
    std::memcpy(c->startPosition, t->usePoint, sizeof c->startPosition);
    if (!c->lockMovement)
        c->facing = t->angleY;
    const float time = AnimTime(c, c->actionAnim);
    // An animation without a length would end the action at once, so half a second stands in for
    // it.
    c->actionTimer = time > 0.0f ? time : 0.5f;
}

// A walked-on techno: the operator hops from where it started onto the stand point just below the
// techno over the walk's length, then stands there in the type's animation; half a second later it
// is held there (mode 1).
void PlaceWalkOn(TechnoUser* c, const GizmoTechno* t)
{
    float stand[3];
    const float drop[3] = {0.0f, -0.15f, 0.0f};
    // The drop has only a height, so turning it about the vertical axis changes nothing: a techno
    // at height 0 gives a stand point at -0.15 for every angle.
    RyVecRotateY(stand, drop, t->angleY);
    for (int i = 0; i < 3; ++i)
        stand[i] += t->position[i];
    if (!c->lockMovement)
        c->facing = t->angleY;
    // The comparison also guards the division: with a length of 0 the timer is never below it, and
    // the operator goes straight to the stand point.
    if (c->itemUseMode == 0 && c->actionTimer < c->actionLength) {
        const float f = c->actionTimer / c->actionLength;
        for (int i = 0; i < 3; ++i)
            c->position[i] = c->startPosition[i] + (stand[i] - c->startPosition[i]) * f;
        // Half a sine wave on top of the straight line: 0 at both ends and 0.5 in the middle. From
        // height 0 to -0.15, half way gives -0.075 + 0.5 = 0.425.
        c->position[1] += 0.5f * std::sin(f * 3.14159265f);
        return;
    }
    std::memcpy(c->position, stand, sizeof stand);
    if (c->itemUseMode == 0) {
        if (t->type)
            c->actionAnim = t->type->animation;
        if (c->actionTimer > c->actionLength + 0.5f)
            c->itemUseMode = 1;
    }
}

// One frame of an operation, for players only. The checks run from letting go, through reach and
// target range, to the exit conditions, and only a frame that passes them all reaches
// ApplyControl.
void UpdateOperating(WorldInfo*, TechnoUser* c, float dt)
{
    if (!c->playerControlled)
        return;
    if (!c->useHeld) {
        Character_ReleaseTechno(c, 0);
        return;
    }
    GizmoTechno* t = c->techno;
    if (!t) {
        EndAction(c);
        BlendCamera(nullptr);
        return;
    }
    c->actionTimer += dt;
    Hint_MarkSeen(kTechnoHintId);
    const bool walkOn = t->type && (t->type->flags & kTechnoTypeWalkOn);
    if (!walkOn) {
        // With a radius of 0.2 the operator may stray 0.7 from the use point before the action
        // ends. Walk-on technos skip this because PlaceWalkOn sets the position itself.
        const float reach = c->collisionRadius + 0.5f;
        if (DistanceSq(c->position, t->usePoint) > reach * reach) {
            EndAction(c);
            BlendCamera(nullptr);
            return;
        }
    } else {
        PlaceWalkOn(c, t);
    }
    // The alive test keeps a target that is already dying from exploding again on each later
    // frame. With a range of 10, a distance of 9 passes and 11 kills.
    if (t->target && t->targetKind == kTechnoTargetCharacter && CharacterAlive(t->target)) {
        float at[3];
        if (GizmoTechno_GetTargetPosition(t, at) && DistanceSq(at, t->position) > t->range * t->range) {
            DestroyCharacter(t->target, at);
            return;
        }
    }
    // The claim is renewed every frame, before the animation check, so the techno counts as
    // operated even while no control is applied yet.
    GizmoTechno_TakeOperator(t, c->character);
    c->nearTechno = true;
    if (!c->animPlaying)
        return;
    PlayGameSound(kSoundOperate, c->position);
    // The ability and the active flag are tested again each frame, since both can change during
    // the operation. The blend comes first because releasing a walk-on returns before its own
    // blend.
    if (c->exitPressed || !GizmoTechno_CanCharacterUse(c, t) || !(t->flags & kGizmoActive)) {
        BlendCamera(t);
        Character_ReleaseTechno(c, 0);
        return;
    }
    GizmoTechno_ApplyControl(t, c);
}

// Finds the nearest techno that is on, marks it near, and offers either its operation or the
// fitting of the crank. It starts nothing itself; TryStart acts on what was accepted.
void Offer(WorldInfo* level, TechnoUser* c, bool wasNear)
{
    const float r = 0.5f + c->collisionRadius;
    // The game gives no use permission per kind: every player may be offered the techno.
    if (!NotUsingGizmo(c))
        return;
    GizmoManager* m = gGizmoTechnoType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoTechnoType) : nullptr;
    GizmoTechno* best = nullptr;
    float bestD = 0.0f;
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* t = dynamic_cast<GizmoTechno*>(g);
        if (!t || !t->IsOn())
            continue;
        const float d = DistanceSq(c->position, t->position);
        // The strict comparison keeps the first techno in the list when two are equally far.
        if (!best || d < bestD) {
            best = t;
            bestD = d;
        }
    }
    // Two rings: within 1.5 r the techno is marked near and the crank comes out, within r it is
    // offered. For a radius of 0.2, r is 0.7 and the outer ring 1.05.
    if (!best || bestD >= 2.25f * r * r)
        return;
    best->stateWord |= kTechnoNear;
    c->nearTechno = true;
    // Taking out the crank only on the first near frame keeps it from being selected anew on every
    // frame spent there.
    if (c->carriesCrank && !wasNear)
        SelectCrank(c, 0);
    if (bestD >= r * r)
        return;
    if (best->CrankAttached()) {
        if (!best->targetName[0] || GizmoTechno_IsTargetReady(level, best))
            CheckUseReach(c, best, kTechnoUseOperate);
        return;
    }
    float toChar[3], toUse[3];
    for (int i = 0; i < 3; ++i) {
        toChar[i] = c->position[i] - best->position[i];
        toUse[i] = best->usePoint[i] - best->position[i];
    }
    // A positive product means the character stands on the same side of the techno as the use
    // point. With the use point at -z, a character at z = -0.3 passes and one at 0.3 does not.
    const float dot = toChar[0] * toUse[0] + toChar[1] * toUse[1] + toChar[2] * toUse[2];
    if (c->carriesCrank && dot > 0.0f)
        CheckUseReach(c, best, kTechnoUseAttachCrank);
}

// Turns an accepted offer into an action. With the crank attached and the use point in reach it
// starts the operation; otherwise it can only fit a carried crank.
void TryStart(WorldInfo* level, TechnoUser* c)
{
    GizmoTechno* t = c->useTarget;
    if (!t || (c->useKind != kTechnoUseOperate && c->useKind != kTechnoUseAttachCrank) || !c->active ||
        !ActionAllowsUse(c))
        return;
    const float r = 0.5f + c->collisionRadius;
    bool crankStep = !t->CrankAttached() || DistanceSq(c->position, t->usePoint) >= r * r;
    if (!crankStep) {
        if (!c->usePressed && !ComputerInMode2(c)) {
            if (!c->netWaitOnTechno)
                return;
            crankStep = true;
        }
    }
    if (!crankStep) {
        // A named target that is not ready stops the start with a sound, before the ability is
        // looked at, so no shrug is played for it.
        if (t->targetName[0] && !GizmoTechno_IsTargetReady(level, t)) {
            PlayGameSound(kSoundNotReady, t->position);
            return;
        }
        if (OtherPlayerOperates(t, c))
            return;
        if (!GizmoTechno_CanCharacterUse(c, t)) {
            Refuse(c);
            return;
        }
        Start(c, t);
        return;
    }
    if ((c->usePressed || c->netWaitOnTechno) && (t->stateWord & kTechnoNear) && !t->CrankAttached() && c->carriesCrank)
        StartCrankAttach(c, t);
}
} // namespace

float GizmoTechno_SmoothedControl(int32_t slot) { return slot == 0 || slot == 1 ? gSmoothed[slot] : 0.0f; }

// Only types with the ability or walk-on flag ask for anything. For the others even a null
// character passes; for these a null character fails.
bool GizmoTechno_CanCharacterUse(const TechnoUser* c, const GizmoTechno* t)
{
    if (!t || !t->type || !(t->type->flags & (kTechnoTypeNeedsAbility | kTechnoTypeWalkOn)))
        return true;
    return c && c->hasAbility;
}

// Works out the control value from the pad, stores it on the techno and drives the target
// obstacle. A null character stands for nobody at the controls, which is how a release lets a
// two-way obstacle spring back.
void GizmoTechno_ApplyControl(GizmoTechno* t, TechnoUser* c)
{
    if (!t)
        return;
    const bool oneWay = (t->technoFlags & kTechnoOneWay) != 0;
    const bool useHeld = c && c->useHeld, backHeld = c && c->backHeld;
    GizmoObstacle* o = GizmoTechno_TargetObstacle(t);
    bool springBack = false;
    // Only a mode 4 obstacle of a two-way techno springs back. At play state 2 a positive hold
    // time suspends that, and without one a held button keeps everything as it is, unless the
    // techno has the finish flag.
    if (o && !oneWay && o->mode == 4) {
        const int32_t s = o->PlayState();
        if (s != 2) {
            springBack = true;
        } else if (!(o->holdTime > 0.0f)) {
            if (!(t->technoFlags & kTechnoFinish) && (useHeld || backHeld))
                return;
            springBack = true;
        }
    }
    // The value for untouched controls: full backward with the forced-back mark, or 0. The mark is
    // only set here, never cleared.
    auto released = [&] {
        if (!springBack)
            return 0.0f;
        t->stateWord |= kTechnoForcedBack;
        return -1.0f;
    };
    // Use and back held together cancel out and count as released.
    auto buttons = [&](bool* done) {
        if (useHeld && !backHeld)
            return 1.0f;
        if (backHeld && !useHeld) {
            if (c)
                Hint_MarkSeen(kTechnoHintId);
            if (oneWay) {
                *done = true;
                return 0.0f;
            }
            return -1.0f;
        }
        return released();
    };
    float value = 0.0f;
    bool skipClamp = false;
    if (ComputerInMode2(c)) {
        value = 1.0f;
    } else {
        switch (t->controlMode) {
        case 0:
            value = buttons(&skipClamp);
            break;
        case 1:
            value = c && c->extraHeld ? 1.0f : 0.0f;
            break;
        case 2:
            if (t->type && (t->type->flags & kTechnoTypeButtonHeld) && (useHeld != backHeld)) {
                value = buttons(&skipClamp);
            } else {
                value = c ? c->axis[0] : 0.0f;
                if (value == 0.0f)
                    value = released();
            }
            if (c && c->stickInverted)
                value = -value;
            break;
        case 3:
            value = c ? c->axis[1] : 0.0f;
            break;
        case 4:
            value = c ? c->axis[2] : 0.0f;
            break;
        default:
            break;
        }
    }
    if (oneWay && !skipClamp && value < 0.0f)
        value = 0.0f;
    // Stored before the obstacle check, so a techno without an obstacle still reports its value to
    // whatever reads it.
    t->controlValue = value;
    if (!o)
        return;
    float drive = value;
    if (t->controlMode == 2 && c && c->playerControlled && (c->playerSlot == 0 || c->playerSlot == 1)) {
        const bool buttonHeld = t->type && (t->type->flags & kTechnoTypeButtonHeld) && (useHeld || backHeld);
        // The drive eases toward the value at 3 a second, or 2 when the stick is centred and no
        // button drives. At 0.1 s a frame, a pull to -1 from 0 gives -0.2 first.
        const float rate = buttonHeld ? 3.0f : (c->axis[0] == 0.0f ? 2.0f : 3.0f);
        float& smoothed = gSmoothed[c->playerSlot];
        smoothed = Math_Approach(smoothed, value, rate * Dt());
        drive = smoothed;
    }
    GizmoObstacle_Drive(o, drive);
    // Without the finish flag a mode 4 obstacle keeps its operator even at its end, because it
    // would spring back once let go.
    if (o->mode == 4 && !(t->technoFlags & kTechnoFinish))
        return;
    if (c && o->PlayState() == 2) {
        GizmoObstacle_Drive(o, 1.0f);
        EndAction(c);
        BlendCamera(t);
        if (t->technoFlags & kTechnoFinish)
            t->SetActive(0);
    }
}

// The character's techno step for one frame. The near mark is rebuilt each time, and its old value
// tells Offer whether the character has just arrived. A shrugging character is skipped entirely.
void Character_UpdateTechnoUse(WorldInfo* level, TechnoUser* c)
{
    if (!c || gTechnoUser.technoAction < 0 || c->actionId == gTechnoUser.shrugAction)
        return;
    const bool wasNear = c->nearTechno;
    c->nearTechno = false;
    if (c->actionId == gTechnoUser.technoAction) {
        UpdateOperating(level, c, Dt());
        return;
    }
    // Builder mode 1 stops new offers and starts, while an operation already under way has been
    // handled above.
    if (gBuilderMode == 1)
        return;
    // The offer must come first: an offer accepted now can be started by a press in the same
    // frame.
    Offer(level, c, wasNear);
    TryStart(level, c);
}

void Character_ReleaseTechno(TechnoUser* c, int32_t keep)
{
    if (!c || c->actionId != gTechnoUser.technoAction)
        return;
    GizmoTechno* t = c->techno;
    // A walk-on user is sent to the use point and the action is not ended here, so none of the
    // steps below run for it.
    if (t && t->type && (t->type->flags & kTechnoTypeWalkOn)) {
        MoveTo(c, t->usePoint);
        return;
    }
    if (!keep)
        DetachFromGizmos(c);
    EndAction(c);
    BlendCamera(nullptr);
    c->released = true;
    // Adding 0x8000 is half a turn, and the cast wraps it: 0xC000 becomes 0x4000.
    if (t && t->type && (t->type->flags & kTechnoTypeTurnRound) && !c->lockMovement)
        c->facing = static_cast<uint16_t>(c->facing + 0x8000);
    // The local pointer is used because EndAction has cleared the view's. A null techno is
    // accepted and does nothing.
    GizmoTechno_ApplyControl(t, nullptr);
}

int32_t GizmoTechno_MoveToUsePoint(TechnoUser* c)
{
    GizmoTechno* t = c ? c->techno : nullptr;
    if (!t)
        return 1;
    if (t->type && (t->type->flags & kTechnoTypeWalkOn)) {
        std::memset(c->steer, 0, sizeof c->steer);
        return 1;
    }
    // Steers at five times the remaining distance, so 0.1 too far gives -0.5 and the pull fades on
    // arrival. Height is left alone.
    c->steer[0] = (t->usePoint[0] - c->position[0]) * 5.0f;
    c->steer[2] = (t->usePoint[2] - c->position[2]) * 5.0f;
    return 1;
}

// The outputs are optional and stay untouched when nobody is found. A target of the object kind is
// matched through its handle, the other kinds by address.
int32_t GizmoTechno_FindOperator(const void* object, int32_t* slot, CharacterInstance** player)
{
    if (!object)
        return 0;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        CharacterInstance* c = PlayerSlots[i];
        if (!c || c->typeBlock.action.id != gTechnoUser.technoAction)
            continue;
        auto* t = dynamic_cast<GizmoTechno*>(Gizmo_AsBase(c->actionGizmo));
        if (!t || !t->target)
            continue;
        const bool held = t->targetKind == kTechnoTargetObject
                              ? GizmoTechno_ObjectContains(&t->objectHandle, object)
                              : t->target == object;
        if (!held)
            continue;
        if (slot)
            *slot = i;
        if (player)
            *player = c;
        return 1;
    }
    return 0;
}

// Returns 0 and leaves the speed alone unless the techno's own animation is playing, fully
// blended, in the techno action.
int32_t Character_GetTechnoAnimSpeed(CharacterInstance* c, float* speed)
{
    constexpr uint8_t kBlending = 0x10;
    if (!c || c->typeBlock.action.id != gTechnoUser.technoAction)
        return 0;
    auto* t = dynamic_cast<GizmoTechno*>(Gizmo_AsBase(c->actionGizmo));
    if (!t || !t->type || c->animation.current != static_cast<int16_t>(t->type->animation) ||
        (c->animation.state & kBlending))
        return 0;
    float v = t->controlValue;
    if (!(t->stateWord & kTechnoForcedBack)) {
        // The ratchet clicks while the mechanism can move that way; a slow turn holds still between clicks.
        const GizmoObstacle* o = GizmoTechno_TargetObstacle(t);
        // Without an obstacle the state is -1, which blocks neither direction.
        const int32_t state = o ? o->PlayState() : -1;
        const bool backward = v < 0.0f && state != 0 && !(t->technoFlags & kTechnoOneWay);
        const bool forward = v > 0.0f && state != 2;
        if (backward || forward) {
            GameSfx_PlaySoundDefault(t->type->sound2, c->position, 0xFFFFFFFFu);
            // The click rate grows with the control: 0.6 gives 1.5 a second. A frame without a
            // click holds the animation still.
            if (Rand_RateCount(std::fabs(v) * 2.5f, Dt()) < 1)
                v = 0.0f;
            else if (c->typeBlock.control)
                GamePad_RumbleFrames(c->typeBlock.control->engineRecord, 1);
        }
    }
    // Reversed last, so the ratchet above judged the direction of the mechanism and not that of
    // the animation.
    if (t->type->flags & kTechnoTypeReversed)
        v = -v;
    *speed = std::clamp(v, -1.0f, 1.0f);
    return 1;
}

void GizmoTechno_GatherOperators(WorldInfo* level)
{
    // Live characters (both low state bits, no death state) in the "Techno" action on a techno of the level.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        // The mask tests both conditions in one comparison: the two low bits must be set and the
        // whole top byte must be 0.
        if ((c.stateFlags & 0xFF000003u) != 3u || c.typeBlock.action.id != gTechnoUser.technoAction)
            continue;
        auto* t = dynamic_cast<GizmoTechno*>(Gizmo_AsBase(c.actionGizmo));
        if (t && GizmoManager_GetLevel(t->manager) == level)
            GizmoTechno_TakeOperator(t, &c);
    }
}
