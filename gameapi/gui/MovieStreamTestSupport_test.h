#pragma once

// A movie stream on the engine's stream context with a decoder behind it. The
// engine layer attaches no decoder of its own, so the decoder is the one part
// stood in: the engine's movie routines run for real over it.

#include "ry2api/ryfmv/ryfmvfile.h"
#include "ry2api/ryfmv/rymovie.h"

#include <cstdint>

namespace ry::test {

struct MovieDecoderStandIn : RyFmvPlayer {
    static constexpr int32_t kRunning = 0, kStopped = 4;
    int32_t state = kRunning;
    int32_t stops = 0;
    int32_t closes = 0;
    void Stop() override
    {
        ++stops;
        state = kStopped;
    }
    int32_t GetState() override { return state; }
    void Close() override { ++closes; }
};

struct MovieStreamOnDecoder {
    RyFmvTarget target{{1.0f, 1.0f}};
    MovieDecoderStandIn decoder;
    RyFmvStreamContext context{&target, 0, nullptr, &decoder};
    // RyMovieClose deletes the stream, so it lives on the heap like an opened one.
    RyMovieStream* NewStream(RYMTL* picture = nullptr)
    {
        auto* stream = new RyMovieStream;
        stream->context = &context;
        stream->picture = picture;
        return stream;
    }
};

} // namespace ry::test
