// Keyframe tracks in their stream form, of each kind, inside a chunk and on
// the bare stream, and evaluated after reading.
#include "gameapi/editor/EdStream.h"
#include "gameapi/cutscene/KeyframeTrack.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Builds one track whose kind and stream version come from the first two bytes, fills it from a
// memory file over the rest, and applies it at several frames.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20)) return 0;
    const int32_t type = data[0] % 20;
    const int32_t version = data[1] & 1 ? 20 : 10;
    std::vector<uint8_t> bytes(data + 2, data + size);
    uint32_t handle = RyFileMemOpen(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!handle) return 0;
    {
        // The inner scope destroys the stream and the track before the handle is closed below.
        EdFileInputStream in(handle, false);
        in.version = version;
        std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(type, 0, nullptr, nullptr));
        // EndChunk is called only if a chunk began; otherwise the track reads the bare stream.
        const bool chunked = in.BeginChunk(nullptr) != nullptr;
        if (track) track->Serialise(&in, nullptr);
        if (chunked) in.EndChunk();
        alignas(16) float value[16] = {};
        // The frames include a fraction, one far beyond ordinary lengths and a negative one.
        if (track)
            for (float frame : {0.0f, 0.5f, 3.0f, 1e9f, -1.0f}) track->Apply(frame, value);
    }
    RyFileClose(handle);
    return 0;
}
