#pragma once

// The boss levels' scripts: what the bosses' AI scripts cannot do alone.
// The first boss's fire bolts fly slowly while it is fresh and carry a
// fireball; the serpent's head, lunges, shock waves and kill window; the
// rooftop dragon's chase along its locators and its fire line; the rooftop
// creature kept on the panel.

#include <cstdint>

class AIConvexLocator;
class ShockWaveAttack;
struct Bolt;
struct CharacterInstance;
struct KUBOMessage;
struct WorldInfo;

// The fireball's character type (bound by name in the character-id table).
extern uint16_t gFireballType;
extern const char* const kSerpentShockwaveVfx;
extern const char* const kSerpentSplashVfx;
extern const char* const kRoofCompanion;
extern const char* const kRoofDragon;

// The HUD flag bits of the boss's character id during its fight (20 off, 21 on) and after.
constexpr int32_t kBossHudFlagA = 20;
constexpr int32_t kBossHudFlagB = 21;
struct FirstBossState {
    CharacterInstance* boss = nullptr;
    CharacterInstance* fireball = nullptr;
    KUBOMessage* normalBolts = nullptr;
};
extern FirstBossState gFirstBoss;

// The end of a fire bolt's slow phases: 1.2 s for an undamaged boss, else
// 0.35 s for each hit point below 6.
float FirstBoss_SlowPhaseEnd(const CharacterInstance* boss);
void FirstBoss_BeginPlay(WorldInfo* world);
void FirstBoss_PlayUpdate(WorldInfo* world);
void FirstBoss_Exit(WorldInfo* world);
void FireBolt_Launch(Bolt* bolt);
void SlowFireBolt_Launch(Bolt* bolt);
void FireBolt_Update(Bolt* bolt);
// A young bolt's weave: sin(caster's yaw) x a seeded random number in [0, 1)
// plus the caster's x, its fractional part when above 2.0.
extern int32_t gFireBoltWeaveSeed;
void FireBolt_Weave(Bolt* bolt);
void SlowFireBolt_End(Bolt* bolt);

struct SerpentBossState {
    CharacterInstance* boss = nullptr;
    CharacterInstance* tail = nullptr;
    CharacterInstance* head = nullptr;
    // "Location", "TriggerShockwave", "TriggerBigSplash", "CanBeKilled", "AnimSync", "P1Range", "P2Range".
    KUBOMessage* messages[7] = {};
    // The obstacle "Top": its position when the level has it.
    bool hasTop = false;
    float top[3] = {};
    ShockWaveAttack* wave = nullptr;
};
extern SerpentBossState gSerpentBoss;
enum SerpentMessage : int32_t {
    kSerpentLocation, kSerpentShockwave, kSerpentBigSplash, kSerpentCanBeKilled, kSerpentAnimSync, kSerpentP1Range,
    kSerpentP2Range
};
void SerpentBoss_Start(WorldInfo* world);
void SerpentBoss_BeginPlay(WorldInfo* world);
void SerpentBoss_PlayUpdate(WorldInfo* world);

constexpr int32_t kRoofLocators = 16;
struct RoofDragonState {
    CharacterInstance* hero = nullptr;
    CharacterInstance* companion = nullptr;
    CharacterInstance* dragon = nullptr;
    KUBOMessage* landed = nullptr;
    KUBOMessage* incLoc = nullptr;
    KUBOMessage* stuck = nullptr;
    AIConvexLocator* locators[kRoofLocators] = {};
    int32_t index = 0;
    // The locator the dragon's AI moves to.
    AIConvexLocator* moveTarget = nullptr;
};
extern RoofDragonState gRoofDragon;
// The locator names in chase order: "respawn1" ... "respawn16" without 4, then "airunto".
const char* RoofDragon_LocatorName(int32_t index);
void RoofDragon_BeginPlay(WorldInfo* world);
void RoofDragon_PlayUpdate(WorldInfo* world);

extern CharacterInstance* gRoofCreature;
void RoofCreature_BeginPlay(WorldInfo* world);
void RoofCreature_PlayUpdate(WorldInfo* world);
