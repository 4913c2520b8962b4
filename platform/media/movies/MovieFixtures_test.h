#pragma once

// Tiny movies made by the tests with FFmpeg's own encoders.

#include <cstdint>
#include <string>
#include <vector>

namespace movietest {

struct Colour {
    uint8_t r, g, b;
};

struct MovieSpec {
    std::string container = "nut";  // muxer name
    int width = 64;                  // 0: no video
    int height = 48;
    int timeBase = 600;              // video ticks per second
    int frameTicks = 60;             // ticks between frames
    std::vector<Colour> frames;      // one solid colour per frame
    double toneSeconds = 0;          // 0: no sound
    double toneHz = 440;
    int sampleRate = 22050;
    std::string language;            // of the sound track, when given
    bool rawVideo = false;           // uncompressed frames instead of MPEG-4
};

// False (with the reason in error) when a muxer or encoder is missing.
bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string* error = nullptr);
std::vector<uint8_t> ReadFile(const std::string& path);
// A 16-bit mono WAV of a tone, made by hand.
std::vector<uint8_t> MakeToneWav(double seconds, double hz, int rate);

} // namespace movietest
