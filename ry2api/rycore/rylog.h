#pragma once

// The engine log (its on-screen panel and optional "Log.txt") and the audio
// log with its switch file "audio\audiolog.cfg".

#include <cstdint>

struct RyLogVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

constexpr int RY_LOG_PANEL_VERTICES = 54;

struct RyLog {
    uint8_t enabled;
    uint8_t second = 1;
    uint32_t words[3];
    int32_t metrics[4] = {-1, -1, -1, 12}; // the last is the font size
    char fontName[128];
    uint32_t colours[5];
    int32_t* metricsPtr;
    float panel[4]; // left, top, right, bottom
    RyLogVertex vertices[RY_LOG_PANEL_VERTICES];
    uint32_t file;       // engine file handle, 0 when none
    uint8_t writeToFile; // nothing in the program turns it on
};

extern RyLog RyEngineLog;

void RyLogInit(RyLog* log);
RyLog* RyLogBuildPanel(RyLog* log);

struct RyAudioLogSwitches {
    uint8_t gamePlay, oneShot, looping, volumeAdjust, onlyLog, loading, outOfMem, missingSfx, cleanup,
        unknownSample, buffers, ryMusic;
    char* onlyPlay; // null when the key has no word
};

extern uint32_t RyAudioLogFile;
extern RyAudioLogSwitches RyAudioLogConfig;

// Opens the audio log (when a name is given) and reads "audio\audiolog.cfg".
void RyAudioLogInit(uint32_t* handle, const char* name);
