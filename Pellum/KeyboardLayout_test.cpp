#include "Pellum/KeyboardLayout.h"

#include "Pellum/KeyCodes.h"
#include "Pellum/WinUser.h"
#include "host/cf/LocalizedStrings.h"
#include "host/fs/Process.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/SystemInfo.h"
#include "tools/testmain/TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The letters of a French keyboard where they differ from a US one.
KeyboardLayoutTable FrenchLayout()
{
    KeyboardLayoutTable layout;
    const char* us = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.";
    for (int key = 0; key < 48; ++key) {
        const uint32_t c = uint8_t(us[key]);
        layout.plain[key] = c;
        layout.shifted[key] = (c >= 'a' && c <= 'z') ? c - 32 : c;
    }
    auto set = [&](int key, char plain, char shifted) {
        layout.plain[key] = uint8_t(plain);
        layout.shifted[key] = uint8_t(shifted);
    };
    set(0x00, 'q', 'Q'); // A position
    set(0x0C, 'a', 'A'); // Q position
    set(0x06, 'w', 'W'); // Z position
    set(0x0D, 'z', 'Z'); // W position
    set(0x29, 'm', 'M'); // ; position
    set(0x2E, ',', '?'); // M position
    layout.plain[0x13] = 0xE9; // é on the 2 key
    layout.shifted[0x13] = '2';
    layout.plain[0x24] = '\r';
    layout.language = "fr_FR";
    return layout;
}

class KeyboardLayout : public ::testing::Test {
protected:
    void SetUp() override { SetKeyboardLayoutTable(nullptr); }
    void TearDown() override
    {
        SetKeyboardLayoutTable(nullptr);
        host::fs::SetProcessBundlePath(std::string());
        host::cf::FlushLocalizedStrings();
    }
};

TEST_F(KeyboardLayout, LetterKeysFollowTheLayoutOnlyWhenAsked)
{
    const KeyboardLayoutTable french = FrenchLayout();
    SetKeyboardLayoutTable(&french);
    struct Case {
        int from, to;
        uint32_t code;
        bool layout;
        int32_t expected;
    } cases[] = {
        {kKeySetMac, kKeySetVirtual, 0x00, true, 0x51},  // "Q" is printed on the A key
        {kKeySetMac, kKeySetVirtual, 0x00, false, 0x41},
        {kKeySetVirtual, kKeySetMac, 0x41, true, 0x0C},  // A is typed on the Q key
        {kKeySetVirtual, kKeySetMac, 0x41, false, 0x00},
        {kKeySetVirtual, kKeySetDirectInput, 0x41, true, 0x10},
        {kKeySetMac, kKeySetVirtual, 0x2E, true, '?'},   // M's row types "," and "?" here
        {kKeySetMac, kKeySetVirtual, 0x24, true, 0x0D},  // not a letter: the table's code
        {kKeySetMac, kKeySetVirtual, 0x7E, true, 0x26},
        {kKeySetVirtual, kKeySetMac, 0x0D, true, 0x24},
        {kKeySetVirtual, kKeySetMac, 0x10, true, 0x38},
        {kKeySetMac, kKeySetVirtual, 0x38, true, 0xA0},
        {kKeySetMac, kKeySetScan, 0x7E, true, 0x48},
        {kKeySetMac, kKeySetDirectInput, 0x7E, true, 0xC8},
        {kKeySetMac, kKeySetVirtual, 0x36, true, -1},
        {kKeySetVirtual, kKeySetMac, 0x4C, true, 0x25}, // L stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateKeyCode(c.from, c.to, c.code, c.layout), c.expected)
            << c.from << "->" << c.to << " " << c.code << " " << c.layout;
}

TEST_F(KeyboardLayout, CharactersOfKeysAndKeysOfCharacters)
{
    const KeyboardLayoutTable french = FrenchLayout();
    SetKeyboardLayoutTable(&french);
    UInt8 c = 0xEE;
    EXPECT_EQ(GetCharForKeyCode(0x00, false, &c), 0);
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(GetCharForKeyCode(0x00, true, &c), 0);
    EXPECT_EQ(c, 'Q');
    EXPECT_EQ(GetCharForKeyCode(0x13, false, &c), 0);
    EXPECT_EQ(c, 0xE9); // the low byte of the character
    EXPECT_EQ(GetCharForKeyCode(0x60, false, &c), 0);
    EXPECT_EQ(c, 0); // F5 types nothing
    EXPECT_EQ(GetCharForKeyCode(127, false, &c), -50);
    EXPECT_EQ(GetCharForKeyCode(0, false, nullptr), -50);
    EXPECT_EQ(GetKeyCodeForChar('a'), 0x0C);
    EXPECT_EQ(GetKeyCodeForChar('A'), 0x0C);
    EXPECT_EQ(GetKeyCodeForChar(0xE9), 0x13);
    EXPECT_EQ(GetKeyCodeForChar('!'), 0xFFFF);
    SInt32 language = 0;
    ASSERT_EQ(GetKeyboardLanguage(&language), 0);
    EXPECT_EQ(language, GetLanguageForName(CString("fr")));
    EXPECT_NE(language, 0);
    EXPECT_EQ(GetKeyboardLanguage(nullptr), -50);
}

// The character a key message gives follows the layout the key codes follow.
TEST_F(KeyboardLayout, ToAsciiTypesWhatTheCurrentLayoutPutsOnTheKey)
{
    const KeyboardLayoutTable french = FrenchLayout();
    SetKeyboardLayoutTable(&french);
    const struct {
        UINT vk;
        BYTE stateKey; // 0: no modifier
        int result;
        WORD ch;
    } cases[] = {
        {0x41, 0, 1, 'q'},       // the A key types q here
        {0x41, 0x10, 1, 'Q'},
        {0x41, 0x14, 1, 'Q'},    // caps lock
        {0x51, 0, 1, 'a'},
        {0x4D, 0, 1, ','},       // the M key types a comma here
        {0x4D, 0xA0, 1, '?'},
        {0x32, 0, 1, 0xFFE9},    // é, a signed byte widened
        {0x32, 0xA1, 1, '2'},
        {0x61, 0, 1, '1'},       // the keypad keeps its digits
        {0x0D, 0, 1, 13},
        {0x70, 0, 0, 0},
    };
    for (const auto& c : cases) {
        BYTE state[256] = {};
        if (c.stateKey)
            state[c.stateKey] = 0x80;
        WORD ch = 0x5555;
        EXPECT_EQ(ToAscii(c.vk, 0, state, &ch, 0), c.result) << c.vk;
        EXPECT_EQ(ch, c.ch) << c.vk;
    }
}

TEST_F(KeyboardLayout, TheSystemLayoutIsSDLsKeymap)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SetKeyboardLayoutTable(nullptr);
    UInt8 c = 0;
    ASSERT_EQ(GetCharForKeyCode(0x00, false, &c), 0);
    EXPECT_EQ(c, 'a');
    ASSERT_EQ(GetCharForKeyCode(0x12, true, &c), 0);
    EXPECT_EQ(c, '!');
    EXPECT_EQ(GetKeyCodeForChar('A'), 0x00);
    EXPECT_EQ(GetKeyCodeForChar(' '), 0x31);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(KeyboardLayout, KeyNamesFromTheBundleThenFromTheLayout)
{
    ry::test::TempDir temp;
    const std::filesystem::path resources = temp.path() / "Game.app" / "Contents" / "Resources" / "en.lproj";
    std::filesystem::create_directories(resources);
    std::ofstream(temp.path() / "Game.app" / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleDevelopmentRegion</key>"
           "<string>en</string></dict></plist>";
    // Key 0 (types "q" here) has an empty text, 49 a long one, 12 one character.
    std::ofstream(resources / "KeyNames.strings") << "\"0\" = \"\";\n\"49\" = \"SPACE\";\n\"12\" = \"x\";\n"
                                                     "\"19\" = \"\";\n\"36\" = \"\";\n\"200\" = \"\";\n";
    host::fs::SetProcessBundlePath((temp.path() / "Game.app").string());
    host::cf::SetPreferredLanguages({"en"});
    host::cf::FlushLocalizedStrings();
    const KeyboardLayoutTable french = FrenchLayout();
    SetKeyboardLayoutTable(&french);
    struct Case {
        UInt32 key;
        const char* name;
    } cases[] = {
        {0x00, "Q"},       // the character, upper-cased
        {49, "SPACE"},     // the table's text
        {12, "A"},         // one character is not a name
        {0x13, "\xC3\x89"}, // é upper-cased
        {36, "UNKNOWN"},   // Return types a control character
        {200, "UNKNOWN"},  // beyond the layout
        {0x01, "UNKNOWN"}, // no entry: the default text
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetKeyName(c.key).GetUTF8(), c.name) << c.key;
}

} // namespace
