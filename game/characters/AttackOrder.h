#pragma once

// The attack order: for every player, the characters after that player ranked
// by distance, the nearest few admitted to attack and the others told how far
// back to wait, in rows. Rebuilt once a frame at the end of the AI pass.

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kAttackListCharacters = 16;
constexpr uint8_t kAttackNotAdmitted = 255;
// Scheduling bit: the character takes part in the attack order.
constexpr uint32_t kSchedAttackOrder = 1u << 21;

struct AttackListEntry {
    CharacterInstance* character;
    float distance; // weighted squared distance
};

struct AttackOrderSettings {
    int32_t maxAttackers = 1;    // 0-4
    float initRowDist = 0.75f;   // not below 0
    float rowDist = 0.75f;       // not below 0
    int32_t attackersPerRow = 32; // not below 0
};
extern AttackOrderSettings gAttackOrder;

// One list per player slot: up to 16 characters and the end mark {null, 1.0e9}.
extern AttackListEntry gAttackLists[8][kAttackListCharacters + 1];

void AttackOrder_Update();
// 1 when the character may attack the target now.
uint32_t AttackOrder_IsMyTurn(const CharacterInstance* character, const CharacterInstance* target);
// How far from its current target a character that may not attack yet waits.
float AttackOrder_GetWaitDistance(const CharacterInstance* character);
void AttackOrder_SetMaxAttackers(int32_t value);
void AttackOrder_SetInitRowDist(float value);
void AttackOrder_SetRowDist(float value);
void AttackOrder_SetAttackersPerRow(int32_t value);
// The level start's reset: only the maximum attackers goes back to 1.
void AttackOrder_LevelStart();

// Other names of the same services.
inline uint32_t Character_MayAttackTarget(const CharacterInstance* c, const CharacterInstance* t)
{
    return AttackOrder_IsMyTurn(c, t);
}
inline float Character_GetWaitDistance(const CharacterInstance* c) { return AttackOrder_GetWaitDistance(c); }
