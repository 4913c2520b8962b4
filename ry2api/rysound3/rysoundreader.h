#pragma once

// Sound file readers: uncompressed PCM from RIFF WAVE files, and Ogg Vorbis
// decoded to 16-bit PCM from whole-file copies kept in a small shared cache.

#include "Pellum/WinTypes.h"
#include "Tevra/Source/DirectSound/DirectSoundTypes.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>

constexpr int32_t RY_SOUND_READ_FAILED = static_cast<int32_t>(0x80000008u);
constexpr int RY_OGG_CACHE_ENTRIES = 5;
constexpr int RY_OGG_NAME_BYTES = 1024;
// Larger files are refused rather than copied whole into memory.
constexpr uint32_t RY_OGG_CACHE_MAX_BYTES = 64u << 20;

// One archive a sound is read from: the file and the RIFF header's offset in it.
struct RySoundArchive {
    const char* fileName;
    uint64_t baseOffset;
};
struct RySoundArchiveList {
    int32_t count;
    const RySoundArchive* archives;
};

class WavReader {
public:
    WavReader() = default;
    virtual ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    virtual int32_t Unsupported();
    // archives: null for a plain file; the name gets ".wav" appended. The
    // format (18 bytes) and the info words (the third receives the rate) are optional.
    virtual int32_t Open(const RySoundArchiveList* archives, const char* name, WAVEFORMATEX* outFormat,
                         uint32_t* outInfo);
    virtual int32_t Close();
    virtual const WAVEFORMATEX* GetFormat();
    virtual uint32_t GetSizeBytes();
    virtual int32_t Rewind();
    virtual int32_t Read(void* buffer, uint32_t bytes, uint32_t* bytesRead);
    // The byte position after the move.
    virtual int32_t SetPosition(float seconds);

    HANDLE handle = nullptr; // null closed; INVALID_HANDLE_VALUE after a failed open
    uint64_t baseOffset = 0;
    WAVEFORMATEX format = {};
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    int32_t currentFrame = 0;
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;

protected:
    bool IsOpen() const;
    void CloseHandleOnly();
};

struct RyOggCacheEntry {
    char name[RY_OGG_NAME_BYTES];
    uint8_t* data;
    uint32_t size; // 0: empty
    uint32_t lastUse;
    int32_t inUse;
};

class OggReader : public WavReader {
public:
    OggReader();
    ~OggReader() override;

    int32_t Open(const RySoundArchiveList* archives, const char* name, WAVEFORMATEX* outFormat,
                 uint32_t* outInfo) override;
    int32_t Close() override;
    const WAVEFORMATEX* GetFormat() override;
    uint32_t GetSizeBytes() override;
    int32_t Rewind() override;
    int32_t Read(void* buffer, uint32_t bytes, uint32_t* bytesRead) override;
    int32_t SetPosition(float seconds) override;

    uint8_t oggMode = 0;
    OggVorbis_File decoder = {};
    RyOggCacheEntry* entry = nullptr;
    uint32_t readPosition = 0;
    WAVEFORMATEX oggFormat = {};

private:
    bool decoderOpen_ = false;
};

// The process's Ogg cache (null before the first OggReader) and its lock id
// (0 while no OggReader exists).
RyOggCacheEntry* RyOggCache();
int RyOggLockId();
// Enter and leave the shared Ogg section; nothing while it does not exist.
void RyOggLock();
void RyOggUnlock();
