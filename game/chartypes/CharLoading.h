#pragma once

// Which characters a context loads: the id lists of levels and areas (their
// character lines), the characters a loaded character brings with it (the
// extra-model rules), and the unloading of a context's records.

#include <cstddef>
#include <cstdint>

class ResourceInfo;
struct CharDefinition;
struct CharRecord;
struct CharacterInstance;
struct CharTable;
struct ResContext;

// One item of an id list; a list ends at the id 0xFFFF.
struct CharIdItem {
    int16_t id = -1;
    uint8_t loadFlag = 0;  // 1: the variant models too
    uint8_t classBits = 0; // kCharClass* bits
};
constexpr int16_t kCharIdListEnd = int16_t(-1);
constexpr uint8_t kCharClassExpendable = 0x01;
constexpr uint8_t kCharClassPlayer = 0x04;
constexpr uint8_t kCharClassBoss = 0x10;
constexpr uint8_t kCharClassReplayCutscene = 0x40;
constexpr uint8_t kCharClassFreeplayParty = 0x80;

// A rule: when a listed character (or, without ids, one of the variant group;
// -1 any) is loaded, the characters of the result list come too.
struct ExtraModelRule {
    const CharIdItem* ids = nullptr;
    int32_t variantGroup = -1;
    const CharIdItem* results = nullptr;
};
extern const ExtraModelRule* gExtraModelRules;
// The game-wide list of cloaks a cloaked type (flag word E bit 29) brings; null none.
extern const CharIdItem* gCloakCharacters;
// When set, a rule it answers 0 for brings nothing.
extern int32_t (*gExtraModelRuleFilter)(const ExtraModelRule* rule);

// Copies the static rules (to their terminator; null none) into the arena,
// then one rule per character for its super appearance's face, its alter
// ego, its whip, its cloaks and its extra character, and the terminator.
// Null, with the cursor unchanged, when they do not fit.
const ExtraModelRule* CharList_BuildExtraModelRules(const ExtraModelRule* staticRules, uint8_t** arena,
                                                    uint8_t* arenaEnd);

// The first result id of every rule a character of the list (n items at
// most; those meeting the mask do not count) matches, at most capacity - 1
// of them, then the end mark. Nothing for capacity below 2.
void CharList_CollectDependentIds(const CharIdItem* list, int32_t count, const ExtraModelRule* rules, CharIdItem* out,
                                  int32_t capacity, uint8_t excludeMask);
// Stable: the "boss" items first.
void CharList_SortBossFirst(CharIdItem* list, int32_t count);
// 1 when the list holds the id (the first index written out), else 0.
int32_t IdPairList_Find(const CharIdItem* list, int32_t id, int32_t* outIndex);

// The group keyword's fixed cast ("cast", "load_cast"): ten names, null ends early.
extern const char* const* gCharLevelCastNames;
// The animation set of a name in the character system's default context; null none.
extern void* (*gCharLevelFindAnimSet)(const char* name);
struct CharAnimSetNode {
    CharAnimSetNode* next = nullptr;
    CharAnimSetNode* prev = nullptr;
    void* animSet = nullptr;
};
struct CharAnimSetList {
    CharAnimSetNode* first = nullptr;
    CharAnimSetNode* last = nullptr;
    int32_t count = 0;
};
void CharAnimSetList_Clear(CharAnimSetList* list);

// Reads a level's character lines into the lists asked for (a non-null out
// pointer that is still null). Each filled list is copied into the arena
// with its end mark (residents boss first); a list that does not fit is
// left null. Returns the number of lists copied.
int32_t CharLevelList_Parse(const char* name, const char* text, uint32_t size, uint8_t** arena, uint8_t* arenaEnd,
                            CharIdItem** players, CharIdItem** residents, CharIdItem** cutscene,
                            CharIdItem** replay, CharAnimSetList* animSets);

// Unloads every record of the context and its descendants (the table's own
// records, created by the loader).
// The start-up pre-scan of a level's or area's text: the players, residents,
// cutscene and replay characters into the first four words given (fewer words
// ask for fewer lists; further words stay null), as the level lists above.
struct CharIdEntry;
void CharLists_PreScan(const char* name, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end,
                       CharIdEntry** outs, int32_t outCount);
void CharTable_UnloadContext(CharTable* table, ResContext* context);
// When set, told of each record before it is unloaded (the vehicle manager).
extern void (*gCharUnloadRecordHook)(CharRecord* record);

constexpr uint8_t kCharRecordModelsLoaded = 0x1;
// Set by the loader from its list item's load flag: the record's variant
// models load, and the players' switch offers only such records.
constexpr uint8_t kCharRecordVariants = 0x2;

// Creates a record for every listed character (not meeting the mask) that
// has none visible from the context, lets the loader resolve them, and drops
// those whose definition did not come.
void APILoadCharacters(CharTable* table, const CharIdItem* list, ResContext* context, int32_t honourLoadFlags,
                       const CharAnimSetList* animSets, uint8_t excludeMask);
int32_t APILoadCharacterModels(CharTable* table, const CharIdItem* list, ResContext* context,
                               const CharAnimSetList* animSets, uint8_t excludeMask);
int32_t APILoadCharactersAndModels(CharTable* table, const CharIdItem* list, ResContext* context,
                                   int32_t honourLoadFlags, const CharAnimSetList* animSets, uint8_t excludeMask);

// Sets the callbacks (a null one leaves its slot) of every entry whose class
// flags under entryMask are entryValue, whose flag word A under paramsMask
// is paramsValue and whose variant group is the group (-1 any).
void CharList_AssignCallbacks(uint32_t entryMask, uint32_t entryValue, uint32_t paramsMask, uint32_t paramsValue,
                              int32_t group, void (*first)(CharacterInstance*),
                              void (*second)(CharacterInstance*), void (*third)(CharacterInstance*));

// The game state's excluded characters: a bit part (88 bytes) and a byte per
// id after it; null while the game state has none.
struct CharExclusionSet {
    uint8_t bits[88] = {};
    const uint8_t* perId = nullptr;
    int32_t perIdCount = 0;
};
extern const CharExclusionSet* gCharExclusionSet;
// The game's reserved ids: the first count of them are never free.
struct CharReservedIds {
    int16_t ids[3] = {-1, -1, -1};
    int32_t count = 0;
};
extern CharReservedIds gCharReservedIds;
// 0 for -1, an excluded or a reserved id; else 1.
int32_t CharType_IsFree(int32_t id);
