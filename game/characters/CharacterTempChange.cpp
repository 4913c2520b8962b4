/*
 * Turns a character into another type for a time and back again, with a fixed array of slots
 * holding what has to be restored. Character_StartTempChange ends any change in force, claims a
 * free slot, saves the former type and safe position, then changes the type.
 * Character_UpdateTempChange counts the time down, and Character_EndTempChange finishes through
 * the slot's hook or the default revert. A change is in force while the character points at a slot
 * whose active byte is set.
 */
#include "game/characters/CharacterTempChange.h"

#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"

TempChangeSlot gTempChangeSlots[kTempChangeSlots];
uint8_t gTempChangeNoTimeLimit = 0;
void (*gTempChangeEndHook)(CharacterInstance*, int32_t) = nullptr;
int32_t (*gTempChangeDetonatorType)(int32_t) = nullptr;

namespace {

constexpr uint32_t kSafeFlag = 1u << 22; // of +4556

// The type change keeps the spawn group byte.
int32_t ChangeKeepingGroup(CharacterInstance* c, int32_t type)
{
    const uint8_t group = c->ai.spawnGroup;
    const int32_t ok = Character_ChangeType(c, type, c->typeId);
    c->ai.spawnGroup = group;
    return ok;
}

} // namespace

TempChangeSlot* Character_StartTempChange(CharacterInstance* c, float time, int32_t newType, uint32_t flags,
                                          int32_t source)
{
    if (!c || (c->playerIndex != -1 && c->onGround == 0))
        return nullptr;
    int16_t former = c->typeId;
    if (TempChangeSlot* old = c->tempChange) {
        // Bit 0x2 refuses every replacement, bit 0x4 only one from the same source: a change with
        // flags 5 from source 0 refuses source 0 again but gives way to source 16.
        if ((old->flags & 0x2) || (old->source == source && (old->flags & 0x4)))
            return nullptr;
        // A chain of changes returns to the first type.
        if (old->formerType >= 0)
            former = old->formerType;
    }
    // The former type is worked out before this call, which may restore typeId and clears the
    // pointer. The old change stays ended even if no slot is free below.
    Character_EndTempChange(c, 0);
    TempChangeSlot* slot = nullptr;
    for (TempChangeSlot& s : gTempChangeSlots)
        if (!s.active) {
            slot = &s;
            break;
        }
    if (!slot)
        return nullptr;
    Character_DetachFromGizmos(c, 0);
    *slot = TempChangeSlot{};
    slot->endHook = gTempChangeEndHook;
    slot->source = int16_t(source);
    slot->flags = flags;
    slot->timeLeft = time;
    slot->formerType = former;
    slot->playerIndex = c->playerIndex;
    slot->detonatorType = int16_t(gTempChangeDetonatorType ? gTempChangeDetonatorType(c->typeId) : -1);
    slot->savedSafeFlag = (c->flags4556 & kSafeFlag) ? 1 : 0;
    slot->savedSafeYaw = c->safeYaw;
    for (int i = 0; i < 3; ++i)
        slot->savedSafePosition[i] = c->safePosition[i];
    // The type change then takes the character as being in a change: it ends nothing.
    if (!c->tempChange)
        c->tempChange = slot;
    // The slot is still inactive here, so Character_EndTempChange would return early if called
    // during the type change, and a failure leaves the slot free.
    if (!ChangeKeepingGroup(c, newType)) {
        c->tempChange = nullptr;
        return nullptr;
    }
    c->tempChange = slot;
    c->flags4532 |= 0x2;
    slot->active = 1;
    return slot;
}

void Character_RevertTempChange(CharacterInstance* c)
{
    TempChangeSlot* slot = c ? c->tempChange : nullptr;
    // When the types already match, the safe position, yaw and flag are left alone too.
    if (!slot || c->typeId == slot->formerType)
        return;
    ChangeKeepingGroup(c, slot->formerType);
    for (int i = 0; i < 3; ++i)
        c->safePosition[i] = slot->savedSafePosition[i];
    c->safeYaw = slot->savedSafeYaw;
    c->flags4556 = (c->flags4556 & ~kSafeFlag) | (slot->savedSafeFlag & 1 ? kSafeFlag : 0);
}

void Character_EndTempChange(CharacterInstance* c, int32_t argument)
{
    TempChangeSlot* slot = c ? c->tempChange : nullptr;
    if (!slot || !slot->active)
        return;
    // Cleared first, so a nested call from the hook or the type change returns at the test above
    // instead of ending the change twice.
    slot->active = 0;
    if (slot->endHook) {
        slot->endHook(c, argument);
    } else {
        // The type change below sees no change in force, so the slot must
        // still be found for the values to come back.
        c->tempChange = slot;
        Character_RevertTempChange(c);
        Character_SpawnChangeEffect(c, nullptr);
    }
    c->tempChange = nullptr;
}

void Character_UpdateTempChange(CharacterInstance* c)
{
    TempChangeSlot* slot = c ? c->tempChange : nullptr;
    // A change started with a time of 0 or less never counts down and lasts until something else
    // ends it.
    if (!slot || gTempChangeNoTimeLimit || slot->timeLeft <= 0.0f)
        return;
    slot->timeLeft -= Game_FrameTime;
    if (slot->timeLeft <= 0.0f)
        Character_EndTempChange(c, 0);
}

void TempChange_EndPlayers()
{
    for (CharacterInstance* c : PlayerSlots)
        if (c && c->tempChange)
            Character_EndTempChange(c, 1);
}

void TempChange_RelinkPlayers()
{
    for (TempChangeSlot& slot : gTempChangeSlots) {
        if (!slot.active || slot.playerIndex < 0)
            continue;
        // The match is by player number, so another instance that now has the slot's playerIndex
        // takes over the change.
        for (CharacterInstance* c : PlayerSlots)
            if (c && (c->stateFlags & 0x3) && c->playerIndex == slot.playerIndex)
                c->tempChange = &slot;
    }
}

void TempChange_SetNoTimeLimit(int32_t flag) { gTempChangeNoTimeLimit = flag ? 1 : 0; }

void TempChange_ClearAll()
{
    for (TempChangeSlot& slot : gTempChangeSlots)
        slot = TempChangeSlot{};
}
