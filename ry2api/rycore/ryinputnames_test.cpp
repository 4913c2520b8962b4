/*
 * Checks the text produced for bound controls against a pad context built for each test. A test
 * stores a mapping entry, asks for the text by device slot, by player or by button word, and
 * compares the text and often the result flag. The formatter also reads globals: the ports, pad
 * records, key names, glyph hook, name-set pointers and current language. SetUp puts most of these
 * in a known state and TearDown undoes what tests change, so no test depends on an earlier one.
 */
#include "ry2api/rycore/ryinputnames.h"

#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rylang.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Writes the code it receives in square brackets, so an expected text such as "[11]" shows which
// code the formatter passed. Returning 0 for code 7 makes the formatter fall back to the name set.
int Glyph(int32_t code, char* out, size_t capacity)
{
    if (code == 7)
        return 0; // no glyph for this one
    std::snprintf(out, capacity, "[%d]", int(code));
    return 1;
}

struct InputNames : ::testing::Test {
    // Must stay declared before `c`, which is initialised from it; members are initialised in
    // declaration order.
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    RyPadInputContext* c = context.get();
    const char* savedKeys[3] = {};

    void SetUp() override
    {
        RyPadContextInit(c);
        RyPadRecordsReset();
        // The first value is where ButtonWords puts a device slot, so -1 leaves each port without
        // a device.
        for (RyPadPort& p : RyPadPorts)
            p = {-1, 0, 0};
        RyPadSetCurrentPort(-1);
        // RyInputBindingName and RyPadButtonText take no context argument, so their tests need the
        // engine's pointer to be this context.
        RyPadContext = c;
        RyInputGlyphHook = nullptr;
        RyInputNameSets[0] = RyInputNameSets[1] = RyInputNameSetFor(2);
        // The key table is global. Its three changed entries are kept here and put back in
        // TearDown.
        savedKeys[0] = RyKeyNameTable[28];
        savedKeys[1] = RyKeyNameTable[200];
        savedKeys[2] = RyKeyNameTable[57];
        RyKeyNameTable[28] = "Enter";
        RyKeyNameTable[200] = "Up";
        RyKeyNameTable[57] = "Space";
        // Controls 28 to 31 with the four direction bytes.
        for (int i = 0; i < 4; ++i)
            c->controls[28 + i] = {uint8_t(i), -1, -1};
    }
    void TearDown() override
    {
        RyKeyNameTable[28] = savedKeys[0];
        RyKeyNameTable[200] = savedKeys[1];
        RyKeyNameTable[57] = savedKeys[2];
        RyInputGlyphHook = nullptr;
        RyInputNameSets[0] = RyInputNameSets[1] = RyInputNameSetFor(2);
        RyLangSetCurrent(2);
        RyPadSetCurrentPort(-1);
        for (RyPadPort& p : RyPadPorts)
            p = {-1, 0, 0};
        // The fixture frees the context after TearDown, so the global pointer must not keep its
        // address.
        RyPadContext = nullptr;
    }
    // Stores the binding for the slot and formats it with name set 0 and no brackets. With a
    // negative device or a control beyond the table the binding is ignored, and only the
    // formatter's own handling is tested.
    std::string Name(int32_t device, int32_t control, RyPadMappingEntry binding, int glyph = 0, int* result = nullptr)
    {
        // Without this test, control 300 or device -1 would index outside the arrays.
        if (device >= 0 && control < RY_PAD_CONTROLS)
            c->devices[device].mapping.entries[control] = binding;
        char out[RY_INPUT_NAME_BYTES];
        const int r = RyPadControlText(c, device, control, out, 0, 0, glyph, 0, nullptr);
        if (result)
            *result = r;
        return out;
    }
};

TEST_F(InputNames, EachKindOfBinding)
{
    // The control selects the direction byte: 29 has byte 1, 30 has byte 2, 31 has byte 3. Byte 1
    // swaps the two ends of an axis, so PADANALOGUENEG 6 reads "Low" on 30 but "High" on 29, while
    // bytes 2 and 3 keep them. Slot 0 gets pad names and slot 5 numbered ones: digital 0 is
    // "Button A" on the first and "Button 1" on the second. Codes without a name give an empty
    // text, and kinds without a text give "No Input".
    struct Case {
        int32_t device;
        int32_t control; // 28 + direction byte
        RyPadMappingEntry binding;
        const char* text;
    } cases[] = {
        {0, 30, {PADDIGITAL, 0}, "Button A"},
        {0, 30, {PADDIGITAL, 10}, "Hat Right"},
        {0, 30, {PADDIGITAL, 12}, "Button 13"},
        {5, 30, {PADDIGITAL, 0}, "Button 1"},
        {5, 30, {PADDIGITAL, 131}, "Hat Left"},
        {5, 30, {PADANALOGUEPOS, 7}, "Analogue 7 (High)"},
        {5, 30, {PADANALOGUENEG, 7}, "Analogue 7 (Low)"},
        {5, 29, {PADANALOGUENEG, 6}, "Analogue 6 (High)"},
        {5, 31, {PADANALOGUEPOS, 9}, "Analogue 9 (High)"},
        {5, 30, {PADANALOGUEPOS, 1}, "Y Axis High"},
        {5, 29, {PADANALOGUEPOS, 5}, "Z Rotation Low"},
        {5, 30, {PADANALOGUEPOS, -1}, ""},
        {0, 30, {PADANALOGUEPOS, 0}, "Left Stick Right"},
        {0, 29, {PADANALOGUEPOS, 0}, "Left Stick Left"},
        {0, 30, {PADANALOGUEPOS, 6}, "Left Trigger"},
        {0, 30, {PADANALOGUEPOS, 7}, "Right Trigger"},
        {0, 30, {PADANALOGUEPOS, 9}, "Analogue 9 (High)"},
        {10, 30, {MOUSEDIGITAL, 5}, "Mouse Button 6"},
        {10, 30, {MOUSEDIGITAL, 1}, "Mouse Right Button"},
        {10, 30, {MOUSEMOVEPOS, 0}, "Mouse Right"},
        {10, 29, {MOUSEMOVEPOS, 0}, "Mouse Left"},
        {10, 30, {MOUSEMOVENEG, 1}, "Mouse Up"},
        {10, 30, {MOUSEMOVENEG, 3}, ""},
        {10, 30, {KEYDIGITAL, 28}, "Enter"},
        {10, 30, {KEYDIGITALNEG, 57}, "Space"},
        {10, 30, {KEYDIGITAL, 0}, ""},
        {10, 30, {KEYDIGITAL, 900}, ""},
        {10, 29, {FORCEDMOUSEX, 0}, "Mouse Left"},
        {10, 30, {FORCEDMOUSEY, 0}, "Mouse Down"},
        {10, 30, {KEYANALOGUEPAIR, 3}, "No Input"},
        {10, 30, {NOTSET, 0}, "No Input"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        int result = -1;
        EXPECT_EQ(Name(k.device, k.control, k.binding, 0, &result), k.text);
        EXPECT_EQ(result, 0);
    }
    // By player: the port mapping.
    c->portMappings[2].entries[14] = {MOUSEDIGITAL, 0};
    char out[RY_INPUT_NAME_BYTES];
    // The text comes from player 2's port mapping; device 0 has no such entry set here.
    EXPECT_EQ(RyPadControlText(c, 0, 14, out, 1, 2, 0, 0, nullptr), 0);
    EXPECT_STREQ(out, "Mouse Left Button");
}

TEST_F(InputNames, GlyphsBracketsAndControlsBeyondTheTable)
{
    int result = 0;
    // Control 300 has no mapping entry, so a glyph is used even though glyph is 0. Without a hook
    // the text is "GFX?"; with one, the control number itself is the code passed.
    EXPECT_EQ(Name(0, 300, {}, 0, &result), "GFX?");
    EXPECT_EQ(result, 1);
    RyInputGlyphHook = Glyph;
    EXPECT_EQ(Name(0, 300, {}, 0, &result), "[300]");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Name(0, 30, {PADDIGITAL, 2}, 1, &result), "[2]");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Name(0, 30, {PADDIGITAL, 7}, 1, &result), "Start"); // the hook wrote nothing
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Name(5, 30, {PADDIGITAL, 2}, 1, &result), "Button 3"); // glyphs on the pads only
    // The trigger axes reach the hook even with glyph 0, under other codes: axis 6 asks for 11 and
    // axis 7 for 10.
    EXPECT_EQ(Name(0, 30, {PADANALOGUEPOS, 6}, 0, &result), "[11]");
    EXPECT_EQ(Name(0, 30, {PADANALOGUEPOS, 7}, 0, &result), "[10]");
    EXPECT_EQ(result, 0);

    c->devices[11].mapping.entries[14] = {KEYDIGITAL, 28};
    EXPECT_STREQ(RyInputBindingNameBracketed(11, 14, 0, 0), "(Enter)");
    char out[RY_INPUT_NAME_BYTES];
    RyInputBindingName(11, 14, out, 0, 0, 0, 0, "[]");
    EXPECT_STREQ(out, "[Enter]");
    // The second character of "[" is the terminating zero, so no bracket is written at all.
    RyInputBindingName(11, 14, out, 0, 0, 0, 0, "[");
    EXPECT_STREQ(out, "Enter");
    // A missing entry: an empty text inside the brackets.
    RyInputBindingName(-1, 14, out, 0, 0, 0, 0, "()");
    EXPECT_STREQ(out, "()");
    // A small buffer is never overrun.
    char small[4];
    // Four bytes hold three characters and the terminator, so "(Enter)" is cut to "(En" and the
    // closing bracket is lost.
    RyPadControlText(c, 11, 14, small, 0, 0, 0, 0, "()", sizeof small);
    EXPECT_STREQ(small, "(En");
}

TEST_F(InputNames, MenuKeysReplaceTheKeyboardBindings)
{
    c->devices[11].mapping.entries[8] = {KEYDIGITAL, 57};
    // In menu mode control 8 reads as key 200 and control 14 as key 28, whatever is bound. Device
    // -1 gets the menu key too, although it has no mapping.
    c->menuMode = 1;
    EXPECT_EQ(Name(11, 8, {KEYDIGITAL, 57}), "Up");
    EXPECT_EQ(Name(-1, 14, {}), "Enter");
    EXPECT_EQ(Name(0, 8, {PADDIGITAL, 0}), "Button A"); // pads keep theirs
    c->menuMode = 0;
    EXPECT_EQ(Name(11, 8, {KEYDIGITAL, 57}), "Space");
}

TEST_F(InputNames, LanguageSets)
{
    EXPECT_EQ(RyInputNameSetFor(1), RyInputNameSetFor(2)); // Korean reads English
    EXPECT_EQ(RyInputNameSetFor(25), RyInputNameSetFor(2));
    EXPECT_STREQ(RyInputNameSetFor(4)[24], "Button A");
    // Only pointer 0 is replaced, which is the set Name asks for. The number now follows the
    // bracketed word, where English has "Analogue 7 (High)".
    RyLangSetCurrent(16);
    RyInputNameSets[0] = RyInputNameSetFor(16);
    EXPECT_EQ(Name(5, 30, {PADANALOGUEPOS, 7}), "Analogue (High) 7");
    // Without translations in the bundle the built set holds the set's texts.
    RyLangSetCurrent(2);
    // Builds from the current language, so the language must be set first.
    RyInputNamesBuild();
    EXPECT_STREQ(RyInputNameSets[0][24], "Button A");
    // The entry is a format string and stays unexpanded in the set; the number is filled in when a
    // binding is formatted.
    EXPECT_STREQ(RyInputNameSets[1][46], "Mouse Button %d");
}

TEST_F(InputNames, ButtonWords)
{
    // The two slots bind control 8 to different codes, so the text for "padup" tells which port
    // was read: "(Hat Up)" for port 0 through slot 3, "(Button 21)" for port 1 through slot 2.
    c->devices[3].mapping.entries[8] = {PADDIGITAL, 128};
    c->devices[3].mapping.entries[13] = {PADDIGITAL, 1};
    c->devices[3].mapping.entries[14] = {PADDIGITAL, 0};
    c->devices[2].mapping.entries[8] = {PADDIGITAL, 20};
    RyPadPorts[0] = {3, 1, 0};
    RyPadPorts[1] = {2, 1, 0};
    RyPadRecords[3].connected = 1;
    RyPadRecords[2].connected = 1;
    char out[RY_INPUT_NAME_BYTES];
    // Returns a copy, because two calls inside one comparison share the same buffer.
    auto text = [&](const char* word, int32_t port) {
        RyPadButtonText(word, out, port);
        return std::string(out);
    };
    for (const char* word : {"padup", "PADUP", "PadUp", "pAdUp"})
        EXPECT_EQ(text(word, 0), "(Hat Up)") << word;
    // The whole word must match: a shorter word, a longer one, an empty one and a bare "up" are
    // all unknown.
    for (const char* word : {"pad", "padupx", "", "up"})
        EXPECT_EQ(text(word, 0), "<?>") << word;
    EXPECT_EQ(RyPadButtonText(nullptr, out, 0), 0);
    EXPECT_STREQ(out, "<?>");
    EXPECT_EQ(text("back", 0), text("circle", 0));
    EXPECT_EQ(text("accept", 0), "(Button A)");
    EXPECT_EQ(text("accept", 0), text("cross", 0));
    // Port -1 without a current port reads port 0; with one, that port.
    EXPECT_EQ(text("padup", -1), "(Hat Up)");
    RyPadSetCurrentPort(1);
    EXPECT_EQ(text("padup", -1), "(Button 21)");
    // A pad that is not connected, an inactive port, a port beyond 3: no device.
    RyPadRecords[2].connected = 0;
    // A known word without a device still gives its brackets around an empty text; "<?>" is kept
    // for unknown words.
    EXPECT_EQ(text("padup", 1), "()");
    RyPadPorts[0].active = 0;
    EXPECT_EQ(text("padup", 0), "()");
    EXPECT_EQ(text("padup", 7), "()");
}

} // namespace
