// Script rows that set a character's vehicle settings, AI-control override,
// control system, zone speed, gravity, phobias, lighting, terrain collision
// and whip, and the level's effect restart and line-of-sight switch.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/ZoneSpeed.h"
#include "game/camera/CameraZones.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterSettings.h"
#include "game/characters/CharacterTempChange.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/EffectSlots.h"
#include "game/extras/Extras.h"
#include "game/characters/ForceBack.h"
#include "game/vehicles/VehicleRequests.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using namespace aigame;

namespace {

// Stored as the gravity height when a script line supplies no height of its own.
constexpr float kNone = 1.0e9f;
constexpr uint32_t kCharAIControl = 1u << 10;       // state flags: the script's AI-control switch
constexpr uint32_t kVehicleArmour = kCharVehicleArmoured;
constexpr uint32_t kVehicleCustomImpact = 1u << 3;
constexpr uint32_t kVehicleUnlit = 1u << 15;
constexpr uint32_t kBehaviour1ZoneSpeedSet = 0x200000; // word 1: the zone speed has been taken up
constexpr uint32_t kBehaviour4WhipDisabled = 1u << 30;
// The whip can be held under either of two ability bits, and each is tested separately. The list
// is 64-bit to match the ability mask; both bits fit the 32-bit argument they are later cast to.
constexpr uint64_t kWhipAbilities[] = {1u << 7, 1u << 12};
constexpr uint8_t kStanceRevived = 4;

// A number word made an integer.
int32_t IntOf(const AIScriptInstance* instance, const char* w) { return AIGame_ToInt(AIScript_WordValue(instance, w)); }

// Both bits must be set; a record that is in use but not active does not count.
bool InUse(const CharacterInstance& c) { return (c.stateFlags & (kCharInUse | kCharActive)) == (kCharInUse | kCharActive); }

// Brings a dying or dead character back under the script's control.
void Revive(CharacterInstance* c)
{
    // Clears the two timers and the state byte, then resets combat mode and stance. Flags below
    // the top byte, including the AI-control switch, are left alone.
    c->deathTimer = 0.0f;
    c->protectionTimer = 0.0f;
    // A nonzero top byte marks a character that is not alive. The mask drops that byte and keeps
    // the low 24 bits, so 0x01000403 becomes 0x00000403.
    if (c->stateFlags >> 24)
        c->stateFlags &= 0x00FFFFFFu;
    c->combatModes[1] = c->combatModes[0];
    const CharacterParams* p = CharList_Params(c->typeId);
    // A type without parameters gets stance 0 instead of a read through null.
    c->stances[0] = p ? p->defaultStance : 0;
    c->stances[1] = kStanceRevived;
}

} // namespace

// ---- the level ------------------------------------------------------------------

int32_t AIAct_ResetVFX(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count;
    // Every link down to the effect object is checked, since any of them may be null. With one
    // absent the row does nothing and still returns 1.
    if (first && gCurrentWorld && gCurrentWorld->container && gCurrentWorld->container->vfxThing)
        Vfx_ResetLevelPlayer(gCurrentWorld->container->vfxThing);
    return 1;
}

// Turns the bit on unless some word is "false", so a line with no words also turns it on. The flag
// sits on the level's pool and thus affects the level as a whole, not the creature running the
// script.
int32_t AIAct_DontRaycastLOS(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    CharacterPool* sight = gCharacterLevel.pool;
    if (!first || !sight)
        return 1;
    int32_t value = 1;
    for (int32_t i = 0; i < count; ++i)
        if (Whole(words[i], "false"))
            value = 0;
    AIGame_WriteBit(&sight->sightFlags, 0x1, value);
    return 1;
}

// ---- AI control and the control system ---------------------------------------------

// Scratch: pointer the target, value 0 the switch.
int32_t AIAct_SetAIOverrideControl(RY_AIACT_ARGS)
{
    // Words are read only on the first call. The result is kept in the instance's scratch fields,
    // and the part below works from those on every call.
    if (first) {
        CharacterInstance* target = AIGame_CreatureCharacter(creature);
        float on = 1.0f;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (Holds(w, "character"))
                target = GameHook_Call(system, std::strlen(w) >= 10 ? w + 9 : "");
            else if (Whole(w, "FALSE"))
                on = 0.0f;
        }
        instance->scratchPointer = target;
        instance->scratchValues[0] = on;
    }
    CharacterInstance* target = static_cast<CharacterInstance*>(instance->scratchPointer);
    if (!target)
        return 1;
    const bool on = instance->scratchValues[0] != 0.0f;
    // Reviving happens only when control is switched on; switching it off clears the bit and
    // leaves timers, stance and state as they are. The character in typeBlock.controller is
    // revived as well, but the AI-control bit is written on the target alone.
    if (on) {
        Revive(target);
        if (CharacterInstance* ridden = target->typeBlock.controller)
            Revive(ridden);
    }
    AIGame_WriteBit(&target->stateFlags, kCharAIControl, on);
    return 1;
}

// The value is always written, so a line without "rotational" sets the control system back to 0.
int32_t AIAct_SetControlSystem(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    uint8_t rotational = 0;
    for (int32_t i = 0; i < count; ++i)
        if (Whole(words[i], "rotational"))
            rotational = 1;
    c->ai.creature.controlSystem = rotational;
    return 1;
}

// ---- vehicles ------------------------------------------------------------------

int32_t AIAct_SetVehicleImpact(RY_AIACT_ARGS)
{
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    // Both masks are built from zero, so a call replaces the earlier layers and filter; only words
    // within one line add up.
    uint8_t layers = 0, filter = 0;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* v = After(words[i], "set_layer=")) {
            const int32_t n = IntOf(instance, v);
            // Layers are numbered 1 to 8 in scripts and stored as bits 0 to 7: set_layer=3 gives
            // 0x04, and together with set_layer=1 it gives 0x05. Numbers outside the range are
            // ignored, which also keeps the shift within the byte.
            if (n >= 1 && n <= 8) {
                layers |= uint8_t(1u << (n - 1));
                any = true;
            }
        } else if (const char* f = After(words[i], "set_filter=")) {
            // ALL selects all eight bits at once and is recognised first, so it is never read as a
            // number.
            const bool all = Whole(f, "ALL");
            const int32_t n = all ? 0 : IntOf(instance, f);
            if (all || (n >= 1 && n <= 8)) {
                filter |= all ? 0xFF : uint8_t(1u << (n - 1));
                any = true;
            }
        }
    }
    // If no word gave a valid layer or filter, the custom impact bit is cleared and both masks
    // become 0, which makes a bare line a reset.
    AIGame_WriteBit(&target->vehicleFlags, kVehicleCustomImpact, any);
    target->vehicleImpactLayers = layers;
    target->vehicleImpactFilter = filter;
    return 1;
}

// Words take effect in the order they are written, except the stage, which is applied once after
// the loop. Layer changes add to the masks left by earlier calls.
int32_t AIAct_SetVehicleDamageStage(RY_AIACT_ARGS)
{
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    // Stays 1 when no stage number is given, so a line with only layer or armour words also sets
    // the first stage.
    int32_t stage = 1;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* on = After(w, "layer_on=")) {
            const int32_t n = IntOf(instance, on);
            if (n >= 1 && n <= 32) {
                // Setting a layer in one mask clears it in the other, so no layer is both forced
                // on and forced off. layer_on=5 sets bit 4 here and clears bit 4 in the off mask;
                // for the same layer the later word wins.
                target->vehicleLayersOn |= 1u << (n - 1);
                target->vehicleLayersOff &= ~(1u << (n - 1));
            }
        } else if (const char* off = After(w, "layer_off=")) {
            const int32_t n = IntOf(instance, off);
            if (n >= 1 && n <= 32) {
                target->vehicleLayersOff |= 1u << (n - 1);
                target->vehicleLayersOn &= ~(1u << (n - 1));
            }
        } else if (const char* a = After(w, "Armour=")) {
            // Anything without TRUE in it clears the armour bit.
            AIGame_WriteBit(&target->vehicleFlags, kVehicleArmour, Holds(a, "TRUE"));
        } else if (!Holds(w, "character=")) {
            // Every word not recognised above is read as the stage number, so character= has to be
            // excluded or the name would replace the stage.
            stage = IntOf(instance, w);
        }
    }
    // Scripts count stages from 1 and the character code from 0, so 2 is passed as 1. A stage of 0
    // or less leaves the current stage alone.
    if (stage >= 1)
        Character_SetVehicleDamageStage(target, stage - 1);
    return 1;
}

int32_t AIAct_SetVehiclePFX(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    const char* effect = AIGame_FindKeyValue(words, count, "pfx=");
    // Off is the default: an effect named without TRUE is switched off. If both words appear, the
    // last one decides.
    int32_t on = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (Whole(words[i], "TRUE"))
            on = 1;
        else if (Whole(words[i], "FALSE"))
            on = 0;
    }
    // An absent pfx= and an empty one are treated alike, and no emitter is touched.
    if (effect && *effect)
        Vehicles_SetEmitterActive(target, effect, uint8_t(on));
    return 1;
}

// ---- speed and gravity --------------------------------------------------------------

int32_t AIAct_UseCurrentSpeed(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    int32_t use = 1;
    bool snap = false;
    // The value is the text 11 characters after the start of the word "multiplier", which skips
    // the name and one separator: "multiplier=1.5" gives 1.5. When the word is missing, 1.0 is
    // stored, so a factor from an earlier call does not carry over.
    float multiplier = 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (Whole(w, "FALSE"))
            use = 0;
        else if (Whole(w, "snaptospeed"))
            snap = true;
        else if (const char* at = RyStrIStr(w, "multiplier"))
            multiplier = AIScript_WordValue(instance, std::strlen(at) >= 11 ? at + 11 : "");
    }
    // The flag words are indexed from 0 but their constants are named from 1, so a kBehaviour3
    // flag belongs in element 2.
    AIGame_WriteBit(&c->behaviourFlags[2], kBehaviour3UseZoneSpeed, use);
    c->zoneSpeedMultiplier = multiplier;
    // The marker bit lets this block run once per character for as long as the bit stays set. The
    // camera zone is looked up only in that run, and only if snapping was asked for.
    if (use && !(c->behaviourFlags[0] & kBehaviour1ZoneSpeedSet)) {
        c->behaviourFlags[0] |= kBehaviour1ZoneSpeedSet;
        if (snap)
            GameCam_FindZone(gCurrentWorld, c);
    }
    // Comes last, when the multiplier and the zone flags are already stored. It does not depend on
    // use, so it also runs on a line that says FALSE.
    if (snap)
        Character_SetZoneSpeed(c, 1, 1);
    return 1;
}

// Sets the height at which gravity acts from a plain number or from a random pick between min= and
// max=. With "reset" or no words at all, the height becomes kNone.
int32_t AIAct_SetGravityHeight(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // Cleared before any word is read, so every first call on a character, even a reset, turns
    // gravity back on.
    c->behaviourFlags[1] &= ~kBehaviour2GravityOff;
    float& gravityHeight = c->gravityHeight;
    gravityHeight = kNone;
    float lo = 0.0f, hi = 0.0f;
    bool haveLo = false, haveHi = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (Whole(w, "reset")) {
            continue;
        } else if (const char* a = After(w, "min=")) {
            lo = AIScript_WordValue(instance, a);
            haveLo = true;
        } else if (const char* b = After(w, "max=")) {
            hi = AIScript_WordValue(instance, b);
            haveHi = true;
        } else {
            gravityHeight = AIScript_WordValue(instance, w);
        }
    }
    // A range needs both ends; a lone min= or max= has no effect. A complete range overrides a
    // plain number on the same line. With min 2, max 6 and r at 0.25, the height is 0.75 * 2 +
    // 0.25 * 6 = 3.
    if (haveLo && haveHi) {
        const float r = RyRandFloat();
        gravityHeight = (1.0f - r) * lo + r * hi;
    }
    return 1;
}

// Gravity is switched on unless one of the words is FALSE.
int32_t AIAct_ApplyGravity(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    int32_t on = 1;
    for (int32_t i = 0; i < count; ++i)
        if (Whole(words[i], "FALSE"))
            on = 0;
    Character_SetGravity(c, on);
    return 1;
}

// ---- force-back zones ---------------------------------------------------------------

int32_t AIAct_SetForceBack(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    // The words are compared together with their "type=" prefix. A type not listed here matches
    // nothing and leaves type at 0.
    static const struct {
        const char* word;
        int32_t type;
    } kTypes[] = {{"type=CHOKE", 1},  {"type=MEKKIN", 2},   {"type=ComboOpponent", 3}, {"type=Prefect", 5},
                  {"type=Troll", 6},  {"type=Absolute", 8}, {"type=Age", 7}};
    // The script's own character is the default and character= replaces it. It may be null for a
    // level script, in which case a locator can still place the zone.
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    AIConvexLocator* targetLocator = nullptr;
    float position[3] = {};
    bool havePosition = false, haveRadius = false, sightOnly = false, pull = false;
    float radius = 1.5f;
    int32_t type = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* n = After(w, "character=")) {
            target = GameHook_Call(system, n);
        } else if (const char* l = After(w, "locator=")) {
            if (AIConvexLocator* loc = AIGame_FindLocator(system, l)) {
                loc->GetPosition(position);
                havePosition = true;
                // An explicit radius wins in either order. If radius= came first, the locator's
                // radius is not taken; if it comes later, it overwrites it. With radius=3 and a
                // locator of radius 5 the zone gets 3.
                if (!haveRadius)
                    radius = loc->radius;
            }
        } else if (Whole(w, "tgtLoc=mylocator")) {
            // This word has to be matched before the general tgtLoc= case, which would look for a
            // locator that is literally named mylocator.
            targetLocator = instance ? instance->locator : nullptr;
        } else if (const char* t = After(w, "tgtLoc=")) {
            targetLocator = AIGame_FindLocator(system, t);
        } else if (const char* r = After(w, "radius=")) {
            radius = AIScript_WordValue(instance, r);
            haveRadius = true;
        } else if (Whole(w, "sight_only")) {
            sightOnly = true;
        } else if (Whole(w, "FALSE")) {
            // Ends the row at once, and no zone is added. Words before it have changed only local
            // variables, and words after it are not read.
            ForceBack_ClearZones();
            return 1;
        } else if (Whole(w, "PULL")) {
            pull = true;
        } else {
            for (const auto& k : kTypes)
                if (Whole(w, k.word))
                    type = k.type;
        }
    }
    // A zone needs a character or a place. Null is passed for the position unless a locator was
    // found, so an unset (0, 0, 0) is never taken for a real place.
    if (target || havePosition)
        ForceBack_AddZone(target, havePosition ? position : nullptr, radius, type, targetLocator, sightOnly, pull);
    return 1;
}

// ---- phobias, lighting, terrain and the whip --------------------------------------------

int32_t AIAct_IsPhobia(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    int32_t type = -1;
    uint8_t bits = 0;
    // NOT may stand anywhere in the line, since the change is applied only after all words are
    // read. A later kind= replaces an earlier one rather than adding to it.
    bool remove = false;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* t = After(words[i], "type="))
            type = AIGame_TypeIdByName(system, t);
        else if (const char* k = After(words[i], "kind="))
            bits = uint8_t(TypeTable_IdByName(k));
        else if (Whole(words[i], "NOT"))
            remove = true;
    }
    auto apply = [&](CharacterInstance& c) {
        uint8_t& own = c.phobiaBits;
        // Only the selected bits change. With own bits 0x05 and kind bits 0x04, NOT leaves 0x01;
        // without NOT they stay 0x05. The cast narrows the result, because the operators work on
        // int.
        own = remove ? uint8_t(own & ~bits) : uint8_t(own | bits);
    };
    // A type takes precedence over a single character: the change goes to each active pool member
    // of that type, and a named character is ignored.
    if (type >= 0) {
        for (int32_t i = 0; i < PoolCount(); ++i)
            if (InUse(gCharacterInstances[i]) && gCharacterInstances[i].typeId == type)
                apply(gCharacterInstances[i]);
        return 1;
    }
    if (target)
        apply(*target);
    return 1;
}

int32_t AIAct_SetNoLighting(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    if (!first || !target)
        return 1;
    bool unlit = false, hairToo = false;
    for (int32_t i = 0; i < count; ++i) {
        // The name must not reach the tests below, where any word without FALSE counts as a
        // switch.
        if (Holds(words[i], "character="))
            continue;
        unlit |= !Holds(words[i], "FALSE");
        hairToo |= Holds(words[i], "HairToo");
    }
    AIGame_WriteBit(&target->vehicleFlags, kVehicleUnlit, !unlit);
    // The pointer is declared and tested in one statement, because a character may have no hair
    // record.
    if (CharHairAttachment* hair = target->hair; hairToo && hair)
        hair->unlit = 1;
    return 1;
}

int32_t AIAct_NoTerrain(RY_AIACT_ARGS)
{
    // Accepts a null character and one without a ground collision record, so callers need no
    // checks of their own.
    auto write = [](CharacterInstance* c, int32_t value) {
        if (CharGroundCollision* g = c ? c->groundCollision : nullptr)
            AIGame_WriteBit(&g->flags, kGroundCollisionNoTerrain, value);
    };
    if (!first) {
        write(AIGame_CreatureCharacter(creature), 1);
        return 1;
    }
    CharacterInstance* target = AIGame_OwnOrNamed(system, creature, words, count);
    int32_t value = 1;
    for (int32_t i = 0; i < count; ++i)
        if (Whole(words[i], "false"))
            value = 0;
    // A nonzero set number sends the change to a whole spawn group, and a named or own character
    // is then not written separately.
    if (const int32_t set = AIGame_SetWord(instance, words, count)) {
        for (int32_t i = 0; i < PoolCount(); ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            // Needs only the in-use bit, unlike InUse above, so group members that are not active
            // yet are changed too.
            if ((c.stateFlags & kCharInUse) && c.ai.spawnGroup == set)
                write(&c, value);
        }
        return 1;
    }
    write(target, value);
    return 1;
}

// The whip stays as it is when no truth word is given.
int32_t AIAct_DisableWhip(RY_AIACT_ARGS)
{
    (void)instance, (void)creature, (void)first;
    bool named = false;
    // The character must be named in the words. The script's own creature is no fallback here, and
    // with no words or no match the row returns 0.
    CharacterInstance* target = AIGame_ContainsCharacter(system, words, count, &named);
    if (count == 0 || !target)
        return 0;
    // -1 stands for no truth word, a third state apart from on and off, so that the last step can
    // leave the bit alone.
    int32_t value = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (Holds(words[i], "true"))
            value = 1;
        else if (Holds(words[i], "false"))
            value = 0;
    }
    if (value == 0) {
        const uint64_t abilities = Character_GetAbilityMask(target);
        for (uint64_t whip : kWhipAbilities)
            if (abilities & whip)
                Character_RemoveItems(target, 1, 1, 0, uint32_t(whip), 0);
    }
    if (value >= 0)
        AIGame_WriteBit(&target->behaviourFlags[3], kBehaviour4WhipDisabled, value);
    return 1;
}

// ---- the alter ego ---------------------------------------------------------------

int32_t AIAct_DoAlterEgo(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    // Marks a temporary change as made by this row, so the next call can tell it from a change
    // with another source.
    constexpr int16_t kAlterEgoChange = 16;
    constexpr int32_t kAlterEgoPoofSlot = 195;
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    if (!own || !first)
        return 1;
    CharacterInstance* target = own;
    for (int32_t i = 0; i < count; ++i) {
        // The slot is copied as it is, so an empty player slot makes the target null and the row
        // returns 0 further down. If both players are named, the last word decides.
        if (Holds(words[i], "Player1"))
            target = PlayerSlots[0];
        else if (Holds(words[i], "Player2"))
            target = PlayerSlots[1];
    }
    if (!target)
        return 0;
    // Makes the row a toggle: if the running change carries this row's mark, the character is
    // changed back and the row is done. A change from another source does not match and goes on to
    // the start attempt below.
    if (target->tempChange && target->tempChange->source == kAlterEgoChange) {
        Character_EndTempChange(target, 0);
        Character_SpawnChangeEffect(target, nullptr);
        return 1;
    }
    const CharacterParams* p = CharList_Params(target->typeId);
    // The checks run from left to right: parameters must exist, a negative alterEgo means the type
    // has none, and only then is the change tried. The effect appears at the character's centre
    // only if the change did start.
    if (p && p->alterEgo >= 0 && Character_StartTempChange(target, 0.0f, p->alterEgo, 0, kAlterEgoChange))
        Effect_SpawnRef(gEffectSlots[kAlterEgoPoofSlot], target->centre, 1);
    return 1;
}
