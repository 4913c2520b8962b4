/*
 * Reads sound data as PCM from WAV files or from Ogg files decoded in memory. OggReader looks at
 * the name on Open and either hands all later calls to WavReader or takes an entry of the shared
 * cache and decodes from it through vorbisfile callbacks. An entry's use count keeps its data in
 * place while a decoder reads it. Cache entries and decoders are used under one critical section,
 * which exists while there are readers; a separate mutex covers its creation and destruction.
 */
#include "ry2api/rysound3/rysoundreader.h"

#include "Pellum/CHObject.h"
#include "Pellum/FileHandle.h"
#include "Pellum/Win32Time.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr DWORD kSequentialScan = 0x08000000u;

uint32_t Le32(const uint8_t* p)
{
    // Built byte by byte, so the buffer needs no alignment and the host's byte order does not
    // matter.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

bool ReadExact(HANDLE h, void* buffer, DWORD bytes)
{
    DWORD got = 0;
    // A short read counts as a failure, so callers never work on a partly filled buffer.
    return ReadFile(h, buffer, bytes, &got, nullptr) && got == bytes;
}

bool SeekTo(HANDLE h, uint64_t position)
{
    LARGE_INTEGER to = {};
    to.QuadPart = int64_t(position);
    return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

// Walks chunk headers from the current position to the chunk `id`, skipping
// others by their stated sizes; every chunk must lie inside the file. The
// body's offset from base and its size on success.
bool FindChunk(HANDLE h, uint64_t base, uint64_t position, uint64_t fileSize, const char* id, uint32_t* bodyOffset,
               uint32_t* bodySize)
{
    for (;;) {
        // Positions are 64-bit, so adding a 32-bit chunk size cannot wrap. Each pass moves at
        // least 8 bytes on, so the walk ends at the file size even with empty chunks.
        if (position + 8 > fileSize || !SeekTo(h, position)) return false;
        uint8_t header[8];
        if (!ReadExact(h, header, 8)) return false;
        const uint32_t size = Le32(header + 4);
        const uint64_t body = position + 8;
        if (body + size > fileSize) return false;
        if (std::memcmp(header, id, 4) == 0) {
            // The offset is returned in 32 bits and is relative to base, so a body further away
            // than that is refused.
            if (body - base > UINT32_MAX) return false;
            *bodyOffset = uint32_t(body - base);
            *bodySize = size;
            return true;
        }
        position = body + size;
    }
}

// The shared Ogg state: the cache lives for the process, the lock while any
// OggReader exists (a stream thread may still decode through the other reader).
RyOggCacheEntry* g_oggCache = nullptr;
// The id of the critical section; 0 means there is none.
int g_oggLock = 0;
int g_oggReaders = 0;
// Guards the creation of the cache and the lock, the count of readers and the destruction of the
// lock.
std::mutex g_oggSetUp;

// The memory callbacks: the reader is the data source.
size_t OggRead(void* buffer, size_t size, size_t count, void* source)
{
    auto* r = static_cast<OggReader*>(source);
    if (!r->entry || !r->entry->data || size == 0 || r->entry->inUse <= 0) return 0;
    const uint64_t wanted = uint64_t(size) * count;
    // The position is limited to the size before the subtraction, so the remainder cannot wrap
    // below 0.
    const uint32_t left = r->entry->size - std::min(r->readPosition, r->entry->size);
    const uint32_t n = uint32_t(std::min<uint64_t>(wanted, left));
    std::memcpy(buffer, r->entry->data + r->readPosition, n);
    r->readPosition += n;
    // Counts whole items, as fread does.
    return n / size;
}

int OggSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* r = static_cast<OggReader*>(source);
    if (!r->entry) return 0;
    // Only the low 32 bits count; the position stays inside the file.
    const int64_t low = int32_t(uint32_t(uint64_t(offset)));
    int64_t at = r->readPosition;
    if (whence == SEEK_SET)
        at = low;
    else if (whence == SEEK_CUR)
        at += low;
    else if (whence == SEEK_END)
        at = int64_t(r->entry->size) + low;
    // With a size of 1000, an offset of -100 from the end gives 900, and an absolute 5000 is held
    // at 1000.
    r->readPosition = uint32_t(std::clamp<int64_t>(at, 0, r->entry->size));
    // Returns the new position instead of 0; vorbisfile treats only -1 as a failed seek.
    return int(r->readPosition);
}

int OggClose(void* source)
{
    auto* r = static_cast<OggReader*>(source);
    if (r->entry) --r->entry->inUse;
    // Clearing the entry here keeps OggReader::Close from dropping the same use a second time.
    r->entry = nullptr;
    return 1;
}

long OggTell(void* source)
{
    auto* r = static_cast<OggReader*>(source);
    return r->entry ? long(r->readPosition) : 0;
}

const ov_callbacks kMemoryCallbacks = {OggRead, OggSeek, OggClose, OggTell};

void ForgetData(RyOggCacheEntry& e)
{
    if (e.data) {
        // The block is overwritten and freed, so this may run only on an entry that no reader
        // holds.
        std::memset(e.data, 0xCD, e.size);
        RyMemFree(0, e.data);
    }
    e.data = nullptr;
    // A size of 0 marks the entry as empty for the search in OggReader::Open.
    e.size = 0;
    e.name[0] = 0;
}

// Loads the whole file into the entry; false (entry emptied) on any failure.
bool LoadEntry(RyOggCacheEntry& e, const char* name)
{
    // The old contents go first, so a failed load leaves the entry empty and does not bring the
    // previous file back.
    ForgetData(e);
    RyFile* file = RyFileOpenObj(name, 0);
    if (!file) return false;
    const int64_t size = file->GetSize();
    bool ok = size > 0 && size <= int64_t(RY_OGG_CACHE_MAX_BYTES);
    uint8_t* data = ok ? static_cast<uint8_t*>(RyMemAlloc(0, uint32_t(size), 4, "OggCache")) : nullptr;
    // Each step depends on the one before: a refused size or a failed allocation leaves data null,
    // and nothing is read.
    ok = data && file->Seek(0, 0) == 0 && file->ReadAll(data, uint32_t(size));
    delete file; // frees its slot in the file table as well as the handle
    if (!ok) {
        if (data) RyMemFree(0, data);
        return false;
    }
    // The entry is filled only after the complete file has been read, so a partial load is never
    // found by name.
    e.data = data;
    e.size = uint32_t(size);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

WavReader::~WavReader()
{
    CloseHandleOnly();
}

bool WavReader::IsOpen() const
{
    // Both null and INVALID_HANDLE_VALUE stand for closed, since CreateFileA reports failure with
    // the latter.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void WavReader::CloseHandleOnly()
{
    if (IsOpen()) CloseHandle(handle);
    handle = nullptr;
}

int32_t WavReader::Unsupported()
{
    return RY_SOUND_READ_FAILED;
}

int32_t WavReader::Open(const RySoundArchiveList* archives, const char* name, WAVEFORMATEX* outFormat,
                        uint32_t* outInfo)
{
    CloseHandleOnly();
    baseOffset = 0;
    if (!name) return RY_SOUND_READ_FAILED;
    char path[1040];
    // snprintf returns the length it needed, so a path that would be cut is refused instead of
    // opening another file.
    if (std::snprintf(path, sizeof path, "%s.wav", name) >= int(sizeof path)) return RY_SOUND_READ_FAILED;

    if (!archives) {
        handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             kSequentialScan | FILE_ATTRIBUTE_READONLY, nullptr);
    } else {
        for (int32_t i = 0; i < archives->count; ++i) {
            CloseHandleOnly();
            const RySoundArchive& a = archives->archives[i];
            handle = CreateFileA(a.fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            baseOffset = a.baseOffset;
            if (IsOpen()) SeekTo(handle, baseOffset);
        }
    }
    if (!IsOpen()) {
        handle = INVALID_HANDLE_VALUE;
        return RY_SOUND_READ_FAILED;
    }

    auto fail = [this] {
        CloseHandleOnly();
        return RY_SOUND_READ_FAILED;
    };
    LARGE_INTEGER fileSize = {};
    if (!GetFileSizeEx(handle, &fileSize) || fileSize.QuadPart < 0) return fail();
    const uint64_t end = uint64_t(fileSize.QuadPart);

    uint8_t riff[12];
    // The 12 header bytes must lie inside the file before they are read; base offsets other than 0
    // place the sound within a larger file.
    if (baseOffset + 12 > end || !SeekTo(handle, baseOffset) || !ReadExact(handle, riff, 12)) return fail();
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return fail();

    uint32_t fmtOffset = 0, fmtSize = 0;
    // The 16 bytes read below are the smallest format chunk accepted; further bytes of a longer
    // one are skipped.
    if (!FindChunk(handle, baseOffset, baseOffset + 12, end, "fmt ", &fmtOffset, &fmtSize) || fmtSize < 16)
        return fail();
    uint8_t fmt[16];
    if (!SeekTo(handle, baseOffset + fmtOffset) || !ReadExact(handle, fmt, 16)) return fail();
    format.wFormatTag = Le16(fmt);
    format.nChannels = Le16(fmt + 2);
    format.nSamplesPerSec = Le32(fmt + 4);
    format.nAvgBytesPerSec = Le32(fmt + 8);
    format.nBlockAlign = Le16(fmt + 12);
    format.wBitsPerSample = Le16(fmt + 14);
    format.cbSize = 0;
    // Written before the format is checked, so a caller also receives the format of a file that is
    // refused for not being PCM.
    if (outFormat) *outFormat = format;
    // A block size of 0 is refused here because the frame count below divides by it.
    if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels == 0 || format.nBlockAlign == 0) return fail();

    uint32_t bodyOffset = 0, bodySize = 0;
    // The search starts behind the format chunk, so the sample data must follow it in the file.
    if (!FindChunk(handle, baseOffset, baseOffset + fmtOffset + fmtSize, end, "data", &bodyOffset, &bodySize) ||
        bodySize == 0)
        return fail();
    dataOffset = bodyOffset;
    dataSize = bodySize;
    startFrame = 0;
    currentFrame = 0;
    endFrame = int32_t(dataSize / format.nBlockAlign) - 1;
    // Only the third element is written, so a caller's array needs room for at least three.
    if (outInfo) outInfo[2] = format.nSamplesPerSec;
    return 0;
}

int32_t WavReader::Close()
{
    // Closing a reader that is not open reports failure, and also turns an invalid handle into
    // null.
    if (!IsOpen()) {
        handle = nullptr;
        return RY_SOUND_READ_FAILED;
    }
    CloseHandleOnly();
    return 0;
}

const WAVEFORMATEX* WavReader::GetFormat()
{
    return &format;
}

uint32_t WavReader::GetSizeBytes()
{
    if (!IsOpen()) return 0;
    return uint32_t(format.nBlockAlign) * uint32_t(std::max(endFrame - startFrame, 0));
}

int32_t WavReader::Rewind()
{
    if (!IsOpen()) return RY_SOUND_READ_FAILED;
    // Resetting the frame is enough, because Read seeks from it each time.
    currentFrame = startFrame;
    return 0;
}

int32_t WavReader::Read(void* buffer, uint32_t bytes, uint32_t* bytesRead)
{
    if (bytesRead) *bytesRead = 0;
    if (!IsOpen() || format.nBlockAlign == 0) return RY_SOUND_READ_FAILED;
    // The request is rounded down to whole frames: 10 bytes with a block size of 4 give 2 frames,
    // or 8 bytes.
    const int64_t frames = bytes / format.nBlockAlign;
    // At the end n is 0, and the call succeeds with a count of 0 bytes.
    const int64_t n = std::max<int64_t>(std::min<int64_t>(endFrame - currentFrame, frames), 0);
    const uint32_t count = uint32_t(n * format.nBlockAlign);
    if (!SeekTo(handle, baseOffset + dataOffset + uint64_t(currentFrame) * format.nBlockAlign)) return RY_SOUND_READ_FAILED;
    if (count && !ReadExact(handle, buffer, count)) return RY_SOUND_READ_FAILED;
    // The frame moves on only after a successful read, so a failed call can be repeated from the
    // same place.
    currentFrame += int32_t(n);
    if (bytesRead) *bytesRead = count;
    return 0;
}

int32_t WavReader::SetPosition(float seconds)
{
    if (format.nBlockAlign == 0) return 0;
    // Average bytes over block size gives frames per second. With 176400 and 4 that is 44100, so
    // 1.5 seconds is frame 66150 and, if the sound is long enough, the result is 264600 bytes.
    const double perSecond = double(format.nAvgBytesPerSec / format.nBlockAlign);
    const double frame = std::trunc(double(seconds) * perSecond);
    // NaN fails the comparison with itself and goes to the start frame. The upper bound is raised
    // to the start frame because clamp needs ordered bounds.
    const int32_t f = frame != frame ? startFrame : int32_t(std::clamp<double>(frame, startFrame, std::max(endFrame, startFrame)));
    currentFrame = f;
    return f * int32_t(format.nBlockAlign);
}

// ---------------------------------------------------------------------------

RyOggCacheEntry* RyOggCache()
{
    return g_oggCache;
}

int RyOggLockId()
{
    return g_oggLock;
}

void RyOggLock()
{
    // Does nothing before the first OggReader exists or after the last one is gone.
    if (g_oggLock > 0) RyCriticalSectionEnter(g_oggLock, 1);
}

void RyOggUnlock()
{
    if (g_oggLock > 0) RyCriticalSectionLeave(g_oggLock);
}

OggReader::OggReader()
{
    std::lock_guard<std::mutex> g(g_oggSetUp);
    if (!g_oggCache) {
        g_oggCache = static_cast<RyOggCacheEntry*>(
            RyMemAlloc(0, sizeof(RyOggCacheEntry) * RY_OGG_CACHE_ENTRIES, 8, "OggCache"));
        // Zeroed entries have size 0 and use count 0, which is how Open recognises an empty one.
        if (g_oggCache) std::memset(g_oggCache, 0, sizeof(RyOggCacheEntry) * RY_OGG_CACHE_ENTRIES);
    }
    if (g_oggLock <= 0) g_oggLock = RyCriticalSectionCreate();
    ++g_oggReaders;
}

OggReader::~OggReader()
{
    // Closing comes before the lock can be destroyed, because Close enters the critical section.
    if (oggMode) Close();
    std::lock_guard<std::mutex> g(g_oggSetUp);
    // Only the last reader destroys the lock; a reader created later makes a new one.
    if (--g_oggReaders == 0 && g_oggLock > 0) {
        RyCriticalSectionDestroy(g_oggLock);
        g_oggLock = 0;
    }
}

int32_t OggReader::Open(const RySoundArchiveList* archives, const char* name, WAVEFORMATEX* outFormat,
                        uint32_t* outInfo)
{
    if (oggMode) Close();
    if (!name || !RyStrIStr(name, ".ogg")) {
        oggMode = 0;
        return WavReader::Open(archives, name, outFormat, outInfo);
    }
    RyOggLock();
    oggMode = 1;
    entry = nullptr;
    // The lock is held from here through the cache search, the load and the decoder's opening, so
    // each early return has to go through this helper.
    auto fail = [this] {
        RyOggUnlock();
        return RY_SOUND_READ_FAILED;
    };
    if (!g_oggCache || std::strlen(name) >= RY_OGG_NAME_BYTES) return fail();

    RyOggCacheEntry* found = nullptr;
    for (int i = 0; i < RY_OGG_CACHE_ENTRIES && !found; ++i) {
        RyOggCacheEntry& e = g_oggCache[i];
        // An entry in use is passed over even when the name matches, so two readers open on the
        // same file each hold their own copy of its data.
        if (e.size && e.inUse < 1 && RyStrICmp(e.name, name) == 0) found = &e;
    }
    if (!found) {
        RyOggCacheEntry* victim = nullptr;
        // Empty entries are taken first, so loaded files are thrown out only when the cache is
        // full.
        for (int i = 0; i < RY_OGG_CACHE_ENTRIES && !victim; ++i)
            if (g_oggCache[i].inUse < 1 && g_oggCache[i].size == 0) victim = &g_oggCache[i];
        for (int i = 0; i < RY_OGG_CACHE_ENTRIES && !victim; ++i) {
            RyOggCacheEntry& e = g_oggCache[i];
            if (e.inUse >= 1) continue;
            RyOggCacheEntry* oldest = &e;
            // Starting from the first entry not in use, the later ones are compared for the oldest
            // use. With last uses 50, 20 and 90 and the second entry held, the first is replaced.
            for (int j = i + 1; j < RY_OGG_CACHE_ENTRIES; ++j)
                if (g_oggCache[j].inUse < 1 && g_oggCache[j].lastUse < oldest->lastUse) oldest = &g_oggCache[j];
            victim = oldest;
        }
        // Every entry is held by an open reader.
        if (!victim || !LoadEntry(*victim, name)) return fail();
        found = victim;
    }
    readPosition = 0;
    found->lastUse = timeGetTime();
    // The use count and the entry must be set before the decoder opens, because opening already
    // reads through OggRead, which returns 0 without them.
    ++found->inUse;
    entry = found;

    if (ov_open_callbacks(this, &decoder, nullptr, 0, kMemoryCallbacks) < 0) {
        // vorbisfile clears the decoder itself; the data stays for a later open.
        if (entry) --entry->inUse;
        entry = nullptr;
        return fail();
    }
    decoderOpen_ = true;
    const vorbis_info* info = ov_info(&decoder, 0);
    const WORD channels = info ? WORD(info->channels) : 0;
    const DWORD rate = info ? DWORD(info->rate) : 0;
    // Describes the 16-bit output that Read asks the decoder for. Two channels at 44100 give 4
    // bytes per frame and 176400 bytes per second.
    oggFormat = {WAVE_FORMAT_PCM, channels, rate, DWORD(channels) * rate * 2, WORD(channels * 2), 16, 0};
    if (outFormat) *outFormat = oggFormat;
    if (outInfo) outInfo[2] = rate;
    RyOggUnlock();
    return 0;
}

int32_t OggReader::Close()
{
    if (!oggMode) return WavReader::Close();
    RyOggLock();
    // Noted before ov_clear, whose close callback sets the entry to null. A second Close therefore
    // reports failure, since the reader stays in Ogg mode.
    const bool had = entry != nullptr;
    if (decoderOpen_) ov_clear(&decoder); // its close callback drops the entry's use
    decoderOpen_ = false;
    if (entry) --entry->inUse;
    entry = nullptr;
    RyOggUnlock();
    return had ? 0 : RY_SOUND_READ_FAILED;
}

const WAVEFORMATEX* OggReader::GetFormat()
{
    return oggMode ? &oggFormat : WavReader::GetFormat();
}

uint32_t OggReader::GetSizeBytes()
{
    if (!oggMode) return WavReader::GetSizeBytes();
    RyOggLock();
    // Asks for the total over all logical streams, in frames; an error is negative and ends up as
    // size 0.
    const ogg_int64_t total = entry && decoderOpen_ ? ov_pcm_total(&decoder, -1) : 0;
    RyOggUnlock();
    return total > 0 ? uint32_t(total * oggFormat.nBlockAlign) : 0;
}

int32_t OggReader::Rewind()
{
    if (!oggMode) return WavReader::Rewind();
    RyOggLock();
    const bool ok = entry && decoderOpen_ && ov_pcm_seek(&decoder, 0) == 0;
    RyOggUnlock();
    return ok ? 0 : RY_SOUND_READ_FAILED;
}

int32_t OggReader::Read(void* buffer, uint32_t bytes, uint32_t* bytesRead)
{
    if (!oggMode) return WavReader::Read(buffer, bytes, bytesRead);
    if (bytesRead) *bytesRead = 0;
    RyOggLock();
    if (!entry || !decoderOpen_) {
        RyOggUnlock();
        return RY_SOUND_READ_FAILED;
    }
    auto* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    // ov_read may return less than asked for, so it is called until the buffer is full or the
    // stream ends.
    while (done < bytes) {
        int section = 0;
        // The arguments after the length ask for little-endian, 2-byte, signed samples. The length
        // is capped so that it fits an int.
        const long n = ov_read(&decoder, out + done, int(std::min<uint32_t>(bytes - done, 1u << 30)), 0, 2, 1, &section);
        // A decoding error fails the whole call, and the reported byte count stays 0 even if
        // earlier passes wrote to the buffer.
        if (n < 0) {
            RyOggUnlock();
            return RY_SOUND_READ_FAILED;
        }
        if (n == 0) break;
        done += uint32_t(n);
    }
    // The rest becomes silence, while the count reports only decoded bytes: with 4096 asked for
    // and 1000 left, 3096 bytes are zeroed and the count is 1000.
    std::memset(out + done, 0, bytes - done);
    if (bytesRead) *bytesRead = done;
    RyOggUnlock();
    return 0;
}

int32_t OggReader::SetPosition(float seconds)
{
    if (!oggMode) return WavReader::SetPosition(seconds);
    RyOggLock();
    int32_t at = -1;
    if (entry && decoderOpen_) {
        ov_time_seek(&decoder, double(seconds));
        // The result comes from the decoder's own position, in bytes: frame 44100 of a stereo
        // stream gives 176400. Without an open decoder it stays -1.
        at = int32_t(ov_pcm_tell(&decoder) * oggFormat.nBlockAlign);
    }
    RyOggUnlock();
    return at;
}
