/*
 * Lets sound tests run against fake DirectSound objects: the device hands out buffers backed by
 * plain memory, the buffers log their playback calls as text, and the 3-D part keeps the last
 * values set. A test reaches a buffer through the device's last or duplicates pointers, sets its
 * cursor, status or result fields, and then compares the log. One mutex per buffer guards the log,
 * while the public fields can be written directly without it.
 */
#pragma once

// Recording stand-ins for a DirectSound device and its buffers: the tests
// steer a buffer's cursor and results, and read back exactly what was set
// (the emulation's volume read-back goes through its mixer's gain and its
// 3-D getters report no state).

#include "Tevra/Source/DirectSound/IDirectSound.h"
#include "Tevra/Source/DirectSound/IDirectSound3D.h"
#include "ry2api/rysound3/rystreamplayer.h"

#include <mutex>
#include <string>
#include <vector>

// Setters that have a matching field store the value at once, whatever the apply argument says, so
// a deferred setting can be read back without a commit. The getters without a field return 0 and
// leave their out parameters untouched.
class Recording3DBuffer : public Tevra::IDirectSound3DBuffer {
public:
    HRESULT GetAllParameters(DS3DBUFFER*) override { return 0; }
    HRESULT GetConeAngles(DWORD*, DWORD*) override { return 0; }
    HRESULT GetConeOrientation(D3DVECTOR*) override { return 0; }
    HRESULT GetConeOutsideVolume(LONG*) override { return 0; }
    HRESULT GetMaxDistance(float* out) override { *out = maxDistance; return 0; }
    HRESULT GetMinDistance(float* out) override { *out = minDistance; return 0; }
    HRESULT GetMode(DWORD* out) override { *out = mode; return 0; }
    HRESULT GetPosition(D3DVECTOR* out) override { *out = position; return 0; }
    HRESULT GetVelocity(D3DVECTOR*) override { return 0; }
    HRESULT SetAllParameters(const DS3DBUFFER*, DWORD) override { return 0; }
    HRESULT SetConeAngles(DWORD, DWORD, DWORD) override { return 0; }
    HRESULT SetConeOrientation(float, float, float, DWORD) override { return 0; }
    HRESULT SetConeOutsideVolume(LONG, DWORD) override { return 0; }
    HRESULT SetMaxDistance(float d, DWORD) override { maxDistance = d; return 0; }
    HRESULT SetMinDistance(float d, DWORD) override { minDistance = d; return 0; }
    HRESULT SetMode(DWORD m, DWORD) override { mode = m; return 0; }
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override
    {
        position = {x, y, z};
        // Kept so that a test can tell an immediate position change from a deferred one.
        lastApply = apply;
        return 0;
    }
    HRESULT SetVelocity(float, float, float, DWORD) override { return 0; }
    D3DVECTOR position = {};
    float minDistance = 0, maxDistance = 0;
    // 99 is no DirectSound mode or apply value, so it shows that the setter has not been called
    // yet.
    DWORD mode = 99, lastApply = 99;
};

class RecordingSoundBuffer : public Tevra::IDirectSoundBuffer {
public:
    explicit RecordingSoundBuffer(DWORD bytes = 0) : memory(bytes) {}
    HRESULT GetCaps(DSBCAPS*) override { return 0; }
    // Both cursors come back as the same value, and they are written even when positionResult
    // reports a failure. Either pointer may be null.
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        std::lock_guard<std::mutex> g(lock);
        if (play) *play = playCursor;
        if (write) *write = playCursor;
        return positionResult;
    }
    HRESULT GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return 0; }
    HRESULT GetVolume(LONG* v) override { *v = volume; return 0; }
    HRESULT GetPan(LONG*) override { return 0; }
    HRESULT GetFrequency(DWORD* f) override { *f = frequency; return 0; }
    HRESULT GetStatus(DWORD* s) override { *s = status; return 0; }
    HRESULT Initialize(void*, const DSBUFFERDESC*) override { return 0; }
    HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD) override
    {
        // Noted before the lock is taken, because Note takes the same non-recursive mutex and
        // would deadlock inside it. A refused lock is therefore in the log too.
        Note("Lock " + std::to_string(offset) + " " + std::to_string(bytes), 0);
        std::lock_guard<std::mutex> g(lock);
        // The range must lie inside the memory and is not wrapped: with 100 bytes, offset 80 and
        // 30 bytes make 110 and are refused.
        if (offset + bytes > memory.size()) return DSERR_E_INVALIDARG;
        *p1 = memory.data() + offset;
        *n1 = bytes;
        // Nothing wraps, so the second piece is reported empty.
        if (p2) *p2 = nullptr;
        if (n2) *n2 = 0;
        return 0;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        // A failing playResult leaves status as it was, but the call is still logged.
        if (playResult >= 0) status = DSBSTATUS_PLAYING | ((flags & DSBPLAY_LOOPING) ? DSBSTATUS_LOOPING : 0);
        return Note("Play " + std::to_string(flags), playResult);
    }
    HRESULT SetCurrentPosition(DWORD p) override { return Note("SetCurrentPosition " + std::to_string(p), 0); }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return 0; }
    HRESULT SetVolume(LONG v) override
    {
        volume = v;
        return Note("SetVolume " + std::to_string(v), 0);
    }
    HRESULT SetPan(LONG) override { return 0; }
    HRESULT SetFrequency(DWORD f) override
    {
        frequency = f;
        return Note("SetFrequency " + std::to_string(f), 0);
    }
    HRESULT Stop() override
    {
        status = 0;
        return Note("Stop", 0);
    }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IDirectSound3DBuffer) {
            // The caller gets a counted reference to the embedded object and has to release it.
            buffer3D.AddRef();
            *out = static_cast<Tevra::IDirectSound3DBuffer*>(&buffer3D);
            return 0;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return 0; }
    HRESULT Restore() override { return 0; }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    // The recorded calls that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix)
    {
        std::vector<std::string> out;
        // Works on the copy from Calls(), which takes the lock itself, so the lock must not be
        // held here.
        for (const auto& c : Calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> g(lock);
        calls.clear();
    }
    HRESULT playResult = 0;
    HRESULT positionResult = DSERR_E_FAIL; // no play cursor unless a test gives one
    DWORD playCursor = 0;
    std::vector<uint8_t> memory;
    LONG volume = 0;
    DWORD frequency = 0;
    DWORD status = 0;
    Recording3DBuffer buffer3D; // one reference held by the buffer itself

private:
    HRESULT Note(const std::string& call, HRESULT result)
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(call);
        return result;
    }
    std::mutex lock;
    std::vector<std::string> calls;
};

// Makes recording buffers of the described size; remembers the last one.
class RecordingDirectSound : public Tevra::IDirectSound {
public:
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* d, Tevra::IDirectSoundBuffer** out, Pellum::IUnknown*) override
    {
        auto* b = new RecordingSoundBuffer(d->dwBufferBytes);
        b->AddRef();
        // An uncounted pointer, usable while a reference to the buffer is still held elsewhere.
        last = b;
        ++created;
        *out = b;
        return 0;
    }
    HRESULT GetCaps(DSCAPS*) override { return 0; }
    HRESULT DuplicateSoundBuffer(Tevra::IDirectSoundBuffer*, Tevra::IDirectSoundBuffer** out) override
    {
        // A duplicate starts with no memory and default state; nothing is copied from the source
        // buffer, so a Lock of its first byte is refused.
        auto* b = new RecordingSoundBuffer();
        b->AddRef();
        b->buffer3D.AddRef();
        duplicates.push_back(b);
        *out = b;
        return 0;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return 0; }
    HRESULT Compact() override { return 0; }
    HRESULT GetSpeakerConfig(DWORD*) override { return 0; }
    HRESULT SetSpeakerConfig(DWORD) override { return 0; }
    HRESULT Initialize(const GUID*) override { return 0; }
    RecordingSoundBuffer* last = nullptr;
    int created = 0;
    std::vector<RecordingSoundBuffer*> duplicates;
};
