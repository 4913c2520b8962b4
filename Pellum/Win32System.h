#pragma once

#include "Pellum/WinTypes.h"
#include "platform/foundation/system/GeometryTypes.h"

// System calls of the Win32 layer: wide string literals, text conversion,
// system parameters, debugging calls and language identifiers.

typedef WORD LANGID;

#define CP_ACP 0u
#define CP_UTF8 65001u

#define SPI_GETSCREENSAVEACTIVE 16u
#define SPI_SETSCREENSAVEACTIVE 17u
#define SPI_GETWORKAREA 48u
#define SPI_GETFILTERKEYS 50u
#define SPI_SETFILTERKEYS 51u
#define SPI_GETTOGGLEKEYS 52u
#define SPI_SETTOGGLEKEYS 53u
#define SPI_GETSTICKYKEYS 58u
#define SPI_SETSTICKYKEYS 59u

// A UTF-16 copy of a 32-bit wide string (each unit cut to 16 bits), kept for
// the life of the process: equal texts give the same pointer. Any thread.
const WCHAR* Pellum_WideStringId(const wchar_t* text);

// Size 0: strlen(text) + 1, nothing converted. Otherwise the whole
// zero-terminated text in the default text encoding: at most size units are
// copied, a zero follows when there is room; the result is the text's length
// in units. Code page, flags and byte count are not used.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int byteCount, LPWSTR buffer, int size);

// Screen-saver and accessibility settings read as off and are never changed;
// the work area is the current display's usable bounds. FALSE for any other
// action.
BOOL SystemParametersInfoA(UINT action, UINT parameter, LPVOID data, UINT iniFlags);
#define SystemParametersInfo SystemParametersInfoA

// Logs the request; the process is never stopped.
void DebugBreak();
void OutputDebugStringA(LPCSTR text);
// The layer's debug text output under the engine's name for it.
inline void DebugOutputText(const char* text) { OutputDebugStringA(text); }
void PellumEmptyCall();

// The Windows language id of the shell's language code (primary language |
// sublanguage << 10); 0 for a code not in the table.
LANGID LangIdFromLanguageCode(SInt32 languageCode);
// The same table under the name the shell uses.
LANGID GetLangIDForLanguage(SInt32 languageCode);

// The Japanese-region flag: set from the region code (14) of the
// application's version resource.
void SetJapaneseRegionFlag();
bool IsJapaneseRegion();
