#pragma once

// The DirectSound device interface in its published method order, and its
// creation function.

#include "Tevra/Source/DirectSound/IDirectSoundBuffer.h"

namespace Tevra {

class IDirectSound : public Pellum::IUnknown {
public:
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out, Pellum::IUnknown* outer) = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** out) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT Compact() = 0;
    virtual HRESULT GetSpeakerConfig(DWORD* config) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
    virtual HRESULT Initialize(const GUID* device) = 0;
};

} // namespace Tevra

// A device object with one reference; DS_OK (also when its mixer could not be set up).
HRESULT DirectSoundCreate(const GUID* device, Tevra::IDirectSound** out, Pellum::IUnknown* outer);
