#pragma once

// Ogg Vorbis files encoded with libvorbisenc, for the readers' tests and the
// sound benchmarks.

#include <string>

namespace ry::test {

// An Ogg Vorbis file of a sine tone (`frames` per channel).
std::string MakeOgg(int channels, int rate, int frames, float frequency = 440.0f);

} // namespace ry::test
