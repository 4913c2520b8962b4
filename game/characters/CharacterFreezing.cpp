/*
 * Puts a character into a timed block of ice, counts that time down, and shatters a character
 * frozen again for clearly longer. The frozen state is marked twice, by the current action and by
 * kStatus2Frozen, and the remaining time sits in the action's value. Character_Freeze sets all
 * three; Character_UpdateFrozen lowers the time on each call and clears both marks once it falls
 * below zero, leaving an ice shell from the shared pool if one is free.
 */
#include "game/characters/CharacterFreezing.h"

#include "game/actions/Freezing.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudValues.h"
#include "game/levels/EffectSlots.h"
#include "game/extras/Extras.h"
#include "game/hud/Hints.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/actions/Jumping.h"

#include <cstring>
#include <new>

namespace {

const FreezeServices& S() { return gFreezeServices; }

bool Has(const CharacterInstance* c, const char* k)
{
    return Character_HasKeyword(c, k);
}

bool Player(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }

// Either mark is enough, so a character whose action was replaced while the status bit stands
// still counts as frozen.
bool Frozen(const CharacterInstance* c)
{
    return FixedAction_Is(c->typeBlock.action.id, gFixedActions.frozen) || (c->statusBits2 & kStatus2Frozen);
}

void Hint(int16_t hint)
{
    if (hint >= 0)
        Hint_MarkSeen(hint);
}

// Extra bit 35: players cannot be frozen.
bool NoFreezeExtra() { return Extras_MaskFlags(0, 8) != 0; }

// A rider that reads its host's pad stays as it is.
bool RideBlocks(const CharacterInstance* c) { return (c->attachment.flags & 0x2) != 0; }

// Any fresh press of the pad breaks the ice faster.
bool FreshPress(const CharacterInstance* c) { return c->typeBlock.control && c->typeBlock.control->requested != 0; }

} // namespace

// The low 16 bits scale to 0..30, 50 is added and the integer division drops the ones: 30000 gives
// 13, then 63, then 60. Only 65535 reaches 30 and so 80.
int32_t Freeze_ShatterStuds(uint32_t r)
{
    return (static_cast<int32_t>(static_cast<float>(r & 0xFFFF) * 0.00045777066f) + 50) / 10 * 10;
}

// Returns 1 for a new freeze, a refreeze that only hints and a shatter alike, and 0 when the
// freeze is refused.
int32_t Character_Freeze(CharacterInstance* v, float duration, CharacterInstance* attacker)
{
    if (gFixedActions.frozen == -1 || !v)
        return 0;
    // Cleared ahead of the refusals below, so a character that cannot be frozen is stopped as
    // well.
    v->velocity[0] = v->velocity[1] = v->velocity[2] = 0.0f;
    if ((v->flags4548 & 0x1000000u) || Has(v, "cannot_be_frozen") || (Has(v, "vehicle") && !S().vehicleFreeze) ||
        RideBlocks(v) || (Player(v) && NoFreezeExtra()))
        return 0; // characters carry no word whose bit 0x2000 blocks freezing
    CharActionBlock& a = v->typeBlock.action;
    if (Frozen(v)) {
        // Measured against the time still left, not the first duration, so the same freeze
        // repeated can shatter once enough ice has melted.
        if (!(duration - kRefreezeMargin > a.value) || Has(attacker, "ghost")) {
            Hint(S().freezeHint);
            return 1;
        }
        // Protection turns the break and kill into a hit; the studs below follow either way.
        if (v->protectionTimer > 0.0f || (v->protectionBits & 0x40000000u)) {
            Character_TakeHit(attacker, v, 1, 0, 0);
        } else {
            Character_BreakIntoPieces(v, -1, -1, 1, 0.0f, 0, nullptr, 0.0f);
            Character_Killed(v, 3, attacker, 0, 1, 0.0f, 0);
            GameSfx_Play(131, v->centre, 0);
        }
        const int32_t value = Player(v) ? 0 : Freeze_ShatterStuds(Game_Random());
        if (value > 0)
            Pickups_SpawnValueWithHeart(v->centre, -1, static_cast<uint64_t>(value), 0, 1);
        Hint(S().freezeHint);
        return 1;
    }
    TakeOver_Release(v, nullptr);
    Jump_DetachFromGizmos(v);
    Character_SetAction(&a, gFixedActions.frozen);
    a.value = duration;
    a.words[0] = 0; // the word after the remaining time
    v->statusBits2 |= kStatus2Frozen;
    GameSfx_Play(131, v->centre, 0);
    Hint(S().freezeHint);
    return 1;
}

void Character_UpdateFrozen(CharacterInstance* c, float dt)
{
    if (gFixedActions.frozen == -1 || !c || !Frozen(c))
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (FreshPress(c)) {
        a.value -= 20.0f * dt; // on top of the time itself: 21 times as fast
        Hint(S().breakFreeHint);
    }
    a.value -= dt;
    if (!c->noFrozenBlock)
        EffectSlot_EmitParticles("Frozen", c->centre, 57, dt);
    if (a.value >= 0.0f)
        return;
    // An action that has replaced the frozen one meanwhile is left running.
    if (FixedAction_Is(a.id, gFixedActions.frozen))
        Character_SetAction(&a, -1);
    c->statusBits2 &= ~kStatus2Frozen;
    if (!c->noFrozenBlock) {
        EffectSlot_EmitParticles("IceCube", c->centre, 67, dt);
        IceShellPool* pool = S().pool;
        IceShell* shell = nullptr;
        // Takes the first inactive record; with a full or null pool the thaw goes on without the
        // shell and its sound.
        for (int32_t i = 0; pool && i < pool->count && !shell; ++i)
            if (!(pool->records[i].flags & kIceShellActive))
                shell = &pool->records[i];
        if (shell) {
            shell->flags = kIceShellActive;
            // The shell takes the character's world matrix.
            std::memcpy(shell->matrix, c->model, sizeof c->model);
            shell->timer = 0.0f;
            GameSfx_Play(193, &shell->matrix[12], 0);
        }
    }
    // Cleared on every thaw, so hiding the block lasts for one freeze only.
    c->noFrozenBlock = 0;
}
