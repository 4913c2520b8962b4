/*
 * Opens a frame and keeps the table of key names. The first frame also reads the keyboard and
 * builds the names: defaults go in first, then pointers into a store filled from the platform's
 * own key names. A frame also swaps the two occluder sets, so the one filled before is tested
 * while the other is emptied. The state is global, and none of it is locked here.
 */
#include "ry2api/rycore/ryframe.h"

#include "Pellum/WinUser.h"
#include "platform/foundation/strings/CString.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/rymainwindow.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

int32_t RyInFrameCount;
const char* RyKeyNameTable[RY_KEY_NAMES];
const char* const* RyKeyNames;
char RyKeyNameStore[RY_KEY_NAMES][RY_KEY_NAME_BYTES];
uint8_t RyInputSeenFrame;
uint8_t* RyInputKeyBuffer;
uintptr_t RyKeyboardLayout;
const void* RyKeyNamesFont;
uintptr_t RyKeyNamesLayout;
const void* RyCurrentFont;
const void* RyBuiltInFont;
RyOccluderSet RyOccluderSets[2];
RyOccluderSet* RyOccluderTested;
RyOccluderSet* RyOccluderOther;
float RyOccluderValues[2];
uint8_t RyOccluderSetsMade;
uint8_t RyOcclusionSwitch = 1;
int32_t RyOcclusionTested;
int32_t RyOcclusionCulled;

namespace {
uint8_t gFrameRenderByte;

constexpr const char* kFirstNames[] = {"(empty)", "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=",
                                   "Backspace", "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]",
                                   "Enter", "Left Ctrl", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "`",
                                   "Left Shift", "\\", "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/",
                                   "Right Shift", "Num *", "Left Alt", "Space", "Caps Lock", "F1", "F2", "F3", "F4",
                                   "F5", "F6", "F7", "F8", "F9", "F10", "Num Lock", "Scroll Lock", "Num 7", "Num 8",
                                   "Num 9", "Num -", "Num 4", "Num 5", "Num 6", "Num +", "Num 1", "Num 2", "Num 3",
                                   "Num 0", "Num .", "", "", "", "F11", "F12"};

struct DefaultNames {
    const char* names[RY_KEY_NAMES];
    constexpr DefaultNames() : names()
    {
        // Codes past the listed names get an empty string, so no entry is null.
        for (int i = 0; i < RY_KEY_NAMES; ++i)
            names[i] = i < int(sizeof kFirstNames / sizeof kFirstNames[0]) ? kFirstNames[i] : "";
    }
};
constexpr DefaultNames kDefaults;

// The top-row digit keys by platform key code.
const char* DigitName(int32_t platformCode)
{
    switch (platformCode) {
    case 18: return "1";
    case 19: return "2";
    case 20: return "3";
    case 21: return "4";
    case 23: return "5";
    case 22: return "6";
    case 26: return "7";
    case 28: return "8";
    case 25: return "9";
    case 29: return "0";
    default: return nullptr;
    }
}

void FillStore()
{
    // Code 0 is skipped and keeps its default name.
    for (int32_t code = 1; code < RY_KEY_NAMES; ++code) {
        char* entry = RyKeyNameStore[code];
        const int32_t platform = RyKeyCodeTranslate(3, 0, code);
        // Stays in place for codes without a platform key, so every entry from 1 up ends with some
        // text.
        CString name("UNKNOWN");
        if (RyKeyCodeHasPlatformKey(code))
            RyKeyNameQuery(platform, name);
        const char* text = name.IsNotEmpty() ? name.GetUTF8() : nullptr;
        if (!text)
            text = "UNKNOWN";
        // Checked before the queried text, so these keys show their digit even where the layout
        // names them otherwise.
        if (const char* digit = DigitName(platform)) {
            RyStrCpyS(entry, RY_KEY_NAME_BYTES, digit);
        } else if (platform == 24 || platform == 41) {
            RyStrCpyS(entry, RY_KEY_NAME_BYTES, text);
            // Lowers ASCII letters alone, 'A' (65) to 'a' (97). Bytes of longer UTF-8 characters
            // lie outside the range and pass unchanged.
            for (char* c = entry; *c; ++c)
                if (*c >= 'A' && *c <= 'Z')
                    *c = char(*c + 32);
        } else if (std::strcmp(text, "\xC2\xA7") == 0) {
            RyStrCpyS(entry, RY_KEY_NAME_BYTES, "Sec");
        } else {
            RyStrCpyS(entry, RY_KEY_NAME_BYTES, text);
        }
    }
}

} // namespace


void RyKeyNameStoreClear()
{
    // The name table points into this store, so its names turn empty at once.
    std::memset(RyKeyNameStore, 0, sizeof RyKeyNameStore);
}

void RyKeyNamesUpdate()
{
    RyKeyboardLayout = reinterpret_cast<uintptr_t>(GetKeyboardLayout(GetWindowThreadProcessId(RyMainWindow, nullptr)));
    const void* font = RyCurrentFont ? RyCurrentFont : RyBuiltInFont;
    if (font == RyKeyNamesFont && RyKeyboardLayout == RyKeyNamesLayout)
        return;
    // Leaves before the layout is remembered, so a later call that has a font still builds the
    // table.
    if (!font)
        return;
    RyKeyNamesFont = font;
    RyKeyNamesLayout = RyKeyboardLayout;
    for (int i = 0; i < RY_KEY_NAMES; ++i)
        RyKeyNameTable[i] = kDefaults.names[i];
    RyKeyNames = RyKeyNameTable;
    // Entry 29 speaks for the whole store, as filling always gives it text. A new font or layout
    // keeps the stored names unless the store was cleared first.
    if (!RyKeyNameStore[29][0])
        FillStore();
    for (int i = 1; i < RY_KEY_NAMES; ++i)
        RyKeyNameTable[i] = RyKeyNameStore[i];
}

int RyBeginFrame()
{
    // Nonzero means a frame is open. It must return to 0 before another can begin.
    if (RyInFrameCount)
        return 0;
    RyInFrameCount = 1;
    gFrameRenderByte = 0;
    RyViewFrameBegin();
    // Runs again if the flag is set back to 0.
    if (!RyInputSeenFrame) {
        RyInputSeenFrame = 1;
        RyInputKeyBuffer = RyKeyboardRead();
        RyKeyNamesUpdate();
    }
    if (RyOccluderSetsMade && RyOcclusionSwitch) {
        // The set filled during the last frame becomes the tested one.
        RyOccluderSet* tested = RyOccluderOther;
        RyOccluderOther = RyOccluderTested;
        RyOccluderTested = tested;
        // The set no longer tested is refilled and prepared afresh.
        if (RyOccluderOther) {
            RyOccluderOther->count = 0;
            RyOccluderOther->usable = 0;
            RyOccluderOther->prepared = 0;
        }
        // Restarted only while occlusion is on; otherwise the last counts remain.
        RyOcclusionTested = 0;
        RyOcclusionCulled = 0;
    }
    return 1;
}
