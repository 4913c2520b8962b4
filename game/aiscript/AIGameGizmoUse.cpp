// Script rows that send the caller's character to a level gizmo and use it:
// a lever, a grapple point, a dynamic grapple, a ledge, and the triggers of a trigger set.

#include "game/aiscript/AIGameGizmoUse.h"

#include "game/aiscript/AIGameActionWords.h"
#include "game/gizmos/GizmoGround.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterGrapple.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/levels/TriggerSets.h"
#include "gameapi/ai/AIData.h"
#include "game/spells/MagicTargets.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GrappleHang.h"
#include "game/actions/Jumping.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/actions/FixedActionIds.h"
#include "game/controls/GamePads.h"
#include "gameapi/ai/AIScriptMoves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Carries out script lines that take many calls to finish. On the first call a handler reads the
// line's words and keeps its target, stand point and flags in the instance's scratch fields; later
// calls renew the move request and, once the character is close enough, hold a button or set a
// special request. Returning 1 ends the line and 0 keeps it running. The grapple row and the
// trigger-set rows share one approach routine, and AIAct_UseTriggerSet picks a set and then hands
// over to AIAct_HelpWithTriggers.
float gAIGameInteractionRadius = 0.1f;

namespace {

constexpr uint32_t kSpecialButton = 0x20;
constexpr uint32_t kCanPullLevers = 0x80000000u; // behaviour flags word 2
constexpr uint8_t kRequestNone = 0;
constexpr uint8_t kRequestGrapple = 1;
constexpr uint8_t kRequestTechno = 2;
constexpr uint8_t kRequestLedge = 6;
constexpr uint8_t kRequestSwitch = 10;
// Action ids of the action-type table.
constexpr int32_t kActJump = 0;
constexpr int32_t kActBigJump = 30;
constexpr int32_t kActGrapple = 68;
constexpr int32_t kActGrappleCatch = 99;

// The line's fields: the lever, the stand point, the radius and the press timer.
float* Stand(AIScriptInstance* i) { return i->scratchValues; }
// Values 0 to 2 hold the stand point, 3 the radius and 4 the press timer. The ledge row also uses
// 5 and 6, so a new field must not overlap these.
float& Radius(AIScriptInstance* i) { return i->scratchValues[3]; }
float& PressTimer(AIScriptInstance* i) { return i->scratchValues[4]; }

float FlatDistanceSq(const float* a, const float* b)
{
    // Height is left out and the result stays squared: points 3 apart in x and 4 apart in z give
    // 25, whatever their heights.
    const float x = a[0] - b[0], z = a[2] - b[2];
    return x * x + z * z;
}

GizmoSys* LevelGizmos() { return gCurrentWorld ? GizmoWorld_GizmoSys(gCurrentWorld) : nullptr; }

template <class T>
T* NamedOfType(int32_t type, const char* name)
{
    GizmoSys* sys = LevelGizmos();
    // The cast gives null when the gizmo found is of another class, so callers need just one null
    // check for a missing world, type, name or match.
    return sys && type >= 0 && name ? dynamic_cast<T*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, type, name))) : nullptr;
}

// The creature's capability bits of the capability table's entry of that name (none without one).
bool HasCapability(const AICreature* creature, const char* name)
{
    const uint32_t mask = uint32_t(AIGame_SetupCapability(nullptr, name));
    // A name without a table entry gives a mask of 0 and so counts as not having the capability.
    // With a mask of several bits, one shared bit is enough.
    return creature && mask && (creature->capability & mask);
}

bool HangsOn(const CharacterInstance* c, const GizmoBase* grapple)
{
    // The action alone would also be true on another hook, so the action gizmo must be this
    // grapple too.
    return grapple && (AIGame_InAction(c, kActGrapple) || AIGame_InAction(c, kActGrappleCatch)) &&
           c->actionGizmo == Gizmo_Handle(const_cast<GizmoBase*>(grapple));
}

void MoveTo(AICreature* creature, const float* point, int32_t mode, float goal = 0.0f)
{
    AIGame_MoveTo(creature, point, mode, 0.0f, goal);
}

// The grapple rows' approach: the move request to the stand point; without
// the grapple capability the ability presses; with it, once the character
// stands within the interaction radius it jumps and goes straight on to the
// point under the hook, asking for the grapple. jumped: the line's
// jump-started flag; level: the request's level.
void ApproachGrapple(AICreature* creature, CharacterInstance* c, GizmoGrapple* grapple, const float* stand,
                     uint8_t* jumped, float* pressTimer, uint8_t level)
{
    MoveTo(creature, stand, 1);
    // A character that can't grapple still walks to the stand point, but it makes ability presses
    // there instead of jumping.
    if (!HasCapability(creature, "grapple")) {
        AIGame_AbilityPresses(c, pressTimer);
        return;
    }
    // The flag and the jump action must both hold. If the jump has ended without a catch, control
    // falls through to the distance test and the character can jump again.
    if (*jumped && AIGame_InAction(c, kActJump)) {
        MoveTo(creature, grapple->groundPoint, 7, creature->followDistance);
        Character_SetSpecialRequest(c, nullptr, kRequestGrapple, level, 1.0f);
        return;
    }
    if (FlatDistanceSq(creature->position, stand) < gAIGameInteractionRadius) {
        AIGame_HoldButtons(c, gPadMasks[2]);
        MoveTo(creature, grapple->groundPoint, 7, creature->followDistance);
        Character_SetSpecialRequest(c, nullptr, kRequestGrapple, level, 1.0f);
        *jumped = 1;
    }
}

} // namespace

// The line ends when the pull begins, not when the lever is down. It also ends at once if the
// lever is missing, is already down, or is pulled with the "instant" word.
int32_t AIAct_PullLever(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        GizSwitch* lever = nullptr;
        bool instant = false;
        // The defaults are set before the words are read, so that a "radius=" word can replace
        // them.
        Radius(instance) = gAIGameInteractionRadius;
        PressTimer(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* v = nullptr;
            if ((v = AIGame_FindKeyValue(&words[i], 1, "lever=")))
                lever = dynamic_cast<GizSwitch*>(
                    Gizmo_AsBase(GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), gGizSwitchType, v)));
            else if (aigame::Whole(words[i], "instant"))
                instant = true;
            else if ((v = AIGame_FindKeyValue(&words[i], 1, "radius=")))
                Radius(instance) = AIScript_WordValue(instance, v);
        }
        // Stored before the check, so a null lever also replaces whatever pointer the scratch
        // field held before.
        instance->scratchPointer = lever;
        // A lever already down has nothing left to pull.
        if (!lever || (lever->switchFlags & kSwitchDown))
            return 1;
        // The point is copied so that lowering it to the ground changes this line's stand point
        // and not the lever's own use point.
        std::memcpy(Stand(instance), lever->usePoint, sizeof lever->usePoint);
        float normal[3] = {0.0f, 1.0f, 0.0f};
        const float ground = Gizmo_GroundBelow(lever->usePoint, 0.2f, normal);
        // When the probe finds no ground, the height of the use point is kept.
        if (ground != kSwitchNoGround)
            Stand(instance)[1] = ground;
        // The lever is hit directly, without a walk, a button press or a test of whether the
        // character can pull levers.
        if (instant) {
            GizSwitch_PullHit(lever);
            return 1;
        }
    }
    auto* lever = static_cast<GizSwitch*>(instance->scratchPointer);
    if (!lever)
        return 1;
    // Being in the switch action is not enough: the character must be using this lever, not
    // another one.
    if (AIGame_InAction(c, gSwitchUser.switchAction) && c->actionGizmo == Gizmo_Handle(lever))
        return 1;
    AIGame_MoveTo(creature, Stand(instance), 1, 0.0f, 0.0f);
    // The right to pull comes from the character's behaviour flags, not from the capability table
    // that the grapple and ledge rows use.
    if (!(c->behaviourFlags[1] & kCanPullLevers)) {
        AIGame_AbilityPresses(c, &PressTimer(instance));
        return 0;
    }
    const float r = Radius(instance);
    // The distance is squared, so the radius is squared as well: 0.1 means a squared distance
    // below 0.01. While the lever is marked as held, no new press or request is made.
    if (FlatDistanceSq(creature->position, Stand(instance)) < r * r && !(lever->switchFlags & kSwitchHeld)) {
        instance->lookAt = lever->position;
        AIGame_HoldButtons(c, kSpecialButton);
        Character_SetSpecialRequest(c, nullptr, kRequestSwitch, 2, 0.0f);
    }
    return 0;
}

// Once the character hangs on the grapple, the line keeps returning 0, so it does not end by
// itself on success.
int32_t AIAct_UseGrapple(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    float* stand = Stand(instance);
    if (first) {
        PressTimer(instance) = 0.0f;
        instance->scratchBytes[0] = 0;
        auto* grapple = NamedOfType<GizmoGrapple>(GizmoGrapple_TypeId, AIGame_FindKeyValue(words, count, "name="));
        instance->scratchPointer = grapple;
        const char* at = AIGame_FindKeyValue(words, count, "locator=");
        AIConvexLocator* locator = at ? AIGame_FindLocator(system, at) : nullptr;
        // A locator that is found takes priority over the point under the hook. If its name finds
        // nothing, the grapple's own point is used.
        if (locator)
            locator->GetPosition(stand);
        else if (grapple)
            std::memcpy(stand, grapple->groundPoint, 3 * sizeof(float)); // under the hook, on the ground
    }
    auto* grapple = static_cast<GizmoGrapple*>(instance->scratchPointer);
    // Without a grapple the request is cleared on every call; the line waits.
    if (!grapple) {
        Character_SetSpecialRequest(c, nullptr, kRequestGrapple, 0, 1.0f);
        return 0;
    }
    // Once the character hangs on this grapple, neither the move nor the request is renewed.
    if (HangsOn(c, grapple))
        return 0;
    ApproachGrapple(creature, c, grapple, stand, &instance->scratchBytes[0], &PressTimer(instance), 0);
    return 0;
}

// By default the character is put straight onto the ledge. With "snapto=FALSE" it walks to the
// stand point, jumps, and then tries to grab. After a valid start every path returns 0, so the
// line does not end by itself on success.
int32_t AIAct_UseLedge(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // The line's fields: stand point, press timer, jump time, height factor, snap and move-started flags.
    float* stand = Stand(instance);
    float& jumpTime = instance->scratchValues[5];
    float& heightFactor = instance->scratchValues[6];
    uint8_t& snap = instance->scratchBytes[0];
    uint8_t& started = instance->scratchBytes[1];
    if (first) {
        PressTimer(instance) = 0.0f;
        // These stay in force unless "jump_time=" or "height_factor=" replaces them.
        jumpTime = 1.25f, heightFactor = 0.25f;
        snap = 1, started = 0;
        GizmoLedge* ledge = nullptr;
        AIConvexLocator* locator = nullptr;
        for (int32_t i = 0; words && i < count; ++i) {
            char** w = &words[i];
            const char* v = nullptr;
            // This word cancels: it clears the special request and ends the line, and the words
            // after it are not read.
            if (aigame::Whole(*w, "FALSE")) {
                Character_SetSpecialRequest(c, nullptr, kRequestNone, 0, 0.0f);
                return 1;
            }
            // Must come before the general "name=" test, which would otherwise look for a ledge
            // called "current". If the character's action gizmo is not a ledge, the cast gives
            // null and the line ends below.
            if (aigame::Whole(*w, "name=current"))
                ledge = dynamic_cast<GizmoLedge*>(Gizmo_AsBase(c->actionGizmo));
            else if ((v = AIGame_FindKeyValue(w, 1, "name=")))
                ledge = NamedOfType<GizmoLedge>(GizmoLedge_TypeId, v);
            else if ((v = AIGame_FindKeyValue(w, 1, "locator=")))
                locator = AIGame_FindLocator(system, v);
            else if ((v = AIGame_FindKeyValue(w, 1, "jump_time=")))
                jumpTime = AIScript_WordValue(instance, v);
            else if ((v = AIGame_FindKeyValue(w, 1, "height_factor=")))
                heightFactor = AIScript_WordValue(instance, v);
            else if (aigame::Whole(*w, "snapto=FALSE"))
                snap = 0;
            else if (aigame::Whole(*w, "snapto"))
                snap = 1;
        }
        instance->scratchPointer = ledge;
        // A locator sets where the character stands, but the ledge must still be named, because it
        // is what gets grabbed.
        if (locator)
            locator->GetPosition(stand);
        else if (ledge)
            std::memcpy(stand, ledge->position, 3 * sizeof(float));
        // Lowered onto the ground by the game's ground probe (the one the lever's stand point uses).
        float normal[3] = {0.0f, 1.0f, 0.0f};
        const float ground = ledge ? Gizmo_GroundBelow(stand, 0.2f, normal) : kSwitchNoGround;
        // The point is only ever lowered: at height 2.0, ground at 1.4 moves it to 1.4, while
        // ground at 2.1 leaves it alone. The lever row takes the ground height in both cases.
        if (ground != kSwitchNoGround && ground < stand[1])
            stand[1] = ground;
    }
    auto* ledge = static_cast<GizmoLedge*>(instance->scratchPointer);
    if (!ledge)
        return 1;
    auto grabFrom = [&](const float* from) {
        float grab[3];
        uint16_t angle = 0;
        // If no grab point is found nothing changes, so the next call can try again from the
        // character's new position.
        if (Ledge_FindGrabFor(c, from, ledge, grab, &angle)) {
            Ledge_PlaceAtGrab(c, ledge, grab, angle);
            Character_SetSpecialRequest(c, nullptr, kRequestLedge, 0, 1.0f);
        }
    };
    // Snapping needs neither the walk nor the ledge capability; each call tries the grab from
    // where the character is.
    if (snap) {
        grabFrom(c->centre);
        return 0;
    }
    if (started) {
        // In this phase of the big jump no grab is tried. After it, each call makes an attempt.
        if (AIGame_InAction(c, kActBigJump) && c->typeBlock.action.subState == 1)
            return 0;
        grabFrom(c->centre);
        return 0;
    }
    MoveTo(creature, stand, 1);
    // Checked before the jump, so a character without the capability goes to the stand point and
    // makes ability presses.
    if (!HasCapability(creature, "ledge")) {
        AIGame_AbilityPresses(c, &PressTimer(instance));
        return 0;
    }
    if (FlatDistanceSq(creature->position, stand) >= gAIGameInteractionRadius)
        return 0;
    // Jump so that the hands, not the feet, end at the ledge.
    float target[3] = {ledge->position[0], ledge->position[1] - (c->bottomPoint[1] - c->position[1]),
                       ledge->position[2]};
    const CharacterParams* params = CharList_Params(c->typeId);
    // Missing parameters count as a run speed of 0, which makes the reach 0 and selects the fixed
    // factor below instead of dividing by zero.
    const float reach = jumpTime * (params ? params->runSpeed : 0.0f);
    const float distance = std::sqrt(aigame::DistanceSq(c->position, target));
    // Scales the jump to the distance. With a jump time of 1.25 and a run speed of 2 the reach is
    // 2.5: a distance of 5 gives a factor of 2, while a distance of 1 gives 0.4, which is raised
    // to 0.5.
    const float speedFactor = reach != 0.0f ? std::max(0.5f, distance / reach) : 0.5f;
    Character_StartMoveTo(c, target, 0, heightFactor, speedFactor, 0, 0);
    // The jump counts as started only if the character really entered the action; otherwise the
    // next call tries again.
    if (AIGame_InAction(c, kActBigJump)) {
        // Subtracting 0x8000 turns by half the 16-bit range, and the cast wraps the result: 0x2000
        // becomes 0xA000. All three angles are set together so that none still holds the old
        // heading.
        c->yaw = c->facingYaw = c->targetYaw = uint16_t(ledge->angleY - 0x8000);
        started = 1;
    }
    return 0;
}

// Works on whichever trigger of a set is assigned to the character. Each path returns 0, so the
// line itself never reports an end.
int32_t AIAct_HelpWithTriggers(RY_AIACT_ARGS)
{
    (void)system, (void)words, (void)count;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    if (!own || !instance)
        return 0;
    if (first) {
        PressTimer(instance) = 0.0f;
        instance->scratchBytes[0] = 0;
    }
    for (int32_t i = 0; words && i < count; ++i)
        AIGame_ApplySpeedWord(creature, words[i]);
    // When the character is riding and has a controller, the controller's assignment, actions and
    // requests are used, while the move requests still go to the calling creature.
    CharacterInstance* c = (own->riding & 1) && own->typeBlock.controller ? own->typeBlock.controller : own;
    int32_t s = -1, t = -1;
    // The indexes are used only after this succeeds; until then they hold -1.
    if (!TriggerSets_Assigned(c, &s, &t))
        return 0;
    TriggerSet& set = gTriggerSets.sets[s];
    GizmoBase* trigger = Gizmo_AsBase(set.triggers[t]);
    const float* stand = set.standPoints[t];
    if (!trigger)
        return 0;
    auto* grapple = dynamic_cast<GizmoGrapple*>(trigger);
    // A character already hanging on its grapple takes this branch and returns, so the approach
    // isn't started again.
    if (grapple && HangsOn(c, grapple)) {
        CharacterGrappleState* g = Character_GrappleState(c);
        g->state = 5;
        Character_SetSpecialRequest(c, nullptr, kRequestGrapple, 50, 1.0f);
        Grapple_UpdateHang(c);
        // Climb to the first player's height while a player hangs on a grapple of this set.
        CharacterInstance* lead = PlayerSlots[0];
        bool playerHangs = false;
        // Bounded by the array size as well as by the set's count, so a larger count can't read
        // past the trigger array.
        for (int32_t k = 0; k < set.count && k < kTriggersPerSet; ++k)
            for (int32_t p = 0; p < kMaxPlayers; ++p)
                playerHangs = playerHangs || (PlayerSlots[p] && HangsOn(PlayerSlots[p], Gizmo_AsBase(set.triggers[k])));
        // Reset on each call, so climbing stops once no player hangs on the set or the heights
        // agree. With the lead at 2.0, a character at 1.9 gets 1, one at 2.1 gets 2, and one at
        // 2.03 stays at 0.
        g->climb = 0;
        if (playerHangs && lead) {
            if (c->position[1] < lead->position[1] - 0.05f)
                g->climb = 1;
            else if (c->position[1] > lead->position[1] + 0.05f)
                g->climb = 2;
        }
        return 0;
    }
    if (grapple) {
        // Uses the same approach as the grapple row, but with request level 50 where that row
        // passes 0.
        ApproachGrapple(creature, c, grapple, stand, &instance->scratchBytes[0], &PressTimer(instance), 50);
        return 0;
    }
    // For the other triggers the goal passed is 0.05, half the default interaction radius of 0.1.
    MoveTo(creature, stand, 1, 0.05f);
    const float r = gAIGameInteractionRadius;
    if (FlatDistanceSq(creature->position, stand) >= r * r)
        return 0;
    if (auto* lever = dynamic_cast<GizSwitch*>(trigger)) {
        // Without the lever's own pull animation the character just stays at the stand point;
        // there are no ability presses here.
        if (c->record && CharDef_HasAnim(c->record, lever->pullAnim)) {
            instance->lookAt = lever->position;
            AIGame_HoldButtons(c, kSpecialButton);
            Character_SetSpecialRequest(c, nullptr, kRequestSwitch, 2, 0.0f);
        }
    } else if (auto* magic = dynamic_cast<GizmoMagic*>(trigger)) {
        // The dark flag is passed on so that the check is for the kind of magic this target needs.
        // A character without it makes ability presses instead.
        if (MagicTargets_HasMagicFor(c, (magic->magicFlags & kMagicDark) != 0)) {
            instance->lookAt = magic->position;
            MagicTargets_AimMagicAt(c, magic);
        } else {
            AIGame_AbilityPresses(c, &PressTimer(instance));
        }
    } else if (auto* techno = dynamic_cast<GizmoTechno*>(trigger)) {
        // Needs the "pulllever" animation, and sets the request without holding a button.
        if (c->record && CharDef_HasAnim(c->record, CharAnim_FindActionByName("pulllever"))) {
            instance->lookAt = techno->position;
            Character_SetSpecialRequest(c, nullptr, kRequestTechno, 1, 0.0f);
        }
    }
    return 0;
}

int32_t AIAct_UseTriggerSet(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !PlayerSlots[0])
        return 0;
    // Runs on each call, not just the first, and comes before the shared handler because that
    // handler looks up the assigned trigger.
    if (const char* v = AIGame_FindKeyValue(words, count, "set="))
        TriggerSets_Use(c, AIGame_ToInt(AIScript_WordValue(instance, v)));
    return AIAct_HelpWithTriggers(system, instance, creature, words, count, first);
}
// Scratch: the follow flags (byte 0) and the climb mode (byte 1: 1 up, 2 down).
int32_t AIAct_AttachToDynamicGrapple(RY_AIACT_ARGS)
{
    constexpr uint8_t kRequestGrapple = 1;
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        // Both bytes are cleared first, since the words below only set them and a line without
        // such words must start from zero.
        instance->scratchBytes[0] = 0;
        instance->scratchBytes[1] = 0;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            // Speed words are consumed here; the remaining words are flags. If both "up" and
            // "down" are given, the later one wins.
            if (AIGame_ApplySpeedWord(creature, w))
                continue;
            if (aigame::Whole(w, "ignore_radius"))
                instance->scratchBytes[0] |= uint8_t(kAIFollowIgnoreRadius);
            else if (aigame::Whole(w, "up"))
                instance->scratchBytes[1] = 1;
            else if (aigame::Whole(w, "down"))
                instance->scratchBytes[1] = 2;
        }
    }
    const uint8_t mode = instance->scratchBytes[1];
    // Searched again on each call from the character's current centre, so the target can change as
    // the character moves.
    GizmoGrapple* g = DynamicGrapple_FindNearest(gCurrentWorld, c->centre, 1);
    const bool onIt = AIGame_InAction(c, gFixedActions.grapple) || AIGame_InAction(c, gFixedActions.grappleCatch);
    // Ends the line when there is no grapple, when the nearest is in use, or when the character is
    // grappling and no direction was asked for. With "up" or "down", grappling alone does not end
    // it.
    if (!g || DynamicGrapple_InUse(g) || (onIt && !mode))
        return 1;
    AICharacter_Follow(creature, g->hookPoint, nullptr, instance->scratchBytes[0], 0.1f);
    // Close means less than 1 unit away horizontally; height is ignored because the hook may hang
    // well above the character.
    if (FlatDistanceSq(c->centre, g->hookPoint) < 1.0f) {
        Character_SetSpecialRequest(c, nullptr, kRequestGrapple, 0, 1.0f);
        // The control may be absent, in which case just the request is made. The button is added
        // with an OR, so others already requested are kept.
        if (c->typeBlock.control)
            c->typeBlock.control->requested |= gPadMasks[3];
    }
    // Written on each call that gets this far, so a line without "up" or "down" also clears a
    // direction left from before.
    c->grappleDirection = mode;
    return 0;
}
