/*
 * Runs the per-level logic of three levels: a corridor whose paintings transform the player pair
 * for a limited time, a bonus duel that ends through a door once enough studs are held, and a
 * flying match that resets its hints. The corridor keeps its state in gCorridor, where index 0 is
 * the hero and 1 the friend. Corridor_BeginPlay must fill it before updates run; each update then
 * turns a painting hit into marks and a timer, and counts both timers down.
 */
#include "game/levels/YearOneScripts.h"

#include "game/actions/Transformations.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelCharacterIds.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/StudValues.h"
#include "game/basics/GameMaths.h"
#include "game/hud/Hints.h"
#include "gameapi/sound/SfxPlayer.h"

uint16_t gHeroGirlForm = 0xFFFF;
uint16_t gFriendGirlForm = 0xFFFF;
const char* const kCorridorFriend = "DovanFriend";

CorridorState gCorridor;

namespace {

// Looked up when the duel begins; while null, the update does nothing.
GizmoDoor* gBonusDoor = nullptr;

KUBOMessage* Global(const char* name)
{
    return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, 0, nullptr);
}
float Value(const KUBOMessage* m) { return m ? m->value : 0.0f; }
void Set(KUBOMessage* m, float v)
{
    if (m)
        m->value = v;
}

// Narrowed to 16 bits to compare with the form ids. The pointer is not checked, so callers must
// pass a real character.
uint16_t IdOf(const CharacterInstance* c) { return uint16_t(c->typeId); }
void Mark(CharacterInstance* c, bool on)
{
    if (c)
        c->stateFlags = on ? c->stateFlags | kCharTransfigured : c->stateFlags & ~kCharTransfigured;
}

// A zap of one of the pair: the victim and its partner are marked and the
// victim's timer starts, unless it is already in its girl form.
void Zap(int32_t who, CharacterInstance* victim, CharacterInstance* partner, uint16_t girlForm)
{
    CorridorState& s = gCorridor;
    // A repeat hit clears the message and leaves the running timer as it is.
    if (IdOf(victim) == girlForm) {
        Set(s.playerThatHitMe, 0.0f);
        return;
    }
    // 1 stands for the hero and 2 for the friend, which leaves 0 free for no hit.
    Set(s.playerThatHitMe, float(who + 1));
    Mark(victim, true);
    Mark(partner, true);
    // Assigned, not added: a new zap restarts the time. With GirlTimer at 5 the victim gets
    // kGirlBaseTime + 5.
    s.timers[who] = kGirlBaseTime + Value(s.girlTimer);
}

// Follows one of the pair for a frame: first notices a takeover that began or changed, then runs
// down its timer and ends the takeover at zero.
void Watch(int32_t who)
{
    CorridorState& s = gCorridor;
    CharacterInstance* c = who == 0 ? s.hero : s.friendChar;
    CharacterInstance* other = who == 0 ? s.friendChar : s.hero;
    if (!c)
        return;
    const int32_t id = Corridor_TakeOverId(c);
    if (id != -1) {
        // The stored id makes this branch run once per takeover; later frames with the same id go
        // to the else branch.
        if (id != s.takeOvers[who]) {
            s.takeOvers[who] = id;
            // The victim already got its own timer in Zap, so only a character that was not hit
            // inherits one.
            if (c != s.victim) {
                // Handed over from the other: the other's time carries on here.
                Mark(c, false);
                s.timers[who] = s.timers[1 - who];
                // If the other is back in its own form, its time has moved here. With 4 left on
                // the hero, the friend gets 4 and the hero 0, so the hero's expiry does not run
                // too.
                if (other && Corridor_TakeOverId(other) == -1) {
                    s.timers[1 - who] = 0.0f;
                    Mark(other, false);
                }
            }
        } else {
            // Written each frame the takeover lasts, so it must come before the timer step, which
            // can replace it with 2 or 0.
            Set(s.playerIsGirl, 1.0f);
            Mark(c, false);
        }
    }
    if (s.timers[who] > 0.0f) {
        s.timers[who] -= Game_FrameTime;
        if (s.timers[who] <= 0.0f) {
            // Forgotten here so that a later takeover with the same id counts as new.
            s.takeOvers[who] = -1;
            if (Corridor_TakeOverId(c) != -1) {
                TakeOver_RestoreCharacter(c);
                Sfx_PlayNamed("Spell_Transfigure", c->aimPoint);
            }
            s.timers[who] = 0.0f;
            Set(s.playerIsGirl, 0.0f);
        } else if (s.timers[who] <= kGirlWarning) {
            Set(s.playerIsGirl, 2.0f);
        }
    }
}

CharacterInstance* Creature(const char* name) { return GameHook_Call(gLevelAISystem, name); }

} // namespace

const char* const kCorridorPaintings[2] = {"Zap_P", "PaintingZAP"};

CharacterInstance* Corridor_PaintingHit()
{
    constexpr uint8_t kObstacleBeenHit = 0x10;
    for (const GizmoObstacle* o : gCorridor.paintings)
        if (o && (o->stateFlags & kObstacleBeenHit) && o->pusher)
            return const_cast<CharacterInstance*>(static_cast<const CharacterInstance*>(o->pusher));
    return nullptr;
}

// The type id counts only while a transform record is set; otherwise, or for null, the result is
// -1.
int32_t Corridor_TakeOverId(const CharacterInstance* c)
{
    return c && c->transformRecord >= 0 ? int32_t(c->typeId) : -1;
}

void Corridor_BeginPlay(WorldInfo* world)
{
    LevelCharacterIds_Bind();
    CorridorState& s = gCorridor;
    for (int32_t i = 0; i < 2; ++i)
        s.paintings[i] = world ? GizmoObstacle_FindByName(world, kCorridorPaintings[i], false) : nullptr;
    s.girlTimer = Global("GirlTimer");
    s.playerIsGirl = Global("PlayerIsGirl");
    s.playerThatHitMe = Global("PlayerThatHitMe");
    s.hero = Creature("Dovan");
    s.friendChar = Creature(kCorridorFriend);
}

void Corridor_PlayUpdate(WorldInfo*)
{
    CorridorState& s = gCorridor;
    CharacterInstance* p1 = PlayerSlots[0];
    // The hero follows player slot 0, except when that player is controlling the friend. An empty
    // slot keeps the previous hero.
    if (!s.hero || (s.hero != p1 && p1 != s.friendChar))
        s.hero = p1 ? p1 : s.hero;
    if (CharacterInstance* hitter = Corridor_PaintingHit()) {
        s.victim = hitter;
        if (hitter == s.hero)
            Zap(0, s.hero, s.friendChar, gHeroGirlForm);
        else if (s.friendChar)
            Zap(1, s.friendChar, s.hero, gFriendGirlForm);
    }
    // Runs after the hit check, so a timer started this frame already loses one frame's time.
    Watch(0);
    Watch(1);
}

void Corridor_Exit(WorldInfo*)
{
    for (CharacterInstance* c : {gCorridor.hero, gCorridor.friendChar})
        if (c && Corridor_TakeOverId(c) != -1) {
            TakeOver_RestoreCharacter(c);
            Mark(c, false);
        }
}

// A record counts only if its player slot is filled: studs left in the record of an empty slot add
// nothing.
uint64_t BonusDuel_PlayerStuds()
{
    uint64_t total = 0;
    for (int32_t p = 0; p < 2; ++p)
        if (PlayerSlots[p])
            total += gPlayerStudRecords[p].studs;
    return total;
}

void BonusDuel_BeginPlay(WorldInfo* world)
{
    GizmoDoorManager* doors = GizmoDoor_Manager(world);
    gBonusDoor = doors ? GizmoDoorManager_FindByName(doors, "door_bonusend") : nullptr;
}

void BonusDuel_PlayUpdate(WorldInfo* world)
{
    if (gBonusDoor && Level_IsNoneSelected() && BonusDuel_PlayerStuds() >= kBonusDoorStuds)
        GizmoDoor_Enter(gBonusDoor, world, nullptr, 0, 1, 0);
}

int32_t gFlyingMatchHints[3] = {-1, -1, -1};

void FlyingMatch_Start(WorldInfo* world)
{
    if (!world || Level_IsCompleted(world->level))
        return;
    for (int32_t id : gFlyingMatchHints)
        Hint_ResetSeen(id);
}
