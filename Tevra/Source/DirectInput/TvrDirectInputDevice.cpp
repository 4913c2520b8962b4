/*
 * Keeps the state that every DirectInput device shares: an acquired flag tied to foreground focus,
 * a bounded queue of timestamped events and a map of raw property blocks. Queueing stays off until
 * SetProperty stores a non-zero buffer size; after that QueueEvent fills the queue, and
 * GetDeviceData or ReadEvents drains it. Loss of focus is noticed when a method checks for it, not
 * through a notification. The sequence counter and the front-process test are common to all
 * devices in the process.
 */
#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/system/Clock.h"

#include <cstring>

namespace Tevra {

namespace {

// Larger blocks than any property structure are refused.
constexpr DWORD kMaxPropertyBlock = 0x10000;

// Shared by all devices, so events from different devices can be put in order. It is unsigned and
// wraps to 0 after 0xFFFFFFFF.
DWORD gSequence = 0;

bool RealFrontProcess()
{
    return host::events::HasInputFocus();
}

// Never null, because SetFrontProcessTest swaps null for the real test; InForeground calls it
// unchecked.
TvrDirectInputDevice::FrontProcessTest gFrontTest = RealFrontProcess;

} // namespace

DIPropertyKey MakePropertyKey(const GUID* property)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(property);
    // Predefined properties are small integers cast to a GUID pointer, so they must be caught by
    // value before the memcpy below reads through the pointer. A null property also ends here, as
    // {0, 0, 0, 0}.
    if (value <= kDIPropMaxPredefined)
        return {uint32_t(value), 0, 0, 0};
    DIPropertyKey key{};
    std::memcpy(key.data(), property, sizeof(GUID));
    return key;
}

TvrDirectInputDevice::TvrDirectInputDevice() = default;

TvrDirectInputDevice::~TvrDirectInputDevice()
{
    fAcquired = 0;
}

void TvrDirectInputDevice::SetFrontProcessTest(FrontProcessTest test)
{
    gFrontTest = test ? test : RealFrontProcess;
}

DWORD TvrDirectInputDevice::GetSequenceCounter()
{
    return gSequence;
}

bool TvrDirectInputDevice::InForeground() const
{
    // Without DISCL_FOREGROUND the device always counts as in front, which includes the time
    // before SetCooperativeLevel, when the flags are 0.
    return !(fCooperativeFlags & DISCL_FOREGROUND) || gFrontTest();
}

bool TvrDirectInputDevice::IsAcquired()
{
    // The loss is lasting: when focus returns, the flag stays 0 until Acquire is called again.
    if (!InForeground())
        fAcquired = 0;
    return fAcquired != 0;
}

HRESULT TvrDirectInputDevice::Acquire()
{
    if (fAcquired)
        return DI_NOEFFECT;
    if (!InForeground()) {
        fAcquired = 0;
        return DIERR_NOTACQUIRED;
    }
    fAcquired = 1;
    return DI_OK;
}

HRESULT TvrDirectInputDevice::Unacquire()
{
    if (!fAcquired)
        return DI_NOEFFECT;
    fAcquired = 0;
    return DI_OK;
}

HRESULT TvrDirectInputDevice::Poll()
{
    if (!InForeground()) {
        fAcquired = 0;
        return DIERR_NOTACQUIRED;
    }
    return fAcquired ? DI_NOEFFECT : DIERR_NOTACQUIRED;
}

HRESULT TvrDirectInputDevice::GetDeviceState(DWORD, void*)
{
    // Called only to drop acquisition after a loss of focus; its result is ignored.
    Poll();
    return E_NOTIMPL;
}

HRESULT TvrDirectInputDevice::GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* inOut, DWORD flags)
{
    if (!InForeground())
        fAcquired = 0;
    if (!fAcquired)
        return DIERR_NOTACQUIRED;
    // Runs before the check on records, so a call with null records still brings the queue up to
    // date.
    UpdateEvents();
    if (!records)
        return DI_OK;
    if (!inOut || recordSize < sizeof(DIDEVICEOBJECTDATA))
        return E_INVALIDARG;
    const DWORD wanted = *inOut;
    const bool remove = (flags & DIGDD_PEEK) == 0;
    DWORD copied = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(records);
    for (auto it = fEvents.begin(); it != fEvents.end() && copied < wanted; ++it, ++copied) {
        const DIDEVICEOBJECTDATA record{it->dwOfs, it->dwData, it->dwTimeStamp, it->dwSequence, it->uAppData};
        // The caller's record size is the stride and may exceed the structure: with 32, the third
        // record starts at byte 64. Bytes past the structure are left as they were.
        std::memcpy(bytes + size_t(copied) * recordSize, &record, sizeof(record));
    }
    if (remove)
        fEvents.erase(fEvents.begin(), fEvents.begin() + copied);
    *inOut = copied;
    // Read and cleared together, so one loss is reported by one call. The records copied above are
    // valid either way.
    const bool overflow = fOverflow != 0;
    fOverflow = 0;
    return overflow ? DI_BUFFEROVERFLOW : DI_OK;
}

// A null out with remove set discards events. Acquisition, UpdateEvents and the overflow flag play
// no part here, unlike in GetDeviceData.
DWORD TvrDirectInputDevice::ReadEvents(DWORD count, bool remove, DIDEVICEOBJECTDATA* out)
{
    DWORD copied = 0;
    for (auto it = fEvents.begin(); it != fEvents.end() && copied < count; ++it, ++copied)
        if (out)
            out[copied] = DIDEVICEOBJECTDATA{it->dwOfs, it->dwData, it->dwTimeStamp, it->dwSequence, it->uAppData};
    if (remove)
        fEvents.erase(fEvents.begin(), fEvents.begin() + copied);
    return copied;
}

void TvrDirectInputDevice::QueueEvent(DWORD offset, DWORD data, uintptr_t appData)
{
    if (fBufferSize == 0)
        return;
    // A loop, because the buffer size may have shrunk since the last event: with 8 queued and a
    // new size of 4, five are dropped before the push makes it 4.
    while (fEvents.size() >= fBufferSize) {
        fEvents.pop_front();
        fOverflow = 1;
    }
    fEvents.push_back(TvrBufferedEvent{offset, data, DWORD(GetMilliseconds()), gSequence++, appData});
}

HRESULT TvrDirectInputDevice::SetCooperativeLevel(HWND window, DWORD flags)
{
    // One flag from each pair is required, and a refused call leaves the earlier window and flags
    // in place.
    if (!(flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) || !(flags & (DISCL_FOREGROUND | DISCL_BACKGROUND)))
        return E_INVALIDARG;
    if (!window)
        return E_HANDLE;
    fWindow = window;
    fCooperativeFlags = flags;
    return DI_OK;
}

HRESULT TvrDirectInputDevice::GetCapabilities(DIDEVCAPS*) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::GetObjectInfoA(DIDEVICEOBJECTINSTANCEA*, DWORD, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::GetObjectInfoW(DIDEVICEOBJECTINSTANCEW*, DWORD, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::GetDeviceInfoA(DIDEVICEINSTANCEA*) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::GetDeviceInfoW(DIDEVICEINSTANCEW*) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::EnumObjectsA(LPDIENUMDEVICEOBJECTSCALLBACKA, void*, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::EnumObjectsW(LPDIENUMDEVICEOBJECTSCALLBACKW, void*, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::BuildActionMapA(DIACTIONFORMATA*, const char*, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::BuildActionMapW(DIACTIONFORMATW*, const char16_t*, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::SetActionMapA(DIACTIONFORMATA*, const char*, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::SetActionMapW(DIACTIONFORMATW*, const char16_t*, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::CreateEffect(const GUID&, const DIEFFECT*, IDirectInputEffect** out)
{
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}
HRESULT TvrDirectInputDevice::GetEffectInfoA(DIEFFECTINFOA*, const GUID&) { return E_NOTIMPL; }
HRESULT TvrDirectInputDevice::GetEffectInfoW(DIEFFECTINFOW*, const GUID&) { return E_NOTIMPL; }
void TvrDirectInputDevice::UpdateEvents() {}

HRESULT TvrDirectInputDevice::GetProperty(const GUID* property, DIPROPHEADER* header)
{
    auto it = fProperties.find(MakePropertyKey(property));
    if (it == fProperties.end())
        return DIERR_NOTFOUND;
    if (!header)
        return E_INVALIDARG;
    // No more than the caller's block holds.
    size_t size = it->second.size();
    // With 20 bytes stored and a dwSize of 16, only 16 are copied. The stored header overwrites
    // the caller's, dwSize included.
    if (header->dwSize < size)
        size = header->dwSize;
    std::memcpy(header, it->second.data(), size);
    return DI_OK;
}

HRESULT TvrDirectInputDevice::SetProperty(const GUID* property, const DIPROPHEADER* header)
{
    // The lower bound guarantees a whole header to read; the upper one limits how much the
    // caller's size field can make us copy.
    if (!header || header->dwSize < sizeof(DIPROPHEADER) || header->dwSize > kMaxPropertyBlock)
        return E_INVALIDARG;
    const DIPropertyKey key = MakePropertyKey(property);
    if (key == MakePropertyKey(DIPROP_BUFFERSIZE)) {
        if (header->dwSize < sizeof(DIPROPDWORD))
            return E_INVALIDARG;
        // Takes effect at the next QueueEvent; events already queued stay. The block is also
        // stored below, so GetProperty can return it.
        fBufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    }
    // Needed because emplace leaves an existing key's value unchanged.
    fProperties.erase(key);
    const auto* bytes = reinterpret_cast<const uint8_t*>(header);
    fProperties.emplace(key, std::vector<uint8_t>(bytes, bytes + header->dwSize));
    return DI_OK;
}

HRESULT TvrDirectInputDevice::SetDataFormat(const DIDATAFORMAT* format)
{
    // Only the pointer is kept, so the format must outlive its use here; IsDataFormat compares
    // addresses, not contents.
    fDataFormat = format;
    return DI_OK;
}

HRESULT TvrDirectInputDevice::SetEventNotification(HANDLE event)
{
    fEventHandle = event;
    return DI_OK;
}

} // namespace Tevra
