// The spell wheel in play, in the sample level played again at the end: the
// walker's type takes its spells from the shop's rules, so the level start
// gives it the spells the level allows and builds its wheel; holding the
// pad's circle opens the wheel (the HUD draws its slot marks round the
// walker's icon), the stick pulled back picks the bottom sector, letting go
// closes the wheel on it and makes it the walker's spell, and a short press
// steps on to the next sector, as the play probe saw them.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// The bottom sector, where the stick pulled back points, and its spell; the
// sector after it and its spell.
constexpr int kBackSector = 4, kBackSpell = 28;
constexpr int kNextSector = 5, kNextSpell = 29;

// "group g current i open a slot s spell p action name"
struct Selection {
    int group = -9, current = -9, slot = -9, spell = -9;
    float open = -1.0f;
    std::string action;
};
bool ReadSelection(const std::string& text, Selection* s)
{
    const size_t at = text.find("group ");
    if (at == std::string::npos)
        return false;
    char action[64] = {};
    if (std::sscanf(text.c_str() + at, "group %d current %d open %f slot %d spell %d action %63s", &s->group,
                    &s->current, &s->open, &s->slot, &s->spell, action) != 6)
        return false;
    s->action = action;
    return true;
}

// "<colour> <count> [at x0 y0 to x1 y1]" for the eight slot colours, after the word given.
struct ColourPixels {
    int count = 0;
    unsigned box[4] = {};
};
std::map<std::string, ColourPixels> ReadColours(const std::string& text, const std::string& after)
{
    std::map<std::string, ColourPixels> out;
    const size_t from = text.find(after + " ");
    if (from == std::string::npos)
        return out;
    std::istringstream words(text.substr(from + after.size() + 1));
    std::string name;
    for (int i = 0; i < 8 && words >> name; ++i) {
        ColourPixels c;
        words >> c.count;
        if (c.count > 0) {
            std::string at, to;
            words >> at >> c.box[0] >> c.box[1] >> to >> c.box[2] >> c.box[3];
        }
        out[name] = c;
    }
    return out;
}

} // namespace

// The level start gave the walker the level's spells: every sector of its
// wheel holds one it may cast, so it has more than one kind to choose from.
TEST(SamplePlay, TheLevelStartFillsTheWalkersSpellWheelFromTheSpellsTheLevelAllows)
{
    const PlayRun& run = SamplePlayRun();
    const std::string level = run.Saw("wheel level");
    ASSERT_EQ(level.rfind("allowed ", 0), 0u) << level << "\n" << run.output;
    int usable = 0;
    for (int i = 0; i < 8; ++i) {
        int slot = -1, spell = -1, state = -1;
        const std::string key = " " + std::to_string(i) + ":";
        const size_t at = level.find(key);
        ASSERT_NE(at, std::string::npos) << level;
        ASSERT_EQ(std::sscanf(level.c_str() + at, " %d:%d/%d", &slot, &spell, &state), 3) << level;
        EXPECT_EQ(slot, i) << level;
        if (state == 1 || state == 2) {
            ++usable;
            EXPECT_GE(spell, 0) << "sector " << i << ": " << level;
        }
    }
    EXPECT_GE(usable, 2) << level;
    EXPECT_NE(level.find("several 1"), std::string::npos) << level;
    Selection s;
    ASSERT_TRUE(ReadSelection(level, &s)) << level;
    EXPECT_EQ(s.action, "none");
    EXPECT_EQ(s.open, 0.0f);
    EXPECT_GE(s.group, 0) << "a usable sector is selected from the start";
}

// Held past the short press, the choose button puts the walker into the
// Choose action and the wheel opens; the stick pulled back picks the bottom
// sector and its spell.
TEST(SamplePlay, HoldingTheChooseButtonOpensTheSpellWheelAndTheStickPicksASector)
{
    const PlayRun& run = SamplePlayRun();
    const std::string opened = run.Saw("wheel opened");
    unsigned frames = 0;
    ASSERT_EQ(std::sscanf(opened.c_str(), "after %u frames", &frames), 1) << opened << "\n" << run.output;
    EXPECT_GE(frames, 15u) << "not before the button is held a quarter of a second";
    EXPECT_LE(frames, 60u);
    Selection s;
    ASSERT_TRUE(ReadSelection(opened, &s)) << opened;
    EXPECT_EQ(s.action, "Choose");
    EXPECT_GT(s.open, 0.2f);

    const std::string picked = run.Saw("wheel picked");
    ASSERT_TRUE(ReadSelection(picked, &s)) << picked;
    EXPECT_EQ(s.group, kBackSector);
    EXPECT_EQ(s.current, kBackSpell) << "the sector's spell is the current entry";
    EXPECT_EQ(s.action, "Choose") << "the wheel stays open while the button is held";
}

// The open wheel on screen: its slot marks, in their colours, round the
// walker's icon in the upper left of the picture, none of them there while it
// was shut.
TEST(SamplePlay, TheOpenSpellWheelIsDrawnRoundThePlayersIcon)
{
    const PlayRun& run = SamplePlayRun();
    const std::string text = run.Saw("wheel colours");
    ASSERT_NE(text.find("still open"), std::string::npos) << text << "\n" << run.output;
    const std::map<std::string, ColourPixels> closed = ReadColours(text, "closed");
    const std::map<std::string, ColourPixels> open = ReadColours(text, "open");
    ASSERT_EQ(open.size(), 8u) << text;
    unsigned width = 0, height = 0;
    const std::string hud = run.Saw("wheel hud");
    const size_t of = hud.rfind(" of ");
    ASSERT_NE(of, std::string::npos) << hud;
    ASSERT_EQ(std::sscanf(hud.c_str() + of, " of %u %u", &width, &height), 2) << hud;
    // Colours the sample level itself does not show about the icon (a stray
    // edge pixel of the scene may take one of them further down).
    for (const char* colour : {"magenta", "blue", "yellow", "orange"}) {
        SCOPED_TRACE(colour);
        const ColourPixels& shut = closed.at(colour);
        if (shut.count > 0)
            EXPECT_TRUE(shut.box[0] >= width / 2 || shut.box[1] >= height / 2) << text;
        const ColourPixels& c = open.at(colour);
        EXPECT_GT(c.count, 4) << text;
        if (c.count > 0) {
            EXPECT_LT(c.box[2], width / 2) << text;
            EXPECT_LT(c.box[3], height / 2) << text;
            EXPECT_LT(c.box[2] - c.box[0], width / 20) << "one small mark: " << text;
        }
    }
}

// Let go, the wheel closes and the Choose action ends on the picked sector:
// it becomes the walker's spell slot and its spell the walker's spell. A
// short press then steps on to the next sector and its spell.
TEST(SamplePlay, LettingGoOfTheSpellWheelMakesThePickedSpellTheCharactersAndAShortPressStepsOn)
{
    const PlayRun& run = SamplePlayRun();
    const std::string chose = run.Saw("wheel chose");
    Selection s;
    ASSERT_TRUE(ReadSelection(chose, &s)) << chose << "\n" << run.output;
    EXPECT_EQ(s.action, "none");
    EXPECT_EQ(s.open, 0.0f);
    EXPECT_EQ(s.group, kBackSector);
    EXPECT_EQ(s.slot, kBackSector);
    EXPECT_EQ(s.spell, kBackSpell);

    const std::string tapped = run.Saw("wheel tapped");
    ASSERT_TRUE(ReadSelection(tapped, &s)) << tapped;
    EXPECT_EQ(s.group, kNextSector);
    EXPECT_EQ(s.slot, kNextSector);
    EXPECT_EQ(s.spell, kNextSpell);
    EXPECT_EQ(s.open, 0.0f) << "a short press does not open the wheel";
}
