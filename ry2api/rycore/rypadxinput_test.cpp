/*
 * Drives an XInput slot from a virtual SDL pad and checks what arrives in the pad records. Input
 * changes are set on the joystick, pumped through and then picked up by a frame of the pad
 * context. Rumble is followed the other way, from a record to the virtual pad.
 */
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"

#include "ry2api/rycore/ryupdatesystem.h"
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"
#include "Tevra/Source/DirectInput/XInput.h"

#include <memory>

namespace {

// Slot 0 over the XInput interface of a virtual SDL pad.
class PadXInput : public padtest::PadFixture {
protected:
    void SetUp() override
    {
        padtest::PadFixture::SetUp();
        WriteDescription("pad.plist", padtest::XInputPadDescription());
        pad = &Attach(0x1234, 0x5678, 6, 4, 0, true);
        Start();
        // Connection is waited for, not assumed straight after Start; Sync and the pad context
        // come after it.
        ASSERT_TRUE(WaitFor([&] { return controller_->IsConnected(0); }));
        Sync();
        ry::test::UsePadContext(context.get());
        RySystem.frameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        // The global is dropped before the base fixture takes its objects down.
        RyPadContext = nullptr;
        padtest::PadFixture::TearDown();
    }
    void Frame()
    {
        ry::test::PadFrame(context.get());
    }
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    padtest::VirtualPad* pad = nullptr;
};

TEST_F(PadXInput, AnAssignedPadIsSetUpAndRead)
{
    RyPadAssign(0, 0);
    SDL_JoystickSetVirtualButton(pad->joystick, 1, 1); // A
    Pump();
    Frame();
    const RyPadDeviceRecord& d = context->devices[0];
    EXPECT_EQ(d.kind, 6u);
    EXPECT_EQ(d.deviceOk, 1);
    EXPECT_STREQ(d.name, "XBOX 360 Controller for Windows");
    // This differs from the 0x1234 and 0x5678 given to Attach: the slot reports 0x045E in the low
    // half and 0x028E in the high half.
    EXPECT_EQ(RyPadDeviceProductId(d), 0x028E045Eu);
    EXPECT_EQ(RyPadRecords[0].connected, 1);
    EXPECT_EQ(RyPadRecords[0].buttons, RY_PAD_CROSS);
    // The button went down before the first frame, so it counts as held and gives no press edge,
    // while the later release does give its edge.
    EXPECT_EQ(RyPadRecords[0].pressed, 0u); // held through the assignment
    EXPECT_EQ(RyPadRecords[0].deadZone, 32u);
    EXPECT_EQ(RyPadPorts[0].pad, 0);

    SDL_JoystickSetVirtualButton(pad->joystick, 1, 0);
    Pump();
    Frame();
    EXPECT_EQ(RyPadRecords[0].buttons, 0u);
    EXPECT_EQ(RyPadRecords[0].released, RY_PAD_CROSS);
}

TEST_F(PadXInput, AnAssignedPadIsActiveAndTheRecordsRumbleReachesIt)
{
    RyPadAssign(0, 0);
    Pump();
    Frame();
    ASSERT_EQ(RyPadRecords[0].connected, 1);
    EXPECT_EQ(RyPadRecords[0].flags & RY_PAD_FLAG_ACTIVE, RY_PAD_FLAG_ACTIVE);
    ASSERT_NE(pad->rumble, nullptr);
    RyPadSetRumble(&RyPadRecords[0], 255, 1);
    // The call is waited for because it need not have reached the pad when RyPadSetRumble returns.
    ASSERT_TRUE(WaitFor([&] { return pad->rumble->calls.load() > 0; }));
    RyPadSetRumble(&RyPadRecords[0], 0, 0);
    ASSERT_TRUE(WaitFor([&] { return pad->rumble->low.load() == 0 && pad->rumble->high.load() == 0; }));
    // Taken after the stop has arrived, so any later increase must come from the two calls below.
    const int calls = pad->rumble->calls.load();
    RyPadSetRumble(nullptr, 255, 1); // no record: nothing
    // A copy is changed, so the live record keeps its port.
    RyPadRecord unported = RyPadRecords[0];
    unported.port = -1;
    RyPadSetRumble(&unported, 255, 1);
    Pump();
    EXPECT_EQ(pad->rumble->calls.load(), calls);
    RyPadResetPorts(0);
}

TEST_F(PadXInput, APressOutOfItsPollingTurnIsLearnt)
{
    context->learnRequestMask = 0xFFFFFFFFu;
    Frame(); // whatever slot the polling stands at
    SDL_JoystickSetVirtualButton(pad->joystick, 1, 1);
    Pump();
    int frames = 0;
    // The limit of six lets a late capture end the loop and then fail the check below, which
    // allows five.
    while (frames < 6 && !context->learnCurrent[0].digitalKind) {
        Frame();
        ++frames;
    }
    EXPECT_LE(frames, 5); // the XInput slots are polled one a frame, the rest every fifth
    // Starts at -1 so that the 0 expected below must have been written by the search.
    int32_t slot = -1;
    RyPadInputLatchContext(context.get()); // the frame end hands the capture to the finders
    EXPECT_EQ(RyPadFindJoinDevice(0, 0, &slot, 0), 1);
    EXPECT_EQ(slot, 0);
}

} // namespace
