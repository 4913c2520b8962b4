#pragma once

// Test support of the sound unit: a data root the Win32 layer and the engine
// file layer resolve into, and sound fixtures made by the tests themselves.

#include "ry2api/rysound3/OggFixture_test.h"
#include "tools/testmain/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ry::test {

class SoundDataRoot {
public:
    SoundDataRoot();
    ~SoundDataRoot();
    const std::filesystem::path& root() const { return root_; }
    // A file below the data root ('\' or '/' separated game path).
    void Write(const std::string& gamePath, const std::string& bytes) const;

private:
    TempDir temp_;
    std::filesystem::path root_;
};

// A RIFF WAVE file: format tag, channels, rate, block align, bits, and the
// data chunk's bytes; extra chunks go between "fmt " and "data".
struct WavSpec {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t blockAlign = 4;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;
    std::string between;
    std::string data;
};
std::string MakeWav(const WavSpec& spec);
// A chunk {id, size, body}.
std::string Chunk(const char* id, const std::string& body);

} // namespace ry::test
