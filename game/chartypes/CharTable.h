#pragma once

// The character table: every loaded character record of every resource
// context, and which record of an id is visible from a context. Records are
// visible from their own context and its descendants; once the table is
// bound to a level's context, the per-id array answers for that context and
// every context related to it. Character-slot jobs add records from the
// background thread, so the list and the array are used under the table's lock.

#include "game/chartypes/CharRecords.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

class ResourceInfo;

struct CharTable {
    void (*definitionLoaded)(void*) = nullptr; // kept for the framework, not called here
    int32_t characterCount = 0;
    int32_t actionCount = 0;
    CharListEntry* list = nullptr;
    struct {
        CharRecord* first = nullptr;
        CharRecord* last = nullptr;
        int32_t count = 0;
    } records;
    ResContext* boundContext = nullptr;
    std::vector<CharRecord*> perId;
    uint32_t abort = 0; // bit 0: the running model load stops before its next character
    std::recursive_mutex lock;
    // Animation sets preloaded for a context: the set asked for, the loader's handle and the context.
    struct PreloadedAnimSet {
        void* animSet;
        void* handle;
        ResContext* context;
    };
    std::vector<PreloadedAnimSet> preloadedAnimSets;
};
extern CharTable* gCharTable;

// Creates and installs the table (replacing an earlier one); null without memory.
CharTable* CharTable_Create(int32_t characterCount, int32_t actionCount, CharListEntry* list,
                            void (*definitionLoaded)(void*));
inline CharTable* CharSys_Init(int32_t characterCount, int32_t actionCount, CharListEntry* list,
                               void (*definitionLoaded)(void*))
{
    return CharTable_Create(characterCount, actionCount, list, definitionLoaded);
}
void CharTable_Destroy();
// Links a record into the list; stored in the per-id array too when the
// bound context is related to the record's.
void CharTable_AddRecord(CharTable* table, CharRecord* record);
void CharTable_RemoveRecord(CharTable* table, CharRecord* record);
// Initialises a record of the id in the context: no flags, no definition yet,
// a reference to the definition resource the request describes; then adds it
// to the table (when there is one).
void CharRecord_Create(CharRecord* record, ResContext* context, int32_t id, const ResourceInfo* request);
CharDefinition* CharTable_FindCharDef(CharTable* table, ResContext* context, int32_t id);
// 1 when the table holds a record of the type with flag bit 1 (the player
// has collected it).
int32_t CharType_IsCollected(int32_t type);
void CharTable_BindContext(CharTable* table, ResContext* level);
void CharTable_Unbind(CharTable* table);
// callback(record, list entry, argument) for every record visible from the context.
void CharTable_ForEachRecord(CharTable* table, ResContext* context,
                             void (*callback)(CharRecord*, CharListEntry*, void*), void* argument);
CharRecord* CharTable_FindFirstRecord(CharTable* table, ResContext* context,
                                      int (*predicate)(CharRecord*, CharListEntry*, void*), void* argument);
CharRecord* CharTable_NextRecordInContext(CharTable* table, CharRecord* record, int backwards);

// One bit per character id; ids outside the list are ignored.
void CharBits_Init();
void CharFlags_Set(int32_t id);
int32_t CharFlags_Test(int32_t id);

// Whether the id is in the 0xFFFF-ended list (at most count entries): 1 for
// the id itself, 2 for an entry of the variant group (-1: ids only), 0 else.
int32_t CharIdList_Find(const int16_t* ids, int32_t count, int32_t id, int32_t variantGroup);

// A random available character whose ability set holds every bit of both
// words and that is not in the 0xFFFF-ended exclude list (null: none); -1
// when none qualifies, or, with onlyIfNoneLoaded, when such a character is
// loaded in the current context already. One candidate draws no number.
int32_t CharList_PickRandomByAbility(uint32_t needLow, uint32_t needHigh, const int16_t* exclude,
                                     int32_t onlyIfNoneLoaded);
