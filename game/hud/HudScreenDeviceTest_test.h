// A HUD-sized frame on the real emulated device: the HUD's text is sized for
// a full screen, so a frame of 640 x 448 keeps its glyphs some pixels high;
// the built-in font as the printer's and the quick-font coordinate mode the
// game's permanent start-up sets. What it changes is given back.
#pragma once

#include "game/app/EngineSteps.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

class HudScreenDeviceTest : public ry::test::DeviceCreateTest {
protected:
    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr int kWidth = 640, kHeight = 448;

    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        SDL_DestroyWindow(ry::test::g_window);
        ry::test::g_window = ry::test::CreateDeviceTestWindow(kWidth, kHeight);
        ASSERT_NE(ry::test::g_window, nullptr);
        RyEngineSettings.windowWidth = kWidth;
        RyEngineSettings.windowHeight = kHeight;
        ryDisplayDevice.modes[1] = {kWidth, kHeight, 60, D3DFMT_X8R8G8B8};
    }
    void TearDown() override
    {
        GUIText_SetOverrideFont(savedFont_);
        ryQFntState.mode = savedMode_;
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    // The device made, the frame rig started on black and the built-in font
    // printing; false when any of them fails.
    bool StartPrinting()
    {
        if (!Create() || !rig_.Start(kBlack))
            return false;
        RyQFnt* font = nullptr;
        {
            RyGLContextSection section;
            font = RyBuiltInFontLoad();
        }
        if (!font)
            return false;
        savedFont_ = GUIText_SetOverrideFont(font);
        QuickFont_SetCoordinateMode3();
        return true;
    }

    DeviceFrame rig_;
    RyQFnt* savedFont_ = nullptr;
    int32_t savedMode_ = ryQFntState.mode;
};
