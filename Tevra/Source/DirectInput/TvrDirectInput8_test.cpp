/*
 * Checks the DirectInput 8 objects from outside, through the A and wide interfaces, with virtual
 * SDL joysticks and stored registry values as input. Each fixture test creates an object,
 * enumerates through a callback that copies what it is handed, and compares the copies, the device
 * records or the settings store with fixed expectations. Selected controller, scan clock and
 * instance numbers outlive a single object, so the fixture resets the first two around each test,
 * and tests that depend on numbering run in a fresh process. Stored values must be written before
 * the enumeration that reads them, and calibrations reach the store when the object is released.
 */
#include "Tevra/Source/DirectInput/TvrDirectInput8.h"

#include "Tevra/Source/DirectInput/DirectInputTestSupport.h"
#include "Tevra/Source/DirectInput/IDirectInput8.h"
#include "Tevra/Source/DirectInput/ImpDirectInput8.h"
#include "host/hid/HIDDevices.h"
#include "tools/testmain/FreshProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Tevra::IDirectInput8A;
using Tevra::IDirectInput8W;
using Tevra::IDirectInputDevice8A;

// Passed as the callback's ref pointer. The default limit of 1000 is far above the device counts
// here, so an enumeration runs to its end unless a test lowers it.
struct Seen {
    std::vector<DIDEVICEINSTANCEA> devices;
    size_t stopAfter = 1000;
};

// Copies the record, since the pointer is only counted on during the call. The limit is compared
// after the push, so stopAfter = 1 still collects one device before asking to stop.
BOOL Collect(const DIDEVICEINSTANCEA* instance, void* ref)
{
    auto* seen = static_cast<Seen*>(ref);
    seen->devices.push_back(*instance);
    return seen->devices.size() < seen->stopAfter ? DIENUM_CONTINUE : DIENUM_STOP;
}

// CollectWide ignores its ref and gathers here instead, so the list has to be cleared before each
// enumeration that uses it.
std::vector<std::u16string> gWideNames;
BOOL CollectWide(const DIDEVICEINSTANCEW* instance, void*)
{
    // The wide and narrow forms share one untyped callback pointer inside the implementation, so
    // the size shows that the record handed over really has the wide layout.
    EXPECT_EQ(instance->dwSize, sizeof(DIDEVICEINSTANCEW));
    gWideNames.emplace_back(instance->tszInstanceName);
    return DIENUM_CONTINUE;
}

class DirectInput : public ditest::InputFixture {
protected:
    // The joystick subsystem must be up before Attach can add a virtual stick. The reset keeps a
    // controller choice cached by an earlier test from filtering this one's devices.
    void SetUp() override
    {
        InputFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
        Tevra::TvrDirectInput8::ResetProcessState();
    }
    // Undoes the setup in reverse: sticks first, then the process state, and the base fixture
    // last.
    void TearDown() override
    {
        // Later indices move down as earlier ones go.
        for (auto it = joysticks_.rbegin(); it != joysticks_.rend(); ++it)
            SDL_JoystickDetachVirtual(*it);
        Drain();
        Tevra::TvrDirectInput8::ResetProcessState();
        InputFixture::TearDown();
    }
    // A virtual joystick; its device index.
    int Attach(Uint16 vendor, Uint16 product, const char* name, int axes = 2, int buttons = 4, int hats = 1)
    {
        SDL_VirtualJoystickDesc desc = ditest::VirtualStickDesc(vendor, product, name, axes, buttons, hats);
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        joysticks_.push_back(index);
        return index;
    }
    // The caller owns the one reference and ends the object with Release. ASSERT macros need a
    // function returning void, so a failed creation is recorded with EXPECT and the null pointer
    // is handed back.
    IDirectInput8A* MakeA()
    {
        void* out = nullptr;
        EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
        return static_cast<IDirectInput8A*>(out);
    }

    // Device indices in the order of attachment; TearDown depends on that order when it walks them
    // backwards.
    std::vector<int> joysticks_;
};

// Fixes the identity of the two system devices and the order they come in, then the filtering by
// class and flag. No stick is attached, so the game controller class is empty yet still succeeds.
TEST_F(DirectInput, WithoutControllersTheMouseThenTheKeyboard)
{
    IDirectInput8A* input = MakeA();
    ASSERT_NE(input, nullptr);
    Seen all;
    ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_ALL, Collect, &all, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(all.devices.size(), 2u);
    EXPECT_STREQ(all.devices[0].tszInstanceName, "Topolino");
    EXPECT_STREQ(all.devices[0].tszProductName, "Mouse");
    EXPECT_EQ(all.devices[0].dwDevType, 18u);
    // The two names account for most of this size: the other fields take 60 bytes, which leaves
    // 2048, or 1024 for each name.
    EXPECT_EQ(all.devices[0].dwSize, 2108u);
    EXPECT_TRUE(SameGUID(all.devices[0].guidProduct, GUID_SysMouse));
    // The system devices share this Data1 and are told apart by Data3, 0xFFFF for the mouse and
    // 0xFFFE for the keyboard. CreateDevice accepts the same GUIDs in a later test.
    EXPECT_EQ(all.devices[0].guidInstance.Data1, 0xDEADBEEFu);
    EXPECT_EQ(all.devices[0].guidInstance.Data3, 0xFFFFu);
    EXPECT_STREQ(all.devices[1].tszInstanceName, "QWERTY");
    EXPECT_EQ(all.devices[1].dwDevType, 19u);
    EXPECT_EQ(all.devices[1].guidInstance.Data3, 0xFFFEu);

    // DI8DEVCLASS_DEVICE and the undefined class 9 are refused without a callback. A callback that
    // stops early is no failure: the row with a limit of 1 still expects DI_OK. The force feedback
    // flag drops both mouse and keyboard.
    struct Case {
        DWORD devType;
        DWORD flags;
        size_t stopAfter;
        HRESULT result;
        std::vector<std::string> names;
    } cases[] = {
        {DI8DEVCLASS_DEVICE, 0, 1000, E_INVALIDARG, {}},
        {9, 0, 1000, E_INVALIDARG, {}},
        {DI8DEVCLASS_POINTER, 0, 1000, DI_OK, {"Topolino"}},
        {DI8DEVCLASS_KEYBOARD, 0, 1000, DI_OK, {"QWERTY"}},
        {DI8DEVCLASS_GAMECTRL, 0, 1000, DI_OK, {}},
        {DI8DEVCLASS_ALL, 0, 1, DI_OK, {"Topolino"}},
        {DI8DEVCLASS_ALL, DIEDFL_FORCEFEEDBACK, 1000, DI_OK, {}},
    };
    for (const Case& c : cases) {
        Seen seen;
        seen.stopAfter = c.stopAfter;
        EXPECT_EQ(input->EnumDevices(c.devType, Collect, &seen, c.flags), c.result) << c.devType;
        std::vector<std::string> names;
        for (const auto& d : seen.devices)
            names.emplace_back(d.tszInstanceName);
        // Comparing whole lists checks the order as well as the members.
        EXPECT_EQ(names, c.names) << c.devType << " " << c.flags;
    }
    // A count of 0 shows that no enumeration left a reference behind.
    EXPECT_EQ(input->Release(), 0u);

    // The wide object hands wide instances.
    void* out = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8W, &out, nullptr), DI_OK);
    auto* wide = static_cast<IDirectInput8W*>(out);
    gWideNames.clear();
    ASSERT_EQ(wide->EnumDevices(DI8DEVCLASS_ALL, CollectWide, nullptr, 0), DI_OK);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(gWideNames, (std::vector<std::u16string>{u"Topolino", u"QWERTY"}));
    EXPECT_EQ(wide->EnumDevicesBySemantics(nullptr, nullptr, nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(wide->ConfigureDevices(nullptr, nullptr, 0x10000, nullptr), E_NOTIMPL);
    wide->Release();
}

// Covers what creation accepts and refuses, the calls answered with E_NOTIMPL, and the reference
// counts of the adapters.
TEST_F(DirectInput, CreationAndTheAdapters)
{
    const GUID other = {0x01020304, 5, 6, {7, 8, 9, 10, 11, 12, 13, 14}};
    // Starts out non-null so that the check below can see the failed creation clear it.
    void* out = &out;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, other, &out, nullptr), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);

    IDirectInput8A* input = MakeA();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetRefCount(), 1);
    EXPECT_EQ(input->QueryInterface(other, &out), E_NOTIMPL);
    EXPECT_EQ(input->RunControlPanel(nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(input->Initialize(nullptr, 0x0800), E_NOTIMPL);
    EXPECT_EQ(input->FindDevice(GUID_Joystick, "x", nullptr), E_NOTIMPL);
    EXPECT_EQ(input->ConfigureDevices(nullptr, nullptr, 1, nullptr), E_NOTIMPL);
    EXPECT_EQ(input->GetDeviceStatus(GUID_SysMouse), DI_OK);
    const GUID virtualDevice = {0x48494444, 4, 9, {}};
    EXPECT_EQ(input->GetDeviceStatus(virtualDevice), DI_NOTATTACHED);

    // A GUID of no device gives a plain device.
    IDirectInputDevice8A* plain = nullptr;
    // Creation succeeds even for an unknown GUID, so the result does not tell a caller that the
    // device is missing; here that shows only when its state is read.
    ASSERT_EQ(input->CreateDevice(other, &plain, nullptr), DI_OK);
    ASSERT_NE(plain, nullptr);
    BYTE state[16];
    EXPECT_EQ(plain->GetDeviceState(sizeof(state), state), E_NOTIMPL);
    EXPECT_EQ(plain->EnumEffects(nullptr, nullptr, 0), E_NOTIMPL);
    EXPECT_EQ(plain->Escape(nullptr), E_NOTIMPL);
    EXPECT_EQ(plain->RunControlPanel(nullptr, 0), E_NOTIMPL);
    // Any identifier is answered with the adapter itself.
    void* same = nullptr;
    EXPECT_EQ(plain->QueryInterface(other, &same), DI_OK);
    EXPECT_EQ(same, plain);
    // QueryInterface added a reference to the same adapter, so two releases are needed before the
    // count reaches 0.
    EXPECT_EQ(plain->GetRefCount(), 2);
    plain->Release();
    EXPECT_EQ(plain->Release(), 0u);

    // The system devices by GUID and by instance GUID.
    struct Case {
        GUID guid;
        DWORD type;
    } cases[] = {
        {GUID_SysMouse, 18},
        {GUID_SysKeyboard, 19},
        {{0xDEADBEEF, 1, 0xFFFF, {}}, 18},
        {{0xDEADBEEF, 1, 0xFFFE, {}}, 19},
    };
    for (const Case& c : cases) {
        IDirectInputDevice8A* device = nullptr;
        ASSERT_EQ(input->CreateDevice(c.guid, &device, nullptr), DI_OK);
        // dwSize is left at zero, and the call is still expected to succeed.
        DIDEVCAPS caps{};
        ASSERT_EQ(device->GetCapabilities(&caps), DI_OK);
        EXPECT_EQ(caps.dwDevType, c.type);
        device->Release();
    }
    // The devices made above were released first, and none of them may have kept a reference to
    // the object.
    EXPECT_EQ(input->Release(), 0u);
}

// Instance numbers count on for the process, and earlier tests attach joysticks of the
// same kind: the numbering is watched in a freshly started copy of the program.
TEST_F(DirectInput, IdenticalJoysticksDifferOnlyInTheirInstanceNumber)
{
    ry::test::ExpectInFreshProcess([&] {
        Attach(0x1234, 0x0A01, "Test Stick");
        Attach(0x1234, 0x0A01, "Test Stick");
        IDirectInput8A* input = MakeA();
        Seen seen;
        ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &seen, 0), DI_OK);
        ASSERT_EQ(seen.devices.size(), 2u);
        std::vector<WORD> numbers;
        for (const auto& d : seen.devices) {
            EXPECT_EQ(d.guidInstance.Data1, 0x48494444u);
            EXPECT_EQ(d.guidInstance.Data2, 1u);
            // Vendor and product sit in Data4 low byte first: 0x1234 gives 34 12 in bytes 0 and 1,
            // and 0x0A01 gives 01 0A in bytes 4 and 5.
            const BYTE expected[8] = {0x34, 0x12, 0, 0, 0x01, 0x0A, 0, 0};
            EXPECT_EQ(std::memcmp(d.guidInstance.Data4, expected, 8), 0);
            EXPECT_STREQ(d.tszProductName, "Test Stick");
            // The low byte 0x14 is the joystick type, and the bit 0x00010000 marks a HID device.
            EXPECT_EQ(d.dwDevType, 0x00010014u);
            EXPECT_TRUE(SameGUID(d.guidProduct, GUID_Joystick));
            // In the HID usage tables, page 1 is generic desktop and usage 4 on it is a joystick.
            EXPECT_EQ(d.wUsagePage, 1u);
            EXPECT_EQ(d.wUsage, 4u);
            numbers.push_back(d.guidInstance.Data3);
        }
        // Sorted because the test fixes which numbers are given out, not which stick is listed
        // first.
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, (std::vector<WORD>{1, 2}));

        // A stored selected controller limits the controller class, unless asked for all.
        RegWrite16Bytes(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\SelectedController", "SelectedController",
                        &seen.devices[1].guidInstance);
        Tevra::TvrDirectInput8::ResetProcessState(); // the stored choice is read once per process
        Seen filtered;
        ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &filtered, 0), DI_OK);
        ASSERT_EQ(filtered.devices.size(), 1u);
        EXPECT_TRUE(SameGUID(filtered.devices[0].guidInstance, seen.devices[1].guidInstance));
        Seen every;
        ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &every, DIEDFL_ALLCONTROLLERS), DI_OK);
        EXPECT_EQ(every.devices.size(), 2u);
        Seen all;
        ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_ALL, Collect, &all, 0), DI_OK);
        // Mouse, keyboard and the one selected stick: the stored choice also limits the sticks
        // under DI8DEVCLASS_ALL, which would otherwise give four.
        EXPECT_EQ(all.devices.size(), 3u);
        input->Release();
    });
}

// A controller choice names a device by vendor, product and place among its
// equals; a choice stored while numbers counted on across objects still finds it.
TEST(DirectInputStoredController, AChoiceFindsItsDeviceInTheCurrentNumbering)
{
    // Only the low vendor byte varies, so 0x34 means vendor 0x1234 and 0x99 means 0x1299, both
    // with product 0x0A01. The instance number goes into Data3.
    auto hid = [](WORD number, BYTE vendor) {
        return GUID{0x48494444, 1, number, {vendor, 0x12, 0, 0, 1, 0x0A, 0, 0}};
    };
    // The two equal sticks stand in reverse order of number, so a match by list position instead
    // of by number would give the wrong index.
    const GUID listed[] = {hid(2, 0x34), hid(1, 0x34), hid(1, 0x99), {0xDEADBEEF, 1, 0xFFFF, {}}};
    // Without an exact match, the expected place is (number - 1) modulo the count of equals. For
    // two sticks, 3 gives place 0, which is number 1 at index 1, and 6 gives place 1, which is
    // number 2 at index 0. With a single equal, any number from 1 up finds it, as 4 does for 0x99.
    // Number 0 matches nothing.
    const struct {
        GUID stored;
        bool found;
        size_t index;
    } cases[] = {
        {hid(1, 0x34), true, 1},
        {hid(2, 0x34), true, 0},
        {hid(3, 0x34), true, 1}, // a second object's first stick
        {hid(6, 0x34), true, 0},
        {hid(4, 0x99), true, 2}, // the only one of its kind
        {hid(1, 0x77), false, 0}, // no such device
        {hid(0, 0x34), false, 0},
        {{0x48494444, 4, 1, {0x34, 0x12, 0, 0, 1, 0x0A, 0, 0}}, false, 0}, // a virtual device
        {{0xDEADBEEF, 1, 0xFFFF, {}}, true, 3},
    };
    for (const auto& c : cases) {
        // 99 lies outside the list, so an index that was never written cannot pass for a right
        // answer.
        size_t index = 99;
        EXPECT_EQ(Tevra::TvrDirectInput8::MatchStoredController(c.stored, listed, std::size(listed), index), c.found)
            << c.stored.Data3 << " " << int(c.stored.Data4[0]);
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.stored.Data3 << " " << int(c.stored.Data4[0]);
        }
    }
    size_t index = 0;
    // An empty list may come with a null pointer and simply gives no match.
    EXPECT_FALSE(Tevra::TvrDirectInput8::MatchStoredController(hid(1, 0x34), nullptr, 0, index));
}

// Every object numbers its devices afresh, so a later object (the options
// dialog's, a rescan's, the next run's) gives a stick the GUID the first gave
// it and finds its calibration; an old stored choice still selects it.
TEST_F(DirectInput, EachObjectNumbersItsDevicesAfresh)
{
    ry::test::ExpectInFreshProcess([&] {
        Attach(0x3456, 0x0C03, "Renumbered Stick", 2, 1, 0);
        GUID first{};
        for (int object = 0; object < 3; ++object) {
            Tevra::TvrDirectInput8::ResetProcessState(); // no scan clock between the objects
            IDirectInput8A* input = MakeA();
            Seen seen;
            ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &seen, DIEDFL_ALLCONTROLLERS), DI_OK);
            ASSERT_EQ(seen.devices.size(), 1u);
            EXPECT_EQ(seen.devices[0].guidInstance.Data3, 1u) << object;
            // The record belongs to the device list, which the object gives up when it is
            // destroyed, so it must not be used after the Release below.
            Tevra::TvrDeviceRecord* record = Tevra::TvrDirectInput8::GetFirstDeviceRecord();
            ASSERT_NE(record, nullptr);
            host::hid::HIDElementRecord* x = host::hid::GetFirstHIDElement(record->device, host::hid::kMaskInput);
            ASSERT_NE(x, nullptr);
            // The first round changes the calibration and later rounds only read it. The value 777
            // can reach them only through the store, under a key that depends on the GUID staying
            // the same.
            if (object == 0) {
                first = seen.devices[0].guidInstance;
                x->calMax = 777;
                x->calibrated = 1;
            } else {
                EXPECT_TRUE(SameGUID(seen.devices[0].guidInstance, first));
                EXPECT_EQ(x->calMax, 777) << object; // saved by the object before
            }
            input->Release(); // saves
        }

        // A choice stored when the third object numbered this stick 3.
        GUID old = first;
        // One stick of this kind is attached, so number 3 falls back to place (3 - 1) modulo 1 = 0
        // and selects it.
        old.Data3 = 3;
        RegWrite16Bytes(HKEY_CURRENT_USER, "Software\\Tevra\\DirectInput\\SelectedController", "SelectedController",
                        &old);
        // Has to follow the write, because a choice already cached would hide the new one.
        Tevra::TvrDirectInput8::ResetProcessState();
        IDirectInput8A* input = MakeA();
        Seen filtered;
        ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &filtered, 0), DI_OK);
        ASSERT_EQ(filtered.devices.size(), 1u);
        EXPECT_TRUE(SameGUID(filtered.devices[0].guidInstance, first));
        input->Release();
    });
}

// The stick's instance number is the first of its kind in the process: read in a freshly
// started copy of the program.
TEST_F(DirectInput, CalibrationsAreReadAndSavedUnderBothKeys)
{
    ry::test::ExpectInFreshProcess([&] {
        Attach(0x2345, 0x0B02, "Calibrated Stick", 2, 1, 0);
        // The first record of a vendor and product pair in the process is number 1.
        const GUID guid = {0x48494444, 1, 1, {0x45, 0x23, 0, 0, 0x02, 0x0B, 0, 0}};
        char deviceKey[40];
        Tevra::TvrDirectInput8::FormatGUIDKey(guid, deviceKey, sizeof(deviceKey));
        // Data1 to Data3 give 8, 4 and 4 lower-case hex digits, followed by the Data4 bytes in
        // order. The literal is split around 45 and 23 to set off the first two bytes.
        EXPECT_STREQ(deviceKey, "4849444400010001" "45" "23" "0000020b0000");
        const std::string key2 = std::string("Software\\Tevra\\DirectInput\\Calibrations2\\") + deviceKey + "\\00000001";
        // Written before the object enumerates, since the values are loaded into the device's
        // elements then. The store holds unsigned values: -1000 goes in as 0xFFFFFC18 and must
        // come back negative.
        RegWriteDWORD(HKEY_CURRENT_USER, key2.c_str(), "CalMin", DWORD(-1000));
        RegWriteDWORD(HKEY_CURRENT_USER, key2.c_str(), "CalMax", 900);
        RegWriteDWORD(HKEY_CURRENT_USER, key2.c_str(), "CalIsCalibrated", 1);
        // A value of another size is not taken.
        RegWriteData(HKEY_CURRENT_USER, key2.c_str(), "CalCentre", "12345678", 8, REG_BINARY);

        IDirectInput8A* input = MakeA();
        Seen seen;
        ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_GAMECTRL, Collect, &seen, 0), DI_OK);
        ASSERT_EQ(seen.devices.size(), 1u);
        EXPECT_TRUE(SameGUID(seen.devices[0].guidInstance, guid));
        Tevra::TvrDeviceRecord* record = Tevra::TvrDirectInput8::GetFirstDeviceRecord();
        ASSERT_NE(record, nullptr);
        host::hid::HIDElementRecord* x = host::hid::GetFirstHIDElement(record->device, host::hid::kMaskInput);
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(x->usage, 0x30);
        // The cookie is the number in the element's subkey, so 1 ties this axis to the 00000001
        // used in the key above.
        ASSERT_EQ(x->cookie, 1u);
        EXPECT_EQ(x->calMin, -1000);
        EXPECT_EQ(x->calMax, 900);
        EXPECT_EQ(x->calibrated, 1);
        EXPECT_EQ(x->autoCalibrate, 0);
        EXPECT_EQ(x->centre, 0);
        host::hid::HIDElementRecord* y = host::hid::GetNextHIDElement(x, host::hid::kMaskInput);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->calMin, -32768); // nothing stored: the defaults stay
        // Differs from the 900 stored earlier, so finding 800 afterwards proves that the release
        // wrote the value.
        x->calMax = 800;
        // Read now because the release gives up the record, while the name of the other key still
        // needs the location.
        const long location = record->device->locationID;
        input->Release(); // saves

        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, key2.c_str(), "CalMax"), 800u);
        char key1[128];
        // This key names the device in decimal by vendor, product and location: 0x2345 and 0x0B02
        // become 9029-2818, followed by the location.
        std::snprintf(key1, sizeof(key1), "Software\\Tevra\\DirectInput\\Calibrations\\%ld-%ld-%ld\\00000001",
                      long(0x2345), long(0x0B02), location);
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, key1, "CalMax"), 800u);
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, key1, "CalIsCalibrated"), 1u);
        EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, key1, "CalCentre")); // the stick has a centre

        // The second Data4 byte is written without a zero fill.
        const GUID small = {0x48494444, 1, 2, {0x11, 0x0A, 0, 0, 0, 0, 0, 0}};
        char key[40];
        Tevra::TvrDirectInput8::FormatGUIDKey(small, key, sizeof(key));
        EXPECT_STREQ(key, "4849444400010002" "11" "a" "000000000000");
    });
}

// Follows input from posted SDL events to what a program reads, both as current state and as
// buffered records, with keyboard and mouse acquired together.
TEST_F(DirectInput, TheEngineRoadFromSDLEventsToDeviceStateAndBufferedData)
{
    void* out = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &out, nullptr), DI_OK);
    auto* input = static_cast<IDirectInput8A*>(out);
    IDirectInputDevice8A* mouse = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    struct Found {
        IDirectInput8A* input;
        IDirectInputDevice8A* keyboard = nullptr;
    } found{input};
    // Creates the keyboard from inside the enumeration, so CreateDevice has to work while
    // EnumDevices is still running. The pointer pass below reports type 18 and creates nothing.
    auto callback = [](const DIDEVICEINSTANCEA* instance, void* ref) -> BOOL {
        auto* f = static_cast<Found*>(ref);
        if (instance->dwDevType == 19)
            f->input->CreateDevice(GUID_SysKeyboard, &f->keyboard, nullptr);
        return DIENUM_CONTINUE;
    };
    ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_KEYBOARD, callback, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_EQ(input->EnumDevices(DI8DEVCLASS_POINTER, callback, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    ASSERT_NE(found.keyboard, nullptr);
    IDirectInputDevice8A* keyboard = found.keyboard;
    DIPROPDWORD block{};
    block.diph.dwSize = sizeof(block);
    block.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // Zero is DIPH_DEVICE: the property applies to the whole device and not to a single object on
    // it.
    block.diph.dwHow = 0;
    // Format, cooperative level and buffer size are set before Acquire, and without a buffer size
    // there would be no buffered records to read.
    for (IDirectInputDevice8A* device : {keyboard, mouse}) {
        ASSERT_EQ(device->SetDataFormat(device == keyboard ? &c_dfDIKeyboard : &c_dfDIMouse2), DI_OK);
        ASSERT_EQ(device->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        block.dwData = 16;
        ASSERT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &block.diph), DI_OK);
        ASSERT_EQ(device->Acquire(), DI_OK);
    }
    // The header is reused and only the value changes. The mouse is already acquired here, and the
    // change of axis mode is still expected to succeed.
    block.dwData = DIPROPAXISMODE_ABS;
    ASSERT_EQ(mouse->SetProperty(DIPROP_AXISMODE, &block.diph), DI_OK);

    Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
    // Moves the real cursor, because absolute mode is compared with its screen position below.
    // Draining here handles whatever the warp caused before the motion and button are posted.
    SDL_WarpMouseInWindow(Pellum_SDLWindow(Pellum_GetMacWindow(window_)), 30, 40);
    Drain();
    Motion(30, 40, 2, 3);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    Drain();

    BYTE keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    // The index is the DirectInput scan code of the space bar, and the high bit 0x80 means the key
    // is down.
    EXPECT_EQ(keys[0x39], 0x80);
    DIDEVICEOBJECTDATA records[16];
    // Holds the room in the array on the way in and the number of records delivered on the way
    // out, so it is set to 16 again before the mouse is read.
    DWORD count = 16;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(records[0].dwOfs, 0x39u);
    EXPECT_EQ(records[0].dwData, 0x80u);

    DIMOUSESTATE2 state{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
    // Absolute mode: where the cursor is on the screen.
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    // Rules out a comparison that passes only because both positions are still zero.
    EXPECT_NE(x, 0);
    EXPECT_EQ(state.lX, x);
    EXPECT_EQ(state.lY, y);
    EXPECT_EQ(state.rgbButtons[1], 0x80);
    count = 16;
    ASSERT_EQ(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_OK);
    // The warp may add motion records of its own, so only the last three are checked. The lower
    // bound must stop the test, since count is unsigned and count - 3 would wrap round.
    ASSERT_GE(count, 3u);
    EXPECT_EQ(records[count - 3].dwOfs, DIMOFS_X);
    EXPECT_EQ(records[count - 2].dwOfs, DIMOFS_Y);
    EXPECT_EQ(records[count - 1].dwOfs, DIMOFS_BUTTON1);
    EXPECT_EQ(records[count - 1].dwData, 0x80u);

    keyboard->Release();
    mouse->Release();
    EXPECT_EQ(input->Release(), 0u);
}

} // namespace
