/*
 * Exercises the HID device list with SDL virtual joysticks in place of real hardware. Tests that
 * need devices attach them, build the list, walk its records and elements through the public
 * calls, and then change or detach a virtual device to see what the list reports. The list is
 * shared by the whole process, so the fixture empties it after each test. The name, string and
 * element helpers are called directly and need no SDL device.
 */
#include "host/hid/HIDDevices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace host::hid {
namespace {

class HIDList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0); }
    // The records go first, while their SDL devices still exist. Detaching from the highest index
    // down keeps the remaining indices valid, since SDL renumbers the devices behind a detached
    // one. The subsystem is shut down last.
    void TearDown() override
    {
        ReleaseAllHIDDevices();
        for (auto it = attached_.rbegin(); it != attached_.rend(); ++it)
            SDL_JoystickDetachVirtual(*it);
        SDL_PumpEvents();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    int Attach(SDL_JoystickType type, Uint16 vendor, Uint16 product, const char* name, int axes, int buttons, int hats)
    {
        SDL_VirtualJoystickDesc desc{};
        // SDL refuses a descriptor whose version field does not match, so the zeroed struct needs
        // this before anything else counts.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        attached_.push_back(index);
        return index;
    }
    static bool Build()
    {
        // The two arrays are read as pairs: (1, 4) for joysticks and (1, 5) for game pads.
        const uint32_t pages[2] = {1, 1};
        const uint32_t usages[2] = {4, 5};
        return BuildHIDDeviceList(pages, usages, 2);
    }
    std::vector<int> attached_;
};

TEST_F(HIDList, AJoystickBecomesARecordWithItsElementTree)
{
    // Seven axes are one more than the six plain axis usages, so the last one has to be counted as
    // a slider. The name has 34 characters, enough to be trimmed to the 22 before " version".
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x0101, 0x0202, "Gamepad Pro Controller version 2.1", 7, 3, 1);
    ASSERT_TRUE(Build());
    HIDDeviceRecord* d = GetFirstHIDDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetNextHIDDevice(d), nullptr);
    EXPECT_EQ(GetHIDDeviceCount(), 1);
    EXPECT_EQ(d->vendorID, 0x0101);
    EXPECT_EQ(d->productID, 0x0202);
    EXPECT_STREQ(d->product, "Gamepad Pro Controller");
    EXPECT_EQ(d->usagePage, 1);
    EXPECT_EQ(d->usage, 4);
    EXPECT_NE(d->locationID, 0);
    EXPECT_EQ(d->axis, 6);
    EXPECT_EQ(d->sliders, 1);
    EXPECT_EQ(d->buttons, 3);
    EXPECT_EQ(d->hats, 1);
    std::vector<std::pair<int32_t, int32_t>> usages;
    std::vector<std::string> names;
    for (HIDElementRecord* e = GetFirstHIDElement(d, kMaskInput); e; e = GetNextHIDElement(e, kMaskInput)) {
        usages.emplace_back(e->usagePage, e->usage);
        names.emplace_back(e->name);
    }
    // The tree lists axes, then buttons, then hats: entries 0 to 6, 7 to 9, and 10. That is why
    // names[9] below is the third button.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 0x30}, {1, 0x31}, {1, 0x32}, {1, 0x33}, {1, 0x34},
                                                               {1, 0x35}, {1, 0x36}, {9, 1},    {9, 2},    {9, 3},
                                                               {1, 0x39}};
    EXPECT_EQ(usages, expected);
    EXPECT_EQ(names[0], "X-Axis");
    EXPECT_EQ(names[9], "Button #3");
    EXPECT_EQ(names[10], "Hatswitch");
    EXPECT_EQ(GetFirstHIDElement(d, kMaskOutput), nullptr);
    EXPECT_EQ(FindHIDServiceByLocation(d) != 0, true);
}

TEST_F(HIDList, ValuesAreReadFromSDL)
{
    const int index = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x0303, 0x0404, "Values", 1, 1, 1);
    ASSERT_TRUE(Build());
    HIDDeviceRecord* d = GetFirstHIDDevice();
    ASSERT_NE(d, nullptr);
    // The service is the SDL instance id plus one, which leaves 0 free to mean none; the 1 comes
    // off again to get the id.
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickID(FindHIDServiceByLocation(d) - 1));
    ASSERT_NE(j, nullptr);
    (void)index;
    HIDElementRecord* axis = GetFirstHIDElement(d, kMaskInput);
    HIDElementRecord* button = GetNextHIDElement(axis, kMaskInput);
    HIDElementRecord* hat = GetNextHIDElement(button, kMaskInput);
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(GetHIDElementValue(d, hat), 8); // centred
    // SDL holds these virtual values back until its next joystick update. No event pump stands
    // between setting and reading, so the read itself must bring SDL's state up to date.
    SDL_JoystickSetVirtualAxis(j, 0, 1234);
    SDL_JoystickSetVirtualButton(j, 0, 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTDOWN);
    EXPECT_EQ(GetHIDElementValue(d, axis), 1234);
    EXPECT_EQ(GetHIDElementValue(d, button), 1);
    EXPECT_EQ(GetHIDElementValue(d, hat), 3); // clockwise from up
    // An element of no listed device is refused.
    HIDElementRecord stray{};
    HIDEvent event;
    EXPECT_EQ(GetHIDElementEvent(d, &stray, &event), kIOReturnBadArgument);
    EXPECT_EQ(GetHIDElementEvent(nullptr, axis, &event), kIOReturnBadArgument);
}

TEST_F(HIDList, IdenticalDevicesStayApartAndUnpluggedOnesLeave)
{
    // Vendor, product and name are the same for both, so the location is what must tell them
    // apart.
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x0505, 0x0606, "Twin", 2, 2, 0);
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x0505, 0x0606, "Twin", 2, 2, 0);
    ASSERT_TRUE(Build());
    ASSERT_EQ(GetHIDDeviceCount(), 2);
    EXPECT_NE(GetFirstHIDDevice()->locationID, GetNextHIDDevice(GetFirstHIDDevice())->locationID);
    SDL_JoystickDetachVirtual(attached_.back());
    // Forgetting the index keeps TearDown from detaching it a second time.
    attached_.pop_back();
    SDL_PumpEvents(); // the removal event reaches the list
    EXPECT_EQ(GetHIDDeviceCount(), 1);
}

TEST_F(HIDList, GameControllersArePadsAndTheUsageChoosesDevices)
{
    Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x0707, 0x0808, "Pad", 6, 15, 0);
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x0909, 0x0A0A, "Stick", 2, 2, 0);
    ASSERT_TRUE(Build());
    ASSERT_EQ(GetHIDDeviceCount(), 2);
    // The pad comes first although usage 4 is the first pair asked for, so the order of the pairs
    // does not sort the list.
    EXPECT_EQ(GetFirstHIDDevice()->usage, 5);
    EXPECT_EQ(GetNextHIDDevice(GetFirstHIDDevice())->usage, 4);
    // The controller in SDL's standard layout, under the one synthetic id.
    HIDDeviceRecord* pad = GetFirstHIDDevice();
    EXPECT_EQ(pad->vendorID, kSyntheticControllerVendorID);
    EXPECT_EQ(pad->productID, kSyntheticControllerProductID);
    EXPECT_EQ(pad->axis, 6);
    EXPECT_EQ(pad->buttons, 15);
    EXPECT_EQ(GetNextHIDDevice(pad)->vendorID, 0x0909);
    HIDElementRecord* leftTrigger = GetFirstHIDElement(pad, kMaskInput);
    // Four steps on from left X pass left Y, right X and right Y and end on the fifth axis, usage
    // 0x34.
    for (int i = 0; i < 4; ++i)
        leftTrigger = GetNextHIDElement(leftTrigger, kMaskInput);
    ASSERT_NE(leftTrigger, nullptr);
    EXPECT_EQ(leftTrigger->usage, 0x34);
    // A trigger rests at the low end of its range, so it must not be given a centre.
    EXPECT_EQ(leftTrigger->min, 0);
    EXPECT_FALSE(leftTrigger->hasCentre);
    // Buttons close a pad's element list, as it has no hats; walking to the end gives button 15,
    // which is SDL button index 14.
    HIDElementRecord* dpadRight = leftTrigger;
    while (GetNextHIDElement(dpadRight, kMaskInput))
        dpadRight = GetNextHIDElement(dpadRight, kMaskInput);
    EXPECT_EQ(dpadRight->usage, 15);
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickID(FindHIDServiceByLocation(pad) - 1));
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 4, 32767);
    SDL_JoystickSetVirtualButton(j, 14, 1);
    EXPECT_EQ(GetHIDElementValue(pad, leftTrigger), 32767);
    EXPECT_EQ(GetHIDElementValue(pad, dpadRight), 1);

    // BuildHIDDeviceList expects the earlier list to be released by its caller.
    ReleaseAllHIDDevices();
    const uint32_t pages[1] = {1};
    const uint32_t pads[1] = {5};
    ASSERT_TRUE(BuildHIDDeviceList(pages, pads, 1));
    ASSERT_EQ(GetHIDDeviceCount(), 1);
    EXPECT_EQ(GetFirstHIDDevice()->vendorID, kSyntheticControllerVendorID);
}

TEST_F(HIDList, BadArgumentsGiveNoList)
{
    // One call lacks the page array and the other has a count of zero; both must give null, not an
    // empty list.
    const uint32_t pages[1] = {1};
    EXPECT_EQ(CollectHIDDevices(nullptr, pages, 1), nullptr);
    EXPECT_EQ(CollectHIDDevices(pages, pages, 0), nullptr);
    EXPECT_FALSE(IsHIDDeviceInList(nullptr));
    EXPECT_EQ(ReleaseHIDDevice(nullptr), nullptr);
}

TEST(HIDNames, UsageNames)
{
    // The rows cover named usages and each kind of fallback. Pages 0xFF00 and 0xFF01 sit on either
    // side of the vendor-defined boundary, button numbers print in decimal, and ordinals print in
    // hex without a prefix, so 0x1F gives "1f".
    struct Case {
        int32_t page, usage;
        const char* name;
    } cases[] = {
        {9, 3, "Button #3"},
        {7, 4, "Page: 0x7, Usage: 0x4"},
        {0xFF00, 2, "Page: 0xff00, Usage: 0x2"},
        {0xFF01, 2, "Vendor Defined Usage 0x2"},
        {1, 0x05, "GamePad"},
        {1, 0x93, "DPad Left"},
        {1, 0x99, "Generic Desktop Usage 0x99"},
        {15, 0x26, "Effect Type Constant Force"},
        {15, 0xAC, "RAM Pool Available"},
        {15, 0x8A, "PID Reserved"},
        {15, 0x10000, "PID Usage 0x10000"},
        {0, 1, "Undefined Page, Usage 0x1"},
        {10, 0x1F, "Ordinal Instance 1f"},
    };
    for (const Case& c : cases) {
        char name[256];
        GetHIDUsageName(c.page, c.usage, name);
        EXPECT_STREQ(name, c.name) << c.page << " " << c.usage;
    }
}

TEST(HIDNames, StringsAreCleanedAndLongProductNamesTrimmed)
{
    // Cleaning swaps byte for byte, so the length stays 13: the slash becomes a hyphen, the tab a
    // space, and the bytes above ASCII plain characters.
    char text[] = "Ma\x8A" "ker/Co\tX\x9B\xFF";
    CleanHIDString(text);
    EXPECT_STREQ(text, "Maaker-Co X' ");
    char longName[] = "Gamepad Pro Controller version 2.1";
    TrimHIDProductName(longName);
    EXPECT_STREQ(longName, "Gamepad Pro Controller");
    // At 23 characters this is under the limit of 30, so " version" stays.
    char shortName[] = "Small Pad Pro version 1";
    TrimHIDProductName(shortName);
    EXPECT_STREQ(shortName, "Small Pad Pro version 1");
    // Long enough to be trimmed, but " version" comes right after the first word; cutting there
    // would leave just "Pad".
    char early[] = "Pad version 2 with a long description after";
    TrimHIDProductName(early);
    EXPECT_STREQ(early, "Pad version 2 with a long description after");
}

TEST(HIDElements, CentresAndSignCorrection)
{
    HIDElementRecord e{};
    e.usagePage = 1;
    e.usage = 0x30;
    e.min = 0;
    e.max = 255;
    e.preferredState = 1;
    // The middle half of 0 to 255 runs from about 64 to 191. A reading of 40 lies outside it and
    // sets nothing, while 128 becomes the centre with a dead zone of 10 on either side.
    ComputeHIDElementCentre(e, 40);
    EXPECT_FALSE(e.hasCentre);
    ComputeHIDElementCentre(e, 128);
    EXPECT_TRUE(e.hasCentre);
    EXPECT_EQ(e.centre, 128);
    EXPECT_EQ(e.deadZoneLow, 118);
    EXPECT_EQ(e.deadZoneHigh, 138);
    // The copy keeps the range and preferred state, so the button page is the one reason left for
    // refusing a centre.
    HIDElementRecord button = e;
    button.hasCentre = 0;
    button.usagePage = 9;
    ComputeHIDElementCentre(button, 128);
    EXPECT_FALSE(button.hasCentre);

    HIDElementRecord signedAxis{};
    signedAxis.min = -127;
    signedAxis.max = 127;
    // The range -127 to 127 holds 255 values, so 200 becomes 200 - 255 = -55, and not the -56 of a
    // plain 8-bit wrap.
    EXPECT_EQ(CorrectHIDElementValue(signedAxis, 200), -55);
    EXPECT_EQ(CorrectHIDElementValue(signedAxis, 100), 100);
    HIDElementRecord unsignedAxis{};
    unsignedAxis.max = 255;
    // The value is above the maximum, but with a minimum of 0 there is no sign to correct, so it
    // passes through unchanged.
    EXPECT_EQ(CorrectHIDElementValue(unsignedAxis, 300), 300);
}

} // namespace
} // namespace host::hid
