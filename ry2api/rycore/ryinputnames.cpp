/*
 * Turns the binding of a control into text to show the player, such as a button, axis, mouse or
 * key name. RyInputNamesBuild fills the name sets for the current language, and RyPadControlText
 * looks up the binding and picks the words from them. The other text functions end in that one:
 * they supply the context, a buffer or a control found from a word such as "cross". Texts are cut
 * to the given capacity and stay terminated.
 */
#include "ry2api/rycore/ryinputnames.h"

#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rylang.h"

#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/LocalizedStrings.h"

#include <cstdio>
#include <cstring>
#include <string>

// When set, the hook may write a glyph for a code into the buffer; a false result makes the caller
// fall back to text.
RyInputGlyphFn RyInputGlyphHook = nullptr;

namespace {

constexpr int32_t kLanguagePolish = 16;

// The positions are fixed, because the tables below and the offsets in RyPadControlText index this
// list: 24 is "Button A", 37 "Mouse Left" and 43 "Mouse Left Button".
const char* const kEnglish[RY_INPUT_NAMES] = {
    "Hat Up", "Hat Right", "Hat Down", "Hat Left", "Button", "Low", "High", "Analogue %d (%s)", "X Axis", "Y Axis",
    "Z Axis", "X Rotation", "Y Rotation", "Z Rotation", "Left Stick Left", "Left Stick Right", "Left Stick Up",
    "Left Stick Down", "Right Stick Left", "Right Stick Right", "Right Stick Up", "Right Stick Down", "Button Y",
    "Button B", "Button A", "Button X", "Left Shoulder", "Right Shoulder", "Left Trigger", "Right Trigger",
    "Left Thumb Stick", "Right Thumb Stick", "Start", "Back", "Mouse X", "Mouse Y", "Mouse Z", "Mouse Left",
    "Mouse Up", "Mouse Wheel Down", "Mouse Right", "Mouse Down", "Mouse Wheel Up", "Mouse Left Button",
    "Mouse Right Button", "Mouse Middle Button", "Mouse Button %d", "No Input", "Controller Not Supported",
    "Not Enough Buttons", "You must configure these items", "You must configure all items", "POV Up",
    "POV Right", "POV Down", "POV Left"};

// Polish names the level before the number; its texts start as the English
// ones and are translated by the bundle's strings.
const char* const* PolishSet()
{
    static const char* set[RY_INPUT_NAMES];
    // The first entry doubles as the mark that the set has been filled.
    if (!set[0]) {
        for (int i = 0; i < RY_INPUT_NAMES; ++i)
            set[i] = kEnglish[i];
        set[7] = "Analogue (%s) %d";
    }
    return set;
}

// Localised texts of the current set.
std::string gLocalised[RY_INPUT_NAMES];
// These point into the strings above, so a pointer kept from before a rebuild may no longer be
// valid.
const char* gLocalisedText[RY_INPUT_NAMES];

constexpr uint8_t kButtonNames[11] = {24, 23, 25, 22, 26, 27, 33, 32, 30, 31, 1};
// Two names per axis, low then high: axis 0 has 14 and 15, left and right of the left stick. The
// triggers, axes 6 and 7, have the same name twice.
constexpr uint8_t kAxisNames[16] = {14, 15, 16, 17, 0, 0, 18, 19, 20, 21, 0, 0, 28, 28, 29, 29};
// Controls 8 to 15 of the keyboard slots while the menu keys apply.
constexpr int16_t kMenuKeys[8] = {200, 205, 208, 203, 60, 14, 28, 59};

unsigned char Fold(unsigned char c)
{
    // Handles the accented letters of Latin-1 too: 0xE9 becomes 0xC9. The unsigned type keeps
    // bytes above 0x7F from comparing as negative.
    return (c >= 'a' && c <= 'z') || c >= 0xE0 ? static_cast<unsigned char>(c - 0x20) : c;
}

bool SameWord(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (Fold(static_cast<unsigned char>(*a)) != Fold(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both words ended together, so "l1" does not match "l10".
    return *a == *b;
}

// Appends to a bounded, always terminated text.
struct Text {
    char* out;
    size_t capacity;
    size_t length = 0;

    void Add(const char* s)
    {
        // One byte is held back for the terminator, which is written even when nothing is added;
        // the capacity must therefore be at least 1.
        while (s && *s && length + 1 < capacity)
            out[length++] = *s++;
        out[length] = 0;
    }
    void AddChar(char c)
    {
        const char s[2] = {c, 0};
        Add(s);
    }
};

bool IsPad(int32_t device)
{
    return device >= 0 && device < 4;
}

} // namespace

const char* const* RyInputNameSets[2] = {kEnglish, kEnglish};

const char* const* RyInputNameSetFor(int32_t language)
{
    return language == kLanguagePolish ? PolishSet() : kEnglish;
}

void RyInputNamesBuild()
{
    const char* const* set = RyInputNameSetFor(RyLangGetCurrent());
    for (int i = 0; i < RY_INPUT_NAMES; ++i) {
        const CString entry(set[i]);
        const CString text = CopyLocalizedString(nullptr, CString(kEnglish[i]), entry, CString());
        // A text without UTF-8 falls back to the set's entry, since a string cannot be built from
        // null.
        gLocalised[i] = text.GetUTF8() ? text.GetUTF8() : set[i];
        // Taken after the assignment, which may move the string's buffer.
        gLocalisedText[i] = gLocalised[i].c_str();
    }
    RyInputNameSets[0] = RyInputNameSets[1] = gLocalisedText;
    RyKeyNamesUpdate();
}

int RyPadControlText(const RyPadInputContext* c, int32_t device, int32_t control, char* out, int byPlayer,
                     int32_t player, int glyph, int nameSet, const char* brackets, size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    // Terminated at once, so each later way out leaves a valid string.
    out[0] = 0;
    Text text{out, capacity};
    // Codes from 256 up are glyphs and not bindings. They get no brackets, and the result is 1
    // even for the "GFX?" text.
    if (control >= 256) {
        if (!RyInputGlyphHook || !RyInputGlyphHook(control, out, capacity))
            text.Add("GFX?");
        out[capacity - 1] = 0;
        return 1;
    }
    const bool bracketed = brackets && brackets[0] && brackets[1];
    if (bracketed)
        text.AddChar(brackets[0]);
    const char* const* names = RyInputNameSets[nameSet ? 1 : 0];
    auto name = [&](int index) -> const char* { return names && names[index] ? names[index] : ""; };
    auto close = [&]() {
        // A full buffer drops the closing bracket: "Start" in brackets with capacity 4 gives
        // "(St".
        if (bracketed)
            text.AddChar(brackets[1]);
        return 0;
    };

    // The binding: by player or by device, within their tables.
    RyPadMappingEntry binding{NOTSET, 0};
    bool found = false;
    if (c && control >= 0 && control < RY_PAD_CONTROLS) {
        if (byPlayer && player >= 0 && player < RY_PAD_PORT_COUNT) {
            binding = c->portMappings[player].entries[control];
            found = true;
        } else if (!byPlayer && device >= 0 && device < RY_PAD_SLOTS) {
            binding = c->devices[device].mapping.entries[control];
            found = true;
        }
        // In menu mode the fixed keys replace whatever mapping was found, and apply even without a
        // device. Control 14 then becomes key 28.
        if (c->menuMode && (device < 0 || RyPadIsKeyboard(device)) && control >= 8 && control < 16) {
            binding = {KEYDIGITAL, kMenuKeys[control - 8]};
            found = true;
        }
    }
    // Without a binding the text is empty or just the two brackets. Past this point the context is
    // not null and the control is within its table.
    if (!found)
        return close();
    const uint8_t direction = c->controls[control].direction;
    const int32_t code = binding.index;
    char piece[RY_INPUT_NAME_BYTES];

    switch (binding.kind) {
    case PADDIGITAL: {
        if (IsPad(device) && glyph && RyInputGlyphHook && RyInputGlyphHook(code, piece, sizeof piece)) {
            piece[sizeof piece - 1] = 0;
            text.Add(piece);
            // Called only to add the bracket; its 0 is dropped because a glyph was written.
            close();
            return 1;
        }
        if (IsPad(device) && code >= 0 && code <= 10) {
            text.Add(name(kButtonNames[code]));
        } else if (code >= 128 && code <= 131) {
            // Codes 128 to 131 are the hat directions: 129 gives "Hat Right". Other codes are
            // shown counting from 1, so 11 gives "Button 12".
            text.Add(name(code - 128));
        } else {
            std::snprintf(piece, sizeof piece, "%s %d", name(4), code + 1);
            text.Add(piece);
        }
        break;
    }
    case PADANALOGUEPOS:
    case PADANALOGUENEG: {
        if (code < 0)
            break;
        // A positive binding is high for directions 2 and 3, a negative one only for direction 1.
        // Axis 0 of a pad, positive with direction 2, reads entry 15, "Left Stick Right";
        // negative, it reads entry 14.
        uint8_t word = binding.kind == PADANALOGUEPOS ? 2 : 1;
        if (binding.kind == PADANALOGUEPOS && direction == 3)
            word = 3;
        const bool high = direction == word;
        if (IsPad(device) && code <= 7) {
            const int entry = kAxisNames[code * 2 + (high ? 1 : 0)];
            if (RyInputGlyphHook && (entry == 28 || entry == 29) &&
                RyInputGlyphHook(entry == 28 ? 11 : 10, piece, sizeof piece)) {
                piece[sizeof piece - 1] = 0;
                text.Add(piece);
            } else {
                text.Add(name(entry));
            }
        } else if (code >= 6) {
            const char* level = name(high ? 6 : 5);
            // The arguments must follow the order in the format: "Analogue 6 (High)" but "Analogue
            // (High) 6" in Polish. The set in use must therefore belong to the current language,
            // or a number would be read as a string.
            if (RyLangGetCurrent() == kLanguagePolish)
                std::snprintf(piece, sizeof piece, name(7), level, code);
            else
                std::snprintf(piece, sizeof piece, name(7), code, level);
            text.Add(piece);
        } else {
            std::snprintf(piece, sizeof piece, "%s %s", name(8 + code), name(high ? 6 : 5));
            text.Add(piece);
        }
        break;
    }
    case MOUSEDIGITAL:
        if (code >= 0 && code <= 2) {
            text.Add(name(43 + code));
        } else {
            std::snprintf(piece, sizeof piece, name(46), code + 1);
            text.Add(piece);
        }
        break;
    case MOUSEMOVEPOS:
    case MOUSEMOVENEG:
        if (code >= 0 && code <= 2) {
            const bool second = direction == 2 || direction == 3;
            // Code 0 is left or right, 1 up or down, 2 the wheel. Positive movement with direction
            // 2 and code 1 gives entry 41, "Mouse Down"; negative movement swaps the two sides.
            const bool right = binding.kind == MOUSEMOVEPOS ? second : !second;
            text.Add(name((right ? 40 : 37) + code));
        }
        break;
    case KEYDIGITAL:
    case KEYDIGITALPOS:
    case KEYDIGITALNEG:
        // Key 0 and codes outside the table add no name.
        if (code >= 1 && code < RY_KEY_NAMES)
            text.Add(RyKeyNameTable[code]);
        break;
    case FORCEDMOUSEX:
        text.Add(name(direction == 1 ? 37 : 40));
        break;
    case FORCEDMOUSEY:
        text.Add(name(direction == 1 ? 38 : 41));
        break;
    default:
        text.Add(name(47));
        break;
    }
    return close();
}

int RyInputBindingName(int32_t device, int32_t control, char* out, int byPlayer, int32_t player, int glyph,
                       int nameSet, const char* brackets, size_t capacity)
{
    return RyPadControlText(RyPadContext, device, control, out, byPlayer, player, glyph, nameSet, brackets,
                            capacity);
}

const char* RyInputBindingNameBracketed(int32_t device, int32_t control, int byPlayer, int32_t player)
{
    // The next call overwrites this buffer, so copy the text before asking for another.
    static char buffer[RY_INPUT_NAME_BYTES];
    RyInputBindingName(device, control, buffer, byPlayer, player, 0, 0, "()", sizeof buffer);
    return buffer;
}

int RyPadButtonText(const char* word, char* out, int32_t port, size_t capacity)
{
    static constexpr struct {
        const char* word;
        int32_t control;
    } kWords[] = {{"padup", 8},    {"padright", 9}, {"paddown", 10}, {"padleft", 11}, {"triangle", 12},
                  {"circle", 13},  {"cross", 14},   {"square", 15},  {"back", 13},    {"accept", 14},
                  {"l1", 16},      {"l2", 17},      {"r1", 18},      {"r2", 19},      {"l3", 20},
                  {"r3", 21},      {"select", 22},  {"start", 23}};
    int32_t control = -1;
    // Several words may share a control: "circle" and "back" both give 13, "cross" and "accept"
    // both 14. A null word matches none and ends as "<?>".
    for (const auto& w : kWords)
        if (word && SameWord(word, w.word)) {
            control = w.control;
            break;
        }
    if (control < 0) {
        if (out && capacity) {
            Text text{out, capacity};
            out[0] = 0;
            text.Add("<?>");
        }
        return 0;
    }
    if (port < 0)
        port = RyPadGetCurrentPort();
    if (port < 0)
        port = 0;
    // Stays -1 unless the port is active and its pad connected. RyPadControlText then finds no
    // device binding: "accept" gives the menu key's name in menu mode and "()" otherwise.
    int32_t slot = -1;
    if (port <= 3 && RyPadPorts[port].active) {
        slot = RyPadPorts[port].pad;
        if (slot < 0 || slot >= RY_PAD_RECORDS || !RyPadRecords[slot].connected)
            slot = -1;
    }
    return RyPadControlText(RyPadContext, slot, control, out, 0, 0, 1, 1, "()", capacity);
}
