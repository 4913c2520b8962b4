/*
 * Drives the customiser's entry wheel and the character boxes a frame or a draw at a time and
 * checks the state they are left in. The wheel tests share a fixture: its fill step adds entries,
 * and its frame step sets the held buttons on the pad before the wheel reads them. Drawing is
 * judged by the world texts the room collects, and the box pulse by the forces left on the rigid
 * bodies. Entries added to a menu are freed again at the end, by the fixture or by the test
 * itself.
 */
#include "game/front-end/Customiser.h"

#include "game/front-end/CustomiserTestSupport_test.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Members are built in this order and destroyed in reverse, so the room exists before the wheel
// and outlives it.
class WheelTest : public ::testing::Test {
protected:
    void Fill(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            CustomiserMenu_AddEntry(&wheel, i, kEntryCharacterBox, 0);
        // Puts the last action a full second back, so the short wait that drops an accept is
        // already over.
        wheel.sinceAction = 1.0f;
    }
    ~WheelTest() override { CustomiserMenu_FreeEntries(&wheel); }
    // One frame with the pad holding the given buttons.
    void Frame(uint32_t held, float dt = 0.05f)
    {
        Hold(&pad, held);
        CustomiserMenu_Navigate(&wheel, dt, &pad);
    }
    CustomiserRoom room;
    CustomiserMenu wheel;
    GamePadState pad;
    const uint32_t kRight = gCustomiserServices.buttons[3];
    const uint32_t kLeft = gCustomiserServices.buttons[2];
};

TEST_F(WheelTest, HoldingRightSpeedsUpAndTheWheelSettlesOnAWholeEntryAfterRelease)
{
    Fill(18);
    float last = wheel.speed;
    EXPECT_EQ(last, 1.0f);
    // Twenty frames of 0.05 make one second of holding, enough to reach the top speed; no entry is
    // current while the wheel turns.
    for (int i = 0; i < 20; ++i) {
        Frame(kRight);
        EXPECT_GE(wheel.speed, last);
        EXPECT_EQ(wheel.current, nullptr);
        last = wheel.speed;
    }
    EXPECT_EQ(wheel.speed, wheel.topSpeed);
    EXPECT_GT(wheel.position, 2.0f);
    EXPECT_GT(room.Played(kSfxCustomiserMove), 0);
    // Kept from the last held frame: releasing the button must not move the goal, so the final
    // position is compared with this value.
    const float target = wheel.target;
    EXPECT_EQ(target, std::round(target));
    int frames = 0;
    // The cap of 100 frames, five seconds, turns a wheel that never settles into a failed check
    // instead of an endless loop.
    for (; wheel.current == nullptr && frames < 100; ++frames) {
        // The first pass still sees the state left by the last held frame. After that, a wheel
        // without a current entry must still be on its way to the target.
        if (frames > 0) {
            EXPECT_NE(wheel.position, wheel.target);
        }
        Frame(0);
    }
    ASSERT_NE(wheel.current, nullptr);
    // Exact equality: the wheel has to land on the target itself, not merely come close to it.
    EXPECT_EQ(wheel.position, target);
    EXPECT_EQ(wheel.speed, 1.0f);
    // The target doubles as an index, so it has to be wrapped into 0 to 17 for these 18 entries.
    EXPECT_EQ(CustomiserMenu_IndexOf(&wheel, wheel.current), static_cast<int32_t>(target));
}

TEST_F(WheelTest, TurningLeftFromTheFirstEntrySettlesOnTheLast)
{
    Fill(9);
    // One held frame is enough to start a step; the released frames that follow carry it to its
    // end. From position 0 of nine entries the wheel ends at 8, not at -1.
    Frame(kLeft);
    for (int i = 0; i < 100 && !wheel.current; ++i)
        Frame(0);
    EXPECT_EQ(wheel.position, 8.0f);
    EXPECT_EQ(CustomiserMenu_IndexOf(&wheel, wheel.current), 8);
}

TEST_F(WheelTest, AcceptRightAfterAnActionIsDroppedButTurnsAreNot)
{
    Fill(4);
    // No time since the last action: a frame of 0.1 is still too short for an accept, while below
    // 0.2 is enough even with a frame time of zero.
    wheel.sinceAction = 0.0f;
    Press(&pad, gCustomiserServices.buttons[4]);
    EXPECT_EQ(CustomiserMenu_ReadInput(&wheel, 0.1f, &pad, 0), kActNone);
    EXPECT_EQ(pad.requested, 0u); // used up all the same
    Hold(&pad, kRight);
    EXPECT_EQ(CustomiserMenu_ReadInput(&wheel, 0.05f, &pad, 0), kActRight);
    Hold(&pad, kRight); // text mode drops turns too
    EXPECT_EQ(CustomiserMenu_ReadInput(&wheel, 0.0f, &pad, 1), kActNone);
    wheel.sinceAction = 0.2f;
    Press(&pad, gCustomiserServices.buttons[4]);
    EXPECT_EQ(CustomiserMenu_ReadInput(&wheel, 0.0f, &pad, 0), kActAccept);
    // Stick bytes: below 0.3 of a full push counts as nothing.
    EnginePadSticks sticks;
    pad.enginePad = &sticks;
    // Byte 0 is the full push upwards.
    sticks.stickY = 0;
    EXPECT_EQ(CustomiserMenu_ReadInput(&wheel, 0.0f, &pad, 0), kActUp);
    // With the centre near 128, 150 is only about 0.17 of a full push and is ignored, while 20 is
    // about 0.84 to the left and counts.
    sticks.stickY = 150;
    sticks.stickX = 20;
    EXPECT_EQ(CustomiserMenu_ReadInput(&wheel, 0.0f, &pad, 0), kActLeft);
    // No input while a code-driven menu is open.
    room.pages.Open({kSaveRequestMenu});
    EXPECT_EQ(CustomiserMenu_ReadInput(&wheel, 0.0f, &pad, 0), kActNone);
}

TEST_F(WheelTest, TheFirstEntryStandsOnTheCameraSide)
{
    // Six entries stand 60 degrees apart, so entry 3 is exactly opposite entry 0. With radius 1
    // the two lie at z -1 and z 1.
    Fill(6);
    wheel.radius = 1.0f;
    wheel.height = 0.5f;
    float point[3];
    int32_t angle = 0;
    CustomiserMenu_GetEntryPosition(point, &wheel, 0, &angle);
    EXPECT_NEAR(point[0], 0.0f, 1e-3f);
    EXPECT_NEAR(point[1], 0.5f, 1e-6f);
    EXPECT_NEAR(point[2], -1.0f, 1e-3f);
    // The angle is an optional result; null leaves it out.
    CustomiserMenu_GetEntryPosition(point, &wheel, 3, nullptr);
    EXPECT_NEAR(point[2], 1.0f, 1e-3f); // the opposite entry stands behind the centre
    float front[3], offset[3];
    CustomiserMenu_GetFrontPosition(front, &wheel, offset);
    EXPECT_NEAR(front[2], -1.0f, 1e-3f);
    EXPECT_NEAR(offset[2], -1.0f, 1e-3f);
    // Turned by one entry, entry 1 is at the front.
    wheel.position = 1.0f;
    CustomiserMenu_GetEntryPosition(point, &wheel, 1, nullptr);
    EXPECT_NEAR(point[2], -1.0f, 1e-3f);
    float m[16];
    // 1.5 entries of 60 degrees make 90, so the cosine in m[0] is 0 and the sine term in m[2] is
    // -1.
    wheel.position = 1.5f; // a quarter turn of six entries
    CustomiserMenu_GetSpinnerMatrix(&wheel, m);
    EXPECT_NEAR(m[0], 0.0f, 1e-3f);
    EXPECT_NEAR(m[2], -1.0f, 1e-3f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST_F(WheelTest, AnEntryWithoutItsIconShowsItsNameAsWorldText)
{
    CustomiserMenuEntry* head = CustomiserMenu_AddEntry(&wheel, 4, kEntryMaterial, 0);
    CustomiserMenuEntry* hat = CustomiserMenu_AddEntry(&wheel, 0, kEntryAccessory, 0);
    wheel.flags = kWheelEmphasis | kWheelIcons;
    wheel.radius = 0.15f;
    CustomiserMenuEntry_FindIcon(head, &room.world);
    EXPECT_EQ(head->icon, nullptr); // the level has no head icon
    // The level's icon is found by name, the prefix followed by the entry's name, so the special
    // has to exist before the search below.
    KuboSpecial* hatIcon = room.Special(std::string("MenuIcon_") + CustomiserEntry_GetName(kEntryAccessory, 0));
    CustomiserMenuEntry_FindIcon(hat, &room.world);
    ASSERT_NE(hat->icon, nullptr);
    EXPECT_EQ(hat->icon->templateSpecial, hatIcon); // an instance of the level's icon
    wheel.sinceAction = 1.0f;
    CustomiserMenu_Draw(&wheel, 1.0f, -1);
    std::vector<CustomiserRoom::Text> texts = room.Texts();
    // One text for two entries: the hat has its icon and needs no name.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Head");
    EXPECT_EQ(texts[0].blue, 127);
    EXPECT_EQ(texts[0].alpha, 128);
    // The icon stands at its entry's point on the wheel, faded with it.
    float point[3];
    // The hat was added second, so its index on the wheel is 1.
    CustomiserMenu_GetEntryPosition(point, &wheel, 1, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(hat->icon->GetMatrix()[12 + i], point[i]) << i;
    EXPECT_NEAR(hat->icon->GetAlpha(), 1.0f, 0.01f);
    // The current entry gets its markers above and below.
    wheel.current = head;
    // Drops the first draw's text, so the count below covers the second draw alone: the name and
    // the two markers.
    room.ClearTexts();
    CustomiserMenu_Draw(&wheel, 0.5f, -1);
    texts = room.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "\xC2\xAB");
    EXPECT_EQ(texts[2].text, "\xC2\xA3");
    // The draw's alpha scales the text's: 0.5 of 128 is 64.
    EXPECT_EQ(texts[1].alpha, 64);
    EXPECT_NEAR(texts[1].point[1] - texts[2].point[1], 0.14f, 1e-5f);
}

// The force on each box is a pulse on x and z minus a damping term that grows with the body's
// velocity. The drift is along x only, so x shows pulse and damping together and z shows the pulse
// alone.
TEST(CustomiserBoxesTest, NeighbouringBoxesPulseTenDegreesApartAndEditedOnesAreDampedHarder)
{
    CustomiserRoom room;
    room.MakeCustomTypes();
    CharacterMenu booth;
    CustomiserMenuEntry* first = CustomiserMenu_AddEntry(&booth, 0, kEntryCharacterBox, 0);
    CustomiserMenuEntry* second = CustomiserMenu_AddEntry(&booth, 1, kEntryCharacterBox, 0);
    first->icon = room.Special("characterBox1");
    second->icon = room.Special("characterBox2");
    first->character = room.MakeCharacter(0);
    second->character = room.MakeCharacter(1);
    // The boxes' bodies drift along x; the force each frame is read off the body and cleared.
    const float drift[3] = {1.0f, 0.0f, 0.0f};
    RigidBody* bodies[2] = {first->icon->Body(), second->icon->Body()};
    for (RigidBody* body : bodies) {
        ASSERT_NE(body, nullptr);
        body->state->velocity = KineVec4{drift[0], drift[1], drift[2], 0.0f};
        body->state->force = KineVec4{};
        // Put to sleep so that the later check can tell that the update itself woke the body.
        body->Sleep();
    }
    // Reads and clears in one go, so that each update is measured by itself and not on top of the
    // one before.
    const auto force = [&](int32_t i) {
        const KineVec4 f = bodies[i]->state->force;
        bodies[i]->state->force = KineVec4{};
        return f;
    };
    // Only the address matters: a character whose customiser pointer is set counts as being
    // edited.
    int editor = 0;
    second->character->customiser = &editor;
    room.SetClock(0.25f);
    CharacterMenu_UpdateBoxes(&booth);
    EXPECT_FALSE(bodies[0]->IsSleeping()); // a pushed box is woken
    EXPECT_FALSE(bodies[1]->IsSleeping());
    const float kDegree = 3.14159265f / 180.0f;
    // At 0.25 seconds the phase is 30 degrees; the first box adds 10 and the second 20. The sines
    // of 40 and 50 degrees give k1 about 0.821 and k2 about 0.883.
    const float k1 = (1.0f + std::sin((120.0f * 0.25f + 10.0f) * kDegree)) / 2.0f;
    const float k2 = (1.0f + std::sin((120.0f * 0.25f + 20.0f) * kDegree)) / 2.0f;
    KineVec4 f0 = force(0), f1 = force(1);
    // About 0.411 - 5, or -4.589. The edited box is damped by 6 instead of 5 and gets about 0.442
    // - 6, or -5.558.
    EXPECT_NEAR(f0.x, 0.5f * k1 - 5.0f, 1e-4f);
    EXPECT_NEAR(f0.z, 0.5f * k1, 1e-4f);
    EXPECT_NEAR(f1.x, 0.5f * k2 - 6.0f, 1e-4f);
    EXPECT_NEAR(f1.z, 0.5f * k2, 1e-4f);
    // The pulse follows the play clock, which stops with the game, not the free-running timer.
    gGameTimers.free.time = 7.0f;
    CharacterMenu_UpdateBoxes(&booth);
    f0 = force(0);
    EXPECT_NEAR(f0.x, 0.5f * k1 - 5.0f, 1e-4f);
    // Called only to clear the second body's force; what stayed there would spoil the zero checks
    // at the end.
    force(1);
    second->character->customiser = nullptr;
    // A box without a character is left alone.
    second->character = nullptr;
    CharacterMenu_UpdateBoxes(&booth);
    EXPECT_NE(force(0).x, 0.0f);
    f1 = force(1);
    EXPECT_EQ(f1.x, 0.0f);
    EXPECT_EQ(f1.z, 0.0f);
    CustomiserMenu_FreeEntries(&booth);
}

} // namespace
