/*
 * Runs a character's gizmo, item and spell steps for one frame in a fixed order, each working on
 * the action and position the steps before it left. The pull chain and the teleport crawl work on
 * records of their own: a step copies the character in, runs the update and copies the result
 * back. Those records stay in two maps between frames while the action lasts, and the release
 * functions drop them when the character lets go early. The pull chain's movement callback reads
 * the same record, so it has an effect only after a step has left one.
 */
#include "game/actions/CharControl.h"
#include "game/actions/ActionAsks.h"

#include "game/characters/AlterEgo.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/app/GameFlow.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/CharacterAlert.h"
#include "game/hud/Hints.h"
#include "game/sound/GameSfx.h"
#include "game/controls/GamePads.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoSecurityDoorStep.h"
#include "game/gizmos/GizmoSignalStep.h"
#include "game/gizmos/GizmoSwitchStep.h"
#include "game/gizmos/GizmoTeleportCrawl.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/LadderCharacter.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/gizmos/TubeCharacter.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/gizmos/DigCharacter.h"
#include "game/gizmos/HatMachineCharacter.h"
#include "game/gizmos/MixerCharacter.h"
#include "game/gizmos/LightBeamCharacter.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/spells/MagicCharacter.h"
#include "game/spells/SpellCharacterLink.h"

#include <cstring>
#include <unordered_map>

// The pull chain and the hatch crawl keep state of their own between frames
// (the chain or hatch used, the crawl phase, the flaps); it lives here, keyed by
// the character, only while the character is in that action. Everything the
// character record has is copied in before the update and back after it.
namespace {

// Keys are plain addresses, so an entry must not outlive its character. References into an
// unordered_map survive the insertion of other entries, but not the erasing of their own.
std::unordered_map<const CharacterInstance*, ChainPuller> gPullers;
std::unordered_map<const CharacterInstance*, TeleportCrawler> gCrawlers;

void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }
uint32_t TypeFlags(const CharacterInstance* c) { return c->entry ? c->entry->kindFlags : 0u; }

// The frame's request: the action button, for a character the pad drives.
int32_t InputRequest(const CharInputs& in) { return in.actionPressed || in.actionHeld ? 1 : 0; }

// Character_SetAction is called only when the id changes, so an action that goes on is not set
// anew each frame. Callers write the animation and timer afterwards, so that their values are the
// ones that stay.
void WriteAction(CharacterInstance* c, int32_t id)
{
    if (c->typeBlock.action.id != id)
        Character_SetAction(&c->typeBlock.action, static_cast<int16_t>(id));
}

// The velocity is copied in but not back: the chain's movement reaches the character through
// PullChainAction_MoveCharacter, which fills desiredVelocity.
void PullChainStep(CharacterInstance* c, const CharInputs& in)
{
    const PullChainCharacterHooks& h = gPullChainCharacter;
    CharActionBlock& a = c->typeBlock.action;
    ChainPuller& p = gPullers[c];
    // If something else ended the pull since the last step, its chain and phase are stale, so the
    // update starts from an empty record.
    if (a.id != h.pullChainAction)
        p = ChainPuller{};
    p.character = c;
    p.actionId = a.id;
    p.actionAnim = a.animation;
    p.actionTimer = a.timer;
    p.inputRequest = InputRequest(in);
    p.playerControlled = Character_IsPlayerControlled(c) != 0;
    p.lockFacing = c->facingLock != 0;
    p.facing = c->facingYaw;
    p.yaw = p.yawCopy = c->yaw;
    Copy3(p.searchPoint, c->position);
    Copy3(p.position, c->position);
    Copy3(p.moveVelocity, c->velocity);
    // The update expects pad bits, so a fresh press of the action button is passed on as the drop
    // button. Holding it counts only in inputRequest.
    p.padPressed = in.actionPressed ? h.dropButton : 0u;
    p.typeFlags = TypeFlags(c);

    Character_PullChainUpdate(gCurrentWorld, &p, Game_FrameTime);

    WriteAction(c, p.actionId);
    a.animation = static_cast<int16_t>(p.actionAnim);
    a.timer = p.actionTimer;
    c->facingYaw = p.facing;
    c->yaw = p.yaw;
    Copy3(c->position, p.position);
    // A character that is not pulling keeps no entry, so the one made by the lookup above goes
    // again in the same frame. The reference p is dead after this.
    if (p.actionId != h.pullChainAction)
        gPullers.erase(c);
}

// Runs after PullChainStep, so a chain taken in this frame is already the action id that the crawl
// sees. Unlike the chain, the crawl writes the velocity back as well.
void TeleportStep(CharacterInstance* c, const CharInputs& in)
{
    CharActionBlock& a = c->typeBlock.action;
    TeleportCrawler& t = gCrawlers[c];
    if (a.id != gTeleportCrawl.teleportAction) {
        const float cooldown = t.useCooldown;
        t = TeleportCrawler{};
        t.useCooldown = cooldown;
    }
    t.character = c;
    t.typeFlags = TypeFlags(c);
    t.actionId = a.id;
    t.actionAnim = a.animation;
    t.actionTimer = a.timer;
    t.inputRequest = InputRequest(in);
    t.playerControlled = Character_IsPlayerControlled(c) != 0;
    t.lockFacing = c->facingLock != 0;
    t.facing = c->facingYaw;
    t.yaw = c->yaw;
    Copy3(t.searchPoint, c->position);
    Copy3(t.centrePoint, c->centre);
    Copy3(t.position, c->position);
    Copy3(t.velocity, c->velocity);

    // Gets the fresh press by itself besides inputRequest, which is also 1 while the button is
    // only held.
    Character_TeleportUpdate(gCurrentWorld, &t, in.actionPressed, Game_FrameTime);

    WriteAction(c, t.actionId);
    a.animation = static_cast<int16_t>(t.actionAnim);
    a.timer = t.actionTimer;
    c->facingYaw = t.facing;
    c->yaw = t.yaw;
    Copy3(c->position, t.position);
    Copy3(c->velocity, t.velocity);
    if (t.actionId != gTeleportCrawl.teleportAction)
        gCrawlers.erase(c);
}

// The use records of both gizmos, through the character's link record.
} // namespace

void CharControl_LaterGizmoSteps(CharacterInstance* c, const CharInputs& in)
{
    // The maps are filled only by steps behind this check, so they never hold a null key.
    if (!c)
        return;
    // Steps that pass actionPressed act on a new press; those that pass InputRequest also go on
    // while the button is held. The inputs are const, so no step can use up a press for the next
    // one by changing them.
    HatMachineCharacter_Step(gCurrentWorld, c, in.actionPressed != 0);
    GizmoMixerCharacter_Step(gCurrentWorld, c, InputRequest(in) != 0);
    PullChainStep(c, in);
    TeleportStep(c, in);
    LedgeCharacter_Step(gCurrentWorld, c, InputRequest(in), Game_FrameTime);
    LadderCharacter_Step(gCurrentWorld, c, InputRequest(in), Game_FrameTime);
    // An AI character's grapple frame is its script's (Grapple_UpdateHang).
    if (Character_IsPlayerControlled(c))
        Character_GrappleStep(gCurrentWorld, c, 0, false, Game_FrameTime);
    Character_UpdateThrowAiming(gCurrentWorld, c);
    SecurityDoor_CharacterStep(gCurrentWorld, c, in.actionPressed != 0, Game_FrameTime);
    // The item phases and the pick-up, before the switches and casts below can take the press.
    Character_UpdateItemUse(c, in.attackPressed, in.actionPressed, 0);
    SignalCharacter_Step(gCurrentWorld, c, Game_FrameTime);
    GizSwitch_CharacterStep(gCurrentWorld, c, in.actionPressed != 0, Game_FrameTime);
    // Casting at magic targets is held on the use button.
    MagicCharacter_Step(gCurrentWorld, c, in.actionPressed != 0, in.actionHeld != 0);
    SpellCharacter_Step(c, Game_FrameTime);
    Character_DigStep(gCurrentWorld, c);
    TubeCharacter_Step(gCurrentWorld, c);
    LightBeamCharacter_Step(gCurrentWorld, c, InputRequest(in) != 0);
}

// A character let go of everything: the hatches of its crawl are free again,
// and a chain it holds that is not down loses its phases.
void Character_ReleaseTeleportsOf(CharacterInstance* c)
{
    auto it = gCrawlers.find(c);
    if (it == gCrawlers.end())
        return;
    // The action may have changed since the last step copied it, so the release is given the
    // current id.
    it->second.actionId = c->typeBlock.action.id;
    Character_ReleaseTeleports(&it->second);
    gCrawlers.erase(it);
}

void Character_ReleasePullChainOf(CharacterInstance* c)
{
    auto it = gPullers.find(c);
    if (it == gPullers.end())
        return;
    // The chain is let go only while the pull is still the current action; otherwise just the
    // record is dropped.
    if (c->typeBlock.action.id == gPullChainCharacter.pullChainAction)
        GizmoPullChain_ReleaseChain(it->second.actionObject);
    gPullers.erase(it);
}


// Returns 0 and leaves the character alone when it is null or has no pull record.
uint32_t PullChainAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    auto it = c ? gPullers.find(c) : gPullers.end();
    if (it == gPullers.end())
        return 0;
    ChainPuller& p = it->second;
    // Position, velocity and animation may have changed since the step, so they are read again
    // before the move.
    Copy3(p.position, c->position);
    Copy3(p.moveVelocity, c->velocity);
    p.actionAnim = c->typeBlock.action.animation;
    const int32_t r = PullChainAction_Move(gCurrentWorld, &p);
    // Only X and Z come from the chain. The vertical speed is the character's own, so a fall of -2
    // stays -2 whatever the pull asks.
    c->desiredVelocity[0] = p.moveVelocity[0];
    c->desiredVelocity[1] = c->velocity[1];
    c->desiredVelocity[2] = p.moveVelocity[2];
    return static_cast<uint32_t>(r);
}

void CharControl_InstallGizmoUseHooks()
{
    LedgeCharacter_InstallHooks();
    LadderCharacter_InstallHooks();
    GrappleCharacter_InstallHooks();
    LocomoteCharacter_InstallHooks();
}
