/*
 * Turns a character into another loaded type in place. Character_ChangeType swaps the record, the
 * entry and the animation instance, then rebuilds what depended on the old type:
 * Character_ResetTypeState handles flags, AI and combat state, and Character_ResetIdle handles
 * actions, sizes and the idle animation, calling Character_ResetActionState2 on the way. What has
 * to outlive the change, such as hit points and sometimes velocity or roll, is read before the
 * resets and written back after them, so the order of the steps matters.
 */
#include "game/characters/CharacterTypeChange.h"

#include "game/characters/CharDefaultActions.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterSecurity.h"
#include "game/characters/CharacterServices.h"
#include "game/items/ItemUse.h"
#include "game/levels/LevelLights.h"
#include "game/characters/HitPoints.h"
#include "game/characters/Players.h"
#include "game/items/ItemSlots.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "physics/Entity.h"
#include "physics/KineCharacterApi.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/CharacterTempChange.h"

#include <algorithm>

namespace {

constexpr float kNone = 1.0e9f;
constexpr float kNoGround = 2000000.0f;

CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool Has(const CharacterParams* p, uint32_t trait) { return p && (p->traits & trait); }
// Mask with the listed bit numbers set: Bits({8, 10}) is 0x500.
uint32_t Bits(std::initializer_list<int32_t> bits)
{
    uint32_t m = 0;
    for (int32_t b : bits)
        m |= 1u << b;
    return m;
}
// Mask of the bits from..to, both included. Worked out in 64 bits so that bit 31 can be the upper
// end: Range(29, 31) is 0x100000000 - 0x20000000 = 0xE0000000.
uint32_t Range(int32_t from, int32_t to) { return static_cast<uint32_t>((uint64_t{2} << to) - (uint64_t{1} << from)); }
void Put(uint32_t& word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

} // namespace

void Character_CopyPerception(CharacterInstance* c)
{
    const CharacterParams* p = c ? ParamsOf(c) : nullptr;
    if (!c)
        return;
    // Without params the four values become 0 rather than staying those of the former type.
    c->viewRange = p ? p->viewRange : 0.0f;
    c->hearDistance = p ? p->hearDistance : 0.0f;
    c->maxViewHeight = p ? p->maxViewHeight : 0.0f;
    c->minViewHeight = p ? p->minViewHeight : 0.0f;
}

// Reads the entry and params from the character itself, so a type change must store the new entry
// before calling this. The flag words are cleared by mask, not whole: a bit left out of the masks
// survives the reset.
void Character_ResetTypeState(CharacterInstance* c, int32_t keepExtras)
{
    if (!c)
        return;
    const CharListEntry* e = c->entry;
    const CharacterParams* p = ParamsOf(c);
    const uint32_t entryFlags = e ? e->entryFlags : 0;
    c->flags4544 |= 1u << 18;

    Put(c->flags4536, 0x80000000u, CharType_CanTarget(c->typeId) != 0);
    Character_SetStateBit13(c, 0);
    c->ai.aiFlags &= ~0x4000u;
    c->ai.spawnGroup = 0;

    uint32_t walk = Bits({9, 11, 18}) | Range(13, 16) | Range(25, 29);
    // Bits 1 to 7 go only when no temporary change was just ended; bits 3 to 7 of flags4564 are
    // treated the same way below.
    if (!keepExtras)
        walk |= Range(1, 7);
    c->flags4532 = (c->flags4532 & ~walk) | Bits({8, 10});
    // Bit 27 was cleared with the walk mask a line earlier, so after this it depends on the new
    // entry alone.
    Put(c->flags4532, 1u << 27, (entryFlags & kEntryRespawn) != 0);

    c->sched &= ~(Bits({0, 13, 15, 17, 18, 20, 25, 26, 28, 30, 31}) | Range(2, 10));
    // Bits 6, 7, 13 and 25 all lie in the mask just cleared, so setting them has to come after it.
    // Bit 6 is set unconditionally, the others by the new type's traits or the side flags.
    c->sched |= 1u << 6;
    if (Has(p, kTypeDontTbUpdate))
        c->sched |= 1u << 13;
    if (!(c->sideFlags & 0x400u))
        c->sched |= 1u << 25;
    if (Has(p, kTypeDontMoveOutOfWay))
        c->sched |= 1u << 7;

    c->flags4536 &= ~(Range(0, 3) | Range(5, 13) | Bits({16, 19, 20, 30}));
    c->flags4544 &= ~(Bits({0, 7, 8, 9, 19, 25, 26, 30, 31}) | Range(3, 5) | Range(11, 16) | Range(21, 23));
    c->flags4548 &= ~(Range(6, 8) | Bits({10, 12}) | Range(15, 19) | Range(23, 26));
    c->flags4564 &= ~((keepExtras ? Range(0, 2) : Range(0, 7)) | Range(10, 12));
    c->controlFlags &= ~0x1u;
    c->ai.aiFlags &= ~Bits({7, 10, 12, 14});

    c->stateFlags &= ~Bits({13, 18, 20, 21});
    const bool player = (c->stateFlags & kCharPlayerControlled) != 0;
    // A player-controlled character takes the no-push bit from its entry only while bit 0 of
    // riding is set; for others the entry alone decides.
    Put(c->stateFlags, kCharNoPush, (entryFlags & kEntryDontPush) && (!player || (c->riding & 1)));

    c->ai.nextTargetDistance = c->ai.nearestDistance = kNone;
    c->ai.previousNearest = c->ai.nearest = c->ai.target = c->ai.nextTarget = nullptr;
    c->ai.animRequests[0] = c->ai.animRequests[1] = -1;
    c->ai.keepAwake = 0;
    c->ai.aiWord = 0;
    c->engagedMask = c->ignoredMask = 0;
    c->hostilityMask = 0;
    c->controlModeTarget = nullptr;
    c->controlModeGizmo = nullptr;
    c->controlMode = c->controlSubMode = 0;
    c->controlValue = 0.0f;
    c->immunityMask = 0;
    c->addedLayers = c->removedLayers = c->hiddenLayers = 0;
    c->stunClock = c->launchClock = 0.0f;
    c->surfaceTimer = 0.0f;

    // The type's brawler group and its item-drop keywords come with it; the item
    // code keeps its own copy of the drop bits, so a type that drops what it carries
    // when killed actually does.
    const uint32_t typeBits = Range(5, 11);
    const uint32_t typeWord = p ? p->flagWords[kFlagWordF] : 0u;
    c->flags4556 = (c->flags4556 & ~(typeBits | Range(12, 14))) | (typeWord & typeBits);
    // Bits 8 to 11 of the type word become bits 0 to 3 here: a word of 0x500 gives drop flags of
    // 0x5.
    c->typeBlock.items.dropFlags = static_cast<uint8_t>((typeWord >> 8) & 0xFu);
    Put(c->flags4760, 0x8u, (entryFlags & kEntryOnlyActiveWhenTakenOver) != 0);

    // For callers that arrive with a temporary change still in force. Character_ChangeType has
    // ended its own by now and set the pointer to null, so it skips this.
    if (c->tempChange)
        Character_EndTempChange(c, 0);
    Character_UpdateCentrePoint(c);
    // The game gives no character reset hook to call here.
}

void Character_ResetActionState2(CharacterInstance* c)
{
    if (!c)
        return;
    CharTypeBlock& t = c->typeBlock;
    for (uint16_t& v : t.preRotation)
        v = 0;
    t.verticalHold = 0.0f;
    Character_ResetActionState(c);
    // A character need not have a pad; without one there is no input state to clear.
    if (GamePadState* pad = t.control) {
        pad->words[0] = pad->words[1] = 0;
        pad->requested = 0;
        pad->flags &= ~Bits({17, 18, 20});
    }
    t.flags3800 &= ~0x801u;
    t.word3156 = 0;
    t.edgeTimer = t.layerOverride = 0.0f;
    t.flags3808 &= ~(Range(15, 16) | Range(0, 0) | Range(6, 9) | Range(13, 14));
    t.shadowFlags &= ~0x1u;
    t.dropHeight = 0.0f;
    t.dangerTime = 0.0f;
    t.timerA = t.timerB = t.timerC = 0.0f;
    LinkRecord_Init(&t.useLink);
    t.word3784 = 0xFFFF;
    // A draw above 0x7FFF picks the longer pause.
    t.word3788 = (Game_Random() > 0x7FFFu) ? 81 : 39; // the idle pause
    t.flags3804 &= ~(Bits({2, 20, 21}) | Range(29, 31));
    for (CharLightSlot& light : t.lights) {
        if (light.object)
            CharacterLights_DestroyObject(light.object);
        // Set to null after the destruction, so a second reset does not destroy the same object
        // again.
        light.object = nullptr;
    }
}

void Character_ResetIdle(CharacterInstance* c)
{
    if (!c)
        return;
    Character_SetDefaultActions(c, 1);
    Character_ResetActionState2(c);
    c->typeBlock.switchRepeat = 1.0f;
    c->flags4536 |= 1u << 15;

    Character_SetIdle(c, 2, c->baseIdle);
    const CharDefinition* d = c->record ? c->record->definition : nullptr;
    // Without a definition, or with one that lacks the base idle, -1 is passed and no animation is
    // chosen.
    const bool hasBase = d && CharDef_HasAnim(d, c->baseIdle);
    Character_SetAnimNow(c, hasBase ? c->baseIdle : -1, 1);

    c->previousOnGround = 0;
    c->onGround = 0;
    if (c->entry) {
        c->scale = c->entry->modelScale;
        c->baseRadius = c->entry->radius;
        c->capsuleBottom = c->entry->bottom;
        c->capsuleTop = c->entry->top;
    }
    // Has to follow the copies from the entry, so that the scaled sizes are worked out from the
    // new type's scale, radius and capsule.
    Character_UpdateScaledSizes(c);
    c->protectionTimer = 0.0f;
    Character_SetHurtCooldown(c, 0.0f);
    c->stateFlags &= ~0x4000u;
    c->stillTime = 0.0f;
    c->flags4556 &= ~Range(18, 22);
    const CharacterParams* p = ParamsOf(c);
    c->hoverHeight = p ? p->hoverHeight : 0.0f;
}

int32_t Character_ChangeType(CharacterInstance* c, int32_t newType, int32_t avoidType)
{
    if (!c || newType == avoidType || newType < 0 || newType >= gCharListCount)
        return 0;
    // The last of the refusals. They all come before the first write to the character, which is
    // what lets a result of 0 mean that nothing changed.
    CharRecord* record = Character_LoadedRecord(newType);
    if (!record)
        return 0;

    // Handed to Character_ResetTypeState as keepExtras. Ending a temporary change also takes the
    // place of the change effect, which is spawned only for a plain change outside vehicle areas,
    // while the character still has its old type.
    int32_t ended = 0;
    if (c->tempChange) {
        Character_EndTempChange(c, 0);
        c->tempChange = nullptr;
        ended = 1;
    } else if (!gVehicleAreaFlag) {
        Character_SpawnChangeEffect(c, nullptr);
    }

    // Everything from here to keptState is read now because the code below replaces the entry,
    // zeroes the velocity and the roll, and clears state bit 0x4000.
    const int16_t oldAction = c->typeBlock.action.id;
    const uint16_t oldRoll = c->typeBlock.preRotation[0];
    const bool wasVehicle = c->entry && c->entry->params && (c->entry->params->traits & kTypeVehicle);
    const float oldVelocity[3] = {c->velocity[0], c->velocity[1], c->velocity[2]};
    const uint8_t maxHitPoints = c->maxHitPoints;
    const int8_t hitPoints = c->hitPoints;
    const uint32_t keptState = c->stateFlags & 0x4000u;
    c->record = record;
    c->entry = CharList_Entry(newType);
    CharacterParams* p = ParamsOf(c);

    // The old instance is freed before its pointer is overwritten. A record without a definition
    // leaves the character with a null instance.
    if (c->animation.instance)
        Character_FreeCharInst(c->animation.instance);
    c->animation.instance = record->definition ? Character_NewCharInst(record->definition, c) : nullptr;
    for (CharInst*& extra : c->extraAnim) {
        if (extra)
            Character_FreeCharInst(extra);
        extra = nullptr;
    }
    c->extraAnimCount = 0;

    // The game gives no character-type, per-type set-up or reset hook to call in a type change.
    c->typeName = c->entry->name;
    // A record whose own id is below 0 falls back to the list index.
    c->typeId = record->id >= 0 ? record->id : static_cast<int16_t>(newType);
    c->typeBlock.standOn = nullptr;
    Put(c->sched, 0x80000u, Has(p, kTypeGirl));

    // Only bit 29 of this copy is used: it goes back once the reset and the item changes are done,
    // whatever they did to it.
    const uint32_t movement = c->flags4536;
    Character_ResetTypeState(c, ended);
    Character_RemoveItems(c, 1, 1, 1, 0, 0);
    Character_GiveDefaultItems(c, 1, 1);

    Put(c->flags4536, 1u << 29, (movement & (1u << 29)) != 0);
    c->lifeScale = 1.0f;
    c->layerMask = CharDef_DefaultLayerMask(record->definition);
    c->typeBlock.shieldHitPoints = p ? p->shieldHitPoints : 0;
    c->typeBlock.playerHealth = 4;

    Character_DetachFromGizmos(c, 1);
    Character_ResetIdle(c);
    Character_UpdateScaledSizes(c);
    // Takes back the idle that Character_ResetIdle has just set, so the new type starts with no
    // current animation.
    Character_SetAnimNow(c, -1, 0);
    c->animation.current = -1;
    Character_ResetActionState(c);
    Character_SetCapsuleFromEntry(c);
    Character_UpdateCollisionBox(c);

    if (c->body) {
        // The capsule's second size is held at 0 or above: a scaled radius of 0.3 with a factor of
        // 2 and a half width of 0.2 gives 0.4, while a half width of 0.7 would give -0.1 and
        // becomes 0.
        PhysicsBody_SetCapsule(c->body, c->scaledRadius,
                               std::max(0.0f, c->scaledRadius * c->radiusFactor - c->halfWidth));
        // The new capsule's feet go back to the body point.
        const float at[3] = {c->position[0], c->position[1], c->position[2]};
        Character_SetPosition(c, at);
    }

    c->typeBlock.switchRepeat = 1.0f;
    c->flags4536 |= 1u << 15;
    for (float& v : c->velocity)
        v = 0.0f;
    Character_AlignToGround(c);
    Character_PlaceOnGround(c, 0, 1);
    // Decides how vertical motion goes on: in the air the old vertical velocity is restored, on a
    // floor it stays 0 and a short hold is set.
    const bool grounded = c->groundHeight != kNoGround; // the placing found a floor
    c->flags4536 &= ~(1u << 27);
    c->flags4548 &= ~Range(16, 17);
    c->maxHitPoints = maxHitPoints;
    c->hitPoints = hitPoints;
    // Character_ResetIdle cleared this bit; it gets back the value it had before the change.
    c->stateFlags = (c->stateFlags & ~0x4000u) | keptState;
    c->typeBlock.glow = (c->typeBlock.flags3800 & 0x200000u) ? 1.0f : 0.0f;
    c->typeBlock.byte3816 = 0;

    // Placed on the ground, the new type's vertical velocity is held a moment.
    if (!grounded)
        c->velocity[1] = oldVelocity[1];
    else
        c->typeBlock.verticalHold = 0.2f;
    // Horizontal velocity survives only if the old action was the slide and the service still
    // allows it. A service that is not installed counts as a no.
    if (FixedAction_Is(oldAction, gFixedActions.slide) && gCharacterServices.canKeepSliding && gCharacterServices.canKeepSliding(c)) {
        c->velocity[0] = oldVelocity[0];
        c->velocity[2] = oldVelocity[2];
    }
    // Comes after the vertical velocity is settled, so a fall at -3.0 is kept and only an exact 0
    // becomes -0.1.
    if (c->velocity[1] == 0.0f)
        c->velocity[1] = -0.1f;

    // The roll carries over only from one vehicle to another; the resets above have zeroed it.
    if (wasVehicle && Has(p, kTypeVehicle))
        c->typeBlock.preRotation[0] = oldRoll;
    Character_CopyPerception(c);
    // Replaces the definition's default layer mask set earlier, so it has to come after it.
    if (Has(p, kTypeCrowd))
        c->layerMask = Character_CrowdLayers();
    Put(c->sideFlags, 0x20000u, Has(p, kTypeGhost));
    if (!Has(p, kTypeVehicle))
        Character_SelectSwitchItem(c);
    Character_UpdateSecurityAccess(c);
    return 1;
}
