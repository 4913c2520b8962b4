/*
 * Exercises virtual joysticks, devices whose objects are each read from an object of some other
 * device, through the public DirectInput calls. A test makes a definition with ConfigureDevices,
 * opens a device on it, then adds objects with TVRPROP_OBJECTSOURCE. Polling reads the sources,
 * and GetDeviceState shows the result at the places the objects were given. Devices opened on a
 * definition share its state, including the list of opened source interfaces, which several tests
 * look at directly. Definitions outlive the DirectInput object, while the source interfaces do
 * not, so the last test ends one object and starts another.
 */
#include "Tevra/Source/DirectInput/TvrVirtualDevices.h"

#include "Tevra/Source/DirectInput/JoystickTestSupport.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceVirtual.h"
#include "Tevra/Source/DirectInput/TvrDirectInputEffect.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/settings/CRegistry.h"
#include "platform/foundation/settings/CRegistryKey.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Tevra::TvrDirectInputDeviceVirtual;
using Tevra::TvrVirtualDeviceDefinition;

// Checks how a usage page and usage become a state offset and object id. Axes lie four bytes
// apart, so usage 0x35 lands at 5 * 4 = 20, and the id carries the usage in its second byte.
// Buttons lie one byte apart from 48, so usage 32 lands at 48 + 31 = 79 with id 0x1F0C.
TEST(VirtualObjects, PlacesByUsage)
{
    // The slider and hat counts are those already placed. They move the next one on by four bytes
    // each, from 24 for sliders and 32 for hats, until two sliders or four hats are taken. The id
    // does not change with the count.
    struct Case {
        WORD page, usage;
        DWORD sliders, hats;
        bool placed;
        DWORD offset, id;
    } cases[] = {
        {1, 0x30, 0, 0, true, 0, 0x3003},     {1, 0x35, 0, 0, true, 20, 0x3503},
        {1, 0x36, 0, 0, true, 24, 0x3603},    {1, 0x36, 1, 0, true, 28, 0x3603},
        {1, 0x36, 2, 0, false, 0xFFFF, 0},    {1, 0x39, 0, 0, true, 32, 0x3910},
        {1, 0x39, 0, 1, true, 36, 0x3910},    {1, 0x39, 0, 4, false, 0xFFFF, 0},
        {9, 1, 0, 0, true, 48, 0x000C},       {9, 32, 0, 0, true, 79, 0x1F0C},
        {9, 33, 0, 0, false, 0xFFFF, 0},      {2, 0x30, 0, 0, false, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        // Both start at 1, a value no case expects, so a refusal must itself write 0xFFFF and 0 to
        // pass.
        DWORD offset = 1, id = 1;
        EXPECT_EQ(Tevra::VirtualObjectPlace(c.page, c.usage, c.sliders, c.hats, offset, id), c.placed)
            << c.page << ":" << c.usage;
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(id, c.id);
    }
}

// Adds helpers to the joystick fixture for making definitions, describing sources and listing
// objects.
class VirtualDevice : public joytest::JoystickFixture {
protected:
    DIDEVICEINSTANCEA Create(const char* name)
    {
        // The last argument of ConfigureDevices is an untyped reference, and for flag 0x10000 it
        // receives the instance of the new device. The name travels as a plain string behind the
        // cast parameter pointer.
        DIDEVICEINSTANCEA made{};
        EXPECT_EQ(Input()->ConfigureDevices(nullptr,
                                            reinterpret_cast<DICONFIGUREDEVICESPARAMSA*>(const_cast<char*>(name)),
                                            0x10000, &made),
                  DI_OK);
        return made;
    }
    // Describes one object to add. The page and usage say what it becomes on the virtual device,
    // while the GUID, offset and id say where its value is read. For example, page 1, usage 0x31
    // with source offset 0 makes a Y axis fed by the source's X.
    static TVROBJECTSOURCE Source(WORD page, WORD usage, const GUID& from, DWORD offset, DWORD id, const char* name)
    {
        TVROBJECTSOURCE b{};
        // The header names the placeholder offset rather than a real place, so the device picks
        // the place from the usage.
        b.diph = {sizeof(b), sizeof(DIPROPHEADER), Tevra::kVirtualPlaceholderOffset, DIPH_BYOFFSET};
        b.usagePage = page;
        b.usage = usage;
        b.sourceInstance = from;
        b.sourceOffset = offset;
        b.sourceObjectID = id;
        std::snprintf(b.name, sizeof(b.name), "%s", name);
        return b;
    }
    static std::string SourceNames(joytest::IDirectInputDevice8A* d)
    {
        TVRPROPNAME names{};
        names.diph = {sizeof(names), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
        EXPECT_EQ(d->GetProperty(TVRPROP_SOURCENAMES, &names.diph), DI_OK);
        return names.name;
    }
    static std::vector<DIDEVICEOBJECTINSTANCEA> Objects(joytest::IDirectInputDevice8A* d, DWORD flags = 0)
    {
        std::vector<DIDEVICEOBJECTINSTANCEA> seen;
        // The callback is a plain function pointer and can capture nothing, so the vector reaches
        // it through the reference argument. Instances are copied because the pointer is only lent
        // for the call.
        EXPECT_EQ(d->EnumObjects(
                      [](const DIDEVICEOBJECTINSTANCEA* i, void* ref) -> BOOL {
                          static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(ref)->push_back(*i);
                          return DIENUM_CONTINUE;
                      },
                      &seen, flags),
                  DI_OK);
        return seen;
    }
};

// Two definitions may share a name. Only Data3 tells their instance GUIDs apart, so code must find
// a device by GUID and not by name.
TEST_F(VirtualDevice, SameNamesDifferInData3AndSlidersAndHatsStack)
{
    const DIDEVICEINSTANCEA a = Create("Cockpit");
    const DIDEVICEINSTANCEA b = Create("Cockpit");
    EXPECT_EQ(a.guidInstance.Data1, 0x48494444u);
    EXPECT_EQ(a.guidInstance.Data2, 4);
    EXPECT_NE(a.guidInstance.Data3, b.guidInstance.Data3);
    EXPECT_EQ(std::memcmp(a.guidInstance.Data4, b.guidInstance.Data4, 8), 0);
    EXPECT_STREQ(a.tszProductName, "Cockpit");
    EXPECT_EQ(a.dwDevType, 0x00010014u);
    EXPECT_EQ(a.guidFFDriver.Data3, a.guidInstance.Data3);

    joytest::IDirectInputDevice8A* d = Device(a.guidInstance, nullptr, false);
    // Matches no attached device. Objects naming it are still accepted, which gives a definition
    // whose source is missing.
    const GUID nowhere = {0x48494444, 1, 77, {}};
    // The repeated usages make the second slider and second hat move on to 28 and 36. X is added
    // last yet expected first, as objects are listed by offset and not in the order they were
    // added.
    for (WORD usage : {WORD(0x36), WORD(0x36), WORD(0x39), WORD(0x39), WORD(0x30)}) {
        TVROBJECTSOURCE s = Source(1, usage, nowhere, 0, 0x3003, "part");
        ASSERT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &s.diph), DI_OK);
    }
    std::vector<DWORD> offsets;
    for (const auto& o : Objects(d))
        offsets.push_back(o.dwOfs);
    EXPECT_EQ(offsets, (std::vector<DWORD>{0, 24, 28, 32, 36}));
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
    // Sliders count as axes: X and the two sliders make three.
    EXPECT_EQ(caps.dwAxes, 3u);
    EXPECT_EQ(caps.dwPOVs, 2u);
    EXPECT_EQ(Objects(d, DIDFT_POV).size(), 2u);
    // A structure size that does not fit is refused, even though the same call has just succeeded.
    caps.dwSize = 20;
    EXPECT_EQ(d->GetCapabilities(&caps), E_INVALIDARG);
    // Its source is not plugged in: not attached.
    EXPECT_EQ(Input()->GetDeviceStatus(a.guidInstance), DI_NOTATTACHED);
    // A definition without objects lacks no source, so it counts as attached.
    EXPECT_EQ(Input()->GetDeviceStatus(b.guidInstance), DI_OK);
    std::vector<std::string> attached;
    for (const auto& c : Controllers(DIEDFL_ALLCONTROLLERS | DIEDFL_ATTACHEDONLY))
        attached.emplace_back(c.tszInstanceName);
    // Both devices carry this name, so the list proves only that one of them was left out. The two
    // status checks above tell which.
    EXPECT_EQ(attached, std::vector<std::string>{"Cockpit"});
    EXPECT_EQ(Controllers().size(), 2u);
}

// Follows a virtual device through its life: objects added, the source opened, state and events
// read, properties asked, and the source let go with its last object.
TEST_F(VirtualDevice, ComposedFromItsSourceAndReleasingIt)
{
    Pad& pad = Attach(0x1234, 0x0A01, 2, 4, 1);
    const auto physical = Controllers();
    ASSERT_EQ(physical.size(), 1u);
    const GUID stick = physical[0].guidInstance;
    const DIDEVICEINSTANCEA made = Create("Mix");
    joytest::IDirectInputDevice8A* d = Device(made.guidInstance, nullptr, true);
    // The source's X at offset 0 becomes this device's Y at offset 4.
    TVROBJECTSOURCE x = Source(1, 0x31, stick, 0, 0x3003, "Stick X as Y");
    ASSERT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &x.diph), DI_OK);
    // Usage 3 is the third button, placed at 48 + 2 = 50, and it reads the source's second button
    // at offset 49.
    TVROBJECTSOURCE fire = Source(9, 3, stick, 49, 0x010C, "Fire");
    ASSERT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &fire.diph), DI_OK);
    EXPECT_EQ(SourceNames(d), "Test Stick");
    TvrVirtualDeviceDefinition* def = Impl<TvrDirectInputDeviceVirtual>(d)->GetDefinition();
    // Two objects from the same stick share one opened interface.
    EXPECT_EQ(def->sourceInterfaces.size(), 1u);
    EXPECT_EQ(Input()->GetDeviceStatus(made.guidInstance), DI_OK);

    ASSERT_GE(d->Acquire(), 0);
    SDL_JoystickSetVirtualAxis(pad.joystick, 0, 32767);
    SDL_JoystickSetVirtualButton(pad.joystick, 1, 1);
    ASSERT_EQ(d->Poll(), DI_OK);
    DIJOYSTATE s{};
    ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
    // The stick's X pushed to its end arrives as 255 in Y. X stays 0 because no object was placed
    // there.
    EXPECT_EQ(s.lY, 255);
    EXPECT_EQ(s.lX, 0);
    // Button index 1 was pressed on the stick and shows at index 2 here, following the source
    // mapping.
    EXPECT_EQ(s.rgbButtons[2], 0x80);
    // The size must match a whole state: 40 is half of the 80 bytes of DIJOYSTATE.
    EXPECT_EQ(d->GetDeviceState(40, &s), E_INVALIDARG);
    // Without a buffer nothing is queued; with one, changes are.
    EXPECT_EQ(Impl<TvrDirectInputDeviceVirtual>(d)->GetQueuedCount(), 0u);
    DIPROPDWORD buffer{};
    buffer.diph = {sizeof(buffer), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    buffer.dwData = 8;
    ASSERT_EQ(d->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph), DI_OK);
    // Releasing the button is the one change since the last poll. The axis stays where it was and
    // adds no event, hence a count of 1.
    SDL_JoystickSetVirtualButton(pad.joystick, 1, 0);
    ASSERT_EQ(d->Poll(), DI_OK);
    EXPECT_EQ(Impl<TvrDirectInputDeviceVirtual>(d)->GetQueuedCount(), 1u);

    // The element information of the source, marked as coming through here.
    TVRELEMENTINFO info{};
    // The id is that of the virtual Y axis, but the element name that comes back is the source's
    // X-Axis.
    info.diph = {sizeof(info), sizeof(DIPROPHEADER), 0x3103, DIPH_BYID};
    ASSERT_EQ(d->GetProperty(TVRPROP_ELEMENTINFO, &info.diph), DI_OK);
    EXPECT_EQ(info.fromVirtualDevice, 1u);
    EXPECT_EQ(info.mapped, 1u);
    EXPECT_STREQ(info.elementName, "X-Axis");
    TVROBJECTSOURCE asked{};
    asked.diph = {sizeof(asked), sizeof(DIPROPHEADER), 4, DIPH_BYOFFSET};
    ASSERT_EQ(d->GetProperty(TVRPROP_OBJECTSOURCE, &asked.diph), DI_OK);
    EXPECT_STREQ(asked.name, "Stick X as Y");
    EXPECT_TRUE(SameGUID(asked.sourceInstance, stick));
    asked.diph.dwSize = 100;
    EXPECT_EQ(d->GetProperty(TVRPROP_OBJECTSOURCE, &asked.diph), E_INVALIDARG);
    asked.diph.dwSize = sizeof(asked);
    // Offset 8 is a valid place in the state, yet nothing was put there, so the answer is not
    // found rather than an invalid argument.
    asked.diph.dwObj = 8;
    EXPECT_EQ(d->GetProperty(TVRPROP_OBJECTSOURCE, &asked.diph), DIERR_NOTFOUND);

    // Removing the last object taken from the stick lets it go.
    DIPROPHEADER remove = {sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), 4, DIPH_BYOFFSET};
    ASSERT_EQ(d->SetProperty(TVRPROP_REMOVEOBJECT, &remove), DI_OK);
    // The button still reads from the stick, so the interface has to stay open after the axis is
    // gone.
    EXPECT_EQ(def->sourceInterfaces.size(), 1u);
    remove.dwObj = 50;
    ASSERT_EQ(d->SetProperty(TVRPROP_REMOVEOBJECT, &remove), DI_OK);
    EXPECT_EQ(def->sourceInterfaces.size(), 0u);
    EXPECT_EQ(SourceNames(d), "");
    // The header still names offset 50, which is now empty, so a second removal finds nothing.
    EXPECT_EQ(d->SetProperty(TVRPROP_REMOVEOBJECT, &remove), DIERR_NOTFOUND);
}

// A copy of a copy must not point at the first copy, because virtual sources are not opened.
// Copying therefore carries over the physical source of each object.
TEST_F(VirtualDevice, CopiesReferToThePhysicalSourcesBeneath)
{
    Attach(0x1234, 0x0A01, 2, 2, 0);
    const auto physical = Controllers();
    ASSERT_EQ(physical.size(), 1u);
    joytest::IDirectInputDevice8A* stick = Device(physical[0].guidInstance);
    Tevra::TvrCopyDeviceParameters copy{};
    std::snprintf(copy.name, sizeof(copy.name), "First");
    copy.device = stick;
    DIDEVICEINSTANCEA first{};
    ASSERT_EQ(Input()->ConfigureDevices(nullptr, reinterpret_cast<DICONFIGUREDEVICESPARAMSA*>(&copy), 0x20000, &first),
              DI_OK);
    joytest::IDirectInputDevice8A* firstDevice = Device(first.guidInstance, nullptr, false);
    // Two axes and two buttons of the stick.
    ASSERT_EQ(Objects(firstDevice).size(), 4u);
    std::snprintf(copy.name, sizeof(copy.name), "Second");
    copy.device = firstDevice;
    DIDEVICEINSTANCEA second{};
    ASSERT_EQ(Input()->ConfigureDevices(nullptr, reinterpret_cast<DICONFIGUREDEVICESPARAMSA*>(&copy), 0x20000, &second),
              DI_OK);
    joytest::IDirectInputDevice8A* secondDevice = Device(second.guidInstance, nullptr, false);
    const auto objects = Objects(secondDevice);
    ASSERT_EQ(objects.size(), 4u);
    for (const auto& o : objects) {
        TVROBJECTSOURCE s{};
        s.diph = {sizeof(s), sizeof(DIPROPHEADER), o.dwOfs, DIPH_BYOFFSET};
        ASSERT_EQ(secondDevice->GetProperty(TVRPROP_OBJECTSOURCE, &s.diph), DI_OK);
        // The second device was copied from the first, yet its objects name the stick itself.
        EXPECT_TRUE(SameGUID(s.sourceInstance, physical[0].guidInstance)) << o.dwOfs;
    }
    EXPECT_EQ(SourceNames(secondDevice), "Test Stick");
    // The device description of a virtual device.
    TVRFFDEVICE ff{};
    ff.diph = {sizeof(ff), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    ASSERT_EQ(secondDevice->GetProperty(TVRPROP_FFDEVICE, &ff.diph), DI_OK);
    ASSERT_NE(ff.device, nullptr);
    EXPECT_STREQ(ff.device->product, "Second");
    EXPECT_STREQ(ff.device->manufacturer, "Virtual Device");
    // The counts come from the copied objects, not from a device of its own.
    EXPECT_EQ(ff.device->axis, 2);
    EXPECT_EQ(ff.device->buttons, 2);

    // Renamed and deleted.
    TVRPROPNAME rename{};
    rename.diph = {sizeof(rename), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    std::memset(rename.name, 'x', sizeof(rename.name)); // not terminated: cut to the field
    ASSERT_EQ(secondDevice->SetProperty(TVRPROP_RENAME, &rename.diph), DI_OK);
    DIDEVICEINSTANCEA info{};
    info.dwSize = sizeof(info);
    ASSERT_EQ(secondDevice->GetDeviceInfo(&info), DI_OK);
    // The name field was filled to the last byte, so the stored name loses one character to make
    // room for the terminator.
    EXPECT_EQ(std::strlen(info.tszInstanceName), size_t(kDINameChars - 1));
    rename.diph.dwSize = 20;
    EXPECT_EQ(secondDevice->SetProperty(TVRPROP_RENAME, &rename.diph), E_INVALIDARG);
    DIPROPHEADER gone = {sizeof(DIPROPHEADER), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    // The definition is deleted while a device on it is still open. It leaves the enumeration at
    // once.
    ASSERT_EQ(secondDevice->SetProperty(TVRPROP_DELETEDEVICE, &gone), DI_OK);
    EXPECT_EQ(Controllers().size(), 2u); // the stick and the first copy
}

// Checks that the export writes a readable registry file named after each definition and clears
// out what an earlier export left.
TEST_F(VirtualDevice, ExportWritesOneFilePerDefinition)
{
    Create("Alpha");
    Create("Beta");
    ASSERT_EQ(Input()->ConfigureDevices(nullptr, nullptr, 0x40000, nullptr), DI_OK);
    const std::filesystem::path folder =
        std::filesystem::path(GetPreferencesFolder().GetPath(kCFURLPOSIXPathStyle).GetUTF8()) / "Padtune" /
        "Virtual Devices";
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "Alpha"));
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "Beta"));
    CRegistry store;
    ASSERT_EQ(store.LoadFile(CFile(CString((folder / "Alpha").c_str()), kCFURLPOSIXPathStyle)), 0);
    // The path inside the file is the full one, starting at the root key's name, so the file
    // stands on its own.
    CRegistryKey* key = store.GetRootKey()->FindKeyPath(
        CString("HKEY_CURRENT_USER\\Software\\Tevra\\DirectInput\\VirtualDevices\\Alpha"), '\\');
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetDWORDValue(CString("VirtualDeviceUsage"), 0), 4);
    UInt32 size = 0;
    EXPECT_NE(key->GetBinaryValue(CString("VirtualDeviceID"), size), nullptr);
    // A GUID's worth of bytes.
    EXPECT_EQ(size, 16u);
    // A second export starts from an empty folder.
    std::ofstream(folder / "stale") << "x";
    ASSERT_EQ(Input()->ConfigureDevices(nullptr, nullptr, 0x40000, nullptr), DI_OK);
    EXPECT_FALSE(std::filesystem::exists(folder / "stale"));
}

// Writes a definition straight into the registry, as an earlier run could have left it, to show
// that a damaged object costs neither the device nor its good objects.
TEST_F(VirtualDevice, StoredDefinitionsWithBadObjectsLoadAsPlaceholders)
{
    // The device takes its name, Stored, from this key. No other value is written for the device
    // itself.
    const std::string base = "Software\\Tevra\\DirectInput\\VirtualDevices\\Stored\\Mappings\\";
    const GUID source = {0x48494444, 1, 1, {}};
    // Each bad object breaks one rule. Offset 80 is the first byte past an 80-byte DIJOYSTATE,
    // page 2 has no place in the state, and the last one lacks its source object id.
    struct Object {
        const char* name;
        DWORD page, usage, offset;
        bool withID;
    } objects[] = {
        {"Good", 1, 0x30, 0, true},
        {"Past the state", 1, 0x31, 80, true},
        {"Unknown usage", 2, 0x10, 0, true},
        {"Missing id", 9, 1, 48, false},
    };
    for (const Object& o : objects) {
        const std::string key = base + o.name;
        RegWriteDWORD(HKEY_CURRENT_USER, key.c_str(), "VirtualObjectUsagePage", o.page);
        RegWriteDWORD(HKEY_CURRENT_USER, key.c_str(), "VirtualObjectUsage", o.usage);
        RegWrite16Bytes(HKEY_CURRENT_USER, key.c_str(), "PhysicalDevice", &source);
        RegWriteDWORD(HKEY_CURRENT_USER, key.c_str(), "PhysicalObjectOffset", o.offset);
        if (o.withID)
            RegWriteDWORD(HKEY_CURRENT_USER, key.c_str(), "PhysicalObjectID", 0x3003);
    }
    // Definitions are read once per process, so the registry must be filled before this call.
    Tevra::LoadVirtualDeviceDefinitions();
    const auto found = Controllers();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].tszInstanceName, "Stored");
    joytest::IDirectInputDevice8A* d = Device(found[0].guidInstance, nullptr, false);
    const auto loaded = Objects(d);
    // The good axis keeps its own place. The three bad objects share the placeholder offset and
    // show up as one entry, with type 0.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].dwOfs, 0u);
    EXPECT_EQ(loaded[1].dwOfs, 0xFFFFu);
    EXPECT_EQ(loaded[1].dwType, 0u);
    ASSERT_EQ(d->Poll(), DI_OK); // the placeholders read nothing
    DIJOYSTATE s{};
    ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
}

// Checks effects on a virtual device whose source cannot play them. The program gets a working
// effect object instead of an error, so it can go on as if it had force feedback.
TEST_F(VirtualDevice, EffectsGoToTheSourceOrDoNothing)
{
    Attach(0x1234, 0x0A01, 2, 2, 0);
    const auto physical = Controllers();
    ASSERT_EQ(physical.size(), 1u);
    const DIDEVICEINSTANCEA made = Create("Pad Mix");
    joytest::IDirectInputDevice8A* d = Device(made.guidInstance, nullptr, false);
    TVROBJECTSOURCE x = Source(1, 0x30, physical[0].guidInstance, 0, 0x3003, "X");
    ASSERT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &x.diph), DI_OK);
    // With DIEFF_OBJECTOFFSETS this is an offset in the virtual device's state, here X, not an
    // index or an id.
    uint32_t axis = 0;
    DIEFFECT e{};
    e.dwSize = sizeof(DIEFFECT);
    e.dwFlags = DIEFF_OBJECTOFFSETS;
    e.cAxes = 1;
    e.rgdwAxes = &axis;
    Tevra::IDirectInputEffect* effect = nullptr;
    // The pad has no force feedback: the refusal becomes a do-nothing effect.
    ASSERT_EQ(d->CreateEffect(GUID_Sine, &e, &effect, nullptr), DI_NOEFFECT);
    ASSERT_NE(effect, nullptr);
    DWORD status = 0;
    // The methods answer 1, a success code other than DI_OK, so a check for failure passes over
    // it.
    EXPECT_EQ(effect->Start(1, 0), 1);
    EXPECT_EQ(effect->Stop(), 1);
    EXPECT_EQ(effect->GetEffectStatus(&status), 1);
    EXPECT_EQ(effect->Download(), 1);
    effect->Release();
    // Axes named by id are refused, as is a missing effect description on the next call.
    e.dwFlags = DIEFF_OBJECTIDS;
    EXPECT_EQ(d->CreateEffect(GUID_Sine, &e, &effect, nullptr), E_INVALIDARG);
    EXPECT_EQ(d->CreateEffect(GUID_Sine, nullptr, &effect, nullptr), E_INVALIDARG);
    // The variable still held the released effect, so this shows that a refused call clears the
    // caller's pointer.
    EXPECT_EQ(effect, nullptr);
}

// Opening a virtual source could lead back to the device itself without end. Such an object is
// accepted, but its source stays closed and it reads as 0.
TEST_F(VirtualDevice, ASourceThatIsItselfVirtualIsNeverOpened)
{
    const DIDEVICEINSTANCEA made = Create("Ring");
    joytest::IDirectInputDevice8A* d = Device(made.guidInstance, nullptr, true);
    TVROBJECTSOURCE self = Source(1, 0x30, made.guidInstance, 0, 0x3003, "Itself");
    ASSERT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &self.diph), DI_OK);
    EXPECT_TRUE(Impl<TvrDirectInputDeviceVirtual>(d)->GetDefinition()->sourceInterfaces.empty());
    ASSERT_EQ(d->Poll(), DI_OK);
    DIJOYSTATE s{};
    ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
    EXPECT_EQ(s.lX, 0);
    // A source offset past the state makes the object a placeholder.
    TVROBJECTSOURCE far = Source(1, 0x31, made.guidInstance, 80, 0x3103, "Far");
    ASSERT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &far.diph), DI_OK);
    // The placeholder offset 0xFFFF lies past every real place, so this object sorts to the end.
    EXPECT_EQ(Objects(d).back().dwOfs, 0xFFFFu);
    far.diph.dwSize = 1000;
    EXPECT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &far.diph), E_INVALIDARG);
    far.diph.dwSize = sizeof(far);
    // The size is right again, so the refusal now comes from naming the place by id instead of by
    // offset.
    far.diph.dwHow = DIPH_BYID;
    EXPECT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &far.diph), E_INVALIDARG);
}

// Saves an action map for a virtual device and user, then builds a fresh format from what was
// saved.
TEST_F(VirtualDevice, ActionMapsOfAVirtualDevice)
{
    const DIDEVICEINSTANCEA made = Create("Mapped");
    joytest::IDirectInputDevice8A* d = Device(made.guidInstance, nullptr, false);
    std::vector<DIACTIONA> actions(2);
    actions[0].uAppData = 7;
    actions[0].dwObjID = 0x3003;
    actions[1].uAppData = 8;
    actions[1].dwObjID = 0x000C;
    // The second action opts out of mapping. Only the first one is looked up afterwards.
    actions[1].dwFlags = DIA_APPNOMAP;
    DIACTIONFORMATA f{};
    f.dwSize = sizeof(f);
    f.dwNumActions = 2;
    f.rgoAction = actions.data();
    f.dwSize = 1092; // the 32-bit size is short here
    EXPECT_EQ(d->SetActionMap(&f, "Cy", 0), E_INVALIDARG);
    f.dwSize = sizeof(f);
    ASSERT_EQ(d->SetActionMap(&f, "Cy", 0), DI_OK);
    const std::string key = Tevra::ActionMapVirtualDeviceKey(made.guidInstance) + "\\Cy";
    // The value's name is the action's application data as eight hexadecimal digits, and its data
    // is the object id.
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, key.c_str(), "00000007"), 0x3003u);
    // Only the application data is set, so the object id found below must come from the stored
    // map.
    std::vector<DIACTIONA> fresh(1);
    fresh[0].uAppData = 7;
    DIACTIONFORMATA g = f;
    // The copy still points at the two original actions, so the count and the pointer have to be
    // replaced together.
    g.dwNumActions = 1;
    g.rgoAction = fresh.data();
    ASSERT_EQ(d->BuildActionMap(&g, "Cy", 0), DI_OK);
    EXPECT_EQ(fresh[0].dwObjID, 0x3003u);
    // DIAH_USERCONFIG: the mapping came from the user's stored configuration.
    EXPECT_EQ(fresh[0].dwHow, 1u);
}

} // namespace

namespace {

// Shows that a definition survives the DirectInput object but its source interfaces do not, and
// that the next object can open them again.
TEST_F(VirtualDevice, SourcesEndWithTheDirectInputObjectThatOpenedThem)
{
    Pad& pad = Attach(0x1234, 0x0A01, 2, 2, 0);
    const auto physical = Controllers();
    ASSERT_EQ(physical.size(), 1u);
    const DIDEVICEINSTANCEA made = Create("Lasting");
    joytest::IDirectInputDevice8A* d = Device(made.guidInstance, nullptr, false);
    TVROBJECTSOURCE x = Source(1, 0x30, physical[0].guidInstance, 0, 0x3003, "X");
    ASSERT_EQ(d->SetProperty(TVRPROP_OBJECTSOURCE, &x.diph), DI_OK);
    // The pointer stays usable after the object ends because the definition does not belong to it.
    TvrVirtualDeviceDefinition* def = Impl<TvrDirectInputDeviceVirtual>(d)->GetDefinition();
    ASSERT_EQ(def->sourceInterfaces.size(), 1u);
    // The object that opened them ends: the sources go with its records.
    for (joytest::IDirectInputDevice8A* device : devices_)
        device->Release();
    devices_.clear();
    input_->Release();
    input_ = nullptr;
    EXPECT_TRUE(def->sourceInterfaces.empty());
    EXPECT_EQ(def->opened, 0u);
    // The next object gives the stick the instance GUID the first gave it, so
    // the definition's source names it again and its device reads the stick.
    Tevra::TvrDirectInput8::ResetProcessState();
    const auto again = Controllers();
    // The stick comes first, then the virtual device, which was kept although its sources had been
    // closed.
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(SameGUID(again[0].guidInstance, physical[0].guidInstance));
    EXPECT_EQ(Input()->GetDeviceStatus(made.guidInstance), DI_OK);
    joytest::IDirectInputDevice8A* fresh = Device(made.guidInstance, nullptr, true);
    SDL_JoystickSetVirtualAxis(pad.joystick, 0, 32767);
    ASSERT_EQ(fresh->Poll(), DI_OK);
    DIJOYSTATE s{};
    ASSERT_EQ(fresh->GetDeviceState(sizeof(s), &s), DI_OK);
    // A full push reads as 255 again, so the source really was opened anew and not just listed.
    EXPECT_EQ(s.lX, 255);
}

} // namespace
