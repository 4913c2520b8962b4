#pragma once

// Year-1 and bonus level scripts: the corridor whose paintings turn the hero
// or his friend into a girl for a few seconds, and the bonus duel whose exit
// door takes the players once they hold a million studs.

#include <cstdint>

struct CharacterInstance;
struct KUBOMessage;
struct WorldInfo;

constexpr uint32_t kCharTransfigured = 0x200000;
constexpr float kGirlBaseTime = 4.0f;
constexpr float kGirlWarning = 1.5f;
constexpr uint64_t kBonusDoorStuds = 1000000;

// The girl forms' character ids (bound by name in the character-id table).
extern uint16_t gHeroGirlForm;
extern uint16_t gFriendGirlForm;
extern const char* const kCorridorFriend;

struct CorridorState {
    CharacterInstance* hero = nullptr;
    CharacterInstance* friendChar = nullptr;
    KUBOMessage* girlTimer = nullptr;
    KUBOMessage* playerIsGirl = nullptr;
    KUBOMessage* playerThatHitMe = nullptr;
    CharacterInstance* victim = nullptr;
    float timers[2] = {}; // hero, friend
    int32_t takeOvers[2] = {-1, -1};
    // The two paintings, "Zap_P" then "PaintingZAP" (null: not in the level).
    class GizmoObstacle* paintings[2] = {};
};
extern const char* const kCorridorPaintings[2];
// The character that hit the first painting whose been-hit flag (state bit 4)
// is set, in painting order; null when none is.
CharacterInstance* Corridor_PaintingHit();
extern CorridorState gCorridor;

// The type of a character in a potion form (its take-over id), -1 otherwise.
int32_t Corridor_TakeOverId(const CharacterInstance* c);

void Corridor_BeginPlay(WorldInfo* world);
void Corridor_PlayUpdate(WorldInfo* world);
void Corridor_Exit(WorldInfo* world);

// The studs the two players hold together.
uint64_t BonusDuel_PlayerStuds();
void BonusDuel_BeginPlay(WorldInfo* world);
void BonusDuel_PlayUpdate(WorldInfo* world);

// The flying match's three hints (-1: none), showable again at each start
// of the match's first part until the level is completed.
extern int32_t gFlyingMatchHints[3];
void FlyingMatch_Start(WorldInfo* world);
