#pragma once

// The view a link traversal warps out of: the current camera at (0, 1, -10)
// with a quarter-turn field of view, facing the links round the origin along
// +z or turned round to -z; no split screen. Both are given back.

#include "ry2api/rycore/RyCameraTestSupport_test.h"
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
        ryFrameState.currentCamera = ry::test::CameraAt(0.0f, 1.0f, -10.0f, 0.75f, 0.1f, !atTheLinks);
    }

private:
    const RYCAMERA keptCamera_ = ryFrameState.currentCamera;
    VirtualSplitScreen* const keptSplit_ = Framework_GetSplitScreen();
};
