#pragma once

// The sound system: start-up and shutdown, listeners and positioned sounds,
// the two stereo streams and their commands, the per-frame update, the pause
// around an unfocused wait, and the sample loader thread.

#include "Pellum/CriticalSection.h"
#include "Tevra/Source/DirectSound/IDirectSound.h"
#include "Tevra/Source/DirectSound/IDirectSound3D.h"
#include "ry2api/ryfmv/rycapture.h"
#include "ry2api/rysound3/rystreamplayer.h"
#include "ry2api/rysound3/rysoundvoice.h"

#include <cstdint>

// The DirectSound side of the sound system.
struct RySoundSystem {
    RySoundVoiceTable* voices = &rySoundVoices;
    Tevra::IDirectSound* directSound = nullptr;
    DSCAPS caps = {};
    DWORD speakerConfig = 0;
    Tevra::IDirectSoundBuffer* primary = nullptr;
    DSBUFFERDESC primaryDescription = {};
};
extern RySoundSystem rySoundSystem;

struct RySoundListener {
    const float* data; // null: inactive; else direction (3 floats) then position (3 floats)
    int32_t mode;      // 0 plain distance, else look-ahead
    int32_t index;
    uint8_t enabled;
};
constexpr int RY_SOUND_LISTENERS = 4;
extern RySoundListener rySoundListeners[RY_SOUND_LISTENERS];

// The set-up configuration: {sample block start, end, first argument, codes
// 1, 2 (+16), 3, 4, 5, 6 and 11}.
struct RySoundConfig {
    void* sampleStart;
    void* sampleEnd;
    int32_t first;
    uint32_t values[8];
};

// Flags the game framework sets from "nosound" and "nomusic".
extern uint8_t rySoundOff;
extern uint8_t ryMusicOff;
// Set when the core set-up has finished.
extern int32_t rySoundInitialised;
extern Tevra::IDirectSound3DListener* rySoundListener;
extern RyStreamPlayer* ryStreams[2];
// The three work blocks of the sound set-up.
extern void* rySoundWorkBlocks[3];

// (first argument, option, value, ..., 0): codes 1-6 and 11 take one value.
// A second call allocates the work blocks again and nothing else.
void RySoundInit(int32_t first, ...);
int32_t RySoundCoreInit(const RySoundConfig* config);
// The pending parameter array (the wanted-sample masks) over a live array of n words.
void RySoundSetParamTable(const int16_t* live, int32_t n);
// 0 when no listener is active; else 1 with the nearest active, enabled
// listener (the default choice otherwise) in out.
int32_t RySoundNearestListener(RySoundListener** out, const float* point, float extra);
float RySoundListenerDistance(const RySoundListener* listener, const float* point, float extra);
// Starts sample n at a point (null: unpositioned); the voice, or -1.
int32_t RySoundPlayAt(const float* point, uint32_t sample, int32_t volume, int32_t spare, int32_t flag);

// The DirectSound device and both streams; negative when DirectSound cannot be made.
HRESULT RySoundStart(RySoundSystem* system);
inline HRESULT RySoundDeviceInit(RySoundSystem* system)
{
    return RySoundStart(system);
}
HRESULT RyStreamCreate(RyStreamPlayer* stream, Tevra::IDirectSound* directSound, int32_t preset);
void RyStreamDestroy(RyStreamPlayer* stream);

struct RyStereoRequest {
    int32_t stream;
    uint32_t sample;
    float start;     // seconds
    int32_t volume;  // linear 0..16383
    int32_t immediate;
};
void RySoundPlayStereo(const RyStereoRequest* request);
// {sample, stream, start, volume (float), unused, flags << 16 (bit 1 immediate)}:
// 1 without playing while sound is off or not set up, else 0.
struct RyStereoDescriptor {
    uint32_t sample;
    uint32_t stream;
    float start;
    float volume;
    uint32_t unused;
    uint32_t flags;
};
int32_t RySoundPlayStereoDesc(const RyStereoDescriptor* descriptor);
// 0 stopped, 1 playing, 2 changing.
int32_t RyStreamStatus(int32_t index);
void RyStreamStop(int32_t index);
void RyStreamPause(int32_t index);
void RyStreamResume(int32_t index);
void RyStreamSetVolume(int32_t index, int32_t linear);
// The DirectSound volume of a linear stream volume (3 dB of headroom).
int32_t RyStreamVolumeOf(int32_t linear);
void RySoundStopStereo(int32_t wait);
// The engine's shutdown preparation: stops both system streams and the
// movie player before the window goes.
void RyShutdownPrepare();
void RySoundStopAll();
void RySoundPauseAll();
void RySoundResumeAll();
// Per frame: wanted-sample masks to the loader, listener settings, voice update.
void RySoundUpdate();
// The same; the loader is woken only with signal set.
void RySoundUpdateSignal(int32_t signal);
void RySfxUpdate();
void RySoundShutdown();
void RySoundDestroy(RySoundSystem* system);
// Formats "AudioError  : " and the message; this build does not output it.
void RyAudioError(RySoundSystem* system, const char* format, ...);
// The sample loader: loads sample index into the bank; 1 on success.
int32_t RySoundLoadSample(RySoundSystem* system, const RySoundRecord* record, uint32_t index);
// Runs one scan of the wanted masks (the loader thread's step).
void RySoundLoaderScan();


// The sound parameter table start-up makes from a live array of 16-bit values.
struct RySoundParamTable {
    int16_t* values = nullptr;
    const int16_t* live = nullptr;
    int32_t count = 0;
};
extern RySoundParamTable RySoundParams;
// Sets the sound thread's wake event.
void RySoundThreadWake();
// Commits the listener's deferred settings, when there is a listener.
void RySoundOutputUpdate();
