#include "ry2api/ry3d/ryrenderstartup.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderTarget, SizeFollowsTheScreenWhenTheConfiguredOneDoesNotFit)
{
    struct Case {
        uint32_t cw, ch;
        int32_t sw, sh;
        uint32_t w, h;
    } cases[] = {
        {1024, 512, 800, 600, 512, 512},
        {1024, 512, 1280, 720, 1024, 512},
        {1024, 512, 1024, 512, 1024, 512},
        {1024, 512, 1920, 480, 1024, 256},
        {1024, 512, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        RyRenderTargetSize(c.cw, c.ch, c.sw, c.sh, &w, &h);
        EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh;
        EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh;
    }
    EXPECT_EQ(ryRenderTarget.configuredWidth, 1024u);
    EXPECT_EQ(ryRenderTarget.configuredHeight, 512u);
}

} // namespace
