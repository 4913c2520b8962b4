// A player's attack press from an SDL virtual pad, read through the engine's
// pad layer and the game's pad slots, starts a special move.
#include "game/actions/SpecialMoves.h"

#include "game/actions/SpecialMoveTestSupport_test.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"

#include <memory>
#include <vector>

namespace {

// The special-move scene of the other tests, set up and given back by hand.
struct Scene : smtest::SpecialMoveTest {
    // The test framework's base class needs a TestBody before a Scene can be created as a plain
    // member. It stays empty because Scene lends only its setup and helpers, which the using lines
    // make public.
    void TestBody() override {}
    using smtest::SpecialMoveTest::AddMove;
    using smtest::SpecialMoveTest::Make;
    using smtest::SpecialMoveTest::SetUp;
    using smtest::SpecialMoveTest::TearDown;
};

class SpecialMovePad : public padtest::PadFixture {
protected:
    void SetUp() override
    {
        padtest::PadFixture::SetUp();
        auto entries = padtest::XInputPadDescription();
        // The extra entry must join the description before the file is written, since Attach and
        // Start come after it.
        entries.push_back(padtest::Str("ButtonX", "9:5"));
        WriteDescription("pad.plist", entries);
        pad = &Attach(0x1234, 0x5678, 6, 6, 0, true);
        Start();
        // The connection arrives some time after Start, so setup waits for it before any pad state
        // is read.
        ASSERT_TRUE(WaitFor([&] { return controller_->IsConnected(0); }));
        Sync();
        ry::test::UsePadContext(context.get());
        savedFrameTime = RySystem.frameTime;
        RySystem.frameTime = 1.0f / 60.0f;
        // GamePads_InitFrom takes the address of the cursor and the end of the buffer, so the pad
        // slots live inside the slots vector, which must outlast them.
        uint8_t* cursor = slots.data();
        ASSERT_TRUE(GamePads_InitFrom(&cursor, slots.data() + slots.size()));
        GamePads_Reset();
        scene.SetUp();
    }
    void TearDown() override
    {
        scene.TearDown();
        GamePads_Clear();
        // The global pointer is cleared here because the fixture's own context object is destroyed
        // after TearDown.
        RyPadContext = nullptr;
        RyPadRecordsReset();
        RySystem.frameTime = savedFrameTime;
        padtest::PadFixture::TearDown();
    }
    // The engine's pad frame comes first, as GamePad_Read fills slot 0 from what it produced.
    void Frame()
    {
        ry::test::PadFrame(context.get());
        GamePad_Read(0);
    }
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    std::vector<uint8_t> slots = std::vector<uint8_t>(sizeof(GamePadState) * kGamePadSlots + 64);
    padtest::VirtualPad* pad = nullptr;
    float savedFrameTime = 0.0f;
    Scene scene;
};

TEST_F(SpecialMovePad, TheAttackButtonOfAVirtualPadStartsTheMove)
{
    SpecialMove& m = scene.AddMove();
    m.distanceApart = 1.0f;
    CharacterInstance* hero = scene.Make(1, true);
    CharacterInstance* goon = scene.Make(2, false, 0.0f, 1.0f);
    hero->scaledRadius = goon->scaledRadius = 0.4f; // the goon within the melee search's reach
    hero->typeBlock.control = &gGamePads[0];
    RyPadAssign(0, 0);
    // A frame without a press shows that the goon being in reach does not start the move by
    // itself.
    Frame();
    SpecialMove_UpdateAttacker(hero, gGamePads[0].requested);
    EXPECT_EQ(hero->typeBlock.action.id, -1);
    // X is the square button, the game's attack.
    SDL_JoystickSetVirtualButton(pad->joystick, 4, 1);
    Pump();
    Frame();
    ASSERT_EQ(gGamePads[0].requested & RY_PAD_SQUARE, uint32_t(RY_PAD_SQUARE));
    SpecialMove_UpdateAttacker(hero, gGamePads[0].requested);
    EXPECT_EQ(hero->typeBlock.action.id, gSpecialMoveActions.attacker);
    EXPECT_EQ(goon->typeBlock.action.id, gSpecialMoveActions.victim);
    EXPECT_EQ(SpecialMove_Partner(hero), goon);
    EXPECT_TRUE(hero->specialMove.bits & kSmBitByAttack);
    // The button is released and pumped so the pad is not left pressed at the end of the test.
    SDL_JoystickSetVirtualButton(pad->joystick, 4, 0);
    Pump();
}

} // namespace
