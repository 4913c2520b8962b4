/*
 * Checks the HUD panel's free functions by calling them directly and reading back the text, icons
 * and things they draw. The PanelTest fixture swaps global state (layout, text table, pads, screen
 * fade, timers) for known values before a test and puts it back afterwards, so a test can write
 * those globals freely. Draws pile up in the recorders, so a test that draws several times clears
 * them in between. The PanelRealServices tests do without the fixture: they build a world with a
 * table of special handles and save and restore the globals themselves.
 */
#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/hud/Panel.h"
#include "game/hud/PanelPrintsTestSupport_test.h"

#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SpecialNames.h"
#include "game/transitions/ScreenFade.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// One heart draw reduced to what the tests compare; special is the index of the thing drawn.
struct Heart {
    int32_t special;
    float x, y, z, scale, alpha;
};

// A transition held at a level the test sets.
class HeldFade : public FadeBase {
public:
    int32_t GetType() const override { return 0; }
};

// A panel whose overrides do nothing, so whatever the recorders hold comes from the Panel_
// function a test calls. It adds no fields or constructor, which leaves the base class's start
// values visible.
class TestPanel : public Panel {
public:
    void ReadPlayerColours() override {}
    void DrawPrompt() override {}
    void PlayPanelSound(int32_t) override {}
    void Draw() override {}
    void UpdateElements(float) override {}
    void DrawPlayers() override {}
    int32_t IsBlocked(int32_t) override { return 0; }
    void DrawMultiplierText(int32_t, float) override {}
};

using hudtest::PanelPrints;
using hudtest::Printed;
using namespace GUITextAlign;

// Members are initialised before SetUp runs, so savedLayout holds the layout from before the test.
// The character lives on the heap and is rebuilt for each test, so hit points and flags do not
// carry over.
struct PanelTest : ::testing::Test {
    PanelPrints prints_; // what the real printer drew
    PanelLayout savedLayout = gPanelLayout;
    std::unique_ptr<CharacterInstance> character = std::make_unique<CharacterInstance>();
    TestPanel panel;
    HeldFade fade_;
    FadeBase* savedFade_ = nullptr;
    const char* texts_[12] = {};
    // The text table and its count belong together: they are saved, replaced and restored as a
    // pair, so the count always matches the array it describes.
    const char** savedText_ = nullptr;
    int32_t savedTextCount_ = 0;
    hubtest::DrawnIcons icons_{16}; // the icons, read back as the real icon draw gives them
    std::vector<hubtest::DrawnIcons::Icon>& Icons() { return icons_.icons(); }
    // The heart thing the layout names (7), loaded: the hearts are read back from the engine's draws.
    game::test::LoadedThings<2> things_{{7}};
    std::vector<Heart> Hearts() const
    {
        // Built afresh on each call from the draws recorded so far. Checks that index into
        // Hearts() rely on draw order, with filled hearts coming before empty ones.
        std::vector<Heart> out;
        for (const game::test::ThingDraw& d : things_.Draws())
            out.push_back({d.thing, d.x, d.y, d.z, d.scale, d.alpha});
        return out;
    }

    // Saves each global before overwriting it. The pads, the fade and the texts must all be in
    // place before a test draws, because the prompts depend on all three.
    void SetUp() override
    {
        GameTimers_Reset();
        std::copy(RyPadPorts, RyPadPorts + 2, savedPorts_);
        std::copy(RyPadRecords, RyPadRecords + 2, savedPads_);
        Pads(true);
        savedFade_ = gScreenFadeCurrent;
        // The global now points into this fixture, so TearDown has to put the old pointer back
        // before the fixture is destroyed. A test changes fade_.level to cover the screen.
        gScreenFadeCurrent = &fade_;
        savedText_ = gKuboapiText.table, savedTextCount_ = gKuboapiText.count;
        // Gives all twelve entries a real string first, so an index a test did not choose
        // specially, such as 11, prints "Other" and not a null pointer. Index 10 then becomes the
        // accept text.
        for (const char*& t : texts_)
            t = "Other";
        texts_[10] = "Accept";
        gKuboapiText.table = texts_, gKuboapiText.count = 12;
        // Starts from a default layout and then names thing 7 as the heart, the same number
        // things_ loads. If the two differed, no hearts would be recorded.
        gPanelLayout = PanelLayout{};
        gPanelLayout.heartSpecials[0] = 7;
        panel.scaleA[0] = panel.scaleA[1] = 1.0f;
    }
    // Sets the hit points, while the overload without arguments reads the drawn hearts back. The
    // casts follow the field types: the maximum is unsigned 8-bit and the current value signed
    // 8-bit, so test values must stay within 0 to 127.
    void Hearts(int32_t max, int32_t current)
    {
        character->maxHitPoints = uint8_t(max);
        character->hitPoints = int8_t(current);
    }
    void TearDown() override
    {
        std::copy(savedPorts_, savedPorts_ + 2, RyPadPorts);
        std::copy(savedPads_, savedPads_ + 2, RyPadRecords);
        gScreenFadeCurrent = savedFade_;
        gKuboapiText.table = savedText_, gKuboapiText.count = savedTextCount_;
        gPanelLayout = savedLayout;
        // The timers are reset here as well as in SetUp because tests write hud.fraction, which
        // would otherwise reach tests outside this fixture.
        GameTimers_Reset();
    }
    // The two players' ports feed pads 0 and 1, connected or not.
    static void Pads(bool connected)
    {
        for (int32_t i = 0; i < 2; ++i) {
            // Port i is mapped to pad i, so clearing connected alone is enough to switch the
            // prompts to their layout without a pad.
            RyPadPorts[i] = RyPadPort{i, 1, 1};
            RyPadRecords[i].connected = connected ? 1 : 0;
        }
    }
    RyPadPort savedPorts_[2];
    RyPadRecord savedPads_[2];
    // The heights the prompt texts were boxed at: every run but the accept glyph (the others' glyphs
    // are the pads' names, which no text bank gives here).
    std::vector<float> PromptYs() const
    {
        // The accept glyph is left out because it is placed by its centre, while the texts are
        // boxed from their left edge at a width of 0.275. Heights stay in draw order, so front()
        // is the first line drawn and back() the last.
        std::vector<float> ys;
        for (const Printed& p : prints_.All())
            if (p.text != "[[accept]]")
                ys.push_back(PanelPrints::PlaceBox(p, kTop | kLeft, 0.275f).y);
        return ys;
    }
};

// SetUp has already written the panel's scaleA, which is not checked here; the fields below still
// hold what construction gave them.
TEST_F(PanelTest, ConstructedWithItsStartValues)
{
    EXPECT_STREQ(panel.GetName(), "Panel");
    EXPECT_FLOAT_EQ(panel.targetOffset, -0.1f);
    EXPECT_FLOAT_EQ(panel.farValue, 2000000.0f);
    EXPECT_EQ(panel.index, -1);
    EXPECT_FLOAT_EQ(panel.position[0], 0.375f);
    EXPECT_FLOAT_EQ(panel.position[1], -0.285f);
    EXPECT_FLOAT_EQ(panel.scales[1], 1.0f);
}

TEST_F(PanelTest, OneOfThreeHeartsBeatsFromOneAndAHalfToOne)
{
    // One filled heart and two empty ones, so index 0 is the beating heart and 1 and 2 must stay
    // still at scale 1.
    Hearts(3, 1);
    // The fractions sit on both sides of the half because the beat runs twice per timer cycle: the
    // scale falls from 1.5 to 1.0 and jumps back. At 0.25 it is 1.25, at 0.4999 about 1.0, and at
    // 0.5 it is 1.5 again.
    for (float fraction : {0.0f, 0.25f, 0.4999f, 0.5f}) {
        things_.Clear();
        gGameTimers.hud.fraction = fraction;
        EXPECT_EQ(Panel_DrawHearts(&panel, character.get(), 0.0f, 0.5f, 0.2f, 1.0f, 0, 1.0f, 1, nullptr), 1);
        ASSERT_EQ(Hearts().size(), 3u);
        EXPECT_NEAR(Hearts()[0].scale, 1.5f - fraction + (fraction >= 0.5f ? 0.5f : 0.0f), 1e-3f) << fraction;
        // The depth passed in is 1.0. Filled hearts move 0.001 below it and empty ones 0.001
        // above, so the two kinds never share a depth. The alpha of 1.0 comes out as 0.99 when
        // filled and as half when empty.
        EXPECT_FLOAT_EQ(Hearts()[0].z, 0.999f);
        EXPECT_FLOAT_EQ(Hearts()[0].alpha, 0.99f);
        for (int i = 1; i < 3; ++i) {
            EXPECT_FLOAT_EQ(Hearts()[i].scale, 1.0f);
            EXPECT_FLOAT_EQ(Hearts()[i].alpha, 0.5f);
            EXPECT_FLOAT_EQ(Hearts()[i].z, 1.001f);
        }
        // Centred: three hearts 0.06 apart around x 0.
        EXPECT_NEAR(Hearts()[0].x, -0.06f, 1e-6f);
        EXPECT_NEAR(Hearts()[2].x, 0.06f, 1e-6f);
    }
}

TEST_F(PanelTest, HalfHeartModeHalvesAPlayersHearts)
{
    gPanelLayout.halfHearts = 1;
    // The halving is tested on a player-controlled character, so this flag has to be set along
    // with the layout's halfHearts.
    character->stateFlags |= kCharPlayerControlled;
    // The maximum is halved and rounded up: 5 gives 3 hearts, 4 gives 2 and 6 gives 3. A single
    // remaining hit point still shows one filled heart, as in 1 of 6.
    const struct {
        int32_t max, current, shownMax, shownFilled;
    } cases[] = {{5, 3, 3, 2}, {5, 5, 3, 2}, {4, 4, 2, 2}, {6, 1, 3, 1}};
    for (const auto& k : cases) {
        things_.Clear();
        Hearts(k.max, k.current);
        Panel_DrawHearts(&panel, character.get(), 0.0f, 0.0f, 0.2f, 1.0f, 0, 0.5f, 0, nullptr);
        ASSERT_EQ(static_cast<int32_t>(Hearts().size()), k.shownMax) << k.max << "/" << k.current;
        int32_t filled = 0;
        // Filled hearts are told apart by alpha: the 0.5 passed in reaches them unchanged, while
        // the empty ones are drawn at another value. The exact float comparison works because 0.5
        // is exactly representable.
        for (const Heart& h : Hearts())
            filled += h.alpha == 0.5f;
        EXPECT_EQ(filled, k.shownFilled) << k.max << "/" << k.current;
    }
}

TEST_F(PanelTest, HeartsNeedAValidModelAndRecordIntoOtherBuffersWithoutDrawing)
{
    Hearts(2, 2);
    // A heart index of -1 means no model, so the call returns 0 and draws nothing.
    gPanelLayout.heartSpecials[0] = -1;
    EXPECT_EQ(Panel_DrawHearts(&panel, character.get(), 0, 0, 0.2f, 1, 0, 1, 0, nullptr), 0);
    gPanelLayout.heartSpecials[0] = 7;
    // A record that is not one of the panel's own buffers only collects the hearts: the count is 2
    // while the draw list stays empty. Passing gPanelHeartBuffers[1] below does draw.
    PanelHeartRecord own;
    EXPECT_EQ(Panel_DrawHearts(&panel, character.get(), 0, 0, 0.2f, 1, 0, 1, 0, &own), 2);
    EXPECT_EQ(own.count, 2);
    EXPECT_TRUE(Hearts().empty());
    EXPECT_EQ(Panel_DrawHearts(&panel, character.get(), 0, 0, 0.2f, 1, 0, 1, 0, &gPanelHeartBuffers[1]), 2);
    EXPECT_EQ(Hearts().size(), 2u);
    // Two rows on request: the second row starts again at the first heart's x, lower.
    things_.Clear();
    Hearts(4, 4);
    // The request takes effect only for a character type that carries the two-row flag. Without it
    // the four hearts stay in one row and the request stays set, which the next call then uses.
    panel.secondRowRequest = 1;
    Panel_DrawHearts(&panel, character.get(), 0, 0, 0.2f, 1, 0, 1, 0, nullptr);
    EXPECT_EQ(panel.secondRowRequest, 1) << "a type without the two-row flag leaves the request";
    ASSERT_EQ(Hearts().size(), 4u);
    EXPECT_FLOAT_EQ(Hearts()[2].y, Hearts()[0].y) << "one row";
    things_.Clear();
    CharListEntry twoRowType;
    // Bit 0x20 is the two-row flag. With it the request is consumed, and hearts 2 and 3 form the
    // second row, 0.14 times the size argument lower: 0.2 * 0.14 = 0.028.
    twoRowType.kindFlags = 0x20;
    character->entry = &twoRowType;
    Panel_DrawHearts(&panel, character.get(), 0, 0, 0.2f, 1, 0, 1, 0, nullptr);
    EXPECT_EQ(panel.secondRowRequest, 0);
    ASSERT_EQ(Hearts().size(), 4u);
    EXPECT_FLOAT_EQ(Hearts()[2].x, Hearts()[0].x);
    EXPECT_NEAR(Hearts()[2].y, -0.2f * 0.14f, 1e-6f);
    // twoRowType is a local, so the character must let go of it before the test ends.
    character->entry = nullptr;
}

// A character drawn hidden (draw mode 2 of its state bits) shows no icons or
// hearts; the see-through mode still does.
TEST_F(PanelTest, AHiddenCharacterShowsNoIcons)
{
    Hearts(2, 2);
    character->typeId = 9;
    // The icon is drawn from a prepared slot, so the slot has to show this character before the
    // panel is asked for its icons. CharIcons_Reset at the end empties the slots for later tests.
    CharIcon_PrepareSlot(character.get(), 2);
    panel.fades[0] = panel.fades[2] = 1.0f; // faded in: the hearts are seen
    const struct {
        uint32_t drawMode;
        int32_t drawn;
    } cases[] = {{2, 0}, {1, 1}, {0, 1}};
    for (const auto& k : cases) {
        things_.Clear();
        Icons().clear();
        // The draw mode occupies bits 16 and 17. They are cleared first so modes do not mix
        // between cases, and the other flag bits are kept; mode 2 becomes 0x20000.
        character->flags4548 = (character->flags4548 & ~0x30000u) | (k.drawMode << 16);
        EXPECT_EQ(Panel_DrawPlayerIcons(&panel, character.get(), nullptr), k.drawn) << k.drawMode;
        EXPECT_EQ(Icons().size(), size_t(k.drawn)) << k.drawMode;
        EXPECT_EQ(Hearts().size(), k.drawn ? 2u : 0u) << k.drawMode;
    }
    CharIcons_Reset();
}

TEST_F(PanelTest, PromptColumnsStackFromTheirCount)
{
    // Only the first player is made active, so the recorded heights belong to a single column.
    PanelPrompts players[2];
    players[0].active = 1;
    players[0].accept = 10;
    Panel_DrawButtonPrompts(players, 0);
    std::vector<float> ys = PromptYs();
    ASSERT_EQ(ys.size(), 1u);
    EXPECT_NEAR(ys[0], 0.745f, 1e-4f);

    prints_.Clear();
    // Lines are 0.1 apart. A lone line sits at 0.745, while four run from 0.495 to 0.795, so
    // adding prompts moves the accept line down.
    players[0].triangle = players[0].square = players[0].circle = 11;
    Panel_DrawButtonPrompts(players, 0);
    ys = PromptYs();
    ASSERT_EQ(ys.size(), 4u);
    EXPECT_NEAR(ys.front(), 0.495f, 1e-4f);
    EXPECT_NEAR(ys.back(), 0.795f, 1e-4f);

    prints_.Clear();
    // Index 12 is just past the twelve texts, yet the line still takes its place: the column grows
    // to five, the top stays at 0.795 and the bottom drops to 0.395. It is drawn last, so back()
    // picks out its magenta text.
    players[0].fifth = 12;
    Panel_DrawButtonPrompts(players, 0);
    ys = PromptYs();
    ASSERT_EQ(ys.size(), 5u);
    EXPECT_NEAR(ys.front(), 0.395f, 1e-4f);
    EXPECT_NEAR(ys.back(), 0.795f, 1e-4f);
    EXPECT_EQ(prints_.All().back().r, 255);
    EXPECT_EQ(prints_.All().back().g, 0);
    EXPECT_EQ(prints_.All().back().b, 255);

    // A -1 counts for the placement but draws nothing: the top slot stays empty.
    prints_.Clear();
    // Assigning a fresh PanelPrompts drops the other prompts from the steps above. With accept and
    // the -1 there are two slots, 0.695 and 0.795, and the accept text lands in the lower one.
    players[0] = PanelPrompts{};
    players[0].active = 1;
    players[0].accept = 10;
    players[0].triangle = -1;
    Panel_DrawButtonPrompts(players, 0);
    ys = PromptYs();
    ASSERT_EQ(ys.size(), 1u);
    EXPECT_NEAR(ys[0], 0.695f, 1e-4f);
    // The accept line: glyph centred at the left edge, text in green left-aligned.
    std::vector<Printed> all = prints_.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, "[[accept]]");
    EXPECT_NEAR(PanelPrints::Place(all[0], kTop).x, -0.65f, 1e-4f);
    EXPECT_EQ(all[1].text, "Accept");
    EXPECT_NEAR(PanelPrints::PlaceBox(all[1], kTop | kLeft, 0.275f).x, -0.6125f, 1e-4f);
    EXPECT_EQ(all[1].g, 255);

    // Without a pad each line is one box of text and glyph, the glyph in the printer's first colour.
    prints_.Clear();
    Pads(false);
    Panel_DrawButtonPrompts(players, 0);
    // Joined shows the line as one string, yet it is still recorded as two runs, text first. The
    // box now starts at -0.65, where the glyph stood when a pad was connected.
    EXPECT_EQ(prints_.Joined(), "Accept [[accept]]");
    all = prints_.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(PanelPrints::PlaceBox(all[0], kTop | kLeft, 0.275f).x, -0.65f, 1e-4f);
}

TEST_F(PanelTest, BlinkPhaseDrawsOnlyTheColon)
{
    const int32_t pair[2] = {3, 12};
    // The blink flag is a global the fixture does not save, so this test sets it back to 0 itself
    // before the second half.
    gGameHud.blink = 1;
    Panel_DrawNumberPair(0.2f, 1, 1, 1.0f, pair);
    EXPECT_EQ(prints_.Texts(), std::vector<std::string>{":"});
    prints_.Clear();
    gGameHud.blink = 0;
    Panel_DrawNumberPair(0.2f, 1, 0, 1.0f, pair);
    const std::vector<Printed> all = prints_.All();
    // The colon is drawn first, which puts the two numbers at indexes 1 and 2. They keep 0.015
    // clear of the centre on either side, so the colon does not move when a number gains a digit.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].text, "3");
    // Right-aligned against the colon, the second left-aligned beyond it.
    EXPECT_NEAR(PanelPrints::Place(all[1], kTop | kRight).x, -0.015f, 1e-4f);
    EXPECT_NEAR(PanelPrints::Place(all[2], kTop | kLeft).x, 0.015f, 1e-4f);
    // The call passes 1 and then 0 ahead of the alpha; the first number comes out at 128 and the
    // second at a quarter of that, 32.
    EXPECT_EQ(all[1].a, 128);
    EXPECT_EQ(all[2].text, "12");
    EXPECT_EQ(all[2].a, 32);
}

TEST_F(PanelTest, TimeTurnsRedOnceItReachesItsTarget)
{
    // One second short of the target keeps the normal colour, with green at 191; exactly 60 of 60
    // already turns red, with green at 31. The bracketed target stands 0.1 from the time's height
    // of 0.3, at 0.2 when the flag is 1 and at 0.4 when it is 0.
    Panel_DrawTimeWithTarget(&panel, 0.3f, 59.0f, 60.0f, 1, 0, 1.0f);
    std::vector<Printed> all = prints_.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].g, 191);
    EXPECT_NEAR(PanelPrints::Place(all[1], kTop).y, 0.2f, 1e-4f);
    EXPECT_EQ(all[1].text.front(), '(');
    EXPECT_EQ(all[1].a, 48);
    prints_.Clear();
    Panel_DrawTimeWithTarget(&panel, 0.3f, 60.0f, 60.0f, 0, 0, 1.0f);
    all = prints_.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].g, 31);
    EXPECT_NEAR(PanelPrints::Place(all[1], kTop).y, 0.4f, 1e-4f);
    // No target: the time alone, never red.
    prints_.Clear();
    // A target of 0 means there is none, so even 600 seconds leaves the colour alone and no
    // bracketed line is printed.
    Panel_DrawTimeWithTarget(&panel, 0.3f, 600.0f, 0.0f, 0, 0, 1.0f);
    all = prints_.All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].g, 191);
}

TEST_F(PanelTest, PartlyCoveredScreenHidesIconsAndPrompts)
{
    Hearts(2, 2);
    PanelPrompts players[2];
    players[0].active = players[1].active = 1;
    players[0].accept = players[1].accept = 10;
    const int32_t ids[3] = {1, 2, 3};
    // Half covered is already enough to suppress the drawing. The row request is still cleared
    // although no hearts appear, so it does not wait for the screen to open again.
    fade_.level = 0.5f;
    panel.secondRowRequest = 1;
    EXPECT_EQ(Panel_DrawPlayerIcons(&panel, character.get(), nullptr), 0);
    EXPECT_EQ(panel.secondRowRequest, 0);
    Panel_DrawButtonPrompts(players, 0);
    Panel_DrawIconRow(ids, nullptr, nullptr, 3, 0, -1, 1.0f, 5, 0.0f, 0);
    Panel_DrawIconGrid(ids, nullptr, nullptr, 3);
    EXPECT_TRUE(prints_.All().empty());
    EXPECT_TRUE(Icons().empty());
    EXPECT_TRUE(Hearts().empty());
    // Draws the same character with the fade open, which shows that the empty result above came
    // from the fade and not from missing setup.
    fade_.level = 0.0f;
    character->typeId = 9;
    CharIcon_PrepareSlot(character.get(), 2); // the panel's first player slot shows the character
    panel.fades[0] = panel.fades[2] = 1.0f;    // faded in: the hearts are seen
    EXPECT_EQ(Panel_DrawPlayerIcons(&panel, character.get(), nullptr), 1);
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].type, 9);
    CharIcons_Reset();
    EXPECT_EQ(Hearts().size(), 2u);
}

TEST_F(PanelTest, IconsRestLowWhateverTheSlideAndHigherOnTheTitlesLevel)
{
    LevelRecord titles, other;
    WorldInfo world;
    WorldInfo* const savedWorld = gCurrentWorld;
    LevelRecord* const savedTitles = gTitlesLevel;
    // Both globals point at locals from here on, so they must be restored before the function
    // returns.
    gCurrentWorld = &world;
    gTitlesLevel = &titles;
    // The first two cases differ only in slide and expect equal heights. The hearts keep a fixed
    // 0.1425 below the icon: 0.745 gives 0.6025 and 0.6 gives 0.4575.
    const struct {
        LevelRecord* level;
        float slide, iconY, heartY;
    } cases[] = {{&other, 1.0f, 0.745f, 0.6025f}, {&other, 0.0f, 0.745f, 0.6025f}, {&titles, 1.0f, 0.6f, 0.4575f}};
    for (const auto& c : cases) {
        world.level = c.level;
        gPanelLayout.iconSlide = c.slide;
        float iconY = 0.0f, heartY = 0.0f;
        Panel_GetIconAnchor(&iconY, &heartY);
        EXPECT_NEAR(iconY, c.iconY, 1e-6f) << c.slide;
        EXPECT_NEAR(heartY, c.heartY, 1e-6f) << c.slide;
    }
    gCurrentWorld = savedWorld;
    gTitlesLevel = savedTitles;
}

TEST_F(PanelTest, IconRowSpacingAndGreyedIcons)
{
    const int32_t ids[3] = {4, 5, 6};
    const uint8_t greyed[3] = {0, 1, 0};
    gPanelLayout.iconSlide = 1.0f;
    Panel_DrawIconRow(ids, greyed, nullptr, 3, 0, -1, 1.0f, 5, 0.0f, 0);
    // A plain icon under each, then the icon at its alpha.
    ASSERT_EQ(Icons().size(), 6u);
    // Each id is drawn twice in a row, so draws 0 and 1 are id 4, 2 and 3 are id 5, and 4 and 5
    // are id 6. Odd indexes are the upper icons; index 3 is therefore the greyed one, at a quarter
    // alpha.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Icons()[i].type, ids[i / 2]);
    EXPECT_NEAR(Icons()[0].x, -0.12f, 1e-6f);
    EXPECT_NEAR(Icons()[4].x, 0.12f, 1e-6f);
    EXPECT_NEAR(Icons()[1].y, 0.745f, 1e-6f);
    EXPECT_FLOAT_EQ(Icons()[3].alpha, 0.25f);
    EXPECT_FLOAT_EQ(Icons()[1].alpha, 1.0f);
    EXPECT_NEAR(Icons()[1].scale, 0.128f, 1e-6f);
}

TEST_F(PanelTest, SlideAndPulseCurves)
{
    // The edge slides in from 1.3 to 0.79. The alternative layout uses the opposite side, at
    // -0.745. In both, the x for 0.5 lies 0.245 inside its edge: 0.545 and -0.5.
    EXPECT_NEAR(Panel_SlideEdge(0.0f), 1.3f, 1e-4f);
    EXPECT_NEAR(Panel_SlideEdge(1.0f), 0.79f, 1e-4f);
    EXPECT_NEAR(Panel_SlideX(1.0f, 0.0f, 0.5f), 0.545f, 1e-4f);
    gPanelLayout.alternative = 1;
    EXPECT_NEAR(Panel_SlideEdge(1.0f), -0.745f, 1e-4f);
    EXPECT_NEAR(Panel_SlideX(1.0f, 0.0f, 0.5f), -0.5f, 1e-4f);
    gGameTimers.hud.fraction = 0.125f;
    EXPECT_NEAR(Panel_Pulse(), 0.7f, 1e-3f);
    float y = 0.0f;
    EXPECT_EQ(Panel_AddLevelBob(&y), 0);
    // The switch of the loaded level's kind: bit 0 for an ordinary level.
    gLevelSelection.kindSetting = 2;
    EXPECT_EQ(Panel_AddLevelBob(&y), 0);
    gLevelSelection.kindSetting = 1;
    gGameHud.slide = 1.0f;
    EXPECT_EQ(Panel_AddLevelBob(&y), 1);
    EXPECT_NEAR(y, 0.1f, 1e-4f);
    gLevelSelection.kindSetting = 0;
}

// The built-in special names, in a pool the caller keeps.
std::vector<uint8_t> BuiltInSpecialNames()
{
    // Returning the vector keeps its heap buffer, because a move does not relocate the elements.
    // Pointers into the pool therefore stay valid for as long as the caller holds the result.
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    uint8_t* cursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &cursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    return names;
}

} // namespace

// In the titles level the icons' low rest is 0.6 instead of 0.745; the panel
// reads the loaded level from the world.
TEST_F(PanelTest, TheTitlesLevelRestsTheIconsAtPointSix)
{
    WorldInfo* const savedWorld = gCurrentWorld;
    LevelRecord* const savedTitles = gTitlesLevel;
    LevelRecord titles, other;
    WorldInfo world;
    gTitlesLevel = &titles;
    gCurrentWorld = &world;
    gPanelLayout.iconSlide = 0.0f;
    // The titles level goes first and another level second, so a rest remembered from the earlier
    // call would show up as a failure.
    for (auto [level, rest] : {std::pair{&titles, 0.6f}, std::pair{&other, 0.745f}}) {
        world.level = level;
        float iconY = 0.0f, heartY = 0.0f;
        Panel_GetIconAnchor(&iconY, &heartY);
        EXPECT_NEAR(iconY, rest, 1e-6f);
        EXPECT_NEAR(heartY, 0.47f + rest - 0.6125f, 1e-6f);
    }
    gCurrentWorld = savedWorld;
    gTitlesLevel = savedTitles;
}

// The hearts' model is the current world's loaded thing: a walker's hearts
// come out of the real services while the heart thing is loaded, and none
// while it is not.
TEST(PanelRealServices, HeartsNeedTheWorldsLoadedHeartThing)
{
    WorldInfo* const savedWorld = gCurrentWorld;
    const PanelLayout savedLayout = gPanelLayout;
    const std::vector<uint8_t> names = BuiltInSpecialNames();
    // Sized once and never grown, since the world keeps a raw pointer to its elements.
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    RySpecial heart{};
    RyGScene scene;
    constexpr int32_t kHeart = 154;
    ASSERT_GT(int32_t(handles.size()), kHeart);
    // The handle has its scene and special but is not yet marked resolved. The first call must
    // return 0 on that alone, and setting resolved is the only change before the second call.
    handles[kHeart].special = {&scene, &heart};
    WorldInfo world;
    world.specialHandles = handles.data();
    gCurrentWorld = &world;
    gPanelLayout.heartSpecials[0] = kHeart;
    auto walker = std::make_unique<CharacterInstance>();
    walker->maxHitPoints = 3;
    walker->hitPoints = 3;

    PanelHeartRecord hearts;
    EXPECT_EQ(Panel_DrawHearts(nullptr, walker.get(), 0, 0, 0.2f, 1, 0, 1, 0, &hearts), 0) << "not loaded";
    handles[kHeart].resolved = 1;
    EXPECT_EQ(Panel_DrawHearts(nullptr, walker.get(), 0, 0, 0.2f, 1, 0, 1, 0, &hearts), 2);
    ASSERT_EQ(hearts.count, 3);
    EXPECT_EQ(hearts.hearts[0].special, kHeart);

    gCurrentWorld = savedWorld;
    gPanelLayout = savedLayout;
    SpecialNames_Reset();
}

// Without a layout of its own the panel shows a walker's hearts with the
// built-in "heart" thing and a rider's with "silver_heart".
TEST(PanelRealServices, TheHeartsAreTheBuiltInHeartThings)
{
    WorldInfo* const savedWorld = gCurrentWorld;
    const PanelLayout savedLayout = gPanelLayout;
    gPanelLayout = PanelLayout{};
    const std::vector<uint8_t> names = BuiltInSpecialNames();
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    RySpecial heart{};
    RyGScene scene;
    const int32_t walking = SpecialNames_Find("heart"), riding = SpecialNames_Find("silver_heart");
    ASSERT_GE(walking, 0);
    ASSERT_GE(riding, 0);
    // Both handles share one special, so the recorded index is the only thing that tells a
    // walker's hearts from a rider's.
    for (int32_t thing : {walking, riding}) {
        handles[size_t(thing)].special = {&scene, &heart};
        handles[size_t(thing)].resolved = 1;
    }
    WorldInfo world;
    world.specialHandles = handles.data();
    gCurrentWorld = &world;
    auto walker = std::make_unique<CharacterInstance>();
    walker->maxHitPoints = 4;
    walker->hitPoints = 2;

    PanelHeartRecord hearts;
    EXPECT_EQ(Panel_DrawHearts(nullptr, walker.get(), 0, 0, 0.2f, 1, 0, 1, 0, &hearts), 2);
    ASSERT_GT(hearts.count, 0);
    EXPECT_EQ(hearts.hearts[0].special, walking);
    // Only this flag changes between the two calls, so the switch of model comes from riding
    // alone.
    walker->riding = 1;
    EXPECT_EQ(Panel_DrawHearts(nullptr, walker.get(), 0, 0, 0.2f, 1, 0, 1, 0, &hearts), 2);
    ASSERT_GT(hearts.count, 0);
    EXPECT_EQ(hearts.hearts[0].special, riding);

    gCurrentWorld = savedWorld;
    gPanelLayout = savedLayout;
    SpecialNames_Reset();
}
