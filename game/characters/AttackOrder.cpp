// The attack order's ranking and admission, rebuilt every frame.

#include "game/characters/AttackOrder.h"

#include "game/characters/CharacterAIQueries.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"

#include <algorithm>

AttackOrderSettings gAttackOrder;
// One list per player slot, with a spare entry for the end mark. The entries point into the
// character pool and are rebuilt by each update.
AttackListEntry gAttackLists[8][kAttackListCharacters + 1];

namespace {

// Distance of the end mark. Real squared distances must stay below it, or the first bubble pass
// would move the mark off the end.
constexpr float kEndMark = 1.0e9f;
// Matches the upper limit AttackOrder_SetMaxAttackers allows.
constexpr int32_t kRemembered = 4;

int32_t gListLength[kMaxPlayers];

// The target test is also what lets the update follow c.ai.target without checking it again.
bool Qualifies(const CharacterInstance& c)
{
    return (c.stateFlags & kCharStateMask) == kCharStateMask && c.ai.target && (c.sched & kSchedAttackOrder);
}

} // namespace

void AttackOrder_Update()
{
    const CharacterInstance* previous[kMaxPlayers][kRemembered] = {};
    int32_t previousCount[kMaxPlayers] = {};
    for (int32_t& n : gListLength)
        n = 0;

    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!Qualifies(c))
            continue;
        const uint8_t was = c.admittedPlayer;
        // Of a stale surplus only the first four in index order are remembered.
        if (was < kMaxPlayers && previousCount[was] < kRemembered)
            previous[was][previousCount[was]++] = &c;
        // Cleared only after the old slot has been read, and before the victim is looked up, so a
        // character whose victim is no player ends up not admitted.
        c.admittedPlayer = kAttackNotAdmitted;
        const CharacterInstance* victim = c.ai.target->controlling;
        int32_t p = 0;
        while (p < kMaxPlayers && !(PlayerSlots[p] && PlayerSlots[p] == victim))
            ++p;
        // A full list takes no more: the character is left waiting.
        if (p == kMaxPlayers || gListLength[p] >= kAttackListCharacters)
            continue;
        gAttackLists[p][gListLength[p]++] = {&c, CharAI_DistSqr(PlayerSlots[p]->centre, c.centre)};
    }

    for (int32_t p = 0; p < kMaxPlayers; ++p) {
        AttackListEntry* list = gAttackLists[p];
        const int32_t n = gListLength[p];
        list[n] = {nullptr, kEndMark};
        if (!PlayerSlots[p] || n == 0)
            continue;
        // Weight then one shrinking bubble pass per position, in exactly this
        // sequence: the result is not that of a sort followed by a weighting.
        for (int32_t k = 0; list[k].character; ++k) {
            const CharacterInstance* at = list[k].character;
            // Last frame's attackers get an advantage: a squared distance of 100 counts as 75 and
            // beats a newcomer at 80. The weight goes to whoever sits at position k at that
            // moment, so an entry moved back can be weighted twice. With A at 100, admitted
            // before, and B at 50, A becomes 75, moves behind B, and is weighted again to 56.25.
            if (std::find(previous[p], previous[p] + previousCount[p], at) != previous[p] + previousCount[p])
                list[k].distance *= 0.75f;
            for (int32_t j = 0; j <= n - 1 - k; ++j)
                if (list[j].distance > list[j + 1].distance)
                    std::swap(list[j], list[j + 1]);
        }
        // A limit of 0 admits nobody.
        const int32_t admit = std::min(gAttackOrder.maxAttackers, n);
        for (int32_t k = 0; k < admit; ++k)
            list[k].character->admittedPlayer = uint8_t(p);
    }
}

uint32_t AttackOrder_IsMyTurn(const CharacterInstance* character, const CharacterInstance* target)
{
    if (!character)
        return 0;
    // Characters outside the attack order never wait.
    if (!(character->sched & kSchedAttackOrder))
        return 1;
    if (target && (target->playerIndex < 0 || target->playerIndex >= kMaxPlayers))
        return 1;
    if (character->admittedPlayer >= kMaxPlayers)
        return 0;
    // Being admitted against one player gives no turn against another.
    return PlayerSlots[character->admittedPlayer] == target ? 1 : 0;
}

// Waiting characters stand in rows behind the admitted ones, who take up no place. With two per
// row, a first row at 3 and a spacing of 1, the first two waiting get 3 and the next two get 4.
float AttackOrder_GetWaitDistance(const CharacterInstance* character)
{
    const CharacterInstance* target = character ? character->ai.target : nullptr;
    if (!target || target->playerIndex < 0 || target->playerIndex >= kMaxPlayers)
        return 0.75f;
    const AttackListEntry* list = gAttackLists[target->playerIndex];
    if (gListLength[target->playerIndex] == 0 || list[0].character == character)
        return gAttackOrder.initRowDist;
    int32_t rows = 0, inRow = 0;
    for (int32_t k = 0; list[k].character; ++k) {
        if (list[k].character == character)
            return gAttackOrder.initRowDist + float(rows) * gAttackOrder.rowDist;
        if (list[k].character->admittedPlayer == kAttackNotAdmitted)
            ++inRow;
        // With a row size of 0 this holds for every entry, so each one passed, admitted or not,
        // adds a row.
        if (inRow >= gAttackOrder.attackersPerRow) {
            ++rows;
            inRow = 0;
        }
    }
    return gAttackOrder.initRowDist;
}

void AttackOrder_SetMaxAttackers(int32_t value) { gAttackOrder.maxAttackers = std::clamp(value, 0, 4); }
void AttackOrder_SetInitRowDist(float value) { gAttackOrder.initRowDist = value < 0.0f ? 0.0f : value; }
void AttackOrder_SetRowDist(float value) { gAttackOrder.rowDist = value < 0.0f ? 0.0f : value; }
void AttackOrder_SetAttackersPerRow(int32_t value) { gAttackOrder.attackersPerRow = value < 0 ? 0 : value; }
// Resets only the number of attackers; the row distances and row size carry over between levels.
void AttackOrder_LevelStart() { gAttackOrder.maxAttackers = 1; }
