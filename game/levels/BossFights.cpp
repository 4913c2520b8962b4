/*
 * Runs the per-level logic of four boss fights, each with its own global state. BeginPlay looks up
 * the fight's characters and messages by name, and PlayUpdate then works from those stored
 * pointers on every update. The fights talk to the AI scripts through named messages holding a
 * float, where 1 usually means a request or an open state. The first boss also has bolt callbacks,
 * which share its state with the level functions. For the serpent, Start must run before
 * PlayUpdate as well, since it fills the message table.
 */
#include "game/levels/BossFights.h"

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/hud/CharacterHud.h"
#include "game/hud/GamePanel.h"
#include "game/levels/LevelVfx.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelCharacterIds.h"
#include "game/basics/GameMaths.h"
#include "game/combat/ShockWave.h"
#include "game/chartypes/CharDefAnims.h"
#include "ry2api/rycore/rymaths.h"
#include "gameapi/ai/AILevelData.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>
#include <cstdio>
#include <cstring>

uint16_t gFireballType = 0xFFFF;
const char* const kSerpentShockwaveVfx = "SerpentShockwave";
const char* const kSerpentSplashVfx = "SerpentSplash";
const char* const kRoofCompanion = "companiontournament1";
const char* const kRoofDragon = "rooftopdragon";

FirstBossState gFirstBoss;
SerpentBossState gSerpentBoss;
RoofDragonState gRoofDragon;
CharacterInstance* gRoofCreature = nullptr;

namespace {

constexpr int32_t kRemovalKill = 3;
constexpr int32_t kFullHitPoints = 6;
constexpr float kSlowPhase = 0.5f;

// The message is created if nobody has made it yet, so any code that asks for the same name shares
// one value, whichever asks first.
KUBOMessage* Global(const char* name)
{
    return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, 0, nullptr);
}

// A missing message reads as 0, so a trigger compared with 1 does not fire.
float Value(const KUBOMessage* m) { return m ? m->value : 0.0f; }
void Set(KUBOMessage* m, float v)
{
    if (m)
        m->value = v;
}

CharacterInstance* Creature(const char* name) { return GameHook_Call(gLevelAISystem, name); }

// Only bolts of this type drag the fireball along in FireBolt_Update.
bool IsSlowType(const Bolt* b) { return b->type && std::strcmp(b->type->name, "fireslow") == 0; }

// A full turn is 65536, with 0 along +z: a direction along +x gives about 0x4000. Negative angles
// go through int32_t first, because converting a negative float straight to an unsigned type is
// undefined; -x then wraps to about 0xC000.
uint16_t YawOf(const float* d) { return uint16_t(int32_t(std::atan2(d[0], d[2]) * 65536.0f / 6.28318530718f)); }

// The fireball rides just below and behind the bolt.
void FireballPlace(const Bolt* b, float* out)
{
    out[0] = b->position[0];
    out[1] = b->position[1] - 0.02f;
    out[2] = b->position[2] - 0.1f;
}

// Takes the pointer by reference and clears it, so a second call for the same character does
// nothing and the owner keeps no stale pointer.
void Kill(CharacterInstance*& c)
{
    if (c)
        Character_Killed(c, kRemovalKill, nullptr, 0, 0, 0.0f, 0);
    c = nullptr;
}

} // namespace

// ---- the first boss ---------------------------------------------------------

float FirstBoss_SlowPhaseEnd(const CharacterInstance* boss)
{
    // A boss at 5 of 6 gives 0.35 s, one at 3 gives 1.05 s. An end below kSlowPhase means the
    // half-speed phase is skipped.
    if (boss && boss->hitPoints < int32_t(boss->maxHitPoints))
        return float(kFullHitPoints - boss->hitPoints) * 0.35f;
    return 1.2f;
}

void FirstBoss_BeginPlay(WorldInfo*)
{
    LevelCharacterIds_Bind();
    // Found by name once; the later code treats a null boss as undamaged and leaves its HUD flags
    // alone.
    gFirstBoss.boss = Creature("Boss");
    gFirstBoss.normalBolts = Global("NormalBoltsFired");
}

void FireBolt_Launch(Bolt*)
{
    if (gFirstBoss.normalBolts)
        gFirstBoss.normalBolts->value += 1.0f;
}

void SlowFireBolt_Launch(Bolt* b)
{
    // One fireball at a time: a second slow bolt launched while one exists creates no other.
    // 0xFFFF marks a character type that has not been bound.
    if (!gFirstBoss.fireball && gFireballType != 0xFFFF) {
        float at[3];
        FireballPlace(b, at);
        gFirstBoss.fireball = Character_Create(gFireballType, at, YawOf(b->direction), "fireball", nullptr, 1);
    }
    // The count restarts even when no fireball was created.
    Set(gFirstBoss.normalBolts, 0.0f);
}

int32_t gFireBoltWeaveSeed = 1;

void FireBolt_Weave(Bolt* b)
{
    const CharacterInstance* caster = b ? b->owner : nullptr;
    if (!caster)
        return;
    // The sine lies in -1 to 1, so the result stays within one unit of the caster's x before the
    // wrap below.
    float w = RySinAngle(caster->yaw) * RyRandFloatSeeded(&gFireBoltWeaveSeed) + caster->position[0];
    // Only values above 2 are cut to their fraction: 7.75 becomes 0.75, while 1.5 stays 1.5.
    if (w > 2.0f)
        w -= std::floor(w);
    b->weave = w;
}

void FireBolt_Update(Bolt* b)
{
    // Bit 0 of the state must be set, and the speeds below are fractions of the type's own speed.
    if (!(b->state & 1u) || !b->type)
        return;
    const float full = b->type->speed;
    const float slowEnd = FirstBoss_SlowPhaseEnd(gFirstBoss.boss);
    // Three phases by age: quarter speed with homing and weave, half speed with homing, then full
    // speed without either. This branch is tested first, so the first half second is slow however
    // early slowEnd falls.
    if (b->age < kSlowPhase) {
        b->speed = full * 0.25f;
        Bolt_Home(b);
        FireBolt_Weave(b);
        // Set again after homing, so the phase's speed holds whatever Bolt_Home leaves in the
        // field.
        b->speed = full * 0.25f;
    } else if (b->age < slowEnd) {
        b->speed = full * 0.5f;
        Bolt_Home(b);
        b->speed = full * 0.5f;
    } else {
        b->speed = full;
    }
    if (gFirstBoss.fireball && IsSlowType(b)) {
        // Written straight into the character's position, so the fireball follows the bolt on each
        // update.
        FireballPlace(b, gFirstBoss.fireball->position);
        gFirstBoss.fireball->yaw = YawOf(b->direction);
    }
}

// The fireball ends with its bolt.
void SlowFireBolt_End(Bolt*) { Kill(gFirstBoss.fireball); }

void FirstBoss_PlayUpdate(WorldInfo*)
{
    if (const CharacterInstance* boss = gFirstBoss.boss) {
        Hud_SetCharacterFlag(boss->typeId, kBossHudFlagA, false);
        Hud_SetCharacterFlag(boss->typeId, kBossHudFlagB, true);
    }
    // A fireball that has stopped being active is dropped here too, which lets the next slow bolt
    // create a new one.
    if (gFirstBoss.fireball && !(gFirstBoss.fireball->stateFlags & kCharActive))
        Kill(gFirstBoss.fireball);
}

void FirstBoss_Exit(WorldInfo*)
{
    // Swaps the two flags that PlayUpdate sets during the fight.
    if (const CharacterInstance* boss = gFirstBoss.boss) {
        Hud_SetCharacterFlag(boss->typeId, kBossHudFlagA, true);
        Hud_SetCharacterFlag(boss->typeId, kBossHudFlagB, false);
    }
}

// ---- the serpent -------------------------------------------------------------

namespace {
// The order must match the SerpentMessage enum, whose values index this table.
const char* const kSerpentMessages[7] = {"Location", "TriggerShockwave", "TriggerBigSplash", "CanBeKilled",
                                         "AnimSync",  "P1Range",          "P2Range"};
KUBOMessage* SM(int32_t i) { return gSerpentBoss.messages[i]; }
constexpr float kHeadReach = 0.9f;
constexpr float kShockCentres[3][3] = {{-5.74f, -0.88f, 6.93f}, {2.71f, -0.88f, 3.74f}, {2.46f, -0.88f, 6.34f}};
constexpr float kSplashAt[3] = {-1.56f, -0.84f, 6.53f};

// The frame counter of the boss's current action (null when none).
float* ActionFrame(CharacterInstance* c) { return CharAnim_GetFramePtr(&c->animation, c->typeBlock.action.id, 1, 1); }
} // namespace

void SerpentBoss_Start(WorldInfo* world)
{
    for (int32_t i = 0; i < 7; ++i)
        gSerpentBoss.messages[i] = Global(kSerpentMessages[i]);
    // Without a world or the obstacle, hasTop stays false and the second lunge place does nothing.
    GizmoObstacle* top = world ? GizmoObstacle_FindByName(world, "Top", true) : nullptr;
    gSerpentBoss.hasTop = top != nullptr;
    if (top)
        std::memcpy(gSerpentBoss.top, top->position, sizeof gSerpentBoss.top);
    // A wave still running from an earlier play is owned here and must go before a new fight.
    delete gSerpentBoss.wave;
    gSerpentBoss.wave = nullptr;
}

void SerpentBoss_BeginPlay(WorldInfo*)
{
    gSerpentBoss.boss = Creature("Boss");
    gSerpentBoss.tail = Creature("Tail");
    gSerpentBoss.head = Creature("Head");
}

void SerpentBoss_PlayUpdate(WorldInfo*)
{
    SerpentBossState& st = gSerpentBoss;
    CharacterInstance* const head = st.head;
    CharacterInstance* const boss = st.boss;
    if (head)
        for (int32_t p = 0; p < 2; ++p)
            if (const CharacterInstance* c = PlayerSlots[p]) {
                float d[3];
                const float dist = std::sqrt(RyVecDistSqr(c->position, head->position, d));
                // P1Range and P2Range are adjacent in the enum, so the player index picks the
                // message. An empty slot leaves its message unchanged.
                Set(SM(kSerpentP1Range + p), dist < kHeadReach ? 1.0f : 0.0f);
            }
    if (boss) {
        if (st.tail) {
            std::memcpy(st.tail->position, boss->position, sizeof boss->position);
            // The tail sits 0.4 above the boss at any hit points.
            st.tail->position[1] += 0.4f;
        }
        // The lunge's places, only in the last stand.
        const float location = Value(SM(kSerpentLocation));
        if (boss->hitPoints < 2 && head && location > 0.0f) {
            if (location == 1.0f) {
                // In 65536ths of a turn: 0x4222 is about 93 degrees, and 0xFF4A about -1 degree.
                boss->yaw = head->yaw = 0x4222;
                boss->roll = head->roll = 0xFF4A;
            } else if (location == 2.0f && st.hasTop) {
                std::memcpy(boss->position, st.top, sizeof st.top);
                boss->pitch = head->pitch = 0xC000;
                boss->yaw = head->yaw = 0x8000;
            }
        }
    }
    // While a wave runs, the trigger below is not read and stays at 1. The update that deletes the
    // wave starts no other; the next one does.
    if (st.wave) {
        st.wave->Update(Game_FrameTime);
        if (st.wave->state & kShockWaveFinished) {
            delete st.wave;
            st.wave = nullptr;
        }
    } else if (head && Value(SM(kSerpentShockwave)) == 1.0f) {
        const float lunge = Value(Global("LUNGEAttack"));
        // LUNGEAttack 1 takes the first centre, 2 the second, and any other value the third.
        const float* centre = kShockCentres[lunge == 1.0f ? 0 : lunge == 2.0f ? 1 : 2];
        st.wave = new ShockWaveAttack;
        ShockWave_Start(st.wave, centre, 6.0f, 10.0f, 0.6f, kSerpentShockwaveVfx, 1, 1, 0.0f, 0.0f, 0);
        // Cleared once served, so one request gives one wave.
        Set(SM(kSerpentShockwave), 0.0f);
    }
    if (head && Value(SM(kSerpentBigSplash)) == 1.0f) {
        LevelVfx_StartAt(kSerpentSplashVfx, kSplashAt);
        Set(SM(kSerpentBigSplash), 0.0f);
    }
    if (boss && Value(SM(kSerpentCanBeKilled)) == 1.0f) {
        // The kill window follows the action's tenth frame.
        if (const float* f = ActionFrame(boss)) {
            // Below frame 10 AnimSync becomes 1, above it 0, and exactly at 10 it keeps its value.
            if (*f < 10.0f && Value(SM(kSerpentAnimSync)) == 0.0f)
                Set(SM(kSerpentAnimSync), 1.0f);
            else if (*f > 10.0f && Value(SM(kSerpentAnimSync)) == 1.0f)
                Set(SM(kSerpentAnimSync), 0.0f);
        }
    }
}

// ---- the rooftop dragon --------------------------------------------------------

const char* RoofDragon_LocatorName(int32_t index)
{
    // One buffer per index, so a returned name stays valid and is not overwritten by a call for
    // another index.
    static char names[kRoofLocators][16];
    if (index < 0 || index >= kRoofLocators)
        return nullptr;
    if (index == kRoofLocators - 1)
        return "airunto";
    // respawn1 to respawn3, then respawn5 to respawn16: there is no 4.
    const int32_t n = index < 3 ? index + 1 : index + 2;
    // Index 2 gives "respawn3", index 3 "respawn5" and index 14 "respawn16".
    std::snprintf(names[index], sizeof names[index], "respawn%d", n);
    return names[index];
}

void RoofDragon_BeginPlay(WorldInfo* world)
{
    RoofDragonState& st = gRoofDragon;
    // Clears everything, so the chase restarts at index 0.
    st = RoofDragonState{};
    st.hero = Creature("dovantournament1");
    // The players stand in when the named characters are not in the level.
    if (!st.hero)
        st.hero = PlayerSlots[0];
    st.companion = Creature(kRoofCompanion);
    if (!st.companion)
        st.companion = PlayerSlots[1];
    st.dragon = Creature(kRoofDragon);
    st.landed = Global("Landed");
    st.incLoc = Global("IncLoc");
    st.stuck = Global("Stuck");
    AILevelData* data = world ? world->aiData : nullptr;
    for (int32_t i = 0; i < kRoofLocators; ++i)
        st.locators[i] = data ? AILevelData_FindLocator(data, RoofDragon_LocatorName(i)) : nullptr;
}

void RoofDragon_PlayUpdate(WorldInfo*)
{
    RoofDragonState& st = gRoofDragon;
    if (!st.hero || !st.companion || !st.dragon || Value(st.landed) != 1.0f)
        return;
    if (Value(st.incLoc) == 1.0f) {
        // The request counts only if it names the current index, so one for a locator already
        // passed is ignored but still consumed. The limit keeps the index at 15 or below.
        if (Value(st.stuck) == float(st.index) && st.index >= 0 && st.index <= kRoofLocators - 2)
            ++st.index;
        Set(st.incLoc, 0.0f);
    }
    AIConvexLocator* at = st.locators[st.index];
    // Set before the arrival test below, so after an arrival the new target is handed out on the
    // next update.
    st.moveTarget = at;
    if (!at)
        return;
    float l[3];
    at->GetPosition(l);
    const float dx = st.dragon->position[0] - l[0], dz = st.dragon->position[2] - l[2];
    // Arrival means within 2 units on the ground plane; height is ignored.
    if (dx * dx + dz * dz < 4.0f && st.index < kRoofLocators - 1)
        ++st.index;
    // From here on, l is the locator ahead of the dragon, also right after an advance.
    if (st.locators[st.index])
        st.locators[st.index]->GetPosition(l);
    for (CharacterInstance* c : {st.hero, st.companion}) {
        // Both positions move along with the chase.
        std::memcpy(c->typeBlock.respawnPoint, l, sizeof l);
        std::memcpy(c->safePosition, l, sizeof l);
    }
    // The fire line: everything on the far side of the line through the
    // dragon's aim point, across its way to the locator, burns.
    const float* a = st.dragon->aimPoint;
    const float toward[3] = {l[0] - a[0], 0.0f, l[2] - a[2]};
    float d[3];
    // A quarter turn makes d run along the fire line, so a and b are two points on it.
    RyVecRotateY(d, toward, 0x4000);
    const float b[2] = {a[0] + d[0], a[2] + d[2]};
    for (int32_t p = 0; p < 2; ++p) {
        CharacterInstance* c = PlayerSlots[p];
        if (!c)
            continue;
        // The sign of the cross product gives the side. With the aim point at the origin and the
        // locator at z 20, d is (20, 0, 0): a player at z 5 gives -100 and lives, one at z -5
        // gives 100 and burns. Standing on the line gives 0 and burns too.
        if ((c->position[0] - a[0]) * (b[1] - a[2]) + (c->position[2] - a[2]) * (a[0] - b[0]) >= 0.0f) {
            Character_BreakIntoPieces(c, -1, -1, 0, 0.0f, 0, nullptr, 0.0f);
            Character_Killed(c, kRemovalKill, nullptr, 0, 0, 0.0f, 0);
        }
    }
}

void RoofCreature_BeginPlay(WorldInfo*) { gRoofCreature = Creature("Creature006"); }
void RoofCreature_PlayUpdate(WorldInfo*)
{
    // Repeated on every update, and skipped when the creature was not found.
    if (gRoofCreature)
        Panel_SetTrackedCharacters(gGamePanels[0], gRoofCreature, nullptr);
}
