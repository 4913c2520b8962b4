#pragma once

// The binary particle and timed-effect files' reader over the buffered data
// file: little-endian values taken a chunk at a time, every read checked
// against what the stream still holds.

#include "gameapi/levels/BufferedDataFile.h"

#include <cstdint>
#include <cstring>

// Reads from the buffered data file a chunk at a time; once a read finds too
// few bytes left, it and every later read deliver zeros and `short_` stays
// set. The stream may read ahead of the last record it parses.
class ParticleFileStream {
public:
    bool Take(void* out, int32_t n)
    {
        if (short_ || (end_ - at_ < n && !Refill(n))) {
            short_ = true;
            std::memset(out, 0, size_t(n));
            return false;
        }
        std::memcpy(out, buffer_ + at_, size_t(n));
        at_ += n;
        return true;
    }
    void Skip(int32_t n)
    {
        uint8_t scratch[64];
        while (n > 0 && !short_) {
            const int32_t k = n < int32_t(sizeof scratch) ? n : int32_t(sizeof scratch);
            Take(scratch, k);
            n -= k;
        }
    }
    uint8_t U8() { uint8_t b[1]; Take(b, 1); return b[0]; }
    int16_t I16()
    {
        uint8_t b[2];
        Take(b, 2);
        return int16_t(uint16_t(b[0] | b[1] << 8));
    }
    uint32_t U32()
    {
        uint8_t b[4];
        Take(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32()
    {
        const uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    void Floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = F32();
    }
    // Exactly 16 bytes, terminated.
    void Name(char* out)
    {
        uint8_t b[16];
        Take(b, 16);
        std::memcpy(out, b, 16);
        out[16] = '\0';
    }
    bool Short() const { return short_; }

private:
    // Keeps the unread bytes and fills the rest of the buffer from what the
    // file still holds; false when fewer than n bytes can be had.
    bool Refill(int32_t n)
    {
        const int32_t kept = end_ - at_;
        std::memmove(buffer_, buffer_ + at_, size_t(kept));
        at_ = 0;
        end_ = kept;
        const int64_t left = BufferedDataFile_BytesLeft();
        const int32_t room = int32_t(sizeof buffer_) - kept;
        const int32_t take = left < room ? int32_t(left) : room;
        if (take > 0)
            end_ += BufferedDataFile_Read(buffer_ + kept, take);
        return end_ >= n;
    }

    uint8_t buffer_[4096];
    int32_t at_ = 0;
    int32_t end_ = 0;
    bool short_ = false;
};

// The sound system's sample whose name matches in its first 16 characters,
// case-insensitively (at most the first 1750 samples); -1 for an empty name,
// no sound system or no match.
int32_t Particles_FindSoundSample(const char* name);
