/*
 * Checks the door and variant keywords against a door table loaded from a text file that the
 * fixture writes. SetUp builds ten door types in a known order, so a name's place in that list is
 * the bit the tests expect. One test calls the handlers directly on a single line, the other runs
 * the keyword table over several lines.
 */
#include "game/chartypes/CharTextSecurity.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSecurity.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The game's security-door types, read as the start-up reads them from a
// real file: a type's index is its bit.
class CharTextSecurityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals that the set-up and the tests write are handed over before the first change
        // to them.
        keep(securityDoorTypes);
        keep(redbrickTypeIndex);
        keep(gTakeOverClassIndex);
        std::string types;
        // The order fixes the bits: Any is 0, HouseB 4, Snake 8 and Key 9.
        for (const char* name : {"Any", "Boy", "Girl", "HouseA", "HouseB", "HouseC", "HouseD", "Power", "Snake", "Key"})
            types += std::string("securitydoortype_start\nname ") + name + "\nsecuritydoortype_end\n";
        root.Write("Stuff\\SecurityDoorTypes.txt", types);
        uint8_t* cursor = doorRegion.data();
        uint8_t* end = doorRegion.data() + doorRegion.size();
        SecurityDoorSys_Init("SecurityDoorTypes.txt", &cursor, &end);
        ASSERT_EQ(SecurityDoorType_FindByName("Key"), 9);
    }

    // Runs a keyword handler over one line of character text.
    void Keyword(void (*handler)(RyParser*, CharacterParams*), const char* line, CharacterParams* p)
    {
        // The handler reads the word after the current one, so the line starts with a dummy word
        // for the parser to stand on. An empty line argument leaves only that word, which is the
        // missing-word case.
        std::string text = std::string("kw ") + line + "\n";
        RyParser* parser = RyParOpenMem("t", text.data(), static_cast<uint32_t>(text.size()));
        ASSERT_NE(parser, nullptr);
        ASSERT_TRUE(RyParNextLine(parser));
        ASSERT_TRUE(RyParNextWord(parser));
        handler(parser, p);
        RyParClose(parser);
    }

    ry::test::KeptGlobals keep;
    ry::test::FileLayerRoot root;
    std::vector<uint8_t> doorRegion = std::vector<uint8_t>(16 * 1024);
};

TEST_F(CharTextSecurityTest, KeywordsSetDoorBits)
{
    CharacterParams p;
    Keyword(&CharText_SecurityAccess, "off", &p);
    EXPECT_EQ(p.securityAccess, 0xFFFF);
    p = CharacterParams{};
    Keyword(&CharText_SecurityAccess, "Snake", &p);
    Keyword(&CharText_SecurityAccess, "Nowhere", &p); // unknown: bit 0
    // Snake gives 0x100 and the unknown name 0x1; the second call adds to the first one's mask,
    // which makes 0x101.
    EXPECT_EQ(p.securityAccess, (1u << 8) | 1u);
    Keyword(&CharText_SecurityType, "Key", &p);
    Keyword(&CharText_SecurityType, "", &p); // no word: unchanged
    EXPECT_EQ(p.securityType, 1u << 9);
    Keyword(&CharText_Variant, "", &p);
    // Without a word the field keeps 255, the value a new CharacterParams has.
    EXPECT_EQ(p.variant, 255);
    // A hook that knows a single class, pirate, as number 4.
    gTakeOverClassIndex = [](const char* n) -> int32_t { return std::strcmp(n, "pirate") ? -1 : 4; };
    Keyword(&CharText_Variant, "pirate", &p);
    EXPECT_EQ(p.variant, 4);
    Keyword(&CharText_Variant, "off", &p);
    EXPECT_EQ(p.variant, 255);
    p.customisable = 1;
    Keyword(&CharText_Variant, "pirate", &p);
    // The same word gave 4 before; with customisable set the hook's answer no longer counts.
    EXPECT_EQ(p.variant, 0);
    gTakeOverClassIndex = nullptr;
}

TEST_F(CharTextSecurityTest, KeywordTableReadsATypeText)
{
    // The keyword in capitals and the trailing comment must not matter, speed is not in the table,
    // and the last security_access has no word, so HouseB's bit has to survive it.
    std::string text = "SECURITY_GUARD Key\nsecurity_access HouseB ; comment\nspeed 5\nsecurity_access\n";
    RyParser* parser = RyParOpenMem("t", text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_NE(parser, nullptr);
    CharacterParams p;
    RyParPushCommandsEx(parser, kCharTextSecurityKeywords);
    while (RyParNextLine(parser)) {
        RyParNextWord(parser);
        RyParDoCommandEx(parser, &p);
    }
    RyParClose(parser);
    EXPECT_EQ(p.securityType, 1u << 9);
    EXPECT_EQ(p.securityAccess, 1u << 4);
}

} // namespace
