/*
 * Answers which character a Mac key code types, which key types a character, what a key is called
 * and which language the layout has. The queries go through CurrentTables, which builds its
 * lookups on first use from an injected layout or else from SDL's keymap. A failed read is not
 * kept, so queries made before SDL's video starts can succeed later. GetKeyName holds a second
 * cache built from the same layout, and SetKeyboardLayoutTable drops both together.
 */
#include "Pellum/KeyboardLayout.h"

#include "Pellum/KeyCodes.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/foundation/system/SystemInfo.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

constexpr OSStatus kParamErr = -50;

std::optional<KeyboardLayoutTable> gInjected;

// What Shift gives on the keys SDL reports: SDL's keymap has no shifted
// half, so the usual one of the printed characters is taken.
uint32_t ShiftedCharacter(uint32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // The Latin-1 small letters also sit 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is
    // the division sign and 0xFF has no capital in Latin-1, so both are left as they are.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 32;
    // The two strings pair up by position, 21 characters each, so an edit to one needs the same
    // edit in the other.
    static const char kPlain[] = "1234567890-=[]\\;',./`";
    static const char kShift[] = "!@#$%^&*()_+{}|:\"<>?~";
    for (int i = 0; kPlain[i]; ++i)
        if (c == uint32_t(uint8_t(kPlain[i])))
            return uint8_t(kShift[i]);
    return c;
}

std::string LocaleLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        // The first variable that is set and not empty decides. Encoding and modifier are cut off:
        // "fr_FR.UTF-8" gives "fr_FR"; without either mark the whole text is kept.
        std::string locale = value;
        return locale.substr(0, locale.find_first_of(".@"));
    }
    return std::string();
}

// SDL's keymap; false when it cannot be read (video not started).
bool ReadSystemLayout(KeyboardLayoutTable& out)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    int scancodeOf[128];
    for (int& s : scancodeOf)
        s = -1;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        // This inverts the scancode mapping. Where several scancodes share a Mac key code, the
        // lowest one is kept.
        const int32_t mac = MacKeyCodeFromSDLScancode(sc);
        if (mac >= 0 && mac < 128 && scancodeOf[mac] < 0)
            scancodeOf[mac] = sc;
    }
    bool any = false;
    for (int key = 0; key < 128; ++key) {
        if (scancodeOf[key] < 0)
            continue;
        const SDL_Keycode code = SDL_GetKeyFromScancode(SDL_Scancode(scancodeOf[key]));
        // Keycodes with the scancode bit set belong to keys without a character, such as arrows,
        // and 0x110000 is past the end of Unicode. These keys keep 0 in the table.
        if (code <= 0 || (code & SDLK_SCANCODE_MASK) || code >= 0x110000)
            continue;
        out.plain[key] = uint32_t(code);
        out.shifted[key] = ShiftedCharacter(uint32_t(code));
        any = true;
    }
    out.language = LocaleLanguage();
    return any;
}

struct Tables {
    bool built = false;
    KeyboardLayoutTable layout;
    // Two halves of 127 entries: plain characters from 0, shifted ones from 127, so key 5 with
    // Shift is at 132.
    UInt8 keyChar[254] = {};
    UInt16 charKey[256] = {};
};
Tables gTables;

std::map<UInt32, CString>* gKeyNames = nullptr;

const Tables* CurrentTables()
{
    if (gTables.built)
        return &gTables;
    KeyboardLayoutTable layout;
    if (gInjected)
        layout = *gInjected;
    else if (!ReadSystemLayout(layout))
        return nullptr; // tried again on the next request
    gTables.layout = layout;
    for (int key = 0; key < 127; ++key) {
        gTables.keyChar[key] = UInt8(layout.plain[key] & 0xFF);
        gTables.keyChar[127 + key] = UInt8(layout.shifted[key] & 0xFF);
    }
    // 0 is a real key code, so an empty entry needs a different marker.
    for (UInt16& entry : gTables.charKey)
        entry = 0xFFFF;
    for (int key = 0; key < 128; ++key) {
        const uint32_t c = layout.plain[key];
        if (c != 0 && c < 256)
            gTables.charKey[c] = UInt16(key); // later keys overwrite earlier ones
    }
    // Only plain characters were entered above, so a capital takes the key of its small letter.
    // With 'a' on key 0x0C, 'A' gives 0x0C too.
    for (int c = 'a'; c <= 'z'; ++c)
        if (gTables.charKey[c] != 0xFFFF)
            gTables.charKey[c - 32] = gTables.charKey[c];
    gTables.built = true;
    return &gTables;
}

} // namespace

void SetKeyboardLayoutTable(const KeyboardLayoutTable* layout)
{
    if (layout)
        gInjected = *layout;
    else
        gInjected.reset();
    gTables = Tables{};
    delete gKeyNames;
    gKeyNames = nullptr;
}

OSStatus GetCharForKeyCode(UInt32 keyCode, bool shifted, UInt8* out)
{
    // 126 is the last code with a place in both halves: shifted, it reads entry 253, the end of
    // the array.
    if (!out || keyCode > 126)
        return kParamErr;
    const Tables* tables = CurrentTables();
    if (!tables)
        return kParamErr;
    *out = tables->keyChar[keyCode + (shifted ? 127 : 0)];
    return 0;
}

UInt16 GetKeyCodeForChar(UInt8 character)
{
    const Tables* tables = CurrentTables();
    return tables ? tables->charKey[character] : UInt16(0xFFFF);
}

CString GetKeyName(UInt32 keyCode)
{
    if (!gKeyNames) {
        const Tables* tables = CurrentTables();
        auto* names = new std::map<UInt32, CString>;
        for (UInt32 key = 0; key < 256; ++key) {
            CString number;
            number.Format("%u", unsigned(key));
            CString text = CopyLocalizedString(nullptr, number, CString("UNKNOWN"), CString("KeyNames"));
            // The default "UNKNOWN" is itself longer than one character, so a key with no entry is
            // stored under it and the layout is not asked. Only an empty or one-character entry
            // gives way to the layout.
            if (text.GetLength() > 1) {
                (*names)[key] = text;
                continue;
            }
            if (key > 126 || !tables)
                continue;
            // The full character, not the table's low byte, so that layouts
            // beyond Latin-1 name their keys.
            const uint32_t c = tables->layout.plain[key];
            // Control characters make no readable name, and one UniChar cannot hold a character
            // above 0xFFFF.
            if (c < 0x20 || c == 0x7F || c > 0xFFFF)
                continue;
            const CString character{UniChar(c)};
            // Upper-casing can lengthen a character, as ß to SS; the character itself is then the
            // name.
            const CString upper = character.ToUpper();
            (*names)[key] = upper.GetLength() > 1 ? character : upper;
        }
        // Kept only once the layout could be read, so a later call sees it.
        if (!tables) {
            auto it = names->find(keyCode);
            CString result = it != names->end() ? it->second : CString("UNKNOWN");
            delete names;
            return result;
        }
        gKeyNames = names;
    }
    auto it = gKeyNames->find(keyCode);
    return it != gKeyNames->end() ? it->second : CString("UNKNOWN");
}

OSStatus GetKeyboardLanguage(SInt32* out)
{
    if (!out)
        return kParamErr;
    const Tables* tables = CurrentTables();
    // With no layout to read, the locale still gives an answer, so this works before video starts.
    const std::string language = tables ? tables->layout.language : LocaleLanguage();
    if (language.empty() || language == "C" || language == "POSIX") {
        *out = 1; // English, as the foundation reads an unset locale
        return 0;
    }
    *out = GetLanguageForName(CString(language.c_str(), -1, kCFStringEncodingUTF8));
    return 0;
}
