/*
 * Runs a two-character wand duel from the actions the characters are in, frame by frame.
 * Duel_BeginPlay looks up both duellists and four global messages into gDuel, the state the
 * functions here share, so it must come before Duel_PlayUpdate. The update settles who plays the
 * hero, then the special move, then the result, and goes on to beams, sparks, centre effect and
 * pushes when both duellists are locked. Duel_Exit moves a running centre effect one last time.
 */
#include "game/levels/Duel.h"

#include "game/actions/SpecialMoves.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/characters/AreaPush.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/LevelVfx.h"
#include "game/extras/Extras.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/app/PlayModes.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"

#include <algorithm>
#include <cctype>
#include <cstring>

const char* const kDuelHeroName = "Dovan";
const char* const kDuelCentreEffect = "VFX_DUEL";
const char* const kDuelBossActive = "BossActive";

DuelState gDuel;
int16_t gDuelSpecialMoveId = 0;

namespace {

constexpr uint32_t kHeroDuelBits = 7u << 16; // state bits 16-18
constexpr float kWandLift = 0.08f;
constexpr float kPushStrength = 8.0f;

bool In(const CharacterInstance* c, int16_t action) { return c && c->typeBlock.action.id == action; }
void ClearAction(CharacterInstance* c) { Character_SetAction(&c->typeBlock.action, -1); }
bool FreePlay() { return gPlayState.freePlay != 0; }

// Looks for the hero's name anywhere in the character's name, ignoring case, so "dovanrobes"
// matches at its first letter. The scan ends once fewer letters remain than the name has, so
// "Dova" is never compared.
bool NamedHero(const CharacterInstance* c)
{
    const char* name = c && c->entry ? c->entry->name : nullptr;
    if (!name)
        return false;
    const size_t n = std::strlen(kDuelHeroName);
    for (const char* p = name; std::strlen(p) >= n; ++p) {
        size_t k = 0;
        while (k < n && std::tolower(uint8_t(p[k])) == std::tolower(uint8_t(kDuelHeroName[k])))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

KUBOMessage* Global(const char* name)
{
    return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, 0, nullptr);
}

void Set(KUBOMessage* m, float v)
{
    if (m)
        m->value = v;
}

float Value(const KUBOMessage* m) { return m ? m->value : 0.0f; }

// The hero gets the boss's yaw turned by half a circle and wrapped to 16 bits: 0x1000 becomes
// 0x9000. No positions are used, so he faces the boss as long as the boss faces him.
void FaceBoss(CharacterInstance* hero, const CharacterInstance* boss)
{
    hero->specialMove.move = int8_t(gDuelSpecialMoveId);
    hero->yaw = uint16_t(boss->yaw - 0x8000);
}

// The loser's action decides: the hero's first.
void Result()
{
    // With neither in the losing action the message keeps its value.
    if (In(gDuel.hero, kDuelLoser))
        Set(gDuel.result, -1.0f);
    else if (In(gDuel.boss, kDuelLoser))
        Set(gDuel.result, 1.0f);
}

// The world matrix moved kWandLift along its own up axis.
void WandTip(const CharacterInstance* c, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = c->model[12 + k] + kWandLift * c->model[4 + k];
}

CharacterInstance* FindHero() { return gLevelAISystem ? AIGame_FindCharacterByName(gLevelAISystem, kDuelHeroName) : nullptr; }
CharacterInstance* FindBoss() { return GameHook_Call(gLevelAISystem, "Boss"); }
bool Human(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
// Active, with the top eight state bits all clear; a single bit there, such as bit 24, keeps a
// character out of the pushes.
bool Live(const CharacterInstance* c) { return (c->stateFlags & kCharActive) && !(c->stateFlags >> 24); }

const char* DuellistName(int32_t who)
{
    const CharacterInstance* c = who ? gDuel.boss : gDuel.hero;
    return c && c->entry ? c->entry->name : nullptr;
}

// Each duellist's lightning (the beam definition named after it) from its wand tip to the meeting point.
void Beams(int32_t* handles, const float* hero, const float* boss, const float* meeting)
{
    const CharacterInstance* duellists[2] = {gDuel.hero, gDuel.boss};
    const float* tips[2] = {hero, boss};
    for (int32_t who = 0; who < 2; ++who)
        if (duellists[who] && duellists[who]->entry)
            LevelVfx_Beam(&handles[who], duellists[who]->entry->name, tips[who], meeting);
}

void PushAway(CharacterInstance* c, const float* centre, float radius)
{
    Characters_ApplyAreaEffect(centre, radius, nullptr, nullptr, c, nullptr, 0, kPushStrength, 1);
}

} // namespace

float Duel_SparkLength(int32_t who)
{
    const char* name = DuellistName(who);
    const ParticleType* t = name ? Particles_TypeAt(Debris_FindByName(name)) : nullptr;
    // A length of 0 makes Duel_PlayUpdate start no sparks for this duellist.
    return t ? t->burstBase + t->burstRange + t->gapBase + t->gapRange : 0.0f;
}

void Duel_Spark(int32_t who, const float* at)
{
    const char* name = DuellistName(who);
    const int32_t type = name ? Debris_FindByName(name) : -1;
    if (type < 0 || !at)
        return;
    int16_t handle = -1; // started once, left to run out
    Particles_StartEmitterAt(&handle, type, at, 1);
}

namespace {
// A meter of 0.75 gives a push of 0.25; a meter of -3 gives 4, held to 1, so the meeting point
// can't leave the line between the wand tips.
float BossPush(const CharacterInstance* boss)
{
    const SpecialMove* m = SpecialMove_Of(boss);
    if (m && (m->flags & kSmTugOfWar))
        gDuel.bossPush = std::clamp(1.0f - boss->specialMove.meter, 0.0f, 1.0f);
    return gDuel.bossPush;
}
} // namespace


void Duel_BeginPlay(WorldInfo*)
{
    gDuel.hero = FindHero();
    gDuel.boss = FindBoss();
    gDuel.tugOfWar = Global("TugOfWar");
    gDuel.result = Global("TugOfWarResult");
    gDuel.bossActive = Global(kDuelBossActive);
    gDuel.specialMove = Global("SpecialMoveActive");
    // The lengths go by the duellists' names, so both must be looked up first.
    for (int32_t who = 0; who < 2; ++who)
        gDuel.sparkLength[who] = Duel_SparkLength(who);
    gDuel.beams[0] = gDuel.beams[1] = -1;
    gDuel.bossPush = 0.5f;
}

void Duel_PlayUpdate(WorldInfo*)
{
    DuelState& d = gDuel;
    const bool freePlay = FreePlay();
    // A player who took the part in an earlier frame is dropped here unless he bears the hero's
    // name, so free play decides the part anew each frame.
    if (freePlay && !NamedHero(d.hero))
        d.hero = FindHero();
    // In free play the duel stance hands the hero's part to whoever takes it.
    if (freePlay && In(d.boss, kDuelBossLocked) && !In(d.hero, kDuelHeroLocked))
        for (CharacterInstance* p : PlayerSlots)
            if (In(p, kDuelHeroLocked)) {
                d.hero = p;
                break;
            }
    if (!d.hero || !d.boss) {
        if (Value(d.bossActive) > 0.0f)
            Set(d.bossActive, 0.0f);
        return;
    }
    CharacterInstance* hero = d.hero;
    CharacterInstance* boss = d.boss;

    // While the message is up, the hero is put into the special move unless he is locked, in the
    // stance or already in it; once it is down, the move is cut short.
    if (Value(d.specialMove) <= 0.0f) {
        if (In(hero, kDuelSpecialMove))
            ClearAction(hero);
    } else if (!In(hero, kDuelHeroLocked) && !In(hero, kDuelSpecialMove) && !In(hero, kDuelStance)) {
        FaceBoss(hero, boss);
        Character_SetAction(&hero->typeBlock.action, kDuelSpecialMove);
    }

    // Outside free play the hero is turned to the boss on each frame of the special move; in free
    // play, just on the frame that lowers the boss-active message below.
    bool outside = !freePlay;
    if (freePlay) {
        for (CharacterInstance* p : PlayerSlots) {
            if (!p || !In(p, kDuelSpecialMove))
                continue;
            if (!Human(p) || In(hero, kDuelHeroLocked))
                ClearAction(p);
        }
        if (Value(d.bossActive) > 0.0f && !NamedHero(hero)) {
            Set(d.bossActive, 0.0f);
            outside = true;
        }
    }
    if (outside && In(hero, kDuelSpecialMove))
        FaceBoss(hero, boss);

    // The last locked frame leaves the message at 1, so the first frame after the lock breaks
    // reads the loser here. This must stay ahead of the unlocked branch below, which zeroes the
    // message.
    if (Value(d.tugOfWar) == 1.0f) {
        Result();
        Set(d.specialMove, 0.0f);
    }
    if (In(hero, kDuelRecover))
        hero->stateFlags &= ~kHeroDuelBits;

    if (!In(hero, kDuelHeroLocked) || !In(boss, kDuelBossLocked)) {
        Set(d.tugOfWar, 0.0f);
        if (d.centre != -1)
            LevelVfx_Stop(d.centre);
        // Forgetting the instance makes the next lock start a new effect.
        d.centre = -1;
        return;
    }

    // Locked: the beams meet where the boss's push puts them.
    hero->stateFlags &= ~kHeroDuelBits;
    Set(d.tugOfWar, 1.0f);
    Set(d.result, 0.0f);
    float h[3], b[3];
    WandTip(hero, h);
    WandTip(boss, b);
    const float p = BossPush(boss);
    // With tips at x 0 and 2 and a push of 0.25 the point is 0 + 2 * 0.75 = 1.5; a push of 1
    // brings it to the hero's tip.
    for (int32_t i = 0; i < 3; ++i)
        d.meeting[i] = h[i] + (b[i] - h[i]) * (1.0f - p);
    Beams(d.beams, h, b, d.meeting);

    const float dt = Game_FrameTime;
    const float* tips[2] = {h, b};
    for (int32_t who = 0; who < 2; ++who) {
        if (d.sparkLength[who] <= 0.0f)
            continue;
        // The timer advances in locked frames only; at 60 frames a second a length of 1.875 gives
        // a spark about every 113 frames.
        d.sparkTimer[who] += dt;
        if (d.sparkTimer[who] >= d.sparkLength[who]) {
            d.sparkTimer[who] = 0.0f;
            Duel_Spark(who, tips[who]);
        }
    }

    if (d.centre == -1 || !LevelVfx_IsAlive(d.centre))
        d.centre = LevelVfx_StartAt(kDuelCentreEffect, d.meeting);
    else
        LevelVfx_MoveTo(d.centre, d.meeting);

    for (CharacterInstance* c : PlayerSlots) {
        // Without the action test a locked hero in a player slot would be pushed by his own duel.
        if (!c || In(c, kDuelHeroLocked) || !Live(c))
            continue;
        PushAway(c, hero->position, 0.2f);
        PushAway(c, boss->position, 0.2f);
        PushAway(c, d.meeting, 0.4f);
    }
    Result();
}

// The centre effect's children follow it to its last place.
void Duel_Exit(WorldInfo*)
{
    if (gDuel.centre != -1)
        LevelVfx_MoveTo(gDuel.centre, gDuel.meeting);
}
