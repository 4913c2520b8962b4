// Script rows that make things fly and flash: a scene object thrown at the
// first player, debris and timed effects at a place, the end of objects
// thrown by magic, and torpedo packets.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/hud/TorpedoPackets.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/spells/MagicCasting.h"
#include "game/actions/ActionAsks.h"
#include "game/characters/ActionBlock.h"
#include "game/levels/EffectSlots.h"
#include "game/actions/FixedActionIds.h"
#include "game/items/Ballistic.h"
#include "game/controls/GamePads.h"
#include "game/levels/GamePart.h"
#include "game/combat/ThrownDetonators.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using namespace aigame;

namespace {

// These rows read their settings from the script words, then create or change parts, effects,
// torpedo packets or a character's action. All but the removal of magic-thrown objects do nothing
// unless first is set, so a repeated call does not spawn or throw again. PlaceFromWords gives both
// debris rows their position. Each row returns 1 on every path, so the script gets the same result
// whether or not anything was made.
constexpr float kUnset = 1.0e9f;

// The text from the nth character of a word (1-based), "" past its end.
const char* From(const char* w, size_t n) { return std::strlen(w) >= n ? w + n - 1 : ""; }

// A place from the words: the caller's centre, then "x=", "y=", "z=", a
// character's centre, a locator's position or (when allowed) a level
// special's position, and the "dx=", "dy=", "dz=" offset at the end. False
// while a component is unset.
bool PlaceFromWords(AISystem* system, AIScriptInstance* instance, AICreature* creature, char** words,
                    int32_t count, bool specials, float* out)
{
    // kUnset marks a component that nothing has supplied yet. A caller without a character must
    // therefore get all three from the words: "x=1" and "z=2" alone fail for want of y.
    out[0] = out[1] = out[2] = kUnset;
    if (CharacterInstance* own = AIGame_CreatureCharacter(creature))
        std::memcpy(out, own->centre, sizeof(float) * 3);
    // Offsets are gathered apart and added after the loop, so word order does not matter to them:
    // "dx=1" before "x=5" still gives 6.
    float offset[3] = {};
    static const char* const kAxes[3] = {"x=", "y=", "z="};
    static const char* const kOffsets[3] = {"dx=", "dy=", "dz="};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        bool used = false;
        for (int k = 0; k < 3 && !used; ++k)
            if (const char* v = After(w, kOffsets[k])) {
                offset[k] = AIScript_WordValue(instance, v);
                used = true;
            }
        // A word taken as an offset goes no further, so "dx=2" is never also tried as "x=".
        if (used)
            continue;
        if (const char* n = After(w, "character=")) {
            // A name that finds nobody leaves the place as it was, and so do an unknown locator or
            // special. Among words that do resolve, the later one overwrites the earlier.
            if (CharacterInstance* c = GameHook_Call(system, n))
                std::memcpy(out, c->centre, sizeof(float) * 3);
        } else if (const char* l = After(w, "locator=")) {
            if (AIConvexLocator* loc = AIGame_FindLocator(system, l))
                loc->GetPosition(out);
        } else if (const char* s = After(w, "special=")) {
            // Skipping the word here leaves the position found so far in force.
            if (!specials)
                continue;
            KuboSpecial* sp = gCurrentWorld ? GizmoWorld_FindLevelSpecial(gCurrentWorld, s)
                                                                       : nullptr;
            if (sp)
                std::memcpy(out, sp->GetPosition(), sizeof(float) * 3);
        } else {
            // Each axis word replaces a single component, so "y=3" after "locator=" keeps the
            // locator's x and z.
            for (int k = 0; k < 3; ++k)
                if (const char* v = After(w, kAxes[k]))
                    out[k] = AIScript_WordValue(instance, v);
        }
    }
    // Tested before the offsets are added, so an offset cannot stand in for a missing component.
    // out may already be partly written when this returns false, so callers must not use it then.
    if (out[0] >= kUnset || out[1] >= kUnset || out[2] >= kUnset)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] += offset[k];
    return true;
}

} // namespace

// ---- parts and effects --------------------------------------------------------------

int32_t AIAct_AddPart(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!first)
        return 1;
    // name points into the script word itself and is not a copy. From skips the key and its
    // separator: "name=crate" read from the 6th character gives "crate".
    const char* name = nullptr;
    // Axes that no word gives stay 0, so without words the throw starts at the world origin.
    float start[3] = {};
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (Holds(w, "name"))
            name = From(w, 6);
        else if (Holds(w, "x"))
            start[0] = AIScript_WordValue(instance, From(w, 3));
        else if (Holds(w, "y"))
            start[1] = AIScript_WordValue(instance, From(w, 3));
        else if (Holds(w, "z"))
            start[2] = AIScript_WordValue(instance, From(w, 3));
    }
    CharacterInstance* player = PlayerFocus1;
    RyHSpecial special{nullptr, nullptr};
    // The object must exist in the level scene by this name, and a first player is needed to aim
    // at. The special handle is filled in by this search.
    if (!name || !*name || !player || !gCurrentWorld || !gCurrentWorld->levelScene ||
        !RySpecialFind(gCurrentWorld->levelScene, &special, name))
        return 1;
    constexpr float kSpeed = 5.0f, kGravity = -2.5f;
    constexpr uint32_t kThrownPartFlags = 0x29B;
    float velocity[3];
    // The aim takes the player's velocity as well as the centre. It uses the same kGravity that
    // the part gets below; changing only one of them would make the flight differ from the aimed
    // path.
    Ballistic_Aim(velocity, start, player->centre, player->velocity, kSpeed, kGravity);
    // Starting from the module's defaults gives a value to the fields that are not set here. The
    // position, velocity and special pointers refer to locals, which end when this function
    // returns.
    PartDesc d = partModule.defaults;
    d.matrix = nullptr;
    d.position = start;
    d.velocity = velocity;
    d.radius = d.radius2 = 0.1f;
    d.gravity = kGravity;
    d.special = &special;
    d.flags = kThrownPartFlags;
    d.callbacks.onHit = Parts_GameHitCallback;
    Part_Create(&d, -1);
    // Only a player with a control attached gets the rumble.
    if (GamePadState* pad = player->typeBlock.control)
        GamePad_RumbleStrength(pad->engineRecord, 0.5f);
    return 1;
}

int32_t AIAct_AddPartDebris(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    const char* name = nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (Holds(words[i], "name"))
            name = From(words[i], 6);
    // Level specials are allowed as places here, which AIAct_AddDebris refuses.
    float at[3];
    if (!PlaceFromWords(system, instance, creature, words, count, true, at))
        return 1;
    // A missing, empty or unknown name gives a negative definition, and nothing is started.
    const int32_t definition = name && *name ? TimedFx_FindByName(name) : -1;
    if (definition >= 0)
        TimedFx_Start(definition, at, 1);
    return 1;
}

int32_t AIAct_AddDebris(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    // The default type applies only when there is no "type=" word. A name that is given but not
    // found does not fall back to it: the negative result ends the row below.
    int32_t type = gEffectDefaultDebrisType;
    if (const char* t = AIGame_FindKeyValue(words, count, "type="))
        type = Effect_FindParticleType(t);
    float at[3];
    if (type < 0 || !PlaceFromWords(system, instance, creature, words, count, false, at))
        return 1;
    int16_t handle = -1;
    Particles_StartEmitterAt(&handle, type, at, 1);
    return 1;
}

// Objects thrown by magic are recognised by their hit callback, so another kind of part given
// MagicThrow_OnHit would be removed too. The row ignores first and sweeps the whole part array on
// each call.
int32_t AIAct_RemoveThrownForceObjects(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    for (int32_t i = 0; effectParts.parts && i < effectParts.count; ++i) {
        EffectPart& p = effectParts.parts[i];
        // Slots that are not live are skipped, since the callback in one may be left from an
        // earlier part.
        if ((p.flags & PART_STATE_LIVE) && p.callbacks.onHit == MagicThrow_OnHit)
            Part_Kill(&p, 0);
    }
    return 1;
}

// ---- torpedo packets ----------------------------------------------------------------

int32_t AIAct_AddTorpedoPacket(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    const int32_t capacity = TorpedoPacket_Capacity();
    int32_t n = 0;
    bool stealable = false;
    for (int32_t i = 0; i < count; ++i) {
        // The value starts at the 9th character counted from where "torpedo" is found, after its 7
        // letters and a separator: "torpedo=3" gives 3.
        if (const char* at = RyStrIStr(words[i], "torpedo"))
            n = AIGame_ToInt(AIScript_WordValue(instance, From(at, 9)));
        else if (Whole(words[i], "CANBESTOLEN"))
            stealable = true;
    }
    // Clamped to 0 through capacity before it is narrowed to the byte-sized count.
    n = n < 0 ? 0 : n > capacity ? capacity : n;
    // slot refers to the character's own pointer, so freeing and allocating through it update the
    // character directly. The old packet goes first, so calling the row again replaces the packet
    // instead of adding a second one.
    TorpedoPacket*& slot = c->torpedoPacket;
    TorpedoPacket_Free(&slot);
    slot = TorpedoPacket_Alloc();
    TorpedoPacket* p = slot;
    // With a count of 0 the old packet is still replaced, but the new one keeps the values
    // TorpedoPacket_Alloc gave it.
    if (!p || n == 0)
        return 1;
    p->count = uint8_t(n);
    if (stealable)
        p->flags |= kTorpedoCanBeStolen;
    p->interval = 0.4f;
    p->state = 0;
    // Every start position, not just the first n, is set to the character's centre, so none is
    // left without a value if the count is raised later by AIAct_RestockTorpedos.
    for (int32_t k = 0; k < capacity; ++k)
        std::memcpy(p->starts[k], c->centre, sizeof p->starts[k]);
    return 1;
}

// Refills a packet the character already has and never allocates one. The amount is the first word
// itself, with no key before it.
int32_t AIAct_RestockTorpedos(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    TorpedoPacket* p = c ? c->torpedoPacket : nullptr;
    if (!first || !p || count == 0)
        return 1;
    const int32_t capacity = TorpedoPacket_Capacity();
    int32_t n = AIGame_ToInt(AIScript_WordValue(instance, words[0]));
    n = n < 0 ? 0 : n > capacity ? capacity : n;
    if (n <= 0)
        return 1;
    // An empty packet is restarted before it is refilled: the low four flag bits are cleared and
    // the high four kept, so 0x35 becomes 0x30. A packet that still holds torpedoes keeps its
    // state.
    if (p->count == 0) {
        p->flags &= 0xF0;
        p->firstWord = 0;
        p->state = 0;
    }
    // Raises the count to n instead of adding n. With 3 left, a restock of 5 gives 5 and a restock
    // of 2 leaves 3.
    if (n > p->count)
        p->count = uint8_t(n);
    return 1;
}

// ---- the thrown detonator ----------------------------------------------------------

int32_t AIAct_ThrowDetonator(RY_AIACT_ARGS)
{
    (void)instance;
    constexpr uint32_t kThrownThisTime = 0x40;
    constexpr uint8_t kThrowTargetable = 0x1, kThrowExplodes = 0x2;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    CharActionBlock& a = c->typeBlock.action;
    // The action is set before the words are read, so the throw goes ahead even if no target is
    // found. The targets are cleared next so that none from an earlier action remains.
    Character_SetAction(&a, gFixedActions.throwDetonator);
    a.target = nullptr;
    a.itemTargets[0] = a.itemTargets[1] = nullptr;
    CharacterInstance* target = nullptr;
    void* object = nullptr;
    bool explode = false, targetable = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // The two fixed words must be tested before the general "opponent=" case, which would
        // otherwise look up "last_attacker" as a character name. When several opponent words are
        // given, later ones generally replace earlier ones.
        if (Whole(w, "opponent=last_attacker"))
            target = c->lastAttacker;
        else if (Whole(w, "opponent=opponent"))
            target = c->ai.creature.opponent ? AIGame_CreatureCharacter(c->ai.creature.opponent) : target;
        else if (const char* n = After(w, "opponent="))
            target = GameHook_Call(system, n);
        else if (const char* b = After(w, "blowup="))
            object = AIGame_FindGizmoOfType(gBlowUpTypeId, b);
        else if (Whole(w, "explode_on_impact"))
            explode = true;
        else if (Whole(w, "targettable=FALSE"))
            targetable = false;
    }
    // A character target wins over a "blowup=" object, which is then dropped. With neither, both
    // kinds of target stay null.
    if (target)
        a.target = target;
    else
        a.itemTargets[0] = object;
    // Without option words this stores 1. Adding "explode_on_impact" makes it 3, and
    // "targettable=FALSE" as well leaves 2.
    a.bytes2[2] = uint8_t((targetable ? kThrowTargetable : 0) | (explode ? kThrowExplodes : 0));
    int32_t anim = (c->flags4536 & 0x200000u) ? kAnimThrow2 : kAnimThrow;
    // Hover state 1 overrides the choice made by the flag. "throw3" is looked up by name and can
    // come back negative, which the next test catches.
    if (c->recoilState.hoverState == 1)
        anim = CharAnim_FindActionByName("throw3");
    // Falls back to the plain throw when the chosen animation is unknown or this character lacks
    // it.
    if (anim < 0 || !ActionAsk_HasAnim(c, anim))
        anim = kAnimThrow;
    a.animation = int16_t(anim);
    a.flags &= ~kThrownThisTime;
    // Tested again because the fallback may be missing too; the action then gets a timer of 1
    // instead of an animation's length.
    a.timer = ActionAsk_HasAnim(c, anim) ? ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, 0) : 1.0f;
    return 1;
}
