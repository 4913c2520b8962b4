/*
 * Lays out the loose pieces of an obstacle, one entry per object of its animation set. The
 * finished pose is read first, because both start layouts are derived from it: one lowers the
 * pieces straight down, the other scatters and turns them around their finished places. The array
 * passed in is reused when its size fits and otherwise deleted, so the caller must go on with the
 * returned pointer, which is null when there are no objects or no memory.
 */
#include "game/gizmos/GizmoObstacle.h"

#include "game/gizmos/GizmoBuildIt.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

GizBuildItArray* GizmoObstacle::BuildPieces(WorldInfo*, GizBuildItArray* array, int32_t arrange)
{
    const int32_t count = animSetPtr ? GizmoObstacle_ObjectCount(animSetPtr) : 0;
    // An array of the wrong size is deleted here, so the pointer the caller passed in is dead
    // afterwards.
    if (array && static_cast<int32_t>(array->entries.size()) != count) {
        delete array;
        array = nullptr;
    }
    if (count <= 0) {
        delete array;
        return nullptr;
    }
    if (!array) {
        array = new (std::nothrow) GizBuildItArray();
        if (!array)
            return nullptr;
        array->entries.resize(static_cast<size_t>(count));
    }
    array->owner = this;
    std::vector<float> radii(static_cast<size_t>(count), 0.0f);
    for (int32_t i = 0; i < count; ++i) {
        GizBuildItItem& item = array->entries[static_cast<size_t>(i)];
        item = GizBuildItItem{};
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The result of the next call is ignored: an object without a special writes nothing, so
        // its piece keeps this identity pose and a radius of 0.
        std::memcpy(item.endMatrix, kIdentity, sizeof kIdentity);
        GizmoObstacle_BrickObject(animSetPtr, i, &item.object, item.endMatrix, &radii[static_cast<size_t>(i)]);
    }
    if (arrange == 1) {
        float lowest = 1e30f, highest = -1e30f;
        for (const GizBuildItItem& item : array->entries) {
            lowest = std::min(lowest, item.endMatrix[13]);
            highest = std::max(highest, item.endMatrix[13]);
        }
        for (int32_t i = 0; i < count; ++i) {
            GizBuildItItem& item = array->entries[static_cast<size_t>(i)];
            std::memcpy(item.startMatrix, item.endMatrix, sizeof item.startMatrix);
            // Each piece sinks by the height span plus its own radius. With end heights 2 and 5
            // and radius 1 the drop is 4, so the upper piece goes to 1 and its top just reaches
            // the lowest end height, 2.
            item.startMatrix[13] -= highest + radii[static_cast<size_t>(i)] - lowest;
        }
    } else {
        const int32_t first = static_cast<int32_t>(Game_Random());
        for (int32_t i = 0; i < count; ++i) {
            GizBuildItItem& item = array->entries[static_cast<size_t>(i)];
            const float u1 = static_cast<float>(Game_Random()) / 65535.0f;
            const float u2 = static_cast<float>(Game_Random()) / 65535.0f;
            const float distance = 0.1f * u1 + 0.5f * (1.0f - u2);
            // 65536 units make a full turn, so four pieces lie 16384 units, a quarter turn, apart;
            // the mask wraps the sum after the random offset and the obstacle's own angle are
            // added.
            const int32_t angle = (first + i * 65536 / count + angleY) & 0xFFFF;
            std::memcpy(item.startMatrix, item.endMatrix, sizeof item.startMatrix);
            item.startMatrix[12] += RySinAngle(angle) * distance;
            item.startMatrix[14] += RyCosAngle(angle) * distance;
            RyMtxPreRotateY(item.startMatrix, static_cast<int32_t>(Game_Random()));
        }
    }
    for (GizBuildItItem& item : array->entries)
        std::memcpy(item.currentMatrix, item.startMatrix, sizeof item.currentMatrix);
    return array;
}
