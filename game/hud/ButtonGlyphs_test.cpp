/*
 * Checks the tag lookup, the substitution of names and the language-dependent tables against exact
 * expected values. The fixture replaces the text lookup with one that spells out glyph and port,
 * empties both player slots and pads, and puts slots and ports back afterwards. The plain tests
 * save the globals they change and restore them at the end; their EXPECT checks let the run reach
 * that point after a mismatch.
 */
#include "game/hud/ButtonGlyphs.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/front-end/LangText.h"
#include "game/controls/GamePads.h"
#include "gameapi/framework/FrameworkText.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Button names as "<glyph>@<port>", standing in for the engine's key names.
const char* Names(int32_t slot, int32_t glyph)
{
    // One string per port, since a returned pointer must stay valid while the other port's name is
    // fetched for a two-player label.
    static std::string text[2];
    text[slot] = std::to_string(glyph) + "@" + std::to_string(slot);
    return text[slot].c_str();
}

struct ButtonGlyphTest : ::testing::Test {
    CharacterInstance p1_, p2_;
    // Member initialisers run before the constructor body, so these hold the slots and ports as
    // they were before the body clears them.
    CharacterInstance* saved_[2] = {PlayerSlots[0], PlayerSlots[1]};
    RyPadPort savedPorts_[2] = {RyPadPorts[0], RyPadPorts[1]};

    ButtonGlyphTest()
    {
        Text_SetLookup(Names);
        p1_.stateFlags |= kCharPlayerControlled;
        p2_.stateFlags |= kCharPlayerControlled;
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        RyPadPorts[0].active = RyPadPorts[1].active = 0;
    }
    ~ButtonGlyphTest() override
    {
        Text_SetLookup(nullptr);
        PlayerSlots[0] = saved_[0];
        PlayerSlots[1] = saved_[1];
        RyPadPorts[0] = savedPorts_[0];
        RyPadPorts[1] = savedPorts_[1];
    }
    // Joins the return code and the buffer, so one comparison also shows that a refused tag left
    // the buffer as it was.
    std::string Sub(const char* tag, int32_t who)
    {
        char out[64] = "untouched";
        const int32_t r = ButtonGlyph_Substitute(tag, out, sizeof out, who);
        return std::to_string(r) + ":" + out;
    }
};

TEST_F(ButtonGlyphTest, TagsMatchInAnyCaseAndOthersAreLeftAlone)
{
    struct Case {
        const char* tag;
        int32_t glyph;
    };
    // The entry "[togglerright]" has an extra r and expects -1: apart from case, the whole tag
    // must match.
    const Case cases[] = {{"[TAG]", 12},     {"[triangle]", 12}, {"[T]", 12},  {"[Action]", 15}, {"[SQUARE]", 15},
                          {"[s]", 15},       {"[SPECIAL]", 13},  {"[CIRCLE]", 13}, {"[O]", 13},  {"[JUMP]", 14},
                          {"[cross]", 14},   {"[X]", 14},        {"[TOGGLELEFT]", 16}, {"[togglerright]", -1},
                          {"[toggleright]", 18}, {"[START]", -1}, {"JUMP", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ButtonGlyph_ForTag(c.tag), c.glyph) << c.tag;
    EXPECT_EQ(ButtonGlyph_ForTag(nullptr), -1);
    PlayerSlots[0] = &p1_;
    EXPECT_EQ(Sub("[toggleright]", 2), "1:18@0");
    EXPECT_EQ(Sub("[START]", 2), "0:untouched");
}

TEST_F(ButtonGlyphTest, WhoPicksThePlayersShown)
{
    PlayerSlots[0] = &p1_;
    PlayerSlots[1] = &p2_;
    EXPECT_EQ(Sub("[X]", 2), "1:14@0 (1)/14@1 (2)");
    EXPECT_EQ(Sub("[X]", 1), "1:14@1");
    EXPECT_EQ(Sub("[X]", 0), "1:14@0");
    // A computer-driven second player is not shown.
    p2_.stateFlags &= ~kCharPlayerControlled;
    EXPECT_EQ(Sub("[X]", 2), "1:14@0");
    // Player 1 is still present, so the pad fallback is not tried; the filter then removes player
    // 1 and the label has no player left.
    EXPECT_EQ(Sub("[X]", 1), "1:???");
}

TEST_F(ButtonGlyphTest, WithoutPlayersThePortsPadsDecide)
{
    EXPECT_EQ(Sub("[X]", 2), "1:???");
    RyPadPorts[1].active = 1;
    RyPadPorts[1].pad = 1;
    EXPECT_EQ(Sub("[X]", 2), "1:14@1");
    RyPadPorts[0].active = 1;
    RyPadPorts[0].pad = 0;
    EXPECT_EQ(Sub("[X]", 2), "1:14@0"); // port 0 first, port 1 then not asked
}

TEST_F(ButtonGlyphTest, TheOutputIsCutToItsSize)
{
    PlayerSlots[0] = &p1_;
    PlayerSlots[1] = &p2_;
    char out[6];
    // Filling the buffer first means the string check proves the terminator was written: five
    // characters, then zero.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(ButtonGlyph_Substitute("[X]", out, sizeof out, 2), 1);
    EXPECT_STREQ(out, "14@0 ");
    EXPECT_EQ(ButtonGlyph_Substitute("[X]", out, 0, 2), 0);
}

TEST(PadActionMasks, DefaultsFollowTheLanguage)
{
    const auto saved = gPadMasks;
    const int32_t language = RyLangGetCurrent();
    // A marker in every word shows which words the call leaves alone.
    for (int w = 0; w < kPadMaskWords; ++w)
        gPadMasks[w] = 0xDEAD;
    RyLangSetCurrent(0);
    PadActionMasks_SetDefaults();
    EXPECT_EQ(gPadMasks[19], 0x20u); // Circle
    EXPECT_EQ(gPadMasks[20], 0x120u);
    const struct {
        int word;
        uint32_t mask;
    } words[] = {{2, 0x40}, {3, 0x80}, {4, 0x20}, {5, 0x10}, {12, 0x840}};
    for (const auto& w : words)
        EXPECT_EQ(gPadMasks[w.word], w.mask) << w.word;
    EXPECT_EQ(gPadMasks[1], 0xDEADu); // not one of the words it sets
    RyLangSetCurrent(3);
    PadActionMasks_SetDefaults();
    EXPECT_EQ(gPadMasks[19], 0x40u); // Cross
    RyLangSetCurrent(language);
    gPadMasks = saved;
}

TEST(TextFactors, LanguageFourGivesItsFactors)
{
    const float saved[2] = {gLanguageTextLayout[0], gLanguageTextLayout[1]};
    struct Case {
        uint32_t language;
        float first, second;
    };
    // Languages 0 and 8 expect the same pair. The first factor is read from element 1 and the
    // second from element 0.
    const Case cases[] = {{4, 0.575f, 0.13f}, {5, 0.5f, 0.115f}, {6, 0.61f, 0.14f}, {7, 0.76f, 0.17f},
                          {10, 0.67f, 0.15f}, {0, 0.79f, 0.175f}, {8, 0.79f, 0.175f}};
    for (const Case& c : cases) {
        TextFactors_ForLanguage(c.language);
        EXPECT_FLOAT_EQ(gLanguageTextLayout[1], c.first) << c.language;
        EXPECT_FLOAT_EQ(gLanguageTextLayout[0], c.second) << c.language;
    }
    gLanguageTextLayout[0] = saved[0];
    gLanguageTextLayout[1] = saved[1];
}

} // namespace
