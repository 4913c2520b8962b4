#pragma once

// The game's spell table: one record per spell, the order index over it, the
// shop prices read from the spell shop file, the lesson texts, the shop's
// spell list and the known-spell test.

#include "game/shop/EnteredCodes.h"

#include <cstdint>

struct CharacterInstance;
struct RyParser;
struct WorldInfo;

constexpr int32_t kSpellCount = 44;
constexpr uint8_t kSpellEndId = 255;
constexpr uint8_t kSpellNoSlot = 255;
constexpr uint8_t kSpellNoIcon = 255;
constexpr uint32_t kSpellUnrevealedModel = 359;
constexpr int32_t kSpellShopMaxBlocks = 16;
constexpr int32_t kSpellRevealBit = 23;
constexpr uint16_t kSpellListKind = 15;
extern const char* const kSpellDefaultLessonText; // "Default Lesson Text"

struct SpellRecord {
    int8_t id = 0;          // the spell's bit in the known and allowed masks
    uint8_t kind = 0;
    uint8_t wheelSlot = kSpellNoSlot;
    uint8_t icon = kSpellNoIcon;
    uint8_t alwaysKnown = 0;
    uint8_t learntMessage = 0; // hub message 36 when set, 35 when clear
    uint8_t lessonSpell = 0;
    uint8_t soldInShop = 0;
    uint32_t price = 0;
    void* data = nullptr;
    uint32_t modelNumber = 0; // in the level's global-special table; 0 none
    char name[16] = {};
    const char* lessonText = nullptr;
};

// kSpellCount records and the end record (id byte 255).
extern SpellRecord gSpells[kSpellCount + 1];
extern int16_t gSpellOrder[kSpellCount];

struct SpellListEntry {
    uint16_t model = 0;
    uint8_t spare = 0;
    uint8_t position = 0; // the spell's record position
    uint8_t rest[4] = {};
};

// A menu list as the shop counters fill it.
struct SpellListRecord {
    SpellListEntry* entries = nullptr;
    uint16_t kind = 0;
    uint16_t count = 0;
    uint32_t word = 0;
    const char* name = nullptr;
    float parameter = 0.0f;
    uint16_t halfWord = 0;
    uint32_t flags = 0;
};

// The program's spell codes, one per list position; building the shop's
// list puts them into the code check's spell-code rows.
extern const char* const kSpellCodeTexts[kSpellCodeCount];

// The lesson just finished, until the status screen or the hub takes it
// (-1 none); the lesson in progress is the rules' own word.
extern int32_t gPendingLessonSpell;

// Marks the world's level done in the save data's level progress (bit 24 of
// its entry); nothing without a level or save data.
void Lesson_MarkLevelDone(WorldInfo* world);

void Spells_BuildOrderIndex();
// Reads "Stuff\<name>": the first word of each line is a sold spell's name
// (case-insensitive) followed by its price; reading stops after the
// sixteenth closed "spellshop_start"/"spellshop_end" block.
void SpellShop_LoadFile(const char* name);
void SpellShop_ReadPrices(RyParser* parser);
// Lesson texts from the string bank, then the prices of "SpellShop.txt".
void SpellShop_Init();
void SpellList_Build(const char* name, SpellListRecord* list, int32_t first, uint8_t** bump, int32_t unused,
                     float parameter);
int32_t Spell_IsKnown(int32_t id, int32_t ignoreLesson);
int32_t Spell_FindByName(const char* name);
// Lessons are the spells: a lesson's index is its spell's (0 to 43, -1 none).
inline int32_t Lesson_FindByName(const char* name) { return Spell_FindByName(name); }
// Starts the spell lesson routine for a character.
void Lesson_Start(CharacterInstance* character);
void Lesson_Complete(WorldInfo* world, int32_t spellId, int32_t force);
// Puts the table's run-time fields (prices, lesson texts, order, codes) back
// to their start-up state.
void Spells_ResetTable();
