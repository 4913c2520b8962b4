/*
 * Drives a character's gameplay routines for one frame from a single ordered list.
 * CharAction_RunRoutines reads the attack and action buttons once, then hands those values or the
 * pad to the steps that need them, and small local helpers pick the arguments for shooting,
 * jumping and building. The order carries state: the throw-release flag is cleared first and
 * tested last, so the steps between can raise it. CharActionRoutines_InstallIds has to fill the id
 * tables by name beforehand, because the routines compare and start actions by those numbers.
 */
#include "game/actions/CharActionRoutines.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterPuzzle.h"
#include "game/characters/CharacterRuleHooks.h"
#include "game/characters/CharacterTechno.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/SpellItCharacter.h"
#include "game/items/ItemUse.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/Barrel.h"
#include "game/actions/BoltTypes.h"
#include "game/characters/BoltFiring.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/CharacterRoutineNeighbours.h"
#include "game/characters/Climbing.h"
#include "game/characters/CharacterCombat.h"
#include "game/combat/Detonators.h"
#include "game/characters/CharacterFreezing.h"
#include "game/app/GameIdentity.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/actions/Hanging.h"
#include "game/characters/CharacterHanging.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/characters/JumpControl.h"
#include "game/actions/Phobias.h"
#include "game/actions/RideSeats.h"
#include "game/characters/Shooting.h"
#include "game/spells/SpellSelect.h"
#include "game/front-end/SpellWheel.h"
#include "game/characters/SocialActions.h"
#include "game/actions/SuperCarry.h"
#include "game/actions/Sonar.h"
#include "game/combat/ThrownDetonators.h"
#include "game/characters/CharacterThrownDetonators.h"
#include "game/actions/WallContact.h"
#include "game/characters/Water.h"
#include "game/characters/PushAndWall.h"
#include "game/characters/Water.h"
#include "game/actions/FixedActionIds.h"

#include <cstring>

namespace {

// Compared as a whole value rather than tested as a bit, so it stands alone and is not combined
// with other jump options.
constexpr uint32_t kNeverJump = 0x80;
// A character whose attackItem holds this value skips jump control entirely, without even the
// never-jump call.
constexpr uint8_t kNoJumpControlItem = 3;

bool Has(const CharacterInstance* c, const char* keyword)
{
    return Character_HasKeyword(c, keyword);
}

// The masked field must equal 3 exactly; having just one of the two low bits set does not make a
// character live.
bool Live(const CharacterInstance* c) { return (c->stateFlags & kCharStateMask) == 3; }

bool PlayerDriven(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }

// Requested holds fresh presses and words[1] the buttons that are down. A null pad reads as no
// buttons, so callers need not test it first.
uint32_t Pressed(const GamePadState* pad, uint32_t mask) { return pad ? pad->requested & mask : 0; }
uint32_t Held(const GamePadState* pad, uint32_t mask) { return pad ? pad->words[1] & mask : 0; }

// A player's shot: a bolt type that holds to fire ("freeze" or "poison") casts
// with the action button, from no action or again in Shoot (held too, for
// the freeze kind), and in any other action not at all; every other type,
// and no type, shoots with attack.
void PlayerShooting(CharacterInstance* c, GamePadState* pad, int32_t attack, int32_t use)
{
    const CharButtonMasks& b = gCharButtons;
    // The default for types that do not hold to fire: a fresh attack press fires, and attack kept
    // down counts as holding.
    int32_t fire = attack, hold = Held(pad, b.attack) != 0;
    const BoltType* type = BoltType_Get(Character_GetBoltType(c));
    const bool holdsToFire = type && ((type->flags & kBoltFreeze) || (type->flags2 & kBolt2Poison));
    const int16_t action = c->typeBlock.action.id;
    // The shootTargetting action is left out on purpose: there even a freeze or poison type keeps
    // the attack button.
    if (holdsToFire && !FixedAction_Is(action, gFixedActions.shootTargetting)) {
        hold = Held(pad, b.action) != 0;
        // With no action running, a fresh press of the action button casts. In Shoot with the
        // button kept down but not pressed anew, a freeze type gets fire = 1 every frame, while a
        // poison type gets 0 until the next press.
        if (action < 0)
            fire = use;
        else if (FixedAction_Is(action, gFixedActions.shoot))
            fire = use || (hold && !(type->flags2 & kBolt2Poison));
        else
            fire = 0;
    }
    Character_UpdateShooting(c, pad, fire, hold, 0, 0, 0, 0);
}

// Skips characters that have no jump control, and otherwise passes fresh and held buttons
// separately so the controller can tell a new jump from a sustained one.
void JumpControl(CharacterInstance* c, const GamePadState* pad)
{
    // The hover variant hovers instead: the default control routine steps it.
    if (c->attackItem == kNoJumpControlItem || CharControl_HoverVariant(c))
        return;
    const uint32_t options = CharAction_JumpOptions(c);
    // A character that never jumps still gets the call, with its buttons given as zero, so the
    // controller keeps being stepped for it.
    if (options == kNeverJump) {
        Character_UpdateJumpControl(c, 0, 0, kNeverJump, 0, 0, -1);
        return;
    }
    const CharButtonMasks& b = gCharButtons;
    Character_UpdateJumpControl(c, Pressed(pad, b.jump), Held(pad, b.jump), options, Pressed(pad, b.attack),
                                Held(pad, b.attack), -1);
}

int16_t Anim(const char* name) { return static_cast<int16_t>(CharAnim_FindActionByName(name)); }

// A builder at work turns to the brick it places and, at a pile that asks for it, keeps the others off the
// bricks.
void BuildItStep(CharacterInstance* c)
{
    if (!FixedAction_Is(c->typeBlock.action.id, gFixedActions.buildIt))
        return;
    // The cast reads the object's runtime type, so during buildIt the stored pointer must be null
    // or a live gizmo. A gizmo of another kind gives null and ends the step, as does a pile with a
    // count of zero.
    auto* pile = dynamic_cast<GizmoBuildIt*>(static_cast<GizmoBase*>(c->typeBlock.action.object));
    if (!pile || pile->Count() == 0)
        return;
    // The builder helpers take this view instead of the character, so the position, centre and
    // radius are copied in afresh on each call.
    BuildItCharacter view;
    view.character = c;
    view.action = c->typeBlock.action.id;
    view.actionObject = pile;
    view.lockFacing = c->facingLock != 0;
    std::memcpy(view.position, c->position, sizeof view.position);
    std::memcpy(view.centrePoint, c->centre, sizeof view.centrePoint);
    view.bodyRadius = c->scaledRadius;
    float face[3];
    // Only the point to face is wanted here; the null argument leaves out the other output.
    GizmoBuildIt_GetStandPoint(&view, nullptr, face);
    // A locked facing is respected: the builder goes on working without being turned.
    if (!view.lockFacing)
        c->facingYaw = Action_YawTowards(face[0] - c->position[0], face[2] - c->position[2]);
    if (pile->buildFlags & kBuildItPushOthers)
        GizmoBuildIt_PushCharactersAway(&view, pile);
}

} // namespace

uint32_t CharAction_JumpOptions(const CharacterInstance* c)
{
    // The default control routine's rule, with the magic types' own jumps.
    const uint32_t plain = CharControl_JumpMask(c);
    // Never-jump wins over magic, so this test must come before the mask is rebuilt below.
    if (plain == kNeverJump || !Has(c, "magic"))
        return plain;
    // Replaces the plain options and keeps just bits 0x100 and 0x4 of them. A plain mask of 0x104
    // becomes 0x114 when the game index is 1 and 0x11F otherwise.
    return (GameId_Index == 1 ? 0x10u : 0x1Bu) | (plain & 0x104u);
}

// A null character is ignored, while a null pad is allowed and reads as no input. The steps share
// the character's state, so moving one changes what the later ones see in the same frame.
void CharAction_RunRoutines(WorldInfo* world, CharacterInstance* c)
{
    if (!c)
        return;
    GamePadState* pad = c->typeBlock.control;
    const CharButtonMasks& b = gCharButtons;
    // The throw-release event lasts from the throw moment to the next frame's routines.
    c->flags4536 &= ~kCarryThrowRelease;
    // The use marker has taken the offer it saw; the first offer from here on
    // is this frame's.
    if (UseLinkRecord* offer = Character_UseLink(c))
        offer->requestedObject = nullptr;

    // Sampled once, before any step runs, and reduced to 0 or 1 so that the values can serve as
    // plain flags.
    const int32_t attack = Pressed(pad, b.attack) != 0, use = Pressed(pad, b.action) != 0;
    Character_UpdateTechnoUseOf(world, c);
    SpellItCharacter_Step(world, c);
    Character_UpdatePuzzleUseOf(world, c);
    Character_UpdateWaiting(c, nullptr, nullptr, nullptr, nullptr);
    Character_UpdateChoose(c, pad);
    SpellWheel_CharacterUpdate(c);
    SpellWheel_RefreshEntries(c);
    SpellWheel_SpecialTypeAim(c);
    Character_UpdateHang(c);
    // The ledge step runs only when a ledgeSwitch service is installed.
    if (gHangServices.ledgeSwitch)
        Character_UpdateLedgeTerrain(c);
    Character_UpdateClimb(c);
    Character_UpdateCloak(world, c, pad);
    Character_UpdateWater(c);
    Character_UpdateFrozen(c, Game_FrameTime);
    Character_UpdateShrug(c);
    // Greeting by button is for players; a computer character always passes 0 here, whatever its
    // pad says.
    Character_UpdateGreet(c, PlayerDriven(c) ? attack : 0);
    Character_UpdateCongratulate(c);
    Character_UpdateHold(c);
    Character_UpdatePushAndWall(c, 0);
    if (PlayerDriven(c))
        PlayerShooting(c, pad, attack, use);
    else
        Character_UpdateShootingAI(c, attack, Held(pad, b.attack) != 0, 0.0f);
    JumpControl(c, pad);
    Character_UpdateBigJump(c);
    Character_UpdateVehicleJump(c);
    SuperCarry_ProbeObject(c);
    SuperCarry_Update(world, c);
    // Tested after SuperCarry_Update so that the facing follows the action as that update left it.
    // The stick angle needs a real pad, hence the second test.
    if (SuperCarry_InAction(c) && pad)
        SuperCarry_UpdateFacing(c, pad->stickAngle);
    Barrel_Steer(c);
    BuildItStep(c);
    Character_LocomoteStep(world, c);
    Character_UpdateThrowDetonator(c, 0);
    if (Detonator_CharacterType(c) >= 0) // only characters with detonators place them
        Character_DetonatorControl(world, c);
    LightUp_Update(world, c);
    WandLight_UpdateCharacter(world, c);
    Phobia_Update(c);
    // The enchanted book offers its prompt to a player who comes near unseen.
    if (c->typeId >= 0 && c->typeId == gCharacterRules.cloakBook)
        Character_CloakProximityPrompt(c);
    RideObject_Update(world, c);
    // The flag was cleared at the top, so finding it set means a step of this same run raised it.
    // The release waits until here so that the other steps have finished with the carried object.
    if (c->flags4536 & kCarryThrowRelease)
        SuperCarry_ReleaseObject(c, kReleaseThrow);
}

void CharActions_RunAllRoutines()
{
    // The pool pointer is part of the loop condition, so a pool that has not been set up simply
    // runs nothing. Slots are visited in index order, and earlier characters' changes are visible
    // to later ones.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (Live(c))
            CharAction_RunRoutines(gCurrentWorld, c);
    }
}

void CharActionRoutines_InstallIds()
{
    // InBarrel and GizItem are looked up among the action types, the carry and choose names among
    // the animations; the two lookups are not interchangeable.
    gContactActions.inBarrel = static_cast<int16_t>(ActionType_FindByName("InBarrel"));
    HitActionIds_Load();
    SuperCarryIds& s = gSuperCarryIds;
    s.gizItem = static_cast<int16_t>(ActionType_FindByName("GizItem"));
    s.pickup = Anim("supercarry_pickup");
    s.swimPickup = Anim("Swim_Supercarry_Pickup");
    s.putDown = Anim("supercarry_putdown");
    s.idle = Anim("supercarry_idle");
    s.swimIdle = Anim("Swim_Supercarry_Idle");
    s.walk = Anim("supercarry_walk");
    s.swim = Anim("Swim_Supercarry_Swim");
    s.throwAnim = Anim("supercarry_throw");
    s.bash = Anim("supercarry_bash");
    s.jump = Anim("supercarry_jump");
    s.fall = Anim("supercarry_fall");
    s.fallLand = Anim("supercarry_fallland");
    s.land = Anim("supercarry_land");
    // The ordinary landing animations are kept beside the carrying ones under separate fields, so
    // neither pair overwrites the other.
    s.plainFallLand = Anim("fallland");
    s.plainLand = Anim("land");
    ChooseServices& choose = gChooseServices;
    choose.idleAnim = Anim("idle");
    choose.chooseAnim = Anim("choose");
    choose.swimChooseAnim = Anim("Swim_Choose");
    gLocomoteCaster.forceAnim = Anim("force");
    WandLight_InstallIds();
}

void CharActionRoutines_Reset() {}

void CharActions_LevelReset(WorldInfo* world)
{
    CharActionRoutines_Reset();
    // Each player slot's bat swarm is set up for the level.
    SonarBats_Init(world);
}
