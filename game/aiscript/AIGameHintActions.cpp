// Script hint rows: show, enable, complete and dismiss the game's hints.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptValues.h"
#include "game/aiscript/AIGameTables.h"
#include "game/hud/Hints.h"
#include "gameapi/ai/AIScript.h"

namespace {

// The words the hint rows read; a key is found anywhere in its word.
struct HintWords {
    // -1 means no id was given; the rows test for id >= 0, so 0 is a usable id.
    int32_t id = -1;
    const char* name = nullptr;
    int32_t ignoreDone = 0;

    // Each word sets at most one field, with "id=" tried first, and a later word replaces an
    // earlier one: "id=3" then "id=5" leaves 5.
    HintWords(AIScriptInstance* instance, char** words, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            const char* v = nullptr;
            if (!w)
                continue;
            if ((v = AIGame_AfterKey(w, "id=")))
                id = AIGame_ToInt(AIScript_WordValue(instance, v));
            else if ((v = AIGame_AfterKey(w, "name=")))
                name = v;
            else if (AIGame_AfterKey(w, "ignore_done_flag"))
                ignoreDone = 1;
        }
    }
};

// Limits a row to its first call and to lines with at least one word; otherwise the callers return
// 1 and change nothing.
bool Acts(int32_t first, char** words, int32_t count) { return first && words && count >= 1; }

} // namespace

// A name takes precedence over an id, and with neither the row ends without showing a hint.
int32_t AIAct_SetHint(RY_AIACT_ARGS)
{
    (void)system;
    (void)creature;
    if (!Acts(first, words, count))
        return 1;
    const HintWords h(instance, words, count);
    if (h.name)
        Hint_ShowByName(h.name, 0, h.ignoreDone);
    else if (h.id >= 0)
        Hint_ShowById(h.id, 0, h.ignoreDone);
    return 1;
}

int32_t AIAct_EnableHint(RY_AIACT_ARGS)
{
    (void)system;
    (void)creature;
    if (!Acts(first, words, count))
        return 1;
    // The hint is picked by name alone here; an unknown name changes nothing.
    const HintWords h(instance, words, count);
    if (h.name)
        if (HintRecord* r = Hint_FindByName(h.name, 0))
            Hint_Enable(r, h.ignoreDone);
    return 1;
}

int32_t AIAct_SetHintComplete(RY_AIACT_ARGS)
{
    (void)system;
    (void)creature;
    if (!Acts(first, words, count))
        return 1;
    const HintWords h(instance, words, count);
    if (h.name) {
        // A name that finds no record does not fall back to the id.
        if (HintRecord* r = Hint_FindByName(h.name, 0))
            Hint_MarkRecordSeen(r);
    } else if (h.id >= 0) {
        Hint_MarkSeen(h.id);
    }
    return 1;
}

int32_t AIAct_CancelHint(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    (void)creature;
    (void)words;
    (void)count;
    // Needs no words, so it tests first directly instead of using Acts.
    if (first)
        Hint_Dismiss();
    return 1;
}
