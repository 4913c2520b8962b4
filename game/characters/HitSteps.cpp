/*
 * Starts and steps actions that throw, kill or lift a character: recoil, the arrival of a targeted
 * death, and hovering. The steps share two blocks of the character, recoilState for the hover
 * state and recoil speed, and typeBlock.action for the current action and its timer. A press takes
 * Character_HoverJumpStep into the hover-up action, its timer leads on to hovering, and a further
 * press while hovering ends it through Character_HoverDrop. Breakable gizmos around a point are
 * hit in the name of a killer.
 */
#include "game/characters/HitSteps.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/BoltSupport.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/basics/GameMaths.h"


namespace {
constexpr int32_t kMoveSoundHoverStart = 0;
} // namespace

namespace {

float AnimTime(const CharacterInstance* c, int32_t anim) { return ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, 0); }
// Playing or blended to.
bool AnimUnderWay(const CharacterInstance* c, int32_t anim)
{
    return c->animation.current == anim || c->animation.target == anim;
}
// A player-controlled character in the slot, else null.
CharacterInstance* PlayerCharacter(int32_t slot)
{
    CharacterInstance* c = ActionAsk_PlayerSlot(slot);
    return c && Character_IsPlayerControlled(c) ? c : nullptr;
}
// A character without an entry or parameters gets 0, so its hover starts with no upward speed.
float JumpSpeed(const CharacterInstance* c) { return c->entry && c->entry->params ? c->entry->params->jumpSpeed : 0.0f; }

} // namespace

namespace {


using bolt::Ask;

bool In(const CharacterInstance* c, int16_t id) { return c->typeBlock.action.id == id; }
bool Has(const CharacterInstance* c, int32_t anim) { return anim >= 0 && ActionAsk_HasAnim(c, anim) != 0; }
bool Player(const CharacterInstance* c) { return Character_IsPlayerControlled(c) != 0; }
// Action -1 means that no action is running.
void End(CharacterInstance* c) { Character_SetAction(&c->typeBlock.action, -1); }

} // namespace

void Character_StartRecoil(CharacterInstance* c, const float direction[3], float verticalSpeed, float speed, float time,
                           uint32_t flags)
{
    if (!c || !direction)
        return;
    // With this flag the recoil is refused to a character already in the air; without it the
    // recoil starts anywhere.
    if ((flags & kRecoilFromGround) && !c->onGround)
        return;
    // Half a 16-bit turn is added, so the character faces against the direction it is thrown. The
    // cast wraps the sum: 0xC000 + 0x8000 gives 0x4000.
    if (!Character_YawLocked(c))
        c->targetYaw = static_cast<uint16_t>(Action_YawTowards(direction[0], direction[2]) + 0x8000u);
    c->velocity[1] = verticalSpeed;
    c->onGround = 0;
    // The animation, the gizmos and the action state start again.
    Character_DetachFromGizmos(c, 1);
    Character_ResetActionState(c);
    Character_SetAction(&c->typeBlock.action, kActionRecoil);
    // Speed, time and flags are written last, so whatever the resets and the new action do to
    // these fields cannot undo them.
    c->recoilState.speed = speed;
    c->typeBlock.action.timer = time;
    c->typeBlock.action.bytes[0] = static_cast<uint8_t>(flags);
}

void Character_DieTargetedArrive(CharacterInstance* c)
{
    if (!c)
        return;
    // A player-controlled character survives the arrival; only its action ends.
    if (Player(c)) {
        End(c);
        return;
    }
    // The action's partner holds the killer's player slot. A negative slot, or one whose character
    // is not player controlled, leaves the killer null, and the death is then reported without
    // one.
    const int8_t slot = c->typeBlock.action.partner;
    CharacterInstance* killer = slot >= 0 ? PlayerCharacter(slot) : nullptr;
    if (c->recoilState.touching && killer)
        Character_HitBreakablesAround(killer, c->centre, 1.2f * c->scaledRadius);
    Character_BreakIntoPieces(c, -1, -1, 1, 0.0f, 1, nullptr, 0.0f);
    Character_Killed(c, 3, killer, 0, 1, 0.0f, 0);
}

void Character_HoverDrop(CharacterInstance* c, int32_t clear)
{
    if (!c)
        return;
    c->recoilState.hoverState = 0;
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kActionJump);
    a.subState = 2;
    a.timer = 0.0f;
    a.flags &= ~0x95000u;
    c->ejectedFrom = nullptr;
    const int32_t down = CharAnim_FindActionByName("hoverdown");
    // The jump action set above lasts only if the hoverdown animation can play. With clear set, or
    // without that animation, the character is left with no action.
    if (clear || !Has(c, down)) {
        Character_SetAction(&a, -1);
        return;
    }
    a.animation = int16_t(down);
    // 0x8000 is not among the bits of 0x95000 cleared above, so it goes only on the path that
    // plays the animation.
    a.flags &= ~0x8000u;
}

void Character_HoverJump(CharacterInstance* c, int32_t clear)
{
    if (!c)
        return;
    Character_HoverDrop(c, clear);
    // The action id tells how the drop ended: only when hoverdown is playing does the character
    // get its jump speed and sound.
    if (c->typeBlock.action.id != kActionJump)
        return;
    c->velocity[1] = JumpSpeed(c);
    Character_PlayJumpSfx(c, 0);
}

// Run repeatedly with the state of the jump button. Hovering is tested first, then the hover-up
// action, and only a character in neither can begin a new one.
void Character_HoverJumpStep(CharacterInstance* c, int32_t jumpPressed, int32_t keepAnim)
{
    if (!c)
        return;
    CharRecoilState& r = c->recoilState;
    auto startHover = [&] {
        r.hoverState = 1;
        Character_PlayJumpSfx(c, kMoveSoundHoverStart);
        c->velocity[1] = JumpSpeed(c);
        r.hoverTime = 0.0f;
    };
    if (r.hoverState == 1) {
        if (jumpPressed)
            Character_HoverDrop(c, keepAnim);
        return;
    }
    CharActionBlock& a = c->typeBlock.action;
    if (In(c, kActionHoverUp)) {
        // The timer runs only while the hover-up animation is playing or being blended to;
        // otherwise the step waits. Hovering begins once the animation's time is used up.
        if (AnimUnderWay(c, a.animation)) {
            a.timer -= Game_FrameTime;
            if (a.timer <= 0.0f) {
                startHover();
                End(c);
            }
        }
        return;
    }
    if (!jumpPressed)
        return;
    Character_SetAction(&a, kActionHoverUp);
    a.animation = kAnimHoverUp;
    a.timer = AnimTime(c, kAnimHoverUp);
    // A character whose animation yields no time would have nothing to wait for, so hovering
    // starts in the same call. The negated test also catches a value that is not a number.
    if (!(a.timer > 0.0f)) {
        startHover();
        End(c);
    }
    r.fallStartHeight = 2000000.0f;
}

// An attack of kind 1 over the point's box, in the killer's name.
void Character_HitBreakablesAround(CharacterInstance* killer, const float centre[3], float radius)
{
    GizmoManager* manager = BlowUp_ManagerOf(gCurrentWorld);
    if (!manager || !centre)
        return;
    // The box reaches the radius to each side on all three axes: a centre at 5 with radius 1.2
    // spans 3.8 to 6.2.
    const float lo[3] = {centre[0] - radius, centre[1] - radius, centre[2] - radius};
    const float hi[3] = {centre[0] + radius, centre[1] + radius, centre[2] + radius};
    BlowUp_HitAlongSegment(manager, gCurrentWorld, killer, centre, 1, radius, lo, hi, nullptr, 1);
}
