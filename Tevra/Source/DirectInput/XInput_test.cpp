/*
 * Drives the XInput-style calls against virtual SDL joysticks and checks the ranges, button bits
 * and error codes that come back. Most tests go through StartPad, which rebuilds the controller
 * around one freshly written pad description; they then set raw axes and buttons, pump them
 * through and read the result with XInputGetState. Rumble runs the other way: XInputSetState is
 * called and the virtual pad's recorded low and high motor values are compared. Values reach the
 * controller on its own thread, so a read is meaningful only after that thread has been given the
 * chance to catch up.
 */
#include "Tevra/Source/DirectInput/XInput.h"

#include "Tevra/Source/DirectInput/GamePadTestSupport.h"
#include "host/hid/ForceFeedback.h"

#include <cstdlib>

namespace {

using padtest::Num;
using padtest::Str;

// StartPad leaves exactly one pad attached, which is why the tests built on it address slot 0.
class PadInterface : public padtest::PadFixture {
protected:
    // One pad of six axes and four buttons under a description of the type:
    // sticks on X/Y and Z/Rx, the left trigger on button 1, the right one on
    // the Ry axis, A on button 2, the device button on 3, Start on 4.
    padtest::VirtualPad& StartPad(const char* type, bool rumble)
    {
        // Tests call this repeatedly, so the previous round is taken down first. The shared
        // instance is unset before controller_ is destroyed, so that nothing looks the old
        // controller up while it goes.
        Tevra::CGamePadController::SetInstance(nullptr);
        controller_.reset();
        // The loop ends only because Detach takes the pad out of pads_.
        while (!pads_.empty())
            Detach(*pads_.back());
        // Emptying the folder keeps the last round's description, with its other device type, from
        // applying to the new pad.
        std::filesystem::remove_all(DeviceFolder());
        std::filesystem::create_directories(DeviceFolder());
        std::vector<padtest::Entry> entries = {
            Num("VendorID", 0x1234),      Num("ProductID", 0x5678),     Str("LeftAxisX", "1:48"),
            Str("LeftAxisY", "1:49"),     Str("RightAxisX", "1:50"),    Str("RightAxisY", "1:51"),
            Str("LeftTrigger", "9:1"),    Str("RightTrigger", "1:52"),  Str("ButtonA", "9:2"),
            Str("ButtonDevice", "9:3"),   Str("ButtonStart", "9:4")};
        // Without this entry the pad still connects, but its device type reads 0 and the XInput
        // calls answer as if the slot were empty.
        if (type)
            entries.push_back(Str("CGPDeviceType", type));
        WriteDescription("pad.plist", entries);
        // The vendor and product numbers must equal the two in the description, or the pad would
        // not be matched with it. The description is on disk before Start runs.
        padtest::VirtualPad& pad = Attach(0x1234, 0x5678, 6, 4, 0, rumble);
        Start();
        // The pad is picked up asynchronously, so a test that went on without waiting could still
        // find slot 0 empty.
        EXPECT_TRUE(WaitFor([&] { return controller_->IsConnected(0); }));
        Sync();
        return pad;
    }
    XINPUT_STATE State()
    {
        XINPUT_STATE s{};
        EXPECT_EQ(XInputGetState(0, &s), 0u);
        return s;
    }
};

TEST_F(PadInterface, NullOutputsAndPadsOfNoKnownType)
{
    // The pad is plugged in and connected, yet has no device type; that separates the controller's
    // idea of a connected pad from the XInput one.
    StartPad(nullptr, true);
    EXPECT_TRUE(controller_->IsConnected(0));
    XINPUT_STATE state{};
    XINPUT_VIBRATION vibration{};
    XINPUT_CAPABILITIES caps{};
    // A null pointer gives 13 even though this pad would otherwise give 1167, so the pointer check
    // has to come before the device type check.
    EXPECT_EQ(XInputGetState(0, nullptr), 13u);
    EXPECT_EQ(XInputSetState(0, nullptr), 13u);
    EXPECT_EQ(XInputGetCapabilities(0, 0, nullptr), 13u);
    EXPECT_EQ(XInputGetState(0, &state), 1167u);
    EXPECT_EQ(XInputSetState(0, &vibration), 1167u);
    EXPECT_EQ(XInputGetCapabilities(0, 0, &caps), 1167u);
    EXPECT_EQ(GetGamePadDeviceType(0), 0);
    // Empty slots and slots past the table.
    for (DWORD pad : {1u, 3u, 31u, 32u, 1000u})
        EXPECT_EQ(XInputGetState(pad, &state), 1167u) << pad;
}

TEST_F(PadInterface, SticksTriggersAndButtonsByDeviceType)
{
    // Each row holds the raw values put on the virtual axes and the XInput state expected from
    // them.
    struct Case {
        const char* type;
        int16_t axes[5]; // left X, left Y, right X, right Y, right trigger (raw)
        bool leftTrigger;
        int16_t lx, ly, rx, ry;
        BYTE lt, rt;
    } cases[] = {
        // Xbox: Y negated, everything clamped to +-32767, triggers' low byte.
        {"XBox", {-32768, -32768, 32767, 0, 32767}, true, -32767, 32767, 32767, 0, 1, 255},
        {"XBox", {5, 32767, -5, 1, 256}, false, 5, -32767, -5, -1, 0, 0},
        // The stick table with its dead band; Y is the negated entry; the
        // circle pulls corners back.
        {"DualAction", {128, 0, 0, 255, 0}, true, 0, 32767, -23169, -23169, 255, 0},
        {"DualAction", {255, 0, 130, 128, 1}, false, 23169, 23169, 0, 0, 0, 255},
        {"DualAction", {6, 122, 134, 135, 0}, false, -31237, 1657, 0, -1658, 0, 0},
        // Values outside 0..255 take the nearest table entry.
        {"DualAction", {-20, 9000, 0, 0, 0}, false, -23169, -23169, -23169, 23169, 0, 0},
        // The wide-range stick is scaled down to 8 bits first.
        {"Extreme3D", {1023, 512, 0, 0, 0}, false, 32767, 0, -23169, 23169, 0, 0},
        // Other types hand the values through.
        {"Standard", {-32768, 1234, 77, -77, 300}, true, -32768, 1234, 77, -77, 1, 44},
        {"FirestormDual", {5, -5, 6, -6, 7}, false, 5, -5, 6, -6, 0, 7},
    };
    // StartPad runs anew for each row, so no axis or button value carries over from the row
    // before. For DualAction, raw left 255, 0 reads 32767 and -32767 from the table; Y is negated
    // to 32767, and the corner is pulled back to the circle, 32767 / sqrt(2) = 23169 on both axes.
    // Raw 6, 122 gives -31237 and 1657, which already lies inside the circle and stays as it is.
    for (const Case& c : cases) {
        padtest::VirtualPad& pad = StartPad(c.type, false);
        for (int a = 0; a < 5; ++a)
            SDL_JoystickSetVirtualAxis(pad.joystick, a, c.axes[a]);
        // SDL counts buttons from 0 and the description from 1, so button 0 here is the
        // description's 9:1, the left trigger. A pressed button trigger reads 1 for XBox and
        // Standard but 255 for DualAction.
        SDL_JoystickSetVirtualButton(pad.joystick, 0, c.leftTrigger ? 1 : 0);
        Pump();
        const XINPUT_STATE s = State();
        EXPECT_EQ(s.Gamepad.sThumbLX, c.lx) << c.type << " " << c.axes[0];
        EXPECT_EQ(s.Gamepad.sThumbLY, c.ly) << c.type << " " << c.axes[1];
        EXPECT_EQ(s.Gamepad.sThumbRX, c.rx) << c.type << " " << c.axes[2];
        EXPECT_EQ(s.Gamepad.sThumbRY, c.ry) << c.type << " " << c.axes[3];
        EXPECT_EQ(s.Gamepad.bLeftTrigger, c.lt) << c.type;
        // Where the low byte is taken, 32767 (0x7FFF) gives 255, 256 (0x100) gives 0 and 300
        // (0x12C) gives 44. DualAction instead turns a raw 1 into 255.
        EXPECT_EQ(s.Gamepad.bRightTrigger, c.rt) << c.type;
    }
}

TEST_F(PadInterface, ButtonBitsAndThePacketNumber)
{
    padtest::VirtualPad& pad = StartPad("PS3", false);
    uint64_t stamp = 0;
    int32_t values[Tevra::kPadElementCount];
    // Virtual buttons 1, 2 and 3 are the description's 9:2, 9:3 and 9:4: A, the device button and
    // Start.
    SDL_JoystickSetVirtualButton(pad.joystick, 1, 1);
    SDL_JoystickSetVirtualButton(pad.joystick, 2, 1); // the device button has no bit
    SDL_JoystickSetVirtualButton(pad.joystick, 3, 1);
    Pump();
    XINPUT_STATE s = State();
    EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START);
    controller_->GetPadState(0, values, &stamp);
    // The packet number is the low 32 bits of the controller's 64-bit stamp for the pad, so it
    // changes when a stored value does.
    EXPECT_EQ(s.dwPacketNumber, DWORD(stamp));
    EXPECT_NE(s.dwPacketNumber, 0u);
    SDL_JoystickSetVirtualButton(pad.joystick, 1, 0);
    Pump();
    const XINPUT_STATE later = State();
    EXPECT_EQ(later.Gamepad.wButtons, XINPUT_GAMEPAD_START);
    // Callers compare packet numbers to notice a change, so releasing a button must produce a new
    // one too.
    EXPECT_NE(later.dwPacketNumber, s.dwPacketNumber);
    EXPECT_EQ(GetGamePadDeviceType(0), 5);
}

TEST_F(PadInterface, CapabilitiesByTypeAndForceFeedback)
{
    struct Case {
        const char* type;
        bool rumble;
        WORD motors;
    } cases[] = {{"XBox", true, 255}, {"DualAction", true, 10000}, {"XBox", false, 0}, {"Standard", false, 0}};
    // The motor values depend on both the type and the presence of force feedback: without it they
    // are 0 whatever the type.
    for (const Case& c : cases) {
        StartPad(c.type, c.rumble);
        XINPUT_CAPABILITIES caps{};
        ASSERT_EQ(XInputGetCapabilities(0, 0, &caps), 0u);
        EXPECT_EQ(caps.Type, 1);
        EXPECT_EQ(caps.SubType, 1);
        EXPECT_EQ(caps.Flags, 0);
        // 0xF3FF is the sum of the fourteen button constants: 0x03FF for the pad, Start, Back,
        // sticks and shoulders, and 0xF000 for A, B, X and Y. The two bits 0x0400 and 0x0800 stay
        // clear.
        EXPECT_EQ(caps.Gamepad.wButtons, 0xF3FF);
        EXPECT_EQ(caps.Gamepad.bLeftTrigger, 1);
        EXPECT_EQ(caps.Gamepad.sThumbRY, 1);
        EXPECT_EQ(caps.Vibration.wLeftMotorSpeed, c.motors) << c.type << c.rumble;
        EXPECT_EQ(caps.Vibration.wRightMotorSpeed, c.motors);
    }
    // A pad without force feedback takes rumble requests and does nothing.
    XINPUT_VIBRATION v{1000, 1000};
    // The last row left a Standard pad without rumble in slot 0. Success here lets a game send
    // rumble without asking for the capability first.
    EXPECT_EQ(XInputSetState(0, &v), 0u);
}

TEST_F(PadInterface, TheXboxDriverTakesEscapeCommands)
{
    padtest::VirtualPad& pad = StartPad("XBox", true);
    host::hid::FFDeviceObjectReference device = controller_->GetForceFeedbackDevice(0);
    ASSERT_NE(device, nullptr);
    struct Case {
        WORD left, right;
        int low, high;
    } cases[] = {{65535, 0, 65535, 0}, {254, 254, 0, 0}, {0, 65535, 0, 65535}, {32768, 514, 127 * 257, 514}};
    // Each speed is cut to a byte and widened again, in effect divided by 257 with the rest
    // dropped and multiplied by 257. So 254 becomes 0, 514 stays 514, and 32768 becomes 127 * 257
    // = 32639.
    for (const Case& c : cases) {
        XINPUT_VIBRATION v{c.left, c.right};
        ASSERT_EQ(XInputSetState(0, &v), 0u);
        host::hid::FFDeviceActivity a{};
        ASSERT_TRUE(host::hid::FFDeviceGetActivity(device, &a));
        EXPECT_EQ(a.lastCommand, 1u);
        // No effect may be created on this path; the strength travels in the escape command alone.
        EXPECT_EQ(a.effects, 0u);
        EXPECT_EQ(pad.rumble->low.load(), c.low) << c.left;
        EXPECT_EQ(pad.rumble->high.load(), c.high) << c.right;
    }
}

TEST_F(PadInterface, OtherTypesRumbleThroughTwoSineEffects)
{
    padtest::VirtualPad& pad = StartPad("DualAction", true);
    host::hid::FFDeviceObjectReference device = controller_->GetForceFeedbackDevice(0);
    ASSERT_NE(device, nullptr);
    auto playing = [&] {
        // The slots start at 9, which is neither of the expected values 0 and 1, so a status that
        // was never written cannot pass for a real one.
        std::vector<uint32_t> status(2, 9);
        controller_->WithConnectedRecord(0, [&](Tevra::GamePadRecord& r) {
            for (int m = 0; m < 2; ++m)
                host::hid::FFEffectGetEffectStatus(r.rumbleEffects[m], &status[m]);
        });
        return status;
    };
    // Even a request for silence creates both effects, but neither of them is started.
    XINPUT_VIBRATION v{0, 0};
    ASSERT_EQ(XInputSetState(0, &v), 0u);
    host::hid::FFDeviceActivity a{};
    ASSERT_TRUE(host::hid::FFDeviceGetActivity(device, &a));
    EXPECT_EQ(a.effects, 2u);
    EXPECT_EQ(a.largeMotor, 0);
    EXPECT_EQ(a.smallMotor, 0);
    EXPECT_EQ(playing(), (std::vector<uint32_t>{0, 0}));

    // The left motor's effect drives the large motor, the right one the small.
    v = {65535, 0};
    ASSERT_EQ(XInputSetState(0, &v), 0u);
    EXPECT_EQ(playing(), (std::vector<uint32_t>{1, 0}));
    // The tolerance absorbs rounding: one step on a scale of 10000 is about 6.6 out of 65535.
    EXPECT_NEAR(pad.rumble->low.load(), 65535, 10);
    EXPECT_EQ(pad.rumble->high.load(), 0);
    v = {0, 30000};
    ASSERT_EQ(XInputSetState(0, &v), 0u);
    EXPECT_EQ(playing(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(pad.rumble->low.load(), 0);
    EXPECT_NEAR(pad.rumble->high.load(), 30000, 10);
    ASSERT_TRUE(host::hid::FFDeviceGetActivity(device, &a));
    EXPECT_EQ(a.effects, 2u); // updated, not made again

    // Unplugging releases the pad's effects with its device; plugged in
    // again it makes new ones.
    Detach(pad);
    Sync();
    EXPECT_EQ(controller_->GetForceFeedbackDevice(0), nullptr);
    // The ids are the same as before, so the description still on disk applies and the pad returns
    // to slot 0. From here on the new pad's motors are the ones to read.
    padtest::VirtualPad& again = Attach(0x1234, 0x5678, 6, 4, 0, true);
    Sync();
    ASSERT_TRUE(controller_->IsConnected(0));
    v = {20000, 20000};
    ASSERT_EQ(XInputSetState(0, &v), 0u);
    EXPECT_EQ(playing(), (std::vector<uint32_t>{1, 1}));
    EXPECT_NEAR(again.rumble->low.load(), 20000, 10);
    EXPECT_NEAR(again.rumble->high.load(), 20000, 10);
}

TEST_F(PadInterface, AStandardControllerThroughTheShippedDescription)
{
    // This test leaves StartPad aside and starts through InitGamePads with the real description,
    // so the shipped file itself is under test.
    std::filesystem::copy_file(ry::test::SourcePath("Tevra/Source/DirectInput/InputDevices/Standard.plist"),
                               DeviceFolder() / "Standard.plist");
    padtest::VirtualPad& pad = Attach(0x0707, 0x0808, 6, 15, 0, true, SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    InitGamePads();
    ASSERT_TRUE(WaitFor([] { return GetGamePadDeviceType(0) == 11; }));
    Tevra::CGamePadController& c = Tevra::CGamePadController::GetInstance();
    ASSERT_TRUE(WaitFor([&] { return c.IsConnected(0); }));
    auto state = [&] {
        XINPUT_STATE s{};
        EXPECT_EQ(XInputGetState(0, &s), 0u);
        return s;
    };
    auto pump = [&] {
        SDL_JoystickUpdate();
        // Values reach the controller's thread in order; the next stamp shows
        // the last one stored.
        std::promise<void> done;
        // The callback is queued behind the values already sent to that thread, so once it has run
        // they have been stored. The promise lives on this stack frame, hence the wait before
        // returning.
        host::hid::HIDRunLoopPerform(
            c.GetRunLoop(), [](void* p) { static_cast<std::promise<void>*>(p)->set_value(); }, &done);
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    };
    // SDL's layout: left X, left Y, right X, right Y, triggers; A, B, X, Y,
    // back, guide, start, the sticks, the shoulders, the pad's four ways.
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_RIGHTX, 16384);
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    pump();
    const XINPUT_STATE s = state();
    EXPECT_EQ(s.Gamepad.sThumbLX, -32768);
    EXPECT_EQ(s.Gamepad.sThumbLY, -32768); // SDL's down is XInput's negative Y
    EXPECT_EQ(s.Gamepad.sThumbRX, 16384);
    EXPECT_EQ(s.Gamepad.bLeftTrigger, 255);
    EXPECT_EQ(s.Gamepad.bRightTrigger, 0);
    EXPECT_EQ(s.Gamepad.wButtons,
              XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_RIGHT_SHOULDER);
    EXPECT_NE(s.dwPacketNumber, 0u);
    EXPECT_TRUE(c.IsAnyButtonDown());

    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pump();
    const XINPUT_STATE up = state();
    // The two ends swap, 32767 to -32768 and -32768 to 32767, as -1 - y would give. Plain negation
    // of -32768 would not fit in 16 bits.
    EXPECT_EQ(up.Gamepad.sThumbLY, 32767);
    EXPECT_NE(up.dwPacketNumber, s.dwPacketNumber);

    XINPUT_VIBRATION v{40000, 20000};
    ASSERT_EQ(XInputSetState(0, &v), 0u);
    SDL_JoystickUpdate();
    EXPECT_NEAR(pad.rumble->low.load(), 40000, 10);
    EXPECT_NEAR(pad.rumble->high.load(), 20000, 10);
    v = {0, 0};
    ASSERT_EQ(XInputSetState(0, &v), 0u);
    SDL_JoystickUpdate();
    EXPECT_EQ(pad.rumble->low.load(), 0);
    EXPECT_EQ(pad.rumble->high.load(), 0);
}

TEST(PadStickTable, BandsAndSaturation)
{
    // The rows sit on both sides of each edge: saturation up to 5 and from 250, and a dead band
    // from 123 to 134. The halves are not exact mirrors, as -1657 and 1658 next to the dead band
    // show.
    struct Case {
        int32_t index, entry;
    } cases[] = {{0, -32767}, {5, -32767}, {6, -31237}, {122, -1657}, {123, 0}, {134, 0},
                 {135, 1658},  {249, 30728}, {250, 32767}, {255, 32767}};
    for (const Case& c : cases)
        EXPECT_EQ(GamePadStickTableEntry(c.index), c.entry) << c.index;
}

} // namespace
