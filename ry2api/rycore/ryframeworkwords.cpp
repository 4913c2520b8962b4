/*
 * Holds the words shared between the engine and the game framework, the argument pointers and the
 * layer table, with accessor functions over them. Setters store what they are given unchecked,
 * apart from the layer index. The timer reset is a handshake: RyRequestTimerReset raises the word,
 * RyTakeTimerResetRequest reads and lowers it, and RyGetTimerResetRequest only looks.
 */
#include "ry2api/rycore/ryframeworkwords.h"

RyFrameworkWords ryFrameworkWords;

namespace {

int32_t* gArgc = nullptr;
char*** gArgv = nullptr;

struct LayerTable {
    uint8_t visible[RY_EDITOR_LAYERS];
    // Being constexpr, this fills the table before any dynamic initialiser runs, so those already
    // find the layers visible.
    constexpr LayerTable() : visible()
    {
        for (uint8_t& v : visible)
            v = 1;
    }
};
LayerTable gLayers;

} // namespace

uint8_t RyGetImposed() { return ryFrameworkWords.imposed; }
void RySetImposed(uint8_t imposed) { ryFrameworkWords.imposed = imposed; }
uint8_t RyGetLevelFreeze() { return ryFrameworkWords.levelFreeze; }
void RySetLevelFreeze(uint8_t freeze) { ryFrameworkWords.levelFreeze = freeze; }
float RyGetLevelStep() { return ryFrameworkWords.levelStep; }
void RySetLevelStep(float seconds) { ryFrameworkWords.levelStep = seconds; }
uint8_t RyGetVisibilityOverride() { return ryFrameworkWords.visibilityOverride; }
void RySetVisibilityOverride(uint8_t value) { ryFrameworkWords.visibilityOverride = value; }
uint8_t RyGetShortBoot() { return ryFrameworkWords.shortBoot; }
void RySetShortBoot(uint8_t value) { ryFrameworkWords.shortBoot = value; }
uint8_t RyGetRefuseSaves() { return ryFrameworkWords.refuseSaves; }
void RySetRefuseSaves(uint8_t value) { ryFrameworkWords.refuseSaves = value; }
float RyGetParticleTimeStep() { return ryFrameworkWords.particleTimeStep; }
void RySetParticleTimeStep(float seconds) { ryFrameworkWords.particleTimeStep = seconds; }

void RyRequestTimerReset()
{
    ryFrameworkWords.timerResetRequest = 1;
}

uint32_t RyGetTimerResetRequest()
{
    return ryFrameworkWords.timerResetRequest;
}

bool RyTakeTimerResetRequest()
{
    // Read before clearing; several requests made before one take count as one.
    const bool requested = ryFrameworkWords.timerResetRequest != 0;
    ryFrameworkWords.timerResetRequest = 0;
    return requested;
}

void RySetArguments(int32_t* argc, char*** argv)
{
    gArgc = argc;
    gArgv = argv;
}

void RyGetArguments(int32_t** argc, char**** argv)
{
    // Either output may be null when the caller wants just the other.
    if (argc)
        *argc = gArgc;
    if (argv)
        *argv = gArgv;
}

void RySetLayerVisible(int32_t layer, uint8_t visible)
{
    if (layer >= 0 && layer < RY_EDITOR_LAYERS)
        gLayers.visible[layer] = visible;
}

uint8_t RyGetLayerVisible(int32_t layer)
{
    // Index 16 reads as 0, the same as a hidden layer.
    return layer >= 0 && layer < RY_EDITOR_LAYERS ? gLayers.visible[layer] : 0;
}
