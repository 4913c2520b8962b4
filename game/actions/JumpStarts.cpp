/*
 * Picks the animations of second jumps, landings and falls, decides when a jump turns into a fall,
 * moves a gliding character, and wraps engine calls in small Jump_ functions. The fall is a latch
 * in the action's flags: Jump_UpdateAnimation sets it, and Jump_RequestedAnimation reads it to
 * swap the jump's animation for a falling one. Because the request is made before the latch is
 * tested, a fall that starts in one call shows in the animation asked for by the next. Tuning and
 * the glide animation come from two globals shared by all characters.
 */
#include "game/actions/JumpingInternal.h"
#include "game/characters/CharDefaultActions.h"

#include "game/characters/ActionBlock.h"
#include "game/actions/Combo.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/AttackTargets.h"
#include "game/characters/CharacterRelease.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterCombat.h"
#include "game/basics/GameAngles.h"
#include "game/controls/GamePads.h"
#include "game/characters/MeleeContact.h"
#include "game/builder/BuilderModes.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SockRules.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/CharacterTechno.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharText.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/characters/CharacterSplash.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSfx.h"
#include "game/app/GameSteps.h"
#include "game/characters/GroundProbe.h"
#include "game/actions/RangedTargeting.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"
#include "game/actions/WallContact.h"
#include "game/characters/Water.h"

#include <cmath>

using namespace jumping;

JumpAnimIds gJumpAnims;
JumpTuning gJumpTuning;

// Launch speed that just carries the body's bottom up to the height above the reference, from v
// squared = -2 x gravity x distance. Gravity is negative here: with -10 and 2 units still to
// climb, the speed is the root of 40, about 6.3. A height already reached gives 0, and so does a
// gravity that is zero or positive, which keeps the root away from negative numbers.
float Jump_SpeedToReach(const CharacterInstance* c, float height, float reference)
{
    const float d = height - (BodyBottom(c) - reference);
    if (d <= 0.0f)
        return 0.0f;
    const float square = -2.0f * Gravity(c) * d;
    return square > 0.0f ? std::sqrt(square) : 0.0f;
}

// Best match first: the combo jump, then the second jump, then the character's ordinary one, so a
// type without special animations still gets an answer.
int32_t Jump_ChooseSecondJumpAnim(const CharacterInstance* c)
{
    if (HasAnim(c, JumpAnim::kComboJump))
        return JumpAnim::kComboJump;
    if (HasAnim(c, JumpAnim::kJump2))
        return JumpAnim::kJump2;
    return Character_JumpAnim(c);
}

// The same order of preference as for the second jump, but chosen on its own: a type with a combo
// jump and no combo landing goes on to its second landing or its ordinary one.
int32_t Jump_ChooseLandingAnim(const CharacterInstance* c)
{
    if (HasAnim(c, JumpAnim::kComboLand))
        return JumpAnim::kComboLand;
    if (HasAnim(c, JumpAnim::kLand2))
        return JumpAnim::kLand2;
    return Character_LandingAnim(c);
}

// ---- the Jump animation step, gliding, vehicle jumps ----------------------

int16_t Jump_RequestedAnimation(const CharacterInstance* c)
{
    if (!c)
        return -1;
    const CharActionBlock& a = c->typeBlock.action;
    if (a.flags & kJumpStateFalling) {
        int32_t candidate = -1;
        if (a.mode == kJumpModeCombatRoll && HasAnim(c, JumpAnim::kCombatRollFall))
            candidate = JumpAnim::kCombatRollFall;
        else if (HasAnim(c, JumpAnim::kFall) && !(Character_InFlaggedZone(c)))
            candidate = JumpAnim::kFall;
        // The override is looked at last and replaces whatever was picked above. If it yields -1,
        // the fall choice is lost too and the action's own animation is returned.
        if (c->animOverride & 0x10)
            candidate = CheckedAnim(c->overrideAnim);
        if (candidate != -1)
            return static_cast<int16_t>(candidate);
    }
    return a.animation;
}

// Sets the animation to play next and, for the modes listed, turns the jump into a fall once its
// animation has run out. Returns early when the fall has already begun or the hover-down animation
// is on.
void Jump_UpdateAnimation(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = Act(c);
    CharAnimController& anim = c->animation;
    const bool falling = (a.flags & kJumpStateFalling) != 0;
    // Must come before the playing test below, which compares the current animation with this one.
    anim.next = Jump_RequestedAnimation(c);
    if (falling || a.animation == JumpAnim::kHoverDown)
        return;
    switch (a.mode) {
    case kJumpModeOrdinary:
    case kJumpModeFlip:
    case kJumpModeQuiet6:
    case kJumpModeQuiet7:
    case kJumpModeBounce:
        break;
    default:
        return;
    }
    const float delay = gJumpTuning.fallDelay;
    const bool playing = anim.current == anim.next;
    // With no delay set, the action's timer running past the animation's length is enough. A
    // length of 0 does not count as run out and leaves the decision to the event bit below.
    if (delay <= 0.0f && playing) {
        const float length = AnimTime(c, a.animation);
        if (length > 0.0f && a.timer > length) {
            a.flags |= kJumpStateFalling;
            return;
        }
    }
    if (!(anim.state & 0x10) && playing && (anim.events & 0x1)) {
        if (delay <= 0.0f) {
            a.flags |= kJumpStateFalling;
            return;
        }
        // With a delay, the time is added up over the frames in which the event bit is seen: 0.1 s
        // at 60 frames a second takes about six of them.
        c->fallDelayTimer += Dt();
    } else {
        // A frame without the event, or with another animation playing, starts the wait again from
        // zero.
        c->fallDelayTimer = 0.0f;
        return;
    }
    // Close to the ground the jump animation is kept: at 0.3 above it the fall does not start
    // however long the wait has been, while with no ground below it does.
    if (c->fallDelayTimer >= delay && (c->heightAboveGround == kNoGround || c->heightAboveGround > 0.35f))
        a.flags |= kJumpStateFalling;
}

// Sets the glide's desired velocity: forward along the heading and, unless the action has an
// object, a slow sink. Returns 0 for no character and 7 otherwise; rates may be null.
uint32_t Glide_Move(CharacterInstance* c, uint16_t, GamePadState*, float, float rates[3])
{
    if (!c)
        return 0;
    const CharActionBlock& a = Act(c);
    const bool vehicle = Has(c, "vehicle");
    const int32_t glide = gJumpAnims.glide;
    float s;
    // The glide animation's own forward speed comes first, so that feet and ground agree; a type
    // without it uses its walk speed as a vehicle and its run speed otherwise.
    if (HasAnim(c, glide))
        s = CharDef_GetAnimZSpeed(c->record, glide);
    else
        s = Value(c, vehicle ? "walk_speed" : "run_speed");
    // Computer characters scale the speed by how much of their run speed the stick asks for: a
    // stick of 1 with a run speed of 2 gives half. The test for 0 avoids the division and leaves
    // them without forward speed.
    if (!Player(c)) {
        const float run = Value(c, "run_speed");
        s = run != 0.0f ? s * (PadSpeed(c) / run) : 0.0f;
    }
    if (a.object)
        s *= 0.25f;
    const uint16_t h = gJumpTuning.glideHeadingSwitch != 0.0f ? c->targetYaw : c->facingYaw;
    c->desiredVelocity[0] = Angle_Sin16(h) * s;
    // The sine a quarter turn (0x4000) further on is the cosine, so heading 0 moves along +z.
    c->desiredVelocity[2] = Angle_Sin16(static_cast<uint32_t>(h) + 0x4000u) * s;
    // With an object the vertical velocity is left as it was, and the forward speed has been cut
    // to a quarter above.
    if (!a.object) {
        float sink = Player(c) ? -0.5f : vehicle ? -2.0f : -0.375f;
        // The sink grows evenly over the first half second: a player at 0.25 s sinks at -0.25,
        // half of the full -0.5.
        if (a.timer < 0.5f)
            sink *= 2.0f * a.timer;
        c->desiredVelocity[1] = sink;
    }
    if (rates) {
        // The old first rate has to be moved to the second before the next line overwrites it.
        rates[1] = rates[0];
        rates[0] = rates[2] = 2.0f;
    }
    return 7;
}

namespace {

// Null for a character without a control or an engine pad, which makes the rumble calls below do
// nothing.
RyPadRecord* EnginePad(CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr; }
// The surface table's flag word of a row; 0 outside the table.
uint32_t SurfaceFlags(int32_t row) { return row >= 0 && row < kTerrainCount ? gTerrain[row].flags : 0; }

} // namespace

float Jump_AnimKeyFrame(const CharacterInstance* c, int32_t a, int32_t k)
{
    return CharDef_GetAnimKeyFrame(c->record, a, k);
}

// The animation's current frame, or -1 when the controller gives no frame for it.
float Jump_AnimFrame(CharacterInstance* c, int32_t a)
{
    const float* f = CharAnim_GetFramePtr(&c->animation, a, 1, 0);
    return f ? *f : -1.0f;
}

bool Jump_IsFallLanding(int32_t a) { return (AnimationNames_Flags(a) & kAnimNameFallLanding) != 0; }

void Jump_SetAnimNow(CharacterInstance* c, int32_t a) { CharAnim_SetNow(&c->animation, a); }

int32_t Jump_BreakoutState(CharacterInstance* c) { return Character_GetBreakoutState(c, nullptr); }

void Jump_Rumble(CharacterInstance* c, float strength)
{
    if (RyPadRecord* pad = EnginePad(c))
        GamePad_RumbleStrength(pad, strength);
}

void Jump_RumbleFrames(CharacterInstance* c, int32_t frames)
{
    if (RyPadRecord* pad = EnginePad(c))
        GamePad_RumbleFrames(pad, frames);
}

void Jump_RumbleAllPlayers(float strength) { GamePad_RumbleAllPlayers(strength, 0.0f, 0); }

void Jump_WaterSplash(CharacterInstance* c) { Character_WaterSplash(c, c->centre, 1, -1, 1); }

void Jump_CameraJolt(float amount, const float* point) { GameCam_Jolt(gGameCamDefault, amount, 0, point); }

void Jump_CameraBlend(float seconds) { GameCam_StartBlend(gGameCamDefault, seconds, 0.0f, 1); }

uint32_t Jump_GroundSurfaceFlags(const CharacterInstance* c) { return SurfaceFlags(c->surface); }

// A row past the end of the table becomes -1, where Jump_GroundSurfaceFlags answers with no flags.
int32_t Jump_GroundSurfaceRow(const CharacterInstance* c)
{
    return c->surface < kTerrainCount ? int32_t(c->surface) : -1;
}

// Reads as no flags while there is no world or the world has no level.
uint32_t Jump_LevelFlags() { return gCurrentWorld && gCurrentWorld->level ? gCurrentWorld->level->flags : 0u; }

void Jump_StopLightBeam(CharacterInstance* c) { Character_StopLightBeamAction(LightBeam_CharacterOf(c)); }

void Jump_DetachFromGizmos(CharacterInstance* c) { Character_DetachFromGizmos(c, 0); }

// The techno the character operates lets it go; a Techno action without one has nothing to release.
void Jump_ReleaseTechno(CharacterInstance* c) { Character_ReleaseTechnoOf(c, 0); }

// Hands the search result to the character whatever it holds, so the outcome of this search is
// what gets set even if it found nobody.
void Jump_FindAttackTarget(CharacterInstance* c, uint32_t flags)
{
    AttackTargetResult found;
    Character_FindAttackTarget(c, 2.0f, 1.0f, 2, 0, &found, flags);
    Character_SetAttackTarget(c, found);
}

void Jump_MeleeContact(CharacterInstance* c, CharacterInstance* target, float a, float b)
{
    if (target)
        Character_MeleeContact(c, target, a, b);
}

void Jump_EmitDust(int32_t type, const float* point, int32_t count) { Effect_EmitAngled(type, point, count, 0, 0); }

void Jump_UpdateSafeGround(CharacterInstance* c) { Character_UpdateSafeGround(c, gCurrentWorld); }

// The lookup takes a non-const character, hence the cast.
uint32_t Jump_AltAbilityMask(const CharacterInstance* c)
{
    return uint32_t(Character_GetAltAbilityMask(const_cast<CharacterInstance*>(c)));
}

// The player kit's backpack flag.
bool Jump_BackpackTest(const CharacterInstance* c)
{
    // The sign test has to come first: a kit of -1 turned unsigned has all its bits set and would
    // pass for a backpack.
    return c->playerKit >= 0 && (uint32_t(c->playerKit) & kKitBackpack);
}

// The builder's query is a function pointer that may be unset; that counts as not playing.
bool Jump_InBuilderPlay() { return gBuilderIsPlayActive && gBuilderIsPlayActive() != 0; }
