/*
 * Holds the current language as a plain global id and answers name and row queries from two
 * constant tables. The name table is indexed by id, while the row table follows the menu order and
 * is searched by id up to its end row. Of the queries, only RyLangFindRow can change the current
 * id.
 */
#include "ry2api/rycore/rylang.h"

int32_t RyLangCurrent;
int32_t RyLangTerritory;

namespace {

// The position is the id, so entry 4 is "GERMAN". The order must not change, and RY_LANG_COUNT
// must match the number of names.
const char* const kNames[RY_LANG_COUNT] = {
    "JAPANESE", "KOREAN", "ENGLISH", "AMERICAN", "GERMAN", "FRENCH", "SPANISH",
    "ITALIAN", "DUTCH", "PORTUGUESE", "DANISH", "NORWEGIAN", "SWEDISH", "FINNISH",
    "GREEK", "CZECH", "POLISH", "RUSSIAN", "BRAZILIAN", "CHINESE", "HUNGARIAN",
};

#define RY_SCALES(s) {s, s, s, s, s, s}

} // namespace

// Each row carries its id, so rows can be reordered freely, but the RY_LANG_NONE row must stay
// last because the search stops only there. The split literals end a hex escape before a letter
// that would otherwise be read as another hex digit, as in "\xC3\xA7" "ais".
const RyLanguageRow RyLanguageTable[] = {
    {2, "English", "english", "font", RY_SCALES(1.0f)},
    {0, "Japanese", "japanese", "font_jpn", RY_SCALES(2.0f)},
    {1, "Korean", "korean", "font_kor", RY_SCALES(2.0f)},
    {3, "American", "english", "font", RY_SCALES(1.0f)},
    {5, "Fran\xC3\xA7" "ais", "french", "font", RY_SCALES(1.0f)},
    {4, "Deutsch", "german", "font", RY_SCALES(1.0f)},
    {7, "Italiano", "italian", "font", RY_SCALES(1.0f)},
    {6, "Espa\xC3\xB1ol", "spanish", "font", RY_SCALES(1.0f)},
    {10, "Dansk", "danish", "font", RY_SCALES(1.0f)},
    {8, "Nederlands", "dutch", "font", RY_SCALES(1.0f)},
    {9, "Portuguese", "portuguese", "font", RY_SCALES(1.0f)},
    {11, "Norwegian", "norwegian", "font", RY_SCALES(1.0f)},
    {12, "Swedish", "swedish", "font", RY_SCALES(1.0f)},
    {13, "Finnish", "finnish", "font", RY_SCALES(1.0f)},
    {14, "Greek", "greek", "font", RY_SCALES(1.0f)},
    {15, "Czech", "czech", "font_cze", RY_SCALES(1.0f)},
    {16, "Polish", "polish", "font_pol", RY_SCALES(1.0f)},
    {17, "Russian", "russian", "font_rus", RY_SCALES(1.0f)},
    {18, "Brazilian", "brazilian", "font", RY_SCALES(1.0f)},
    {19, "Chinese", "chinese", "font_chi", RY_SCALES(1.0f)},
    {20, "Hungarian", "hungarian", "font_hun", RY_SCALES(1.0f)},
    {RY_LANG_NONE, "", "", "", RY_SCALES(0.0f)},
};

int32_t RyLangGetCurrent()
{
    return RyLangCurrent;
}

void RyLangSetCurrent(int32_t id)
{
    RyLangCurrent = id;
}

const char* RyLangNameOf(int32_t id)
{
    return id >= 0 && id < RY_LANG_COUNT ? kNames[id] : "ENGLISH";
}

const char* RyLangGetName()
{
    return RyLangNameOf(RyLangCurrent);
}

int32_t RyLangGetTerritory()
{
    return RyLangTerritory;
}

const RyLanguageRow* RyLangFindRow()
{
    const RyLanguageRow* row = RyLanguageTable;
    for (; row->id != RY_LANG_NONE; ++row)
        if (row->id == RyLangCurrent)
            return row;
    // Reached when no row matches: id 22, for example, becomes 23. The row returned is the end row
    // with empty strings, so callers never get null.
    RyLangCurrent = RY_LANG_NONE;
    return row;
}
