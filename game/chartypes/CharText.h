#pragma once

// Character text files before their keywords are read: the cleaning rule
// (comments out, separators to blanks) and the redirect scan.

#include "game/chartypes/CharRecords.h"
#include "game/front-end/Appearance.h"

#include <cstdint>

// In place: from ';', '#' or "//" to the end of the line becomes blanks (a
// single '/' stays); '=', ',' and '"' become blanks. A zero ends the text.
void Text_CleanChars(char* text, uint32_t length);
// The first line whose first word is "txt_file" names the file to read
// instead (its second word, under 64 characters, into name). 0: none; 1:
// that line ends the text; 2: another line follows it. The text is cleaned.
int32_t CharText_FindRedirect(const char* text, uint32_t length, char* name, uint32_t capacity);

struct CharListEntry;
struct CharacterParams;
struct CharHeadLight;
struct RyParser;
struct RyParCommandEx;

// The scratch state of one file's read, reset at its start.
struct CharTextParseState {
    CharListEntry* entry = nullptr;
    CharacterParams* params = nullptr;
    uint16_t id = 0;
    uint16_t spareId = 0xFFFF;
    uint32_t stateFlags = 0; // kCharTextSeen* bits
    uint8_t* arena = nullptr;
    uint8_t* arenaEnd = nullptr;
    CharHeadLight* headLights = nullptr; // five records of scratch
    uint16_t sounds[24];                 // sample ids, 0xFFFF none; copied into the type's block
    CharWheelBase wheelBase;             // copied into the type's block when given
    CharAwkwardShapes placement;         // the terrain-placement spheres
    AppearanceRecord superAppearance;    // copied into the type's block when it has data
};
constexpr uint32_t kCharTextSeenTurnRate = 0x2;
constexpr uint32_t kCharTextSeenTurnRate2 = 0x4;
constexpr uint32_t kCharTextSeenTimeBase = 0x8;
constexpr uint32_t kCharTextSeenWheelBase = 0x20;
constexpr uint32_t kCharTextSeenHeadLight = 0x40;
constexpr uint32_t kCharTextSeenSound = 0x80;
constexpr uint32_t kCharTextSeenDefaultItem = 0x100;

// The game's default fears given to every character that is not an animal,
// a water or flying vehicle, a ghost or a critter before its file is read
// (bit A unless its "phobia_area" is exactly A; bit B too without flag word F
// bit 12), and the three characters spared them (-1 none). The game names
// none: both bits 0.
struct CharDefaultPhobias {
    uint8_t bitA = 0;
    uint8_t bitB = 0;
    int32_t spared[3] = {-1, -1, -1};
};
extern CharDefaultPhobias gCharDefaultPhobias;

// One row of the keyword table: a flag, a value or a handler.
struct CharTextKeyword {
    const char* name;
    uint8_t kind;   // kCharKw*
    uint8_t target; // 0 the entry, 1 the params
    uint16_t offset;
    uint8_t size;   // bytes of the field (flags and integers)
    uint32_t mask;  // flags: the bits; values: kCharKwValue* options
    uint8_t target2 = 0;       // flags: a second field set alike (offset 0xFFFF none)
    uint16_t offset2 = 0xFFFF;
    uint8_t size2 = 0;
    uint32_t mask2 = 0;
    void (*handler)(RyParser*, CharTextParseState*) = nullptr;
};
enum : uint8_t { kCharKwFlag, kCharKwFlagSet, kCharKwFlagClear, kCharKwFloat, kCharKwInt, kCharKwHandler, kCharKwDec,
    kCharKwLocator, kCharKwAction, kCharKwSound };
// kCharKwAction: an animation name as its action id (i16, -1 unknown);
// kCharKwSound: a sample name into sound slot `offset` of the scratch.
// kCharKwDec: a plain decimal byte; kCharKwLocator: a decimal -1..15 (-1 as 255), others ignored.
constexpr uint32_t kCharKwValuePositive = 0x1; // only a value above 0 is taken
constexpr uint32_t kCharKwValueAbs = 0x2;      // the absolute value

extern const CharTextKeyword kCharTextKeywords[];
extern const uint32_t kCharTextKeywordCount;

// Parses one character's text (or, without text, its folder + name + ".txt"
// file, at most 32 KiB) into its list entry and params. With checkRedirect
// the redirect scan runs first; the result is the scan's (0 without one).
// The extra table's handlers get the type's params as their argument. Blocks
// come from *arena (advanced past them); a null arena copies none.
int32_t CharText_Parse(int32_t id, const char* folder, const char* name, uint8_t** arena, uint8_t* arenaEnd,
    const char* text, uint32_t length, int32_t checkRedirect, const RyParCommandEx* extra, char* work);
// Reads a word: 0 red, 1 green, 2 blue, 3 purple, 4 orange, else -1.
int32_t CharText_ColourByName(RyParser* parser);

// The pak the full pass reads the text files from.
constexpr const char* kCharTextPak = "chars\\charstxt.fpk";
// Reads the text files of every listed type, the named file of a redirect
// first and the type's own file on top of it. The full pass loads the pak
// into the top of the arena for the pass (a type not in it is read from its
// loose file) and takes its blocks from below it; the level pass (loose
// files, no arena) reads the types with a record in the default context
// that are not customisable.
// The pass running (1 the full pass): "icon" and "weapon" add absent names
// to the icon name table only in the full pass.
extern int32_t gCharTextFullPass;
void CharText_LoadAll(int32_t fullPass, const RyParCommandEx* extra, uint8_t** arena, uint8_t* arenaEnd);

// The value a type's text gave a float or integer keyword of its params (the
// type's default when the text left it out); 0 for an unknown keyword, one
// that is not such a value, or no params.
float CharText_ParamValue(const CharacterParams* params, const char* keyword);
// Whether a flag keyword of the type's text is on for the entry (its list
// entry or its params, as the keyword's row says; a keyword that clears bits
// is on while they are clear); false for an unknown keyword or one that is
// not a flag.
bool CharText_HasFlag(const CharListEntry* entry, const char* keyword);
