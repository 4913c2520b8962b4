#pragma once

// The background load of a long cutscene's next part: at most one job in
// flight, posted once a frame while the streamed animation waits for it.

#include <atomic>
#include <cstdint>

struct CutsceneStream;
struct RyBgProcMessage;

// The streamed animation being played (null: none) and the job's busy word,
// written by the background thread.
extern CutsceneStream* gCutsceneStream;
extern std::atomic<int32_t> gCutsceneStreamJobBusy;
// Posting to the background-process thread (tests point it at their own).
extern RyBgProcMessage* (*gCutsceneStreamPost)(void (*job)(RyBgProcMessage*), void (*completion)(RyBgProcMessage*),
                                               const void* payload, uint32_t size);

// Whether the stream waits for its next part.
bool Cutscene_StreamWaiting(const CutsceneStream* stream);
void Cutscene_PostStreamJob();
