/*
 * Moves decoded audio into the stream's circular DirectSound buffer and rebuilds that buffer when
 * the format changes. Each refill picks a span at refillWord, reads the track into it, pads or
 * loops at the track's end, and then moves the write offset and stream position on. It also counts
 * the silence written after the end, and raises endWord so that the player's thread knows when to
 * stop.
 */
#include "ry2api/rysound3/rystreamplayer.h"

#include "ry2api/rysound3/rysoundreader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr HRESULT kBufferLost = static_cast<HRESULT>(0x88780096u);

// Reads up to `bytes` into `out`; the bytes delivered, or -1 on failure.
int64_t ReadSome(WavReader* r, uint8_t* out, uint32_t bytes)
{
    uint32_t got = 0;
    if (r->Read(out, bytes, &got) != 0) return -1;
    return std::min(got, bytes);
}

} // namespace

int32_t RyStreamPlayerRefill(RyStreamPlayer* p, uint32_t minimum, uint32_t mode)
{
    if ((p->playState != RY_STREAM_STARTING && p->playState != RY_STREAM_PLAYING) || !p->buffer) return 0;
    const uint32_t size = p->bufferDescription.dwBufferBytes;
    if (size == 0) return 0;
    const uint32_t at = uint32_t(p->refillWord) % size;

    uint32_t amount = std::min(minimum, size);
    if (!(mode & 2)) {
        DWORD play = 0, write = 0;
        if (p->buffer->GetCurrentPosition(&play, &write) >= 0) {
            play %= size;
            // The free span from the write offset forward to the play cursor.
            const uint32_t free = (play + size - at) % size;
            amount = std::min(free, std::min(minimum, size) * 2);
        }
        // Stopping at the buffer's end keeps the lock in one piece, as only p1 is written. With
        // size 705600, offset 600000, play cursor 100000 and minimum 176400, free is 205600 but
        // only 105600 bytes are taken; the next call goes on from offset 0.
        amount = std::min(amount, size - at);
        if (amount == 0) return 0;
    } else {
        amount = std::min(amount, size - at);
    }
    if (amount == 0) return 0;

    WavReader* reader = p->decoder;
    const uint32_t total = reader ? reader->GetSizeBytes() : 0;
    const uint32_t consumed = uint32_t(std::max(p->streamPosition, 0));
    // With 1000 bytes in the track, 900 consumed and an amount of 400, take is 100; the other 300
    // are silence or, when looping, the track's start.
    const uint32_t take = std::min(amount, total > consumed ? total - consumed : 0u);

    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = p->buffer->Lock(at, amount, &p1, &n1, &p2, &n2, 0);
    // A lost buffer is restored and locked once more. If that fails too, nothing has moved, so a
    // later call tries the same span.
    if (hr == kBufferLost) {
        p->buffer->Restore();
        hr = p->buffer->Lock(at, amount, &p1, &n1, &p2, &n2, 0);
    }
    if (hr < 0 || !p1) return 0;
    auto advance = [&](uint32_t readBytes) {
        // Only track bytes count towards the stream position, while the write offset also passes
        // over silence.
        p->streamPosition = int32_t(consumed + readBytes);
        p->refillWord = int32_t((at + amount) % size);
    };
    if (n1 < amount) {
        p->buffer->Unlock(p1, n1, p2, n2);
        advance(0);
        return 1;
    }
    auto* out = static_cast<uint8_t*>(p1);
    const bool looping = (p->playArgument & 1) != 0;
    uint32_t got = 0;
    if (!(mode & 1) && reader) {
        const int64_t n = take ? ReadSome(reader, out, take) : 0;
        if (n < 0 || uint32_t(n) < take) {
            // The reader is used up: the stream stops, and nothing stale plays.
            std::memset(out, 0, amount);
            p->buffer->Unlock(p1, n1, p2, n2);
            p->streamPosition = int32_t(total);
            if (p->buffer->Stop() >= 0) p->playState = RY_STREAM_STOPPED;
            return 1;
        }
        got = uint32_t(n);
        if (looping) {
            uint32_t position = consumed + got;
            // A track shorter than the span is rewound as often as needed. An empty read ends the
            // stream, since it would otherwise repeat forever.
            while (got < amount) {
                reader->Rewind();
                position = 0;
                const int64_t more = ReadSome(reader, out + got, amount - got);
                if (more <= 0) {
                    std::memset(out, 0, amount);
                    p->buffer->Unlock(p1, n1, p2, n2);
                    if (p->buffer->Stop() >= 0) p->playState = RY_STREAM_STOPPED;
                    return 1;
                }
                got += uint32_t(more);
                position += uint32_t(more);
            }
            p->buffer->Unlock(p1, n1, p2, n2);
            p->refillWord = int32_t((at + amount) % size);
            p->streamPosition = int32_t(position);
            return 1;
        }
    }
    if (got < amount) {
        std::memset(out + got, 0, amount - got);
        // Count the silence; once a whole buffer of it is written the track has played out.
        if (p->silenceLeft <= 0) p->silenceLeft = int32_t(size);
        // Refills stay behind the play cursor, so a full buffer of silence means the last track
        // bytes have been played. A span filled wholly from the track starts the count again.
        p->silenceLeft -= int32_t(amount - got);
        if (p->silenceLeft <= 0) {
            ++p->endWord;
            p->silenceLeft = int32_t(size);
        }
    } else {
        p->silenceLeft = int32_t(size);
    }
    p->buffer->Unlock(p1, n1, p2, n2);
    advance(got);
    return 1;
}

// Holds volumeLock throughout, because the thread's ApplyVolume uses the same buffer pointer under
// it.
int32_t RyStreamPlayerReformat(RyStreamPlayer* p, const WAVEFORMATEX* f)
{
    EnterCriticalSection(&p->volumeLock);
    if (p->buffer) {
        p->buffer->Stop();
        p->buffer->Release();
    }
    p->buffer = nullptr;
    p->bufferFormat = {WAVE_FORMAT_PCM, f->nChannels, f->nSamplesPerSec, f->nAvgBytesPerSec, f->nBlockAlign,
                       f->wBitsPerSample, 0};
    p->bufferSeconds = 4;
    p->bufferDescription = {};
    p->bufferDescription.dwSize = sizeof(DSBUFFERDESC);
    p->bufferDescription.dwFlags = 0x10080;
    // 44100 Hz, stereo, 16 bits is 176400 bytes a second, so 705600 bytes. Refill takes the
    // buffer's size from this field.
    p->bufferDescription.dwBufferBytes = 4 * f->nAvgBytesPerSec;
    // Points into the record itself, so a copied record would still refer to the first one's
    // format.
    p->bufferDescription.lpwfxFormat = &p->bufferFormat;
    HRESULT hr = DSERR_E_FAIL;
    Tevra::IDirectSoundBuffer* first = nullptr;
    if (p->directSound) hr = p->directSound->CreateSoundBuffer(&p->bufferDescription, &first, nullptr);
    if (hr >= 0 && first) {
        void* eight = nullptr;
        if (first->QueryInterface(IID_IDirectSoundBuffer8, &eight) >= 0 && eight) {
            p->buffer = static_cast<Tevra::IDirectSoundBuffer8*>(eight);
            // QueryInterface added its own reference, so the one from the creation is given back.
            first->Release();
        } else {
            p->buffer = first;
        }
        p->buffer->SetVolume(p->requestedVolume);
        p->appliedVolume = p->requestedVolume;
    }
    // The old offset belonged to the released buffer.
    p->refillWord = 0;
    LeaveCriticalSection(&p->volumeLock);
    return hr < 0 ? hr : 0;
}
