/*
 * Owns the fixed array of character records and answers questions about them. A record is claimed
 * from the pool, set up as a live character, found by scans over the array, and finally stripped
 * of everything it owns before its slot is freed. The scans run up to gCharacterCount, which is
 * recounted after a slot is claimed or released, and skip the free slots in between. Other records
 * refer to a character by pointer or by a bit made from its index, so removal has to erase both
 * before the slot is reused.
 */
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterPredicates.h"

#include "game/characters/CharLights.h"
#include "game/actions/TakeOver.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterSettings.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterServices.h"
#include "game/levels/LevelLights.h"
#include "gameapi/framework/LevelInstances.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/GameWorld.h"
#include "game/items/ItemSlots.h"
#include "game/levels/Terrain.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "gameapi/ai/Brain.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "game/chartypes/CharRecords.h"

#include <cstdio>
#include <new>

CharacterLevel gCharacterLevel;
CharacterInstance* gCharacterInstances = nullptr;
int32_t gCharacterCount = 0;
CharacterInstance* gLevelScriptCharacters[8] = {};
int32_t gControlModeOneSeen = 0;
uint16_t (*gCharacterCameraYaw)(const CharacterInstance*) = nullptr;
int32_t gBuilderMode = 0;
const char* gDefaultCharacterName = "";

namespace {

constexpr float kNoGround = 2000000.0f;

void SetIdentity(float* m)
{
    for (int32_t i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

bool InUse(const CharacterInstance& c) { return (c.stateFlags & kCharInUse) != 0; }
// Needs every bit of the mask, so a record that is merely in use does not pass.
bool Live(const CharacterInstance& c) { return (c.stateFlags & kCharStateMask) == kCharStateMask; }

// Whether the action of a character marks it busy (first flag word bit 15).
bool ActionBusy(const CharacterInstance& c)
{
    const ActionType* t = Character_ActionType(&c);
    return t && (t->flags & 0x8000u);
}

// A brain left with a record (a level reset clears records without freeing
// them) goes with the record. A manager that went first has let go of it; the
// record's AI links are the last level's and are not followed.
void ReleaseBrain(CharacterInstance& c)
{
    c.ai.creature.ai = nullptr;
    delete c.brain;
    c.brain = nullptr;
    c.ai.creature.brain = nullptr;
}

} // namespace

bool Character_InSpecialMove(const CharacterInstance* c)
{
    const int16_t id = c->typeBlock.action.id;
    return FixedAction_Is(id, gFixedActions.specialMoveVictim) || FixedAction_Is(id, gFixedActions.specialMoveAttacker);
}

// Returns a pool with its whole array or null: if the array cannot be allocated, the pool object
// is freed again.
CharacterPool* CharacterPool_Create(RyMemContext* context)
{
    (void)context; // records hold native pointers and constructors, so they come from the C++ heap
    CharacterPool* pool = new (std::nothrow) CharacterPool;
    if (!pool)
        return nullptr;
    pool->instances = new (std::nothrow) CharacterInstance[kCharacterPoolSize]();
    if (!pool->instances) {
        delete pool;
        return nullptr;
    }
    return pool;
}

void CharacterPool_Destroy(CharacterPool* pool)
{
    if (!pool)
        return;
    // A pool without an array skips the loop and is still deleted.
    for (int32_t i = 0; pool->instances && i < kCharacterPoolSize; ++i) {
        Character_ReleaseScriptSettings(&pool->instances[i]);
        ReleaseBrain(pool->instances[i]);
    }
    delete[] pool->instances;
    delete pool;
}

namespace {

// A body left with a record goes with the record.
void ReleaseBody(CharacterInstance& c)
{
    if (Entity* body = c.body) {
        if (body->scene)
            body->scene->RemoveEntity(body);
        delete body;
        c.body = nullptr;
    }
}

} // namespace

// Takes the lowest free slot, so a released index is soon used again. Returns null when the pool
// has no array or every slot is taken. Leftovers of the slot's last user are released here, and
// the record holds defaults plus its brain, script links and tuning; Character_AllocInstance does
// the rest of the setup.
CharacterInstance* CharacterPool_Alloc(CharacterPool* pool)
{
    if (!pool || !pool->instances)
        return nullptr;
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        CharacterInstance& c = pool->instances[i];
        if (c.stateFlags & kCharInUse)
            continue;
        Character_ReleaseScriptSettings(&c);
        ReleaseBody(c);
        ReleaseBrain(c);
        // The releases above must come first: this assignment overwrites the pointers, and what
        // they own would be lost.
        c = CharacterInstance{};
        c.stateFlags = kCharInUse;
        c.index = static_cast<uint8_t>(i);
        // Every record gets its brain; without memory for one it has none.
        c.brain = Brain_Create(&c.ai.creature);
        // Its AI scripts run in the record's own instance.
        c.ai.creature.scriptInstance = &c.ai.script;
        // These links point into the record itself, so they are set after the reset, and a plain
        // copy of the record would still refer to this one.
        c.ai.script.character = &c.ai.creature;
        // The tuning fields that must not start at their reset values.
        CharMoveTuning& t = c.typeBlock.tuning;
        t.scale3964 = t.scale3996 = t.scale4128 = 1.0f;
        for (float& v : t.four4048)
            v = 1.0f;
        t.value4152 = 20.0f;
        t.value4148 = 300.0f;
        t.value4156 = 0.9f;
        t.value4160 = 3.6f;
        t.value4164 = 0.18f;
        t.value4168 = 3.6f;
        for (float& v : t.three4268)
            v = 0.1f;
        for (CharMoveTuning::Transform& x : t.transforms)
            x.weight = 1.0f;
        return &c;
    }
    return nullptr;
}

void CharacterPool_Clear(CharacterPool* pool)
{
    if (!pool || !pool->instances)
        return;
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        Character_ReleaseScriptSettings(&pool->instances[i]);
        // The last level's bodies and brains go with their records.
        ReleaseBody(pool->instances[i]);
        ReleaseBrain(pool->instances[i]);
        pool->instances[i] = CharacterInstance{};
    }
    // With a count of zero the scans over the records stop at once.
    gCharacterCount = 0;
    // The kept take-overs' links must not name the records' next characters.
    KeptTakeOvers_ForgetCharacters();
    // Their lights went with the level's light scene.
    CharLights_ForgetAll();
}

// The count is one past the highest slot in use, not the number of characters: with only slots 0
// and 5 taken it is 6. Loops up to it therefore have to test each record for use.
int32_t Characters_RecountInstances()
{
    int32_t count = 0;
    const CharacterPool* pool = gCharacterLevel.pool;
    if (pool && pool->instances)
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (InUse(pool->instances[i]))
                count = i + 1;
    gCharacterCount = count;
    return count;
}

// Turns a fresh pool record into a live character, or returns null when none is free. The new
// character controls itself and passes the Live test as soon as this returns.
CharacterInstance* Character_AllocInstance()
{
    CharacterInstance* c = CharacterPool_Alloc(gCharacterLevel.pool);
    if (!c)
        return nullptr;
    // The scans read the array through this pointer, so it is set before the recount lets them see
    // the new slot.
    gCharacterInstances = gCharacterLevel.pool->instances;
    c->animation.instance = nullptr;
    SetIdentity(c->model);
    c->scale = 1.0f;
    c->lifeScale = 1.0f;
    c->zone.zone = 255;
    c->terrain = c->byte5482 = c->byte5483 = 255;
    c->reflectionPlane = kNoGround;
    c->placementByte = 2;
    c->stateFlags |= kCharStateMask;
    c->identity = Character_Bit(c->index);
    c->layerMask = 1;
    c->groundHeight = c->groundProbes[0] = c->groundProbes[1] = kNoGround;
    // Read as a signed byte this is -1, which Character_TerrainHasFlag rejects as no terrain.
    c->surface = 255;
    // Clears bit 3, sets the third byte to 1 and the top byte to 255; the low 16 bits otherwise
    // stay.
    c->flags5508 = (c->flags5508 & ~0x8u & 0xFF00FFFFu) | (1u << 16) | (255u << 24);
    c->moverTime = 1000.0f;
    c->mover = nullptr;
    Characters_RecountInstances();
    c->controlling = c;
    c->self = c;
    c->aiBlock = &c->ai;
    c->ai.creature.ai = &c->ai.ai;
    c->areaMask = 0;
    return c;
}

// Takes a character out of the level. The record is still needed for its script, index, items and
// AI links, so the slot is freed only after these are dealt with. A null world means the current
// one.
void Character_Remove(WorldInfo* world, CharacterInstance* c)
{
    if (!c)
        return;
    // The messages of its scripts' "My." scope go with it.
    if (const AIScriptInstance* script = c->ai.creature.scriptInstance)
        KUBOMessageSys::DeleteScope(KUBOMessageSys::Get(), world ? world : gCurrentWorld,
                                    reinterpret_cast<uintptr_t>(script));
    // A vehicle made of the character lets it go with the character.
    if (c->vehicleHook) {
        void (*hook)(CharacterInstance*) = c->vehicleHook;
        // Cleared before the call, so if the hook led back to this function it would not be run a
        // second time.
        c->vehicleHook = nullptr;
        hook(c);
    }

    CharInst** anims[3] = {&c->animation.instance, &c->extraAnim[0], &c->extraAnim[1]};
    for (CharInst** a : anims) {
        if (*a)
            Character_FreeCharInst(*a);
        *a = nullptr;
    }
    c->extraAnimCount = 0;

    if (c->body) {
        if (c->body->scene)
            c->body->scene->RemoveEntity(c->body);
        delete c->body;
        c->body = nullptr;
    }

    // Masks in the other records name this character by its index bit. Left set, they would apply
    // to the next character given the same slot, which would start out as someone's enemy or be
    // ignored.
    const uint64_t bit = Character_Bit(c->index);
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances; ++i) {
        CharacterInstance& o = gCharacterInstances[i];
        o.contactMask &= ~c->identity;
        o.hostilityMask &= ~bit;
        o.engagedMask &= ~bit;
        o.ignoredMask &= ~bit;
        if (o.typeBlock.standOn == c)
            o.typeBlock.standOn = nullptr;
    }
    AIWorld_RemoveCharacter(world ? world : gCurrentWorld, c);
    if (c->typeBlock.control)
        c->typeBlock.control->flags &= ~0x10000u;
    for (CharLightSlot& light : c->typeBlock.lights) {
        if (light.object)
            CharacterLights_DestroyObject(light.object);
        light.object = nullptr;
    }
    // -1 marks that no effect is held, so the release happens once.
    if (c->typeBlock.effect != -1) {
        LevelInstance_Release(c->typeBlock.effect);
        c->typeBlock.effect = -1;
    }
    // Every item goes home with the character.
    Character_RemoveItems(c, 1, 1, 1, 0, 0);
    CharacterPool_Free(gCharacterLevel.pool, c);
    c->sideFlags |= kCharBodyOutOfScene;
    // Has to follow the freeing: if this was the highest slot, the count now drops to one past the
    // next lower one in use.
    Characters_RecountInstances();
    for (CharacterInstance*& ref : gLevelScriptCharacters)
        if (ref == c)
            ref = nullptr;
}

const ActionType* Character_ActionType(const CharacterInstance* c)
{
    return c ? ActionType_Get(c->typeBlock.action.id) : nullptr;
}

// Returns the first match in slot order, or null. A typeId of -1 accepts any type, a sideMask of 0
// any side; otherwise all bits of the mask must be set. The other arguments add their test only
// when nonzero.
CharacterInstance* Characters_Find(int32_t typeId, uint32_t sideMask, int32_t notBusy, int32_t activeOnly,
                                   int32_t unowned)
{
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!InUse(c) || (activeOnly && !(c.stateFlags & kCharActive)))
            continue;
        if (sideMask && (c.sideFlags & sideMask) != sideMask)
            continue;
        if (typeId != -1 && typeId != c.typeId)
            continue;
        // Any bit in the top byte of the state flags counts as busy too, whatever the action says.
        if (notBusy && ((c.stateFlags >> 24) != 0 || ActionBusy(c)))
            continue;
        if (unowned && c.blockerBody)
            continue;
        return &c;
    }
    return nullptr;
}

// Distance is measured on the ground plane between the point and the position, compared as
// squares. The test is strict, so a character exactly at the radius is not found, and of two
// equally near the lower slot wins. Only characters with the bit set by Character_SetStateBit13
// qualify. A null point finds nothing.
CharacterInstance* Characters_FindNearestFlagged(const float* point, float radius, const CharacterInstance* excluded)
{
    CharacterInstance* best = nullptr;
    float bestDist = radius * radius;
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances && point; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!Live(c) || &c == excluded || !(c.flags4564 & 0x2000u) || (c.typeBlock.flags3800 & 0x20u) ||
            ActionBusy(c))
            continue;
        const float d = RyVecXZDistSqr(point, c.position, nullptr);
        if (d < bestDist) {
            bestDist = d;
            best = &c;
        }
    }
    return best;
}

// Passes each live, idle character through the filters and keeps the nearest centre. Without a
// match it returns null and leaves outDistSqr untouched, so the caller must not read it then.
CharacterInstance* Characters_FindNearest(const float* point, const CharacterInstance* self, uint32_t typeFlagMask,
                                          float radius, float extraReach, int32_t animation, int32_t typeId,
                                          int32_t playerFilter, float* outDistSqr, int32_t horizontalOnly,
                                          int32_t (*filter)(CharacterInstance*))
{
    if (!point)
        return nullptr;
    CharacterInstance* best = nullptr;
    // This is a squared distance, so even with no radius given a character 10000 units away or
    // more is not found.
    float bestDist = 1.0e8f;
    const int32_t players = gPlayerTable.count;
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!Live(c) || (c.typeBlock.flags3800 & 0x20u) || ActionBusy(c))
            continue;
        if (typeId != -1 && typeId != c.typeId)
            continue;
        const uint8_t player = static_cast<uint8_t>(c.playerIndex);
        // A filter below the player count selects that one player, 99 any player and 100 only
        // characters without a player index, which is stored as 255. Other values, such as -1,
        // filter nothing.
        if (playerFilter >= 0 && playerFilter < players) {
            if (player != playerFilter)
                continue;
        } else if (playerFilter == 99) {
            if (player == 255)
                continue;
        } else if (playerFilter == 100) {
            if (player != 255)
                continue;
        }
        if (&c == self)
            continue;
        if (typeFlagMask && (!c.entry || (c.entry->kindFlags & typeFlagMask) != typeFlagMask))
            continue;
        if (animation > 0) {
            const CharDefinition* def = c.record ? c.record->definition : nullptr;
            if (!CharDef_HasAnim(def, animation))
                continue;
        }
        // The callback runs before the distance tests, so it is also asked about characters out of
        // range.
        if (filter && !filter(&c))
            continue;
        const float d = horizontalOnly ? RyVecXZDistSqr(point, c.centre, nullptr)
                                       : RyVecDistSqr(point, c.centre, nullptr);
        if (radius > 0.0f && d >= radius * radius)
            continue;
        // With a self, the two must also nearly touch: radii of 0.5 and 0.7 with 0.3 extra give a
        // reach of 1.5, so the squared distance must be below 2.25. This applies on top of the
        // radius, and a radius of 0 or less sets no limit.
        if (self) {
            const float reach = self->scaledRadius + c.scaledRadius + extraReach;
            if (d >= reach * reach)
                continue;
        }
        if (d < bestDist) {
            bestDist = d;
            best = &c;
        }
    }
    if (best && outDistSqr)
        *outDistSqr = bestDist;
    return best;
}

// Counts only AI characters that hold a spawner slot (255 means none), and leaves out types whose
// parameters have bit 0x40 set.
int32_t Characters_SumSpawnedValue()
{
    int32_t sum = 0;
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        if (!InUse(c) || !(c.sideFlags & kCharAIControlled) || c.ai.spawnerSlot == 255)
            continue;
        const CharacterParams* p = c.entry ? c.entry->params : nullptr;
        if (p && !(p->spawnedFlags & 0x40))
            sum += p->spawnedValue;
    }
    return sum;
}

float* Character_GetPosition(CharacterInstance* c) { return c ? c->position : nullptr; }

// During a special move, as attacker or victim, the answer is 0 even if the bit is set.
int32_t Character_TestStateBit20(const CharacterInstance* c)
{
    if (!c || Character_InSpecialMove(c))
        return 0;
    return (c->flags4548 >> 20) & 1;
}

void Character_SetStateBit13(CharacterInstance* c, int32_t on)
{
    // Only the lowest bit of the argument is used: 1 sets the flag, but 2 clears it.
    if (c)
        c->flags4564 = (c->flags4564 & ~0x2000u) | ((static_cast<uint32_t>(on) & 1u) << 13);
}

// A character counts as a player's by its own flag or by bit 9 of its controller's state flags.
// Only the direct controller is looked at; the chain is not followed further.
int32_t Character_IsPlayerControlled(const CharacterInstance* c)
{
    if (!c)
        return 0;
    if (c->stateFlags & kCharPlayerControlled)
        return 1;
    if (c->typeBlock.controller)
        return (c->typeBlock.controller->stateFlags >> 9) & 1;
    return 0;
}

// Replaces the whole control mode at once. It drops any gizmo target, so a character has either a
// character or a gizmo as its target, not both. Choosing mode 1 also sets gControlModeOneSeen,
// which other modes leave alone.
void Character_SetControlMode(CharacterInstance* c, CharacterInstance* target, uint8_t mode, uint8_t subMode,
                              float value)
{
    if (!c)
        return;
    c->controlModeTarget = target;
    c->controlModeGizmo = nullptr;
    c->controlMode = mode;
    c->controlSubMode = subMode;
    c->controlValue = value;
    if (mode == 1)
        gControlModeOneSeen = 1;
}

void Character_SetControlModeObject(CharacterInstance* c, void* gizmo, uint8_t mode, uint8_t subMode, float value)
{
    if (!c)
        return;
    Character_SetControlMode(c, nullptr, mode, subMode, value);
    // Set last, because the call above clears it.
    c->controlModeGizmo = gizmo;
}

void Character_SetSpecialRequest(CharacterInstance* c, CharacterInstance* target, uint8_t mode, uint8_t subMode,
                                 float value)
{
    Character_SetControlMode(c, target, mode, subMode, value);
}

void Character_SetZoneOverride(CharacterInstance* c, int32_t on, int32_t highBit, int32_t zone,
                               const RyGScene* scene)
{
    if (!c)
        return;
    if (!on) {
        // Switching off clears only bit 30; bit 31 and the stored zone keep their last values.
        c->flags4532 &= ~0x40000000u;
        return;
    }
    c->flags4532 = (c->flags4532 & ~0xC0000000u) | 0x40000000u | (highBit ? 0x80000000u : 0u);
    // A given zone is stored as it is. With -1 the zone is looked up from the character's centre,
    // and without a scene it becomes -1.
    if (zone != -1)
        c->sceneZone = static_cast<int16_t>(zone);
    else
        c->sceneZone = scene ? static_cast<int16_t>(RySceneFindZone(scene, c->centre)) : static_cast<int16_t>(-1);
}

int32_t Character_TerrainHasFlag(const CharacterInstance* c, uint32_t mask)
{
    if (!c || !c->onGround)
        return 0;
    const int16_t id = c->typeBlock.action.id;
    const bool allowed = Character_ActionAllowsUse(c) != 0;
    // Lighting up and shooting still count although they may not allow use; during other actions
    // that forbid it the terrain is not consulted.
    if (!allowed && !FixedAction_Is(id, gFixedActions.lightUp) && !FixedAction_Is(id, gFixedActions.shoot))
        return 0;
    // The cast makes 128 to 255 negative, so an unset surface of 255 fails the range test instead
    // of indexing past the table.
    const int8_t surface = static_cast<int8_t>(c->surface);
    if (surface < 0 || surface >= kTerrainCount)
        return 0;
    return (gTerrain[surface].flags & mask) ? 1 : 0;
}

int32_t Character_StickPointsAway(const CharacterInstance* c)
{
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    if (!pad || !pad->stickHeld || pad->stickMagnitude == 0.0f)
        return 0;
    const uint32_t cameraYaw = gCharacterCameraYaw ? gCharacterCameraYaw(c) : 0;
    // The stick angle is relative to the camera, so the camera's yaw is added before comparing
    // with the character's. With no camera callback the yaw counts as 0.
    const int32_t d = Angle_Diff16(cameraYaw + pad->stickAngle, c->yaw);
    // One unsigned comparison covers both sides of a quarter turn. A difference of 16384 gives
    // 32768 and is not away, 16385 is; -16385 gives -1, which wraps to a huge value and is away
    // too.
    return static_cast<uint32_t>(d + 16384) > 32768u ? 1 : 0;
}

int32_t Character_StickPointsBack(const CharacterInstance* c) { return Character_StickPointsAway(c); }

// The control flag blocks in every mode. Builder mode 1 also blocks the types whose parameters
// carry the 0x20000 bit; a type without parameters is not blocked there.
int32_t Character_IsActionBlocked(const CharacterInstance* c)
{
    if (!c)
        return 0;
    if (c->controlFlags & 0x10u)
        return 1;
    if (gBuilderMode == 1) {
        const CharacterParams* p = c->entry ? c->entry->params : nullptr;
        return p && (p->blockFlags & 0x20000u) ? 1 : 0;
    }
    return 0;
}

void Character_SetAttachSlot(CharacterInstance* c, int32_t slot)
{
    if (!c || slot < 0 || slot > 7)
        return;
    CharAttachSlot& a = c->attach[slot];
    // Sets bit 0, and copies bit 2 of flags5508 down into bit 1, which is cleared first so that an
    // old value cannot remain.
    a.flags = (a.flags & ~0x2u) | 0x1u | ((c->flags5508 & 0x4u) >> 1);
    a.added = c->addedLayers;
    a.removed = c->removedLayers;
}

int32_t Game_StubReturnZero() { return 0; }

// The result may be the buffer, a string of the character list or the default name, so callers
// must use the returned pointer and not assume the buffer was filled. When a character is given,
// its own type replaces typeId.
const char* Character_GetDisplayName(int32_t typeId, const CharacterInstance* c, char* buffer, int32_t bufferSize,
                                     int32_t withSuffix)
{
    if (!c && typeId == -1)
        return gDefaultCharacterName;
    if (c) {
        typeId = c->typeId;
        const CharacterInstance* ctl = c->typeBlock.controller;
        // Unless the riding bit is set, a controlled character goes by its controller's type,
        // provided that type has a display name; otherwise it keeps its own.
        if (!(c->riding & 1) && ctl) {
            const CharListEntry* ce = CharList_Entry(ctl->typeId);
            if (ce && ce->displayName && ce->displayName[0])
                typeId = ctl->typeId;
        }
    }
    const CharListEntry* e = CharList_Entry(typeId);
    if (!e)
        return gDefaultCharacterName;
    const bool hasDisplay = e->displayName && e->displayName[0];
    // withSuffix matters only here: it lets a type without a display name show its list name
    // instead of the default.
    if (withSuffix && buffer && bufferSize > 0 && !hasDisplay) {
        std::snprintf(buffer, static_cast<size_t>(bufferSize), "%s", e->name);
        return buffer;
    }
    if (hasDisplay) {
        const CharVariation* v = c ? c->typeBlock.variation : nullptr;
        // A named variation is added in brackets after the display name. This needs the buffer;
        // without one the plain display name is returned.
        if (buffer && bufferSize > 0 && v && v->named && v->name && v->name[0]) {
            std::snprintf(buffer, static_cast<size_t>(bufferSize), "%s (%s)", e->displayName, v->name);
            return buffer;
        }
        return e->displayName;
    }
    return gDefaultCharacterName;
}
