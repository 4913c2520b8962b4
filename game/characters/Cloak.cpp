/*
 * Runs the cloaked action as a set of phases kept in the character's action block: putting on,
 * ground, jumping, landing and taking off. The start and end calls choose a phase, and
 * Character_UpdateCloak advances it by Game_FrameTime and picks the animation and speed.
 * Cloak_ActionMove turns the character and makes that stored speed into a desired velocity. The
 * cloak bits in spellState and the cloakFade value run alongside the action, and the fade is
 * updated even for a character outside it. With no cloakedAction id in gCloakServices, starting
 * and updating do nothing.
 */
#include "game/characters/Cloak.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/actions/ActionAsks.h"
#include "game/characters/ActionBlock.h"
#include "game/items/ItemSlots.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <cmath>

CloakServices gCloakServices;

namespace {

constexpr float kFadeTime = 0.8f;

CloakServices& S() { return gCloakServices; }

bool Has(CharacterInstance* c, int32_t anim) { return anim != -1 && ActionAsk_HasAnim(c, anim) != 0; }
float AnimTime(CharacterInstance* c, int32_t anim, int32_t last) { return ActionAsk_AnimTime(c, anim, 0.0f, 0.0f, last); }
void SetNow(CharacterInstance* c, int32_t anim) { ActionAsk_PlayAnim(c, anim); }
// The cloak is item-ability bit 21 (the hero's cloak, granted by the ability rules).
bool HasCloakItem(CharacterInstance* c) { return ((Character_GetAbilityMask(c) >> kCloakAbilityBit) & 1u) != 0; }
bool Swimming(CharacterInstance* c) { return Cloak_InFlaggedZone(c); }
// A character with no action also has id -1, so without the first test an unset cloakedAction
// would make every idle character count as cloaked.
bool InCloaked(const CharacterInstance* c) { return S().cloakedAction != -1 && c->typeBlock.action.id == S().cloakedAction; }
float Stick(const GamePadState* pad) { return pad ? pad->stickMagnitude : 0.0f; }

} // namespace

int32_t Character_CanCloak(CharacterInstance* c)
{
    if (!c || !Has(c, S().on) || !HasCloakItem(c))
        return 0;
    // Together the two masks cover all three cloak bits and 0x80000, so a cloak still fading
    // refuses a new one.
    if ((c->spellState & kCloakWorn) || c->typeBlock.action.id != -1 || (c->spellState & 0xB0000))
        return 0;
    return 1;
}

void Character_StartCloak(CharacterInstance* c, bool withAnimation, bool atOnce)
{
    // Returning when already cloaked keeps a repeated call from restarting the phase and its
    // timer.
    if (!c || S().cloakedAction == -1 || InCloaked(c))
        return;
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, S().cloakedAction);
    const int32_t anim = withAnimation ? S().on : S().idle;
    a.animation = static_cast<int16_t>(anim);
    // Skipping the animation goes straight to the ground phase. The cloak bits are not set here:
    // Character_UpdateCloak sets them when the putting-on timer runs out.
    a.subState = withAnimation ? kCloakPuttingOn : kCloakGround;
    a.timer = a.remaining = AnimTime(c, anim, withAnimation ? 0 : 1);
    if (atOnce)
        SetNow(c, anim);
}

void Character_EndCloak(CharacterInstance* c, bool atOnce)
{
    if (!c)
        return;
    // Outside the cloaked action only the bits are cleared, so whatever other action is running is
    // left undisturbed.
    if (!InCloaked(c)) {
        c->spellState &= ~kCloakBits;
        return;
    }
    c->spellState &= ~kCloakWorn;
    CharActionBlock& a = c->typeBlock.action;
    if (!atOnce) {
        Character_SetAction(&a, S().cloakedAction);
        a.animation = S().off;
        a.timer = a.remaining = AnimTime(c, S().off, 0);
        a.subState = kCloakTakingOff;
        // Starting from 1 lets the update fade down while the off animation plays; the visible bit
        // is left set because that fade depends on it.
        c->cloakFade = 1.0f;
        return;
    }
    c->spellState &= ~kCloakBits;
    Character_SetAction(&a, -1);
    a.animation = S().plainIdle;
    SetNow(c, S().plainIdle);
}

void Character_DropCloakBits(CharacterInstance* c)
{
    // The action, its phase and its timer stay as they are.
    if (c && InCloaked(c))
        c->spellState &= ~kCloakBits;
}

void Character_UpdateCloak(WorldInfo*, CharacterInstance* c, GamePadState* pad)
{
    const CloakServices& sv = S();
    if (!c || sv.cloakedAction == -1)
        return;
    // The game's optional cloak hook is installed by nothing.
    const float dt = Game_FrameTime;
    const bool puttingOn = Cloak_AnimCurrent(c, sv.on);
    const bool onlyVisible = (c->spellState & (kCloakVisible | kCloakWornA)) == kCloakVisible;
    if (!(c->spellState & (kCloakWorn | 0x80000)) && !puttingOn && onlyVisible) {
        // A full fade takes 0.8 seconds: at 60 frames a second each step is 1/48, so about 48
        // frames. Reaching zero clears the visible bit, which also stops this branch.
        c->cloakFade -= dt / kFadeTime;
        if (c->cloakFade <= 0.0f) {
            c->cloakFade = 0.0f;
            c->spellState &= ~(kCloakVisible | kCloakWornA);
        }
    } else if (onlyVisible) {
        c->cloakFade = std::fmin(1.0f, c->cloakFade + dt / kFadeTime);
    }

    CharActionBlock& a = c->typeBlock.action;
    // Cloak_Move and Cloak_Turn test the phase and not the action id, so this phase makes them
    // accept a character in that action too.
    if (sv.phobiaAction != -1 && a.id == sv.phobiaAction)
        a.subState = kCloakGround;
    if (a.id != sv.cloakedAction)
        return;

    if (a.subState == kCloakPuttingOn) {
        a.timer -= dt;
        if (a.timer > 0.0f)
            return;
        a.subState = kCloakGround;
        // Worn is set only now, with the fade at zero, so the fade rises from the next frame.
        // Control falls through, and the ground animation is chosen in this same frame.
        c->spellState = (c->spellState & ~kCloakBits) | kCloakVisible | kCloakWorn;
        c->cloakFade = 0.0f;
    }
    if (a.subState == kCloakTakingOff) {
        a.timer -= dt;
        if (a.timer <= 0.0f) {
            c->spellState &= ~kCloakBits;
            Character_SetAction(&a, -1);
            a.animation = sv.plainIdle;
            SetNow(c, sv.plainIdle);
        }
        return;
    }

    const bool swim = Swimming(c);
    const float stick = Stick(pad);
    // Speed is refreshed in the air too, so the stick still steers the pace of a jump, but the
    // animation changes only on the ground. With thresholds 0.3 and 0.7 the split lies at 0.5: a
    // stick of 0.6 walks and 0.4 tiptoes.
    if (a.subState == kCloakGround || a.subState == kCloakJumping) {
        int32_t anim;
        float speed;
        if (stick <= 0.0f) {
            anim = swim ? sv.swimIdle : sv.idle;
            speed = 0.0f;
        } else if (stick > 0.5f * (sv.walkThreshold + sv.runThreshold)) {
            anim = swim ? sv.swim : sv.walk;
            speed = ActionAsk_AnimZSpeed(c, anim);
            if (speed <= 0.0f)
                speed = sv.runSpeed;
        } else {
            anim = swim ? sv.swim : sv.tiptoe;
            speed = ActionAsk_AnimZSpeed(c, anim);
            if (speed <= 0.0f)
                speed = sv.walkSpeed;
        }
        a.speed = speed;
        if (a.subState == kCloakGround)
            a.animation = static_cast<int16_t>(anim);
    }

    if (a.subState == kCloakGround) {
        if (pad && (pad->requested & sv.jumpMask) && sv.jumpMask && c->onGround) {
            a.subState = kCloakJumping;
            int32_t anim = sv.jump;
            if (!Has(c, anim))
                anim = swim ? sv.swimJump : sv.walk;
            a.animation = static_cast<int16_t>(anim);
            // This timer counts up towards remaining, while the other timed phases count down.
            // With jump speed 5 and gravity 20, a character without its own jump gets 2 * 5 / 20 +
            // 0.1 = 0.6 seconds.
            a.timer = 0.0f;
            c->velocity[1] = sv.jumpSpeed;
            // Without its own jump the rise and fall take the ballistic time.
            a.remaining = (Has(c, sv.jump) ? AnimTime(c, sv.jump, 0)
                                            : (sv.gravity != 0.0f ? 2.0f * sv.jumpSpeed / sv.gravity : 0.0f)) +
                          0.1f;
            c->onGround = 0;
            a.height = c->position[1];
            a.flags &= ~kCloakFallen;
            SetNow(c, anim);
        }
        return;
    }
    if (a.subState == kCloakJumping) {
        a.timer += dt;
        if (a.timer >= a.remaining)
            a.flags |= kCloakFallen;
        // Ground contact is ignored for the first 0.1 seconds, so the take-off itself is not read
        // as a landing.
        if (a.timer < 0.1f)
            return;
        const bool fallen = a.flags & kCloakFallen;
        if (!c->onGround) {
            if (fallen && a.timer >= a.remaining + 0.1f) {
                a.subState = kCloakLanding;
                a.animation = sv.fall;
            }
            return;
        }
        // Touching down early with the stick held stays in the jump phase until the timer reaches
        // remaining and sets the fallen flag.
        if (fallen || stick <= 0.0f) {
            a.subState = kCloakLanding;
            const int32_t anim = fallen && Has(c, sv.fallLand) ? sv.fallLand : sv.land;
            a.animation = static_cast<int16_t>(anim);
            const float t = AnimTime(c, anim, 1);
            // Half a second stands in when the landing animation has no length.
            a.timer = t > 0.0f ? t : 0.5f;
            SetNow(c, anim);
        }
        return;
    }
    if (a.subState == kCloakLanding) {
        a.timer -= dt;
        if (a.timer <= 0.0f || ((a.flags & kCloakFallen) && stick > 0.0f))
            a.subState = kCloakGround;
    }
}

int32_t Cloak_Move(CharacterInstance* c)
{
    // Relies on the enum order: ground, jumping and landing are the last three phases, so a
    // character putting the cloak on or off is not moved.
    if (!c || c->typeBlock.action.subState < kCloakGround || c->typeBlock.action.subState > kCloakLanding)
        return 0;
    c->desiredVelocity[0] = Angle_Sin16(c->yaw) * c->typeBlock.action.speed;
    c->desiredVelocity[2] = Angle_Cos16(c->yaw) * c->typeBlock.action.speed;
    return 1;
}

uint32_t Cloak_ActionMove(CharacterInstance* c, uint16_t controlYaw, GamePadState*, float, float*)
{
    Cloak_Turn(c, controlYaw);
    return Cloak_Move(c) ? 1u : 0u;
}

int32_t Cloak_Turn(CharacterInstance* c, uint16_t stickYaw)
{
    if (!c || c->typeBlock.action.subState < kCloakGround || c->typeBlock.action.subState > kCloakLanding)
        return 0;
    const GamePadState* pad = c->typeBlock.control;
    // A released stick leaves the target yaw alone, and the body goes on easing towards it.
    if (pad && pad->stickMagnitude > 0.0f)
        c->targetYaw = static_cast<uint16_t>(Angle_Approach16(c->targetYaw, stickYaw, 0x1E000, nullptr));
    c->bodyYaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->bodyYaw, c->targetYaw, 10.0f));
    if (!c->facingLock)
        c->facingYaw = c->targetYaw;
    return 1;
}

bool Cloak_AnimCurrent(CharacterInstance* c, int32_t anim) { return anim >= 0 && ActionAsk_CurrentAnim(c) == anim; }

bool Cloak_InFlaggedZone(CharacterInstance* c) { return Character_InFlaggedZone(c); }
