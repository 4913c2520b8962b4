/*
 * Checks the player HUD by letting the panel draw through the real printer and icon draw, then
 * reading back what was drawn and where. The fixture saves the globals the HUD reads, puts two
 * plain characters and its own spell selection, options and camera in their place, and puts the
 * saved values back afterwards. Some tests call the HUD's helper functions directly with numbers
 * worked out by hand; others draw a whole panel and search the recorded prints, icons and thing
 * draws. Both recorders gather draws until they are cleared, so a test that draws twice clears
 * them in between.
 */
#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/hud/PlayerHud.h"

#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/front-end/FrontEndView.h"
#include "game/hud/GamePanel.h"
#include "game/hud/PanelPrintsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/AreaTable.h"
#include "game/pickups/StudValues.h"
#include "game/hud/ButtonGlyphs.h"
#include "game/progress/SaveData.h"
#include "game/spells/SpellSelect.h"
#include "game/extras/Extras.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"

#include <cstdio>
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <optional>
#include <vector>

namespace {

using hudtest::Printed;
// Points into the running test's fixture, and is null between tests; Prints() dereferences it, so
// it works only between SetUp and TearDown.
hudtest::PanelPrints* gPrints = nullptr;
// What the panel printed, read back from the real printer, each run where it was asked for: the panel
// centres its lines.
std::vector<Printed> Prints()
{
    // Works on a copy, so converting the positions leaves the recorder's own list as it was and
    // Prints() can be called again on the same draws.
    std::vector<Printed> out = gPrints->All();
    for (Printed& p : out) {
        // Place turns a recorded run back into the position and scale the panel gave, taking the
        // text as top aligned, so tests can compare with the panel's own numbers and not with
        // where centring put the first letter.
        const hudtest::PanelPrints::Given g = hudtest::PanelPrints::Place(p, GUITextAlign::kTop);
        p.x = g.x, p.y = g.y, p.scale = g.scale;
    }
    return out;
}
// Same lifetime as gPrints. Icons() hands out the recorder's list by reference, so a test can
// clear it between two draws.
hubtest::DrawnIcons* gIconDraws = nullptr;
// The slot icons drawn, through the real icon draw.
std::vector<hubtest::DrawnIcons::Icon>& Icons() { return gIconDraws->icons(); }
// The state handed to PlayerHud_UpdateIconPoints. SetUp puts it back to 2, so a test may leave
// another value behind.
int32_t gState;

// Holds everything the HUD reads for two players. The characters, the spell selection and the
// option bytes are members, so the globals can point at them for the whole test; TearDown takes
// those pointers away before the members are destroyed.
class PlayerHudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each global is saved before it is replaced, so TearDown can give the next test the same
        // starting state.
        savedPoints_ = gPlayerHudPoints;
        savedFrameTime_ = Game_FrameTime;
        for (int32_t i = 0; i < 2; ++i) {
            savedSlots_[i] = PlayerSlots[i];
            savedHudCharacters_[i] = gPanelHudCharacters[i];
            characters_[i] = std::make_unique<CharacterInstance>();
            // With a height of 2 the icon targets aim 1.5 above a character's position, three
            // quarters of the way up. The expected y values in the target tests rest on this.
            characters_[i]->bodyHeight = 2.0f;
            // Under player control the icon is drawn at full alpha and may carry the multiplier;
            // one test clears this flag to get a companion.
            characters_[i]->stateFlags |= kCharPlayerControlled;
            PlayerSlots[i] = characters_[i].get();
            gPanelHudCharacters[i] = characters_[i].get();
        }
        // The recorders are built afresh for each test, so no draws carry over from the one
        // before.
        prints_.emplace();
        gPrints = &*prints_;
        // The players' characters in the panel's two player icon slots.
        icons_.emplace(16);
        gIconDraws = &*icons_;
        for (int32_t i = 0; i < 2; ++i) {
            // Types 3 and 4 are set before the icon slots are prepared from the characters, and
            // the draw test reads them back as the types of the two icons, in player order.
            characters_[i]->typeId = int16_t(3 + i);
            CharIcon_PrepareSlot(characters_[i].get(), 2 + i);
        }
        gState = 2;
        // The spell wheels closed, no score extras, the narrow layout.
        savedSelect_ = gSpellSelect;
        gSpellSelect = &select_;
        savedExtrasMask_ = gExtras.mask;
        savedBase_ = Extras_BaseMultiplier;
        // With no extras and a base of 0 no multiplier text is expected; a test that wants one
        // sets the mask itself.
        gExtras.mask = 0;
        Extras_BaseMultiplier = 0;
        savedOptions_ = gSaveData.options;
        gSaveData.options = options_;
        // No split screen: the engine view, which shows world x and y as screen x and y a tenth as large.
        savedSplit_ = Framework_GetSplitScreen();
        Framework_SetSplitScreen(nullptr);
        savedCamera_ = ryFrameState.currentCamera;
        // With this projection a point at x 2 lands at screen x 0.2, which keeps the expected
        // targets easy to work out.
        TenthView(ryFrameState.currentCamera.viewProj, 0.1f);
        gPlayerHudPoints = PlayerHudPoints{};
        // A fixed sixtieth of a second makes the easing of the icon points repeatable.
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        // The icon slots are emptied while the recorder they were prepared under still exists; the
        // pointer to it is cleared before it is destroyed.
        CharIcons_Reset();
        gIconDraws = nullptr;
        icons_.reset();
        Framework_SetSplitScreen(savedSplit_);
        ryFrameState.currentCamera = savedCamera_;
        // Only one test replaces these services, but restoring them here covers it even when an
        // assertion ends that test early.
        gChooseServices = savedChoose_;
        gSpellSelect = savedSelect_;
        gExtras.mask = savedExtrasMask_;
        Extras_BaseMultiplier = savedBase_;
        gSaveData.options = savedOptions_;
        gPrints = nullptr;
        prints_.reset();
        gPlayerHudPoints = savedPoints_;
        Game_FrameTime = savedFrameTime_;
        for (int32_t i = 0; i < 2; ++i) {
            // The slots stop pointing at the fixture's characters here, before the unique pointers
            // free them.
            PlayerSlots[i] = savedSlots_[i];
            gPanelHudCharacters[i] = savedHudCharacters_[i];
        }
    }
    // A projection that scales world x and y by the factor.
    static void TenthView(float* m, float factor)
    {
        std::fill(m, m + 16, 0.0f);
        // The matrix is diagonal and its last element is 1, so w stays 1 and dividing by it
        // changes nothing: screen x and y are the world values times the factor.
        m[0] = m[5] = factor;
        m[10] = m[15] = 1.0f;
    }
    VirtualSplitScreen* savedSplit_ = nullptr;
    RYCAMERA savedCamera_;
    // Saved when the fixture is constructed, before SetUp or the test body can change the
    // services.
    ChooseServices savedChoose_ = gChooseServices;
    SpellSelectState select_;
    SpellSelectState* savedSelect_ = nullptr;
    uint64_t savedExtrasMask_ = 0;
    uint64_t savedBase_ = 0;
    // All zero, so the display byte reads as the narrow layout until a test sets it.
    uint8_t options_[SaveLayout::kOptionsBytes] = {};
    uint8_t* savedOptions_ = nullptr;
    std::optional<hudtest::PanelPrints> prints_;
    std::optional<hubtest::DrawnIcons> icons_;
    PlayerHudPoints savedPoints_;
    float savedFrameTime_ = 0.0f;
    CharacterInstance* savedSlots_[2] = {};
    const CharacterInstance* savedHudCharacters_[2] = {};
    std::unique_ptr<CharacterInstance> characters_[2];
};

// Follows the target from world position to clamped screen point. In the first case y is (1 + 1.5)
// * 0.1 = 0.25, inside the area; in the second x would be 0.9 and y 1.05, so both stop at the
// limits, 0.555 and 0.45. The wide layout moves the x limit to 0.625 and leaves the y limit alone.
TEST_F(PlayerHudTest, IconTargetsFollowTheCharactersClampedToTheIconArea)
{
    struct Case {
        const char* what;
        float position[3];
        int32_t wide;
        float target[2];
    } cases[] = {
        {"raised to three quarters of the height", {2.0f, 1.0f, 0.0f}, 0, {0.2f, 0.25f}},
        {"clamped across and up", {9.0f, 9.0f, 0.0f}, 0, {0.555f, 0.45f}},
        {"the wide layout reaches further across", {-9.0f, -9.0f, 0.0f}, 1, {-0.625f, -0.45f}},
    };
    for (const Case& c : cases) {
        std::copy(c.position, c.position + 3, characters_[0]->position);
        options_[kOptionsDisplayByte] = uint8_t(c.wide); // the widescreen display setting
        float target[2];
        PlayerHud_IconTarget(0, target);
        EXPECT_NEAR(target[0], c.target[0], 1e-6f) << c.what;
        EXPECT_NEAR(target[1], c.target[1], 1e-6f) << c.what;
    }

    // Both players on one character: the corners.
    PlayerSlots[1] = characters_[0].get();
    // With one character in both slots the two targets would coincide, so player 1 gets a fixed
    // point in the corner, well outside the clamped area.
    float target[2];
    PlayerHud_IconTarget(1, target);
    EXPECT_FLOAT_EQ(target[0], 0.775f);
    EXPECT_FLOAT_EQ(target[1], 0.745f);
}

// In split screen each player's target is projected into that player's own view.
TEST_F(PlayerHudTest, InSplitScreenEachIconTargetComesFromItsPlayersView)
{
    auto split = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(split.get());
    split->mode = 0;
    ASSERT_EQ(VirtualSplitScreen_AddPlayer(split.get(), 0, 0, 0), 1);
    ASSERT_EQ(VirtualSplitScreen_AddPlayer(split.get(), 1, 1, 0), 2);
    split->viewCount = 2;
    for (int32_t slot = 0; slot < 2; ++slot)
        split->slots[slot].view = int8_t(slot);
    // Different factors tell the views apart: both characters stand at x 2, so player 0 gets 2 *
    // 0.05 = 0.1 and player 1 gets 2 * 0.2 = 0.4. Using the wrong view, or the engine camera's
    // 0.1, would give another number.
    const float factors[2] = {0.05f, 0.2f};
    for (int32_t player = 0; player < 2; ++player) {
        // The view is looked up through the player's slot and not by the player number, the same
        // path from player to view that the split screen itself offers.
        const int32_t slot = VirtualSplitScreen_GetPlayerSlot(split.get(), player);
        SplitScreenView* view = VirtualSplitScreen_GetSlotView(split.get(), slot);
        ASSERT_NE(view, nullptr);
        TenthView(view->projection, factors[player]);
        characters_[player]->position[0] = 2.0f;
    }
    Framework_SetSplitScreen(split.get());
    float target[2];
    PlayerHud_IconTarget(0, target);
    EXPECT_FLOAT_EQ(target[0], 0.1f);
    EXPECT_FLOAT_EQ(target[1], 0.075f) << "1.5 up, the first player's view";
    PlayerHud_IconTarget(1, target);
    EXPECT_FLOAT_EQ(target[0], 0.4f);
    EXPECT_FLOAT_EQ(target[1], 0.3f) << "the second player's view";
    // The split screen belongs to this test and is freed when the body ends, before TearDown runs,
    // so the framework must let go of it here.
    Framework_SetSplitScreen(nullptr);
}

TEST_F(PlayerHudTest, TheWidescreenSettingGivesTheWideIconArea)
{
    // The display option of the save data decides.
    uint8_t options[SaveLayout::kOptionsBytes] = {};
    // Uses its own option bytes, so the pointer has to be put back before they go out of scope.
    uint8_t* const keptOptions = gSaveData.options;
    gSaveData.options = options;
    // At x 9 the projected 0.9 lies beyond both limits, so the result is the limit itself and
    // shows which layout was chosen.
    const float far[3] = {9.0f, 0.0f, 0.0f};
    std::copy(far, far + 3, characters_[0]->position);
    float target[2];
    PlayerHud_IconTarget(0, target);
    EXPECT_FLOAT_EQ(target[0], 0.555f);
    options[kOptionsDisplayByte] = 1;
    PlayerHud_IconTarget(0, target);
    EXPECT_FLOAT_EQ(target[0], 0.625f);
    gSaveData.options = nullptr; // no save data: the narrow area
    PlayerHud_IconTarget(0, target);
    EXPECT_FLOAT_EQ(target[0], 0.555f);
    gSaveData.options = keptOptions;
}

// In state 2 the points ease towards their targets by frame time; in state 7 they are put straight
// at their rests, (-0.5, 0.5) for player 0.
TEST_F(PlayerHudTest, IconPointsMoveTowardsTheirTargetsOnlyInState2)
{
    characters_[0]->position[0] = 4.0f; // target x 0.4
    const float before = gPlayerHudPoints.point[0][0];
    PlayerHud_UpdateIconPoints(&gPlayerHudPoints, gState);
    const float after = gPlayerHudPoints.point[0][0];
    EXPECT_GT(after, before);
    EXPECT_LT(after, 0.4f) << "eased at rate 6, not jumped";
    EXPECT_NEAR(after, Math_LerpFrameScaled(before, 0.4f, 6.0f), 1e-6f);
    // Ten seconds of frames, long enough for the easing to come within a thousandth of the target.
    for (int32_t i = 0; i < 600; ++i)
        PlayerHud_UpdateIconPoints(&gPlayerHudPoints, gState);
    EXPECT_NEAR(gPlayerHudPoints.point[0][0], 0.4f, 1e-3f);

    gState = 7;
    PlayerHud_UpdateIconPoints(&gPlayerHudPoints, gState);
    EXPECT_FLOAT_EQ(gPlayerHudPoints.point[0][0], -0.5f);
    EXPECT_FLOAT_EQ(gPlayerHudPoints.point[1][1], 0.5f);
}

// The timer is cut into fifths of a second, with icon and name shown in the even ones: 0.1 falls
// in the first and shows them, 0.3 in the second and hides them, 1.7 in the ninth and shows them.
// A timer at or below zero means no flash, so the icon stays and the name is absent; the cases at
// 2 and above show neither.
TEST_F(PlayerHudTest, TheHitFlashBlinksTheIconAndShowsTheNameEveryFifthOfASecond)
{
    struct Case {
        float timer;
        int32_t flag, name;
    } cases[] = {{0.0f, 1, 0},  {-1.0f, 1, 0}, {0.1f, 1, 1}, {0.3f, 0, 0},
                 {1.9f, 0, 0}, {1.7f, 1, 1},  {2.0f, 0, 0}, {3.0f, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerHud_FlashFlag(c.timer), c.flag) << c.timer;
        EXPECT_EQ(PlayerHud_NameShown(c.timer), c.name) << c.timer;
    }
    EXPECT_FLOAT_EQ(PlayerHud_Pulse(0.0f), 0.75f);
    EXPECT_FLOAT_EQ(PlayerHud_Pulse(0.125f), 0.875f);
    // 0.875 less half a second is 0.375, three quarters of the way through the cycle, where the
    // pulse is as far below 0.75 as it was above it at 0.125.
    EXPECT_NEAR(PlayerHud_Pulse(0.875f), 0.625f, 1e-6f) << "the clock taken modulo half a second";
}

// Slot n stands at n times 45 degrees, clockwise from straight up, on an ellipse of 0.065 across
// and 0.09 up in the narrow layout. Its alpha depends on the angle between it and the current one:
// nothing at 15 degrees, full at 45.
TEST_F(PlayerHudTest, WheelSlotsSitAroundTheIconAndGiveWayNearTheCurrentAngle)
{
    WheelSlotPlace slots[8];
    PlayerHud_WheelSlots(0.0f, 0.0f, 1.0f, 0.0f, 0, slots);
    EXPECT_NEAR(slots[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(slots[0].y, 0.09f, 1e-6f);
    EXPECT_NEAR(slots[2].x, 0.065f, 1e-6f);
    EXPECT_NEAR(slots[4].y, -0.09f, 1e-6f);
    EXPECT_EQ(slots[0].alpha, 0.0f) << "under the selected glyph";
    EXPECT_EQ(slots[1].alpha, 1.0f);
    EXPECT_EQ(slots[7].alpha, 1.0f);

    struct Case {
        float angle;
        int32_t slot;
        // The cases fit (distance - 15) / 15: 20 degrees from slot 0 gives 5 / 15, and 22.5 from
        // slot 1 gives 7.5 / 15. Angles wrap, so 340 is also 20 away from slot 0, and -45 is
        // exactly slot 7.
        float alpha;
    } cases[] = {{20.0f, 0, 1.0f / 3.0f}, {340.0f, 0, 1.0f / 3.0f}, {30.0f, 1, 0.0f}, {90.0f, 1, 1.0f},
                 {22.5f, 1, 0.5f},        {-45.0f, 7, 0.0f}};
    for (const Case& c : cases) {
        PlayerHud_WheelSlots(0.0f, 0.0f, 1.0f, c.angle, 0, slots);
        EXPECT_NEAR(slots[c.slot].alpha, c.alpha, 1e-5f) << c.angle;
    }
    // Scale 2 doubles the wide radii, 0.105 up and 0.06 across, to 0.21 and 0.12.
    PlayerHud_WheelSlots(0.0f, 0.0f, 2.0f, 0.0f, 1, slots);
    EXPECT_NEAR(slots[0].y, 0.21f, 1e-6f) << "the wide layout's radii times the icon scale";
    EXPECT_NEAR(slots[2].x, 0.12f, 1e-6f);
}

// Draws one panel again and again, changing one thing at a time, so later steps build on the state
// left by earlier ones: the x4 extra, the companion, the flash and the half open wheel all stay
// set.
TEST_F(PlayerHudTest, TheDrawShowsTheMultiplierTheFlashingNameAndAnOpeningWheel)
{
    GamePanel panel;
    // The name's place is given as x, y and scale; the flashing name is later looked for at
    // exactly this point.
    panel.namePlaces[0][0] = -0.5f;
    panel.namePlaces[0][1] = 0.6f;
    panel.namePlaces[0][2] = 1.0f;
    gExtras.mask = 0x10; // the extra that scores four times
    characters_[1]->stateFlags &= ~kCharPlayerControlled; // a companion: half alpha, no multiplier
    panel.DrawPlayers();
    ASSERT_EQ(Icons().size(), 2u);
    EXPECT_EQ(Icons()[0].type, 3);
    EXPECT_EQ(Icons()[1].type, 4);
    EXPECT_FLOAT_EQ(Icons()[0].x, -0.775f);
    EXPECT_FLOAT_EQ(Icons()[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ(Icons()[1].alpha, 0.5f);
    // Counts the matches as well as checking them, so a missing multiplier fails, and so does a
    // second one for the companion.
    int32_t multipliers = 0;
    for (const Printed& p : Prints())
        if (p.text == "x4") {
            ++multipliers;
            EXPECT_NEAR(p.x, -0.775f, 1e-4f);
            EXPECT_EQ(p.r, 255);
            EXPECT_EQ(p.g, 0);
            EXPECT_NEAR(p.scale, 0.3f, 1e-4f);
        }
    EXPECT_EQ(multipliers, 1);

    // The first player's character flashes; the wheel half open moves its icon halfway.
    gPrints->Clear();
    Icons().clear();
    // A time of 0.1 lies in a shown fifth of the flash, so both the icon and the name are drawn.
    characters_[0]->flashTime = 0.1f;
    select_.openAmount[0] = 0.5f * kWheelOpenMax;
    // No character list: the players' characters go by the default name.
    const char* const savedDefaultName = gDefaultCharacterName;
    gDefaultCharacterName = "Wanda";
    panel.DrawPlayers(); // the draw keeps the icon points at their rests, (-0.5, 0.5) for the first
    gDefaultCharacterName = savedDefaultName;

    // The second player's wheel is shut, so its icon is still at the resting height both icons
    // share. The first icon goes half of the way from there to its icon point: in x from -0.775 to
    // -0.6375.
    const float y0 = Icons()[1].y;
    EXPECT_FLOAT_EQ(Icons()[0].x, -0.775f + (-0.5f + 0.775f) * 0.5f);
    EXPECT_FLOAT_EQ(Icons()[0].y, y0 + (0.5f - y0) * 0.5f);
    bool named = false;
    for (const Printed& p : Prints())
        if (std::fabs(p.x + 0.5f) < 1e-4f && std::fabs(p.y - 0.6f) < 1e-4f) {
            named = true;
            EXPECT_EQ(p.text, "Wanda");
            EXPECT_NEAR(p.scale, 0.35f, 1e-4f);
            EXPECT_EQ(p.a, 0x80);
        }
    EXPECT_TRUE(named);

    // A cutscene shows its bars and none of the HUD.
    Icons().clear();
    // The same panel is drawn with and without the cutscene flag, which shows that the flag alone
    // holds the icons back.
    const uint8_t savedCutscene = gCutscenePlaying;
    gCutscenePlaying = 1;
    panel.Draw();
    gCutscenePlaying = savedCutscene;
    EXPECT_TRUE(Icons().empty());
    panel.Draw();
    EXPECT_EQ(Icons().size(), 2u);

    // Both players' studs in one counter under the faint million mark.
    gPrints->Clear();
    // The records are global, so they are copied here and put back straight after the draw, before
    // any check. 1200 and 34 add up to the 1,234 looked for below.
    const PlayerStudRecord savedStuds[2] = {gPlayerStudRecords[0], gPlayerStudRecords[1]};
    gPlayerStudRecords[0].studs = 1200;
    gPlayerStudRecords[1].studs = 34;
    // The stud counter is one of the panel's fading elements; full visibility is set by hand
    // because no update runs here to bring it up.
    panel.elements[kHudElementStuds].visibility = 1.0f;
    panel.DrawPlayers();
    gPlayerStudRecords[0] = savedStuds[0];
    gPlayerStudRecords[1] = savedStuds[1];
    bool counted = false, marked = false;
    for (const Printed& p : Prints()) {
        if (p.text == "1,234") {
            counted = true;
            EXPECT_EQ(p.r, 255);
            EXPECT_EQ(p.g, 191);
            // 0.7 * 128 is 89.6, which the cast cuts to 89.
            EXPECT_EQ(p.a, static_cast<uint8_t>(0.7f * 128.0f));
        }
        if (p.text == "(1,000,000)") {
            marked = true;
            EXPECT_EQ(p.a, 0x30);
            EXPECT_NEAR(p.y, 0.745f, 1e-4f);
        }
    }
    EXPECT_TRUE(counted);
    EXPECT_TRUE(marked);

    // An area with a stud target draws its bar; the game's HUD hook comes last.
    static float hookY;
    // Static, because the hook's lambda captures nothing and can still write to it.
    hookY = 0.0f;
    gGamePanelHudHook = [](float, float y) { hookY = y; };
    AreaRecord area;
    area.coinTotal = 500;
    WorldInfo world;
    world.area = &area;
    size_t segments = 0;
    {
        // The bar's segment things loaded into the area's world: the segments are read back from the
        // engine's draws.
        game::test::LoadedThings<10> things({166, 167, 168, 169, 170, 171, 172, 173, 174, 175}, &world);
        // Drawn while the segment things are loaded and the hook is set; both are gone again
        // before the results are checked.
        panel.DrawPlayers();
        for (const game::test::ThingDraw& d : things.Draws())
            segments += d.thing >= kBarSegmentEmpty && d.thing <= kBarSegmentFull;
    }
    gGamePanelHudHook = nullptr;
    EXPECT_GE(segments, 10u) << "the ten segments of the target bar";
    EXPECT_NEAR(hookY, -0.3465f, 0.0101f);

    char text[8];
    // A multiplier of 1 or 0 gives no text and returns 0, so plain scoring shows nothing beside
    // the icon.
    EXPECT_EQ(PlayerHud_MultiplierText(1, text, sizeof text), 0);
    EXPECT_EQ(PlayerHud_MultiplierText(0, text, sizeof text), 0);
    EXPECT_EQ(PlayerHud_MultiplierText(12, text, sizeof text), 1);
    EXPECT_STREQ(text, "x12");
}

TEST_F(PlayerHudTest, AnOpeningWheelDrawsItsSlotsInTheirColoursAroundTheIcon)
{
    GamePanel panel;
    // The slots are printed as the letter o; each call reads the prints anew, so it reflects the
    // latest draw since the last clear.
    auto marks = [] {
        std::vector<Printed> out;
        for (const Printed& p : Prints())
            if (p.text == "o")
                out.push_back(p);
        return out;
    };
    panel.DrawPlayers();
    EXPECT_TRUE(marks().empty()) << "a shut wheel draws no slots";

    gPrints->Clear();
    Icons().clear();
    select_.openAmount[0] = kWheelOpenMax; // as open as the Choose action holds it
    // Group 2 stands at 90 degrees, to the right of the icon. Slot 2 lies at the same angle and
    // fades out entirely, which leaves seven slots and the selected glyph.
    select_.group[0] = 2;
    panel.DrawPlayers();
    const std::vector<Printed> drawn = marks();
    ASSERT_EQ(drawn.size(), 8u) << "seven slots and the selected one at the wheel's angle";
    const float ix = Icons()[0].x, iy = Icons()[0].y;
    EXPECT_FLOAT_EQ(ix, -0.5f) << "the open wheel's icon stands wholly at its icon point";
    EXPECT_FLOAT_EQ(iy, 0.5f);
    // The marks are told apart by colour, and the counts make sure that both colours turned up
    // exactly once.
    int32_t red = 0, magenta = 0;
    for (const Printed& p : drawn) {
        if (p.r == 255 && p.g == 15 && p.b == 31) {
            ++red; // slot 0, straight above the icon
            EXPECT_NEAR(p.x, ix, 1e-4f);
            EXPECT_NEAR(p.y, iy + 0.09f, 1e-4f);
            EXPECT_EQ(p.a, 255);
        }
        if (p.r == 255 && p.g == 0 && p.b == 255) {
            ++magenta; // slot 2 gives way to the selected glyph at 90 degrees
            EXPECT_NEAR(p.x, ix + 0.065f, 1e-4f);
            EXPECT_NEAR(p.y, iy, 1e-4f);
            EXPECT_LE(p.a, 128);
            EXPECT_GE(p.a, 115);
        }
    }
    EXPECT_EQ(red, 1);
    EXPECT_EQ(magenta, 1);
}

// The hint depends on how many different kinds a player's list holds, not on its length: both
// lists have two entries, but the second number differs only in player 0's.
TEST_F(PlayerHudTest, TheWheelButtonShowsWhenThereIsMoreThanOneKindOfSpell)
{
    SpellSelectState* const savedSelect = gSpellSelect;
    SpellSelectState select;
    const SelectEntry two[] = {{1, 0, 1}, {2, 3, 1}};
    const SelectEntry one[] = {{1, 0, 1}, {2, 0, 1}};
    select.lists[0] = two;
    select.counts[0] = 2;
    select.lists[1] = one;
    select.counts[1] = 2;
    gSpellSelect = &select;
    // The button's name as the player's own device shows it, from the pads' names.
    Text_SetLookup([](int32_t, int32_t) -> const char* { return "Circle"; });
    char own[32];
    // The expected text is made with the same substitution the panel uses. The second check makes
    // sure that it really changed, since otherwise the count could match the raw code.
    ASSERT_EQ(ButtonGlyph_Substitute("[O]", own, static_cast<int32_t>(sizeof own), 0), 1);
    ASSERT_STRNE(own, "[O]");
    GamePanel panel;
    auto hints = [&own] {
        int32_t n = 0;
        for (const Printed& p : Prints())
            n += p.text == own ? 1 : 0;
        return n;
    };
    panel.DrawPlayers();
    EXPECT_EQ(hints(), 1) << "player 0 has two kinds of spell, player 1 one";
    gPrints->Clear();
    // A partly open wheel is enough to take the hint away, though the list still holds two kinds.
    select.openAmount[0] = 0.5f;
    panel.DrawPlayers();
    EXPECT_EQ(hints(), 0) << "not while the wheel opens";
    // The selection is local to this test, so the global must stop pointing at it before the body
    // ends.
    gSpellSelect = savedSelect;
    Text_SetLookup(nullptr);
}

// The first spell appears at once at full strength. A change keeps the old one as previous and
// fades at 4 a second, so 0.125 seconds bring it to 0.5.
TEST_F(PlayerHudTest, ANewSpellFadesInOverTheOneBefore)
{
    // The spell selection's icons, drawn by the wheel's drawer.
    static std::vector<std::vector<float>> drawn;
    // A static list would keep its entries if the test ran again in the same process.
    drawn.clear();
    static int icons[8];
    // The handles are addresses in one array, so the drawer can get a spell's number back by
    // subtracting the start of the array.
    for (int32_t id = 0; id < 8; ++id)
        select_.itemHandles[0][id] = &icons[id];
    gChooseServices.drawObject = [](void* icon, float x, float y, float, float alpha) {
        drawn.push_back({float(static_cast<int*>(icon) - icons), x, y, alpha});
    };
    PlayerSpellFade fade;
    PlayerHud_UpdateSpellFade(&fade, 3, 1.0f);
    EXPECT_EQ(fade.shown, 3);
    EXPECT_EQ(fade.fade, 1.0f);
    PlayerHud_UpdateSpellFade(&fade, 5, 0.125f);
    EXPECT_EQ(fade.previous, 3);
    EXPECT_FLOAT_EQ(fade.fade, 0.5f);
    PlayerHud_DrawSpellFade(&fade, -0.775f, 0.745f, 0, 1.0f);
    ASSERT_EQ(drawn.size(), 2u);
    // The old spell is drawn first with what is left of the fade and the new one over it, both at
    // 0.5 halfway through, 0.21 below the given y.
    EXPECT_EQ(drawn[0], (std::vector<float>{3.0f, -0.775f, 0.745f - 0.21f, 0.5f}));
    EXPECT_EQ(drawn[1], (std::vector<float>{5.0f, -0.775f, 0.745f - 0.21f, 0.5f}));
    drawn.clear();
    PlayerHud_UpdateSpellFade(&fade, 5, 1.0f);
    // The last argument scales the whole draw, so a fully faded-in spell comes out at 0.5.
    PlayerHud_DrawSpellFade(&fade, 0.775f, 0.745f, 1, 0.5f);
    ASSERT_EQ(drawn.size(), 1u) << "faded in: the new spell alone";
    EXPECT_FLOAT_EQ(drawn[0][2], 0.745f - 0.235f);
    EXPECT_FLOAT_EQ(drawn[0][3], 0.5f);
    drawn.clear();
    PlayerHud_UpdateSpellFade(&fade, -1, 1.0f);
    PlayerHud_DrawSpellFade(&fade, 0.0f, 0.0f, 0, 1.0f);
    EXPECT_TRUE(drawn.empty()) << "no spell: nothing";
}

} // namespace
