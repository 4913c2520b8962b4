#pragma once

// Start, stop, pause and resume of a scene's animation groups, by position or
// by id (-2: every group). They switch the items' playing flags only.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct RySceneAnimItem {
    uint32_t words[2];
    uint8_t playing; // 1 = playing
    uint8_t spare[3];
};

struct RySceneAnimGroup {
    int16_t id;
    int16_t itemCount;
    RySceneAnimItem* items;
    float time;
};

struct RySceneAnimTable {
    uint16_t version; // acted on from version 4
    uint16_t groupCount;
    RySceneAnimGroup* groups;
};

constexpr int32_t RY_SCENE_ANIM_ALL = -2;

void RySceneAnimStart(RyScene* scene, int32_t id, int32_t index);
void RySceneAnimStop(RyScene* scene, int32_t id, int32_t index);
void RySceneAnimPause(RyScene* scene, int32_t id, int32_t index);
void RySceneAnimUnpause(RyScene* scene, int32_t id, int32_t index);
