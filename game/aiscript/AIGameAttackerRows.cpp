// Script rows that set the game-wide attacker arrangement: how many may
// attack a player at once, how many wait in a row and how far the rows stand.
// The arrangement clamps what it stores; each row acts on its first call only.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/AttackOrder.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// The value of the first word holding the key, read from a fixed place in
// that word; false when no word holds it.
bool KeyValue(const AIScriptInstance* instance, char** words, int32_t count, const char* key, size_t from,
              float* out)
{
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (w && RyStrIStr(w, key)) {
            *out = AIScript_WordValue(instance, std::strlen(w) > from ? w + from : "");
            return true;
        }
    }
    return false;
}

} // namespace

int32_t AIAct_SetAO_MaxAttackers(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    float v = 0.0f;
    if (first && KeyValue(instance, words, count, "max", 4, &v))
        AttackOrder_SetMaxAttackers(AIGame_ToInt(v));
    return 1;
}

int32_t AIAct_SetAO_AttackersPerRow(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    float v = 0.0f;
    if (first && KeyValue(instance, words, count, "num", 4, &v))
        AttackOrder_SetAttackersPerRow(AIGame_ToInt(v));
    return 1;
}

int32_t AIAct_SetAO_RowDist(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    float v = 0.0f;
    if (first && KeyValue(instance, words, count, "Dist", 5, &v))
        AttackOrder_SetRowDist(v);
    return 1;
}

int32_t AIAct_SetAO_InitRowDist(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    float v = 0.0f;
    if (first && KeyValue(instance, words, count, "Dist", 5, &v))
        AttackOrder_SetInitRowDist(v);
    return 1;
}
