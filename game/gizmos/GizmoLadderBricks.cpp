/*
 * Lays out the separate pieces of a ladder for a build-it pile: which special each one uses, where
 * it starts and where it ends. One pass computes the finished stack and the scattered starts, and
 * a second replaces the starts when the pieces are to rise from the ground. The array passed in is
 * taken over, and either reused or deleted, so the caller must go on with the returned pointer.
 */
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

namespace {
constexpr int32_t kBase = 0, kTop = 1, kRung = 2;

GizmoLadderManager* LadderManager(WorldInfo* level)
{
    GizmoSys* sys = level && GizmoLadder_TypeId >= 0 ? GizmoWorld_GizmoSys(level) : nullptr;
    return sys ? dynamic_cast<GizmoLadderManager*>(GizmoSys_GetManager(sys, GizmoLadder_TypeId)) : nullptr;
}

int32_t IndexIn(GizmoManager* manager, GizmoBase* gizmo)
{
    int32_t i = 0;
    for (GizmoBase* g = manager->gizmos.First(); g && g != gizmo; g = CSListHeader<GizmoBase>::Next(g))
        ++i;
    return i;
}
} // namespace

GizBuildItArray* GizmoLadder::BuildPieces(WorldInfo* level, GizBuildItArray* array, int32_t mode)
{
    GizmoLadderManager* m = LadderManager(level);
    // The type is found again by name when it is missing or its name differs.
    if (m && m->pieces && (!type || RyStrICmp(type->name, typeName) != 0))
        type = GizmoLadder_FindType(typeName);
    const int32_t h = height;
    // Height 10 gives 6 pieces: the base, four rungs at 3 to 6 steps and the top at 7. Heights of
    // 6 or less give just base and top; a missing manager, piece table or type gives none.
    const int32_t count = m && m->pieces && type ? (h > 6 ? h - 4 : 2) : 0;
    if (array && static_cast<int32_t>(array->entries.size()) != count) {
        delete array;
        array = nullptr;
    }
    if (count == 0) {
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
    KuboSpecial* const* specials = m->pieces[type->index];

    // Seeding with the ladder's place in the list makes its scatter repeatable, and the old seed
    // goes back afterwards so that other users of the generator are not disturbed. The three draws
    // per piece must keep their order, or the pile changes.
    const uint32_t savedSeed = Game_GetRandomSeed();
    Game_SetRandomSeed(static_cast<uint16_t>(IndexIn(m, this)));
    float base[16];
    RyMtxSetRotationY(base, angleY);
    base[12] = position[0];
    base[13] = position[1];
    base[14] = position[2];
    float front[3];
    const float ahead[3] = {0.0f, 0.0f, -0.4f};
    RyVecRotateY(front, ahead, angleY);
    // The pieces fan out round the pile over a full turn of 65536: six pieces stand 10922 apart.
    const int32_t stepAngle = 65536 / count;
    float offset = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        GizBuildItItem& item = array->entries[static_cast<size_t>(i)];
        // A reused array still holds the last layout, so each item is reset first.
        item = GizBuildItItem{};
        const int32_t row = i == 0 ? kBase : i == count - 1 ? kTop : kRung;
        item.object = specials[row];
        std::memcpy(item.endMatrix, base, sizeof base);
        item.endMatrix[13] += offset;
        offset += i == 0 ? 3.0f * kLadderStep : kLadderStep;
        const float u1 = static_cast<float>(Game_Random()) / 65535.0f;
        const float u2 = static_cast<float>(Game_Random()) / 65535.0f;
        const float d[3] = {0.0f, 0.0f, u1 * 0.1f + (1.0f - u2) * 0.5f};
        float scatter[3];
        RyVecRotateY(scatter, d, stepAngle * i);
        float* s = item.startMatrix;
        RyMtxSetRotationY(s, 0);
        s[12] = position[0] + front[0] + scatter[0];
        s[13] = position[1] + front[1] + scatter[1] - (i == 0 ? 0.0f : 0.04f);
        s[14] = position[2] + front[2] + scatter[2];
        RyMtxPreRotateY(s, static_cast<int32_t>(Game_Random()));
        RyMtxPreRotateX(s, 0x4000);
    }
    Game_SetRandomSeed(savedSeed);

    if (mode == 1) {
        float top = -1e30f, bottom = 1e30f;
        for (const GizBuildItItem& item : array->entries) {
            if (!item.object)
                continue;
            const float r = item.object && item.object->object ? item.object->object->GetRadius() : 0.0f;
            top = item.endMatrix[13] + r > top ? item.endMatrix[13] + r : top;
            bottom = item.endMatrix[13] < bottom ? item.endMatrix[13] : bottom;
        }
        // The stack sinks by its whole extent. At height 10, standing at 1.0 with pieces of radius
        // 0.1, the top ends at 1.533 + 0.1, so the pieces start 0.633 lower. If no item has an
        // object, the rise is 0.
        const float rise = top > bottom ? top - bottom : 0.0f;
        for (GizBuildItItem& item : array->entries) {
            std::memcpy(item.startMatrix, item.endMatrix, sizeof item.startMatrix);
            item.startMatrix[13] -= rise;
        }
    }
    for (GizBuildItItem& item : array->entries)
        std::memcpy(item.currentMatrix, item.startMatrix, sizeof item.currentMatrix);
    return array;
}
