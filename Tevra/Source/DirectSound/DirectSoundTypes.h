/*
 * Lays out the records, result codes and flags that a DirectSound caller and this emulation pass
 * to each other. The structures that begin with dwSize carry their own byte count, so a receiver
 * can tell which layout it was given. Callers are built against these numbers and offsets, so a
 * changed value or reordered field breaks them without a compile error; the size asserts catch
 * only a change of total size.
 */
#pragma once

// DirectSound's published structures, flags, result codes and interface ids.

#include "Pellum/IUnknown.h"
#include "Pellum/WinTypes.h"
#include "Tevra/Source/Direct3D/D3DVector.h"

#include <cstdint>

#pragma pack(push, 1)
// The fields add up to 18 bytes, which natural DWORD alignment would pad to 20, hence the packing.
// For PCM the fields depend on each other: 16-bit stereo at 22050 Hz has a block of 4 bytes and
// 88200 bytes a second.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize; // extra bytes after the structure
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

constexpr WORD WAVE_FORMAT_PCM = 1;

// Holds its format pointer, so it takes its 64-bit size.
struct DSBUFFERDESC {
    // With an 8-byte pointer this is 16 + 8 + 16 = 40 bytes.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};

struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};
static_assert(sizeof(DSBCAPS) == 20);

struct DSCAPS {
    // The caller sets this to 96 before asking; TvrDirectSound::GetCaps refuses any other value.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwMaxHwMixingStaticBuffers;
    DWORD dwMaxHwMixingStreamingBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwFreeHwMixingStaticBuffers;
    DWORD dwFreeHwMixingStreamingBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwMaxHw3DStaticBuffers;
    DWORD dwMaxHw3DStreamingBuffers;
    DWORD dwFreeHw3DAllBuffers;
    DWORD dwFreeHw3DStaticBuffers;
    DWORD dwFreeHw3DStreamingBuffers;
    DWORD dwTotalHwMemBytes;
    DWORD dwFreeHwMemBytes;
    DWORD dwMaxContigFreeHwMemBytes;
    DWORD dwUnlockTransferRateHwBuffers;
    DWORD dwPlayCpuOverheadSwBuffers;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(sizeof(DSCAPS) == 96);

struct DS3DBUFFER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    float flMinDistance;
    float flMaxDistance;
    DWORD dwMode;
};

struct DS3DLISTENER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    float flDistanceFactor;
    float flRolloffFactor;
    float flDopplerFactor;
};

struct DSBPOSITIONNOTIFY {
    DWORD dwOffset;
    HANDLE hEventNotify;
};

// Results.
constexpr HRESULT DS_OK = 0;
// The top bit marks a failure, so as a signed HRESULT these codes are negative.
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001E);
constexpr HRESULT DSERR_E_NOTIMPL = static_cast<HRESULT>(0x80000001);
constexpr HRESULT DSERR_E_OUTOFMEMORY = static_cast<HRESULT>(0x80000002);
constexpr HRESULT DSERR_E_INVALIDARG = static_cast<HRESULT>(0x80000003);
constexpr HRESULT DSERR_E_FAIL = static_cast<HRESULT>(0x80000008);

// Buffer description flags.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
// Play, lock and status bits.
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
// Status bits combine, so a looping buffer reads 1 | 4 = 5. The play flag for looping is 1, which
// in a status means playing, so the two sets must not be mixed.
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSSPEAKER_STEREO = 4;
constexpr LONG DSBVOLUME_MIN = -10000;
// 3-D apply flags and modes.
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;
// Stands in dwOffset for the moment the buffer stops, as no byte offset can reach this value.
constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFF;

// These declarations also give the definitions external linkage, which a const at namespace scope
// would not have by itself.
extern const GUID IID_IDirectSound;
extern const GUID IID_IDirectSoundBuffer8;
extern const GUID IID_IDirectSound3DBuffer;
extern const GUID IID_IDirectSound3DListener;
extern const GUID IID_IDirectSoundNotify;
