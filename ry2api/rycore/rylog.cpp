/*
 * Prepares two logs. RyLogInit fills a log's settings, builds the panel's vertices from them and
 * opens "Log.txt" if writeToFile was set before the call. RyAudioLogInit opens the named file,
 * then runs a switch file through a command table whose handlers store into the shared
 * RyAudioLogConfig. Both leave an opened handle with the caller, or 0 when opening fails.
 */
#include "ry2api/rycore/rylog.h"

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

RyLog RyEngineLog;
uint32_t RyAudioLogFile;
RyAudioLogSwitches RyAudioLogConfig;

namespace {

// Opens a file for writing and writes its first text; the handle, or 0.
uint32_t OpenWithBanner(const char* path, const char* banner, uint32_t length)
{
    RyFile* file = RyFileOpenObj(path, 1);
    if (!file || !file->m_handle)
        return 0;
    file->Write(banner, length);
    return file->m_handle;
}

void AddRect(RyLog* log, int& at, float l, float t, float r, float b, uint32_t colour)
{
    // Two triangles that share the edge from top right to bottom left.
    const float corners[6][2] = {{l, t}, {r, t}, {l, b}, {r, t}, {r, b}, {l, b}};
    for (const auto& c : corners)
        log->vertices[at++] = {c[0], c[1], 0.5f, 1.0f, colour};
}

// onlyPlay points here, so the text outlives the parser; a later word overwrites it.
char g_onlyPlay[256];

template <uint8_t RyAudioLogSwitches::*Field>
void SetSwitch(RyParser* p)
{
    // The cast keeps the low 8 bits: 0x10 stores 16, 256 stores 0.
    RyAudioLogConfig.*Field = (uint8_t)RyParGetInt(p);
}

void SetOnlyPlay(RyParser* p)
{
    if (RyParNextWord(p) > 0) {
        RyParWordText(p, g_onlyPlay, sizeof g_onlyPlay);
        RyAudioLogConfig.onlyPlay = g_onlyPlay;
    } else {
        RyAudioLogConfig.onlyPlay = nullptr;
    }
}

const RyParCommand kAudioLogCommands[] = {
    {"GamePlay", SetSwitch<&RyAudioLogSwitches::gamePlay>},
    {"OneShot", SetSwitch<&RyAudioLogSwitches::oneShot>},
    {"Looping", SetSwitch<&RyAudioLogSwitches::looping>},
    {"VolumeAdjust", SetSwitch<&RyAudioLogSwitches::volumeAdjust>},
    {"OnlyLog", SetSwitch<&RyAudioLogSwitches::onlyLog>},
    {"Loading", SetSwitch<&RyAudioLogSwitches::loading>},
    {"OutOfMem", SetSwitch<&RyAudioLogSwitches::outOfMem>},
    {"MissingSFX", SetSwitch<&RyAudioLogSwitches::missingSfx>},
    {"Cleanup", SetSwitch<&RyAudioLogSwitches::cleanup>},
    {"UnknownSample", SetSwitch<&RyAudioLogSwitches::unknownSample>},
    {"Buffers", SetSwitch<&RyAudioLogSwitches::buffers>},
    {"RyMusic", SetSwitch<&RyAudioLogSwitches::ryMusic>},
    {"OnlyPlay", SetOnlyPlay},
    {nullptr, nullptr},
};

} // namespace

RyLog* RyLogBuildPanel(RyLog* log)
{
    // Nested frames inset by 1, 5, 15, 35 and 40 units, then a bevel on the
    // innermost band: light on the top and left, dark on the bottom and right.
    static const float insets[5] = {1.0f, 5.0f, 15.0f, 35.0f, 40.0f};
    static const int colourOf[5] = {1, 2, 3, 4, 3};
    const float l = log->panel[0], t = log->panel[1], r = log->panel[2], b = log->panel[3];
    int at = 0;
    // Outermost first: drawn in this order, each smaller frame covers the middle of the one
    // before. For a panel from 100 to 600 the spans shrink from 101-599 to 140-560.
    for (int i = 0; i < 5; ++i)
        AddRect(log, at, l + insets[i], t + insets[i], r - insets[i], b - insets[i], log->colours[colourOf[i]]);
    // Four strips fill the ring between insets 35 and 40; with the five frames that makes 9
    // rectangles of 6 vertices, exactly RY_LOG_PANEL_VERTICES.
    const float o = insets[3], in = insets[4];
    AddRect(log, at, l + o, t + o, r - o, t + in, log->colours[2]);
    AddRect(log, at, l + o, t + in, l + in, b - in, log->colours[2]);
    AddRect(log, at, l + o, b - in, r - o, b - o, log->colours[4]);
    AddRect(log, at, r - in, t + in, r - o, b - in, log->colours[4]);
    return log;
}

void RyLogInit(RyLog* log)
{
    log->enabled = 1;
    log->panel[0] = 100.0f;
    log->panel[1] = 100.0f;
    log->panel[2] = 600.0f;
    log->panel[3] = 500.0f;
    log->metrics[0] = log->metrics[1] = log->metrics[2] = -1;
    log->metrics[3] = 12;
    RyStrCatS(log->fontName, sizeof log->fontName, "Arial");
    static const uint32_t colours[5] = {0xFF, 0xFF4C5844, 0xFF889180, 0xFF2D3128, 0xFF3E4637};
    std::memcpy(log->colours, colours, sizeof colours);
    // Points into this same object, so a byte copy of the log would still refer to the original.
    log->metricsPtr = log->metrics;
    // Reads panel and colours, so it comes after both are set.
    RyLogBuildPanel(log);
    if (log->writeToFile) {
        static const char banner[] = "-- Log Started --\n\n";
        log->file = OpenWithBanner("Log.txt", banner, sizeof banner - 1);
    }
}

void RyAudioLogInit(uint32_t* handle, const char* name)
{
    // A null name leaves *handle untouched, but the switches are still read.
    if (name) {
        static const char banner[] = "====AUDIO LOG STARTED===";
        *handle = OpenWithBanner(name, banner, sizeof banner - 1);
    }
    RyParser* p = RyParOpenFile("audio\\audiolog.cfg");
    // Without the file the switches keep the values they had.
    if (!p)
        return;
    RyParRunCommands(p, kAudioLogCommands);
    RyParCloseFile(p);
}
