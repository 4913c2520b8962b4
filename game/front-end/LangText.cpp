/*
 * Chooses the language's text file and layout values, reads numbered texts into a table, and
 * switches full-screen text to a level's own font and back. The game language must be recorded
 * before a load, because it picks the file name, and the global table must be set, or nothing is
 * read. The texts go into a pool the caller owns, and the table holds pointers into it, so the
 * pool must outlive the table's use. The cursor moves on after each read, which lets several files
 * share one pool.
 */
#include "game/front-end/LangText.h"

#include "game/levels/GameWorld.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <cstdio>
#include <cstring>

uint32_t gGameLanguage = 0;
LanguageChangeHook gLanguageChangeHook = nullptr;
const char** gLanguageIdTable = nullptr;

namespace {

struct Stem {
    int32_t language;
    const char* stem;
};
constexpr Stem kStems[] = {{0, "japanese"}, {4, "german"},  {5, "french"},  {6, "spanish"},  {7, "italian"},
                           {10, "danish"},  {15, "czech"},  {16, "polish"}, {17, "russian"}, {20, "hungarian"}};

// The GUI text scale and the quick font's space advance kept while the secondary font is in use.
float gSavedTextScale[2] = {1.0f, 1.0f};
float gSavedSpaceWidth = 0.0f;

// The terminator counts as a line end, so skipping a comment on the last line stops at the end of
// the text.
bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// Appends bytes when they fit before end with their terminator.
struct Pool {
    uint8_t* at;
    uint8_t* end;
    uint8_t* start;
    bool Put(uint8_t b)
    {
        if (at >= end)
            return false;
        *at++ = b;
        return true;
    }
    // Writes one code as one to three UTF-8 bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82
    // AC. When space runs out midway the first bytes are already written, so the caller must move
    // the pool back.
    bool PutCode(uint32_t c)
    {
        if (c < 0x80)
            return Put(static_cast<uint8_t>(c));
        if (c < 0x800)
            return Put(static_cast<uint8_t>(0xC0 | (c >> 6))) && Put(static_cast<uint8_t>(0x80 | (c & 0x3F)));
        return Put(static_cast<uint8_t>(0xE0 | (c >> 12))) && Put(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F))) &&
               Put(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
};

// The current word of the parser's line as 8-bit bytes (wide words narrowed
// only for the id and tag tests).
void WordText(RyParser* p, char* out, int32_t size) { RyParWordText(p, out, size); }

// Stops at the first character that is not a digit and gives 0 when there is no leading digit, so
// "0x3" gives 0. The limit is tested after each digit, which keeps the next multiplication within
// 32 bits.
int32_t ParseDecimal(const char* word)
{
    int32_t sign = 1, value = 0;
    if (*word == '-') {
        sign = -1;
        ++word;
    }
    if (*word < '0' || *word > '9')
        return 0;
    for (; *word >= '0' && *word <= '9'; ++word) {
        value = value * 10 + (*word - '0');
        if (value > 100000000)
            return 0;
    }
    return sign * value;
}

// UTF-8 files take decimal ids only. The other files also accept hexadecimal, and a leading 0X is
// rewritten as 0x before parsing, so 0X1F is parsed as 0x1F.
int32_t ParseId(const char* word, bool utf8)
{
    if (utf8)
        return ParseDecimal(word);
    if (word[0] == '0' && word[1] == 'X') {
        char lowered[RY_PAR_BUFFER_BYTES];
        std::snprintf(lowered, sizeof lowered, "0x%s", word + 2);
        return RyParParseInt(lowered);
    }
    return RyParParseInt(word);
}

} // namespace

const char* Language_GetFileStem(int32_t language)
{
    for (const Stem& s : kStems)
        if (s.language == language)
            return s.stem;
    return "english";
}

float gLanguageTextLayout[2] = {0.175f, 0.79f};

int32_t Language_SetLayout(uint32_t language, int32_t)
{
    struct Row {
        uint32_t language;
        float a, b;
    };
    static const Row kRows[] = {{4, 0.13f, 0.575f}, {5, 0.115f, 0.5f}, {6, 0.14f, 0.61f},
                                {7, 0.17f, 0.76f},  {10, 0.15f, 0.67f}};
    // The defaults go in first, so a language without a row does not keep the values of the one
    // before it.
    gLanguageTextLayout[0] = 0.175f;
    gLanguageTextLayout[1] = 0.79f;
    for (const Row& r : kRows)
        if (r.language == language) {
            gLanguageTextLayout[0] = r.a;
            gLanguageTextLayout[1] = r.b;
        }
    return 0;
}

void LanguageText_InitTables()
{
    // The hook must be in place before the language is recorded, as that call runs it and so sets
    // the first layout.
    gLanguageChangeHook = Language_SetLayout;
    Language_Record(-1, 0);
}

int32_t Language_Record(int32_t, int32_t flag)
{
    gGameLanguage = static_cast<uint32_t>(RyLangGetCurrent());
    return gLanguageChangeHook ? gLanguageChangeHook(gGameLanguage, flag) : 0;
}

int32_t Text_StripComments(const char* source, char* destination, int32_t separators)
{
    if (!destination)
        return 0;
    if (!source) {
        destination[0] = 0;
        return 1;
    }
    int32_t count = 0;
    const char* s = source;
    for (;;) {
        char c = *s;
        // Quotes give no protection here: a ';' or '#' inside a quoted text starts a comment too.
        // The line end that stops the skip is copied below, so the number of lines stays the same.
        if (c == ';' || c == '#' || (c == '/' && s[1] == '/')) {
            while (!IsLineEnd(*s))
                ++s;
            c = *s;
        } else if (c == '/') {
            // The character after a single '/' is copied as it is, without the separator test:
            // with separators on, "/=" gives "=" and not a blank.
            ++s;
            c = *s;
        } else if (separators && (c == '=' || c == ',' || c == '"')) {
            c = ' ';
        }
        destination[count++] = c;
        if (*s == '\0')
            break;
        ++s;
    }
    return count;
}

int32_t GameText_BeginSecondaryFont(const WorldInfo* world)
{
    if (!world || !world->secondaryFont)
        return 0;
    RyQFntSetDefault(world->secondaryFont);
    GUIText_SetOverrideFont(world->secondaryFont);
    // The old advance must be read before the next call replaces it. There is one saved set, so a
    // second begin before the end would save the secondary font's 24 as the value to restore.
    gSavedSpaceWidth = ryQFntState.spaceWidth;
    RyQFntSetSpaceWidth(world->secondaryFont, 24.0f);
    gSavedTextScale[0] = GUIText_State().horizontalScale;
    gSavedTextScale[1] = GUIText_State().verticalScale;
    return 1;
}

void GameText_EndSecondaryFont(const WorldInfo* world)
{
    // The end needs the same world as the begin: without a secondary font it returns early and
    // restores nothing.
    if (!world || !world->secondaryFont)
        return;
    GUIText_SetOverrideFont(GUIText_State().mainFont);
    GUIText_BeginScreenText();
    // The space advance is one for every font: the main font's text must not keep the secondary's.
    RyQFntSetSpaceWidth(GUIText_State().mainFont, gSavedSpaceWidth);
    GUIText_State().horizontalScale = gSavedTextScale[0];
    GUIText_State().verticalScale = gSavedTextScale[1];
}

int32_t TextUnit_AlwaysZero() { return 0; }

int32_t LangText_IsOtherPlatform(RyParser* parser)
{
    char word[16];
    WordText(parser, word, sizeof word);
    static const char* const kOthers[] = {"360", "ps2", "ps3", "psp", "wii"};
    for (const char* other : kOthers)
        if (RyStrICmp(word, other) == 0)
            return 1;
    // The parser now stands on the word after the tag, which the caller stores as the text.
    if (RyStrICmp(word, "pc") == 0)
        RyParNextWord(parser);
    return 0;
}

void LangText_ReadFile(const char* path, uint8_t** cursor, uint8_t* end, const char** table, int32_t count)
{
    if (!cursor || !*cursor || !table)
        return;
    RyParser* p = RyParOpenFile(path);
    if (!p)
        return;
    LangText_Read(p, cursor, end, table, count);
    RyParCloseFile(p);
}

void LangText_Read(RyParser* p, uint8_t** cursor, uint8_t* end, const char** table, int32_t count)
{
    if (!p || !cursor || !*cursor || !table)
        return;
    const bool wide = p->wide != 0, utf8 = p->utf8 != 0;
    Pool pool{*cursor, end, *cursor};
    char id[RY_PAR_BUFFER_BYTES];
    while (RyParNextLine(p) > 0) {
        if (RyParNextWord(p) <= 0)
            continue;
        WordText(p, id, sizeof id);
        if (utf8 && !id[0])
            continue;
        const int32_t number = ParseId(id, utf8);
        // Entry 0 is never filled, and 0 is also what an unreadable decimal id gives, so such
        // lines drop out here. With a count of 16 the ids 1 to 15 pass.
        if (number < 1 || number >= count)
            continue;
        if (RyParNextWord(p) <= 0)
            continue;
        // In a wide file a platform word is ordinary text, so "2 ps3" stores "ps3".
        if (!wide && LangText_IsOtherPlatform(p))
            continue;

        // Remembers where this text begins, both for the table entry and for taking back a text
        // that fails.
        uint8_t* const start = pool.at;
        bool fits = true, empty = true;
        if (wide) {
            for (int32_t i = 0; i < p->wordSize / 2 && fits; ++i) {
                const uint16_t unit = RyParUnit(p->wordPtr, p->wordSize, i);
                if (!unit)
                    break;
                empty = false;
                fits = pool.PutCode(unit);
            }
        } else {
            for (int32_t i = 0; i < p->wordSize && p->wordPtr[i] && fits; ++i) {
                const uint8_t b = static_cast<uint8_t>(p->wordPtr[i]);
                empty = false;
                // UTF-8 bytes are copied unchanged. In other files each byte is taken as a
                // character code, so E9 grows to two bytes.
                fits = utf8 ? pool.Put(b) : pool.PutCode(b);
            }
        }
        if (empty || !fits || !pool.Put(0)) {
            // A text that does not fit is dropped whole.
            pool.at = start;
            continue;
        }
        // A later line with the same id replaces the pointer only. The earlier text stays in the
        // pool and still uses its space.
        table[number] = reinterpret_cast<const char*>(start);
    }
    *cursor = pool.at;
}

void LangText_Load(const char* folder, uint8_t** cursor, uint8_t* end, int32_t count)
{
    if (!folder || !cursor || !*cursor)
        return;
    char path[512];
    std::snprintf(path, sizeof path, "%s\\%s.txt", folder, Language_GetFileStem(static_cast<int32_t>(gGameLanguage)));
    LangText_ReadFile(path, cursor, end, gLanguageIdTable, count);
    // The American file is read second into the same table, so its texts replace the English ones
    // and ids it lacks keep theirs.
    if (gGameLanguage == 3 && RyLangGetTerritory() == 2) {
        std::snprintf(path, sizeof path, "%s\\american.txt", folder);
        LangText_ReadFile(path, cursor, end, gLanguageIdTable, count);
    }
    // Adds 0 to 3 bytes: an address ending in 1 modulo 4 moves on by 3, and an aligned one by 0.
    // The result is held at the end of the pool when the padding would pass it.
    const uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
    uint8_t* aligned = *cursor + ((4 - (at & 3)) & 3);
    *cursor = aligned <= end ? aligned : end;
}
