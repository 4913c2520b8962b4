// The next-part job: at most one in flight, its completion frees the next.
#include "game/cutscenes/CutsceneStreaming.h"

#include "gameapi/cutscene/CutsceneBlock.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

int gPosts = 0;
RyBgProcMessage gMessage;
void (*gJob)(RyBgProcMessage*) = nullptr;
void (*gDone)(RyBgProcMessage*) = nullptr;

TEST(CutsceneStreamingTest, OneJobAtATimeWhileTheStreamWaits)
{
    gPosts = 0;
    auto* savedPost = gCutsceneStreamPost;
    // The queue holds the job until the test runs it, as the worker would.
    gCutsceneStreamPost = [](void (*job)(RyBgProcMessage*), void (*done)(RyBgProcMessage*), const void* p, uint32_t n) {
        ++gPosts;
        gJob = job;
        gDone = done;
        std::memcpy(gMessage.payload, p, n);
        return &gMessage;
    };
    auto stream = std::make_unique<CutsceneStream>();
    stream->partCount = 3; // no data file: the part load finds nothing
    gCutsceneStream = stream.get();
    const uint32_t savedPending = gCutscenePendingLoad;

    gCutscenePendingLoad = 0; // not waiting
    Cutscene_PostStreamJob();
    EXPECT_EQ(gPosts, 0);
    gCutscenePendingLoad = 1;
    Cutscene_PostStreamJob();
    Cutscene_PostStreamJob(); // one in flight: nothing more
    EXPECT_EQ(gPosts, 1);
    EXPECT_EQ(gCutsceneStreamJobBusy.load(), 1);
    gJob(&gMessage);
    gDone(&gMessage);
    EXPECT_EQ(gCutsceneStreamJobBusy.load(), 0);
    Cutscene_PostStreamJob();
    EXPECT_EQ(gPosts, 2);
    gDone(&gMessage);

    // A post that finds no room leaves the word free for the next frame.
    gCutsceneStreamPost = [](void (*)(RyBgProcMessage*), void (*)(RyBgProcMessage*), const void*, uint32_t) {
        return static_cast<RyBgProcMessage*>(nullptr);
    };
    Cutscene_PostStreamJob();
    EXPECT_EQ(gCutsceneStreamJobBusy.load(), 0);

    gCutscenePendingLoad = savedPending;
    gCutsceneStream = nullptr;
    gCutsceneStreamPost = savedPost;
}

} // namespace
