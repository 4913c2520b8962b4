#pragma once

// The base of every DirectInput device: acquisition, cooperative level, the
// game's data format, the buffered event queue and stored properties. A
// plain one is what a GUID naming no device gets; its queries answer
// E_NOTIMPL.

#include "Tevra/Source/DirectInput/IDirectInput8.h"

#include <array>
#include <deque>
#include <map>
#include <vector>

namespace Tevra {

class IDirectInputEffect;

// A property's key: the 16 bytes of its GUID, or {number, 0, 0, 0} for a
// predefined property.
using DIPropertyKey = std::array<uint32_t, 4>;
DIPropertyKey MakePropertyKey(const GUID* property);

struct TvrBufferedEvent {
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    uintptr_t uAppData;
};

class TvrDirectInputDevice {
public:
    TvrDirectInputDevice();
    virtual ~TvrDirectInputDevice();
    TvrDirectInputDevice(const TvrDirectInputDevice&) = delete;
    TvrDirectInputDevice& operator=(const TvrDirectInputDevice&) = delete;

    virtual HRESULT Acquire();
    virtual HRESULT Unacquire();
    virtual HRESULT Poll();
    virtual HRESULT GetDeviceState(DWORD size, void* data);
    virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* inOut, DWORD flags);
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags);
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps);
    virtual HRESULT GetObjectInfoA(DIDEVICEOBJECTINSTANCEA* out, DWORD object, DWORD how);
    virtual HRESULT GetObjectInfoW(DIDEVICEOBJECTINSTANCEW* out, DWORD object, DWORD how);
    virtual HRESULT GetDeviceInfoA(DIDEVICEINSTANCEA* out);
    virtual HRESULT GetDeviceInfoW(DIDEVICEINSTANCEW* out);
    virtual HRESULT EnumObjectsA(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags);
    virtual HRESULT EnumObjectsW(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* ref, DWORD flags);
    virtual HRESULT GetProperty(const GUID* property, DIPROPHEADER* header);
    virtual HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header);
    virtual HRESULT BuildActionMapA(DIACTIONFORMATA* format, const char* user, DWORD flags);
    virtual HRESULT BuildActionMapW(DIACTIONFORMATW* format, const char16_t* user, DWORD flags);
    virtual HRESULT SetActionMapA(DIACTIONFORMATA* format, const char* user, DWORD flags);
    virtual HRESULT SetActionMapW(DIACTIONFORMATW* format, const char16_t* user, DWORD flags);
    virtual HRESULT CreateEffect(const GUID& effect, const DIEFFECT* parameters, IDirectInputEffect** out);
    virtual HRESULT GetEffectInfoA(DIEFFECTINFOA* out, const GUID& effect);
    virtual HRESULT GetEffectInfoW(DIEFFECTINFOW* out, const GUID& effect);
    // Moves pending input into the queue; called before the queue is read.
    virtual void UpdateEvents();

    HRESULT SetDataFormat(const DIDATAFORMAT* format);
    const DIDATAFORMAT* GetDataFormat() const { return fDataFormat; }
    bool IsDataFormat(const DIDATAFORMAT* format) const { return fDataFormat == format; }
    HRESULT SetEventNotification(HANDLE event);
    // Appends an event while the buffer size is non-zero, dropping the oldest
    // from a full queue.
    void QueueEvent(DWORD offset, DWORD data, uintptr_t appData);
    // Copies at most count events, oldest first; the number copied.
    DWORD ReadEvents(DWORD count, bool remove, DIDEVICEOBJECTDATA* out);

    // Whether the device counts as acquired now; a foreground device loses
    // acquisition while the application is not in front.
    bool IsAcquired();
    bool InForeground() const;

    DWORD GetBufferSize() const { return fBufferSize; }
    size_t GetQueuedCount() const { return fEvents.size(); }
    HWND GetWindow() const { return fWindow; }
    DWORD GetCooperativeFlags() const { return fCooperativeFlags; }

    // The front-process test; null restores the real one.
    using FrontProcessTest = bool (*)();
    static void SetFrontProcessTest(FrontProcessTest test);
    // The process-wide event sequence counter.
    static DWORD GetSequenceCounter();

private:
    std::deque<TvrBufferedEvent> fEvents;
    std::map<DIPropertyKey, std::vector<uint8_t>> fProperties;
    const DIDATAFORMAT* fDataFormat = nullptr;
    uint8_t fAcquired = 0;
    HWND fWindow = nullptr;
    DWORD fCooperativeFlags = 0;
    HANDLE fEventHandle = nullptr;
    DWORD fBufferSize = 0;
    uint8_t fOverflow = 0;
};

} // namespace Tevra
