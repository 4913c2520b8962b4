/*
 * Walks every character record in use and carries the dead ones through fading, waiting and return
 * or removal. Characters_UpdateDead drives it: fadeTime counts up to deathTimer, then a record is
 * removed, respawned in place after deadTime, or made to wait on ai.delayTimer, which later passes
 * run down. Records tied to a spawner come back through WaitForSpawner, which follows the
 * spawner's mode. Crates use the same ai.aiState, so the pass leaves a crated creature alone until
 * Crate_Pop sets it active again.
 */
#include "game/characters/CharacterDead.h"
#include "game/builder/BuilderSurface.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AISpawners.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/EffectSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"

#include <cstring>

CharacterDeadServices gCharacterDeadServices = CharacterDeadServices_Defaults();
uint8_t gDifficultyLevel = 5;

namespace {

constexpr uint32_t kKeptForRespawn = 0x4000; // +12 bit 14
constexpr uint32_t kRespawnLimited = 0x8000000; // +4532 bit 27
constexpr uint32_t kRespawnAllowed = 0x10000000; // +4532 bit 28
// Values of ai.aiState. From waiting on the spawner a creature goes on to the delay, to
// reactivation or to inactive; WaitForSpawner has no step out of inactive, so a creature put there
// is not brought back by it.
constexpr uint8_t kAIWaitingSpawner = 0;
constexpr uint8_t kAIWaitingDelay = 1;
constexpr uint8_t kAIActiveAgain = 2;
constexpr uint8_t kAICrated = 3;
constexpr uint8_t kAIInactive = 4;

const CharacterDeadServices& S()
{
    return gCharacterDeadServices;
}

void ResetBody(CharacterInstance* c, int32_t active)
{
    Character_ResetPhysicsBody(c, active);
}

// Every character's masks lose the dead one.
void ForgetEverywhere(CharacterInstance* dead)
{
    // Three of the masks hold one bit per pool index while contactMask holds identity bits, so the
    // dead character is needed in both forms. Left set, the bits of its index would stand for the
    // next character made in the same record.
    const uint64_t bit = Character_Bit(dead->index);
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        c.contactMask &= ~dead->identity;
        c.hostilityMask &= ~bit;
        c.engagedMask &= ~bit;
        c.ignoredMask &= ~bit;
    }
}

void Remove(CharacterInstance* c)
{
    // The formation's pointers are cleared before the record goes back to the pool, since the pool
    // can hand a freed record to a later character and the formation would then hold a stranger.
    if (CharacterFormation* f = c->formation) {
        for (CharacterInstance*& m : f->members)
            if (m == c)
                m = nullptr;
        if (f->leader == c)
            f->leader = nullptr;
    }
    c->studContainer = nullptr;
    Character_Remove(nullptr, c);
}

void Reactivate(CharacterInstance* c)
{
    Character_ReactivateAtSpawner(c, gLevelAISystem);
}

// The member's spacing delay of a group spawner, 0 when none applies.
float SpacingDelay(const CharSpawnerInfo& s, const CharacterInstance* c)
{
    // Member 2 of a group with spacing 1.5 waits for 3.0; member 0 gets 0 and comes back without a
    // delay.
    return s.count > 1 && s.spacing > 0.0f && c->formationMember > 0 ? s.spacing * static_cast<float>(c->formationMember)
                                                                      : 0.0f;
}

// A spawner's creature waiting to be brought back, by the spawner's mode.
void WaitForSpawner(CharacterInstance* c, float dt)
{
    const CharSpawnerInfo* s = AISpawners_RespawnInfo(c->ai.spawnerSlot);
    if (!s)
        return;
    uint8_t mode = s->mode;
    // Mode 1 needs an area to stand in. Without one the creature would wait for good, so the mode
    // turns into 0, in the local copy for this call and in the spawner for later ones.
    if (mode == 1 && !s->hasTriggerArea) {
        mode = 0;
        AISpawners_SetMode(c->ai.spawnerSlot, 0);
    }
    const bool lowDifficulty = gDifficultyLevel < s->minDifficulty;
    const bool inArea = mode == 1 && S().playerInArea && S().playerInArea(c->ai.spawnerSlot);
    if (c->ai.aiState == kAIWaitingSpawner) {
        if (mode == 2) {
            if (!lowDifficulty)
                AIGame_RunCharacterScript(c);
            return;
        }
        if (mode == 1 && !inArea)
            return;
        if (lowDifficulty) {
            c->ai.aiState = kAIInactive;
        } else if (mode == 1 && SpacingDelay(*s, c) > 0.0f) {
            c->ai.delayTimer = SpacingDelay(*s, c);
            c->ai.aiState = kAIWaitingDelay;
        } else {
            Reactivate(c);
        }
        return;
    }
    if (c->ai.aiState != kAIWaitingDelay || c->formation)
        return;
    // Outside the area, or below the minimum difficulty, the delay does not run. A member with a
    // spacing delay gets it back in full, so it counts from the start once the player returns.
    if (mode == 1 && (!inArea || lowDifficulty)) {
        if (SpacingDelay(*s, c) > 0.0f)
            c->ai.delayTimer = SpacingDelay(*s, c);
        return;
    }
    c->ai.delayTimer -= dt;
    if (c->ai.delayTimer <= 0.0f)
        Reactivate(c);
}

// The level's flood is the builder's surface layer (none outside builder levels).
bool Flooded(const float* p) { return !Builder_PointAboveSurface(p); }

// A respawn point under the flood: players go to the level's placement,
// others to the first player or just above the water.
void LeaveFlood(CharacterInstance* c)
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    if (c->playerIndex < 0 || !level || !(level->flags & 0x2u) || !Flooded(c->position))
        return;
    // Both branches deal with records that have a player slot, as a negative playerIndex has
    // returned above. What differs is whether a player controls the character now.
    if (c->stateFlags & kCharPlayerControlled) {
        if (S().placePlayer)
            S().placePlayer(c);
    } else {
        const CharacterInstance* first = PlayerSlots[0];
        if (first && first != c) {
            const float* at = Flooded(first->safePosition) ? first->position : first->safePosition;
            std::memcpy(c->position, at, sizeof c->position);
        } else {
            c->position[1] = gBuilderSurface.currentHeight + 2.0f;
        }
    }
    std::memcpy(c->previousPosition, c->position, sizeof c->position);
    std::memcpy(c->savedPosition, c->position, sizeof c->position);
}

} // namespace

int32_t Spawner_RespawnLimit(const CharSpawnerInfo& s, int32_t difficulty, uint32_t activations, int32_t hasPlacement)
{
    // Unlimited spawners get one more than the activations so far, so the caller's comparison with
    // that number can never stop the respawn.
    if (s.maxRespawns == -1 || hasPlacement)
        return static_cast<int32_t>(activations) + 1;
    // Runs from minRespawns + 1 at difficulty 1 to maxRespawns + 1 at 10, with integer division
    // between. With limits 0 and 3 at difficulty 5 it is 0 + 1 + 12 / 9 = 2.
    return s.minRespawns + 1 + ((difficulty - 1) * (s.maxRespawns - s.minRespawns)) / 9;
}

float Spawner_RespawnDelay(const CharSpawnerInfo& s, int32_t difficulty)
{
    // f falls from 1 at difficulty 1 to 0 at 10. With delayLowest 12 and delayHighest 3,
    // difficulty 4 gives f = 2/3 and a delay of 8 + 1 = 9.
    const float f = 1.0f - static_cast<float>(difficulty - 1) / 9.0f;
    return f * s.delayLowest + (1.0f - f) * s.delayHighest;
}

void Character_RespawnInPlace(CharacterInstance* c)
{
    c->deadTime = 0.0f;
    std::memcpy(c->position, c->typeBlock.respawnPoint, sizeof c->position);
    std::memcpy(c->previousPosition, c->position, sizeof c->position);
    std::memcpy(c->savedPosition, c->position, sizeof c->position);
    Character_UpdateCentrePoint(c);
    c->velocity[0] = 0.0f;
    c->velocity[1] = -0.1f;
    c->velocity[2] = 0.0f;
    Character_UpdateCentrePoint(c);
    LeaveFlood(c);
    // The body goes with it: left where the character died, its next step
    // would pull the character back there.
    Character_Teleport(c, c->position);
    // The top byte marks a character as dead, so clearing it makes Characters_UpdateDead skip the
    // record from the next pass on.
    c->stateFlags &= 0x00FFFFFFu;
    c->hitPoints = static_cast<int8_t>(c->maxHitPoints);
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    c->typeBlock.shieldHitPoints = p ? p->shieldHitPoints : 0;
    c->typeBlock.playerHealth = 4; // the lost-piece counter
    Character_SetAction(&c->typeBlock.action, -1);
    c->flags4536 |= 0x8000u;
    if (c->playerIndex >= 0) {
        c->protectionTimer = 2.5f;
        const uint16_t r = static_cast<uint16_t>(Game_Random());
        GameSfx_Play(static_cast<float>(r) / 65536.0f >= 0.5f ? 55 : 54, c->centre, 0u);
    }
}

void Characters_UpdateDead()
{
    CharacterInstance* all = gCharacterInstances;
    if (!all)
        return;
    const float dt = Game_FrameTime;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &all[i];
        if (!(c->stateFlags & kCharInUse))
            continue;
        if (!(c->stateFlags & kCharActive)) {
            // Waiting to come back.
            if (c->ai.spawnerSlot == 255 && c->ai.aiState == kAIWaitingDelay) {
                c->ai.delayTimer -= dt;
                if (c->ai.delayTimer <= 0.0f && !c->placingGizmo) {
                    ResetBody(c, 1);
                    c->ai.aiState = kAIActiveAgain;
                    c->ai.delayTimer = 0.0f;
                } else if (c->ai.delayTimer <= 0.0f && !Flooded(c->placingGizmo->position)) {
                    // Placed by a gizmo: back there once the flood has left it.
                    c->ai.delayTimer = 0.0f;
                    Character_ReactivateAtPlacement(c, 1);
                }
            } else if (c->ai.spawnerSlot == 255 && c->ai.aiState != kAICrated && !(c->sideFlags & kKeptForRespawn)) {
                // Nothing is left that could bring it back: no spawner, no running delay, no crate
                // and no respawn flag.
                Remove(c);
            } else if (c->ai.spawnerSlot != 255) {
                WaitForSpawner(c, dt);
            }
            continue;
        }
        if ((c->stateFlags >> 24) == 0)
            continue;
        if (c->deathCallback) {
            // The field is cleared before the call, so a callback runs once for each time it is
            // set, and one that it sets itself is not wiped.
            void (*callback)(CharacterInstance*) = c->deathCallback;
            c->deathCallback = nullptr;
            callback(c);
        }
        if (c->deadTime <= 0.0f) {
            c->fadeTime += dt;
            if (c->fadeTime < c->deathTimer)
                continue;
            ForgetEverywhere(c);
            if (!(c->sideFlags & kKeptForRespawn)) {
                Remove(c);
                continue;
            }
            const CharSpawnerInfo* spawner = (c->sideFlags & kCharAIControlled) && c->ai.spawnerSlot != 255
                                                 ? AISpawners_RespawnInfo(c->ai.spawnerSlot)
                                                 : nullptr;
            if (!spawner) {
                // With no spawner to bring it back, the countdown at the end of the loop respawns
                // the character in place once these 2.0 have run out.
                c->deadTime = 2.0f;
                continue;
            }
            if (!(c->flags4532 & kRespawnLimited)) {
                if (Spawner_RespawnLimit(*spawner, gDifficultyLevel, c->ai.activations, 0) <=
                    static_cast<int32_t>(c->ai.activations)) {
                    ResetBody(c, 0);
                    c->ai.aiState = kAIInactive;
                    continue;
                }
            } else if (!(c->flags4532 & kRespawnAllowed)) {
                c->deadTime = 1.0f;
                continue;
            }
            ResetBody(c, 0);
            // Once the record is no longer active, WaitForSpawner runs this delay down before it
            // reactivates the creature.
            c->ai.aiState = kAIWaitingDelay;
            c->ai.delayTimer = Spawner_RespawnDelay(*spawner, gDifficultyLevel);
            continue;
        }
        c->deadTime -= dt;
        if (c->deadTime <= 0.0f)
            Character_RespawnInPlace(c);
    }
}

void Character_EnterCrate(CharacterInstance* c, int32_t height, float crateTime, CratePart* part)
{
    if (!c || !part)
        return;
    *part = CratePart{};
    part->owner = c;
    std::memcpy(part->position, c->centre, sizeof part->position);
    part->position[1] += static_cast<float>(height);
    if (crateTime > 0.0f) {
        part->time = crateTime;
        part->motion[0] = part->motion[1] = 1.0f;
    }
    // Without a crate to break open the creature would stay shut in for good.
    if (!S().createCrate || !S().createCrate(part))
        return;
    // The crated state goes with the inactive body: without it the dead pass would remove an
    // inactive creature that has no spawner and no respawn flag.
    c->ai.aiState = kAICrated;
    ResetBody(c, 0);
}

void Character_CrateDrop(CharacterInstance* c, int32_t height, float crateTime, CratePart* part)
{
    Character_EnterCrate(c, height, crateTime, part);
}

void Crate_Update(CratePart* part, float frameTime)
{
    part->time -= frameTime;
    if (part->time <= 0.0f)
        part->motion[0] = part->motion[1] = 0.0f;
}

int32_t Crate_IsBroken(const CratePart* part)
{
    return part->time <= 0.0f ? 1 : 0;
}

void Crate_Pop(CratePart* part)
{
    if (!part || !part->owner)
        return;
    // The pop effect and the pieces, each when the level has it.
    for (const char* name : {"CRATE_POP", "CRATE_PART"})
        if (const int32_t type = Effect_FindParticleType(name); type >= 0)
            Effect_Spawn(type, part->position, 0);
    // The owner leaves the crated state and gets its body back together, the reverse of the two
    // last steps in Character_EnterCrate.
    part->owner->ai.aiState = kAIActiveAgain;
    ResetBody(part->owner, 1);
    GameSfx_Play(137, part->position, 0u);
}
