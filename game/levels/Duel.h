#pragma once

// The graveyard duel: the hero and the final boss lock wands, the level
// script keeps them facing, runs the tug-of-war messages the boss's AI reads
// and draws the two beams meeting at the point the boss's push moves, the
// centre effect and the sparks at the wand tips.

#include <cstdint>

struct CharacterInstance;
struct KUBOMessage;
struct WorldInfo;

// The duel's actions.
constexpr int16_t kDuelHeroLocked = 47;
constexpr int16_t kDuelBossLocked = 105;
constexpr int16_t kDuelLoser = 32;
constexpr int16_t kDuelSpecialMove = 145;
constexpr int16_t kDuelStance = 27;
constexpr int16_t kDuelRecover = 20;

extern const char* const kDuelHeroName;   // "Dovan"
extern const char* const kDuelBossActive; // the boss-active message
extern const char* const kDuelCentreEffect; // "VFX_DUEL"

struct DuelState {
    CharacterInstance* hero = nullptr;
    CharacterInstance* boss = nullptr;
    KUBOMessage* tugOfWar = nullptr;
    KUBOMessage* result = nullptr;
    KUBOMessage* bossActive = nullptr;
    KUBOMessage* specialMove = nullptr;
    float sparkLength[2] = {}; // hero, boss
    float sparkTimer[2] = {};
    int32_t centre = -1; // the centre effect's instance
    int32_t beams[2] = {-1, -1};
    float meeting[3] = {};
    // The boss's push, 0..1: its side of the tug of war it runs as the
    // special move's attacker (1 less its meter), kept between its moves.
    float bossPush = 0.5f;
};
extern DuelState gDuel;
// The special-move id a duelling hero is given (set at start-up).
extern int16_t gDuelSpecialMoveId;

// A duellist's spark effect (0 hero, 1 boss): the debris effect named after it. Its length is the
// sum of the effect's burst and gap times (0 without one); a spark starts one emitter of it at a point.
float Duel_SparkLength(int32_t who);
void Duel_Spark(int32_t who, const float* at);

void Duel_BeginPlay(WorldInfo* world);
void Duel_PlayUpdate(WorldInfo* world);
void Duel_Exit(WorldInfo* world);
