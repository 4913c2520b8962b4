/*
 * Joins the permanent list with the characters its rules bring into one end-marked list, then
 * passes that to the character and model loader and to the icon loader. Nothing happens until the
 * list, the character table and the permanent context are all set.
 */
#include "game/characters/PermanentCharacters.h"

#include "game/app/PermData.h"
#include "game/basics/PermBuffer.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"

#include <vector>

const CharIdItem* gCharPermList = nullptr;

void Characters_LoadPerm()
{
    // The permanent characters, the ones their rules bring with them, their
    // models and their icon scenes, into the permanent context.
    if (!gCharPermList || !gCharTable || !gPermResContext)
        return;
    int32_t count = 0;
    while (gCharPermList[count].id != kCharIdListEnd)
        ++count;
    std::vector<CharIdItem> all(gCharPermList, gCharPermList + count);
    std::vector<CharIdItem> dependents(size_t(count) * 4 + 2);
    CharList_CollectDependentIds(gCharPermList, count, gExtraModelRules, dependents.data(),
                                 int32_t(dependents.size()), 0);
    for (const CharIdItem& d : dependents) {
        if (d.id == kCharIdListEnd)
            break;
        if (!IdPairList_Find(gCharPermList, d.id, nullptr))
            all.push_back(d);
    }
    // The copy above stops short of the list's own end mark, and neither loader is given a count,
    // so the joined list needs a mark again.
    all.push_back(CharIdItem{kCharIdListEnd, 0, 0});
    APILoadCharactersAndModels(gCharTable, all.data(), gPermResContext, 1, nullptr, 0);
    CharIcons_LoadForList(all.data(), 0, PermBuffer_Cursor(), *PermBuffer_End());
}
