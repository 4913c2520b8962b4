// The keys' names the controls screens and prompts show, as the game builds
// them on its first frame: the bundle's English key-name table, and the
// keyboard layout's characters for the keys that type one.
#include "Pellum/KeyboardLayout.h"
#include "host/cf/LocalizedStrings.h"
#include "host/fs/Process.h"
#include "ry2api/rycore/ryframe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A layout as characters on the first 48 Mac key codes: US, or French
// where the letters differ.
KeyboardLayoutTable Layout(bool french)
{
    KeyboardLayoutTable layout;
    const char us[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.";
    for (int key = 0; key < 48; ++key) {
        layout.plain[key] = uint8_t(us[key]);
        layout.shifted[key] = layout.plain[key] >= 'a' && layout.plain[key] <= 'z' ? layout.plain[key] - 32
                                                                                   : layout.plain[key];
    }
    layout.plain[0x24] = '\r';
    layout.plain[0x31] = ' ';
    layout.language = "en_US";
    if (french) {
        for (auto [key, c] : {std::pair{0x00, 'q'}, {0x0C, 'a'}, {0x06, 'w'}, {0x0D, 'z'}, {0x29, 'm'}}) {
            layout.plain[key] = uint8_t(c);
            layout.shifted[key] = uint8_t(c - 32);
        }
        layout.plain[0x13] = 0xE9; // é on the 2 key
        layout.language = "fr_FR";
    }
    return layout;
}

class KeyNames : public testing::Test {
protected:
    void SetUp() override
    {
        savedBundle_ = host::fs::ProcessBundlePath();
        host::fs::SetProcessBundlePath(RY_GAME_BUNDLE);
        host::cf::SetPreferredLanguages({"en"});
        host::cf::FlushLocalizedStrings();
    }
    void TearDown() override
    {
        SetKeyboardLayoutTable(nullptr);
        host::fs::SetProcessBundlePath(savedBundle_);
        host::cf::FlushLocalizedStrings();
        RyKeyNameStoreClear();
        RyKeyNamesFont = nullptr;
        RyBuiltInFont = nullptr;
    }
    // The table as the first frame builds it under the layout.
    void Build(const KeyboardLayoutTable& layout)
    {
        SetKeyboardLayoutTable(&layout);
        RyKeyNameStoreClear();
        RyKeyNamesFont = nullptr;
        static int font;
        RyBuiltInFont = &font;
        RyKeyNamesUpdate();
        ASSERT_NE(RyKeyNames, nullptr);
    }

    std::string savedBundle_;
};

struct Name {
    int key; // DirectInput key code
    const char* name;
};

TEST_F(KeyNames, TheKeysOfTheControlsReadTheirNames)
{
    Build(Layout(false));
    const Name cases[] = {
        {0x1C, "Return"},   {0x39, "Space"},    {0x01, "Escape"}, {0x0F, "Tab"},       {0x0E, "Backspace"},
        {0xC8, "Up"},       {0xD0, "Down"},     {0xCB, "Left"},   {0xCD, "Right"},     {0x11, "W"},
        {0x1E, "A"},        {0x1F, "S"},        {0x20, "D"},      {0x15, "Y"},         {0x02, "1"},
        {0x0B, "0"},        {0x3B, "F1"},       {0x58, "F12"},    {0x1D, "Left Ctrl"}, {0x2A, "Left Shift"},
        {0x9C, "Keypad Enter"}, {0x48, "Keypad 8"}, {0x33, ","},  {0x0D, "="},         {0x27, ";"},
        // No key has these codes.
        {0x54, "UNKNOWN"},  {0x59, "UNKNOWN"},  {0xEC, "UNKNOWN"},
    };
    for (const Name& c : cases)
        EXPECT_STREQ(RyKeyNames[c.key], c.name) << "key " << c.key;
    EXPECT_STREQ(RyKeyNames[0], "(empty)");
}

// The letters follow the layout: the key in the W place types Z on a French
// keyboard; the top row keeps its digits, the key after L its lower case
// character, and the named keys their names.
TEST_F(KeyNames, LettersFollowTheLayout)
{
    Build(Layout(true));
    const Name cases[] = {{0x11, "Z"}, {0x10, "A"}, {0x1E, "Q"}, {0x2C, "W"}, {0x27, "m"},
                          {0x03, "2"}, {0x1C, "Return"}, {0x39, "Space"}};
    for (const Name& c : cases)
        EXPECT_STREQ(RyKeyNames[c.key], c.name) << "key " << c.key;
}

} // namespace
