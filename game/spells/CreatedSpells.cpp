#include "game/spells/CreatedSpells.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/actions/Targets.h"

#include <algorithm>

CreatedSpellServices gCreatedSpells;

void Character_OnCreatedSpells(CharacterInstance* c)
{
    if (!c || c->playerIndex < 0 || c->playerIndex >= 8)
        return;
    const CreatedSpellServices& s = gCreatedSpells;
    const int32_t entries = s.wheelEntries ? s.wheelEntries(c) : 0;
    TargetList* list = entries >= 2 ? TargetLists_Get(c->playerIndex) : nullptr;
    if (list) {
        TargetList_Clear(list);
        list->limit = static_cast<uint8_t>(std::min<int32_t>(entries, list->capacity));
    }
    c->targetList = list;
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (gLevelRules.spellWheel && !(p && p->noSpellRules) && s.setUpWheel)
        s.setUpWheel(c);
}
