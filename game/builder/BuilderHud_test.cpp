/*
 * Checks the builder's HUD routines by the text lines and engine draws they give out, not by
 * pixels. A test sets fields of the builder or of a global, calls one draw routine and reads the
 * captured list back by index, so the order of the prints is itself part of what is checked. The
 * list grows from call to call, which is why prints->Clear() stands between the steps of a test.
 * Pads, timers, markers and the world text pool are globals, so the shared fixture saves them and
 * puts them back around each test.
 */
#include "game/builder/BuilderHud.h"
#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/app/SpecialDrawsTestSupport_test.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPrintsTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "game/builder/BuilderPages.h"
#include "game/characters/Players.h"
#include "game/hud/GamePanel.h"
#include "game/hud/WorldText.h"
#include "game/app/GameServices.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rypad.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

namespace {

using buildertest::BuilderPrints;
using buildertest::Printed;

struct HudFixture : BuilderLevelFixture {
    // Copied while the fixture is constructed, so it holds the values from before SetUp sets two
    // of the timers to 0.
    GameTimerSet keptTimers = gGameTimers;
    // What the HUD printed, read back from the printer.
    std::optional<BuilderPrints> prints;
    std::vector<Printed> Got() const { return prints->All(); }
    // The engine's ports as the players' pads left them: each player's port on a pad, or on the keyboard.
    RyPadPort keptPorts[RY_PAD_PORT_COUNT] = {};
    RyPadRecord keptRecords[RY_PAD_RECORDS] = {};
    // Can be called again in mid-test to change the input device, since the draw routines are
    // called afterwards and print by what the ports say then.
    void UsePads(bool gamepad)
    {
        for (int32_t p = 0; p < 2; ++p) {
            // Player 0 gets slot 0 or 11 and player 1 slot 1 or 13. A switch only repoints the
            // ports: records marked connected by an earlier call stay marked until TearDown.
            const int32_t slot = gamepad ? p : 11 + 2 * p;
            RyPadPorts[p] = RyPadPort{slot, 1, 1};
            RyPadRecords[slot].connected = 1;
        }
    }
    // The markers are posted into the game's world text.
    std::vector<uint8_t> textPool = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    // Taken before SetUp allocates the test's pool, so that TearDown can drop the pointer into
    // textPool before that vector is destroyed.
    WorldTextEntry* keptTextPool = gWorldTextPool;

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        prints.emplace();
        // The ports and records must be copied before UsePads writes to them, or TearDown would
        // restore the test's own pads.
        std::copy(std::begin(RyPadPorts), std::end(RyPadPorts), keptPorts);
        std::copy(std::begin(RyPadRecords), std::end(RyPadRecords), keptRecords);
        UsePads(true);
        uint8_t* cursor = textPool.data();
        uint8_t* const poolEnd = textPool.data() + textPool.size();
        // A failed assertion here ends SetUp and skips the test body, so no test posts a marker
        // without a pool.
        ASSERT_NE(WorldText_AllocPool(&cursor, &poolEnd), 0);
        // The game's timers at 0: every pulse at its middle.
        gGameTimers.play.time = gGameTimers.unpaused[0].time = 0.0f;
    }
    void TearDown() override
    {
        // The capture goes first and the level last, the reverse of the order in SetUp.
        prints.reset();
        std::copy(std::begin(keptPorts), std::end(keptPorts), RyPadPorts);
        std::copy(std::begin(keptRecords), std::end(keptRecords), RyPadRecords);
        gGameTimers = keptTimers;
        gWorldTextPool = keptTextPool;
        gBuilderPieceMarkers[0] = gBuilderPieceMarkers[1] = BuilderPieceMarker{};
        BuilderLevelFixture::TearDown();
    }
};

TEST_F(HudFixture, PromptRowsStackFromTheirAnchor)
{
    // With a single prompt the row stands exactly on the anchor, y = 0.2, whichever of the prompt
    // entries it is.
    builder->promptText[0][3] = "Level";
    Builder_DrawPromptRow(builder.get(), 0, 0.2f, -0.5f, -0.4f, 0, 2, 1.0f);
    ASSERT_EQ(Got().size(), 2u); // glyph and text
    EXPECT_NEAR(BuilderPrints::Place(Got()[0]).y, 0.2f, 1e-5f);
    EXPECT_EQ(Got()[0].text, "[[cross]]");
    prints->Clear();
    // The prompt set above stays, so the row now has two entries: 0 prints first at 0.245 and 3
    // below it at 0.145, a step of 0.1. The flag belongs to entry 0 alone, so its alpha is 128 *
    // 0.5 = 64 while the other keeps 128.
    builder->promptText[0][0] = "Back";
    builder->promptFlag[0][0] = 1;
    Builder_DrawPromptRow(builder.get(), 0, 0.2f, -0.5f, -0.4f, 0, 2, 1.0f);
    ASSERT_EQ(Got().size(), 4u);
    EXPECT_NEAR(BuilderPrints::Place(Got()[0]).y, 0.245f, 1e-5f);
    EXPECT_NEAR(BuilderPrints::Place(Got()[2]).y, 0.145f, 1e-5f);
    EXPECT_EQ(Got()[0].alpha, 64) << "a flagged prompt at half alpha";
    EXPECT_EQ(Got()[2].alpha, 128);
    // Without a gamepad one line per prompt: glyph first for player 1, last for player 2.
    UsePads(false);
    prints->Clear();
    // Glyph and text now come as one string, so one prompt gives one print instead of two.
    builder->promptText[1][3] = "Level";
    Builder_DrawPromptRow(builder.get(), 1, 0.2f, 0.5f, 0.4f, 0, 8, 1.0f);
    ASSERT_EQ(Got().size(), 1u);
    EXPECT_EQ(Got()[0].text, "Level [[cross]]");
    prints->Clear();
    Builder_DrawPromptRow(builder.get(), 0, 0.2f, 0.5f, 0.4f, 0, 8, 1.0f);
    EXPECT_EQ(Got()[0].text, "[[triangle]] Back");
    // No prompt, no row.
    prints->Clear();
    // Only player 2's prompt is cleared; player 1 still has two, so the empty result also shows
    // that the players' rows are separate.
    builder->promptText[1][3] = nullptr;
    Builder_DrawPromptRow(builder.get(), 1, 0.2f, 0.5f, 0.4f, 0, 8, 1.0f);
    EXPECT_TRUE(Got().empty());
}

TEST_F(HudFixture, BannerFadesInAndOut)
{
    struct Case {
        float e, fade;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 1.0f}, {2.5f, 1.0f}, {2.75f, 0.5f}, {3.0f, 0.0f}, {4.0f, 0.0f}};
    // On a 3 second screen the fade rises over the first 0.5 s and falls over the last 0.5 s: 0.25
    // / 0.5 = 0.5 going in and (3 - 2.75) / 0.5 = 0.5 going out. Past the end it stays at 0 and
    // doesn't go negative.
    for (const Case& k : cases)
        EXPECT_NEAR(Builder_BannerFade(k.e, 3.0f), k.fade, 1e-5f) << k.e;
    MenuState state{};
    // At the full length the fade is 0, and a fade of 0 prints nothing at all rather than a line
    // with alpha 0.
    state.menuTime = 3.0f;
    Builder_DrawBanner(&state, "T", nullptr, 3, 3.0f);
    EXPECT_TRUE(Got().empty());
    state.menuTime = 2.75f;
    Builder_DrawBanner(&state, "T", "second", 3, 3.0f);
    ASSERT_EQ(Got().size(), 2u);
    // 128 * 0.5 * 0.8 = 51.2, cut to 51.
    EXPECT_EQ(Got()[0].alpha, 51) << "half fade at 0.8 of the pulse's middle";
    EXPECT_FLOAT_EQ(Got()[1].y, BuilderPrints::Box("second", 0.0f, -0.5f, 0.6f, 0, 1.7f, 2).y);
}

TEST_F(HudFixture, PageTitleBlinksThenHides)
{
    EXPECT_TRUE(Builder_TitleShown(0.0f));
    EXPECT_FALSE(Builder_TitleShown(0.3f));
    EXPECT_TRUE(Builder_TitleShown(0.5f));
    EXPECT_FALSE(Builder_TitleShown(2.1f));
    // Drawn at 0.5 s because the title has to be in a visible part of its blink. The title prints
    // first, then the left and the right glyph.
    Builder_DrawPageTitle(Player(0), 0.5f, "Title", true, 0.0f, 0.5f, 0.1f, 1.0f);
    ASSERT_EQ(Got().size(), 3u);
    EXPECT_EQ(Got()[1].text, "[[l1]]");
    EXPECT_EQ(Got()[2].text, "[[r1]]");
    // The shoulder glyphs stand off the title's printed width, left of it
    // right-aligned and right of it left-aligned.
    float width = 0.0f;
    {
        // The width is measured under a capture of its own. Text, scale, box width and line count
        // must be those the title is drawn with, or the glyph positions below would not match.
        BuilderPrints alone;
        const float s[3] = {0.6f, 0.6f, 0.6f};
        width = Builder_PrintBox("Title", 0.0f, 0.0f, s, 0, 255, 255, 255, 0.85f, 1, 128);
    }
    ASSERT_GT(width, 0.0f);
    // The title is centred on x = 0, so half its width reaches its edge, and 0.05 is the gap from
    // there to the glyph.
    const float w = 0.05f + 0.5f * width;
    EXPECT_FLOAT_EQ(Got()[1].x, BuilderPrints::Box("[[l1]]", -w, 0.4125f, 0.5f, 8).x);
    EXPECT_FLOAT_EQ(Got()[2].x, BuilderPrints::Box("[[r1]]", w, 0.4125f, 0.5f, 2).x);
    EXPECT_LT(Got()[1].x, Got()[0].x);
    EXPECT_GT(Got()[2].x, Got()[0].x);
    prints->Clear();
    Builder_DrawPageTitle(Player(0), 2.1f, "Title", true, 0.0f, 0.5f, 0.1f, 1.0f);
    EXPECT_TRUE(Got().empty());
}

TEST_F(HudFixture, HintBoxSitsOnItsPlayersSide)
{
    CharacterInstance* kept[2] = {PlayerSlots[0], PlayerSlots[1]};
    PlayerSlots[0] = Player(0);
    // The second slot is empty on purpose: outside the tutorial, the hint of player 2 is still
    // drawn without a character in it.
    PlayerSlots[1] = nullptr;
    builder->hintText[1] = "hint";
    Builder_DrawHintBox(builder.get(), 0, 1, 1.0f);
    EXPECT_TRUE(Got().empty()) << "no fade yet";
    builder->hintFade[1] = 1.0f;
    Builder_DrawHintBox(builder.get(), 0, 1, 1.0f);
    ASSERT_EQ(Got().size(), 1u);
    const Printed box = BuilderPrints::Box("hint", 0.705f, -0.7125f, 0.5f, 8, 1.555f, 2);
    EXPECT_FLOAT_EQ(Got()[0].x, box.x) << "right-aligned on the second player's side";
    EXPECT_FLOAT_EQ(Got()[0].y, box.y);
    // A tutorial hint of player 2 is not drawn while player 1 is away.
    prints->Clear();
    // The text and the full fade are left as they were, so only the empty first slot and the
    // tutorial flag can stop the print.
    PlayerSlots[0] = nullptr;
    builder->tutorialActive = 1;
    Builder_DrawHintBox(builder.get(), 0, 1, 1.0f);
    EXPECT_TRUE(Got().empty());
    PlayerSlots[0] = kept[0];
    PlayerSlots[1] = kept[1];
}

TEST_F(HudFixture, MarkerGlyphSidesAndTheLockedLabel)
{
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);
    for (int32_t p : {0, 1}) {
        Builder_ShowPieceMarker(Player(p), g, 1, 1.0f, 0.0f);
        prints->Clear();
        Builder_DrawPieceMarker(builder.get(), p, 1.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_EQ(Got().size(), 1u) << p;
        EXPECT_EQ(Got()[0].text, "[[square]]");
        // At size 1 the glyph stands 0.16 to the side of the marker's x: 1 - 0.16 = 0.84 and 1 +
        // 0.16 = 1.16.
        EXPECT_NEAR(BuilderPrints::Place(Got()[0]).x, p == 0 ? 0.84f : 1.16f, 1e-5f) << "player 1 left, player 2 right";
    }
    for (int32_t p : {0, 1})
        EXPECT_EQ(WorldText_FindByOwner(p, 0, 0, kBuilderMarkerKind, nullptr, nullptr, 0), 1) << "posted for " << p;
    // A fading marker shows no glyph.
    Builder_ShowPieceMarker(Player(0), g, 0, 1.0f, 0.0f);
    // The third argument of the show call above is 0 here instead of 1, which starts the fade; the
    // marker is still kept, but its button is no longer offered.
    prints->Clear();
    Builder_DrawPieceMarker(builder.get(), 0, 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(Got().empty());
    // A menu page shows the cross.
    Builder_ShowPieceMarker(Player(0), g, 1, 1.0f, 0.0f);
    builder->playerState[0] = 4;
    prints->Clear();
    Builder_DrawPieceMarker(builder.get(), 0, 1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ(Got().size(), 1u);
    EXPECT_EQ(Got()[0].text, "[[cross]]");
}

TEST_F(HudFixture, KeyboardArrowsFollowTheCursor)
{
    // Redraws the keyboard for a cursor position and joins the arrows in the order they were
    // printed. The field has six characters, so the cursor runs from 0 to 5, and each end loses
    // the arrow that would lead out of it.
    auto arrows = [&](int32_t cursor) {
        builder->keyboardLength[0] = 6;
        std::strcpy(builder->keyboardField[0], "AB    ");
        builder->keyboardCursor[0] = static_cast<int8_t>(cursor);
        prints->Clear();
        Builder_DrawKeyboard(builder.get(), Player(0), 0.0f, 0.0f, 1.0f);
        std::string found;
        for (const Printed& q : Got())
            if (q.text == "[[left]]" || q.text == "[[right]]")
                found += q.text;
        return found;
    };
    EXPECT_EQ(arrows(5), "[[left]]") << "no right arrow on the last position";
    EXPECT_EQ(arrows(0), "[[right]]");
    // This call has to come last: its prints stay in the capture and are examined below. Position
    // 2 is the first blank after "AB".
    EXPECT_EQ(arrows(2), "[[left]][[right]]");
    // The trimmed field under the title, a blank shown as "_".
    ASSERT_GE(Got().size(), 2u);
    EXPECT_EQ(Got()[1].text, "AB");
    bool blank = false;
    for (const Printed& q : Got())
        blank |= q.text == "_";
    EXPECT_TRUE(blank);
    // A field of blanks only trims to nothing, which is the case that prints the question mark.
    std::strcpy(builder->keyboardField[0], "      ");
    prints->Clear();
    Builder_DrawKeyboard(builder.get(), Player(0), 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(Got()[1].text, "?");
}

} // namespace


// The capacity meter goes through the game panel's own meter: the room left
// as its segments, sliding in with the panel and flashing after a change.
TEST_F(HudFixture, CapacityMeterDrawsThePanelsSegmentBar)
{
    // The bar's segment things, loaded into the level's world: the segments are read back from the
    // engine's draws.
    game::test::LoadedThings<10> things({166, 167, 168, 169, 170, 171, 172, 173, 174, 175}, &world);
    std::vector<game::test::ThingDraw> segments;
    // 30 used of 100 leaves room for 70, which is 7 full segments out of 10.
    builder->capacity = 30;
    builder->tutorialActive = 0;
    Builder_DrawCapacityMeter(builder.get(), &world, 1.0f, 0.3f);
    segments = things.Draws();
    ASSERT_EQ(segments.size(), 20u) << "the bar and, while the flash lasts, the bar again";
    int32_t full = 0;
    // Only the first ten draws are counted, since the flash draws the same bar a second time.
    for (int32_t i = 0; i < 10; ++i)
        full += segments[i].thing == kBarSegmentFull ? 1 : 0;
    EXPECT_EQ(full, 7);
    // A slide of 1 brings the bar down by 0.51 from its resting height of 1.255; a slide of 0
    // leaves it there.
    EXPECT_NEAR(segments[0].y, 1.255f - 0.51f, 1e-4f);
    EXPECT_FLOAT_EQ(segments[0].alpha, 1.0f);
    // 0.3 s is half of the 0.6 s flash, so the second bar is at half alpha.
    EXPECT_NEAR(segments[10].alpha, 0.5f, 1e-5f);
    things.Clear();
    Builder_DrawCapacityMeter(builder.get(), &world, 0.0f, 0.6f);
    segments = things.Draws();
    ASSERT_EQ(segments.size(), 10u) << "the flash is over at 0.6 s";
    EXPECT_NEAR(segments[0].y, 1.255f, 1e-4f);
    things.Clear();
    gBuilderMode = 2;
    Builder_DrawCapacityMeter(builder.get(), &world, 1.0f, 0.0f);
    EXPECT_TRUE(things.Draws().empty()) << "test play shows no meter";
}

// The ring of the marker's player when it is loaded, else the shared one;
// the glow over the glyph; absent objects draw nothing.
TEST_F(HudFixture, MarkerRingsAndGlowAreTheWorldsScreenObjects)
{
    // The fixture's TearDown resets the piece markers but not these handles, so the test keeps and
    // restores them itself.
    const BuilderMarkerObjects keptObjects = gBuilderMarkerObjects;
    // The ring of player 2, the shared ring and the glow, read back from the engine's draws.
    enum { kRing2, kShared, kGlow };
    game::test::SpecialDraws<3> objects;
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);

    std::vector<game::test::SpecialDraw> draws;
    auto drawFor = [&](int32_t p) {
        Builder_ShowPieceMarker(Player(p), g, 1, 1.0f, 0.0f);
        // Set after the show call and right before the draw, so the ring is drawn from this phase
        // and not from one the marker started with.
        gBuilderPieceMarkers[p].phase = 64; // a ring of some size
        objects.Clear();
        Builder_DrawPieceMarker(builder.get(), p, 1.0f, 0.0f, 0.0f, 1.0f);
        draws = objects.Draws();
    };
    drawFor(0);
    EXPECT_TRUE(draws.empty()) << "no object loaded";

    // rings[0] is left empty, which is what sends player 1 to the shared ring further down.
    gBuilderMarkerObjects.rings[1] = objects.Handle(kRing2);
    gBuilderMarkerObjects.sharedRing = objects.Handle(kShared);
    gBuilderMarkerObjects.glow = objects.Handle(kGlow);
    drawFor(1);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].special, kRing2);
    EXPECT_NEAR(draws[0].opacity, 0.9f, 1e-5f) << "the wobble at the pulse's middle";
    EXPECT_EQ(draws[1].special, kGlow);
    EXPECT_FLOAT_EQ(draws[1].opacity, 1.0f);
    drawFor(0);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].special, kShared) << "player 1 has no ring of its own";

    gBuilderMarkerObjects = keptObjects;
}
