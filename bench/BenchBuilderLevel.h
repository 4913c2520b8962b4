#pragma once

// A builder level for benchmarks: one gizmo type's slot in a world of its own
// with one 2 x 2 stud piece, and a grid of 1000 gizmos of that piece placed
// 3 studs apart, 40 to a row.

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"

#include <cstdint>
#include <cstring>

namespace benchbuilder {

struct OneSlotLevel {
    GizmoTypeRecord record{};
    GizmoTypeRegistry registry{1, 0, &record};
    GizmoSysSlot slot{};
    GizmoManager manager;
    GizmoSys sys{};
    WorldInfo world;
    BuilderPiece piece{};
    uint8_t baseMap[4] = {0, 0, 0, 0};
    uint8_t heightMap[4] = {3, 3, 3, 3};

    explicit OneSlotLevel(const char* pieceName)
    {
        gGizmoTypes = &registry;
        slot.record = &record;
        slot.manager = &manager;
        sys.slots = &slot;
        world.gizmoSys = &sys;
        gCurrentWorld = &world;
        piece.mapSizeX = piece.mapSizeZ = 2;
        piece.baseMap = baseMap;
        piece.heightMap = heightMap;
        piece.studSnap = 1;
        std::strcpy(piece.name, pieceName);
        world.builderPieces = &piece;
    }

    // The grid, each gizmo offset by the given studs within its cell and placed.
    template <typename EachPlaced>
    void PlaceGrid(BuilderEditor* builder, float offsetStuds, uint32_t builderClass, EachPlaced eachPlaced)
    {
        const float S = Builder_StudSize();
        for (int i = 0; i < 1000; ++i) {
            auto* g = new GizmoBase();
            std::strcpy(g->name, piece.name);
            g->builderPiece = &piece;
            g->builderClass = builderClass;
            const float p[3] = {(static_cast<float>(i % 40) * 3.0f + offsetStuds) * S, 0.0f,
                                (static_cast<float>(i / 40) * 3.0f + offsetStuds) * S};
            std::memcpy(g->position, p, sizeof p);
            manager.gizmos.Append(g);
            Builder_UpdatePlacement(builder, g, &world);
            eachPlaced(g);
        }
    }
};

} // namespace benchbuilder
