/*
 * Supplies default hook functions and the global words and state they work from. Some return
 * constants, while others answer from the hook state, the play state or a record passed in. Null
 * worlds, records and output pointers are accepted, and GameHooks_Clear returns both globals to
 * their defaults.
 */
#include "game/support/GameHooks.h"

#include "game/levels/GameWorld.h"
#include "game/support/PlayModes.h"

#include <algorithm>

GameHookWords gGameHooks;
GameHookState gGameHookState;

int32_t GameHook_False() { return 0; }
int32_t GameHook_True() { return 1; }
int32_t GameHook_MinusOne() { return -1; }
void GameHook_Nothing() {}

int32_t GameHook_IsSpecialLevelA(const WorldInfo* world)
{
    if (!world)
        return 0;
    return world->level == gGameHookState.specialLevelA && gGameHookState.specialLevelSwitch != 0 ? 1 : 0;
}

// Clears only words 0 and 2; word 1 keeps its value, and the record must hold at least three
// words.
int32_t GameHook_ClearResult(void*, int32_t* record)
{
    if (record) {
        record[0] = 0;
        record[2] = 0;
    }
    return 0;
}

int32_t GameHook_GetNameWord(void*, int32_t** out)
{
    if (out)
        *out = &gGameHookState.nameWord;
    return 0;
}

void GameHook_BuildItSpeed(BuildItSpeedRecord* record)
{
    if (!record)
        return;
    // The default speed is stored first, so a record without parts still gets a usable value.
    record->speeds[0] = record->speeds[1] = 0.3f;
    if (!record->parts)
        return;
    const int32_t n = record->parts->pieceCount;
    int32_t k = record->parts->builtCount;
    // The turning point is half the pieces or ten before the end, whichever is later; the second
    // applies above 20 pieces.
    const float threshold = std::max(float(n) * 0.5f, float(n - 10));
    // From the turning point on, the pieces left are counted instead, so the speed value falls and
    // then rises again. With 12 pieces and 8 built, k becomes 4 and the value is 0.3 / 1.4, about
    // 0.21.
    if (float(k) >= threshold)
        k = n - k;
    k = std::clamp(k, 0, 10);
    const float speed = 0.3f / (float(k) / 10.0f + 1.0f);
    record->speeds[0] = record->speeds[1] = speed;
}

void GameHook_ResetPromptPairs()
{
    for (auto& pair : gGameHookState.promptPairs) {
        pair[0] = -1;
        pair[1] = 0;
    }
}

int32_t GameHook_PickupScale(void*, float* out)
{
    if (out)
        *out = 1.0f;
    return gGameHookState.pickupSwitch ? 1 : 0;
}

// Either factor above zero turns the result to 0, but factorA counts only outside challenge mode.
float GameHook_Factor()
{
    if (gGameHookState.factorA > 0.0f && gPlayState.challengeMode == 0)
        return 0.0f;
    return gGameHookState.factorB > 0.0f ? 0.0f : 1.0f;
}

void GameHooks_Clear()
{
    gGameHooks = GameHookWords{};
    gGameHookState = GameHookState{};
}
