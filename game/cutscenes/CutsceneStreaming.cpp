/*
 * Loads a streamed cutscene's next part on the background thread, one job at a time. The frame
 * step posts a job when the stream waits and the busy word is 0; the completion sets the word back
 * to 0.
 */
#include "game/cutscenes/CutsceneStreaming.h"

#include "gameapi/cutscene/CutsceneBlock.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <cstring>

CutsceneStream* gCutsceneStream = nullptr;
std::atomic<int32_t> gCutsceneStreamJobBusy{0};
RyBgProcMessage* (*gCutsceneStreamPost)(void (*)(RyBgProcMessage*), void (*)(RyBgProcMessage*), const void*,
                                        uint32_t) = RyBgProcPost;

namespace {

void LoadJob(RyBgProcMessage* message)
{
    CutsceneStream* stream = nullptr;
    // The payload is the stream pointer itself, not the stream, so the stream must outlive the
    // job.
    std::memcpy(&stream, message->payload, sizeof stream);
    if (stream)
        Cutscene_LoadNextPart(stream);
}

void LoadDone(RyBgProcMessage*) { gCutsceneStreamJobBusy.store(0); }

} // namespace

bool Cutscene_StreamWaiting(const CutsceneStream* s)
{
    return s && gCutscenePendingLoad != 0 && !s->loading && s->partCounter < s->partCount;
}

void Cutscene_PostStreamJob()
{
    CutsceneStream* s = gCutsceneStream;
    if (!Cutscene_StreamWaiting(s) || gCutsceneStreamJobBusy.load() != 0 || !gCutsceneStreamPost)
        return;
    // Set before posting: a completion that ran at once would otherwise have its 0 overwritten,
    // and no further part would be posted.
    gCutsceneStreamJobBusy.store(1);
    if (!gCutsceneStreamPost(LoadJob, LoadDone, &s, sizeof s))
        gCutsceneStreamJobBusy.store(0); // nothing queued: try again next frame
}
