#pragma once

// The game's file-level language handling: the language's file-name stem, the
// game language and its change hook, the comment stripper of the keyword text
// files, the switch to the level's own font for full-screen text, and the
// reader of numbered language text files.

#include <cstdint>

struct RyParser;
struct WorldInfo;

// "english" for every language without a stem of its own.
const char* Language_GetFileStem(int32_t language);

extern uint32_t gGameLanguage;
using LanguageChangeHook = int32_t (*)(uint32_t language, int32_t flag);
extern LanguageChangeHook gLanguageChangeHook;
// Takes the engine's current language as the game language (the argument is
// not used) and tells the hook; the hook's answer, or 0 without one.
int32_t Language_Record(int32_t language, int32_t flag);

// The game's two per-language text layout values.
extern float gLanguageTextLayout[2];
// The game's language-change hook: the layout values of the language; 0.
int32_t Language_SetLayout(uint32_t language, int32_t flag);
// The same as the language's two text factors (first, second), kept here second first.
inline void TextFactors_ForLanguage(uint32_t language) { Language_SetLayout(language, 0); }
// At start-up: installs the game's hook and records the engine's language.
void LanguageText_InitTables();

// Copies source to destination without ';', '#' and '//' comments (their line
// ends stay); a '/' before anything else is dropped; with separators on, '=',
// ',' and '"' become blanks. The destination holds strlen(source) + 1. The
// characters written with the terminator.
int32_t Text_StripComments(const char* source, char* destination, int32_t separators);

// Switches the GUI text to the level's own font; 0 (nothing changed) when the
// level has none.
int32_t GameText_BeginSecondaryFont(const WorldInfo* world);
void GameText_EndSecondaryFont(const WorldInfo* world);
int32_t TextUnit_AlwaysZero();

// 1 when the parser's current word tags the line for another platform; "pc"
// moves on to the text.
int32_t LangText_IsOtherPlatform(RyParser* parser);
// Reads a numbered language text file into table[1 .. count - 1], its texts
// stored as UTF-8 from *cursor and never past end. A missing or empty file
// changes nothing.
void LangText_ReadFile(const char* path, uint8_t** cursor, uint8_t* end, const char** table, int32_t count);
// The same over an open parser, which stays open.
void LangText_Read(RyParser* parser, uint8_t** cursor, uint8_t* end, const char** table, int32_t count);

// The global language id table LangText_Load reads into.
extern const char** gLanguageIdTable;
// Reads folder\<stem>.txt (and folder\american.txt after it for American
// English) into the global table; the cursor ends aligned to 4.
void LangText_Load(const char* folder, uint8_t** cursor, uint8_t* end, int32_t count);

