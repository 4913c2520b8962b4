/*
 * Declares the abstract 3-D and notification interfaces through which a game places sounds, moves
 * the listener and asks for position events. Callers reach the methods by their place in the
 * virtual table, after those of IUnknown, so adding, removing or reordering one sends existing
 * calls to the wrong method. Setters with an apply argument take effect at once for
 * DS3D_IMMEDIATE, or wait for CommitDeferredSettings for DS3D_DEFERRED.
 */
#pragma once

// The 3-D buffer, listener and notification interfaces a buffer hands out,
// in their published method order.

#include "Tevra/Source/DirectSound/DirectSoundTypes.h"

namespace Tevra {

class IDirectSound3DBuffer : public Pellum::IUnknown {
public:
    virtual HRESULT GetAllParameters(DS3DBUFFER* out) = 0;
    virtual HRESULT GetConeAngles(DWORD* inside, DWORD* outside) = 0;
    virtual HRESULT GetConeOrientation(D3DVECTOR* out) = 0;
    virtual HRESULT GetConeOutsideVolume(LONG* out) = 0;
    virtual HRESULT GetMaxDistance(float* out) = 0;
    virtual HRESULT GetMinDistance(float* out) = 0;
    virtual HRESULT GetMode(DWORD* out) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* out) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* out) = 0;
    virtual HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) = 0;
    virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
    virtual HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) = 0;
    // The volume is on DirectSound's logarithmic scale, not the linear gain the mixer takes;
    // DirectSoundVolumeToLinear turns -1053 into 0.5.
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(float distance, DWORD apply) = 0;
    // Takes a DS3DMODE_ value, not the mixer's bit mask: here 0 is normal 3-D and 2 turns it off,
    // while in the mixer bit 1 turns it on.
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
};

class IDirectSound3DListener : public Pellum::IUnknown {
public:
    virtual HRESULT GetAllParameters(DS3DLISTENER* out) = 0;
    virtual HRESULT GetDistanceFactor(float* out) = 0;
    virtual HRESULT GetDopplerFactor(float* out) = 0;
    virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* out) = 0;
    virtual HRESULT GetRolloffFactor(float* out) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* out) = 0;
    virtual HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                                   DWORD apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
    // Lets a game change several settings as deferred and have them heard together, without a
    // moment where only some apply.
    virtual HRESULT CommitDeferredSettings() = 0;
};

class IDirectSoundNotify : public Pellum::IUnknown {
public:
    // The array must hold count entries, each with a byte offset or DSBPN_OFFSETSTOP.
    virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) = 0;
};

} // namespace Tevra
