#pragma once

// The voice engine under DirectSound: a fixed array of channels, each playing
// a queue of sample blocks on a sound channel of its own with its own gain
// (from a volume, a 3-D position and a distance law) and rate. Samples are
// never copied: the sound channel reads the caller's memory.

#include "host/sound/OSQueue.h"
#include "host/sound/SoundManager.h"
#include "platform/foundation/system/CMutex.h"

#include <atomic>
#include <cstdint>

struct SoundMixerStream {
    // Fills a chunk; non-zero when more data follows this one.
    int (*fill)(void* chunk, uint32_t size, void* user);
    void* user;
    uint32_t chunksWritten;
    uint32_t chunksPlayed;
    uint8_t moreData;
};

struct SoundMixerRange {
    uint8_t firstPass;
    int32_t loopCount; // -1 forever, n > 0 plays left
    uint32_t firstStart;
    uint32_t firstEnd;  // 0: the end of the block
    uint32_t loopStart;
    uint32_t loopEnd;
};

enum : uint32_t {
    kSoundNodeQueued = 1,
    kSoundNodePlaying = 2,
    kSoundNodeDone = 4,
    kSoundNodeStarved = 8,
};

using SoundMixerCallback = void (*)(uint32_t channel, uintptr_t id, void* user);

struct SoundMixerNode {
    QElem element;
    uint32_t serial;
    ExtSoundHeader header;
    SoundMixerRange range;
    std::atomic<uint32_t> state;
    uint32_t notification; // 0 none, 1 from Service, 2 from the sound callback
    SoundMixerCallback callback;
    void* user;
    const uint8_t* data;
    uint32_t size;
    uint32_t channels;
    uint32_t bits;
    uint32_t rate;
    uintptr_t id;
    uint32_t startTime;
    uint32_t endTime;
    SoundMixerStream* stream;
    uint8_t owned;
};

struct SoundMixerVector {
    float x, y, z;
    bool operator==(const SoundMixerVector&) const = default;
};

// The values a channel can take now or defer to a commit.
struct SoundMixerChannelValues {
    uint32_t mode = 3;    // 1 3-D on, 4 floor gain at the maximum distance, 8 power-law rolloff
    float volume = 1.0f;
    SoundMixerVector velocity{0, 0, 0};
    uint32_t frequency = 0; // 0: the block's own rate
    uint8_t positionKind = 0; // 1 Cartesian world position, 0 spherical
    SoundMixerVector position{0, 0, 0};
    SoundMixerVector spherical{0, 0, 0}; // distance, azimuth, polar angle
    float coneInside = 360.0f;
    float coneOutside = 360.0f;
    SoundMixerVector coneOrientation{0, 0, -1};
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float rolloff = 1.0f;
    float outsideVolume = 1.0f;
};

enum : uint32_t {
    kPendingMode = 1,
    kPendingVolume = 2,
    kPendingVelocity = 4,
    kPendingFrequency = 8,
    kPendingPosition = 32,
    kPendingConeAngles = 64,
    kPendingConeOrientation = 128,
    kPendingMinDistance = 256,
    kPendingMaxDistance = 512,
    kPendingRolloff = 1024,
    kPendingOutsideVolume = 2048,
};

struct SoundMixerChannel {
    // Recursive: the segment handler runs inside the sound callback's hold and
    // queues its next segment through the same channel.
    CMutex lock{kMutexRecursive};
    SoundMixerChannelValues current;
    SoundMixerChannelValues deferred;
    uint32_t pending = 0;
    QHdr queue{};
    SndChannelPtr soundChannel = nullptr;
    std::atomic<uint8_t> idle{1};
    uint32_t dirty = 0; // 1 gain, 2 rate to send when the channel starts
    uint32_t idleSince = 0;
};

class CSoundMixer {
public:
    CSoundMixer(uint32_t channelCount, uint32_t sampleRate, bool swapAxes, uint32_t scratchSize, bool lazy);
    ~CSoundMixer();
    CSoundMixer(const CSoundMixer&) = delete;
    CSoundMixer& operator=(const CSoundMixer&) = delete;

    OSErr Init();
    void DisposeChannels();
    uint32_t GetChannelCount() const { return fChannels ? fChannelCount : 0; }
    uint32_t GetCreatedChannelCount() const { return fCreated; }

    void LockChannel(uint32_t channel);
    void UnlockChannel(uint32_t channel);

    OSErr QueueBuffer(uint32_t channel, const void* data, uint32_t size, uint32_t channels, uint32_t bits,
                      uint32_t rate, uintptr_t id, const SoundMixerRange& range, SoundMixerStream* stream,
                      SoundMixerNode* node, uint32_t notification, SoundMixerCallback callback, void* user);
    OSErr StopChannel(uint32_t channel, bool notify);
    void RemoveNode(uint32_t channel, SoundMixerNode* node);
    void Service(uint32_t channel);
    uintptr_t GetPlayingId(uint32_t channel);
    uint32_t GetPosition(uint32_t channel, bool inMilliseconds);

    void SetFrequency(uint32_t channel, uint32_t hz, bool immediate);
    void SetRate(uint32_t channel, uint32_t baseRate, uint32_t hz, bool force);
    void SetMode(uint32_t channel, uint32_t mode, bool immediate);
    uint32_t GetMode(uint32_t channel) const;
    void SetVolume(uint32_t channel, float volume, bool immediate);
    float GetVolume(uint32_t channel) const;
    void SetVelocity(uint32_t channel, SoundMixerVector velocity, bool immediate);
    void SetPosition(uint32_t channel, SoundMixerVector position, bool immediate);
    void SetConeAngles(uint32_t channel, float inside, float outside, bool immediate);
    void SetConeOrientation(uint32_t channel, SoundMixerVector orientation, bool immediate);
    void SetMinDistance(uint32_t channel, float distance, bool immediate);
    void SetMaxDistance(uint32_t channel, float distance, bool immediate);
    void SetRolloff(uint32_t channel, float rolloff, bool immediate);
    void SetOutsideVolume(uint32_t channel, float volume, bool immediate);
    const SoundMixerChannelValues* GetChannelValues(uint32_t channel) const;
    SndChannelPtr GetSoundChannel(uint32_t channel) const
    {
        return channel < GetChannelCount() ? fChannels[channel].soundChannel : nullptr;
    }

    void SetListenerOrientation(SoundMixerVector front, SoundMixerVector top, bool immediate);
    void SetListenerPosition(SoundMixerVector position, bool immediate);
    void SetListenerVelocity(SoundMixerVector velocity, bool immediate);
    SoundMixerVector GetListenerPosition() const;

    void CommitChannel(uint32_t channel);
    void CommitAllChannels();
    void CommitListener();

    static OSErr PauseAll();
    static OSErr ResumeAll();

    // The gain pair volumeCmd carries for a channel now: (right << 16) | left.
    uint32_t ComputeGain(uint32_t channel) const;
    const float* GetListenerMatrix() const { return fListenerMatrix; }

private:
    static void SoundCallBack(SndChannelPtr channel, SndCommand* command);

    SoundMixerChannel* Channel(uint32_t channel) const;
    OSErr NewSoundChannel(uint32_t channel);
    void StartNode(uint32_t channel, SoundMixerNode* node);
    void UpdateGain(uint32_t channel, bool force);
    void UpdateAllGains();
    void RebuildListenerMatrix();
    void FillStream(SoundMixerNode* node);
    void FreeNode(SoundMixerNode* node);
    SoundMixerVector Swapped(SoundMixerVector v) const;
    template <typename T>
    void SetValue(uint32_t channel, T SoundMixerChannelValues::*field, T value, uint32_t bit, bool immediate);

    uint32_t fChannelCount;
    uint32_t fSampleRate;
    uint8_t fSwap;
    uint8_t fLazy;
    uint8_t fDump = 0;
    char fDumpFolder[1024] = {};
    uint32_t fScratchSize;
    void* fScratch = nullptr;
    SoundMixerChannel* fChannels = nullptr;
    uint32_t fCreated = 0;
    uint8_t* fPaused = nullptr;
    uint8_t* fPausedSnapshot = nullptr;
    SoundMixerVector fFront{0, 0, 1};
    SoundMixerVector fTop{0, 1, 0};
    SoundMixerVector fPosition{0, 0, 0};
    SoundMixerVector fVelocity{0, 0, 0};
    SoundMixerVector fDeferredFront{0, 0, 1};
    SoundMixerVector fDeferredTop{0, 1, 0};
    SoundMixerVector fDeferredPosition{0, 0, 0};
    SoundMixerVector fDeferredVelocity{0, 0, 0};
    uint32_t fListenerPending = 0; // 4 orientation, 8 position, 16 velocity
    float fListenerMatrix[16];
};
