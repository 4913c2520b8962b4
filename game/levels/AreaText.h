#pragma once

// An area's (or a level's) text file: the characters it needs, its super
// counters, music, AI messages, extra tasks and guides, coins, time-trial
// time and icon scale; read each time an area is entered into the global
// character lists. At start-up the same files are pre-scanned for their
// character lists.

#include <cstdint>

struct RyParser;
class RYPAKFILE;

struct CharIdEntry {
    uint16_t character = 0xFFFF; // 0xFFFF ends a list
    uint8_t kind = 0;            // 1 load, 2 animations even for cutscenes, 0 cutscene only
    uint8_t flags = 0;
};
constexpr uint16_t kCharIdEnd = 0xFFFF;
// Entry flags.
constexpr uint8_t kCharIdExpendable = 0x01;
constexpr uint8_t kCharIdLinked = 0x02;
constexpr uint8_t kCharIdAreaPlayable = 0x04; // an area list's character usable in bonus play
constexpr uint8_t kCharIdBoss = 0x10;
constexpr uint8_t kCharIdPreScanned = 0x20;

struct CharAlternative {
    uint16_t character;
    uint16_t alternative;
};
constexpr int32_t kCharAlternatives = 16;

// A link table row: a character listed adds the first of the linked list when
// the match list's first index is it, or, without a match list, when its
// definition byte for the link group equals the value. A row with a null
// match list and value -1 ends the table.
struct CharLinkEntry {
    const CharIdEntry* matchList;
    int32_t matchValue;
    const CharIdEntry* linked;
};

constexpr int32_t kPlayerListCapacity = 8;
constexpr int32_t kCharListCapacity = 150;

// The global lists each read rebuilds (each ends with an 0xFFFF entry).
// Whether a cutscene character may load an alternative instead (a game setting, off by default).
extern bool gCharAlternativesOn;
extern CharIdEntry gPlayerList[kPlayerListCapacity + 1];
extern int32_t gPlayerListCount;
extern uint16_t gPlayerIds[kPlayerListCapacity + 1];
extern CharIdEntry gLoadList[kCharListCapacity + 1];
extern int32_t gLoadListCount;
extern CharIdEntry gResidentFlagged[kCharListCapacity + 1];
extern int32_t gResidentFlaggedCount;
extern CharIdEntry gResidents[kCharListCapacity + 1];
extern int32_t gResidentCount;
// The area's filtered playable-character list (null: none).
extern const CharIdEntry* gAreaPlayableChars;

// Reads the area's text file (area -1: the text file of the level at the
// index) into the lists; defaultPlayers are used when the file is missing.
// An area's super counters and alternatives are the game's one set of area
// records: the area read last owns them.
void AreaText_Load(int32_t areaIndex, int32_t levelIndex, const CharLinkEntry* links, const int16_t defaultPlayers[2]);
// The same over an open parser (left open); false when the parser is null.
bool AreaText_Read(RyParser* parser, int32_t areaIndex, int32_t levelIndex, const CharLinkEntry* links,
                   const int16_t defaultPlayers[2]);

void CharIdList_Add(CharIdEntry* list, int32_t* count, int32_t capacity, int32_t character, uint8_t kind,
                    const CharLinkEntry* links, uint8_t flags);
// Copies without the characters whose list flags have bit 16 or 18 set, each
// into its own static buffer.
const CharIdEntry* CharIdList_WithoutUnavailable(const CharIdEntry* list);
const CharIdEntry* CharIdList_WithoutUnavailable2(const CharIdEntry* list);
// The position (0-63) in the area's playable list, or 255.
uint8_t AreaChars_FindSlot(int32_t character);

// The start-up pre-scans of every area's and level's text file; the text
// comes from the pak (when given and not patched) or is loaded into a block
// at the top of the arena, given back after each file.
void AreaTable_PreScanTexts(uint8_t** cursor, uint8_t* end, RYPAKFILE* pak);
void LevelTable_PreScanTexts(uint8_t** cursor, uint8_t* end, RYPAKFILE* pak);
// The level-text pak the start-up's pre-scans read from (null: the files).
extern RYPAKFILE* gLevelTextPak;
