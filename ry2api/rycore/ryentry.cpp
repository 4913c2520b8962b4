/*
 * Handles start-up: it saves and switches the Windows accessibility shortcuts, splits the command
 * line into RyArgv and settings, and picks the language. RySaveAccessibilityState has to run
 * before RyAllowAccessibilityShortcutKeys, which works from the saved records. RyParseCommandLine
 * takes a default from RyD3D's windowed flag, so that must be set earlier. It also cuts the
 * caller's line in place and leaves RyArgv pointing into it, so the line must outlive the table.
 * RySelectLanguage starts from what RyDetectSystemLanguage finds through a replaceable query.
 */
#include "ry2api/rycore/ryentry.h"

#include "Pellum/CHModule.h"
#include "Pellum/Win32System.h"
#include "platform/foundation/strings/CString.h"
#include "platform/shell/ShellEngineServices.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rystring.h"

#include <climits>
#include <cstring>

char* RyArgv[RY_ARGV_ENTRIES];
int32_t RyArgc;
char RyModulePath[RY_MODULE_PATH_BYTES];

HINSTANCE RyInstance;
LPSTR RyCommandLine;
int32_t RyShowCommand;

int32_t RyProcessWhenUnfocused = 1;

namespace {

// Windows accessibility records: the first word is the size, the second the flags.
struct SavedKeys {
    uint32_t size;
    uint32_t flags;
};
struct SavedFilterKeys {
    uint32_t size;
    uint32_t flags;
    uint32_t waitMs, delayMs, repeatMs, bounceMs;
};

// Windows expects the size word to be filled in before a call, even one that only reads: 8 bytes
// for two words, 24 for six.
SavedKeys gStickyKeys = {8, 0};
SavedKeys gToggleKeys = {8, 0};
SavedFilterKeys gFilterKeys = {24, 0, 0, 0, 0, 0};

constexpr UINT kSpiGetFilterKeys = 50, kSpiSetFilterKeys = 51;
constexpr UINT kSpiGetToggleKeys = 52, kSpiSetToggleKeys = 53;
constexpr UINT kSpiGetStickyKeys = 58, kSpiSetStickyKeys = 59;

// Bit 0 means the user has the feature switched on, and then its shortcut is left alone. Otherwise
// bits 2 and 3, the hot key and its confirmation, are cleared, so flags of 0x0E become 0x02. The
// change is made on a copy, which keeps the saved record fit for restoring, and the last argument
// of 0 keeps it out of the user's profile.
template <typename Record>
void SwitchOffHotKeys(const Record& saved, UINT setAction)
{
    Record copy = saved;
    if ((copy.flags & 1u) == 0) {
        copy.flags &= ~0xCu;
        SystemParametersInfo(setAction, sizeof copy, &copy, 0);
    }
}

// The value of "/timeout:": an optional minus and decimal digits; unusable
// values give 90.
int32_t TimeoutValue(const char* text)
{
    if (!text)
        return 90;
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    int64_t value = 0;
    bool digits = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        digits = true;
        value = value * 10 + (*text - '0');
        // Leaving inside the loop keeps a long row of digits from overflowing the 64-bit value.
        if (value > INT32_MAX)
            return 90;
    }
    // Text that has no digits, such as "abc", gives 0, while a null pointer gives 90.
    if (!digits)
        return 0;
    if (negative && value != 0)
        return 90;
    // 90 is also the upper limit: "45" gives 45 and "200" gives 90.
    return value > 90 ? 90 : int32_t(value);
}

bool Is(const char* token, const char* option)
{
    return RyStrICmp(token, option) == 0;
}

// A token: quoted runs to the next quote, plain to the next space. Cuts the
// line after it and returns where scanning resumes; *start is null at the end
// of the line or for an empty quoted token (empty says which).
char* NextToken(char* at, char** start, bool* empty)
{
    *empty = false;
    *start = nullptr;
    // Only spaces separate tokens; a tab becomes part of one.
    while (*at == ' ')
        ++at;
    if (!*at)
        return at;
    if (*at == '"') {
        char* begin = at + 1;
        char* end = std::strchr(begin, '"');
        char* resume;
        if (end) {
            *end = 0;
            // Scanning resumes right behind the closing quote, so "ab"cd gives two tokens, ab and
            // cd.
            resume = end + 1;
        } else {
            // Without a closing quote the token takes the rest of the line.
            resume = begin + std::strlen(begin);
        }
        if (!*begin)
            *empty = true;
        else
            *start = begin;
        return resume;
    }
    char* begin = at;
    while (*at && *at != ' ')
        ++at;
    if (*at)
        *at++ = 0;
    *start = begin;
    return at;
}

void DefaultLocalisationQuery(char* out, int size)
{
    CString text;
    GetPreferredLocalisationIndex(text, nullptr, 1);
    RyStrNCpy(out, text.IsNotEmpty() ? text.GetUTF8() : "", size);
}

RyLocalisationQuery gLocalisationQuery = DefaultLocalisationQuery;

} // namespace

void RySaveAccessibilityState()
{
    SystemParametersInfo(kSpiGetStickyKeys, sizeof gStickyKeys, &gStickyKeys, 0);
    SystemParametersInfo(kSpiGetToggleKeys, sizeof gToggleKeys, &gToggleKeys, 0);
    SystemParametersInfo(kSpiGetFilterKeys, sizeof gFilterKeys, &gFilterKeys, 0);
}

void RyAllowAccessibilityShortcutKeys(bool allow)
{
    if (allow) {
        SystemParametersInfo(kSpiSetStickyKeys, sizeof gStickyKeys, &gStickyKeys, 0);
        SystemParametersInfo(kSpiSetToggleKeys, sizeof gToggleKeys, &gToggleKeys, 0);
        SystemParametersInfo(kSpiSetFilterKeys, sizeof gFilterKeys, &gFilterKeys, 0);
        return;
    }
    SwitchOffHotKeys(gStickyKeys, kSpiSetStickyKeys);
    SwitchOffHotKeys(gToggleKeys, kSpiSetToggleKeys);
    SwitchOffHotKeys(gFilterKeys, kSpiSetFilterKeys);
}

void RyParseCommandLine(char* line)
{
    RyArgc = 1;
    RyModulePath[0] = 0;
    GetModuleFileNameA(GetModuleHandleA(nullptr), RyModulePath, sizeof RyModulePath);
    // On some Windows versions a path that is too long fills the buffer without an ending zero, so
    // one is set here.
    RyModulePath[sizeof RyModulePath - 1] = 0;
    RyArgv[0] = RyModulePath;
    for (int i = 1; i < RY_ARGV_ENTRIES; ++i)
        RyArgv[i] = nullptr;

    // By default a window keeps running without focus and a full screen does not. The two -NoFocus
    // options below override this, and the last one on the line wins.
    RyProcessWhenUnfocused = RyD3D.presentParameters.Windowed == 1 ? 1 : 0;
    if (!line)
        return;

    char* at = line;
    for (;;) {
        char* token;
        bool empty;
        at = NextToken(at, &token, &empty);
        if (!token) {
            if (empty)
                continue;
            break;
        }
        // These are recognised only to keep them out of RyArgv; nothing is set for them here.
        if (Is(token, "-RelaunchMCE") || Is(token, "BackgroundPadInput") || Is(token, "-Windowed") ||
            Is(token, "-DumpShaders") || Is(token, "-HiresScreenshot") || Is(token, "-Fullscreen"))
            continue;
        if (Is(token, "-NoFocus_Pause")) {
            RyProcessWhenUnfocused = 0;
            continue;
        }
        if (Is(token, "-NoFocus_Process")) {
            RyProcessWhenUnfocused = 1;
            continue;
        }
        // The option is looked for anywhere in the token, and 9 is its length: "/timeout:45"
        // leaves "45". When the token is the bare option, the value is taken from the rest of the
        // line.
        if (char* found = RyStrIStr(token, "/timeout:")) {
            const char* value = found + 9;
            if (Is(token, "/timeout:")) {
                // The value is the next plain token; quotes are not special here.
                while (*at == ' ')
                    ++at;
                value = at;
                while (*at && *at != ' ')
                    ++at;
                if (*at)
                    *at++ = 0;
                // Nothing follows the option, and null makes TimeoutValue answer 90.
                if (!*value)
                    value = nullptr;
            }
            RyEngineSettings.idleTimeout = TimeoutValue(value);
            continue;
        }
        if (Is(token, "-openautomate")) {
            char* dropped;
            // Takes the option's argument off the line as well, so that it does not end up in
            // RyArgv.
            at = NextToken(at, &dropped, &empty);
            continue;
        }
        // Kept for the framework; the table's last entry stays free.
        if (RyArgc < RY_ARGV_ENTRIES - 1)
            RyArgv[RyArgc++] = token;
    }
}

// Returns the query that was in use so that a caller can put it back later; null brings back the
// default one.
RyLocalisationQuery RySetLocalisationQuery(RyLocalisationQuery query)
{
    RyLocalisationQuery previous = gLocalisationQuery;
    gLocalisationQuery = query ? query : DefaultLocalisationQuery;
    return previous;
}

int32_t RyDetectSystemLanguage()
{
    char text[32] = {};
    gLocalisationQuery(text, sizeof text);
    const int32_t position = CString(text).GetIntValue();
    // Positions without a case below, such as 0 or 4, keep id 2; position 7 gives 10.
    int32_t id = 2;
    switch (position) {
    case 1: id = 5; break;
    case 2: id = 4; break;
    case 3: id = 7; break;
    case 6: id = 6; break;
    case 7: id = 10; break;
    default: break;
    }
    RyLangCurrent = id;
    return id;
}

// When supported is given it must have 23 entries, non-zero for each language on offer. Languages
// 2 and 3 stand in for each other; failing that, the first supported entry is taken, and with no
// entry set the detected language stays. With only 0 and 3 set, a detected 2 becomes 3 and a
// detected 5 becomes 0.
int32_t RySelectLanguage(const int32_t* supported)
{
    RyLangCurrent = 2;
    RyLangTerritory = 0;
    // This call already stores its id in RyLangCurrent, so the branches below write only when
    // another language has to replace it.
    const int32_t id = RyDetectSystemLanguage();
    bool settled = false;
    if (supported) {
        if (id == 2) {
            if (supported[2])
                settled = true;
            else if (supported[3]) {
                RyLangCurrent = 3;
                settled = true;
            }
        } else if (id == 3) {
            if (supported[3])
                settled = true;
            else if (supported[2]) {
                RyLangCurrent = 2;
                settled = true;
            }
        } else if (id >= 0 && id < 23 && supported[id]) {
            settled = true;
        }
        if (!settled)
            for (int32_t i = 0; i < 23; ++i)
                if (supported[i]) {
                    RyLangCurrent = i;
                    break;
                }
    }
    return 1;
}
