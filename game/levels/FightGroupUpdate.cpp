// The per-frame step of the fight groups: activation, waves at free locators,
// kill counting and events, the opponent teams and the kill icons.

#include "game/levels/FightGroups.h"

#include "game/basics/GameMaths.h"
#include "game/characters/CharacterInstance.h"
#include "ry2api/rycore/ryrandom.h"

namespace {

bool Alive(CharacterInstance* c) { return c && FightGroupLevel_IsAlive(c); }
bool PlayerIn(const FightGroup* g) { return g->aiArea == kFightGroupNone || FightGroupLevel_PlayerInArea(g->aiArea); }

int32_t LiveCount(FightGroup* g)
{
    const int32_t c = FightGroup_LiveMembers(uint8_t(g->number + 1));
    g->aliveSnapshot = uint8_t(c);
    return c;
}

bool HasIcons(const FightGroup* g) { return g->flags & (kFightGroupDrawIcon | kFightGroupDrawTakeOverIcon); }

// Keeps total + pending within maxSpawn.
void LimitByMaxSpawn(FightGroup* g, int32_t total)
{
    if (!g->maxSpawn)
        return;
    // With maxSpawn 4, total 3 and 3 pending, the last branch cuts the pending count to 1; at
    // total 4 it cuts it to 0.
    if (total > g->maxSpawn) {
        g->pendingSpawns = 0;
        g->spawnTimer = 0.0f;
    } else if (total + g->pendingSpawns > g->maxSpawn) {
        g->pendingSpawns = uint8_t(g->maxSpawn - total);
    }
}

// Gives the group the counts of a finished one. Spawned equals killed, so a later spawned - alive
// yields the same kills when nobody lives, and with a maxSpawn no new wave starts.
void Complete(FightGroupManager* m, FightGroup* g)
{
    g->killed = g->maxSpawn ? g->maxSpawn : g->killTarget ? g->killTarget : g->killEventCount;
    g->spawned = g->killed;
    g->flags2 |= kFightGroup2Complete;
    // FightGroup_SpawnStep fires this event only when killed crosses the count, and killed is now
    // at or beyond it, so it has to run here.
    if (g->killEventCount && g->killEventCount <= g->killed)
        FightGroup_RunEvent(m, g, kFightGroupOnKillEvent);
}

} // namespace

// Runs OnActivate or OnDeactivate when the active flag differs from the previous update, wherever
// that flag was set. The message can only switch a group on; lowering it to zero does not switch
// it off, and a complete group ignores it.
void FightGroup_UpdateActivation(FightGroupManager* m, FightGroup* g)
{
    if (!(g->flags2 & kFightGroup2Complete) && !(g->flags & kFightGroupActive) && g->activateMsg && *g->activateMsg > 0.0f)
        g->flags |= kFightGroupActive;
    const bool active = g->flags & kFightGroupActive;
    const bool was = g->flags & kFightGroupWasActive;
    if (active != was) {
        if (!active) {
            FightGroup_RunEvent(m, g, kFightGroupOnDeactivate);
        } else {
            FightGroup_RunEvent(m, g, kFightGroupOnActivate);
            if (HasIcons(g) && g->killTarget) {
                g->iconFadeDuration = 0.0f;
                g->iconFade = 1.0f;
            }
            // Bought already: the player's character stands for the whole group.
            if (g->flags2 & kFightGroup2CompleteIfPurchased) {
                const uint16_t id = FightGroupLevel_ResolveCharacter(g->creatureName, true);
                if (id != kFightGroupNone && FightGroupLevel_CharacterAvailable(id))
                    Complete(m, g);
            }
        }
    }
    // Reads the flag again instead of using active: an OnActivate list that switches its own group
    // off is recorded as off, and OnDeactivate does not run for it.
    g->flags = (g->flags & ~kFightGroupWasActive) | ((g->flags & kFightGroupActive) ? kFightGroupWasActive : 0u);
}

void FightGroup_SpawnStep(FightGroupManager* m, FightGroup* g, float dt)
{
    if (!(g->flags & kFightGroupActive) || !PlayerIn(g)) {
        g->state = 3;
        return;
    }
    const int32_t alive = LiveCount(g);
    const bool wantMore = alive < g->maxActive && (!g->maxSpawn || g->spawned < g->maxSpawn);
    const int32_t before = g->killed;
    // Kills are derived, not reported: spawned 4 with 1 alive gives 3. A member that leaves the
    // live count in some other way therefore counts as a kill too, and more living than spawned
    // gives 0.
    g->killed = uint16_t(g->spawned > alive ? g->spawned - alive : 0);
    if (g->killTarget && g->killed >= g->killTarget)
        g->flags2 |= kFightGroup2Complete;
    // Tests that the count was crossed, not met: with KillEventCount 2, a jump from 0 to 3 fires
    // once, and the next step has before at 3 and stays quiet.
    if (g->hasEvent[kFightGroupOnKillEvent] && g->killEventCount > before && g->killEventCount <= g->killed)
        FightGroup_RunEvent(m, g, kFightGroupOnKillEvent);
    if (g->pendingSpawns == 0) {
        if (!wantMore)
            return;
        // wantMore guarantees maxActive > alive, so the divisor is at least 1. A gap of 3 gives 0,
        // 1 or 2, which become waves of 1, 1 or 2.
        int32_t n = int32_t(RyRand() % uint32_t(g->maxActive - alive));
        g->pendingSpawns = uint8_t(n == 0 ? 1 : n);
        if (g->maxSpawn) {
            if (g->spawned > g->maxSpawn)
                g->pendingSpawns = 0, g->spawnTimer = 0.0f;
            else if (g->pendingSpawns > g->maxSpawn - g->spawned)
                g->pendingSpawns = uint8_t(g->maxSpawn - g->spawned);
        }
        g->spawnTimer = g->minTime + (g->maxTime - g->minTime) * RyRandFloat();
        return;
    }
    g->spawnTimer -= dt;
    if (g->spawnTimer > 0.0f)
        return;
    while (g->pendingSpawns > 0) {
        if (!FightGroup_SpawnOne(m, g)) {
            g->spawnTimer = 0.5f; // no free locator: try again shortly
            break;
        }
        --g->pendingSpawns;
    }
    if (g->flags & kFightGroupOnSpawnSetOffScreen)
        g->flags |= kFightGroupSpawnOffScreen;
}

// Returns 1 when a free locator was found, even if no character came of it, and 0 without a set, a
// creature or a free locator. enterIndex carries on between calls, so a group taking the first
// free locator goes round the set.
int32_t FightGroup_SpawnOne(FightGroupManager* m, FightGroup* g)
{
    if (!g->enterSet || g->creature == kFightGroupNone)
        return 0;
    const uint32_t count = FightGroupLevel_LocatorCount(g->enterSet);
    // A group that spawns close to the players takes the free locator nearest
    // the next player in turn; any other takes the first free one.
    CharacterInstance* players[2] = {};
    int32_t playerCount = 0;
    if (g->flags & kFightGroupSpawnCloseToPlayer)
        playerCount = FightGroupLevel_ControlledPlayers(players, 2);
    if (g->playerIndex >= playerCount)
        g->playerIndex = 0;
    const float* near = playerCount ? players[g->playerIndex]->position : nullptr;
    void* chosen = nullptr;
    float best = 0.0f;
    // Without a player the search stops at the first free locator. With one it visits the whole
    // set once, which brings enterIndex back to where it began.
    for (uint32_t tries = 0; tries < count && (near || !chosen); ++tries) {
        if (g->enterIndex >= count)
            g->enterIndex = 0;
        void* at = FightGroupLevel_LocatorAt(g->enterSet, g->enterIndex);
        g->enterIndex = uint16_t((g->enterIndex + 1) % count);
        if (!FightGroupLevel_LocatorIsFree(g, at))
            continue;
        if (!near) {
            chosen = at;
            break;
        }
        float p[3];
        FightGroupLevel_LocatorPosition(at, p);
        const float d = (p[0] - near[0]) * (p[0] - near[0]) + (p[1] - near[1]) * (p[1] - near[1]) +
                        (p[2] - near[2]) * (p[2] - near[2]);
        if (!chosen || d < best) {
            chosen = at;
            best = d;
        }
    }
    if (!chosen)
        return 0;
    if (near)
        ++g->playerIndex;
    CharacterInstance* c = FightGroupLevel_SpawnAt(g, chosen);
    if (!c)
        return 1; // a failed creation counts nothing but the locator was usable
    if ((g->flags & kFightGroupOpponentTeam) && m->opponentGroups[0] && m->opponentGroups[1])
        FightGroupManager_AddOpponent(m, g, c);
    // Stops at 65535; wrapping to 0 would make spawned - alive, and so the kills, drop to 0.
    if (g->spawned != 0xFFFF)
        ++g->spawned;
    return 1;
}

// One state step per update: 0 waits for activation, 1 sets up a wave, 2 spawns and counts kills,
// 3 waits after a stop. A newly activated group thus makes its first spawn attempt in the third
// update at the earliest. Activation comes first so that the states see this frame's flag.
void FightGroup_Update(FightGroupManager* m, FightGroup* g, float dt)
{
    FightGroup_UpdateActivation(m, g);
    if (g->iconFade > 0.0f) {
        g->iconFade -= dt;
        if (g->iconFade < 0.0f && g->iconFadeDuration > 0.0f) {
            g->flags &= ~(kFightGroupDrawIcon | kFightGroupDrawTakeOverIcon);
            if (g->flags & kFightGroupFadeIconsDeactivate) {
                // OnDeactivate follows from the next activation check, unless a message still
                // above zero switches the group back on before it.
                g->flags &= ~kFightGroupActive;
                return;
            }
        }
    }
    switch (g->state) {
    case 0:
        if ((g->flags & kFightGroupActive) && (!g->maxSpawn || g->spawned < g->maxSpawn) && PlayerIn(g))
            g->state = 1;
        break;
    case 1: {
        // Members already alive count as spawned: 2 killed and 1 alive start the wave at 3, which
        // keeps killed at 2 in the next step.
        const int32_t total = g->killed + LiveCount(g);
        g->spawned = uint16_t(total);
        g->pendingSpawns =
            (g->flags & kFightGroupInstantSpawn) && !(g->flags & kFightGroupSpawnPlayer) ? g->maxActive : 1;
        LimitByMaxSpawn(g, total);
        g->spawnTimer = (g->flags & kFightGroupDelaySpawn) ? g->minTime + (g->maxTime - g->minTime) * RyRandFloat() : 0.0f;
        g->state = 2;
        break;
    }
    case 2:
        FightGroup_SpawnStep(m, g, dt);
        break;
    default: {
        const int32_t alive = LiveCount(g);
        if (alive == 0) {
            g->state = 0;
            break;
        }
        if (!PlayerIn(g))
            break;
        const int32_t size = (g->flags & kFightGroupSpawnPlayer) ? 1 : g->maxActive;
        if (size > alive) {
            // Tops the wave up to its size: maxActive 3 with 1 survivor leaves 2 pending, due in
            // the next update.
            g->pendingSpawns = uint8_t(size - alive);
            const int32_t total = alive + g->killed;
            g->spawned = uint16_t(total);
            LimitByMaxSpawn(g, total);
            g->spawnTimer = 0.0f;
        }
        g->state = 2;
        break;
    }
    }
}

void FightGroupManager_Update(FightGroupManager* m)
{
    // Nothing suspends the groups: they update while the level is loaded.
    if (!m || (m->paused & 1) || !FightGroupLevel_Loaded())
        return;
    if (m->opponentGroups[0] && m->opponentGroups[1])
        for (int32_t side = 0; side < 2; ++side) {
            // The slots are searched only while a side's kills exceed the count noted when the
            // teams were set.
            if (m->opponentGroups[side]->killed <= m->opponentKills[side])
                continue;
            for (int32_t i = 0; i < 16; ++i)
                if (m->teams[side][i] && !Alive(m->teams[side][i])) {
                    m->teams[side][i] = nullptr;
                    // The survivor keeps its slot, so a newcomer on this side can be paired with
                    // it.
                    if (CharacterInstance* o = m->teams[1 - side][i])
                        o->fightOpponent = nullptr;
                }
        }
    // i stays put after a removal because the later entries have moved down by one.
    for (uint32_t i = 0; i < m->cueCount;)
        if (!Alive(m->cue[i]))
            FightGroupManager_CueRemove(m, m->cue[i]);
        else
            ++i;
    const float dt = Game_FrameTime;
    if (m->pauseTimer > 0.0f)
        m->pauseTimer -= dt;
    const uint16_t area = FightGroupLevel_CurrentArea();
    for (FightGroup& g : m->groups)
        if ((g.flags & kFightGroupUsed) && g.area == area &&
            !(m->pauseTimer > 0.0f && (g.flags2 & kFightGroup2AllowManagerPause)))
            FightGroup_Update(m, &g, dt);
}

int32_t FightGroupManager_DrawIcons(FightGroupManager* m, FightGroupIcon* out)
{
    if (!m || !FightGroupLevel_Loaded())
        return 0;
    FightGroupIcon row[kFightGroupIconRow];
    int32_t n = 0;
    const uint16_t area = FightGroupLevel_CurrentArea();
    for (FightGroup& g : m->groups) {
        if (!(g.flags & kFightGroupUsed) || g.area != area || g.state != 2 || !HasIcons(&g) || g.killTarget == 0)
            continue;
        const bool takeOver = (g.flags & kFightGroupDrawTakeOverIcon) && g.takeOverObject != kFightGroupNone;
        // KillTarget 20 with 5 killed leaves 15: icons 0 to 14 are open and 15 to 19 done. Kills
        // beyond the target make this negative, and then the whole group shows as done.
        const int32_t left = int32_t(g.killTarget) - int32_t(g.killed);
        for (int32_t i = 0; i < g.killTarget && n < kFightGroupIconRow; ++i) {
            FightGroupIcon& icon = row[n++];
            icon.character = takeOver ? g.takeOverObject : g.creature;
            icon.done = i >= left;
            icon.alpha = icon.done ? 0.25f : 1.0f;
            // A duration above zero fades out, so 0.5 left of 2 gives a factor of 0.25; a zero
            // duration fades in over one second, so 0.25 left gives 0.75.
            if (g.iconFade > 0.0f)
                icon.alpha *= g.iconFadeDuration > 0.0f ? g.iconFade / g.iconFadeDuration : 1.0f - g.iconFade;
        }
    }
    if (out)
        for (int32_t i = 0; i < n; ++i)
            out[i] = row[i];
    if (n > 0)
        FightGroupLevel_ShowIcons(row, n);
    return n;
}
