/*
 * Runs ExtrasCode_Check against a fixture that points the global code, shop and text state at its
 * own arrays, so that accepted codes can be seen as bits in used_ and bought_ and as message text.
 * The cases cover one-time character codes, spell codes held back until the lesson is bought, the
 * wheel rebuild and codes of the wrong length. A last test, outside the fixture, checks the range
 * of shop entries.
 */
#include "game/shop/EnteredCodes.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/ShopSpellPlayerTestSupport_test.h"
#include "game/front-end/SpellWheel.h"
#include "game/shop/ShopRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class EnteredCodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are copied before being reset; TearDown puts them back, so none of them
        // keeps a pointer into a destroyed fixture.
        savedCodes_ = gEnteredCodes;
        savedShop_ = gShopRules;
        gEnteredCodes = EnteredCodeState{};
        gShopRules = ShopRules{};
        gEnteredCodes.characterCodes = kCharacterCodes;
        gEnteredCodes.characterCodeCount = kActiveCharacterCodes;
        gEnteredCodes.usedCodeBits = used_;
        gShopRules.boughtSpells = bought_;
        // The game's text table reads "text<id>".
        savedTable_ = gKuboapiText.table;
        savedCount_ = gKuboapiText.count;
        // The table keeps raw pointers into names_, so those strings must stay unchanged while it
        // is in use.
        for (int32_t i = 0; i < kTexts; ++i)
            names_[i] = "text" + std::to_string(i), texts_[i] = names_[i].c_str();
        gKuboapiText.table = texts_;
        gKuboapiText.count = kTexts;
        // Spell code rows: entry 5 (bit 5) and entry 6 (bit 6), the second with the first's code too.
        gEnteredCodes.spellCodes[0] = {5, 5, "SPELL5", 300};
        gEnteredCodes.spellCodes[1] = {6, 6, "SPELL6", 301};
        // Shares row 0's text under bit 7, so SPELL5 can be accepted twice: first for bit 5, then
        // for bit 7.
        gEnteredCodes.spellCodes[2] = {7, 7, "SPELL5", 302};
    }
    void TearDown() override
    {
        gKuboapiText.table = savedTable_;
        gKuboapiText.count = savedCount_;
        gEnteredCodes = savedCodes_;
        gShopRules = savedShop_;
    }
    static constexpr int32_t kTexts = 310;
    std::string names_[kTexts];
    const char* texts_[kTexts] = {};
    const char** savedTable_ = nullptr;
    int32_t savedCount_ = 0;
    uint8_t used_[4] = {};
    uint8_t bought_[8] = {};
    EnteredCodeState savedCodes_;
    ShopRules savedShop_;
};

TEST_F(EnteredCodes, CharacterCodeOnceThenSpellCodes)
{
    const char* message = nullptr;
    std::string lower = kCharacterCodes[3];
    for (char& ch : lower)
        ch = static_cast<char>(tolower(ch));
    EXPECT_EQ(ExtrasCode_Check(lower.c_str(), &message), 1);
    EXPECT_STREQ(message, "text215");
    EXPECT_EQ(used_[0], 1u << 3);
    message = nullptr;
    EXPECT_EQ(ExtrasCode_Check(kCharacterCodes[3], &message), 0); // used: falls through, no spell code
    EXPECT_EQ(message, nullptr);
    // A character code past the active count is not accepted.
    gEnteredCodes.characterCodeCount = 2;
    // The search stops after codes 0 and 1, although code 5 is still unused.
    EXPECT_EQ(ExtrasCode_Check(kCharacterCodes[5], &message), 0);
}

TEST_F(EnteredCodes, SpellCodesWaitForTheLevitationLesson)
{
    const char* message = nullptr;
    EXPECT_EQ(ExtrasCode_Check("spell6", &message), 2);
    EXPECT_STREQ(message, "text218");
    // A result of 2 leaves the mask untouched, so the code can be entered again after the lesson.
    EXPECT_EQ(BoughtSpells_Get(), 0u);

    BoughtSpells_Set(uint64_t{1} << 23);
    EXPECT_EQ(ExtrasCode_Check("Spell5", &message), 1);
    EXPECT_STREQ(message, "text300");
    EXPECT_EQ(BoughtSpells_Get(), (uint64_t{1} << 23) | (uint64_t{1} << 5));
    EXPECT_EQ(bought_[0], 1u << 5); // little-endian in the save record
    // Bit 23 is bit 7 of byte 2, as 23 = 2 * 8 + 7.
    EXPECT_EQ(bought_[2], 0x80u);
    // Entry 5 is bought now: its code matches the next row with the same text.
    EXPECT_EQ(ExtrasCode_Check("SPELL5", &message), 1);
    EXPECT_STREQ(message, "text302");
    // Rows 0 and 2 are both bought now, so no row is left to match.
    EXPECT_EQ(ExtrasCode_Check("SPELL5", &message), 0);
}

// A spell learnt by its code reaches the shop's spell users and the player's wheel at once.
TEST_F(EnteredCodes, ALearntSpellCodeRebuildsThePlayersWheel)
{
    game::test::ShopSpellPlayer one(1u << 23);
    SpellWheel_Rebuild(nullptr);
    // An empty slot here proves that the icon found later comes from the code.
    ASSERT_EQ(gSpellSelector->wheels[0][0].state, kWheelEmpty);

    BoughtSpells_Set(uint64_t{1} << 23);
    const char* message = nullptr;
    ASSERT_EQ(ExtrasCode_Check("SPELL5", &message), 1);
    EXPECT_EQ(one.params.abilities[0] >> 5 & 1, 1u);
    EXPECT_EQ(gSpellSelector->wheels[0][0].icon, 5);
    EXPECT_EQ(gSpellSelector->wheels[0][0].state, kWheelNormal);
}

TEST_F(EnteredCodes, OtherLengthsMatchNothing)
{
    BoughtSpells_Set(uint64_t{1} << 23);
    const char* message = nullptr;
    for (const char* code : {"SPELL", "SPELL55", "", "QW7RT", "QW7RT2X"})
        EXPECT_EQ(ExtrasCode_Check(code, &message), 0) << code;
    EXPECT_EQ(ExtrasCode_Check(nullptr, &message), 0);
    EXPECT_EQ(used_[0], 0u);
}

TEST(ShopRulesTest, EntriesOutsideTheTableAreNotBought)
{
    ShopRules saved = gShopRules;
    // Each of the 64 bits is set, so the 0 for entry 44 comes from the range check and not from
    // the mask.
    uint8_t mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    gShopRules.boughtSpells = mask;
    EXPECT_EQ(SpellShop_IsBought(43), 1);
    EXPECT_EQ(SpellShop_IsBought(44), 0);
    EXPECT_EQ(SpellShop_IsBought(-1), 0);
    gShopRules.boughtSpells = nullptr;
    EXPECT_EQ(SpellShop_IsBought(3), 0);
    gShopRules = saved;
}

} // namespace
