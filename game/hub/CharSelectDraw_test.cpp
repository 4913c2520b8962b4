#include "game/hub/CharSelectDraw.h"

#include "game/chartypes/CharLoading.h"
#include "game/hub/CharSelect.h"
#include "game/hub/CollectionGrid.h"
#include "game/hud/GameTimers.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/hud/PanelPrintsTestSupport_test.h"
#include "game/characters/CharacterPool.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/hud/KuboapiText.h"
#include "game/hub/HubHud.h"
#include "game/hub/HubPanels.h"
#include "game/hud/Panel.h"
#include "game/levels/AreaTable.h"
#include "game/chartypes/CharCollection.h"
#include "game/app/GameIdentity.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/MenuText.h"

#include "game/chartypes/CollectedTypesTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using DrawnIcon = hubtest::DrawnIcons::Icon;
// The collection grid as the real grid draw leaves it: its centre and cell
// size from the layout it keeps, its fade from the size of an unmarked cell's
// icon, and the cells it highlights (their icons pulse).
struct DrawnGrid {
    float x, y, scale, alpha;
    std::vector<int16_t> marked;
};
struct Drawn {
    std::vector<DrawnGrid> grids;
    std::vector<float> panels; // the alphas the area panel's title prints with
    std::vector<std::string> names;
};
Drawn* gDrawn = nullptr;
constexpr const char* kAreaName = "Forest";

constexpr float kEps = 1e-4f;

class CharSelectDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLayout_ = gGridLayout;
        savedClock_ = gGameTimers.free.time;
        gGameTimers.free.time = 0.0f; // the grid's highlight pulse at its low point: 0.9
        savedFade_ = gScreenFadeTable;
        savedOptions_ = gSaveData.options;
        savedFramework_ = gGameFramework;
        // No save record (no widescreen), no framework clock (the pulse at its
        // middle: 0.9) and the level-change transition current, uncovered.
        gSaveData.options = nullptr;
        gGameFramework = nullptr;
        gScreenFadeTable = ScreenFadeTable{};
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_StartKind(6, 1, 0.0f);
        savedSettings_ = gCharSelectDrawSettings;
        savedId_ = GameId_Index;
        GameId_Index = 1;
        gDrawn = &drawn_;
        // The types carry no display names: the picks show the default name.
        savedDefaultName_ = gDefaultCharacterName;
        gDefaultCharacterName = "Wanda";
        // Every type the test shows is collected and free except 13; the
        // players' slots hold characters of types 40 and 41.
        slotCharacters_[0].typeId = 40, slotCharacters_[1].typeId = 41;
        savedSlots_[0] = PlayerSlots[0], savedSlots_[1] = PlayerSlots[1];
        PlayerSlots[0] = &slotCharacters_[0], PlayerSlots[1] = &slotCharacters_[1];
        ASSERT_TRUE(CharSelect_Available(12));
        ASSERT_FALSE(CharSelect_Available(13));
        gCharSelectDrawSettings = CharSelectDrawSettings{};
        gCharSelectZoom = CharSelectZoom{};

        // A five-cell grid on one row whose cells stand at x = 0.1 i.
        for (int16_t i = 0; i < 5; ++i) {
            records_[i].type = int16_t(10 + i);
            const float x = 0.1f * i, y = -0.5f;
            std::memcpy(records_[i].code + 8, &x, sizeof x);
            std::memcpy(records_[i].code + 12, &y, sizeof y);
        }
        grid_.records = records_;
        grid_.count = 5;
        grid_.columns = 19;
        gCharSelect = CharSelectState{};
        gCharSelect.grid = &grid_;
        for (int32_t p = 0; p < 2; ++p) {
            gCharSelect.players[p].present = true;
            gCharSelect.players[p].character = int16_t(10 + p);
            gCharSelect.players[p].cursor = p;
        }
    }
    void TearDown() override
    {
        gGridLayout = savedLayout_;
        gGameTimers.free.time = savedClock_;
        ScreenFade_ClearCurrent();
        gScreenFadeTable = savedFade_;
        gSaveData.options = savedOptions_;
        gGameFramework = savedFramework_;
        PlayerSlots[0] = savedSlots_[0], PlayerSlots[1] = savedSlots_[1];
        gCharSelectDrawSettings = savedSettings_;
        gCharSelectZoom = CharSelectZoom{};
        gCharSelect = CharSelectState{};
        GameId_Index = savedId_;
        gMenuText.hideText = 0;
        gDrawn = nullptr;
        gDefaultCharacterName = savedDefaultName_;
    }
    void Draw()
    {
        icons_.icons().clear();
        drawn_.grids.clear();
        drawn_.panels.clear();
        drawn_.names.clear();
        gGridLayout = GridLayout{}; // no cells: the grid was not drawn
        prints_.Clear();
        CharSelect_Draw();
        ReadGrid();
        ReadPrints();
    }
    // The area panel's title and the picks' names (scale 0.45), as the real printer drew them.
    void ReadPrints()
    {
        for (const hudtest::Printed& p : prints_.Boxes()) {
            if (p.text == kAreaName)
                drawn_.panels.push_back(float(p.a) / 128.0f);
            else if (std::fabs(hudtest::PanelPrints::PlaceBox(p, 0, 0.75f, 0).scale - 0.45f) < kEps)
                drawn_.names.push_back(p.text);
        }
    }
    // A cell's place, as the grid draw last wrote it into the record.
    float CellX(int32_t cell) const
    {
        float x;
        std::memcpy(&x, records_[cell].code + 8, sizeof x);
        return x;
    }
    float CellY(int32_t cell) const
    {
        float y;
        std::memcpy(&y, records_[cell].code + 12, sizeof y);
        return y;
    }
    // The grid's own icons are one per cell, in cell order, at the cells'
    // places; they are taken out of the icons so the rest read as the screen's.
    void ReadGrid()
    {
        if (gGridLayout.cellWidth == 0.0f)
            return;
        DrawnGrid g{gGridLayout.centreX, gGridLayout.centreY, gGridLayout.cellWidth / kGridCellWidth, 0.0f, {}};
        std::vector<DrawnIcon>& icons = icons_.icons();
        const size_t n = size_t(grid_.count);
        for (size_t at = 0; at + n <= icons.size(); ++at) {
            bool cells = true;
            for (size_t i = 0; i < n && cells; ++i)
                cells = icons[at + i].type == records_[i].type && icons[at + i].x == CellX(int32_t(i)) &&
                        icons[at + i].y == CellY(int32_t(i));
            if (!cells)
                continue;
            // Type 14 is free and never a player's pick here: its icon is the plain size times the fade.
            g.alpha = icons[at + 4].scale / (kGridIconSize * g.scale);
            for (size_t i = 0; i < n; ++i)
                if (std::fabs(icons[at + i].scale - 0.9f * kGridIconSize * g.scale * g.alpha) < kEps)
                    g.marked.push_back(records_[i].type);
            icons.erase(icons.begin() + long(at), icons.begin() + long(at + n));
            break;
        }
        drawn_.grids.push_back(g);
    }
    const DrawnIcon* IconOf(int32_t character, int32_t nth = 0) const
    {
        for (const DrawnIcon& i : icons_.icons())
            if (i.type == character && nth-- == 0)
                return &i;
        return nullptr;
    }

    Drawn drawn_;
    const char* savedDefaultName_ = nullptr;
    hudtest::PanelPrints prints_; // what the real printer drew
    chartypes::test::CollectedTypes collected_{10, 11, 12, 14, 40, 41};
    hubtest::DrawnIcons icons_{64}; // the icons, read back as the real icon draw gives them
    CharacterInstance slotCharacters_[2];
    CharacterInstance* savedSlots_[2] = {};
    CollectionRecord records_[5];
    CollectionView grid_;
    GridLayout savedLayout_;
    float savedClock_ = 0.0f;
    ScreenFadeTable savedFade_;
    uint8_t* savedOptions_ = nullptr;
    GameFramework* savedFramework_ = nullptr;
    CharSelectDrawSettings savedSettings_;
    int32_t savedId_ = 0;
};

TEST_F(CharSelectDrawTest, NothingIsDrawnForAnotherGameWithHiddenMenusOrUnderACover)
{
    gCharSelect.state = kSelectChoosing;
    Draw();
    EXPECT_FALSE(icons_.icons().empty());
    GameId_Index = 0;
    Draw();
    EXPECT_TRUE(icons_.icons().empty() && drawn_.grids.empty());
    GameId_Index = 1;
    gMenuText.hideText = 1;
    Draw();
    EXPECT_TRUE(icons_.icons().empty());
    gMenuText.hideText = 0;
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f); // a transition covers the screen
    Draw();
    EXPECT_TRUE(icons_.icons().empty());
}

TEST_F(CharSelectDrawTest, TheIntroSlidesTheGridUpUnderTheFadingAreaPanel)
{
    // The hub area the selection opens in: its summary panel prints its name first.
    struct OneArea {
        AreaRecord area;
        AreaRecord* const savedAreas = gAreas;
        const int32_t savedCount = gAreaCount;
        OneArea()
        {
            area.nameText = kAreaName;
            gAreas = &area;
            gAreaCount = 1;
        }
        ~OneArea() { gAreas = savedAreas, gAreaCount = savedCount; }
    } oneArea;
    gCharSelect.area = 0;
    gCharSelect.state = kSelectIntro;
    gCharSelect.delay = 1.0f;
    gCharSelect.players[1].present = false;
    struct Case {
        float timer, gridY;
        std::vector<float> panels;
    };
    const Case cases[] = {
        {0.0f, -1.5f, {1.0f}},
        {0.25f, -1.5f + std::sin(0.25f * 1.5707964f), {0.5f}},
        {0.5f, -1.5f + std::sin(0.5f * 1.5707964f), {}},
        {1.0f, -0.5f, {}},
    };
    for (const Case& c : cases) {
        gCharSelect.timer = c.timer;
        Draw();
        ASSERT_EQ(drawn_.grids.size(), 1u);
        EXPECT_NEAR(drawn_.grids[0].y, c.gridY, kEps) << c.timer;
        EXPECT_TRUE(drawn_.grids[0].marked.empty());
        ASSERT_EQ(drawn_.panels.size(), c.panels.size()) << c.timer;
        for (size_t i = 0; i < c.panels.size(); ++i)
            EXPECT_NEAR(drawn_.panels[i], c.panels[i], kEps);
        // The corner icons show the slots' characters, half alpha for the absent player.
        const DrawnIcon* one = IconOf(40);
        const DrawnIcon* two = IconOf(41);
        ASSERT_TRUE(one && two);
        EXPECT_FLOAT_EQ(one->x, -0.775f);
        EXPECT_FLOAT_EQ(two->x, 0.775f);
        EXPECT_FLOAT_EQ(one->alpha, 1.0f);
        EXPECT_FLOAT_EQ(two->alpha, 0.5f);
    }
}

TEST_F(CharSelectDrawTest, APickFliesTheIconFromTheCentreToTheCornerWithinTheCooldown)
{
    gCharSelect.state = kSelectChoosing;
    CharSelectPlayer& p = gCharSelect.players[0];
    p.pick = kPickPicked;
    struct Case {
        float cooldown, x, y, scale;
        float cornerAlpha;
    };
    const float mid = 0.5f; // e at half the cooldown
    const Case cases[] = {
        {0.75f, -0.4f, 0.4f, 0.275f, 1.0f},
        {0.375f, -0.4f + (-0.775f + 0.4f) * mid, 0.4f + 0.345f * mid, 0.275f + (0.16f - 0.275f) * mid, 0.5f},
    };
    for (const Case& c : cases) {
        p.cooldown = c.cooldown;
        Draw();
        const DrawnIcon* flying = IconOf(10, 0);
        ASSERT_TRUE(flying) << c.cooldown;
        // The first icon of character 10 is the flying one; the corner shows the slot's until the pick lands.
        EXPECT_NEAR(flying->x, c.x, kEps) << c.cooldown;
        EXPECT_NEAR(flying->y, c.y, kEps) << c.cooldown;
        EXPECT_NEAR(flying->scale, c.scale, kEps) << c.cooldown;
        EXPECT_FLOAT_EQ(flying->alpha, 1.0f) << "full alpha during the cooldown";
        const DrawnIcon* corner = IconOf(40);
        ASSERT_TRUE(corner);
        EXPECT_NEAR(corner->alpha, c.cornerAlpha, kEps);
        EXPECT_EQ(drawn_.names.size(), 2u) << "both names while the flight has not ended";
    }
    // Landed: the corner shows the pick, the flying icon and its name are gone.
    p.cooldown = 0.0f;
    Draw();
    ASSERT_TRUE(IconOf(10));
    EXPECT_FLOAT_EQ(IconOf(10)->x, -0.775f);
    EXPECT_FLOAT_EQ(IconOf(10)->scale, 0.16f);
    EXPECT_EQ(drawn_.names.size(), 1u);

    // With the other player absent the centre place is in the middle; an unavailable
    // character shows no name and marks the map's locked flag.
    gCharSelect.players[1].present = false;
    p.pick = kPickChoosing;
    p.highlight = 0.5f;
    p.character = 13;
    gHubLockedCharacterShown = 0;
    Draw();
    const DrawnIcon* alone = IconOf(13);
    ASSERT_TRUE(alone);
    EXPECT_FLOAT_EQ(alone->x, 0.0f);
    EXPECT_FLOAT_EQ(alone->alpha, 0.5f) << "the highlight fade while choosing";
    EXPECT_TRUE(drawn_.names.empty());
    EXPECT_EQ(gHubLockedCharacterShown, 1);
    gHubLockedCharacterShown = 0;
}

TEST_F(CharSelectDrawTest, CursorsDrawSecondPlayerFirstAndShrinkAwayDuringAPick)
{
    CharSelect_DrawCursors(&grid_, 1.0f, 1.0f);
    ASSERT_EQ(icons_.icons().size(), 2u);
    EXPECT_EQ(icons_.icons()[0].type, 11) << "player 2's cursor first";
    EXPECT_FLOAT_EQ(icons_.icons()[0].x, 0.1f);
    EXPECT_NEAR(icons_.icons()[1].scale, 0.16f * 1.25f, kEps);
    EXPECT_NEAR(icons_.icons()[1].alpha, 0.9f, kEps) << "the pulse";

    drawn_ = Drawn{};
    icons_.icons().clear();
    gCharSelect.players[0].pick = kPickPicked;
    gCharSelect.players[0].cooldown = 0.375f;
    gCharSelect.players[1].present = false;
    gCharSelect.players[1].cursor = 3;
    CharSelect_DrawCursors(&grid_, 1.0f, 0.5f);
    ASSERT_EQ(icons_.icons().size(), 2u);
    EXPECT_EQ(icons_.icons()[0].type, 13) << "an absent player's cursor shows the character under it";
    EXPECT_NEAR(icons_.icons()[0].scale, 0.16f * 0.5f, kEps);
    EXPECT_NEAR(icons_.icons()[1].scale, 0.16f * 1.25f * 0.5f * 0.5f, kEps) << "half shrunk";

    drawn_ = Drawn{};
    icons_.icons().clear();
    CharSelect_DrawCursors(&grid_, 0.0f, 1.0f);
    CharSelect_DrawCursors(&grid_, 1.0f, -0.1f);
    EXPECT_TRUE(icons_.icons().empty());
}

TEST_F(CharSelectDrawTest, PromptsFollowEachPlayersPickState)
{
    const int32_t kSelect = CharSelect_TextId("SELECT"), kSelecting = CharSelect_TextId("SELECTING");
    const int32_t kYes = CharSelect_TextId("YES"), kNo = CharSelect_TextId("NO"), kCancel = CharSelect_TextId("CANCEL");
    EXPECT_EQ(kSelect, 26);
    EXPECT_EQ(kYes, 10);
    EXPECT_EQ(CharSelect_TextId("NO_SUCH_KEY"), 0) << "a key without an id shows no prompt";
    struct Case {
        int32_t pick, otherPick;
        bool otherPresent;
        float cooldown;
        int32_t first, third, fifth;
        const char* what;
    };
    const Case cases[] = {
        {kPickChoosing, kPickChoosing, true, 0.0f, kSelect, CharSelect_TextId("EXIT"), kSelecting, "choosing"},
        {kPickPicked, kPickChoosing, true, 0.0f, kYes, kNo, CharSelect_TextId("SELECTED"), "picked"},
        {kPickReady, kPickChoosing, true, 0.0f, -1, kCancel, CharSelect_TextId("CONFIRMED"), "ready, other behind"},
        {kPickReady, kPickReady, true, 0.0f, -1, -1, -1, "both ready"},
        {kPickReady, kPickChoosing, false, 0.0f, -1, -1, -1, "ready alone"},
        {kPickPicked, kPickChoosing, true, 0.3f, -1, -1, -1, "in the cooldown"},
    };
    for (const Case& c : cases) {
        gCharSelect.players[0].pick = c.pick;
        gCharSelect.players[0].cooldown = c.cooldown;
        gCharSelect.players[1].pick = c.otherPick;
        gCharSelect.players[1].present = c.otherPresent;
        int32_t ids[3];
        CharSelect_Prompts(0, ids);
        EXPECT_EQ(ids[0], c.first) << c.what;
        EXPECT_EQ(ids[1], c.third) << c.what;
        EXPECT_EQ(ids[2], c.fifth) << c.what;
    }

    // While choosing, the draw prints each present player's prompts in the panel's prompt column on
    // that player's side (the first player's on the left), read back from the real printer.
    game::test::PrintedText printed;
    const char* texts[32] = {};
    texts[kSelect] = "Select", texts[kSelecting] = "Selecting", texts[kYes] = "Yes", texts[kNo] = "No";
    const char** const savedTexts = gKuboapiText.table;
    const int32_t savedCount = gKuboapiText.count;
    gKuboapiText.table = texts, gKuboapiText.count = 32;
    gCharSelect.state = kSelectChoosing;
    gCharSelect.players[0] = CharSelectPlayer{};
    gCharSelect.players[0].present = true;
    gCharSelect.players[0].pick = kPickChoosing;
    gCharSelect.players[1] = CharSelectPlayer{};
    gCharSelect.players[1].present = true;
    gCharSelect.players[1].pick = kPickPicked;
    Draw();
    std::vector<std::string> left, right;
    for (const game::test::PrintedText::Run& r : printed.runs()) {
        if (r.text.empty() || !std::isalpha(static_cast<unsigned char>(r.text[0])))
            continue; // a button glyph
        std::string word = r.text;
        while (!word.empty() && word.back() == ' ')
            word.pop_back();
        (r.x < 0.0f ? left : right).push_back(word);
    }
    // "EXIT" and "SELECTED" have no text id: their lines are not drawn.
    EXPECT_EQ(left, (std::vector<std::string>{"Select", "Selecting"}));
    EXPECT_EQ(right, (std::vector<std::string>{"Yes", "No"}));
    // An absent player shows none.
    printed.runs().clear();
    gCharSelect.players[1].present = false;
    Draw();
    for (const game::test::PrintedText::Run& r : printed.runs())
        EXPECT_LT(r.x, 0.0f) << r.text;
    gKuboapiText.table = savedTexts, gKuboapiText.count = savedCount;
}

TEST_F(CharSelectDrawTest, ClosingFadesTheGridWithThePicksMarked)
{
    gCharSelect.state = kSelectClosing;
    gCharSelect.delay = 0.6f;
    gCharSelect.companions[0] = 12;
    gCharSelect.companions[1] = -1;
    gCharSelect.companionCount = 1;
    gCharSelect.timer = 0.25f;
    Draw();
    ASSERT_EQ(drawn_.grids.size(), 1u);
    EXPECT_NEAR(drawn_.grids[0].alpha, 0.5f, kEps);
    // The companions are handed over after the picks, so the grid highlights only the players' own.
    EXPECT_EQ(drawn_.grids[0].marked, (std::vector<int16_t>{10, 11}));
    EXPECT_NEAR(IconOf(40)->alpha, 0.5f, kEps) << "the corner icons fade with it";
    gCharSelect.timer = 0.5f;
    Draw();
    EXPECT_FLOAT_EQ(drawn_.grids[0].alpha, 0.0f);
    EXPECT_EQ(IconOf(40), nullptr);
}

TEST_F(CharSelectDrawTest, TheLineUpFliesInToItsPlacesAndSlidesOffAtTheStart)
{
    gCharSelect.state = kSelectLineUp;
    gCharSelect.delay = 1.0f;
    gCharSelect.companions[0] = 12;
    gCharSelect.companions[1] = 13; // unavailable: not in the line-up
    gCharSelect.companions[2] = 14;
    gCharSelect.companionCount = 3;
    const float size = 0.35f, spacing = size / 0.16f * 0.15f, raise = size / 0.16f * -0.2f * 0.5f * 0.875f;

    gCharSelect.timer = 0.0f;
    Draw();
    ASSERT_EQ(drawn_.grids.size(), 1u);
    EXPECT_EQ(drawn_.grids[0].marked, (std::vector<int16_t>{10, 11}));
    ASSERT_TRUE(IconOf(10) && IconOf(12) && IconOf(14));
    EXPECT_FLOAT_EQ(IconOf(10)->x, -0.775f) << "a player's icon starts in its corner";
    EXPECT_FLOAT_EQ(IconOf(12)->x, CellX(2)) << "a companion starts on its grid cell, where the grid just drew it";
    EXPECT_FLOAT_EQ(IconOf(12)->y, CellY(2));
    EXPECT_EQ(IconOf(13), nullptr);

    gCharSelect.timer = 1.0f;
    Draw();
    EXPECT_TRUE(drawn_.grids.empty()) << "the grid has faded out";
    const int16_t order[4] = {10, 11, 12, 14};
    for (int32_t k = 0; k < 4; ++k) {
        const DrawnIcon* icon = IconOf(order[k]);
        ASSERT_TRUE(icon);
        const float x = float(2 * k - 3) * spacing / 4.0f;
        EXPECT_NEAR(icon->x, x, kEps) << k;
        EXPECT_NEAR(icon->y, k % 2 == 0 ? -raise : raise, kEps) << k;
        EXPECT_NEAR(icon->scale, size, kEps);
    }

    gCharSelect.state = kSelectStarting;
    gCharSelect.delay = 1.5f;
    gCharSelect.timer = 1.5f;
    Draw();
    EXPECT_NEAR(IconOf(10)->x, -3.0f * spacing / 4.0f + 2.0f, kEps) << "slid off by 2";
}

TEST_F(CharSelectDrawTest, WithTheZoomOnTheFirstDrawTakesPanAndZoomAtOnce)
{
    gCharSelectDrawSettings.gridZoom = true;
    grid_.callerWords[0] = 1; // pan weight
    grid_.callerWords[1] = 1; // zoom weight
    gCharSelect.state = kSelectChoosing;
    gCharSelect.players[0].cursor = 0;
    gCharSelect.players[1].cursor = 4;
    Draw();
    EXPECT_NEAR(gCharSelectZoom.pan, 0.0f, kEps);
    EXPECT_NEAR(gCharSelectZoom.zoom, 1.0f - 0.575f * 4.0f / 5.0f, kEps);
    gCharSelectZoom.fresh = true;
    gCharSelect.players[1].cursor = 1;
    Draw();
    EXPECT_NEAR(gCharSelectZoom.pan, -1.085f * (0.5f - 2.0f) / 2.0f, kEps);
    EXPECT_NEAR(gCharSelectZoom.zoom, 1.0f - 0.575f / 5.0f, kEps);
    EXPECT_NEAR(drawn_.grids[0].x, gCharSelectZoom.pan, kEps);
}

} // namespace
