#pragma once

// The per-view camera of the split-screen world: once a frame, before the
// world update, a view that shows one player's character gets a camera of
// its own, placed behind that character or taken from the player's split
// view, and made current.

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

class VirtualSplitScreenCharacter;
struct VirtualSplitScreen;

struct WorldViewRecord;
using WorldViewCameraFn = void (*)(WorldViewRecord* world, VirtualSplitScreenCharacter* const* adaptors,
                                   const float* matrix);

// The world's fields the per-view camera reads, in the world's order.
struct WorldViewRecord {
    int32_t viewCount = 0;  // camera views the world keeps
    int32_t viewNumber = 0;
    WorldViewCameraFn customCamera = nullptr; // replaces World_SelectViewCamera
    uint32_t viewMode = 0;  // 0, 1 or 2 may give a view camera
};

// Non-zero words that keep every view on the main camera: the scene
// table's and the game's.
extern uint32_t gSceneTableViewCameraWord;
extern uint32_t gViewCameraBlockWord;

// The camera the world's views last took (persistent between frames).
extern RYCAMERA gWorldViewCamera;

// Whether the view gets its own camera (mode 1 always, mode 2 with views,
// mode 0 with more than one), then the world's own choice or the default.
void World_SetViewCamera(WorldViewRecord* world, VirtualSplitScreenCharacter* const* adaptors, const float* matrix);
// The default choice: the current view's player, its split camera in split
// mode 2, else the matrix given or one 2.5 behind the character's focus
// point; made current with RyCameraSet.
void World_SelectViewCamera(WorldViewRecord* world, VirtualSplitScreenCharacter* const* adaptors, const float* matrix);
