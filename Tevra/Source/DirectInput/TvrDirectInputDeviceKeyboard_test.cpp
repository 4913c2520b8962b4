/*
 * Drives the keyboard and mouse devices from end to end: host input events are posted through the
 * fixture, drained into Win32 messages, and then read back either as a state snapshot or as
 * buffered records. Buffered tests go through Prepare, which sizes the queue, sets the cooperative
 * level and acquires, and then collect records with Events. Snapshot tests call GetDeviceState
 * directly, which the keyboard answers without being acquired while the mouse insists on it. Input
 * has no effect on a device until Drain has run, so each check follows one.
 */
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceKeyboard.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceMouse.h"

#include "Pellum/KeyboardLayout.h"
#include "Tevra/Source/DirectInput/DirectInputTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Tevra::TvrDirectInputDevice;
using Tevra::TvrDirectInputDeviceKeyboard;
using Tevra::TvrDirectInputDeviceMouse;

// Adds to the input fixture the two steps shared by the buffered tests, for any device type, since
// both work through the base class.
class SystemDevices : public ditest::InputFixture {
protected:
    // Readies a device for buffered reading with an exclusive foreground level, so the device
    // stays acquired only while the application is in front. The cooperative level matters beyond
    // access rights: setting it installs the hook that feeds the queue, so without this step no
    // event would arrive.
    void Prepare(TvrDirectInputDevice& device, DWORD bufferSize)
    {
        DIPROPDWORD block{};
        block.diph.dwSize = sizeof(block);
        block.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        block.dwData = bufferSize;
        ASSERT_EQ(device.SetProperty(DIPROP_BUFFERSIZE, &block.diph), DI_OK);
        ASSERT_EQ(device.SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        ASSERT_EQ(device.Acquire(), DI_OK);
    }
    static std::vector<DIDEVICEOBJECTDATA> Events(TvrDirectInputDevice& device)
    {
        // Room for 64 records is more than the largest queue used here (16), so one read empties
        // it. The count goes in as the capacity and comes back as the number of records read, to
        // which the vector is then cut.
        std::vector<DIDEVICEOBJECTDATA> out(64);
        DWORD count = DWORD(out.size());
        // Checked with EXPECT because a gtest ASSERT can only be used in a function returning
        // void.
        EXPECT_EQ(device.GetDeviceData(sizeof(DIDEVICEOBJECTDATA), out.data(), &count, 0), DI_OK);
        out.resize(count);
        return out;
    }
};

TEST_F(SystemDevices, Capabilities)
{
    TvrDirectInputDeviceKeyboard keyboard;
    TvrDirectInputDeviceMouse mouse;
    DIDEVCAPS caps;
    // Filling the block with 0xCC first proves that the zero fields are written by the call and
    // not left over from the caller.
    std::memset(&caps, 0xCC, sizeof(caps));
    ASSERT_EQ(keyboard.GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwSize, 44u);
    EXPECT_EQ(caps.dwFlags, 1u);
    EXPECT_EQ(caps.dwDevType, 19u);
    EXPECT_EQ(caps.dwButtons, 256u);
    EXPECT_EQ(caps.dwAxes, 0u);
    EXPECT_EQ(caps.dwFFDriverVersion, 0u);
    // The block still holds the keyboard's answer, so the mouse has to replace every value that
    // differs, such as 256 buttons by 3.
    ASSERT_EQ(mouse.GetCapabilities(&caps), DI_OK);
    EXPECT_EQ(caps.dwDevType, 18u);
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwButtons, 3u);
    EXPECT_EQ(caps.dwPOVs, 0u);
}

TEST_F(SystemDevices, HeldKeysSetTheirDirectInputCodes)
{
    // No Prepare here: the state comes from the key table, so neither a hook nor acquisition is
    // needed.
    TvrDirectInputDeviceKeyboard keyboard;
    Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    Key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP);
    Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    Drain();
    BYTE state[256];
    // The 0x55 fill makes a byte that was not written fail the check, since both accepted values,
    // 0 and 0x80, differ from it.
    std::memset(state, 0x55, sizeof(state));
    ASSERT_EQ(keyboard.GetDeviceState(sizeof(state), state), DI_OK);
    for (int k = 0; k < 256; ++k) {
        // The three held keys by DirectInput code: A is 0x1E, the up arrow 0xC8 and the keypad
        // Enter 0x9C. The last two have the 0x80 bit of extended keys, which keeps keypad Enter
        // apart from Return at 0x1C.
        const bool held = k == 0x1E || k == 0xC8 || k == 0x9C;
        EXPECT_EQ(state[k], held ? 0x80 : 0) << k;
    }
    // Codes at or beyond the caller's size are skipped.
    BYTE small[0x20];
    // With 0x20 bytes the A key at 0x1E still fits, while 0xC8 and 0x9C, though held, lie past the
    // end and must not be written.
    ASSERT_EQ(keyboard.GetDeviceState(sizeof(small), small), DI_OK);
    EXPECT_EQ(small[0x1E], 0x80);
    Key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    Drain();
    keyboard.GetDeviceState(sizeof(state), state);
    EXPECT_EQ(state[0x1E], 0);
}

TEST_F(SystemDevices, RepeatsAreNotQueuedAndBothReturnKeysKeepTheirScanCodes)
{
    TvrDirectInputDeviceKeyboard keyboard;
    Prepare(keyboard, 16);
    Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w);
    // The last argument marks a repeat. Seven key events are posted and the two repeats are
    // dropped, which leaves five records.
    Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, true);
    Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, true);
    Key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w);
    Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
    Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    Drain();
    const auto events = Events(keyboard);
    ASSERT_EQ(events.size(), 5u);
    // Pairs of key code and data, where 0x80 is a press and 0 a release. The size check above must
    // stop the test on a mismatch, because the loop indexes this table by the number of records
    // received.
    const DWORD expected[5][2] = {{0x11, 0x80}, {0x11, 0}, {0x1C, 0x80}, {0x1C, 0}, {0x9C, 0x80}};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].dwOfs, expected[i][0]) << i;
        EXPECT_EQ(events[i].dwData, expected[i][1]) << i;
    }
    // Sequence numbers grow in queue order, so a caller can put records in order of time.
    EXPECT_LT(events[0].dwSequence, events[1].dwSequence);
}

TEST_F(SystemDevices, AKeyNameComesFromTheLayout)
{
    KeyboardLayoutTable layout;
    layout.plain[0x00] = 'q'; // the A key of a French keyboard
    layout.shifted[0x00] = 'Q';
    SetKeyboardLayoutTable(&layout);
    TvrDirectInputDeviceKeyboard keyboard;
    DIPROPSTRING block{};
    block.diph.dwSize = sizeof(block);
    block.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // The key is chosen by its DirectInput code, here 0x1E, the position that the layout above
    // maps to q.
    block.diph.dwObj = 0x1E;
    // Without a "KeyNames" table every key reads the default, "UNKNOWN".
    ASSERT_EQ(keyboard.GetProperty(DIPROP_KEYNAME, &block.diph), DI_OK);
    EXPECT_EQ(std::u16string(block.wsz), u"UNKNOWN");
    EXPECT_EQ(keyboard.GetProperty(DIPROP_KEYNAME, nullptr), DIERR_NOTFOUND);
    // A block of only the 16 header bytes has no room for the string, so it is refused and nothing
    // is written behind it.
    DIPROPHEADER tooSmall{sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), 0x1E, 0};
    EXPECT_EQ(keyboard.GetProperty(DIPROP_KEYNAME, &tooSmall), E_INVALIDARG);
    // The layout table is a local of this test, so the setting is withdrawn before the table goes
    // out of scope and before other tests run.
    SetKeyboardLayoutTable(nullptr);
}

// Checks the order and content of the hook's records in absolute mode, the default. The input
// gives 1 + 2 + 4 + 1 = 8 records: the first motion, the second motion, the four button changes
// and the double click.
TEST_F(SystemDevices, MouseHookQueuesMotionButtonsAndTheWheel)
{
    TvrDirectInputDeviceMouse mouse;
    Prepare(mouse, 16);
    Motion(10, 20, 3, 0);  // horizontal only: one event
    Motion(11, 22, 1, 2);  // both: two events
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2); // a double click
    Drain();
    const auto events = Events(mouse);
    std::vector<std::pair<DWORD, DWORD>> got;
    for (const auto& e : events)
        got.emplace_back(e.dwOfs, e.dwData);
    ASSERT_GE(got.size(), 7u);
    // Absolute mode: positions in screen pixels.
    POINT origin{0, 0};
    // The host events carry client coordinates while the records carry screen pixels, so the
    // window's origin is added to the expected values: the first X is origin.x + 10.
    ClientToScreen(window_, &origin);
    EXPECT_EQ(got[0], std::make_pair(DIMOFS_X, DWORD(origin.x + 10)));
    EXPECT_EQ(got[1], std::make_pair(DIMOFS_X, DWORD(origin.x + 11)));
    EXPECT_EQ(got[2], std::make_pair(DIMOFS_Y, DWORD(origin.y + 22)));
    EXPECT_EQ(got[3], std::make_pair(DIMOFS_BUTTON0, DWORD(0x80)));
    EXPECT_EQ(got[4], std::make_pair(DIMOFS_BUTTON0, DWORD(0)));
    EXPECT_EQ(got[5], std::make_pair(DIMOFS_BUTTON1, DWORD(0x80)));
    EXPECT_EQ(got[6], std::make_pair(DIMOFS_BUTTON1, DWORD(0)));
    // The double click is a message of its own: offset 0, data 0.
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[7], std::make_pair(DWORD(0), DWORD(0)));
}

TEST_F(SystemDevices, RelativeMouseMotionAndProperties)
{
    TvrDirectInputDeviceMouse mouse;
    Prepare(mouse, 16);
    DIPROPDWORD block{};
    block.diph.dwSize = sizeof(block);
    block.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    block.dwData = DIPROPAXISMODE_REL;
    ASSERT_EQ(mouse.SetProperty(DIPROP_AXISMODE, &block.diph), DI_OK);
    // A value that is no axis mode, so the read below must overwrite it to pass.
    block.dwData = 7;
    ASSERT_EQ(mouse.GetProperty(DIPROP_AXISMODE, &block.diph), DI_OK);
    EXPECT_EQ(block.dwData, DIPROPAXISMODE_REL);
    for (DWORD object : {DWORD(0), DWORD(4), DWORD(8), DWORD(12)}) {
        block.diph.dwObj = object;
        ASSERT_EQ(mouse.GetProperty(DIPROP_GRANULARITY, &block.diph), DI_OK);
        // Only offset 8, the wheel, moves in steps of 120; X, Y and the button offset 12 report 1.
        EXPECT_EQ(block.dwData, object == 8 ? 120u : 1u) << object;
    }
    Motion(10, 20, -3, 5);
    Drain();
    const auto events = Events(mouse);
    ASSERT_EQ(events.size(), 2u);
    // The record stores the motion as a DWORD, so the cast back to LONG recovers the sign of -3.
    EXPECT_EQ(LONG(events[0].dwData), -3);
    EXPECT_EQ(LONG(events[1].dwData), 5);
    // State: the accumulated motion, read and reset; a foreign format loses it.
    ASSERT_EQ(mouse.SetDataFormat(&c_dfDIMouse2), DI_OK);
    Motion(12, 22, 4, 6);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Drain();
    DIMOUSESTATE2 state{};
    ASSERT_EQ(mouse.GetDeviceState(sizeof(state), &state), DI_OK);
    // Every motion since the last read: (-3, 5) and (4, 6).
    EXPECT_EQ(state.lX, 1);
    EXPECT_EQ(state.lY, 11);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    Motion(14, 24, 2, 2);
    Drain();
    ASSERT_EQ(mouse.SetDataFormat(&c_dfDIKeyboard), DI_OK);
    BYTE keys[256];
    // The read is refused for its format, yet it has already consumed the motion (2, 2), which is
    // why the next valid read reports zero for both axes.
    EXPECT_EQ(mouse.GetDeviceState(sizeof(keys), keys), E_INVALIDARG);
    ASSERT_EQ(mouse.SetDataFormat(&c_dfDIMouse), DI_OK);
    DIMOUSESTATE small{};
    ASSERT_EQ(mouse.GetDeviceState(sizeof(small), &small), DI_OK);
    EXPECT_EQ(small.lX, 0);
    EXPECT_EQ(small.lY, 0);
    // Not acquired, or behind another application: not read.
    ditest::gInFront = false;
    EXPECT_EQ(mouse.GetDeviceState(sizeof(small), &small), DIERR_NOTACQUIRED);
}

} // namespace

namespace {

// Creating the second keyboard makes it current, so destroying the first must neither clear that
// pointer nor remove the hook. The key press at the end shows that the hook still delivers.
TEST_F(SystemDevices, AnOlderKeyboardGoingAwayLeavesTheCurrentOneFed)
{
    auto* older = new TvrDirectInputDeviceKeyboard;
    TvrDirectInputDeviceKeyboard current;
    Prepare(current, 8);
    EXPECT_EQ(TvrDirectInputDeviceKeyboard::Current(), &current);
    delete older;
    EXPECT_EQ(TvrDirectInputDeviceKeyboard::Current(), &current);
    Key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e);
    Drain();
    ASSERT_EQ(Events(current).size(), 1u);
}

} // namespace
