#pragma once

// The view a link traversal warps out of: the current camera at (0, 1, -10)
// with a quarter-turn field of view, facing the links round the origin along
// +z or turned round to -z; no split screen. Both are given back.

#include "gameapi/framework/FrameworkGameHooks.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rycamera.h"

class LinkView {
public:
    LinkView()
    {
        Framework_SetSplitScreen(nullptr);
        Look(true);
    }
    ~LinkView()
    {
        ryFrameState.currentCamera = keptCamera_;
        Framework_SetSplitScreen(keptSplit_);
    }
    LinkView(const LinkView&) = delete;
    LinkView& operator=(const LinkView&) = delete;

    void Look(bool atTheLinks)
    {
        RYCAMERA camera{};
        for (int i = 0; i < 16; ++i)
            camera.world[i] = i % 5 == 0 ? 1.0f : 0.0f;
        if (!atTheLinks)
            camera.world[0] = camera.world[10] = -1.0f;
        camera.world[13] = 1.0f;
        camera.world[14] = -10.0f;
        camera.fov = 3.14159265f / 2.0f;
        camera.aspect = 0.75f;
        camera.nearDist = 0.1f;
        camera.farDist = 100.0f;
        RyCameraUpdate(&camera, 0);
        ryFrameState.currentCamera = camera;
    }

private:
    const RYCAMERA keptCamera_ = ryFrameState.currentCamera;
    VirtualSplitScreen* const keptSplit_ = Framework_GetSplitScreen();
};
