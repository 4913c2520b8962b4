/*
 * Builds joystick devices out of objects borrowed from physical devices and presents them through
 * the DirectInput device interface. A process-wide table maps an instance GUID to a definition,
 * which owns its objects, the opened source interfaces and the last composed state; device objects
 * only point at a definition and so share all of it. Definitions come from the settings or from
 * configuration calls, and their sources are opened when the first device object is made for them.
 * Poll must run before GetDeviceState shows new input: it reads the sources, copies the mapped
 * values into one joystick state and queues events. Property and effect calls translate a virtual
 * offset or ID into the source's own before they are passed on.
 */
#include "Tevra/Source/DirectInput/TvrVirtualDevices.h"

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/DirectInput/ImpDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceVirtual.h"
#include "Tevra/Source/DirectInput/TvrDirectInputEffect.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/settings/CRegistry.h"
#include "platform/foundation/settings/CRegistryKey.h"
#include "platform/foundation/settings/Registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace Tevra {

namespace {

// First GUID field of both physical and virtual devices; Data2 tells them apart, 1 for the
// physical sources MakeSourceDevice opens and 4 for the definitions made here.
constexpr DWORD kHIDTag = 0x48494444;
constexpr const char* kVirtualDevicesKey = "Software\\Tevra\\DirectInput\\VirtualDevices";
// Property blocks larger than this are refused before they are copied.
constexpr DWORD kMaxForwardedBlock = 0x10000;

// The map owns its definitions, and a key equals the definition's own instance GUID. Pointers
// handed out from it stay valid while the map grows, because the definitions are held through
// unique_ptr.
struct VirtualState {
    std::map<GUID, std::unique_ptr<TvrVirtualDeviceDefinition>> map;
    // Deleted definitions stay until the process ends: a device object that
    // sent the deletion may still point at its definition.
    std::vector<std::unique_ptr<TvrVirtualDeviceDefinition>> deleted;
    // Set by the first load, even when the settings hold nothing, so that later calls do not read
    // the definitions again.
    bool loaded = false;
};

VirtualState& State()
{
    // Allocated once and not deleted, so no destructor here releases source interfaces while the
    // process is shutting down.
    static auto* state = new VirtualState;
    return *state;
}

bool IsPlaceholder(const TvrVirtualObject& o)
{
    // The offset alone decides. VirtualObjectPlace gives this offset to a usage it has no slot
    // for, and since objects are keyed by offset, a definition holds at most one placeholder.
    return o.virtualOffset == kVirtualPlaceholderOffset;
}

// The definition's GUID: the name's hash, an instance number not yet used.
GUID MakeInstance(const std::string& name)
{
    GUID g{};
    g.Data1 = kHIDTag;
    g.Data2 = 4;
    // The hash fills the last four bytes, lowest byte first: 0x11223344 is stored as 44 33 22 11.
    // The same name therefore leads to the same GUID apart from Data3.
    const uint32_t hash = CString(name.c_str()).Hash();
    g.Data4[4] = BYTE(hash);
    g.Data4[5] = BYTE(hash >> 8);
    g.Data4[6] = BYTE(hash >> 16);
    g.Data4[7] = BYTE(hash >> 24);
    // The first free number wins, so a second definition with the same name gets Data3 1 while the
    // first holds 0. Only the live map is searched, so the number of a deleted definition can be
    // given out again.
    for (uint32_t n = 0; n <= 0xFFFF; ++n) {
        g.Data3 = WORD(n);
        if (State().map.find(g) == State().map.end())
            break;
    }
    return g;
}

TvrVirtualDeviceDefinition* NewDefinition(const std::string& name)
{
    auto d = std::make_unique<TvrVirtualDeviceDefinition>();
    // Cut before hashing, so the GUID belongs to the name as stored, with one character left for
    // the terminator.
    d->name = name.substr(0, kDINameChars - 1);
    d->instance = MakeInstance(d->name);
    // Taken before the move empties d; the map owns the definition and callers get a borrowed
    // pointer.
    TvrVirtualDeviceDefinition* raw = d.get();
    State().map[raw->instance] = std::move(d);
    return raw;
}

TvrVirtualDeviceDefinition* FindDefinition(const GUID& instance)
{
    auto it = State().map.find(instance);
    return it == State().map.end() ? nullptr : it->second.get();
}

bool ReadGUID(const CRegistryKey& key, const char* name, GUID& out)
{
    UInt32 size = 0;
    const UInt8* bytes = key.GetBinaryValue(CString(name), size);
    // A value of another size is refused before the copy, and out keeps what it held.
    if (!bytes || size != sizeof(GUID))
        return false;
    std::memcpy(&out, bytes, sizeof(GUID));
    return true;
}

// A definition read from its settings key; an object whose values are
// missing or out of range stays a placeholder.
void LoadDefinition(const CRegistryKey& key)
{
    // The GUID is worked out again from the key's name; the stored VirtualDeviceID value is not
    // consulted.
    TvrVirtualDeviceDefinition* d = NewDefinition(key.GetName().GetStdString(kCFStringEncodingUTF8));
    if (const CRegistryKey* mappings = key.FindSubKey(CString("Mappings"))) {
        for (UInt32 i = 0; i < mappings->GetSubKeyCount(); ++i) {
            const CRegistryKey* m = mappings->GetSubKeyAt(i);
            if (!m)
                continue;
            auto o = std::make_unique<TvrVirtualObject>();
            o->name = m->GetName().GetStdString(kCFStringEncodingUTF8).substr(0, 1023);
            const CString names[4] = {CString("VirtualObjectUsagePage"), CString("VirtualObjectUsage"),
                                      CString("PhysicalObjectOffset"), CString("PhysicalObjectID")};
            // One missing value makes the whole mapping incomplete, and the remaining checks are
            // then skipped.
            bool complete = ReadGUID(*m, "PhysicalDevice", o->sourceInstance);
            for (const CString& n : names)
                complete = complete && m->HasValue(n);
            const DWORD offset = DWORD(m->GetDWORDValue(names[2], 0));
            // The offset later indexes a DIJOYSTATE, which is 80 bytes long, so 79 (the last
            // button) is accepted and 80 is not.
            if (complete && offset < sizeof(DIJOYSTATE)) {
                o->usagePage = WORD(m->GetDWORDValue(names[0], 0));
                o->usage = WORD(m->GetDWORDValue(names[1], 0));
                o->sourceOffset = offset;
                o->sourceObjectID = DWORD(m->GetDWORDValue(names[3], 0));
            } else {
                // A zero usage page makes Insert file the object as the placeholder, and the
                // cleared GUID keeps it from counting as a user of a source. Several incomplete
                // mappings end as one placeholder, the last one read.
                o->usagePage = o->usage = 0;
                o->sourceInstance = GUID{};
            }
            d->Insert(std::move(o));
        }
    }
    if (const CRegistryKey* physical = key.FindSubKey(CString("PhysicalDevices"))) {
        for (UInt32 i = 0; i < physical->GetValueCount(); ++i) {
            UInt32 size = 0;
            const UInt8* bytes = physical->GetBinaryValueAt(i, size);
            if (!bytes || size != sizeof(GUID))
                continue;
            GUID g;
            std::memcpy(&g, bytes, sizeof(g));
            // Keyed by the source's name with its GUID as the value, the same shape
            // ExportDefinition writes.
            d->sourceNames[physical->GetValueNameAt(i).GetStdString(kCFStringEncodingUTF8)] = g;
        }
    }
    // Insert refreshes the counts too, but a definition without mappings has not passed through
    // it.
    d->UpdateCapabilityCounts();
}

// The source's device implementation as the DirectInput object makes one
// for a physical device.
TvrDirectInputDevice* MakeSourceDevice(const GUID& guid)
{
    if (guid.Data1 == kHIDTag && guid.Data2 == 1) {
        // Finds a source that is present now; a record without a device does not match. When
        // nothing matches, the object's source stays null.
        for (TvrDeviceRecord* r = TvrDirectInput8::GetFirstDeviceRecord(); r; r = r->next)
            if (r->device && SameGUID(r->instance.guidInstance, guid))
                return new (std::nothrow) TvrDirectInputDeviceHID(r);
        return nullptr;
    }
    // Copies take the physical sources beneath a virtual device, so a
    // virtual source is never opened: one naming itself, or a ring of them,
    // would poll without end.
    return nullptr;
}

void ExportDefinition(const TvrVirtualDeviceDefinition& d, const CFile& folder)
{
    CFile file(folder, CString(d.name.c_str()));
    // An older export is removed first, so its keys cannot mix with the ones written below.
    if (file.Exists())
        file.Delete(false);
    CRegistry store;
    store.LoadFile(file);
    CRegistryKey* root = store.GetRootKey();
    if (!root)
        return;
    CRegistryKey* key = root;
    // Spells out the path of kVirtualDevicesKey one level at a time beneath the name of the hive,
    // creating levels as needed.
    for (const char* part : {"HKEY_CURRENT_USER", "Software", "Tevra", "DirectInput", "VirtualDevices"})
        key = key->AddSubKey(CString(part));
    key = key->AddSubKey(CString(d.name.c_str()));
    // Page 1, usage 4 is the HID joystick usage, the same pair FillInstance reports.
    key->SetDWORDValue(CString("VirtualDeviceUsagePage"), 1);
    key->SetDWORDValue(CString("VirtualDeviceUsage"), 4);
    key->SetBinaryValue(CString("VirtualDeviceID"), sizeof(GUID), &d.instance);
    CRegistryKey* mappings = key->AddSubKey(CString("Mappings"));
    for (const auto& [offset, o] : d.objects) {
        CRegistryKey* m = mappings->AddSubKey(CString(o->name.c_str()));
        m->SetDWORDValue(CString("VirtualObjectUsagePage"), o->usagePage);
        m->SetDWORDValue(CString("VirtualObjectUsage"), o->usage);
        m->SetBinaryValue(CString("PhysicalDevice"), sizeof(GUID), &o->sourceInstance);
        // The value names here and below are the ones LoadDefinition looks for; a name changed on
        // one side only would turn the mapping into a placeholder on reading.
        m->SetDWORDValue(CString("PhysicalObjectOffset"), SInt32(o->sourceOffset));
        m->SetDWORDValue(CString("PhysicalObjectID"), SInt32(o->sourceObjectID));
    }
    CRegistryKey* physical = key->AddSubKey(CString("PhysicalDevices"));
    for (const auto& [name, guid] : d.sourceNames)
        physical->SetBinaryValue(CString(name.c_str()), sizeof(GUID), &guid);
    store.Save();
}

template <size_t N>
void CopyName(char (&field)[N], const std::string& text)
{
    // Cuts the text to the field and terminates it, so a longer name loses its end rather than
    // running into the next field.
    std::snprintf(field, N, "%s", text.c_str());
}

bool IsFailure(HRESULT result)
{
    // Only negative results are failures. Positive success codes such as DI_NOEFFECT must not stop
    // a loop over the sources.
    return result < 0;
}

} // namespace

// Maps a HID usage to its place in DIJOYSTATE and to an object ID whose low byte is the
// DirectInput type: 3 for axes, 0x10 for hats, 0x0C for buttons. The slider and hat counts are
// those before the new object is added, since they choose its slot.
bool VirtualObjectPlace(WORD page, WORD usage, DWORD sliders, DWORD hats, DWORD& offset, DWORD& objectID)
{
    if (page == 1 && usage >= 0x30 && usage <= 0x35) {
        // Six axes of four bytes from offset 0: usage 0x31 gives offset 4 and ID 0x3103.
        offset = DWORD(usage - 0x30) * 4;
        objectID = (DWORD(usage) << 8) | 3;
    } else if (page == 1 && usage == 0x36 && sliders < 2) {
        // The two sliders follow the axes at 24 and 28; with two already counted, the object
        // becomes a placeholder.
        offset = 24 + 4 * sliders;
        objectID = (0x36u << 8) | 3;
    } else if (page == 1 && usage == 0x39 && hats < 4) {
        // Hats take the four fields from 32 to 44; the second one, with one already counted, lands
        // at 36.
        offset = 32 + 4 * hats;
        objectID = 0x3910;
    } else if (page == 9 && usage >= 1 && usage <= 32) {
        // Buttons are single bytes from 48 on and their usages start at 1: button 3 gives offset
        // 50 and ID 0x020C, button 32 gives offset 79.
        offset = 47u + usage;
        objectID = (DWORD(usage - 1) << 8) | 0x0C;
    } else {
        offset = kVirtualPlaceholderOffset;
        objectID = 0;
        return false;
    }
    return true;
}

// Definition

TvrVirtualDeviceDefinition::~TvrVirtualDeviceDefinition()
{
    CloseSources();
}

// Returns the definition to its unopened state but keeps its objects, so a later device object can
// open the sources again.
void TvrVirtualDeviceDefinition::CloseSources()
{
    // The map holds the one reference per source that OpenSource obtained; it is given back here.
    for (auto& [guid, source] : sourceInterfaces)
        if (source)
            source->Release();
    sourceInterfaces.clear();
    sourceStates.clear();
    // These are borrowed copies of the pointers just released and would dangle if left in place.
    for (auto& [offset, o] : objects)
        o->source = nullptr;
    // Makes the next device constructor call Open again. The force-feedback flag is cleared with
    // it because it was learned from the sources now closed.
    opened = 0;
    capabilities.dwFlags &= ~DWORD(0x100);
}

void TvrVirtualDeviceDefinition::FillInstance(DIDEVICEINSTANCEA& out) const
{
    // The whole structure is cleared first, so the caller's old contents do not show through in
    // fields not set here.
    std::memset(&out, 0, sizeof(out));
    out.dwSize = sizeof(DIDEVICEINSTANCEA);
    out.guidInstance = instance;
    out.guidProduct = GUID_Joystick;
    out.dwDevType = 0x00010014;
    CopyName(out.tszInstanceName, name);
    CopyName(out.tszProductName, name);
    out.guidFFDriver = GUID{0xDEADBEEF, 2, instance.Data3, {}};
    out.wUsagePage = 1;
    out.wUsage = 4;
}

// True when the source of each mapped object is plugged in now. With objects from two devices,
// losing one detaches the whole virtual device; a definition with nothing mapped counts as
// attached.
bool TvrVirtualDeviceDefinition::IsAttached() const
{
    for (const auto& [offset, o] : objects) {
        if (IsPlaceholder(*o))
            continue;
        bool present = false;
        for (TvrDeviceRecord* r = TvrDirectInput8::GetFirstDeviceRecord(); r && !present; r = r->next)
            present = r->device && SameGUID(r->instance.guidInstance, o->sourceInstance);
        if (!present)
            return false;
    }
    return true;
}

void TvrVirtualDeviceDefinition::UpdateCapabilityCounts()
{
    capabilities.dwSize = sizeof(DIDEVCAPS);
    // Keeps the force-feedback bit, which OpenSource found out, and sets the other flags afresh.
    capabilities.dwFlags = (capabilities.dwFlags & 0x100) | 0x0B;
    capabilities.dwDevType = 0x00010014;
    capabilities.dwAxes = axes;
    capabilities.dwButtons = buttons;
    capabilities.dwPOVs = hats;
}

// Returns the shared interface for a source, opening it on first use. The pointer is borrowed from
// sourceInterfaces, and callers must not release it.
IDirectInputDevice8A* TvrVirtualDeviceDefinition::OpenSource(const GUID& source)
{
    auto found = sourceInterfaces.find(source);
    if (found != sourceInterfaces.end())
        return found->second;
    // The new reference passes to sourceInterfaces below. Nothing is stored on failure, so the
    // loops over that map meet no null entries and a later call tries again.
    IDirectInputDevice8A* device = MakeDeviceAdapterA(MakeSourceDevice(source));
    if (!device)
        return nullptr;
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    // One source with force feedback is enough to make the virtual device report it.
    if (device->GetCapabilities(&caps) == DI_OK && (caps.dwFlags & 0x100))
        capabilities.dwFlags |= 0x100;
    // Poll reads the source as a DIJOYSTATE and the stored source offsets index that layout, so
    // the format must be set before the first read.
    device->SetDataFormat(&c_dfDIJoystick);
    sourceInterfaces[source] = device;
    // Starts at zero, so an object on this source has a defined value to read.
    sourceStates[source] = DIJOYSTATE{};
    return device;
}

void TvrVirtualDeviceDefinition::Open()
{
    UpdateCapabilityCounts();
    // Objects with a source already set are left alone. One whose source cannot be opened keeps
    // null and reads as zero in Poll.
    for (auto& [offset, o] : objects)
        if (!IsPlaceholder(*o) && !o->source)
            o->source = OpenSource(o->sourceInstance);
    opened = 1;
}

// Takes ownership and files the object under the offset its usage earns, replacing whatever held
// that place.
void TvrVirtualDeviceDefinition::Insert(std::unique_ptr<TvrVirtualObject> o)
{
    DWORD offset = 0, id = 0;
    // On refusal offset and id already hold the placeholder's values; clearing the usage keeps the
    // object consistent with them.
    if (!VirtualObjectPlace(o->usagePage, o->usage, sliders, hats, offset, id)) {
        o->usagePage = o->usage = 0;
    }
    o->virtualOffset = offset;
    o->virtualObjectID = id;
    // The old holder leaves, and is uncounted, before the new one is counted: putting a second X
    // axis at offset 0 takes axes from 1 to 0 and back to 1.
    if (auto old = Take(offset)) {
        // Copied because the object dies on the next line, and it must be gone before its source
        // is tested for other users.
        const GUID source = old->sourceInstance;
        old.reset();
        DropUnusedSource(source);
    }
    if (offset != kVirtualPlaceholderOffset) {
        if (o->usagePage == 9)
            ++buttons;
        else if (o->usage == 0x39)
            ++hats;
        else {
            // A slider counts both as an axis, for the capabilities, and as a slider, for choosing
            // the next slot.
            ++axes;
            if (o->usage == 0x36)
                ++sliders;
        }
    }
    objects[offset] = std::move(o);
    UpdateCapabilityCounts();
}

// Unlinks the object and hands it to the caller, or null if the offset is empty. Its source stays
// open; a caller that discards the object follows with DropUnusedSource.
std::unique_ptr<TvrVirtualObject> TvrVirtualDeviceDefinition::Take(DWORD offset)
{
    auto it = objects.find(offset);
    if (it == objects.end())
        return nullptr;
    std::unique_ptr<TvrVirtualObject> o = std::move(it->second);
    objects.erase(it);
    // Insert did not count the placeholder, so removing it must not lower a count.
    if (!IsPlaceholder(*o)) {
        if (o->usagePage == 9)
            buttons -= buttons ? 1 : 0;
        else if (o->usage == 0x39)
            hats -= hats ? 1 : 0;
        else {
            axes -= axes ? 1 : 0;
            if (o->usage == 0x36)
                sliders -= sliders ? 1 : 0;
        }
    }
    UpdateCapabilityCounts();
    return o;
}

// The result is borrowed and ends its life when the object is taken out or replaced.
TvrVirtualObject* TvrVirtualDeviceDefinition::FindByOffset(DWORD offset) const
{
    auto it = objects.find(offset);
    return it == objects.end() ? nullptr : it->second.get();
}

TvrVirtualObject* TvrVirtualDeviceDefinition::FindByID(DWORD objectID) const
{
    for (const auto& [offset, o] : objects)
        if (!IsPlaceholder(*o) && o->virtualObjectID == objectID)
            return o.get();
    return nullptr;
}

// Closes a source once no object names it and forgets its state and its names. The object giving
// it up must already be out of objects, or it would keep its own source alive.
void TvrVirtualDeviceDefinition::DropUnusedSource(const GUID& source)
{
    for (const auto& [offset, o] : objects)
        if (SameGUID(o->sourceInstance, source))
            return;
    auto it = sourceInterfaces.find(source);
    if (it != sourceInterfaces.end()) {
        if (it->second)
            it->second->Release();
        sourceInterfaces.erase(it);
    }
    sourceStates.erase(source);
    for (auto n = sourceNames.begin(); n != sourceNames.end();)
        n = SameGUID(n->second, source) ? sourceNames.erase(n) : std::next(n);
}

// Remaps the object at an offset, or makes one if there is none. The new usage decides where it
// ends up: a placeholder given page 9, usage 3 moves to offset 50 and leaves the placeholder slot
// empty.
HRESULT TvrVirtualDeviceDefinition::SetObjectSource(DWORD offset, const TVROBJECTSOURCE& block)
{
    std::unique_ptr<TvrVirtualObject> o = Take(offset);
    if (!o)
        o = std::make_unique<TvrVirtualObject>();
    const GUID oldSource = o->sourceInstance;
    // The length is bounded because the block comes from the caller and its name may fill the
    // field without a terminator.
    o->name.assign(block.name, strnlen(block.name, sizeof(block.name)));
    o->usagePage = block.usagePage;
    o->usage = block.usage;
    o->sourceInstance = block.sourceInstance;
    o->sourceOffset = block.sourceOffset;
    o->sourceObjectID = block.sourceObjectID;
    // The old pointer belongs to the former source, which may be closed below.
    o->source = nullptr;
    // An offset past the source state can name nothing.
    if (o->sourceOffset >= sizeof(DIJOYSTATE))
        o->usagePage = o->usage = 0;
    // Kept because Insert takes ownership and may file the object under another offset.
    TvrVirtualObject* raw = o.get();
    Insert(std::move(o));
    // Done after Insert, so a remap within the same device finds the new object still using that
    // source and leaves it open.
    DropUnusedSource(oldSource);
    if (!IsPlaceholder(*raw)) {
        // Must be read before OpenSource, which adds the entry. A source that was already open is
        // not asked for its name again.
        const bool known = sourceInterfaces.count(raw->sourceInstance) != 0;
        // Opened only now because Insert and DropUnusedSource above may close this very source.
        raw->source = OpenSource(raw->sourceInstance);
        if (raw->source && !known) {
            TVRFFDEVICE ff{};
            ff.diph = {sizeof(ff), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
            if (raw->source->GetProperty(TVRPROP_FFDEVICE, &ff.diph) == DI_OK && ff.device)
                sourceNames[std::string(ff.device->product, strnlen(ff.device->product, sizeof(ff.device->product)))] =
                    raw->sourceInstance;
        }
    }
    return DI_OK;
}

// Device

TvrDirectInputDeviceVirtual::TvrDirectInputDeviceVirtual(TvrVirtualDeviceDefinition* definition)
    : fDefinition(definition)
{
    // Several device objects can stand on one definition; the first opens the sources and the
    // others find them open.
    if (fDefinition && !fDefinition->opened)
        fDefinition->Open();
}

HRESULT TvrDirectInputDeviceVirtual::Acquire()
{
    // The first source that fails ends the call with its error, so the base class does not mark
    // this device acquired.
    for (auto& [guid, source] : fDefinition->sourceInterfaces) {
        const HRESULT result = source->Acquire();
        if (IsFailure(result))
            return result;
    }
    return TvrDirectInputDevice::Acquire();
}

HRESULT TvrDirectInputDeviceVirtual::Unacquire()
{
    for (auto& [guid, source] : fDefinition->sourceInterfaces)
        source->Unacquire();
    return TvrDirectInputDevice::Unacquire();
}

// Reads the sources, composes the new state beside the old one so changes can be seen, queues
// events and then stores the result. The state belongs to the definition, so other device objects
// on it see this poll too.
HRESULT TvrDirectInputDeviceVirtual::Poll()
{
    TvrVirtualDeviceDefinition& d = *fDefinition;
    for (auto& [guid, source] : d.sourceInterfaces) {
        source->Poll();
        DIJOYSTATE& state = d.sourceStates[guid];
        // A source that cannot be read counts as zero instead of repeating its last input.
        if (source->GetDeviceState(sizeof(state), &state) != DI_OK)
            state = DIJOYSTATE{};
    }
    DIJOYSTATE composed{};
    auto* out = reinterpret_cast<uint8_t*>(&composed);
    const auto* before = reinterpret_cast<const uint8_t*>(&d.state);
    std::vector<std::pair<const TvrVirtualObject*, DWORD>> values;
    for (const auto& [offset, o] : d.objects) {
        if (IsPlaceholder(*o))
            continue;
        auto state = d.sourceStates.find(o->sourceInstance);
        DWORD value = 0;
        if (state != d.sourceStates.end() && o->sourceOffset < sizeof(DIJOYSTATE)) {
            const auto* in = reinterpret_cast<const uint8_t*>(&state->second);
            // Fields below 48 are four bytes wide, and buttons from 48 on are one byte. An object
            // with source offset 50 reads a single byte, 0x80 while that button is held.
            if (o->sourceOffset < 48)
                std::memcpy(&value, in + o->sourceOffset, 4);
            else
                value = in[o->sourceOffset];
        }
        // Kept for the action map, which looks objects up by ID after the composed state is
        // complete.
        values.emplace_back(o.get(), value);
        const DWORD v = o->virtualOffset;
        bool changed = false;
        // The width written follows the virtual offset, not the source's. Source button 50 mapped
        // to virtual button 48 copies one byte, while a four-byte value sent to a button keeps its
        // low byte.
        if (v < 48) {
            DWORD old;
            std::memcpy(&old, before + v, 4);
            std::memcpy(out + v, &value, 4);
            changed = old != value;
        } else {
            out[v] = uint8_t(value);
            changed = before[v] != uint8_t(value);
        }
        // Without an action map, an event carries the virtual offset and is queued only for a
        // changed value and only if the game asked for a buffer.
        if (!d.actionFormat && GetBufferSize() != 0 && changed)
            QueueEvent(v, v < 48 ? value : uint8_t(value), 0);
    }
    // With an action map, events carry the game's uAppData in place of an offset. Actions marked
    // DIA_APPNOMAP are passed over, and the first object with the action's ID supplies the value.
    if (d.actionFormat) {
        for (const DIACTIONA& a : d.actions) {
            if (a.dwFlags & DIA_APPNOMAP)
                continue;
            for (const auto& [o, value] : values)
                if (o->virtualObjectID == a.dwObjID) {
                    QueueEvent(0, o->sourceOffset < 48 ? value : uint8_t(value), a.uAppData);
                    break;
                }
        }
    }
    // Stored last, because before points into this state and the comparisons above need the old
    // values.
    d.state = composed;
    return DI_OK;
}

// Returns what the last Poll composed and does not read the sources. A larger buffer is accepted,
// with the part past DIJOYSTATE zeroed.
HRESULT TvrDirectInputDeviceVirtual::GetDeviceState(DWORD size, void* data)
{
    if (size < sizeof(DIJOYSTATE) || !data)
        return E_INVALIDARG;
    std::memset(data, 0, size);
    std::memcpy(data, &fDefinition->state, sizeof(DIJOYSTATE));
    return DI_OK;
}

HRESULT TvrDirectInputDeviceVirtual::GetCapabilities(DIDEVCAPS* caps)
{
    if (!caps || caps->dwSize < sizeof(DIDEVCAPS))
        return E_INVALIDARG;
    fDefinition->UpdateCapabilityCounts();
    *caps = fDefinition->capabilities;
    caps->dwSize = sizeof(DIDEVCAPS);
    return DI_OK;
}

HRESULT TvrDirectInputDeviceVirtual::GetObjectInfoA(DIDEVICEOBJECTINSTANCEA*, DWORD object, DWORD how)
{
    if (how != DIPH_BYOFFSET)
        return E_INVALIDARG;
    return fDefinition->FindByOffset(object) ? DI_OK : DIERR_NOTFOUND;
}

HRESULT TvrDirectInputDeviceVirtual::GetDeviceInfoA(DIDEVICEINSTANCEA* out)
{
    // The caller must set dwSize first; a structure of another size is refused before anything is
    // written to it.
    if (!out || out->dwSize != sizeof(DIDEVICEINSTANCEA))
        return E_INVALIDARG;
    fDefinition->FillInstance(*out);
    return DI_OK;
}

// Walks the objects in order of offset until the callback returns false.
HRESULT TvrDirectInputDeviceVirtual::EnumObjectsA(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags)
{
    if (!callback)
        return E_INVALIDARG;
    for (const auto& [offset, o] : fDefinition->objects) {
        // The placeholder's ID is 0, so it is listed when flags is 0 and left out of a filtered
        // listing.
        if (flags && !(o->virtualObjectID & flags))
            continue;
        // When actuators are asked for together with axes, only the object at offset 0 remains.
        if ((flags & DIDFT_FFACTUATOR) && offset != 0)
            continue;
        DIDEVICEOBJECTINSTANCEA instance;
        std::memset(&instance, 0, sizeof(instance));
        instance.dwSize = sizeof(instance);
        instance.guidType = HIDElementTypeGUID(o->usagePage, o->usage);
        instance.dwOfs = o->virtualOffset;
        instance.dwType = o->virtualObjectID;
        instance.wUsagePage = o->usagePage;
        instance.wUsage = o->usage;
        CopyName(instance.tszName, o->name);
        if (!callback(&instance, ref))
            break;
    }
    return DI_OK;
}

// Questions about an object are answered from the definition or passed to its source under the
// source's own address; questions about the device are answered here, as no single source could.
HRESULT TvrDirectInputDeviceVirtual::GetProperty(const GUID* property, DIPROPHEADER* header)
{
    // The upper bound matters because a forwarded block is copied whole, at the size the caller
    // states.
    if (!header || header->dwSize < sizeof(DIPROPHEADER) || header->dwSize > kMaxForwardedBlock)
        return E_INVALIDARG;
    TvrVirtualDeviceDefinition& d = *fDefinition;
    const DIPropertyKey key = MakePropertyKey(property);
    if (header->dwHow == DIPH_BYOFFSET || header->dwHow == DIPH_BYID) {
        TvrVirtualObject* o = header->dwHow == DIPH_BYOFFSET ? d.FindByOffset(header->dwObj) : d.FindByID(header->dwObj);
        if (!o)
            return DIERR_NOTFOUND;
        if (key == MakePropertyKey(TVRPROP_OBJECTSOURCE)) {
            if (header->dwSize < sizeof(TVROBJECTSOURCE))
                return E_INVALIDARG;
            auto* block = reinterpret_cast<TVROBJECTSOURCE*>(header);
            block->usagePage = o->usagePage;
            block->usage = o->usage;
            block->sourceInstance = o->sourceInstance;
            block->sourceOffset = o->sourceOffset;
            block->sourceObjectID = o->sourceObjectID;
            CopyName(block->name, o->name);
            return DI_OK;
        }
        if (!o->source)
            return DIERR_NOTFOUND;
        // The source gets a copy, so the caller's header keeps its virtual address.
        std::vector<uint8_t> copy(reinterpret_cast<uint8_t*>(header), reinterpret_cast<uint8_t*>(header) + header->dwSize);
        auto* forwarded = reinterpret_cast<DIPROPHEADER*>(copy.data());
        // Translates the address: virtual button 48 fed from source offset 50 is asked about as
        // 50.
        forwarded->dwObj = header->dwHow == DIPH_BYOFFSET ? o->sourceOffset : o->sourceObjectID;
        const HRESULT result = o->source->GetProperty(property, forwarded);
        // The source describes itself as physical, so its answer is marked here. The device copy
        // in ConfigureVirtualDevices relies on the mark to look beneath this device.
        if (key == MakePropertyKey(TVRPROP_ELEMENTINFO) && copy.size() >= sizeof(TVRELEMENTINFO)) {
            auto* info = reinterpret_cast<TVRELEMENTINFO*>(copy.data());
            info->fromVirtualDevice = 1;
            info->mapped = IsPlaceholder(*o) ? 0 : 1;
        }
        // Only the part after the header goes back; the copy's header holds the source's address.
        std::memcpy(reinterpret_cast<uint8_t*>(header) + sizeof(DIPROPHEADER), copy.data() + sizeof(DIPROPHEADER),
                    copy.size() - sizeof(DIPROPHEADER));
        return result;
    }
    if (header->dwHow != DIPH_DEVICE)
        return E_INVALIDARG;
    if (key == MakePropertyKey(TVRPROP_FFDEVICE)) {
        if (header->dwSize < sizeof(TVRFFDEVICE))
            return E_INVALIDARG;
        // The record lives in the definition because the caller receives a pointer to it. The next
        // such query rebuilds it in place.
        host::hid::HIDDeviceRecord& r = d.description;
        r = host::hid::HIDDeviceRecord{};
        r.vendorID = 0x48494444;
        r.productID = 4;
        r.version = 1;
        std::snprintf(r.manufacturer, sizeof(r.manufacturer), "Virtual Device");
        CopyName(r.product, d.name);
        r.usage = 4;
        r.usagePage = 1;
        r.totalElements = r.inputs = int32_t(d.axes + d.buttons + d.hats);
        r.axis = int32_t(d.axes);
        r.buttons = int32_t(d.buttons);
        r.hats = int32_t(d.hats);
        r.sliders = int32_t(d.sliders);
        auto* ff = reinterpret_cast<TVRFFDEVICE*>(header);
        ff->forceFeedback = d.capabilities.dwFlags & 0x100;
        ff->device = &r;
        return DI_OK;
    }
    if (key == MakePropertyKey(TVRPROP_SOURCENAMES)) {
        if (header->dwSize < sizeof(TVRPROPNAME))
            return E_INVALIDARG;
        std::string joined;
        // Names are joined in map order, giving for example "Pad A, Pad B", and cut to the block's
        // field.
        for (const auto& [name, guid] : d.sourceNames)
            joined += (joined.empty() ? "" : ", ") + name;
        CopyName(reinterpret_cast<TVRPROPNAME*>(header)->name, joined);
        return DI_OK;
    }
    return E_INVALIDARG;
}

HRESULT TvrDirectInputDeviceVirtual::SetProperty(const GUID* property, const DIPROPHEADER* header)
{
    if (!header || header->dwSize < sizeof(DIPROPHEADER) || header->dwSize > kMaxForwardedBlock)
        return E_INVALIDARG;
    TvrVirtualDeviceDefinition& d = *fDefinition;
    const DIPropertyKey key = MakePropertyKey(property);
    // The event queue is this device's own, so its size is set in the base class and not passed to
    // the sources.
    if (key == MakePropertyKey(DIPROP_BUFFERSIZE))
        return TvrDirectInputDevice::SetProperty(property, header);
    if (key == MakePropertyKey(TVRPROP_ADDOBJECT)) {
        // A second request while a placeholder is waiting changes nothing and still succeeds.
        if (!d.FindByOffset(kVirtualPlaceholderOffset))
            d.Insert(std::make_unique<TvrVirtualObject>());
        return DI_OK;
    }
    if (key == MakePropertyKey(TVRPROP_RENAME)) {
        if (header->dwSize < sizeof(TVRPROPNAME))
            return E_INVALIDARG;
        const auto* block = reinterpret_cast<const TVRPROPNAME*>(header);
        // The instance GUID and map key stay as they were, so existing references to the device
        // still find it.
        d.name.assign(block->name, strnlen(block->name, sizeof(block->name)));
        return DI_OK;
    }
    if (key == MakePropertyKey(TVRPROP_DELETEDEVICE)) {
        auto it = State().map.find(d.instance);
        if (it != State().map.end()) {
            // The sources are closed and the definition is moved aside before its map entry goes,
            // so fDefinition stays valid here and in other device objects. Deleting again finds no
            // entry and answers DI_OK.
            it->second->CloseSources();
            State().deleted.push_back(std::move(it->second));
            State().map.erase(it);
        }
        return DI_OK;
    }
    if (key == MakePropertyKey(TVRPROP_OBJECTSOURCE)) {
        if (header->dwHow != DIPH_BYOFFSET || header->dwSize < sizeof(TVROBJECTSOURCE))
            return E_INVALIDARG;
        return d.SetObjectSource(header->dwObj, *reinterpret_cast<const TVROBJECTSOURCE*>(header));
    }
    if (key == MakePropertyKey(TVRPROP_REMOVEOBJECT)) {
        if (header->dwHow != DIPH_BYOFFSET)
            return E_INVALIDARG;
        // Take comes first, then the object is destroyed and its source dropped, so the source
        // closes if this was its last user.
        std::unique_ptr<TvrVirtualObject> o = d.Take(header->dwObj);
        if (!o)
            return DIERR_NOTFOUND;
        const GUID source = o->sourceInstance;
        o.reset();
        d.DropUnusedSource(source);
        return DI_OK;
    }
    if (header->dwHow == DIPH_BYOFFSET || header->dwHow == DIPH_BYID) {
        TvrVirtualObject* o = header->dwHow == DIPH_BYOFFSET ? d.FindByOffset(header->dwObj) : d.FindByID(header->dwObj);
        if (!o || !o->source)
            return DIERR_NOTFOUND;
        // The caller's block is const and carries the virtual address, so a copy is readdressed
        // and sent.
        std::vector<uint8_t> copy(reinterpret_cast<const uint8_t*>(header),
                                  reinterpret_cast<const uint8_t*>(header) + header->dwSize);
        auto* forwarded = reinterpret_cast<DIPROPHEADER*>(copy.data());
        forwarded->dwObj = header->dwHow == DIPH_BYOFFSET ? o->sourceOffset : o->sourceObjectID;
        return o->source->SetProperty(property, forwarded);
    }
    if (header->dwHow == DIPH_DEVICE) {
        HRESULT result = DI_OK;
        // A device-wide setting goes to the sources in turn and stops at the first failure; those
        // before it keep the new value. With no open sources the answer is DI_OK.
        for (auto& [guid, source] : d.sourceInterfaces) {
            result = source->SetProperty(property, header);
            if (IsFailure(result))
                return result;
        }
        return result;
    }
    return E_INVALIDARG;
}

// Keeps a private copy of the game's action map in the definition, where Poll finds it, and stores
// the pairs of uAppData and object ID for this device and user.
HRESULT TvrDirectInputDeviceVirtual::SetActionMapA(DIACTIONFORMATA* format, const char* user, DWORD)
{
    if (!format || format->dwSize < sizeof(DIACTIONFORMATA) || (format->dwNumActions && !format->rgoAction))
        return E_INVALIDARG;
    TvrVirtualDeviceDefinition& d = *fDefinition;
    auto kept = std::make_unique<DIACTIONFORMATA>(*format);
    // The array is copied because the game's own may be gone by the time Poll uses it.
    std::vector<DIACTIONA> actions(format->rgoAction, format->rgoAction + format->dwNumActions);
    kept->rgoAction = actions.empty() ? nullptr : actions.data();
    std::vector<ActionMapValue> stored;
    for (const DIACTIONA& a : actions)
        stored.push_back(ActionMapValue{a.uAppData, a.dwObjID});
    d.actions = std::move(actions);
    // The kept format must point at the definition's array and not at the caller's.
    kept->rgoAction = d.actions.empty() ? nullptr : d.actions.data();
    d.actionFormat = std::move(kept);
    StoreActionMap(ActionMapVirtualDeviceKey(d.instance), user, stored.data(), stored.size());
    return DI_OK;
}

HRESULT TvrDirectInputDeviceVirtual::BuildActionMapA(DIACTIONFORMATA* format, const char* user, DWORD)
{
    ReadActionMap(ActionMapVirtualDeviceKey(fDefinition->instance), user, false, format);
    return DI_OK;
}

// Creates the effect on the source behind the first axis named by the game. Where that is
// impossible, the game gets an effect that does nothing.
HRESULT TvrDirectInputDeviceVirtual::CreateEffect(const GUID& effect, const DIEFFECT* parameters,
                                                  IDirectInputEffect** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!parameters || parameters->dwSize < sizeof(DIEFFECT) || parameters->cAxes < 1 || !parameters->rgdwAxes)
        return E_INVALIDARG;
    DIEFFECT copy = *parameters;
    // The axis is looked up by offset below, so axes given as object IDs are not accepted.
    if (!(copy.dwFlags & DIEFF_OBJECTOFFSETS))
        return E_INVALIDARG;
    TvrVirtualDeviceDefinition& d = *fDefinition;
    const DWORD offset = parameters->rgdwAxes[0];
    TvrVirtualObject* o = d.FindByOffset(offset);
    if (!o) {
        // An unknown axis falls back to a fresh placeholder, whose null source leads to the
        // do-nothing effect below.
        d.Insert(std::make_unique<TvrVirtualObject>());
        o = d.FindByOffset(kVirtualPlaceholderOffset);
    }
    // One axis and one direction are sent on, with the axis renamed to the source's offset. The
    // copy points at these locals, which is enough for the length of the call, and the game's
    // structure stays unchanged.
    uint32_t axis = o->sourceOffset;
    int32_t direction = parameters->rglDirection ? parameters->rglDirection[0] : 0;
    copy.cAxes = 1;
    copy.rgdwAxes = &axis;
    copy.rglDirection = &direction;
    HRESULT result = o->source ? o->source->CreateEffect(effect, &copy, out, nullptr) : E_INVALIDARG;
    if (result == E_INVALIDARG) {
        *out = MakeEffectAdapter(new (std::nothrow) TvrDirectInputEffect);
        // DI_NOEFFECT is a success code, so the game can go on using the effect it received.
        return *out ? DI_NOEFFECT : E_OUTOFMEMORY;
    }
    return result;
}

// The DirectInput object's entry points

void LoadVirtualDeviceDefinitions()
{
    VirtualState& s = State();
    if (s.loaded)
        return;
    // Set before the settings are read, so a run that finds no key is not repeated either.
    s.loaded = true;
    const CRegistryKey* root = RegFindKey(HKEY_CURRENT_USER, kVirtualDevicesKey);
    if (!root)
        return;
    for (UInt32 i = 0; i < root->GetSubKeyCount(); ++i)
        if (const CRegistryKey* key = root->GetSubKeyAt(i))
            LoadDefinition(*key);
}

void VisitVirtualDevices(bool attachedOnly, VirtualDeviceVisitor visit, void* ref)
{
    if (!visit)
        return;
    for (auto& [guid, d] : State().map) {
        if (attachedOnly && !d->IsAttached())
            continue;
        // The visitor sees a temporary that ends with its call; it must copy what it wants to
        // keep. Returning false ends the walk.
        DIDEVICEINSTANCEA instance;
        d->FillInstance(instance);
        if (!visit(instance, ref))
            return;
    }
}

bool IsVirtualDeviceAttached(const GUID& instance)
{
    TvrVirtualDeviceDefinition* d = FindDefinition(instance);
    return d && d->IsAttached();
}

TvrDirectInputDevice* CreateVirtualDevice(const GUID& instance)
{
    // The device borrows the definition, and its constructor opens the sources if needed. An
    // unknown GUID gives null, as does running out of memory.
    TvrVirtualDeviceDefinition* d = FindDefinition(instance);
    return d ? new (std::nothrow) TvrDirectInputDeviceVirtual(d) : nullptr;
}

void ReleaseVirtualDeviceSources()
{
    // The definitions remain, and the next device made on one opens its sources again. Deleted
    // definitions were closed when they were deleted.
    for (auto& [guid, d] : State().map)
        d->CloseSources();
}

void ResetVirtualDevicesForTesting()
{
    // Destroys the definitions, which releases their sources. Device objects made earlier hold
    // plain pointers to them and must not be used afterwards.
    State().map.clear();
    State().loaded = false;
}

HRESULT ConfigureVirtualDevices(DWORD flags, void* parameters, void* ref)
{
    // ref is optional; when given, it must point to a DIDEVICEINSTANCEA that receives the new
    // device's identity.
    auto fill = [ref](const TvrVirtualDeviceDefinition& d) {
        if (ref)
            d.FillInstance(*static_cast<DIDEVICEINSTANCEA*>(ref));
    };
    switch (flags) {
    case 0x10000: {
        if (!parameters)
            return E_INVALIDARG;
        TvrVirtualDeviceDefinition* d = NewDefinition(static_cast<const char*>(parameters));
        d->UpdateCapabilityCounts();
        fill(*d);
        return DI_OK;
    }
    case 0x20000: {
        auto* p = static_cast<TvrCopyDeviceParameters*>(parameters);
        if (!p || !p->device)
            return E_INVALIDARG;
        TvrVirtualDeviceDefinition* d = NewDefinition(std::string(p->name, strnlen(p->name, sizeof(p->name))));
        // The enumeration callback is a plain function pointer and can capture nothing, so the new
        // definition and the source travel through its context.
        struct Copy {
            TvrVirtualDeviceDefinition* d;
            IDirectInputDevice8A* source;
        } copy{d, p->device};
        p->device->EnumObjects(
            [](const DIDEVICEOBJECTINSTANCEA* instance, void* context) -> BOOL {
                auto* c = static_cast<Copy*>(context);
                // Each object is built in the placeholder slot and moves to its place when its
                // source is set. One that is skipped, or fits no slot, such as button 33, leaves a
                // placeholder for the next to reuse.
                if (!c->d->FindByOffset(kVirtualPlaceholderOffset))
                    c->d->Insert(std::make_unique<TvrVirtualObject>());
                TVRELEMENTINFO info{};
                info.diph = {sizeof(info), sizeof(DIPROPHEADER), instance->dwType, DIPH_BYID};
                if (c->source->GetProperty(TVRPROP_ELEMENTINFO, &info.diph) != DI_OK)
                    return DIENUM_CONTINUE;
                TVROBJECTSOURCE block{};
                block.diph = {sizeof(block), sizeof(DIPROPHEADER), kVirtualPlaceholderOffset, DIPH_BYOFFSET};
                // An object of a physical device is itself the source. One of a virtual device is
                // replaced by the mapping beneath it, so the copy refers to physical devices
                // directly.
                if (info.fromVirtualDevice == 0) {
                    block.usagePage = instance->wUsagePage;
                    block.usage = instance->wUsage;
                    block.sourceInstance = info.deviceInstance;
                    block.sourceOffset = instance->dwOfs;
                    block.sourceObjectID = instance->dwType;
                    std::snprintf(block.name, sizeof(block.name), "%s", instance->tszName);
                } else {
                    TVROBJECTSOURCE below{};
                    below.diph = {sizeof(below), sizeof(DIPROPHEADER), instance->dwOfs, DIPH_BYOFFSET};
                    if (c->source->GetProperty(TVRPROP_OBJECTSOURCE, &below.diph) != DI_OK)
                        return DIENUM_CONTINUE;
                    block = below;
                }
                c->d->SetObjectSource(kVirtualPlaceholderOffset, block);
                return DIENUM_CONTINUE;
            },
            &copy, 0);
        fill(*d);
        return DI_OK;
    }
    case 0x40000: {
        CFile prefs = GetPreferencesFolder();
        CFile padtune(prefs, CString("Padtune"));
        padtune.CreateFolder();
        CFile folder(padtune, CString("Virtual Devices"));
        // The folder is emptied first, so definitions since renamed or deleted leave no file
        // behind.
        if (folder.Exists())
            folder.DeleteContents();
        else
            folder.CreateFolder();
        for (auto& [guid, d] : State().map)
            ExportDefinition(*d, folder);
        return DI_OK;
    }
    default: return E_NOTIMPL;
    }
}

namespace {

BOOL ScanOnly(const DIDEVICEINSTANCEA*, void*)
{
    // The enumeration is run for the device scan it makes, not for its results, so it ends at the
    // first device.
    return DIENUM_STOP;
}

bool EveryActionUnmapped(const DIACTIONFORMATA& format)
{
    // An empty format counts as unmapped, and no device is then offered for it.
    for (DWORD i = 0; i < format.dwNumActions; ++i)
        if (!(format.rgoAction[i].dwFlags & DIA_APPNOMAP))
            return false;
    return true;
}

} // namespace

// Offers devices for the action map, physical ones first and then virtual ones. The walk ends when
// the callback declines to go on or after a device mapped for this user.
HRESULT EnumDevicesBySemanticsA(TvrDirectInput8* input, const char* user, DIACTIONFORMATA* format,
                                LPDIENUMDEVICESBYSEMANTICSCBA callback, void* ref, DWORD flags)
{
    if (!input || !format || !callback || (format->dwNumActions && !format->rgoAction))
        return E_INVALIDARG;
    // The scan and the definitions as device enumeration makes them.
    const HRESULT scan = input->EnumDevices(DI8DEVCLASS_GAMECTRL, reinterpret_cast<void*>(ScanOnly), nullptr,
                                            DIEDFL_ALLCONTROLLERS, false);
    if (scan != DI_OK)
        return scan;
    // Counts devices still to be considered, including those later filtered out: two definitions
    // and three records start at 5, and the first record is reported with 4.
    DWORD remaining = DWORD(State().map.size()) + TvrDirectInput8::GetDeviceRecordCount();
    const bool thisUser = user && *user && (flags & DIEDBSFL_THISUSER);
    const bool controllers = (flags & kDIEDBSFL_CONTROLLERS) != 0;
    // Decides whether a device is offered and with which flags. When a user is asked for, only
    // devices with a map stored for that user qualify, as primary and recent; otherwise they are
    // offered as new, with second priority.
    auto deviceFlags = [&](const std::string& key, DWORD& out) {
        if (EveryActionUnmapped(*format))
            return false;
        if (thisUser) {
            if (!IsActionMapForUser(key, user))
                return false;
            out = DIEDBS_MAPPEDPRI1 | DIEDBS_RECENTDEVICE;
        } else {
            out = DIEDBS_MAPPEDPRI2 | DIEDBS_NEWDEVICE;
        }
        return true;
    };
    for (TvrDeviceRecord* r = TvrDirectInput8::GetFirstDeviceRecord(); r; r = r->next) {
        --remaining;
        const int usage = r->device ? r->device->usage : 0;
        if (format->dwGenre != DIVIRTUAL_DRIVING_RACE || !r->device || usage == 2 || usage == 6 ||
            format->dwNumActions == 0 || !controllers)
            continue;
        DWORD deviceFlagsOut = 0;
        if (!deviceFlags(ActionMapHIDDeviceKey(r->device->vendorID, r->device->productID), deviceFlagsOut))
            continue;
        // The record keeps this interface for later enumerations, so it is not released after the
        // callback.
        if (!r->interface)
            r->interface = MakeDeviceAdapterA(new (std::nothrow) TvrDirectInputDeviceHID(r));
        if (!r->interface)
            continue;
        const BOOL go = callback(&r->instance, r->interface, deviceFlagsOut, remaining, ref);
        if (!go || (deviceFlagsOut & DIEDBS_MAPPEDPRI1))
            return DI_OK;
    }
    if (!controllers)
        return DI_OK;
    // The genre is not tested here, unlike for physical devices, but the definition's sources must
    // be plugged in.
    for (auto& [guid, d] : State().map) {
        --remaining;
        DWORD deviceFlagsOut = 0;
        if (!deviceFlags(ActionMapVirtualDeviceKey(d->instance), deviceFlagsOut) || !d->IsAttached())
            continue;
        IDirectInputDevice8A* device = MakeDeviceAdapterA(CreateVirtualDevice(d->instance));
        if (!device)
            continue;
        DIDEVICEINSTANCEA instance;
        d->FillInstance(instance);
        const BOOL go = callback(&instance, device, deviceFlagsOut, remaining, ref);
        // Gives back the reference made for this call; a game that wants the device must have
        // added its own in the callback.
        device->Release();
        if (!go || (deviceFlagsOut & DIEDBS_MAPPEDPRI1))
            return DI_OK;
    }
    return DI_OK;
}

} // namespace Tevra
