#pragma once

// Writes ".cu2" images for tests from the file layout.

#include "gameapi/cutscene/CutScenePlayer.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace cu2test {

// Writes a ".cu2" image: header, then tables appended at 4-byte boundaries.
struct Cu2 {
    explicit Cu2(uint32_t version) : bytes(CU2_HEADER_BYTES, 0) { Put32(CU2_VERSION, version); }

    void Put32(uint32_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(v >> (8 * i));
    }
    void Put16(uint32_t at, uint16_t v)
    {
        bytes[at] = uint8_t(v);
        bytes[at + 1] = uint8_t(v >> 8);
    }
    void PutF(uint32_t at, float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Put32(at, v);
    }
    uint32_t Add(size_t n)
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
        const uint32_t at = uint32_t(bytes.size());
        bytes.resize(bytes.size() + n, 0);
        return at;
    }
    uint32_t Str(const std::string& s)
    {
        const uint32_t at = Add(s.size() + 1);
        std::memcpy(&bytes[at], s.c_str(), s.size() + 1);
        return at;
    }
    // Offsets are stored relative to the base (offset `base` in the image).
    uint32_t Rel(uint32_t at) const { return at - base; }

    void Actors(const std::vector<std::pair<std::string, uint8_t>>& actors)
    {
        const uint32_t table = Add(8);
        const uint32_t entries = Add(actors.size() * CU2_ACTOR_BYTES);
        for (size_t i = 0; i < actors.size(); ++i) {
            const uint32_t e = entries + uint32_t(i) * CU2_ACTOR_BYTES;
            for (int k = 0; k < 16; ++k)
                PutF(e + 4 * k, RyMtxIdentity[k]);
            PutF(e + 48, float(i + 1)); // x of the initial position
            Put32(e + 64, Rel(Str(actors[i].first)));
            bytes[e + 88] = actors[i].second;
        }
        Put32(table, Rel(entries));
        Put16(table + 4, uint16_t(actors.size()));
        Put32(CU2_ACTOR_TABLE, Rel(table));
        actorEntries = entries;
    }
    // One key of an actor's tracks.
    struct ActorKey {
        float frame, x, y, z, heading;
        uint8_t show, action;
        float startFrame, blendTime, speed, opacity;
        uint32_t meshMask;
    };
    // Gives actor i (after Actors) a track block; count overrides the stored key count.
    uint32_t ActorTracks(uint32_t i, const std::vector<ActorKey>& keys, int64_t count = -1)
    {
        const uint32_t block = Add(8 + keys.size() * 44);
        Put32(block, count < 0 ? uint32_t(keys.size()) : uint32_t(count));
        for (size_t k = 0; k < keys.size(); ++k) {
            const uint32_t at = block + 8 + uint32_t(k) * 44;
            const ActorKey& key = keys[k];
            const float f[] = {key.frame, key.x, key.y, key.z, key.heading};
            for (uint32_t j = 0; j < 5; ++j)
                PutF(at + 4 * j, f[j]);
            bytes[at + 20] = key.show;
            bytes[at + 21] = key.action;
            PutF(at + 24, key.startFrame);
            PutF(at + 28, key.blendTime);
            PutF(at + 32, key.speed);
            PutF(at + 36, key.opacity);
            Put32(at + 40, key.meshMask);
        }
        Put32(actorEntries + i * CU2_ACTOR_BYTES + 68, Rel(block));
        return block;
    }
    void Cameras(const std::vector<std::string>& names)
    {
        const uint32_t table = Add(8);
        const uint32_t entries = Add(names.size() * CU2_CAMERA_BYTES);
        for (size_t i = 0; i < names.size(); ++i)
            Put32(entries + uint32_t(i) * CU2_CAMERA_BYTES + 64, Rel(Str(names[i])));
        Put32(table, Rel(entries));
        Put16(table + 4, uint16_t(names.size()));
        Put32(CU2_CAMERA_TABLE, Rel(table));
    }
    // Events by type index; types as {flags, handler}.
    void Events(const std::vector<uint8_t>& typeOf, const std::vector<std::pair<uint8_t, uint16_t>>& types,
                uint8_t recordFlags = 0)
    {
        const uint32_t table = Add(12);
        const uint32_t entries = Add(typeOf.size() * CU2_EVENT_BYTES);
        const uint32_t typeTable = Add(types.size() * CU2_EVENT_TYPE_BYTES);
        for (size_t i = 0; i < typeOf.size(); ++i) {
            bytes[entries + i * CU2_EVENT_BYTES + 89] = typeOf[i];
            bytes[entries + i * CU2_EVENT_BYTES + 88] = recordFlags;
        }
        for (size_t i = 0; i < types.size(); ++i) {
            bytes[typeTable + i * CU2_EVENT_TYPE_BYTES + 4] = types[i].first;
            Put16(typeTable + uint32_t(i) * CU2_EVENT_TYPE_BYTES + 6, types[i].second);
        }
        Put32(table, Rel(entries));
        Put32(table + 4, Rel(typeTable));
        bytes[table + 8] = uint8_t(typeOf.size());
        Put32(CU2_EVENT_TABLE, Rel(table));
    }
    void Sound(uint8_t count, uint32_t ninth)
    {
        const uint32_t t = Add(CU2_SOUND_BYTES);
        bytes[t + 4] = count;
        Put32(t + 32, ninth);
        Put32(CU2_SOUND_TABLE, Rel(t));
    }
    void Light(std::vector<float> thresholds, std::vector<uint8_t> values)
    {
        const uint32_t table = Add(4 + CU2_LIGHT_BYTES);
        const uint32_t curve = Add(4 + thresholds.size() * 5);
        Put16(curve, uint16_t(thresholds.size()));
        for (size_t i = 0; i < thresholds.size(); ++i) {
            PutF(curve + 4 + uint32_t(i) * 4, thresholds[i]);
            bytes[curve + 4 + thresholds.size() * 4 + i] = values[i];
        }
        Put32(table, 1);
        Put32(table + 4 + 8, Rel(curve));
        Put32(CU2_LIGHT_TABLE, Rel(table));
    }
    // The path set, named by the version-dependent word.
    void Paths(const std::vector<uint32_t>& keys)
    {
        const uint32_t table = Add(8);
        const uint32_t entries = Add(keys.size() * CU2_PATH_POINT_BYTES);
        for (size_t i = 0; i < keys.size(); ++i)
            Put32(entries + uint32_t(i) * CU2_PATH_POINT_BYTES, keys[i]);
        Put32(table, Rel(entries));
        Put16(table + 4, uint16_t(keys.size()));
        Put32(CU2_VERSION_WORD, Rel(table));
    }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<uint8_t> bytes;
    uint32_t base = 0;
    uint32_t actorEntries = 0;
};

} // namespace cu2test
