/*
 * Gives the engine's globals their starting values during static initialisation, through the
 * initialiser of gGlobalsBuilt at the end. RyEngineGlobalsInit raises its built flag, then clears
 * the render flags and fills the engine state, Direct3D state, key-name store and settings in
 * turn. Building the engine state also sets the language globals and makes the shuffled debug
 * colours. The id list works purely on the caller's struct.
 */
#include "ry2api/rycore/ryglobals.h"

#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rysettings.h"

#include <cstring>

RyEngineStateBlock RyEngineState;
uint8_t RyRenderFlags[16];
uint8_t RyRestrictedRouteOption = 0;
// Has no initialiser, so it is zero before any dynamic initialiser runs and the load-time call can
// test it.
uint8_t RyEngineGlobalsBuilt;

void RyDebugColoursBuild(uint32_t* table)
{
    for (uint32_t i = 0; i < RY_DEBUG_COLOURS; ++i) {
        // Entry 27 has steps 3, 2 and 1, giving red 255, green 191 and blue 127, so 0xFFFFBF7F.
        const uint32_t red = (i % 4) * 64 + 63, green = ((i / 4) % 4) * 64 + 63, blue = (i / 16) * 64 + 63;
        table[i] = 0xFF000000u | (red << 16) | (green << 8) | blue;
    }
}

void RyDebugColoursShuffle(uint32_t* table)
{
    // The fixed seed makes the order the same on each run.
    uint32_t s = 17;
    for (int i = 0; i < RY_DEBUG_COLOURS; ++i) {
        s = s * 1664525u + 1013904223u;
        // The low 23 bits of s become the mantissa of a float in [1, 2), so j stays within 0 to
        // 63. For i = 0 they are 2013756, f is about 1.24 and j is 15.
        const uint32_t bits = 0x3F800000u | (s & 0x7FFFFFu);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const int j = int((f - 1.0f) * 4.0f * 4.0f * 4.0f);
        const uint32_t t = table[i];
        table[i] = table[j];
        table[j] = t;
    }
}

void RySetRenderFlag(int index, uint8_t value)
{
    if (index >= 0 && index < 16)
        RyRenderFlags[index] = value;
}

void RyIdListAdd(RyIdList* list, uint32_t id)
{
    if (!list || list->count < 0)
        return;
    // The scan stops at 8 even if count is larger, so it stays inside ids.
    for (int32_t i = 0; i < list->count && i < 8; ++i)
        if (list->ids[i] == id)
            return;
    if (list->count >= 8)
        return;
    list->ids[list->count++] = id;
}

void RyEmptyDestructor() {}

namespace {

void BuildEngineState(RyEngineStateBlock* s)
{
    *s = RyEngineStateBlock{};
    std::memset(s->postEffectSwitches, 1, sizeof s->postEffectSwitches);
    s->irradiance.head = 1;
    for (int k = 0; k < 4; ++k)
        s->irradiance.colourScale[k] = 1.0f;
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < 4; ++k)
            s->irradiance.entries[e].vector[k] = (e % 2 == 0) ? 1.0f : 0.0f;
    const int32_t quality[7] = {4, 8, 4, 4, 4, 1, 2};
    std::memcpy(s->renderQuality, quality, sizeof quality);
    s->renderQualityScale = 1.0f;
    // Elements 0, 5, 10 and 15 are the diagonal, which turns the zeroed matrix into an identity.
    for (int k = 0; k < 4; ++k)
        s->camera.matrix[k * 5] = 1.0f;
    s->camera.fieldOfView = 0.75f;
    s->camera.nearClip = 0.15f;
    s->camera.farClip = 10000.0f;
    RyLangCurrent = 2;
    RyLangTerritory = 0;
    s->languageExtra[0] = 5;
    s->languageExtra[1] = 2;
    s->memorySize = 0x500000;
    s->minusOne = -1.0f;
    s->minusOneWord = -1;
    RyDebugColoursBuild(s->debugColours);
    RyDebugColoursShuffle(s->debugColours);
}

// Only the load values; the defaults that ask the machine are applied when
// start-up reads the settings.
void BuildSettingsBlock(RySettings* s)
{
    *s = RySettings{};
    s->fileVersion = -1;
    s->noFile = 0;
    s->renderSwitch = 1;
    s->idleTimeout = 90;
}

} // namespace

int RyEngineGlobalsInit(int initialise, int priority)
{
    if (initialise != 1 || priority != 0xFFFF || RyEngineGlobalsBuilt)
        return 0;
    RyEngineGlobalsBuilt = 1;
    std::memset(RyRenderFlags, 0, sizeof RyRenderFlags);
    BuildEngineState(&RyEngineState);
    RyD3DStateInit(&RyD3D);
    RyKeyNameStoreClear();
    BuildSettingsBlock(&RyEngineSettings);
    return 1;
}

namespace {
// The process's load-time entry.
const int gGlobalsBuilt = RyEngineGlobalsInit(1, 0xFFFF);
} // namespace
