/*
 * Drives the HUD panel logic with hand-picked frame times and reads the outcome back from recorded
 * prints, thing draws, sound voices and public fields. The early tests call the notice, element
 * and frame-rate functions on local structs; the later ones build a whole GamePanel and go through
 * its Update and Draw. Much of the input is global, such as the frame time, player slots, current
 * world, cutscene state and text table, so tests save what they change and put it back before the
 * locals it points to are gone. A panel registers itself in gGamePanels while it lives, which is
 * why several tests give it an inner block.
 */
#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/hud/GamePanel.h"

#include "game/hud/KuboapiText.h"
#include "game/hud/GameTimers.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterInstance.h"
#include "game/hud/PanelPrintsTestSupport_test.h"
#include "game/sound/GameSoundTestSupport_test.h"

#include "game/app/KuboGameFramework.h"
#include "game/levels/LevelTable.h"
#include "ry2api/ry3d/rydisplaysettings.h"
#include "gameapi/framework/GameFramework.h"

#include "gameapi/framework/FrameworkGameHooks.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The notices' slide sounds on the real sound thing: 283 in, 284 hold, 285 out.
class GamePanelTest : public GameSoundTest {
protected:
    // Gives the three slide sounds three different names, so that Voices can count them apart. The
    // base fixture is set up first because the mapping belongs to it.
    void SetUp() override
    {
        GameSoundTest::SetUp();
        MapSound(283, "hit");
        MapSound(284, "far");
        MapSound(285, "twelve");
    }
    // Sums the slide sounds, so 0 means that no notice has started to move on either side.
    int32_t AllVoices() { return Voices("hit") + Voices("far") + Voices("twelve"); }
};

// Three notices at about 3.0 s apiece need some 9 s. The loop ends once the queue is empty and the
// state is back to 0; the cap of 60 * 20 frames, 20 s, only stops a panel that never gets there.
TEST_F(GamePanelTest, QueuedNoticesPlayOneAfterAnother)
{
    GamePanelNotices notices;
    for (uint16_t id : {4, 5, 6})
        ASSERT_EQ(NoticePanel_Queue(&notices.sides[0], id), 1);
    const float dt = 1.0f / 60.0f;
    std::vector<float> starts;
    float t = 0.0f;
    int32_t lastState = 0;
    for (int32_t frame = 0; frame < 60 * 20 && (notices.sides[0].count > 0 || notices.sides[0].state != 0); ++frame) {
        GamePanel_UpdateNotices(&notices, dt, 0);
        t += dt;
        // A notice stays in state 1 for many frames, about 30 for a 0.5 s slide at 60 frames a
        // second, so only the step into the state is noted as a start.
        if (notices.sides[0].state == 1 && lastState != 1)
            starts.push_back(t);
        lastState = notices.sides[0].state;
    }
    EXPECT_EQ(Voices("hit"), 3) << "each notice slides in";
    EXPECT_EQ(Voices("far"), 3);
    EXPECT_EQ(Voices("twelve"), 3);
    EXPECT_EQ(notices.sides[0].count, 0);
    EXPECT_EQ(notices.sides[0].state, 0);
    // Has to be an ASSERT: the lines after it index starts[1] and starts[2].
    ASSERT_EQ(starts.size(), 3u);
    // Slide in, hold 1.0 s, slide out, drop, hold 0.5 s: 3.0 s a notice.
    EXPECT_NEAR(starts[1] - starts[0], 3 * kNoticeTween + 1.5f, 0.05f);
    // The expected gap is 3 * 0.5 + 1.5 = 3.0 s. The tolerance of 0.05 s is three frames, room for
    // slides and holds that end on a frame boundary rather than exactly on time.
    EXPECT_NEAR(starts[2] - starts[1], 3 * kNoticeTween + 1.5f, 0.05f);
}

TEST_F(GamePanelTest, ANoticeQueuedInAPauseWaitsForThePauseAndItsTimer)
{
    GamePanelNotices notices;
    notices.timers[1] = 0.5f;
    NoticePanel_Queue(&notices.sides[1], 9);
    // 120 paused frames are 2 s, four times the side's 0.5 s timer, so a timer that ran on during
    // the pause would have let the notice out here.
    for (int32_t i = 0; i < 120; ++i)
        GamePanel_UpdateNotices(&notices, 1.0f / 60.0f, 1);
    EXPECT_EQ(AllVoices(), 0) << "nothing moves in a pause";
    // Compared exactly, since a paused update must not touch the timer at all.
    EXPECT_EQ(notices.timers[1], 0.5f);
    int32_t shownAt = -1;
    for (int32_t i = 0; i < 60 && shownAt < 0; ++i) {
        GamePanel_UpdateNotices(&notices, 1.0f / 60.0f, 0);
        if (AllVoices() > 0)
            shownAt = i;
    }
    // 0.5 s is 30 frames of 1/60, and the 30th frame has index 29. Repeated subtraction of a
    // rounded dt can leave a tiny remainder, which costs one more frame, so 30 is accepted too.
    EXPECT_GE(shownAt, 29) << "the side's timer ran out first";
    EXPECT_LE(shownAt, 30);
    EXPECT_EQ(notices.sides[0].state, 0) << "the other side stays idle";
}

// Ids 0 to 31 fill the queue and the 33rd call is refused with 0, leaving the stored ids as they
// were.
TEST_F(GamePanelTest, TheQueueHoldsThirtyTwo)
{
    NoticePanel panel;
    for (int32_t i = 0; i < kNoticeQueue; ++i)
        EXPECT_EQ(NoticePanel_Queue(&panel, static_cast<uint16_t>(i)), 1);
    EXPECT_EQ(NoticePanel_Queue(&panel, 99), 0);
    // Entering state 5 takes the front notice off: the ids move down one place, so id 1 comes to
    // the front and the freed last place is filled with kNoNotice.
    NoticePanel_SetState(&panel, 5);
    EXPECT_EQ(panel.queue[0], 1);
    EXPECT_EQ(panel.queue[kNoticeQueue - 1], kNoNotice);
    NoticePanel_Reset(&panel);
    EXPECT_EQ(panel.count, 0);
    EXPECT_EQ(panel.queue[0], kNoNotice);
    // 1 - (1 - 0.5)^3 = 1 - 0.125 = 0.875, which a float holds exactly, so no tolerance is needed.
    EXPECT_EQ(NoticePanel_Ease(0.5f), 0.875f);
}

// A covering transition outranks a running show timer: with 5 s on the timer, 30 frames of 1/60 at
// the default rate of 1 still take the visibility from 1.0 to 0.5.
TEST_F(GamePanelTest, ElementsFadeUnderACoveringTransition)
{
    HudElement e;
    e.visibility = 1.0f;
    e.showTimer = 5.0f;
    HudElementScene scene;
    scene.transitionLevel = 0.3f;
    for (int32_t i = 0; i < 30; ++i)
        HudElement_Update(&e, &scene, 1.0f / 60.0f);
    EXPECT_NEAR(e.visibility, 0.5f, 1e-4f);
    scene.transitionLevel = 0.0f;
    // With the transition gone the timer counts again, and 0.25 s at rate 1 raises 0.5 to 0.75.
    HudElement_Update(&e, &scene, 0.25f);
    EXPECT_NEAR(e.visibility, 0.75f, 1e-4f) << "shown again while its timer runs";
    // A fresh element has no show time, so the answer depends on the scene alone: hidden by
    // default, shown when pinned, and hidden again when a cutscene runs, which beats the pin.
    HudElement idle;
    EXPECT_EQ(HudElement_ShouldShow(&idle, &scene), 0);
    scene.pinned = 1;
    EXPECT_EQ(HudElement_ShouldShow(&idle, &scene), 1);
    scene.cutscene = 1;
    EXPECT_EQ(HudElement_ShouldShow(&idle, &scene), 0);
}

// Rounding matters because 1 divided by a float 1/30 need not come out as exactly 30. A frame time
// of 0 has to give 0 instead of a division by zero.
TEST_F(GamePanelTest, FrameRateReadOut)
{
    char text[16];
    GamePanel_FrameRateText(1.0f / 30.0f, text, sizeof text);
    EXPECT_STREQ(text, "fps: 30");
    GamePanel_FrameRateText(0.0f, text, sizeof text);
    EXPECT_STREQ(text, "fps: 0");
}

} // namespace

#include "game/hud/Panel.h"
#include "game/app/PlayModes.h"
#include "game/hub/HubScreens.h"
#include "gameapi/framework/FrameworkText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/levels/LevelTable.h"

#include <string>
#include <vector>

namespace {

// Segments() fills this by position, so the order of the fields must match the order of the values
// in its push_back.
struct Segment {
    int32_t object;
    float x, y, z, size;
    float alpha = 1.0f;
};

// Fixture for what the panel draws: prints_ records the text and things_ the segment objects,
// whose ids run from kBarSegmentEmpty to kBarSegmentFull. Both keep adding up until cleared, so a
// test that draws twice clears in between or allows for the earlier entries.
struct GamePanelDrawTest : ::testing::Test {
    hudtest::PanelPrints prints_; // what the real printer drew
    std::vector<std::string> Printed() const { return prints_.Texts(); }
    // The bar's ten segment things, loaded: the segments are read back from the engine's draws.
    game::test::LoadedThings<10> things_{{166, 167, 168, 169, 170, 171, 172, 173, 174, 175}};
    std::vector<Segment> Segments() const
    {
        std::vector<Segment> out;
        for (const game::test::ThingDraw& d : things_.Draws())
            out.push_back({d.thing, d.x, d.y, d.z, d.scale, d.alpha});
        return out;
    }
    // Points the global text table at texts_, where every entry reads "Press" except 261 and 262,
    // so a printed "Press" only shows that some other entry was used. The table keeps a raw
    // pointer into texts_, so the vector must not grow while a test runs.
    void SetUp() override
    {
        savedText_ = gKuboapiText.table, savedTextCount_ = gKuboapiText.count;
        texts_.assign(kKuboTextCount, "Press");
        texts_[261] = "Buy", texts_[262] = "Price";
        gKuboapiText.table = texts_.data(), gKuboapiText.count = kKuboTextCount;
        gGamePanelBar = GamePanelBarState{};
    }
    // Without this the global table would point into a destroyed vector, and a phase or wide
    // layout set by one test would carry over into the next.
    void TearDown() override
    {
        gKuboapiText.table = savedText_, gKuboapiText.count = savedTextCount_;
        gGamePanelBar = GamePanelBarState{};
    }
    std::vector<const char*> texts_;
    const char** savedText_ = nullptr;
    int32_t savedTextCount_ = 0;
    std::vector<int32_t> Objects() const
    {
        std::vector<int32_t> o;
        for (const Segment& s : Segments())
            o.push_back(s.object);
        return o;
    }
};

TEST_F(GamePanelDrawTest, SegmentBarShowsTheFractionInTenObjects)
{
    GamePanel_DrawBar(0.0f, 0.5f, 35, 100, 1.0f, 1.0f, 1.0f, 0);
    EXPECT_EQ(Objects(), (std::vector<int32_t>{175, 175, 175, 170, 166, 166, 166, 166, 166, 166}));
    // Ten segments centred on x put the first one 4.5 spacings to the left. The depth falls from
    // 1.009 to 1.0 over the nine steps, 0.001 a segment.
    EXPECT_NEAR(Segments()[0].x, -4.5f * 0.02975f, 1e-6f);
    EXPECT_NEAR(Segments()[0].z, 1.009f, 1e-6f);
    EXPECT_NEAR(Segments()[9].z, 1.0f, 1e-6f);
    EXPECT_NEAR(Segments()[0].size, 0.085f, 1e-6f);
    // A full bar shimmers: each segment one object further, from 10 x phase before 175.
    things_.Clear();
    // 10 x 0.25 = 2.5 is cut down to 2, so the first segment shows 175 - 2 = 173. The following
    // ones count up and wrap from 175 to 166.
    gGamePanelBar.phase = 0.25f;
    GamePanel_DrawBar(0.0f, 0.5f, 100, 100, 1.0f, 1.0f, 1.0f, 0);
    EXPECT_EQ(Objects(), (std::vector<int32_t>{173, 174, 175, 166, 167, 168, 169, 170, 171, 172}));
    // The wide layout outside the builder's play mode scales and lowers the bar.
    things_.Clear();
    // builderPlayMode is still 0 from SetUp, so the wide layout applies: y goes from 0.5 to 0.45
    // and the size grows by 1.125. The phase left at 0.25 has no say here, as the shimmer needs a
    // full bar.
    gGamePanelBar.wideLayout = 1;
    GamePanel_DrawBar(0.0f, 0.5f, 0, 100, 1.0f, 1.0f, 1.0f, 0);
    EXPECT_NEAR(Segments()[0].y, 0.45f, 1e-6f);
    EXPECT_NEAR(Segments()[0].size, 0.085f * 1.125f, 1e-6f);
    // A total of 0 draws nothing rather than dividing by it.
    things_.Clear();
    GamePanel_DrawBar(0.0f, 0.5f, 5, 0, 1.0f, 1.0f, 1.0f, 0);
    EXPECT_TRUE(Segments().empty());
}

// The panel's meter is the segment bar; a flash lays a fading second bar over it.
TEST_F(GamePanelDrawTest, TheMeterIsTheSegmentBarWithItsFlashOnTop)
{
    // Half of the maximum is exactly five full segments with no partial one, and a flash of 0 must
    // not add a second set of draws.
    GamePanel_DrawMeter(nullptr, 0.0f, 1.0f, 50, 100, 0, 1.0f, 1.0f, 0.0f, 0);
    ASSERT_EQ(Segments().size(), 10u);
    EXPECT_EQ(Objects(), (std::vector<int32_t>{175, 175, 175, 175, 175, 166, 166, 166, 166, 166}));
    EXPECT_FLOAT_EQ(Segments()[0].y, 1.0f);
    EXPECT_FLOAT_EQ(Segments()[0].alpha, 1.0f);
    things_.Clear();
    GamePanel_DrawMeter(nullptr, 0.0f, 1.0f, 50, 100, 0, 1.0f, 1.0f, 0.25f, 0);
    ASSERT_EQ(Segments().size(), 20u);
    // Draws are recorded in order, so entries 0 to 9 are the bar and 10 to 19 the flash over it:
    // the same objects, with the flash value as their alpha.
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(Segments()[10 + i].object, Segments()[i].object);
        EXPECT_FLOAT_EQ(Segments()[10 + i].alpha, 0.25f);
    }
    // A flash out of range is held to 0..1; a maximum of 0 draws nothing.
    things_.Clear();
    GamePanel_DrawMeter(nullptr, 0.0f, 1.0f, 50, 100, 0, 1.0f, 1.0f, 3.0f, 0);
    ASSERT_EQ(Segments().size(), 20u);
    EXPECT_FLOAT_EQ(Segments()[19].alpha, 1.0f);
    things_.Clear();
    GamePanel_DrawMeter(nullptr, 0.0f, 1.0f, 50, 0, 0, 1.0f, 1.0f, 1.0f, 0);
    EXPECT_TRUE(Segments().empty());
}

TEST_F(GamePanelDrawTest, PurchaserShowsTitleNamePriceAndHint)
{
    PurchaserView view;
    view.displayName = "Someone";
    view.price = 2500;
    // At a fade of 0 nothing is printed at all, rather than text with an alpha of 0.
    GamePanel_DrawPurchaser(0.0f, &view);
    EXPECT_TRUE(Printed().empty());
    GamePanel_DrawPurchaser(1.0f, &view);
    // The title and the price label come from entries 261 and 262, the name and number from the
    // view, and the hint from one of the entries filled with "Press".
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Buy", "Someone", "Price: 2500", "Press"}));
    prints_.Clear();
    view.vehicle = 1;
    GamePanel_DrawPurchaser(0.5f, &view);
    // This title is not in the test's text table, so a vehicle replaces the looked-up "Buy" with
    // fixed text.
    EXPECT_EQ(Printed().front(), "Vehicle Purchaser");
}

} // namespace

#include "game/hud/GameTimers.h"
#include "game/hud/HudSteps.h"
#include "game/basics/GameMaths.h"

namespace {

TEST(GamePanelThing, UpdateTurnsItsSpinsRunsNoticesAndFadesElements)
{
    const float saved = Game_FrameTime;
    Game_FrameTime = 0.5f;
    {
        // The inner block ends the panel's life before the checks on gGamePanels below, which
        // expect its destructor to have cleared the slot.
        GamePanel panel;
        EXPECT_STREQ(panel.GetName(), "Panel");
        ASSERT_TRUE(gGamePanels[0] == &panel || gGamePanels[1] == &panel);
        panel.elements[1].showTimer = 2.0f;
        NoticePanel_Queue(&panel.notices.sides[0], 7);
        panel.Update(nullptr, nullptr, 0);
        // Half a second at 135 and 90 degrees per second gives 67.5 and 45.
        EXPECT_FLOAT_EQ(panel.spins[0], 67.5f);
        EXPECT_FLOAT_EQ(panel.spins[1], 45.0f);
        // One update starts the notice but does not finish its slide as well, although 0.5 s is
        // the whole of kNoticeTween.
        EXPECT_EQ(panel.notices.sides[0].state, 1);
        EXPECT_FLOAT_EQ(panel.elements[1].visibility, 0.5f);
        EXPECT_FLOAT_EQ(panel.elements[2].visibility, 0.0f);
        // Eleven updates in all would add up to 742.5 degrees, so a value below 360 shows that the
        // spin wraps.
        for (int i = 0; i < 10; ++i)
            panel.Update(nullptr, nullptr, 0);
        EXPECT_LT(panel.spins[0], 360.0f);
        // The level start's reset through the game core's step.
        panel.purchaserFade = 1.0f;
        // The panel is not passed in: the reset finds it through gGamePanels, and must also accept
        // both slots being null, as the last call does.
        GamePanels_Reset();
        EXPECT_EQ(panel.notices.sides[0].count, 0);
        EXPECT_FLOAT_EQ(panel.purchaserFade, 0.0f);
        EXPECT_FLOAT_EQ(panel.elements[1].visibility, 0.0f);
    }
    EXPECT_EQ(gGamePanels[0], nullptr);
    EXPECT_EQ(gGamePanels[1], nullptr);
    GamePanels_Reset(); // no panels: nothing
    Game_FrameTime = saved;
}

// A player's hearts going down or up slide the HUD in; a character newly in
// the slot, or the level start's reset, only notes its hearts.
TEST(GamePanelThing, AChangeOfAPlayersHeartsShowsTheHud)
{
    const float saved = Game_FrameTime;
    CharacterInstance* const savedSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    const GameHudTiming savedHud = gGameHud;
    // With a frame time of 0 no show time runs off between steps, so the timer can be compared
    // with the full kHeartsShownSeconds.
    Game_FrameTime = 0.0f;
    gGameHud.showTimer = 0.0f;
    // Declared outside the panel's block so that they outlive the panel, which remembers the
    // characters by pointer in seenHeartsOf.
    CharacterInstance walker, other;
    walker.hitPoints = walker.maxHitPoints = 4;
    other.hitPoints = other.maxHitPoints = 2;
    {
        GamePanel panel;
        PlayerSlots[0] = &walker;
        PlayerSlots[1] = nullptr;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(gGameHud.showTimer, 0.0f) << "first seen";
        walker.hitPoints = 3;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(gGameHud.showTimer, kHeartsShownSeconds) << "a hit";
        gGameHud.showTimer = 0.0f;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(gGameHud.showTimer, 0.0f) << "no change";
        walker.hitPoints = 4;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(gGameHud.showTimer, kHeartsShownSeconds) << "healed";
        gGameHud.showTimer = 0.0f;
        // The slot's hit points go from 4 to 2 here, which by number alone would look like a hit.
        // The panel also compares the character, so a tag only notes the new count.
        PlayerSlots[0] = &other;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(gGameHud.showTimer, 0.0f) << "a tag to another character";
        // The reset forgets the noted count, so the drop from 2 to 1 that follows is taken as a
        // first sight, unlike the drop from 4 to 3 above.
        GamePanels_Reset();
        other.hitPoints = 1;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(gGameHud.showTimer, 0.0f) << "after the level start's reset";
        EXPECT_FLOAT_EQ(panel.scaleA[0], 1.0f) << "hearts stand where the row puts them";
        EXPECT_FLOAT_EQ(panel.scaleA[1], 1.0f);
    }
    PlayerSlots[0] = savedSlots[0];
    PlayerSlots[1] = savedSlots[1];
    gGameHud = savedHud;
    Game_FrameTime = saved;
}

// With the game's own entries the framework's pause holds the notices.
TEST(GamePanelThing, TheFrameworksPauseHoldsTheNotices)
{
    const float saved = Game_FrameTime;
    GameFramework* const savedFramework = gGameFramework;
    const int32_t savedPaused = gKuboGameFramework.frame.paused;
    Game_FrameTime = 0.5f;
    // The panel learns of the pause through gGameFramework, so the pointer has to lead to the
    // framework object whose paused word the test sets.
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.paused = 1;
    {
        GamePanel panel;
        NoticePanel_Queue(&panel.notices.sides[0], 7);
        panel.Update(nullptr, nullptr, 0);
        EXPECT_EQ(panel.notices.sides[0].state, 0);
        EXPECT_EQ(panel.notices.sides[0].count, 1);
        gKuboGameFramework.frame.paused = 0;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_EQ(panel.notices.sides[0].state, 1);
    }
    gKuboGameFramework.frame.paused = savedPaused;
    gGameFramework = savedFramework;
    Game_FrameTime = saved;
}

TEST_F(GamePanelDrawTest, DrawShowsThePurchaserAndTheFrameRate)
{
    GamePanel panel;
    panel.purchaserFade = 1.0f;
    panel.purchaser.displayName = "Someone";
    panel.frameRateShown = 1;
    const float saved = Game_FrameTime;
    Game_FrameTime = 1.0f / 30.0f;
    panel.Draw();
    // Put back before the ASSERT below, because a failed ASSERT leaves the test at once and would
    // skip it.
    Game_FrameTime = saved;
    ASSERT_GE(Printed().size(), 5u);
    EXPECT_EQ(Printed()[0], "Buy");
    // The purchaser prints its four texts first, at 0 to 3, so the frame rate comes fifth.
    EXPECT_EQ(Printed()[4], "fps: 30");
    prints_.Clear();
    panel.promptLabel = "Enter";
    panel.DrawPrompt();
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed()[0], "(Enter)");
    prints_.Clear();
    panel.DrawMultiplierText(4, 1.0f);
    EXPECT_EQ(Printed().back(), "x4");
}

// Outside cutscenes the panel draws the area's and the level's own HUD, area first.
TEST_F(GamePanelDrawTest, TheWorldsAreaAndLevelDrawTheirHudWithThePanel)
{
    // The callbacks are plain function pointers, so their lambdas cannot capture; a static is what
    // they can still reach. It outlasts the test, hence the clear before use.
    static std::vector<std::string> drawn;
    drawn.clear();
    AreaRecord area;
    LevelRecord level;
    area.callbacks[kSlotDrawHud] = [](WorldInfo*) { drawn.push_back("area"); };
    level.callbacks[kSlotDrawHud] = [](WorldInfo*) { drawn.push_back("level"); };
    WorldInfo world;
    world.area = &area;
    world.level = &level;
    WorldInfo* const saved = gCurrentWorld;
    gCurrentWorld = &world;
    GamePanel panel;
    panel.Draw();
    EXPECT_EQ(drawn, (std::vector<std::string>{"area", "level"}));
    // Without a world there is no area or level to ask, so the count stays at 2.
    gCurrentWorld = nullptr;
    panel.Draw();
    EXPECT_EQ(drawn.size(), 2u);
    gCurrentWorld = saved;
}

// The hub screen up over play is drawn with the panel: the challenge's end screen shows the time
// left (none, past the limit) until it is closed.
TEST_F(GamePanelDrawTest, TheChallengeEndScreenIsDrawnWithThePanelWhileItIsUp)
{
    const GameTimerSet savedTimers = gGameTimers;
    AreaRecord area;
    // 95 s played against a limit of 90 would leave -5 s; the screen is expected to hold that at
    // 0.
    area.timeTrialTime = 90;
    LevelRecord level;
    WorldInfo world;
    world.area = &area;
    world.level = &level;
    WorldInfo* const saved = gCurrentWorld;
    gCurrentWorld = &world;
    gPlayState.challengeMode = 2;
    gGameTimers.play.time = 0.1f;
    gGameTimers.areaChallenge.time = 95.0f;
    char left[32];
    // The expected text is made with FormatTime itself, so the test does not depend on how a time
    // is written.
    FormatTime(0.0f, 0, 1, 1, left, sizeof left);
    auto printedTime = [&] {
        for (const std::string& t : Printed())
            if (t == left)
                return true;
        return false;
    };
    GamePanel panel;
    panel.Draw();
    // Drawn once before the screen is up, to show that no other part of the panel prints this time
    // and the later match can only come from the screen.
    EXPECT_FALSE(printedTime());
    HubScreen_Show(kHubScreenChallengeEnd);
    prints_.Clear();
    panel.Draw();
    EXPECT_TRUE(printedTime()) << left;
    HubScreen_Close();
    // Earlier prints stay recorded, so without this clear the time from the previous draw would be
    // found again.
    prints_.Clear();
    panel.Draw();
    EXPECT_FALSE(printedTime());
    gPlayState.challengeMode = 0;
    gGameTimers = savedTimers;
    gCurrentWorld = saved;
}

} // namespace

namespace {

// The character prompt shows for a character and is hidden only by that
// character; the layout factors follow the flag and the display mode.
TEST(GamePanelPrompt, APromptIsHiddenOnlyByItsOwnCharacterAndTheLayoutFollowsTheDisplayMode)
{
    GamePanel panel;
    Panel_ShowCharacterPrompt(&panel, 12);
    EXPECT_EQ(panel.promptValue, 1.0f);
    EXPECT_EQ(panel.promptCharacter, 12);
    Panel_HideCharacterPrompt(&panel, 13);
    EXPECT_EQ(panel.promptValue, 1.0f) << "another character's leaving";
    Panel_HideCharacterPrompt(&panel, 12);
    EXPECT_EQ(panel.promptValue, 0.0f);
    // A null panel is accepted by both calls, which then do nothing.
    Panel_ShowCharacterPrompt(nullptr, 1);
    Panel_HideCharacterPrompt(nullptr, 1);

    // The constructor already leaves the pair that flag 0 gives.
    EXPECT_FLOAT_EQ(panel.layoutFactors[0], 0.5237316f) << "as created";
    const uint32_t savedMode = RenderDisplayMode, savedSetting = SaveDisplaySetting;
    // Flag 0 gives its own pair whatever the mode. With flag 1, mode 2 picks the first of two
    // pairs, and so does mode 3 with setting 2. Mode 3 with setting 1 picks the other pair, as
    // does mode 0 even with setting 2, so there the setting alone is not enough.
    struct Case {
        int32_t flag;
        uint32_t mode, setting;
        float a, b;
    } cases[] = {
        {0, 2, 0, 0.5237316f, 0.3912664f}, {1, 2, 0, 0.5728314f, 0.3554585f}, {1, 3, 2, 0.5728314f, 0.3554585f},
        {1, 3, 1, 0.6055647f, 0.3384280f}, {1, 0, 2, 0.6055647f, 0.3384280f},
    };
    for (const Case& c : cases) {
        RenderDisplayMode = c.mode;
        SaveDisplaySetting = c.setting;
        Panel_SetLayoutFactors(&panel, c.flag);
        EXPECT_FLOAT_EQ(panel.layoutFactors[0], c.a) << c.flag << " " << c.mode << " " << c.setting;
        EXPECT_FLOAT_EQ(panel.layoutFactors[1], c.b) << c.flag << " " << c.mode << " " << c.setting;
    }
    RenderDisplayMode = savedMode;
    SaveDisplaySetting = savedSetting;
}

} // namespace

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/transitions/FrameFx.h"
#include "game/front-end/PrintedTextTestSupport_test.h"

namespace {

// The panel's draw during a cutscene: the letterbox, the cutscene's skip
// prompt while its prompt time runs, and none of the players' HUD.
TEST(GamePanelCutscene, ADrawDuringACutsceneShowsItsSkipPrompt)
{
    game::test::PrintedText printed;
    const CutsceneState savedState = gCutscenes;
    const uint8_t savedPlaying = gCutscenePlaying;
    LevelCutscene cutscene;
    gCutscenes.current = &cutscene;
    gCutscenes.skipText = "Skip";
    gCutscenePlaying = 1;
    {
        GamePanel panel;
        panel.Draw();
        // The skip text is already set, so its absence shows that skipPromptTime alone decides
        // whether it is drawn.
        EXPECT_TRUE(printed.Texts().empty()) << "no prompt before a skip is asked for";
        cutscene.skipPromptTime = 1.0f;
        panel.Draw();
        // The exact match also shows that none of the players' HUD text is printed next to the
        // prompt.
        EXPECT_EQ(printed.Texts(), (std::vector<std::string>{"Skip"}));
    }
    gCutscenePlaying = savedPlaying;
    gCutscenes = savedState;
}

// The panel's update moves the freeze fade, and holds it while a still is requested.
TEST(GamePanelFreezeFade, TheUpdateMovesTheFreezeFadeUnlessAStillIsBeingTaken)
{
    const float savedTime = Game_FrameTime;
    const float savedFade = gFreezeFade;
    const StillScreenState savedStill = gStillScreen;
    VirtualSplitScreen* const savedSplit = Framework_GetSplitScreen();
    Framework_SetSplitScreen(nullptr); // one view
    // The fade moves by twice the frame time, 0.2 an update, so the steps below read 0.5, 0.3,
    // 0.5, 0.5 (held) and 0.7.
    Game_FrameTime = 0.1f;
    gFreezeFade = 0.5f;
    gStillScreen = StillScreenState{};
    {
        GamePanel panel;
        // In one view with no still shown the fade falls by twice the frame time.
        panel.Update(nullptr, nullptr, 0);
        EXPECT_NEAR(gFreezeFade, 0.3f, 1e-5f);
        gStillScreen.show = 1;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_NEAR(gFreezeFade, 0.5f, 1e-5f) << "frozen, it rises";
        gStillScreen.requested = 1;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_NEAR(gFreezeFade, 0.5f, 1e-5f) << "held while the still is requested";
        // One update after the request ends is enough: captureHold goes from 1 to 0 and the fade
        // moves in that same update.
        gStillScreen.requested = 0;
        panel.Update(nullptr, nullptr, 0);
        EXPECT_NEAR(gFreezeFade, 0.7f, 1e-5f) << "the hold has counted down";
    }
    Framework_SetSplitScreen(savedSplit);
    gStillScreen = savedStill;
    gFreezeFade = savedFade;
    Game_FrameTime = savedTime;
}

// With the game's own entry a level with flag bit 11 keeps the panel away.
TEST(GamePanelThing, ALevelWithFlagElevenBlocksThePanel)
{
    WorldInfo* const savedWorld = gCurrentWorld;
    LevelRecord level;
    WorldInfo world;
    world.level = &level;
    gCurrentWorld = &world;
    GamePanel panel;
    EXPECT_EQ(panel.IsBlocked(0), 0);
    // Bit 11 alone (2048) blocks both players, since the flag belongs to the level. The inverse
    // mask below sets the other bits, so a test of the wrong bit would show up there.
    level.flags = 1u << 11;
    EXPECT_EQ(panel.IsBlocked(0), 1);
    EXPECT_EQ(panel.IsBlocked(1), 1);
    level.flags = ~(1u << 11);
    EXPECT_EQ(panel.IsBlocked(1), 0) << "the other flags leave it";
    // With no current world there is no level flag to read, and the panel counts as not blocked.
    gCurrentWorld = nullptr;
    EXPECT_EQ(panel.IsBlocked(0), 0);
    gCurrentWorld = savedWorld;
}

} // namespace
