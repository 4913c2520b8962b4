#pragma once

// A bound scene whose block has one level entry and no instance to draw.

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenegeometry.h"

#include <cstdint>

struct BoundScene {
    RyGScene scene{};
    RySceneRecord record;
    RySceneGeometry block{};
    RySceneLevel level{};
    float threshold = 0.0f;
    float box[1][8] = {};
    uint8_t flags = 0;
    BoundScene()
    {
        RySceneRecordInit(&record);
        block.levels = &level;
        block.levelCount = 1;
        block.thresholds = &threshold;
        block.boxes = box;
        block.instanceFlags = &flags;
        block.scene = &record;
        record.geometry = &block;
        RySceneRecordBind(&scene, &record);
    }
    ~BoundScene() { RySceneRecordBind(&scene, nullptr); }
};
