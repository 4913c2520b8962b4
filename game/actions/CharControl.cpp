/*
 * Turns a pad's presses into a character's vertical speed, actions and attacks for the frame, and
 * picks the animation that shows the result. CharControl_Default gathers the presses into one
 * CharInputs and hands it to a fixed series of steps, so the order of the calls decides which step
 * sees a press first. The steps and the animation choice meet in the character's action block,
 * where an id of -1 means that no action runs. CharAnimRoutine_Default reads that block, the stick
 * and the ground state and leaves its request in animation.next. CharControl_InstallRoutines puts
 * both routines into the type entries whose callback slots are still empty.
 */
#include "game/actions/CharControl.h"
#include "game/characters/AnimationNames.h"
#include "game/actions/ActionAsks.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharFacing.h"
#include "game/actions/Combo.h"
#include "game/actions/Defence.h"
#include "game/actions/DisabledStates.h"
#include "game/characters/HitSteps.h"
#include "game/actions/CharActionHitSteps.h"
#include "game/characters/MagicEffects.h"
#include "game/actions/PotionEffects.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/characters/HitSteps.h"
#include "game/characters/MagicEffects.h"
#include "game/characters/CharacterPotions.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/actions/TakeOver.h"
#include "game/actions/Punch.h"
#include "game/actions/RailCart.h"
#include "game/actions/Sonar.h"
#include "game/actions/SpecialControl.h"
#include "game/actions/SpecialMoves.h"
#include "game/actions/StuntMotion.h"
#include "game/vehicles/VehicleLocomote.h"
#include "game/builder/BuilderCharacterStep.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/AwkwardShapes.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/actions/Jumping.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/combat/Detonators.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Minecarts.h"
#include "game/sound/GameSfx.h"
#include "game/characters/Water.h"

#include <cmath>

// CharControl_ReadInputs and SwimCheck both test these masks, so a remapped jump button also
// changes which button makes a diver swim up.
CharButtonMasks gCharButtons;

namespace {

// These are action ids, compared with typeBlock.action.id. The animation ids further down are a
// separate numbering of the same integer type (kJump and kWalk are both 0), so the compiler does
// not catch a mix-up.
enum : int16_t {
    kJump = 0, kShoot = 10, kTube = 16, kDodge = 36, kDropIn = 34, kDropOut = 35, kDoomed = 42, kLaunch = 43, kZipDown = 52, kFloat = 72,
    kMagicPushed = 27, kDigIt = 95, kScriptAnimation = 104, kSideViewTurn = 112,
};
// A script animation whose timer equals this exact value is not counted down by the default
// routine and so has no end of its own there.
constexpr float kNoLimit = 1.0e9f;
// Marks a groundHeight with no known ground; it must be tested before the height is used in a
// subtraction.
constexpr float kNone = 2000000.0f;

// Animation ids of the game's animation-name table.
constexpr int16_t kWalk = 0, kIdle = 1, kRun = 3, kTiptoe = 4, kFall = 5, kIdle2 = 16, kRun2 = 24, kFly = 38,
                  kTiptoe2 = 65, kWalk2 = 66, kWeaponIdle = 26, kSpadeDig = 250;

// Gives null for a character without a type entry or an entry without parameters, so every caller
// has to test the result.
const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool Moves(const CharacterInstance* c, uint32_t bit) { return Character_TypeMoves(c, bit); }

void EndAction(CharacterInstance* c) { Character_SetAction(&c->typeBlock.action, -1); }

constexpr uint8_t kSurfaceNoHover = 26;
constexpr uint8_t kHoverVariant = 3;
constexpr uint8_t kTouchingGround = 0x1; // of onGround (0x2: near it)

// A hovering player of the hover variant drifts level while its hover time
// lasts (spent faster the faster it moves); true while it holds its height.
bool HoverVariantHolds(CharacterInstance* c)
{
    CharRecoilState& r = c->recoilState;
    if (!CharControl_HoverVariant(c) || !Character_IsPlayerControlled(c) || c->typeBlock.action.id == kDoomed ||
        r.hoverState != 1)
        return false;
    const CharacterParams* p = ParamsOf(c);
    const float run = p ? p->runSpeed : 0.0f;
    const float speed = std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]);
    // Hover time is spent in proportion to horizontal speed: at run speed a frame adds its full
    // frame time, at half run speed half of it, and at a standstill nothing. A limit of 2
    // therefore lasts 2 time units at a run and 4 at half speed.
    if (run > 0.0f)
        r.hoverTime += speed / run * Game_FrameTime;
    // Only the touching bit ends the hover. Being merely near the ground (0x2) must not, or a low
    // hover would end as soon as it began.
    if (c->onGround & kTouchingGround) {
        r.hoverState = 0;
        EndAction(c);
        return false;
    }
    // Without parameters the limit is 0, so the height is not held. Once the time is used up or
    // the surface forbids hovering, control drops to the call below and the false result lets the
    // ordinary vertical speed step run again.
    if (r.hoverTime < float(p ? p->hoverTime : 0) && c->surface != kSurfaceNoHover) {
        c->velocity[1] = 0.0f;
        return true;
    }
    Character_HoverJump(c, 0);
    return false;
}

bool BuiltByBuilder()
{
    return gCurrentWorld && gCurrentWorld->level && (gCurrentWorld->level->flags2 & kLevel2BuiltByBuilder);
}

// The pad the routines read: the techno operator's, else the character's own.
GamePadState* ControllingPad(CharacterInstance* c)
{
    GamePadState* op = CharControl_OperatorPad(c);
    return op ? op : c->typeBlock.control;
}

} // namespace

GamePadState* CharControl_OperatorPad(CharacterInstance* c)
{
    CharacterInstance* player = nullptr;
    // An operator without a control pad also yields null, and ControllingPad then falls back to
    // the character's own pad.
    return GizmoTechno_FindOperator(c, nullptr, &player) && player ? player->typeBlock.control : nullptr;
}

CharInputs CharControl_ReadInputs(const GamePadState* pad)
{
    CharInputs in;
    if (!pad)
        return in;
    // Presses come from the requested word and holds from words[1]. Code that hides a pad has to
    // clear both, as the default routine does, or held buttons would still get through.
    const uint32_t pressed = pad->requested, held = pad->words[1];
    const CharButtonMasks& m = gCharButtons;
    in.attackPressed = (pressed & m.attack) != 0;
    in.attackHeld = (held & m.attack) != 0;
    in.jumpPressed = (pressed & m.jump) != 0;
    in.jumpHeld = (held & m.jump) != 0;
    in.actionPressed = (pressed & m.action) != 0;
    in.actionHeld = (held & m.action) != 0;
    in.switchPressed = (pressed & m.switchButton) != 0;
    return in;
}

int32_t CharControl_BuilderTakesCharacter(const CharacterInstance* c)
{
    // A negative slot means the character is not one of the builder's players, and the busy test
    // must not be asked with it.
    const int32_t slot = Builder_PlayerSlot(c);
    return slot >= 0 && Builder_IsPlayerBusy(theBuilderEditor, slot) ? 1 : 0;
}

void CharControl_PlayBladeHum(const CharacterInstance* c, float volume)
{
    if (!c)
        return;
    const bool villain = c->entry && (c->entry->kindFlags & 0x4u);
    GameSfx_PlaySampleVolume(GameSfx_FindSample(villain ? kBladeHumVillainSample : kBladeHumHeroSample), c->centre,
                             volume);
}

uint32_t CharControl_JumpMask(const CharacterInstance* c)
{
    const CharacterParams* p = ParamsOf(c);
    // A type that may not jump gets 128 alone; none of the other bits are mixed in.
    if (Moves(c, kMoveNoJump))
        return 128;
    const bool high = p && (p->namedAbilities & kTypeAbilityHighJump);
    const bool builderPlay = Builder_IsTestPlayMode(gCurrentWorld) != 0;
    // The builder's test play adds its bit 1 only for high jumpers. The bases 8, 264 and 265 all
    // leave bit 4 clear, so the addition below acts as setting a bit: a high jumper in test play
    // with kind flag 0x40 gets 269, an ordinary type with that flag 12.
    uint32_t mask = high ? (builderPlay ? 265u : 264u) : 8u;
    if (c->entry && (c->entry->kindFlags & 0x40u))
        mask += 4;
    return mask;
}

int16_t CharControl_DodgeSide(const CharacterInstance* c, const float* boltPosition, const float* boltDirection)
{
    // With no earlier left or right dodge stored, an alternating character falls through to the
    // geometric choice, which then seeds the alternation.
    if ((c->dodgeFlags & kDodgeAlternates) && (c->dodgeSide == kAnimDodgeLeft || c->dodgeSide == kAnimDodgeRight))
        return c->dodgeSide == kAnimDodgeLeft ? kAnimDodgeRight : kAnimDodgeLeft;
    const float dx = c->position[0] - boltPosition[0], dz = c->position[2] - boltPosition[2];
    // The bolt's direction turned a quarter turn: (z, -x).
    const float side = dx * boltDirection[2] - dz * boltDirection[0];
    // Height plays no part. For a bolt flying along +z, a character 1 unit towards +x gives side =
    // 1 and dodges left, one 1 unit towards -x gives -1 and dodges right. Standing exactly on the
    // path gives 0 and also means left.
    return side < 0.0f ? kAnimDodgeRight : kAnimDodgeLeft;
}

void CharControl_DodgeStep(CharacterInstance* c, const CharInputs& in)
{
    CharActionBlock& a = c->typeBlock.action;
    // A running dodge is handled here and returns, so a second one cannot start on top of it. If
    // attack and jump are pressed in the same frame of a forward dodge, the jump's phase 1 is
    // written last and wins.
    if (a.id == kDodge) {
        if (in.attackPressed)
            c->counterPhase = 2;
        if (in.jumpPressed && a.animation == kAnimDodgeForwards)
            c->counterPhase = 1;
        // The timer runs only while the dodge animation is the current one, so time spent waiting
        // for it to take over does not shorten the dodge.
        if (c->animation.current == a.animation) {
            a.timer -= Game_FrameTime;
            if (a.timer <= 0.0f) {
                EndAction(c);
                c->velocity[0] = c->velocity[2] = 0.0f;
            }
        }
        return;
    }
    const bool byItself = (c->dodgeFlags & kDodgeByItself) != 0;
    if (!(Character_IsPlayerControlled(c) || byItself) || !c->onGround)
        return;
    // A dodge may start from no action or interrupt shooting, except while the combat roll's
    // firing animation plays.
    if (a.id != -1 && !(a.id == kShoot && a.animation != kAnimCombatRollFire))
        return;
    const GamePadState* pad = c->typeBlock.control;
    const float stick = pad ? pad->stickMagnitude : 0.0f;
    // The stick magnitude is in the same units as the speeds. With a walk speed of 1 and a run
    // speed of 3, a stick above 2 counts as running and refuses the dodge.
    if (stick > 0.5f * (Character_WalkSpeed(c) + Character_RunSpeed(c)))
        return;
    // The search comes before the button test because a character that dodges by itself needs no
    // press. Its target is cleared whether or not a bolt was found.
    Bolt* bolt = Bolts_FindThreat(c, byItself ? 0 : 1, 0);
    if (byItself)
        Bolts_ClearTarget(c);
    if (!bolt || !(in.attackPressed || byItself))
        return;
    const int16_t side = CharControl_DodgeSide(c, bolt->position, bolt->direction);
    // The animation's length becomes the dodge's timer, so a side the model lacks or one of no
    // length must be refused before the action is set.
    const float length = ActionAsk_AnimLength(c, side);
    if (!Character_ModelHasAnim(c, side) || length <= 0.0f)
        return;
    // The action is set first and its fields are filled afterwards, so that nothing set by the
    // call can replace the animation, timer and target of this dodge.
    Character_SetAction(&a, kDodge);
    a.animation = side;
    a.timer = length;
    a.target = bolt->owner;
    c->counterPhase = 0;
    c->dodgeSide = side;
    if (bolt->owner) {
        const uint16_t yaw = Action_YawTowards(bolt->owner->position[0] - c->position[0],
                                               bolt->owner->position[2] - c->position[2]);
        // The body snaps round to the shooter at once. The target yaw follows only when the yaw is
        // not locked, since a lock means something else decides where the character turns.
        c->yaw = c->facingYaw = yaw;
        if (!Character_YawLocked(c))
            c->targetYaw = yaw;
    }
}

namespace {

// Which parts sticking out of the body this frame pushes with (-1 none): a
// floating player's head, a special-move attacker's partner, else the type's
// own spheres when it uses them.
int32_t AwkwardVariant(const CharacterInstance* c)
{
    // The order of the tests matters: a type's own spheres take precedence over the floating head,
    // but a special-move attacker with a subState other than 255 takes precedence over the type's
    // own spheres. Characters not controlled by a player can only use their own.
    const bool own = c->entry && CharText_HasFlag(c->entry, "use_awkward_shapes");
    if (!Character_IsPlayerControlled(c))
        return own ? kAwkwardOrdinary : -1;
    const CharActionBlock& a = c->typeBlock.action;
    if (!own && FixedAction_Is(a.id, gFixedActions.floatAction))
        return kAwkwardFloatingHead;
    if (FixedAction_Is(a.id, gFixedActions.specialMoveAttacker) && a.subState != 255)
        return kAwkwardSpecialMoveAttacker;
    return own ? kAwkwardOrdinary : -1;
}

} // namespace

bool CharControl_HoverVariant(const CharacterInstance* c)
{
    const CharacterParams* p = c ? ParamsOf(c) : nullptr;
    return p && p->variant == kHoverVariant;
}

void CharControl_Default(CharacterInstance* c)
{
    if (!c)
        return;
    GamePadState* pad = ControllingPad(c);
    CharInputs in = CharControl_ReadInputs(pad);

    // A builder that takes the character's input this frame hides the pad
    // from every step and gives it back at the end.
    GamePadState saved;
    bool restore = false;
    // In a level built by the builder, the builder reads the pad's presses and
    // holds for its own step first; whether it takes the input is asked before.
    const bool builderLevel = BuiltByBuilder();
    const bool taken = builderLevel && pad && CharControl_BuilderTakesCharacter(c);
    if (builderLevel)
        Builder_CharacterStep(theBuilderEditor, c, Game_FrameTime);
    if (taken) {
        // The whole pad is copied, so anything a later step writes to it during a taken frame is
        // thrown away when the copy is put back.
        saved = *pad;
        restore = true;
        pad->words[0] = pad->words[1] = pad->requested = 0;
        pad->stickMagnitude = 0.0f;
        in = CharInputs{};
    }
    // Each return below this point has to call finish first. Otherwise a taken pad would stay
    // blank for whatever reads it later in the frame.
    const auto finish = [&] {
        if (restore)
            *pad = saved;
    };

    // Runs ahead of the early return for characters that follow players, so take-overs, tagging
    // and the effect timers go on for them too.
    CharControl_EffectSteps(c);

    CharActionBlock& a = c->typeBlock.action;
    if (a.id == kScriptAnimation && a.timer != kNoLimit) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f)
            EndAction(c);
    }

    // A following character is stopped in all three axes and skips every step below, including
    // gravity, attacks and item use.
    if (c->followPlayers) {
        c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
        finish();
        return;
    }

    // HoverVariantHolds has side effects and is not called while movement is locked, so a locked
    // character spends no hover time. When it holds the height, the vertical speed step must be
    // skipped, as it could change the zero speed just set.
    if (!Character_IsMovementLocked(c) && !HoverVariantHolds(c)) {
        const bool hovering = CharControl_HoverVariant(c) && c->recoilState.hoverState == 1;
        // hoverState is read again after HoverVariantHolds, which clears it on landing. A variant
        // that has just touched down thus gets no lift, unless its type always hovers.
        const float lift = Moves(c, kMoveHoverAlways) || hovering ? c->hoverHeight : 0.0f;
        Character_UpdateVerticalSpeed(c, nullptr, lift, 8.0f, nullptr);
        // The limit comes after the vertical speed step so that it applies to this frame's result:
        // a computer character on a zip line at -5 is brought back to -3, one at -2 is left alone.
        if (!Character_IsPlayerControlled(c) && a.id == kZipDown && c->velocity[1] < -3.0f)
            c->velocity[1] = -3.0f;
    }

    CharAction_HitStep(c);
    if (a.id == kSideViewTurn) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f)
            EndAction(c);
    }
    // The ledges, ladders, climbing, frozen, wall, jump and shooting steps are
    // the character's routine list's (CharAction_RunRoutines), run once a frame
    // for every character whatever its control routine.
    CharAction_DisabledUpdate(c);
    SpecialMove_UpdateVictim(c);
    SpecialMove_UpdateAttacker(c, pad ? pad->requested : 0);
    // The hover variant's jump, here so that its lift moves the character this frame.
    if (CharControl_HoverVariant(c))
        Character_HoverJumpStep(c, in.jumpPressed, 0);
    CharControl_LaterGizmoSteps(c, in);
    // The throw decision, before the punch and the casts can start on the same press.
    Character_UpdateItemUse(c, in.attackPressed, in.actionPressed, 1);
    // The scream of types that can; the characters carry no ability record whose sonar flag would add to it.
    if (c->entry && CharText_HasFlag(c->entry, "can_scream"))
        CharAbility_Sonar(gCurrentWorld, c);

    // The defence step is called twice in a frame. This call comes before the punch and passes no
    // jump press; the later one comes after the punch and dodge and does pass it.
    CharAction_DefenceUpdate(c, in.attackPressed, in.attackHeld, 0, 0);
    CharAction_PunchUpdate(c, in.attackPressed, in.attackHeld, 0, 0, 0, 0.0f);
    CharControl_DodgeStep(c, in);

    // Coming to rest on the ground starts nothing: no idle-start routine is given, the animation routine plays idle.

    CharAction_DefenceUpdate(c, in.attackPressed, in.attackHeld, in.jumpPressed, 0);
    CharAction_ComboUpdate(c, in.attackPressed, in.attackHeld, in.jumpPressed, in.actionPressed);
    // The second stage of item use runs after punch, dodge, defence and combo, so it sees any
    // action they started on this press; the first stage ran before them.
    Character_UpdateItemUse(c, in.attackPressed, in.actionPressed, 2);
    if (const int32_t variant = AwkwardVariant(c); variant >= 0)
        Character_UpdateAwkwardShapes(c, variant);
    // The game's optional control hook, last of the frame, is installed by nothing.
    finish();
}

namespace {

// The movement class of an animation: 1 tiptoe, 2 walk, 4 run.
uint32_t MoveClass(int32_t anim)
{
    return AnimationNames_Flags(anim) & 0x7u;
}

// The sign test lets callers pass an unset id of -1 without asking the model about it.
bool Has(const CharacterInstance* c, int32_t anim) { return anim >= 0 && Character_ModelHasAnim(c, anim); }

// The movement request for the stick's speed, falling back to what the model has.
int16_t MovementRequest(const CharacterInstance* c, float speed)
{
    const int16_t tiptoe = c->defaultActions[0], walk = c->defaultActions[1], run = c->defaultActions[2];
    const CharacterParams* p = ParamsOf(c);
    const float tiptoeSpeed = Character_TiptoeSpeed(c), walkSpeed = Character_WalkSpeed(c), runSpeed = Character_RunSpeed(c);
    // The limits lie halfway between neighbouring speeds. With tiptoe 1, walk 2 and run 6, a stick
    // up to 1.5 tiptoes, up to 4 walks, and anything above runs. Types marked as having no tiptoe
    // walk from the lowest stick value.
    int16_t r = speed <= 0.5f * (walkSpeed + runSpeed) ? walk : run;
    if (!(p && (p->traits & kTypeNoTiptoe)) && speed <= 0.5f * (tiptoeSpeed + walkSpeed))
        r = tiptoe;
    // A missing tiptoe tries walk, then run; a missing walk or run tries the other. Walk and run
    // point at each other, so the round limit is what ends the loop when the model has neither,
    // and the base idle is used then. A default of -1 is returned unchanged.
    for (int32_t round = 0; round < 3 && r != -1 && !Has(c, r); ++round)
        r = r == tiptoe ? walk : r == walk ? run : r == run ? walk : r;
    if (r != -1 && !Has(c, r))
        r = c->baseIdle;
    return r;
}

// Keeps a movement animation a little longer when the request drops out of
// it, and an idle a little longer when a slow walk starts.
int16_t Holds(CharacterInstance* c, int16_t r)
{
    const int16_t cur = c->animation.current;
    const bool blending = (c->animation.state & 0x10) != 0;
    // An id of -1 means the hold is empty. The first slot keeps a run going and the second an
    // idle; a filled second slot keeps the first from starting.
    int16_t& hold1 = c->holdAnims[0];
    int16_t& hold2 = c->holdAnims[1];
    float& time1 = c->holdTimes[0];
    float& time2 = c->holdTimes[1];
    const bool curMoves = MoveClass(cur) != 0;
    const bool rFits = MoveClass(r) != 0 || r == kIdle || r == kWeaponIdle;
    // Slowing from a run keeps the run for about 0.1. With a frame time of 0.04 the timer reads
    // 0.1, 0.06 and 0.02 while the run is kept, and the fourth frame lets the slower request
    // through. Asking for the run again clears the hold. The blending test keeps the hold from
    // starting anew while the run is still the current animation.
    if (hold2 == -1 && r != cur && curMoves && rFits && !(MoveClass(r) & 0x4)) {
        if (hold1 == -1) {
            time1 = 0.1f;
            if (!blending && ((cur == kRun && (r == kWalk || r == kTiptoe || r == kIdle)) ||
                              (cur == kRun2 && (r == kTiptoe2 || r == kWalk2 || r == kWeaponIdle)))) {
                hold1 = cur;
                r = cur;
            }
        } else {
            time1 -= Game_FrameTime;
            if (time1 > 0.0f)
                r = hold1;
            else
                hold1 = -1;
        }
    } else {
        hold1 = -1;
        time1 = 0.1f;
    }
    if (hold1 != -1) {
        hold2 = -1;
        time2 = 0.1f;
    } else if (r != cur && (MoveClass(r) & 0x3) && !(MoveClass(r) & 0x4) && (cur == kIdle || cur == kWeaponIdle)) {
        if (hold2 == -1) {
            if (!blending) {
                hold2 = cur;
                r = cur;
            }
        } else {
            // When the time is up the idle stays stored in hold2 with a negative timer. That lets
            // the walk through and prevents a new hold while the idle is still current; the slot
            // is emptied once this branch's conditions no longer apply.
            time2 -= Game_FrameTime;
            if (time2 > 0.0f)
                r = hold2;
            else
                time2 = -1.0f;
        }
    } else {
        hold2 = -1;
        time2 = 0.1f;
    }
    return r;
}

} // namespace

namespace {

enum : int16_t {
    kMagic = 8, kMagicThrow = 17, kMagicPush = 26, kMagicDeflect = 28, kSpecialMoveVictim = 47,
    kSpecialMoveAttacker = 105, kSpellCast = 131, kCloaked = 133, kForcedBackPhysicsGrab = 140, kWebbed = 154,
};
constexpr int16_t kForce = 11, kIdle3 = 21, kForce2 = 40, kFall2 = 41, kPushed = 45, kFall3 = 77, kFall4 = 78,
                  kExtraWeaponIdle = 123, kTeeter = 244, kWade = 249, kScubaUp = 462, kScubaDown = 463,
                  kBombIdle = 472, kBombDetonate = 479, kUnderwaterIdle = 545, kUnderwaterSwim = 546,
                  kWandIdle = 556, kSpellCastAnim = 647;
// The second mark word's weapon-out and force-pose bits.
constexpr uint32_t kMarkArmed = 1u << 21;
constexpr uint32_t kMarkForcePose = 1u << 26;
// The pad flag that reads the stick as released.
constexpr uint32_t kPadStickIgnored = 1u << 17;
// The type flag that lets the further fall animations count as falling.
constexpr uint32_t kTypeFallVariants = 0x20u;
constexpr float kDetonateDelay = 0.3f;

int16_t ForcePose(const CharacterInstance* c)
{
    return ((c->actionMarks2 & kMarkArmed) || c->poseVariant == 1) && Has(c, kForce2) ? kForce2 : kForce;
}

int16_t SwimCheck(const CharacterInstance* c, const GamePadState* pad, int16_t r)
{
    // Holding jump asks for the upward swim, if the model has it. Otherwise the downward one is
    // used, and a model with neither keeps the request it came with.
    if (!(c->waterTime > 0.0f) || !Character_CanDive(c))
        return r;
    if (pad && (pad->words[1] & gCharButtons.jump) && Has(c, kScubaUp))
        return kScubaUp;
    return Has(c, kScubaDown) ? kScubaDown : r;
}

int16_t BombCheck(const CharacterInstance* c, int16_t r)
{
    // Only a bomb idle turns into the detonating animation, and only once the button time has
    // reached 0.3 and a thing owned by the character is found.
    if (r == kBombIdle && Has(c, kBombDetonate) && c->detonateHoldTime >= kDetonateDelay &&
        Thing_FindOwnedBy(c, 0.0f))
        return kBombDetonate;
    return r;
}

// The requests of the particular actions; false when the action has none.
bool ParticularAction(CharacterInstance* c, const GamePadState* pad, int16_t* r)
{
    const CharActionBlock& a = c->typeBlock.action;
    // Returning true bypasses the pose choice and the holds. Where an action has no animation of
    // its own to offer, animation.next still contains the previous request, so assigning it keeps
    // the character as it was.
    switch (a.id) {
    case kDigIt:
        *r = kSpadeDig;
        return true;
    case kSpecialMoveAttacker:
    case kSpecialMoveVictim:
        if (const int32_t anim = SpecialMove_SetAnim(c); anim >= 0)
            *r = static_cast<int16_t>(anim);
        else
            *r = c->animation.next;
        return true;
    case kSpellCast:
        *r = kSpellCastAnim;
        return true;
    case kCloaked:
    case kWebbed:
        *r = a.animation;
        return true;
    case kForcedBackPhysicsGrab:
        *r = c->animation.next;
        return true;
    case -1:
        if (Character_InFlaggedZone(c) && !(c->entry && CharText_HasFlag(c->entry, "side_view"))) {
            *r = pad && pad->stickMagnitude > 0.0f ? kUnderwaterSwim : kUnderwaterIdle;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Falling or idling, poses and movement, then the swim and bomb checks.
int16_t PoseAndMovement(CharacterInstance* c, const GamePadState* pad, float stick)
{
    const CharActionBlock& a = c->typeBlock.action;
    int16_t r = kFall;
    if (a.id != kDoomed) {
        const bool hasFall = Has(c, kFall);
        const float depth = c->groundHeight != kNone ? c->position[1] - c->groundHeight : kNone;
        // A model without a fall animation counts as settled. So does a short drop: sinking at a
        // height of 0.1 above the ground with a fall time of 0.1 still idles, which keeps small
        // steps from flashing the fall. At a height of 0.3 it falls.
        const bool settled = c->onGround || c->slideGrace > 0.0f || !hasFall ||
                             (c->fallTime < 0.2f && depth != kNone && depth < 0.25f && c->velocity[1] < 0.0f);
        const bool hovering = c->hoverHeight > 0.0f && !c->onGround && hasFall;
        if (settled && !hovering)
            r = c->baseIdle;
    }
    if (a.id == kJump) {
        r = Jump_RequestedAnimation(c);
        return r == kFall ? SwimCheck(c, pad, r) : BombCheck(c, r);
    }
    // The lookup is also made for id -1, so it has to return a record for no action as well.
    if ((ActionType_Get(a.id)->flags & 0x8u) && Has(c, kFall))
        return SwimCheck(c, pad, kFall);
    if (a.id == kMagic || a.id == kMagicThrow || a.id == kMagicPush || a.id == kMagicDeflect)
        return ForcePose(c);
    if (a.id == -1 && c->hoverPhase == 1)
        return stick > 0.0f ? kFly : kIdle2;
    // From here r is either the fall or the base idle. Falling leaves first, so the stick cannot
    // start a walk in mid-air.
    if (r == kFall)
        return SwimCheck(c, pad, r);
    if (!(stick > 0.0f) || (pad && (pad->flags & kPadStickIgnored)))
        return BombCheck(c, r); // no movement word is given, so a standing computer character idles
    if (Character_Wades(c) && Has(c, kWade))
        return kWade;
    r = MovementRequest(c, stick);
    return r == kFall ? SwimCheck(c, pad, r) : BombCheck(c, r);
}

bool IsIdle(int16_t r) { return r == kIdle || r == kIdle2 || r == kIdle3 || r == kWandIdle || r == kExtraWeaponIdle; }

} // namespace

void CharAnimRoutine_Default(CharacterInstance* c)
{
    if (!c)
        return;
    const GamePadState* pad = ControllingPad(c);
    float stick = pad ? pad->stickMagnitude : 0.0f;
    // The control routine has already given the pad back, so the builder has to be asked again
    // here or the character would walk on the spot while its player edits.
    if (CharControl_BuilderTakesCharacter(c)) {
        stick = 0.0f;
    } else if ((c->attachment.flags & 0x2u) && c->attachment.partner) {
        // A character attached with this flag is animated from its partner's pad, so its legs
        // follow the one who steers.
        pad = c->attachment.partner->typeBlock.control;
        stick = pad ? pad->stickMagnitude : 0.0f;
    }
    // No held-animation mark is given, so no animation is held here.

    const CharActionBlock& a = c->typeBlock.action;
    int16_t r = -1;
    // The first matching case wins: a forced pose, an action type that brings its own animation,
    // the tube, a particular action, and only then the ordinary choice. Only that last path goes
    // through Holds.
    if (c->actionMarks2 & kMarkForcePose) {
        r = ForcePose(c);
    } else if (ActionType_Get(a.id)->flags & 0x10u) {
        r = a.animation;
    } else if (c->tubeLink) {
        r = Has(c, kPushed) ? kPushed : Has(c, kFall) ? kFall : c->baseIdle;
    } else if (!ParticularAction(c, pad, &r)) {
        r = Holds(c, PoseAndMovement(c, pad, stick));
    }

    // The final steps, on every path.
    if (gBuilderMode != 0 && Builder_PlayerSlot(c) >= 0)
        r = r == kIdle ? kIdle2 : r == kRun ? kRun2 : r;
    // The request is stored before Character_UpdateIdle and read back after it, because that call
    // works on animation.next and may replace it.
    c->animation.next = r;
    Character_UpdateIdle(c);
    r = c->animation.next;
    const bool falling =
        r == kFall || ((c->entry && (c->entry->kindFlags & kTypeFallVariants)) && (r == kFall2 || r == kFall3 || r == kFall4));
    // PoseAndMovement compares this total with 0.2 in a later frame. A request that is not a fall
    // resets it, so a drop shown as idle does not build up time, while a fall shown for 0.2 or
    // longer no longer gets the near-ground idle.
    c->fallTime = falling ? c->fallTime + Game_FrameTime : 0.0f;
    if (c->bladeHum > 0.0f)
        CharControl_PlayBladeHum(c, c->bladeHum);
    // The teeter is put in after the fall time and idle update, so both worked with the plain
    // idle; walking, falling and action poses are not replaced.
    if (c->typeBlock.edgeTimer > 0.0f && IsIdle(r) && Has(c, kTeeter))
        r = kTeeter;
    c->animation.next = r;
}

void CharControl_InstallRoutines()
{
    // The type list must be filled before this runs. Slots already set are left alone, so a type's
    // own routine has to be installed first, and a second call changes nothing in filled slots.
    for (int32_t i = 0; i < gCharListCount; ++i) {
        CharListEntry& e = gCharList[i];
        if (!e.callbacks[0]) {
            const CharControlRoutine special = CharControl_RoutineForType(i);
            e.callbacks[0] = special ? special : CharControl_Default;
        }
        if (!e.callbacks[1]) {
            const CharacterParams* p = e.params;
            // The tests go from special to general: a type marked as both cannon and vehicle gets
            // the cannon routine, and one without parameters gets the default.
            e.callbacks[1] = gMinecartRiderType >= 0 && i == gMinecartRiderType ? CharType_RailCartHook
                           : p && (p->traits & kTypeCannon)                   ? CharAnimRoutine_Cannon
                           : p && (p->traits & kTypeVehicle)                  ? CharAnimRoutine_Vehicle
                                                                                : CharAnimRoutine_Default;
        }
    }
}

void CharActions_InstallHooks()
{
    CharActionRoutines_InstallIds();
    CharControl_InstallGizmoUseHooks();
}

void CharControl_EffectSteps(CharacterInstance* c)
{
    // This is the character's own pad, not a techno operator's, so an operator's tag press does
    // not reach the take-over below. The character must not be null here.
    const GamePadState* pad = c->typeBlock.control;
    // A mount asked to buck by its rider's exit press (the beast's own step).
    if (c->typeBlock.action.id == kActionBuck || (c->takeOverState & kTakeOverSwapPending)) {
        // The pending swap becomes a request only when there is a partner, and only then is its
        // flag cleared; without one it stays pending for a later frame. A buck already running is
        // still updated each frame, with a request of 0.
        const int32_t request = (c->takeOverState & kTakeOverSwapPending) && TakeOver_Partner(c) ? 1 : 0;
        if (request)
            c->takeOverState &= ~kTakeOverSwapPending;
        if (request || c->typeBlock.action.id == kActionBuck)
            TakeOver_UpdateBuck(c, request);
    }
    TakeOver_Update(c, pad && (pad->requested & kTagButton) ? 1 : 0);
    Character_UpdateTagging(c);
    Character_UpdatePotionEffect(c);
    Character_UpdateMagicEffectTimer(c);
    Character_UpdateMarkTimer(c);
}

// The type records keep no idle sound to start and no turn to undo at the end
// of a move, so there is nothing to do.
