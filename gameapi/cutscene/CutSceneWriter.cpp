/*
 * Builds a complete cutscene image in one growing byte buffer and returns it as a string.
 * CutScene_WriteFile first checks the list sizes, then appends actors, cameras and lights in that
 * order and fills in the total size last. Blocks are linked by offsets from the image's start
 * rather than by pointers, so an offset already stored stays right while later Add calls extend
 * the image. A table's offset goes into the header only when its list has entries.
 */
#include "gameapi/cutscene/CutSceneWriter.h"

#include "gameapi/cutscene/CutSceneImageBytes.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneObjSample.h"

#include <cstring>

namespace {

using Image = CutSceneImageBytes;

// Actor, camera and curve counts are cast to 16 bits below, where 65536 would wrap to 0. Track key
// counts are stored in 32 bits but are held to the same limit.
constexpr size_t kMaxCount = 65535;

uint32_t ActorTracks(Image& im, const std::vector<CutSceneActorKey>& keys)
{
    // Count and keys share one block, so the caller has a single offset to store in the actor
    // record.
    const uint32_t block = im.Add(kActorTrackHeader + keys.size() * kActorTrackKeyBytes);
    im.U32(block, uint32_t(keys.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
        const CutSceneActorKey& key = keys[k];
        const uint32_t at = block + kActorTrackHeader + uint32_t(k) * kActorTrackKeyBytes;
        im.F32(at, key.frame);
        for (int c = 0; c < 3; ++c)
            im.F32(at + 4 + 4 * c, key.position[c]);
        im.F32(at + 16, key.heading);
        im.U8(at + 20, key.show);
        im.U8(at + 21, key.action);
        // The two byte fields end at 21; the next float starts at 24 to stay on a multiple of
        // four.
        im.F32(at + 24, key.startFrame);
        im.F32(at + 28, key.blendTime);
        im.F32(at + 32, key.speed);
        im.F32(at + 36, key.opacity);
        im.U32(at + 40, key.meshMask);
    }
    return block;
}

uint32_t CameraTracks(Image& im, const std::vector<CutSceneCameraKey>& keys)
{
    const uint32_t block = im.Add(kActorTrackHeader + keys.size() * kCameraTrackKeyBytes);
    im.U32(block, uint32_t(keys.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
        const CutSceneCameraKey& key = keys[k];
        const uint32_t at = block + kActorTrackHeader + uint32_t(k) * kCameraTrackKeyBytes;
        im.F32(at, key.frame);
        for (int c = 0; c < 3; ++c) {
            im.F32(at + 4 + 4 * c, key.eye[c]);
            // Eye fills bytes 4 to 15 and target 16 to 27; for c = 2 the two writes go to 12 and
            // 24.
            im.F32(at + 16 + 4 * c, key.target[c]);
        }
        im.F32(at + 28, key.focalLength);
    }
    return block;
}

} // namespace

std::string CutScene_WriteFile(const CutSceneFileDesc& desc)
{
    if (desc.actors.size() > kMaxCount || desc.cameras.size() > kMaxCount)
        return {};
    for (const CutSceneActorDesc& a : desc.actors)
        if (a.keys.size() > kMaxCount)
            return {};
    for (const CutSceneCameraDesc& c : desc.cameras)
        if (c.keys.size() > kMaxCount)
            return {};
    // A curve stores one count for both of its lists, so lists of unequal length have no valid
    // form.
    for (const CutSceneLightDesc& l : desc.lights)
        if (l.thresholds.size() != l.values.size() || l.thresholds.size() > kMaxCount)
            return {};
    Image im;
    im.U32(CU2_VERSION, desc.version);
    // The relocation base is the image's first byte: both stored bases are 0.
    if (!desc.actors.empty()) {
        const uint32_t table = im.Add(8);
        // The records are reserved together before any name or track is added, because record i
        // must lie at entries + i * CU2_ACTOR_BYTES.
        const uint32_t entries = im.Add(desc.actors.size() * CU2_ACTOR_BYTES);
        for (size_t i = 0; i < desc.actors.size(); ++i) {
            const CutSceneActorDesc& a = desc.actors[i];
            const uint32_t e = entries + uint32_t(i) * CU2_ACTOR_BYTES;
            for (int k = 0; k < 16; ++k)
                im.F32(e + 4 * k, a.matrix[k]);
            im.U32(e + 64, im.Name(a.name));
            if (!a.keys.empty())
                im.U32(e + kActorTrackField, ActorTracks(im, a.keys));
            im.U8(e + 88, a.flags);
        }
        im.U32(table, entries);
        im.U16(table + 4, uint16_t(desc.actors.size()));
        im.U32(CU2_ACTOR_TABLE, table);
    }
    if (!desc.cameras.empty()) {
        const uint32_t table = im.Add(8);
        const uint32_t entries = im.Add(desc.cameras.size() * CU2_CAMERA_BYTES);
        for (size_t i = 0; i < desc.cameras.size(); ++i) {
            const CutSceneCameraDesc& c = desc.cameras[i];
            const uint32_t e = entries + uint32_t(i) * CU2_CAMERA_BYTES;
            im.U32(e + 64, im.Name(c.name));
            if (!c.keys.empty())
                im.U32(e + kCameraTrackField, CameraTracks(im, c.keys));
        }
        im.U32(table, entries);
        im.U16(table + 4, uint16_t(desc.cameras.size()));
        im.U32(CU2_CAMERA_TABLE, table);
    }
    if (!desc.lights.empty()) {
        // Unlike the actor and camera tables, the count comes first and the records follow it in
        // the same block.
        const uint32_t table = im.Add(4 + desc.lights.size() * CU2_LIGHT_BYTES);
        im.U32(table, uint32_t(desc.lights.size()));
        for (size_t i = 0; i < desc.lights.size(); ++i) {
            const CutSceneLightDesc& l = desc.lights[i];
            // Four bytes for the count, then all thresholds as floats, then all values as bytes.
            // Two thresholds take 14 bytes: floats at 4 and 8, values at 12 and 13.
            const uint32_t curve = im.Add(4 + l.thresholds.size() * 5);
            im.U16(curve, uint16_t(l.thresholds.size()));
            for (size_t k = 0; k < l.thresholds.size(); ++k) {
                im.F32(curve + 4 + uint32_t(k) * 4, l.thresholds[k]);
                im.U8(curve + 4 + uint32_t(l.thresholds.size() * 4 + k), l.values[k]);
            }
            im.U32(table + 4 + uint32_t(i) * CU2_LIGHT_BYTES + 8, curve);
        }
        im.U32(CU2_LIGHT_TABLE, table);
    }
    // Read after the last Add, so that the size covers the names, tracks and curves too.
    im.U32(CU2_FILE_SIZE, uint32_t(im.bytes.size()));
    return im.Text();
}
