#pragma once

// Recording stand-ins for a DirectSound buffer and a stream decoder.

#include "Tevra/Source/DirectSound/IDirectSoundBuffer.h"
#include "ry2api/rysound3/rystreamplayer.h"

#include <mutex>
#include <string>
#include <vector>

class RecordingSoundBuffer : public Tevra::IDirectSoundBuffer {
public:
    HRESULT GetCaps(DSBCAPS*) override { return 0; }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return 0; }
    HRESULT GetFormat(WAVEFORMATEX*, DWORD, DWORD*) override { return 0; }
    HRESULT GetVolume(LONG*) override { return 0; }
    HRESULT GetPan(LONG*) override { return 0; }
    HRESULT GetFrequency(DWORD*) override { return 0; }
    HRESULT GetStatus(DWORD*) override { return 0; }
    HRESULT Initialize(void*, const DSBUFFERDESC*) override { return 0; }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return 0; }
    HRESULT Play(DWORD, DWORD, DWORD flags) override { return Note("Play " + std::to_string(flags), playResult); }
    HRESULT SetCurrentPosition(DWORD p) override { return Note("SetCurrentPosition " + std::to_string(p), 0); }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return 0; }
    HRESULT SetVolume(LONG v) override { return Note("SetVolume " + std::to_string(v), 0); }
    HRESULT SetPan(LONG) override { return 0; }
    HRESULT SetFrequency(DWORD f) override { return Note("SetFrequency " + std::to_string(f), 0); }
    HRESULT Stop() override { return Note("Stop", 0); }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return 0; }
    HRESULT Restore() override { return 0; }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> g(lock);
        calls.clear();
    }
    HRESULT playResult = 0;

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
