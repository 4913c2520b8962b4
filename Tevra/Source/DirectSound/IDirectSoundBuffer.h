/*
 * Declares the abstract buffer interfaces through which a game fills, plays and adjusts a sound.
 * Their method order is a binary contract: the version-8 methods come last so that the shared ones
 * keep their places in both tables.
 */
#pragma once

// The DirectSound buffer interfaces in their published method order.

#include "Tevra/Source/DirectSound/DirectSoundTypes.h"

namespace Tevra {

class IDirectSoundBuffer : public Pellum::IUnknown {
public:
    virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    virtual HRESULT Initialize(void* sound, const DSBUFFERDESC* description) = 0;
    // The buffer is circular, so a range past its end comes back in two parts: 200 bytes from
    // offset 900 of a 1000-byte buffer give 100 bytes at p1 and 100 from the start at p2.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    // Takes back the pointers from Lock, with the byte counts actually written.
    virtual HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) = 0;
    virtual HRESULT Restore() = 0;
};

// The version-8 buffer: the same methods, then three of its own.
class IDirectSoundBuffer8 : public IDirectSoundBuffer {
public:
    virtual HRESULT SetFX(DWORD count, void* descriptions, DWORD* results) = 0;
    virtual HRESULT AcquireResources(DWORD flags, DWORD count, DWORD* results) = 0;
    virtual HRESULT GetObjectInPath(REFGUID object, DWORD index, REFGUID iid, void** out) = 0;
};

} // namespace Tevra
