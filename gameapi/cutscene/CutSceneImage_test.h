/*
 * Builds cut-scene images in memory, table by table. The table methods reserve their room with
 * Add, fill it, and finish by writing the table's offset into the file header, so a table that was
 * not added stays zero there. Positions returned by Add count from the start of the image, while
 * offsets stored in the file go through Rel first. ActorTracks patches an entry that Actors wrote,
 * so it has to come after it; the other tables can be added in any order.
 */
#pragma once

// Writes ".cu2" images for tests from the file layout.

#include "gameapi/cutscene/CutSceneImageBytes.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace cu2test {

// Writes a ".cu2" image: header, then tables appended at 4-byte boundaries.
struct Cu2 : CutSceneImageBytes {
    // The version decides what the loader reads: tracks and the path set need a version above 9,
    // and the path word also a low byte of at least 8.
    explicit Cu2(uint32_t version) { U32(CU2_VERSION, version); }

    // Offsets are stored relative to the base (offset `base` in the image).
    uint32_t Rel(uint32_t at) const { return at - base; }

    void Actors(const std::vector<std::pair<std::string, uint8_t>>& actors)
    {
        // Table header: entries offset at 0, 16-bit count at 4.
        const uint32_t table = Add(8);
        const uint32_t entries = Add(actors.size() * CU2_ACTOR_BYTES);
        for (size_t i = 0; i < actors.size(); ++i) {
            const uint32_t e = entries + uint32_t(i) * CU2_ACTOR_BYTES;
            for (int k = 0; k < 16; ++k)
                F32(e + 4 * k, RyMtxIdentity[k]);
            // Byte 48 is matrix element 12, so actor 0 starts at x = 1 and actor 1 at x = 2, which
            // tells them apart by position.
            F32(e + 48, float(i + 1)); // x of the initial position
            // Name grows the image and may move its memory, so entries are kept as offsets and not
            // as pointers.
            U32(e + 64, Rel(Name(actors[i].first)));
            bytes[e + 88] = actors[i].second;
        }
        U32(table, Rel(entries));
        U16(table + 4, uint16_t(actors.size()));
        U32(CU2_ACTOR_TABLE, Rel(table));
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
        // Eight bytes of block header, then 44 per key; three keys take 140 bytes.
        const uint32_t block = Add(8 + keys.size() * 44);
        // An override changes only the stored number, not the room reserved, so the count can
        // disagree with the keys present. An override of 0 is stored as 0.
        U32(block, count < 0 ? uint32_t(keys.size()) : uint32_t(count));
        for (size_t k = 0; k < keys.size(); ++k) {
            const uint32_t at = block + 8 + uint32_t(k) * 44;
            const ActorKey& key = keys[k];
            const float f[] = {key.frame, key.x, key.y, key.z, key.heading};
            for (uint32_t j = 0; j < 5; ++j)
                F32(at + 4 * j, f[j]);
            bytes[at + 20] = key.show;
            bytes[at + 21] = key.action;
            F32(at + 24, key.startFrame);
            F32(at + 28, key.blendTime);
            F32(at + 32, key.speed);
            F32(at + 36, key.opacity);
            U32(at + 40, key.meshMask);
        }
        U32(actorEntries + i * CU2_ACTOR_BYTES + 68, Rel(block));
        return block;
    }
    void Cameras(const std::vector<std::string>& names)
    {
        const uint32_t table = Add(8);
        const uint32_t entries = Add(names.size() * CU2_CAMERA_BYTES);
        for (size_t i = 0; i < names.size(); ++i)
            U32(entries + uint32_t(i) * CU2_CAMERA_BYTES + 64, Rel(Name(names[i])));
        U32(table, Rel(entries));
        U16(table + 4, uint16_t(names.size()));
        U32(CU2_CAMERA_TABLE, Rel(table));
    }
    // Events by type index; types as {flags, handler}.
    void Events(const std::vector<uint8_t>& typeOf, const std::vector<std::pair<uint8_t, uint16_t>>& types,
                uint8_t recordFlags = 0)
    {
        // Table header: entries offset at 0, type table offset at 4, count byte at 8.
        const uint32_t table = Add(12);
        const uint32_t entries = Add(typeOf.size() * CU2_EVENT_BYTES);
        const uint32_t typeTable = Add(types.size() * CU2_EVENT_TYPE_BYTES);
        for (size_t i = 0; i < typeOf.size(); ++i) {
            bytes[entries + i * CU2_EVENT_BYTES + 89] = typeOf[i];
            bytes[entries + i * CU2_EVENT_BYTES + 88] = recordFlags;
        }
        for (size_t i = 0; i < types.size(); ++i) {
            bytes[typeTable + i * CU2_EVENT_TYPE_BYTES + 4] = types[i].first;
            U16(typeTable + uint32_t(i) * CU2_EVENT_TYPE_BYTES + 6, types[i].second);
        }
        U32(table, Rel(entries));
        U32(table + 4, Rel(typeTable));
        bytes[table + 8] = uint8_t(typeOf.size());
        U32(CU2_EVENT_TABLE, Rel(table));
    }
    void Sound(uint8_t count, uint32_t ninth)
    {
        const uint32_t t = Add(CU2_SOUND_BYTES);
        bytes[t + 4] = count;
        // Byte 32 is the ninth word; the loader lists animation events only when it is nonzero.
        U32(t + 32, ninth);
        U32(CU2_SOUND_TABLE, Rel(t));
    }
    void Light(std::vector<float> thresholds, std::vector<uint8_t> values)
    {
        const uint32_t table = Add(4 + CU2_LIGHT_BYTES);
        // A curve is a 16-bit count, thresholds from byte 4, then one value byte per threshold.
        // Three steps put thresholds at 4 to 15 and values at 16 to 18.
        const uint32_t curve = Add(4 + thresholds.size() * 5);
        U16(curve, uint16_t(thresholds.size()));
        for (size_t i = 0; i < thresholds.size(); ++i) {
            F32(curve + 4 + uint32_t(i) * 4, thresholds[i]);
            bytes[curve + 4 + thresholds.size() * 4 + i] = values[i];
        }
        U32(table, 1);
        U32(table + 4 + 8, Rel(curve));
        U32(CU2_LIGHT_TABLE, Rel(table));
    }
    // The path set, named by the version-dependent word.
    void Paths(const std::vector<uint32_t>& keys)
    {
        const uint32_t table = Add(8);
        const uint32_t entries = Add(keys.size() * CU2_PATH_POINT_BYTES);
        for (size_t i = 0; i < keys.size(); ++i)
            U32(entries + uint32_t(i) * CU2_PATH_POINT_BYTES, keys[i]);
        U32(table, Rel(entries));
        U16(table + 4, uint16_t(keys.size()));
        U32(CU2_VERSION_WORD, Rel(table));
    }
    // Set this before adding tables, since Rel applies it as each offset is written.
    uint32_t base = 0;
    // Counted from the image start, not from base, and replaced by each call to Actors.
    uint32_t actorEntries = 0;
};

} // namespace cu2test
