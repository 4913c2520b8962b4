#pragma once

// The character list read from "chars\chars.txt" (at most 700 characters).

#include <cstddef>
#include <cstdint>

struct RyParser;
struct CharacterParams;

struct CharListEntry {
    char name[32] = {};
    uint32_t kindFlags = 0;       // the class flags: 0x2000 vehicle, 0x40000000 non-character
    uint32_t definitionFlags = 0; // kCharDefNoAwkwardLocator marks exclusions
    uint8_t awkwardLocator = 255; // 255: unset
    const char* displayName = nullptr; // localised name, null none
    uint16_t modelCharacter = 0xFFFF;  // "use_model", 0xFFFF none
    CharacterParams* params = nullptr; // the type's game record
    float mass = 1.0f;
    float radius = 0.5f;
    float bottom = -0.5f; // "miny"
    float top = 0.5f;     // "maxy"
    float modelScale = 1.0f;
    uint32_t entryFlags = 0; // kEntry* bits
    uint8_t paintingMode = 0; // 0 any scene, 1 "painting_only", 2 "painting_never"
    // The movement, animation-choice and pose callbacks.
    void (*callbacks[3])(struct CharacterInstance*) = {};
    // From the list file; name above is the "file" copy.
    uint16_t id = 0;         // the position in the list
    uint16_t icon = 0xFFFF;  // the icon name's index, 0xFFFF none
    uint8_t listFlags = 0;   // kList* bits
    char folder[32] = {};    // "dir", under "chars\"
};
constexpr uint8_t kListSuperChar = 0x1;
constexpr uint8_t kListLoadFaceAnims = 0x2;
constexpr uint8_t kListFaceChar = 0x4;
constexpr uint8_t kListNoAbilityRules = 0x20; // the game's ability rules leave the entry alone
constexpr uint32_t kEntryRespawn = 0x1;
constexpr uint32_t kEntryDontPush = 0x2;
constexpr uint32_t kEntryOnlyActiveWhenTakenOver = 0x4;
constexpr uint32_t kCharKindNoAwkwardLocator = 0x40002000;
constexpr uint32_t kCharDefNoAwkwardLocator = 0x3;

extern CharListEntry* gCharList;
extern int32_t gCharListCount;
// Set once when the list file held more entries than the game takes.
extern bool gCharListOverflow;

// Reads the list file's entries into the arena (16-aligned, at most max of
// them and no more than fit), then, for a params size of at least the
// record's, one parameter block each (reported through params base).
// Returns the entries, or null with a count of 0 when there are none or the
// blocks do not fit; the arena cursor moves past what was taken.
CharListEntry* CharList_Read(RyParser* parser, uint8_t** arena, uint8_t* arenaEnd, int32_t maxCount,
                             int32_t* outCount, int32_t paramsSize, uint8_t** outParamsBase);
CharListEntry* CharList_Load(const char* path, uint8_t** arena, uint8_t* arenaEnd, int32_t maxCount,
                             int32_t* outCount, int32_t paramsSize, uint8_t** outParamsBase);
inline CharListEntry* ConfigureCharacterList(const char* path, uint8_t** arena, uint8_t* arenaEnd,
                                             int32_t maxCount, int32_t* outCount, int32_t paramsSize,
                                             uint8_t** outParamsBase)
{
    return CharList_Load(path, arena, arenaEnd, maxCount, outCount, paramsSize, outParamsBase);
}
// The list's lower-case copy of a name: A-Z and the Latin-1 capitals.
void CharList_CopyLower(char* out, size_t size, const char* in);
// The character system's limit on blend-shape distance.
extern float gCharSysMaxBlendShapeDistance;

// The index of a name (case-insensitive), -1 when absent.
int32_t CharList_FindByName(const char* name);
// As FindByName; when nothing matches, the name less its last character
// (a plural or a variant letter) is tried once more.
int32_t CharList_FindByNameLoose(const char* name);
// The next word as a locator slot -1..15; false for no word or one out of range.
bool CharFile_ReadLocator(RyParser* parser, int32_t* locator);

struct CharacterInstance;
// The character-locator id of a locator name, -1 when none.
// Whether the character's definition lets it be coupled as a trailer.
int32_t CharDef_AllowsTrailer(const CharacterInstance* character);
