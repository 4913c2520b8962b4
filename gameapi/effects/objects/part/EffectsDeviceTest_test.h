#pragma once

// Effects drawn on the real emulated device: the device, a frame rig and a
// camera looking along +z from behind the origin, with view 0, the current
// camera and the render state's lighting given back afterwards (a light-set
// pop writes the render state), and the device's vertex declarations
// forgotten with it.

#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

class EffectsDeviceTest : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        savedCamera_ = ryFrameState.currentCamera;
        savedState_ = ryRenderState;
        savedLights_ = ryLightSetCopy;
    }
    void TearDown() override
    {
        rig_.Stop();
        // The vertex declarations belong to this test's device.
        RyVertexFormatCacheReset();
        ryFrameState.currentCamera = savedCamera_;
        ryRenderState = savedState_;
        ryLightSetCopy = savedLights_;
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        DeviceCreateTest::TearDown();
    }
    // A 90-degree camera the distance behind the origin, looking along +z.
    static RYCAMERA CameraBehind(float distance)
    {
        RYCAMERA camera{};
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -distance, 1};
        std::memcpy(camera.world, eye, sizeof eye);
        camera.fov = 1.5707964f;
        camera.aspect = 1.0f;
        camera.nearDist = 0.05f;
        camera.farDist = 200.0f;
        return camera;
    }
    // One frame of view 0 from the camera; the presented picture is kept.
    void DrawFrame(RYCAMERA& camera, const std::function<void()>& draw)
    {
        ASSERT_TRUE(rig_.Frame(
            [&] {
                RYVIEW& view = ryViewTable[0];
                view.updated = 0;
                view.lightCount = 0;
                view.passKind = 0;
                ryCurrentView = 0;
                RyCameraSet(&ryFrameState, &camera, 0);
                RyGLContextSection section;
                draw();
            },
            true));
        ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);
    }
    DeviceFrame rig_;
    RYCAMERA savedCamera_;
    RyRenderState savedState_;
    RyLightSetCopy savedLights_;
};
