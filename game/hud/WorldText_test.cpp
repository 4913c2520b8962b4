/*
 * Drives the world-text pool through its public calls and checks entry fields, callback counts and
 * the runs that reach the printer. The fixture points the global pool at a buffer of its own. A
 * test fills a request, adds it, steps time through Game_FrameTime, runs the update and the draw
 * passes, then reads the results. Tests that change further globals, such as the camera, timers,
 * split screen or panel layout, keep a copy and put it back at their end.
 */
#include "game/hud/WorldText.h"

#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/camera/GameCamera.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/basics/GameMaths.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Callbacks are plain function pointers, so their lambdas cannot capture and have to count in
// globals. SetUp zeroes both for the next test.
int gEnds, gStarts;

class WorldTextTest : public ::testing::Test {
protected:
    // The pool lives inside this buffer, so entry pointers a test holds are good until the fixture
    // is destroyed, even after the entry itself has been freed.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    game::test::PrintedText printed_; // what the entries print, read back from the real printer
    // The saved values are taken when the fixture is constructed, before SetUp replaces them.
    WorldTextEntry* savedPool_ = gWorldTextPool;
    float savedFrameTime_ = Game_FrameTime;
    int object_ = 0;
    // Both pointers merely need to be non-null for the request to be accepted; a handle of two
    // nulls is refused.
    WorldTextObject handle_{&object_, &object_};

    void SetUp() override
    {
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        gEnds = gStarts = 0;
        Game_FrameTime = 0.05f;
    }
    void TearDown() override
    {
        // The global has to leave the buffer here, because buffer_ is freed right after with the
        // fixture.
        gWorldTextPool = savedPool_;
        gWorldTextCursor = 0;
        Game_FrameTime = savedFrameTime_;
    }
    std::vector<game::test::PrintedText::Run>& Printed() { return printed_.runs(); }
    static WorldTextRequest Text(const char* text, uint32_t flags = 0, float duration = 1.0f)
    {
        WorldTextRequest r;
        r.text = text;
        r.flags = flags;
        r.duration = duration;
        return r;
    }
    // The update comes first, so an entry that finishes in this frame is still drawn by the passes
    // that follow it.
    static void Frame()
    {
        WorldText_Update();
        WorldText_Draw();
        WorldText_DrawView();
    }
};

TEST_F(WorldTextTest, TextsAreCopiedUpTo47Characters)
{
    // Sixty characters overrun the 47 that fit; the 48th byte of the entry's array holds the
    // terminator.
    const std::string sixty(60, 'x');
    WorldTextRequest r = Text(sixty.c_str());
    WorldTextEntry* e = WorldText_Add(&r);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e->text), sixty.substr(0, 47));
    EXPECT_EQ(e->textPointer, nullptr);
    // With this flag the entry stores the caller's pointer instead of a copy, so the string must
    // outlive the entry.
    r.flags = kWTKeepTextPointer;
    EXPECT_EQ(WorldText_Add(&r)->textPointer, sixty.c_str());

    // Refused requests.
    WorldTextRequest empty = Text("");
    // A request needs something to show: non-empty text, a valid object or a draw callback. The
    // cases below try these one at a time.
    EXPECT_EQ(WorldText_Add(&empty), nullptr);
    WorldTextRequest nothing = Text(nullptr);
    EXPECT_EQ(WorldText_Add(&nothing), nullptr);
    WorldTextObject invalid{};
    nothing.object = &invalid;
    EXPECT_EQ(WorldText_Add(&nothing), nullptr);
    nothing.object = &handle_;
    EXPECT_NE(WorldText_Add(&nothing), nullptr);
    WorldTextRequest drawn = Text(nullptr);
    drawn.draw = WorldText_DrawArrows;
    EXPECT_NE(WorldText_Add(&drawn), nullptr);
}

TEST_F(WorldTextTest, AFullPoolReplacesOrDrops)
{
    WorldTextRequest keep = Text("kept", kWTKeep);
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        ASSERT_NE(WorldText_Add(&keep), nullptr);
    // Read before the add, which may move the cursor.
    const int32_t cursor = gWorldTextCursor;
    WorldTextRequest r = Text("new");
    // Without dropWhenFull the add succeeds even though all entries carry kWTKeep: the flag
    // protects against replacement only while a better candidate exists.
    WorldTextEntry* e = WorldText_Add(&r);
    EXPECT_EQ(e, &gWorldTextPool[cursor]) << "the cursor entry is overwritten";
    EXPECT_STREQ(e->text, "new");

    // Make every entry unreplaceable again, then ask to be dropped.
    e->flags |= kWTKeep;
    WorldTextRequest drop = Text("dropped");
    drop.dropWhenFull = 1;
    // A dropped request still gets its end callback, with an entry holding its text, so an owner
    // waiting for the end is not left hanging. The loop below shows that this entry took no place
    // in the pool.
    drop.end = [](WorldTextEntry* entry) {
        ++gEnds;
        EXPECT_STREQ(entry->text, "dropped");
    };
    EXPECT_EQ(WorldText_Add(&drop), nullptr);
    EXPECT_EQ(gEnds, 1);
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        EXPECT_STRNE(gWorldTextPool[i].text, "dropped");

    // With replaceable entries the one furthest along goes.
    WorldText_Clear();
    WorldTextRequest plain = Text("a", 0, 2.0f);
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        WorldText_Add(&plain);
    // Slot 40 is 1.5 / 2 = 0.75 through its life, slot 90 is 1.0 / 2 = 0.5 and the rest are at 0,
    // so slot 40 is replaced.
    gWorldTextPool[40].age = 1.5f;
    gWorldTextPool[90].age = 1.0f;
    EXPECT_EQ(WorldText_Add(&r), &gWorldTextPool[40]);
}

TEST_F(WorldTextTest, FadesAndCurves)
{
    WorldTextRequest r = Text("fade", kWTFadeLinear, 2.0f);
    WorldTextEntry* e = WorldText_Add(&r);
    // A quarter is exact in binary, so four steps add up to exactly 1.0 and the age can be
    // compared without a tolerance.
    Game_FrameTime = 0.25f;
    for (int32_t i = 0; i < 4; ++i)
        WorldText_Update();
    EXPECT_EQ(e->age, 1.0f);
    // Halfway through two seconds the default alpha of 0x80 has fallen to 128 * 0.5 = 64.
    EXPECT_EQ(e->alpha, 0x40);

    WorldTextRequest m = Text("move", kWTUpdateMoves | kWTUpdateSizes | kWTCurveEaseOut, 1.0f);
    const float from[3] = {0, 0, 0}, to[3] = {2, 4, 6};
    m.position = from;
    m.endPosition = to;
    m.size = 1.0f;
    m.endSize = 3.0f;
    WorldTextEntry* moving = WorldText_Add(&m);
    // One step brings the entry to progress 0.5, which the curve turns into about 0.7071. The same
    // value drives both place and size: y is 4 * 0.7071 = 2.83 and size 1 + 2 * 0.7071 = 2.41.
    Game_FrameTime = 0.5f;
    WorldText_Update();
    const float t = WorldText_Curve(kWTCurveEaseOut, 0.5f);
    EXPECT_NEAR(t, 0.7071f, 1e-3f);
    EXPECT_FLOAT_EQ(moving->position[1], 4.0f * t);
    EXPECT_FLOAT_EQ(moving->size, 1.0f + 2.0f * t);
    // The arch reaches its full height halfway, the ease-in ends at 1, and without curve flags t
    // comes back unchanged.
    EXPECT_NEAR(WorldText_Curve(kWTCurveArch, 0.5f), 1.0f, 1e-3f);
    EXPECT_NEAR(WorldText_Curve(kWTCurveEaseIn, 1.0f), 1.0f, 1e-3f);
    EXPECT_EQ(WorldText_Curve(0, 0.3f), 0.3f);
}

TEST_F(WorldTextTest, BlinkingShowsTheFirstThreeTenthsOfEveryHalfSecond)
{
    WorldTextRequest r = Text("blink", kWTBlink, 2.0f);
    WorldTextEntry* e = WorldText_Add(&r);
    struct Case {
        float age;
        bool drawn;
    } cases[] = {{0.0f, true}, {0.29f, true}, {0.3f, false}, {0.49f, false}, {0.5f, true}, {0.79f, true}, {0.8f, false}};
    for (const Case& c : cases) {
        Printed().clear();
        // The age is set by hand and no update runs, so the phase is tested at exact times: 0.79
        // is 0.29 into the second half-second and shows, 0.8 is 0.3 into it and does not.
        e->age = c.age;
        WorldText_DrawView();
        EXPECT_EQ(!Printed().empty(), c.drawn) << c.age;
    }
    // The all-views pass leaves it to the current-view pass.
    Printed().clear();
    e->age = 0.0f;
    WorldText_Draw();
    EXPECT_TRUE(Printed().empty());
}

TEST_F(WorldTextTest, ADelayedEntryStartsOnce)
{
    WorldTextRequest r = Text("late");
    r.delay = 0.1f;
    r.start = [](WorldTextEntry*) { ++gStarts; };
    WorldText_Add(&r);
    Game_FrameTime = 0.04f;
    int32_t firstDrawn = -1;
    // Ten frames make 0.4 s, past the delay but short of the one-second duration, so the entry
    // stays alive and a repeated start would be counted.
    for (int32_t frame = 0; frame < 10; ++frame) {
        Printed().clear();
        Frame();
        if (!Printed().empty() && firstDrawn < 0)
            firstDrawn = frame;
    }
    EXPECT_EQ(gStarts, 1);
    EXPECT_EQ(firstDrawn, 2) << "hidden at 0.04 s and 0.08 s, drawn from 0.12 s";
}

TEST_F(WorldTextTest, FinishedEntriesDrawOnceMoreThenEnd)
{
    WorldTextRequest r = Text("short", 0, 0.1f);
    r.end = [](WorldTextEntry*) { ++gEnds; };
    r.user1 = 1;
    WorldTextEntry* e = WorldText_Add(&r);
    // The frame is as long as the entry's life, so the first update already finishes it. The end
    // callback and the freeing wait for the next frame.
    Game_FrameTime = 0.1f;
    Frame();
    EXPECT_EQ(Printed().size(), 1u) << "the finished frame is drawn";
    EXPECT_EQ(gEnds, 0);
    Frame();
    EXPECT_EQ(gEnds, 1);
    EXPECT_EQ(e->inUse, 0);
    // Owner 0xFF is the request's default, and category -1 accepts any category.
    EXPECT_EQ(WorldText_FindByOwner(0xFF, 0, 0, -1, nullptr, nullptr, 0), 0);
}

TEST_F(WorldTextTest, OwnersAreFoundAndFreed)
{
    WorldTextRequest r = Text("x");
    r.owner = 3;
    r.category = 1;
    WorldTextEntry* a = WorldText_Add(&r);
    WorldTextEntry* b = WorldText_Add(&r);
    r.category = 2;
    WorldText_Add(&r);
    b->tag = 9;
    // The search is given no array length, so the array must have room for all possible matches,
    // here three.
    WorldTextEntry* found[4] = {};
    EXPECT_EQ(WorldText_FindByOwner(3, 0, 0, -1, nullptr, found, 0), 3);
    // Category 1 holds a and b; skipping a leaves b.
    EXPECT_EQ(WorldText_FindByOwner(3, 0, 0, 1, a, found, 0), 1);
    EXPECT_EQ(found[0], b);
    // A null array just counts, and tag 0 in the other calls accepts any tag.
    EXPECT_EQ(WorldText_FindByOwner(3, 0, 0, -1, nullptr, nullptr, 9), 1);
    // The free argument releases the matches as it counts them, so afterwards only the category 2
    // entry is left.
    EXPECT_EQ(WorldText_FindByOwner(3, 0, 1, 1, nullptr, nullptr, 0), 2);
    EXPECT_EQ(WorldText_FindByOwner(3, 0, 0, -1, nullptr, nullptr, 0), 1);
}

TEST_F(WorldTextTest, CountersAndPops)
{
    game::test::GameSounds sounds{65, 59};
    ASSERT_TRUE(sounds.ok());
    // Without a position the counter stays in view coordinates; the call with a point further down
    // adds the world and reproject flags.
    WorldTextEntry* c = WorldText_AddCounter(nullptr, 3, 10, 255, 255, 0, 0.5f);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->text, "3/10");
    EXPECT_EQ(c->delay, 0.1f);
    EXPECT_EQ(c->clampRadius, 0.5f);
    EXPECT_EQ(c->flags, kWTDrawSizes | kWTFadeLinear);
    const float at[3] = {1, 2, 3};
    EXPECT_EQ(WorldText_AddCounter(at, 1, 2, 0, 0, 0, 0.0f)->flags & (kWTWorldPosition | kWTReproject),
              kWTWorldPosition | kWTReproject);

    // Clearing the counters first leaves just the pop's own entries to be found.
    WorldText_Clear();
    WorldText_AddPopText("WOW", 0.1f, 0.2f, 0.5f, 1.0f, 1, 0);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{65, 59}));
    WorldTextEntry* found[2];
    // One big pop adds two entries: one grows to three times the given size, 3 * 0.5 = 1.5, the
    // other ends at 0.5.
    ASSERT_EQ(WorldText_FindByOwner(0xFF, 0, 0, -1, nullptr, found, 0), 2);
    EXPECT_EQ(found[0]->endSize, 1.5f);
    EXPECT_EQ(found[1]->endSize, 0.5f);
    EXPECT_EQ(found[0]->green, 191) << "not highlighted: orange";
}

TEST_F(WorldTextTest, AMarkerLivesThreeSeconds)
{
    // The engine's camera stands back along z and projects without change.
    const RYCAMERA keptCamera = ryFrameState.currentCamera;
    std::memcpy(ryFrameState.currentCamera.world, RyMtxIdentity, sizeof(float) * 16);
    std::memcpy(ryFrameState.currentCamera.viewProj, RyMtxIdentity, sizeof(float) * 16);
    ryFrameState.currentCamera.world[14] = -5.0f;
    // Two pairs share key 7, and both object indices lie inside the level's array of two.
    const WorldMarkerPair pairs[] = {{7, 0}, {7, 1}};
    WorldMarkerTable table{};
    table.count = 2;
    table.pairs = pairs;
    const WorldTextObject objects[2] = {handle_, handle_};
    WorldMarkerObjects level{objects, 2};
    const float at[3] = {0, 1, 0};
    EXPECT_EQ(WorldMarker_Add(&table, &level, 8, at), nullptr) << "no pair for the key";
    WorldTextEntry* e = WorldMarker_Add(&table, &level, 7, at);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->owner, 10);
    Game_FrameTime = 0.05f;
    float highest = 0.0f;
    int32_t frames = 0;
    // The owner value stays the same through the stages, so the search follows the marker from one
    // to the next. The limit of 200 stops the loop if it never ends.
    while (WorldText_FindByOwner(10, 0, 0, -1, nullptr, nullptr, 0) > 0 && frames < 200) {
        Frame();
        ++frames;
        WorldTextEntry* live[2] = {};
        if (WorldText_FindByOwner(10, 0, 0, -1, nullptr, live, 0) > 0)
            highest = std::max(highest, live[0]->position[1]);
    }
    // Three seconds at 0.05 s are 60 frames; the upper limit allows one more for each stage.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 63) << "three one-second stages";
    // The marker starts at y = 1, and 1 + 0.75 + 0.75 = 2.5.
    EXPECT_NEAR(highest, 2.5f, 1e-3f) << "risen 0.75 twice";
    ryFrameState.currentCamera = keptCamera;
}

// With the game's own entries: the framework's pause hides the entries that
// ask for it, a big pop shakes the game's camera, and the arrows pulse with
// the game clock's fraction.
TEST_F(WorldTextTest, TheGamesOwnEntriesReadThePauseTheCameraAndTheClock)
{
    GameFramework* const keptFramework = gGameFramework;
    const int32_t keptPaused = gKuboGameFramework.frame.paused;
    GameCamera* const keptCamera = gGameCamDefault;
    const GameTimerSet keptTimers = gGameTimers;
    gGameFramework = &gKuboGameFramework;

    // Five seconds keep the entry alive through both frames, so a missing print can come only from
    // the pause.
    WorldTextRequest r = Text("HIDE", kWTHideWhenPaused | kWTAllViews, 5.0f);
    ASSERT_NE(WorldText_Add(&r), nullptr);
    gKuboGameFramework.frame.paused = 1;
    Frame();
    EXPECT_TRUE(Printed().empty()) << "hidden while the framework pauses";
    gKuboGameFramework.frame.paused = 0;
    Frame();
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0].text, "HIDE");

    // The camera starts zeroed, so the shake values below come from the pop. It is a local, so the
    // global must be set back before the test returns.
    GameCamera camera{};
    gGameCamDefault = &camera;
    WorldText_AddPopText("BIG", 0.0f, 0.0f, 0.5f, 1.0f, 1, 1);
    EXPECT_EQ(camera.shakeStrength, 1.0f);
    EXPECT_EQ(camera.shakeTimeLeft, 1.0f);
    EXPECT_EQ(camera.shakeSpeed, 1.0f);

    // The arrows' alpha follows sin(360 * 4 * (T mod 0.25)) of the clock's fraction.
    // Each arrow prints in the colour a plain print of the entry at that alpha gets.
    WorldTextEntry arrows{};
    arrows.alpha = 100;
    const float at[3] = {};
    const auto colourAt = [&](uint8_t alpha) {
        WorldTextEntry plain = arrows;
        plain.alpha = alpha;
        Printed().clear();
        WorldText_PrintEntry(&plain, ">", at, 1.0f, 0);
        return Printed().empty() ? 0u : Printed()[0].colour;
    };
    // At a sine of zero the arrows have 80 of the entry's 100 alpha, at the peak all 100. If both
    // printed in one colour, the checks below would prove nothing.
    const uint32_t dim = colourAt(80), full = colourAt(100);
    ASSERT_NE(dim, full);
    Printed().clear();
    gGameTimers.free.fraction = 0.0f;
    WorldText_DrawArrows(nullptr, &arrows, at, 1.0f);
    gGameTimers.free.fraction = 0.0625f; // a quarter turn: the sine's peak
    WorldText_DrawArrows(nullptr, &arrows, at, 1.0f);
    // Each call prints four arrows, so run 0 belongs to the first call and run 4 to the second.
    ASSERT_EQ(Printed().size(), 8u);
    EXPECT_EQ(Printed()[0].colour, dim);
    EXPECT_EQ(Printed()[4].colour, full);

    gGameTimers = keptTimers;
    gGameCamDefault = keptCamera;
    gKuboGameFramework.frame.paused = keptPaused;
    gGameFramework = keptFramework;
}

// In split screen each view shows the entries of its own slot's player, and a
// drawn entry gets that slot's view record.
TEST_F(WorldTextTest, InSplitScreenEachViewShowsItsOwnPlayersEntries)
{
    VirtualSplitScreen* const kept = Framework_GetSplitScreen();
    auto split = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(split.get());
    split->viewCount = 2;
    split->activeSlots = 2;
    split->mode = 0;
    for (int32_t slot = 0; slot < 2; ++slot) {
        // Crossing players and slots tells a match by player from a match by slot index: player 0
        // sits in slot 1.
        split->slots[slot].player = uint8_t(1 - slot); // the second player in the first slot
        split->slots[slot].view = int8_t(slot);
        split->views[slot].splitWeight = 0.5f;
    }
    Framework_SetSplitScreen(split.get());

    WorldTextRequest first = Text("ONE", kWTPlayerOnly | kWTAllViews | kWTNoFacingTest, 5.0f);
    first.player = 0;
    WorldTextRequest second = Text("TWO", kWTPlayerOnly | kWTAllViews | kWTNoFacingTest, 5.0f);
    second.player = 1;
    ASSERT_NE(WorldText_Add(&first), nullptr);
    ASSERT_NE(WorldText_Add(&second), nullptr);
    // Static so that the captureless draw callback can reach it; cleared because it outlives one
    // run of the test.
    static std::vector<const void*> views;
    views.clear();
    WorldTextRequest drawn = Text(nullptr, kWTPlayerOnly | kWTAllViews | kWTNoFacingTest, 5.0f);
    drawn.player = 0;
    drawn.draw = [](void* view, WorldTextEntry*, const float*, float) { views.push_back(view); };
    ASSERT_NE(WorldText_Add(&drawn), nullptr);
    WorldText_Draw();
    ASSERT_EQ(Printed().size(), 2u) << "each entry once, in its player's view";
    // ONE prints first although its player has the second slot, so the order follows the entries
    // and not the slots.
    EXPECT_EQ(Printed()[0].text, "ONE");
    EXPECT_EQ(Printed()[1].text, "TWO");
    // Player 0 is in slot 1, whose view index is 1, so the callback receives that record.
    EXPECT_EQ(views, (std::vector<const void*>{&split->views[1]}));

    // The global goes back before split is destroyed.
    Framework_SetSplitScreen(kept);
}

// The arrows around a point stand closer in the panel's narrow layout (split
// screen or a 4:3 display): 0.2125 of the size across instead of 0.25.
TEST_F(WorldTextTest, TheArrowsCloseUpInThePanelsNarrowLayout)
{
    const PanelLayout kept = gPanelLayout;
    WorldTextEntry e{};
    e.alpha = 128;
    const float at[3] = {0.0f, 0.0f, 1.0f};
    // Where the '>' arrow lands, and where a '>' printed plainly at x lands.
    const auto arrowX = [&] {
        for (const auto& run : Printed())
            if (run.text == ">")
                return run.x;
        // A place far outside the view, so a missing arrow fails the comparison.
        return 99.0f;
    };
    // Expected places go through the same printer, so both sides are in its own units.
    const auto printedAt = [&](float x) {
        const float p[3] = {x, 0.0f, 1.0f};
        Printed().clear();
        WorldText_PrintEntry(&e, ">", p, 1.0f, 0);
        return arrowX();
    };
    // The '>' arrow stands left of the point, so at x = 0 and size 1 its offset is the plain x.
    const float wide = printedAt(-0.25f), narrowed = printedAt(-0.2125f);
    ASSERT_NE(wide, narrowed);
    for (int32_t narrow : {0, 1}) {
        gPanelLayout.narrow = narrow;
        Printed().clear();
        WorldText_DrawArrows(nullptr, &e, at, 1.0f);
        EXPECT_FLOAT_EQ(arrowX(), narrow ? narrowed : wide) << narrow;
    }
    gPanelLayout = kept;
}

} // namespace
