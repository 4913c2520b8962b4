#pragma once

// Script text read through the framework's condition and action readers with
// the game's tables registered; the readers' state and the registries are
// put back when it goes.

#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptActions.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

// The game's lookup by name is not here yet: this one searches the live
// instances by type name, as the game's does first.
inline CharacterInstance* AIGameTest_LookupByTypeName(AISystem*, const char* name)
{
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if ((c.stateFlags & kCharInUse) && c.typeName && RyStrICmp(c.typeName, name) == 0)
            return &c;
    }
    return nullptr;
}

// Points the game's characters at other records for one test; the game's
// own come back when it goes.
class AIGameTestCharacterSwap {
public:
    AIGameTestCharacterSwap(CharacterInstance* records, int32_t count)
        : keptInstances_(gCharacterInstances), keptCount_(gCharacterCount)
    {
        gCharacterInstances = records;
        gCharacterCount = count;
    }
    ~AIGameTestCharacterSwap()
    {
        gCharacterInstances = keptInstances_;
        gCharacterCount = keptCount_;
    }
    AIGameTestCharacterSwap(const AIGameTestCharacterSwap&) = delete;
    AIGameTestCharacterSwap& operator=(const AIGameTestCharacterSwap&) = delete;

private:
    CharacterInstance* keptInstances_;
    int32_t keptCount_;
};

// A fresh, empty pool as the game's characters for one test, with the
// script look-up by type name over it when asked. The look-up goes and the
// pool is freed before the game's own characters come back.
class AIGameTestCharacterPool {
public:
    explicit AIGameTestCharacterPool(bool lookupByTypeName = false)
        : pool(CharacterPool_Create(nullptr)), lookup_(lookupByTypeName), swap_(pool ? pool->instances : nullptr, 0)
    {
        if (lookup_)
            AIGame_SetCharacterLookup(AIGameTest_LookupByTypeName);
    }
    ~AIGameTestCharacterPool()
    {
        if (lookup_)
            AIGame_SetCharacterLookup(nullptr);
        CharacterPool_Destroy(pool);
    }
    AIGameTestCharacterPool(const AIGameTestCharacterPool&) = delete;
    AIGameTestCharacterPool& operator=(const AIGameTestCharacterPool&) = delete;

    // The next free record, in use with that type name and flags and counted
    // among the game's characters; null when the pool is full.
    CharacterInstance* Add(const char* typeName, uint32_t flags)
    {
        CharacterInstance* c = CharacterPool_Alloc(pool);
        if (c) {
            c->typeName = typeName;
            c->stateFlags = flags;
            gCharacterCount = c->index + 1;
        }
        return c;
    }

    CharacterPool* const pool; // null when it could not be made

private:
    const bool lookup_;
    AIGameTestCharacterSwap swap_;
};

// The level's character list as the type words see it: a type's place is its
// index in the game's character list, found by name, and its id the place.
inline int32_t AIGameTest_TypePlaceByName(AISystem*, const char* name)
{
    for (int32_t i = 0; i < gCharListCount; ++i)
        if (RyStrICmp(gCharList[i].name, name) == 0)
            return i;
    return -1;
}
inline int32_t AIGameTest_TypeIdOfPlace(AISystem*, int32_t place) { return place; }

// Runs the game's action row of that name with the words; -1 when no row has the name.
inline int32_t AIGameTest_RunRow(const char* row, std::vector<std::string> words, AIScriptInstance* instance,
                                 AICreature* creature, int32_t first)
{
    const AIScriptCommand* entry = nullptr;
    for (const AIScriptCommand* r = AIGame_ActionTable; r->name && !entry; ++r)
        if (std::strcmp(r->name, row) == 0)
            entry = r;
    if (!entry)
        return -1;
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    return entry->handler(nullptr, instance, creature, argv.data(), int32_t(argv.size()), first);
}

// The same for a character's creature (null: a level script), failing the test when no row has the name.
inline int32_t AIGameTest_RunRowAs(const char* row, std::vector<std::string> words, AIScriptInstance* instance,
                                   CharacterInstance* self, int32_t first = 1)
{
    const int32_t done = AIGameTest_RunRow(row, std::move(words), instance, self ? &self->ai.creature : nullptr, first);
    EXPECT_NE(done, -1) << row;
    return done;
}

// Runs the game's flow-box command of that name with the words, as the flow
// graph calls it; false when no row has the name.
inline bool AIGameTest_RunFlowCommand(GIZFLOW* flow, const char* command, std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    for (const GizmoActionRow* r = AIGame_FlowBoxActionTable; r->name; ++r)
        if (std::strcmp(r->name, command) == 0) {
            r->handler(flow, nullptr, argv.data(), static_cast<int32_t>(argv.size()));
            return true;
        }
    return false;
}

class AIGameScript {
public:
    AIGameScript()
    {
        AIScript_ResetParser();
        AIScript_ResetTables();
        AIGame_RegisterTables();
        gAIScriptParser.script = &script;
        gAIScriptParser.conditions = &conditions;
    }
    ~AIGameScript()
    {
        AIScript_FreeConditions(&conditions);
        AIScript_FreeActionList(&actions);
        AIScript_FreeActions(&script);
        AIScript_ResetParser();
        AIScript_ResetTables();
        GIZFLOW_SetActionTable(nullptr);
        gAIScriptCurrentActions = nullptr;
    }
    AIGameScript(const AIGameScript&) = delete;
    AIGameScript& operator=(const AIGameScript&) = delete;

    // "IF" lines; returns every condition read so far.
    std::vector<AIScriptCondition*> ReadConditions(std::string text)
    {
        RyParser* p = RyParOpenMem("test.ai", text.data(), uint32_t(text.size()));
        if (p) {
            AIScript_ParseConditionBlock(p);
            RyParCloseFile(p);
        }
        std::vector<AIScriptCondition*> out;
        for (AIScriptCondition* c = conditions.first; c; c = c->next)
            out.push_back(c);
        return out;
    }
    // An actions block ("{" ... "}"); returns the table rows of every action read so far.
    std::vector<const AIScriptCommand*> ReadActions(std::string text)
    {
        RyParser* p = RyParOpenMem("test.ai", text.data(), uint32_t(text.size()));
        if (p) {
            gAIScriptCurrentActions = &actions;
            AIScript_ReadActionsBlock(p);
            gAIScriptCurrentActions = nullptr;
            RyParCloseFile(p);
        }
        std::vector<const AIScriptCommand*> out;
        for (const AIScriptLine* a = actions.first; a; a = a->next)
            out.push_back(a->entry);
        return out;
    }

    AIScript script{};
    AIConditionList conditions{};
    AIScriptActionList actions{};
};
