// The level-load preload of the sounds the sound rows name.

#include "game/aiscript/AIGameSoundPreload.h"

#include "game/aiscript/AIGameTables.h"

#include "gameapi/ai/AIScriptActions.h"
#include "ry2api/rycore/rystring.h"

// Walks a state's instruction list and passes the name in every "name=" word of the sound lines to
// an installed callback, doing nothing while the callback is null.
void (*gAIGameSfxPreload)(const char* name) = nullptr;

void AIGame_PreloadScriptSounds(const AIScriptLine* first)
{
    // Lines are told by the address of their table entry, so these indexes must follow the rows'
    // places in AIGame_ActionTable.
    constexpr int32_t kPlaySfxRow = 160;
    constexpr int32_t kPlayLoopingSfxRow = 161;
    if (!gAIGameSfxPreload)
        return;
    for (const AIScriptLine* a = first; a; a = a->next) {
        if (a->entry != &AIGame_ActionTable[kPlaySfxRow] && a->entry != &AIGame_ActionTable[kPlayLoopingSfxRow])
            continue;
        for (int32_t i = 0; a->params && i < a->paramCount; ++i)
            if (const char* at = a->params[i] ? RyStrIStr(a->params[i], "name=") : nullptr)
                gAIGameSfxPreload(at + 5);
    }
}
