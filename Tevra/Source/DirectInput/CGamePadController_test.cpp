/*
 * Checks the game pad controller on two levels. The first tests call the static functions for
 * descriptions and values on records built from small property lists, with no controller running.
 * The later ones write description files, attach SDL virtual joysticks and start a controller,
 * whose own thread matches the devices and stores their input. Since that thread runs in parallel,
 * a test has to wait for a slot to connect, or call Sync or Pump, before it checks state.
 * Description files have to be written before Start, because the controller loads them as it is
 * constructed.
 */
#include "Tevra/Source/DirectInput/CGamePadController.h"

#include "Tevra/Source/DirectInput/GamePadTestSupport.h"
#include "platform/foundation/files/CFileList.h"

#include <pthread.h>

#include <cstring>
#include <fstream>

namespace {

using padtest::Num;
using padtest::Str;
using Tevra::CGamePadController;
using Tevra::GamePadRecord;

TEST(GamePadDescription, ElementIdsByUsageOrCookie)
{
    // Without cookies an id is the usage page shifted left by 16 with the usage in the low half:
    // "9:12" gives 0x90000 + 0xC = 0x9000C. With cookies the text is a single number, decimal or
    // hexadecimal, taken as it is. Text that does not parse gives 0, and so does a bare "48" when
    // a page is expected.
    struct Case {
        const char* text;
        bool cookies;
        uint32_t id;
    } cases[] = {
        {"1:48", false, 0x10030}, {"1:0x30", false, 0x10030}, {"9:12", false, 0x9000C}, {"48", false, 0},
        {"48", true, 48},         {"0x30", true, 0x30},        {"", false, 0},          {"garbage", false, 0},
        {":", false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGamePadController::ParseElementId(CString(c.text), c.cookies), c.id) << c.text;
}

// Adds a shortcut to the shared fixture for tests that need a filled record but no running
// controller.
class GamePadController : public padtest::PadFixture {
protected:
    // A record filled from a description file written here.
    GamePadRecord Described(const std::vector<padtest::Entry>& entries, uint8_t* cookies = nullptr)
    {
        // The entries go through a real file rather than a dictionary built in memory, so these
        // tests cover reading and parsing as well as ApplyDescription.
        WriteDescription("one.plist", entries);
        CFile file(CString((DeviceFolder() / "one.plist").c_str()), kCFURLPOSIXPathStyle);
        std::unique_ptr<CFDictionary> d;
        uint32_t key = 0;
        GamePadRecord record;
        EXPECT_TRUE(CGamePadController::ReadDeviceFile(file, d, key));
        // A failed EXPECT does not leave the function, and ASSERT cannot be used in one that
        // returns a value. Without this return the dereference below would go through a null
        // pointer.
        if (!d)
            return record;
        uint8_t flag = 0;
        CGamePadController::ApplyDescription(*d, record, flag);
        if (cookies)
            *cookies = flag;
        return record;
    }
};

// For the "Standard" type LeftAxisY runs backwards, from 32767 at the described minimum down to
// -32768 at the maximum. With 0 to 255 each raw step is worth 65535 / 255 = 257, so raw 128 gives
// 32767 - 128 * 257 = -129. The type name matches in either case. "XBox" ignores the described
// range and keeps the raw value.
TEST_F(GamePadController, StandardTypeScalesToTheGameRangesOthersStoreRawValues)
{
    // LeftTrigger has 7 as both minimum and maximum, which gives the zero span that one of the
    // cases needs; scaling over it would divide by zero.
    const std::vector<padtest::Entry> base = {Num("VendorID", 0x1234), Num("ProductID", 0x5678),
                                              Str("LeftAxisY", "1:49"), Str("LeftAxisY-Min", "0"),
                                              Str("LeftAxisY-Max", "255"), Str("LeftTrigger", "1:50"),
                                              Str("LeftTrigger-Min", "7"), Str("LeftTrigger-Max", "7")};
    struct Case {
        const char* type;
        uint32_t id;
        int32_t raw;
        int index;
        int32_t stored;
    } cases[] = {
        {"Standard", 0x10031, 0, Tevra::kPadLeftAxisY, 32767},
        {"Standard", 0x10031, 255, Tevra::kPadLeftAxisY, -32768},
        {"Standard", 0x10031, 128, Tevra::kPadLeftAxisY, -129},
        {"standard", 0x10031, 128, Tevra::kPadLeftAxisY, -129},
        // Far outside the span the result saturates instead of overflowing.
        {"Standard", 0x10031, INT32_MIN, Tevra::kPadLeftAxisY, INT32_MAX},
        {"XBox", 0x10031, 0, Tevra::kPadLeftAxisY, 0},
        {"XBox", 0x10031, 255, Tevra::kPadLeftAxisY, 255},
        {"XBox", 0x10031, 128, Tevra::kPadLeftAxisY, 128},
        // A span of zero stores the raw value.
        {"Standard", 0x10032, 9, Tevra::kPadLeftTrigger, 9},
    };
    for (const Case& c : cases) {
        auto entries = base;
        entries.push_back(Str("CGPDeviceType", c.type));
        GamePadRecord record = Described(entries);
        CGamePadController::StoreValue(record, c.id, c.raw, 77);
        EXPECT_EQ(record.values[c.index], c.stored) << c.type << " " << c.raw;
        EXPECT_EQ(record.timeStamp, 77u);
    }
    // An unmapped element changes nothing, not even the time stamp.
    GamePadRecord record = Described(base);
    // 0x10030 is "1:48", which the base description leaves out; it names only usages 49 and 50.
    CGamePadController::StoreValue(record, 0x10030, 5, 99);
    EXPECT_EQ(record.timeStamp, 0u);
    // The base list has no CGPDeviceType, so the type stays at 0.
    EXPECT_EQ(record.deviceType, 0);
}

TEST_F(GamePadController, DescriptionKeysFillTheRecord)
{
    // Starts as neither 0 nor 1, so that the check below can only pass if the description's flag
    // was handed back.
    uint8_t cookies = 9;
    GamePadRecord r = Described({Num("VendorID", 1), Num("ProductID", 2), Str("CGPDeviceCategory", "wheel"),
                                 Str("CGPDeviceType", "DualAction"), Num("UseCookies", 1), Str("LeftAxisX", "48"),
                                 Str("ButtonA", "1:2"), Num("XAxisInitValue", 128), Num("YAxisInitValue", 127)},
                                &cookies);
    EXPECT_EQ(cookies, 1);
    EXPECT_EQ(r.deviceCategory, 2);
    EXPECT_EQ(r.deviceType, 4);
    EXPECT_EQ(r.initialX, 128);
    EXPECT_EQ(r.initialY, 127);
    // With cookies "1:2" reads as the cookie 1.
    ASSERT_EQ(r.elementMap.size(), 2u);
    EXPECT_EQ(r.elementMap.at(48).index, Tevra::kPadLeftAxisX);
    EXPECT_EQ(r.elementMap.at(1).index, Tevra::kPadButtonA);

    // Names that are not recognised fall back to category 1 and type 0. The cookie variable still
    // holds 1 from the description above, so reading 0 shows that a description without UseCookies
    // yields 0.
    GamePadRecord other = Described({Num("VendorID", 1), Num("ProductID", 2), Str("CGPDeviceCategory", "Sled"),
                                     Str("CGPDeviceType", "Hovercraft")},
                                    &cookies);
    EXPECT_EQ(cookies, 0);
    EXPECT_EQ(other.deviceCategory, 1);
    EXPECT_EQ(other.deviceType, 0);
}

// The eight positions have the raw values 0 to 7, clockwise from up, and 8 is the rest position. A
// diagonal sets two directions at once: 5 is down-left, which gives down = 1 and left = 1.
TEST_F(GamePadController, HatValuesDriveTheFourDirections)
{
    const char* keys[] = {"HSValueUp",   "HSValueUpRight", "HSValueRight", "HSValueDownRight",
                          "HSValueDown", "HSValueDownLeft", "HSValueLeft", "HSValueUpLeft"};
    std::vector<padtest::Entry> entries = {Num("VendorID", 1), Num("ProductID", 2), Str("Hatswitch", "1:57"),
                                           Num("HSValueRest", 8)};
    for (int i = 0; i < 8; ++i)
        entries.push_back(Num(keys[i], i));
    GamePadRecord r = Described(entries);
    auto dirs = [&] {
        return std::vector<int32_t>{r.values[Tevra::kPadDPadUp], r.values[Tevra::kPadDPadDown],
                                    r.values[Tevra::kPadDPadLeft], r.values[Tevra::kPadDPadRight]};
    };
    // The steps share one record, so their order matters. Raw 9 is in no HSValue entry and leaves
    // the directions as the step before set them, which is why it expects up and right again after
    // 1. The rest value 8 then clears all four.
    struct Step {
        int32_t raw;
        std::vector<int32_t> upDownLeftRight;
    } steps[] = {
        {1, {1, 0, 0, 1}}, {9, {1, 0, 0, 1}}, {8, {0, 0, 0, 0}}, {5, {0, 1, 1, 0}},
        {7, {1, 0, 1, 0}}, {2, {0, 0, 0, 1}}, {0, {1, 0, 0, 0}},
    };
    for (const Step& s : steps) {
        CGamePadController::StoreValue(r, 0x10039, s.raw, 5);
        EXPECT_EQ(dirs(), s.upDownLeftRight) << s.raw;
    }
    // The hat only drives the direction elements; its own element is never written.
    EXPECT_EQ(r.values[Tevra::kPadHatswitch], 0);
}

// Each file fails for a different reason: broken XML, an array at the top level, no vendor id, a
// vendor id of 0, too many bytes, a folder in place of a file, and no file at all. The dictionary
// pointer must stay null in each case.
TEST_F(GamePadController, UnusableFilesAreNoDescriptions)
{
    std::ofstream(DeviceFolder() / "garbage.plist") << "<plist><dict><key>VendorID</key>";
    std::ofstream(DeviceFolder() / "array.plist") << "<plist version=\"1.0\"><array><integer>1</integer></array></plist>";
    WriteDescription("novendor.plist", {Num("ProductID", 2)});
    WriteDescription("zero.plist", {Num("VendorID", 0), Num("ProductID", 2)});
    {
        // The property list itself is complete and valid; the 307200 spaces after it are what
        // takes the file over the size limit.
        std::ofstream big(DeviceFolder() / "big.plist");
        big << padtest::PlistText({Num("VendorID", 5), Num("ProductID", 6)});
        big << std::string(300 * 1024, ' ');
    }
    std::filesystem::create_directories(DeviceFolder() / "folder.plist");
    WriteDescription("good.plist", {Num("VendorID", 3), Num("ProductID", 4)});
    for (const char* name : {"garbage.plist", "array.plist", "novendor.plist", "zero.plist", "big.plist",
                             "folder.plist", "missing.plist"}) {
        CFile file(CString((DeviceFolder() / name).c_str()), kCFURLPOSIXPathStyle);
        std::unique_ptr<CFDictionary> d;
        uint32_t key = 1;
        EXPECT_FALSE(CGamePadController::ReadDeviceFile(file, d, key)) << name;
        EXPECT_EQ(d, nullptr);
    }
    // The unusable files sit in the same folder as good.plist, so this also shows that they do not
    // stop the remaining files from loading.
    EXPECT_EQ(Start().GetDescriptionCount(), 1u);
}

TEST_F(GamePadController, TheFirstListedFileForAModelWins)
{
    WriteDescription("a.plist", {Num("VendorID", 0x1234), Num("ProductID", 0x5678), Str("CGPDeviceType", "XBox")});
    WriteDescription("b.plist", {Num("VendorID", 0x1234), Num("ProductID", 0x5678), Str("CGPDeviceType", "PS3")});
    // The order of a folder listing is not fixed, so the test takes the same kind of listing as
    // its reference and derives the expected type from the first entry: 1 for "XBox", 5 for "PS3".
    CFileList listing(CFile(CString(DeviceFolder().c_str()), kCFURLPOSIXPathStyle), false);
    ASSERT_EQ(listing.size(), 2u);
    const int32_t expected = listing.front().GetName() == CString("a.plist") ? 1 : 5;
    Attach(0x1234, 0x5678, 2, 2, 0);
    CGamePadController& c = Start();
    // Both files give the same vendor and product key, so only one entry remains.
    EXPECT_EQ(c.GetDescriptionCount(), 1u);
    ASSERT_TRUE(WaitFor([&] { return c.IsConnected(0); }));
    EXPECT_EQ(c.GetDeviceType(0), expected);
}

TEST_F(GamePadController, PadsTakeSlotsAndKeepThemAcrossReconnection)
{
    WriteDescription("pad.plist", {Num("VendorID", 0x1234), Num("ProductID", 0x5678), Str("CGPDeviceType", "XBox"),
                                   Str("LeftAxisX", "1:48"), Str("ButtonA", "9:1"), Num("XAxisInitValue", 3),
                                   Num("YAxisInitValue", 4)});
    Attach(0x4321, 0x8765, 2, 2, 0); // no description: never a record
    padtest::VirtualPad& first = Attach(0x1234, 0x5678, 2, 2, 0);
    CGamePadController& c = Start();
    ASSERT_TRUE(WaitFor([&] { return c.IsConnected(0); }));
    // Slot 0 being connected does not show that the other device has been dealt with; syncing
    // first makes the check of slot 1 meaningful.
    Sync();
    EXPECT_FALSE(c.IsConnected(1));
    // A new record starts from the initial values.
    std::vector<int32_t> v = Values(0);
    // Each initial value goes to both sticks: 3 to the two X axes and 4 to the two Y axes.
    EXPECT_EQ(v[Tevra::kPadLeftAxisX], 3);
    EXPECT_EQ(v[Tevra::kPadRightAxisX], 3);
    EXPECT_EQ(v[Tevra::kPadLeftAxisY], 4);
    EXPECT_EQ(v[Tevra::kPadRightAxisY], 4);

    padtest::VirtualPad& second = Attach(0x1234, 0x5678, 2, 2, 0);
    Sync();
    EXPECT_TRUE(c.IsConnected(1));

    // Virtual button 0 arrives as usage 1 on page 9, the "9:1" of the description. The "XBox" type
    // stores the axis unscaled, so -1234 comes back unchanged.
    SDL_JoystickSetVirtualButton(first.joystick, 0, 1);
    SDL_JoystickSetVirtualAxis(first.joystick, 0, -1234);
    Pump();
    uint64_t stamp = 0;
    c.GetPadState(0, v.data(), &stamp);
    EXPECT_EQ(v[Tevra::kPadButtonA], 1);
    EXPECT_EQ(v[Tevra::kPadLeftAxisX], -1234);
    EXPECT_NE(stamp, 0u);
    // Both pads share one description and the same element ids, so this shows that input reaches
    // only the record of the device that sent it.
    EXPECT_EQ(Values(1)[Tevra::kPadButtonA], 0);

    // Unplugged with the button held: the slot stays, its state is not read.
    Detach(first);
    Sync();
    EXPECT_FALSE(c.IsConnected(0));
    // The record outlives the connection: the type can still be read, while GetPadState leaves the
    // caller's buffer alone, seen here as -7 in all 22 entries.
    EXPECT_EQ(c.GetDeviceType(0), 1);
    EXPECT_EQ(Values(0), std::vector<int32_t>(Tevra::kPadElementCount, -7));
    EXPECT_TRUE(c.IsConnected(1));

    // Back again: the old slot, with the values it had.
    Attach(0x1234, 0x5678, 2, 2, 0);
    Sync();
    ASSERT_TRUE(c.IsConnected(0));
    v = Values(0);
    EXPECT_EQ(v[Tevra::kPadButtonA], 1);
    EXPECT_EQ(v[Tevra::kPadLeftAxisX], -1234);
    // The returning pad took its old record and did not open a third slot.
    EXPECT_FALSE(c.IsConnected(2));
    (void)second;

    // Slots above the table answer nothing.
    EXPECT_EQ(c.GetDeviceType(32), 0);
    EXPECT_FALSE(c.IsConnected(99));
    EXPECT_EQ(c.GetForceFeedbackDevice(32), nullptr);
}

TEST_F(GamePadController, TheThirtyThirdRecognisedDeviceIsIgnored)
{
    WriteDescription("pad.plist", {Num("VendorID", 0x1234), Num("ProductID", 0x5678), Str("CGPDeviceType", "XBox"),
                                   Str("ButtonA", "9:1")});
    CGamePadController& c = Start();
    // The pads are attached after Start, so they are matched while the controller is already
    // running.
    for (int i = 0; i < 33; ++i)
        Attach(0x1234, 0x5678, 1, 1, 0);
    Sync();
    for (uint32_t slot = 0; slot < 32; ++slot)
        EXPECT_TRUE(c.IsConnected(slot)) << slot;
    // The one left over has no record: its button is nobody's.
    SDL_JoystickSetVirtualButton(pads_.back()->joystick, 0, 1);
    // Pump has to come before the check; otherwise a false result could just mean that the press
    // had not arrived yet.
    Pump();
    EXPECT_FALSE(c.IsAnyButtonDown());
    SDL_JoystickSetVirtualButton(pads_.front()->joystick, 0, 1);
    Pump();
    // The same press on a pad that has a record does count, so the false result above comes from
    // the missing record and not from the button mapping.
    EXPECT_TRUE(c.IsAnyButtonDown());
    // Nor does it move into the slot an unplugged pad keeps.
    Detach(*pads_.front());
    Sync();
    EXPECT_FALSE(c.IsConnected(0));
}

TEST_F(GamePadController, AnyButtonDownSeesFaceStartBackAndDeviceButtons)
{
    const char* names[] = {"ButtonA",      "ButtonB",     "ButtonX",    "ButtonY",     "LeftShoulder",
                           "RightShoulder", "LeftThumb",  "RightThumb", "ButtonStart", "ButtonBack",
                           "ButtonDevice", "DPadUp"};
    std::vector<padtest::Entry> entries = {Num("VendorID", 0x1234), Num("ProductID", 0x5678),
                                           Str("CGPDeviceType", "PS3")};
    for (int i = 0; i < 12; ++i)
        entries.push_back(Str(names[i], "9:" + std::to_string(i + 1)));
    WriteDescription("pad.plist", entries);
    padtest::VirtualPad& pad = Attach(0x1234, 0x5678, 0, 12, 0);
    CGamePadController& c = Start();
    ASSERT_TRUE(WaitFor([&] { return c.IsConnected(0); }));
    Sync();
    // In the order of the names: the four face buttons, start, back and device count; shoulders,
    // thumbs and the D-pad do not.
    const bool counts[12] = {true, true, true, true, false, false, false, false, true, true, true, false};
    for (int i = 0; i < 12; ++i) {
        SDL_JoystickSetVirtualButton(pad.joystick, i, 1);
        Pump();
        EXPECT_EQ(c.IsAnyButtonDown(), counts[i]) << names[i];
        // Each button is let go before the next is pressed, so a true result can only come from
        // the button under test.
        SDL_JoystickSetVirtualButton(pad.joystick, i, 0);
        Pump();
        EXPECT_FALSE(c.IsAnyButtonDown());
    }
    // An unplugged pad's held button no longer counts.
    SDL_JoystickSetVirtualButton(pad.joystick, 0, 1);
    Pump();
    EXPECT_TRUE(c.IsAnyButtonDown());
    Detach(pad);
    Sync();
    EXPECT_FALSE(c.IsAnyButtonDown());
}

TEST_F(GamePadController, CallbacksRunOnTheNamedThreadAndReadersSeeWholeRecords)
{
    WriteDescription("pad.plist", {Num("VendorID", 0x1234), Num("ProductID", 0x5678), Str("CGPDeviceType", "XBox"),
                                   Str("LeftAxisX", "1:48"), Str("LeftAxisY", "1:49")});
    padtest::VirtualPad& pad = Attach(0x1234, 0x5678, 2, 0, 0);
    CGamePadController& c = Start();
    // Devices are matched on the HID thread, so once a pad is connected that thread is up and
    // GetRunLoop has a loop to return.
    ASSERT_TRUE(WaitFor([&] { return c.IsConnected(0); }));
    struct Name {
        char text[32] = {};
        std::promise<void> done;
    } name;
    // pthread_self names the calling thread, so the query has to run inside the controller's run
    // loop. The promise tells the test when the text is complete, and the name object has to live
    // until then.
    host::hid::HIDRunLoopPerform(
        c.GetRunLoop(),
        [](void* p) {
            auto* n = static_cast<Name*>(p);
            pthread_getname_np(pthread_self(), n->text, sizeof(n->text));
            n->done.set_value();
        },
        &name);
    ASSERT_EQ(name.done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The system keeps the first 15 bytes of a thread name.
    EXPECT_EQ(std::string(name.text), std::string("Orvex CGamePadController").substr(0, 15));

    // Both axes always move together; a reader never sees them apart.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            // Left uninitialised on purpose of the check: the pad stays connected throughout, so
            // GetPadState fills the array on each pass.
            int32_t v[Tevra::kPadElementCount];
            c.GetPadState(0, v, nullptr);
            if (v[Tevra::kPadLeftAxisX] != -v[Tevra::kPadLeftAxisY])
                ++torn;
        }
    });
    for (int i = 1; i <= 200; ++i) {
        // Both stores happen under one hold of the record lock. With a lock for each store, a
        // reader could copy X = 5 together with Y = -4 and count a torn record. The "XBox" type
        // keeps the values raw, so X = -Y holds exactly, as it does for the initial zeros.
        c.WithConnectedRecord(0, [&](GamePadRecord& r) {
            CGamePadController::StoreValue(r, 0x10030, i, uint64_t(i));
            CGamePadController::StoreValue(r, 0x10031, -i, uint64_t(i));
        });
    }
    stop = true;
    // The counter is final only once the reader has ended.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    (void)pad;
}

} // namespace
