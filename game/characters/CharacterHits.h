#pragma once

// Hits on characters: the one entry every blow, bolt and trap goes through,
// and the states a hit leaves behind (hit reaction, stun, shield hit,
// deactivation).

#include <cstdint>

struct CharacterInstance;

// Hit flags.
constexpr uint32_t kHitThroughProtection = 0x1;
constexpr uint32_t kHitFromNonPlayer = 0x2;
constexpr uint32_t kHitFromPlayer = 0x4;
constexpr uint32_t kHitSideGoodie = 0x8;
constexpr uint32_t kHitPunch = 0x40;
constexpr uint32_t kHitBolt = 0x80;
constexpr uint32_t kHitBlockable = 0x100;
constexpr uint32_t kHitSlam = 0x200;
constexpr uint32_t kHitRestoresNot = 0x1000; // "beast" and "deactivate_backtonormal" victims die
constexpr uint32_t kHitHeavy = 0x8000;
constexpr uint32_t kHitNeverStun = 0x10000;
constexpr uint32_t kHitStunCosts = 0x20000;
constexpr uint32_t kHitStunOnly = 0x40000;
constexpr uint32_t kHitStunsPlayers = 0x80000;
constexpr uint32_t kHitSpecialPartner = 0x400000;  // between special-move partners
constexpr uint32_t kHitNoActionImmunity = 0x800000; // with a bolt hit: no action immunities
constexpr uint32_t kHitFinishing = 0x2000000;
constexpr uint32_t kHitLaunch = 0x10000000;

// A bolt record as the hit reads it.
struct HitBolt {
    uint32_t flags23 = 0; // 0x1000 may hit its own shooter
    uint32_t flags68 = 0; // 0x2000 does no damage
    uint32_t flags69 = 0; // joined with the hit flags by the stun test
    int16_t type = -1;
};

// The side channel a caller fills just before one hit; the hit copies and
// clears it.
struct HitSideChannel {
    const HitBolt* bolt = nullptr;
    int32_t noHurtVoice = 0;
    int32_t noHitSound = 0;
    int32_t noAttackerRumble = 0;
    int32_t piecesLaunch = 0;
    int32_t noStunBeforeDeath = 0;
    const float* pushDirection = nullptr;
};
extern HitSideChannel gHitSideChannel;

// The game-wide words the hits read ("punch_always_stun" and "stun_time" are
// the fight settings of the configuration file).
struct HitSettings {
    int32_t hitsDisabled = 0;
    int32_t playerProtection = 0;
    int32_t playerHitSwitch = 0; // players may hurt AI-driven goodies
    float shieldCooldown = 0.1f;
    int32_t castingHitMode = 0; // 1: casting players may be hit, by evil players only
    int32_t studLossLock = 0;   // players lose no studs while set
    // The game's detached pad: a victim played from it takes no damage (none while null).
    const struct GamePadState* detachedPad = nullptr;
    int32_t keepCarriedStuds = 0; // the level keeps carried stud containers whole on a death
};
extern HitSettings gHitSettings;

// The character's pad rumbles at the strength (a character without a pad feels nothing).
void Character_RumbleStrength(CharacterInstance* character, float strength);

// 0 no effect, 1 stunned or hit points lost, 2 killed.
int32_t Character_TakeHit(CharacterInstance* attacker, CharacterInstance* victim, int32_t damage, uint32_t flags,
                          int32_t noSpecialDeath);
// The scheduling flag (+4540) of a character that a hit reaction turns to face its attacker.
constexpr uint32_t kCharTurnsToAttackers = 0x40;
// A short hurt animation; with `turn` a victim that turns to face attackers
// faces one other than itself.
void Character_HitReaction(CharacterInstance* victim, CharacterInstance* attacker, int32_t setProtection,
                           int32_t turn);
// 0 not stunned, 1 stunned, 2 stunned with a knock-down animation. Also
// known as Character_TakeHitEx.
int32_t Character_Stun(CharacterInstance* victim, CharacterInstance* attacker, float stunTime, uint32_t flags,
                       uint32_t kind, int32_t forced, float minimum);
int32_t Character_TakeHitEx(CharacterInstance* victim, CharacterInstance* attacker, float stunTime, uint32_t flags,
                            uint32_t kind, int32_t forced, float minimum);
// Also known as Character_StunTest.
int32_t Character_CanBeStunned(const CharacterInstance* character, int32_t ignored, const HitBolt* bolt,
                               uint32_t flags);
int32_t Character_StunTest(const CharacterInstance* character, int32_t ignored, const HitBolt* bolt, uint32_t flags);
void Character_ShieldHit(CharacterInstance* attacker, CharacterInstance* victim, int32_t damage);
// The actions a hit sets (ids -1 until the action table names them).
struct HitActionIds {
    int16_t takeHit = -1;
    int16_t stunned = -1;
    int16_t hold = -1;
    int16_t block = -1;
    int16_t dieAir = -1;
    int16_t dieGround = -1;
    int16_t activate = -1;
    int16_t ballooning = -1;
    int16_t grabThrow = -1;
    int16_t landLunge = -1;
    int16_t landSlam = -1;
    int16_t landJump = -1;
    int16_t punch = -1;
    int16_t combo = -1;
    int16_t gizItem = -1;
    int16_t buildIt = -1;
    int16_t alterEgo = -1;
    int16_t magicPushed = -1;
};
extern HitActionIds gHitActions;
// The hit and contact action ids from the loaded action table.
void HitActionIds_Load();
// The game's basic bolt type: its hits pick a random hurt animation.
extern int16_t gBasicBoltType;

// Switches a character off for a time: 1 when deactivated. Also known as
// Character_Disable.
int32_t Character_StartDeactivated(CharacterInstance* character, float seconds);
int32_t Character_Disable(CharacterInstance* character, float seconds);
// Brings a deactivated character back. Also known as Character_Enable.
void Character_EndDeactivated(CharacterInstance* character);
void Character_Enable(CharacterInstance* character);
