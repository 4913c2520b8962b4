/*
 * Connects the thrown-item flight to the game's item, character, level and sound code, mostly by
 * passing each call straight on. The launch turns the item code's target into a TargetRecord and
 * hands it to ThrownItem_Launch, while the release and the flag setter reach a running part
 * through the item's `flight` pointer.
 */
#include "game/items/ThrownItems.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/items/GizItem.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"
#include "gameapi/effects/objects/part/Parts.h"

namespace {

constexpr uint32_t kInvulnerable = 1u << 30; // behaviour word 2

// One shared bit is enough to lift the protection: exceptions 0x8 against a mask of 0x29 share
// 0x8, so the hit counts.
bool Protected(const CharacterInstance* c, uint32_t mask)
{
    return (c->behaviourFlags[1] & kInvulnerable) && !(c->invulnerableExceptions & mask);
}

} // namespace

EffectPart* ThrownItems_CreateFlight(CharacterInstance* thrower, const float* matrix, const float* velocity, GizItem* item,
                                     int32_t mode, const ItemFlightTarget* target, float time)
{
    TargetRecord record;
    const TargetRecord* aim = nullptr;
    if (target && target->object) {
        record.object = target->object;
        // A blow-up target comes as a record to be looked up in the current level. If the lookup
        // gives null, `aim` stays null and the item still flies, without a target.
        if (target->kind == kThrowTargetBlowUp)
            record.object = BlowUp_FromRecord(BlowUp_ManagerOf(gCurrentWorld), target->object);
        record.word = static_cast<uint32_t>(target->kind);
        aim = record.object ? &record : nullptr;
    }
    return ThrownItem_Launch(thrower, matrix, velocity, item, static_cast<uint32_t>(mode), aim, time);
}

float ThrownItems_TopHeight(const CharacterInstance* c)
{
    return c->boxMax[1];
}

bool ThrownItems_ProtectedFrom(const CharacterInstance* c, uint32_t mask)
{
    return Protected(c, mask);
}

void ThrownItems_DropItems(CharacterInstance* c)
{
    Character_DropItemsOnHit(c, 1);
}

void ThrownItems_PlaySound(int32_t sound, const float at[3])
{
    GameSfx_PlaySoundDefault(sound, at, 0);
}

void ItemUse_ReleaseFlight(GizItem* item)
{
    ThrownItem_KillPart(static_cast<EffectPart*>(item->flight));
}

void ItemUse_SetFlightFlags(GizItem* item, uint32_t flags, const float*)
{
    // Bits are only added to the part's flags here, and an item without a flight ignores the call.
    if (auto* part = static_cast<EffectPart*>(item->flight))
        part->partFlags |= flags;
}
