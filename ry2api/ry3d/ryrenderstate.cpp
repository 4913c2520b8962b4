/*
 * Holds the state applied to draws while they are recorded, along with the renderer's switches and
 * coordinate-mode stacks. The fog, light and override setters write their values and advance a
 * serial and a group counter. RyDListRecordState compares these with a list's snapshot and appends
 * the table and colour block only when their counters moved, with operands copied into frame
 * memory. Everything lives in globals without locking, and a change that skips the counters goes
 * unnoticed by the recorder.
 */
#include "ry2api/ry3d/ryrenderstate.h"

#include "platform/shell/KDBMac.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"

#include <cstring>

RyRenderState ryRenderState;
uint32_t ryRndrOverrideMode = 0;
uint32_t ryRndrOverrideFlag = 0;
RyColourBlock ryColourBlock;
const RySignedByteTable* ryRndrSignedTable = nullptr;
RyLightSetCopy ryLightSetCopy;
RyPrimCoordModeStack ryPrimCoordModes[RY_PRIM_CONTEXTS];

namespace {

uint8_t g_optionSource = 0;
uint8_t g_option = 0;
uint8_t g_option0 = 0;
uint8_t g_flag = 1;
uint8_t g_mode = 0;
uint8_t g_modeOff = 0;

// The serial lets a recorder leave after one comparison, and the counter tells it which group
// moved. Counters are compared for inequality only, so a wrap from 65535 to 0 still reads as a
// change.
void Bump(int group, uint16_t by = 1)
{
    ++ryRenderState.serial;
    ryRenderState.counters[group] = static_cast<uint16_t>(ryRenderState.counters[group] + by);
}

} // namespace

namespace {
// Separate from the two amounts in ryCameraBlur, which also start at 0.5; setting one pair leaves
// the other alone.
float ryCameraBlurExposure = 0.5f;
float ryCharacterBlurExposure = 0.5f;
} // namespace

void RySetCameraBlurExposure(float value) { ryCameraBlurExposure = value; }
void RySetCharacterBlurExposure(float value) { ryCharacterBlurExposure = value; }
float RyGetCameraBlurExposure() { return ryCameraBlurExposure; }
float RyGetCharacterBlurExposure() { return ryCharacterBlurExposure; }

void RyRndrBeginOverride(uint32_t mode)
{
    ryRndrOverrideMode = mode;
    ryRndrOverrideFlag = 1;
    ryRenderState.overrideWord = 1;
    ryRenderState.overrideSecond = 0;
    Bump(RY_RS_OVERRIDE);
}

// Overrides do not nest: one call ends the override however often it was begun. The mode keeps its
// last value, so it means something only while the flag is 1.
void RyRndrEndOverride()
{
    ryRndrOverrideFlag = 0;
    ryRenderState.overrideWord = 0;
    ryRenderState.overrideSecond = 0;
    Bump(RY_RS_OVERRIDE);
}

void RyRndrSetFog(float start, float end, uint32_t colour, uint32_t, uint32_t, uint32_t, uint32_t p7, uint32_t p8,
                  uint32_t p9)
{
    RyRenderState& r = ryRenderState;
    r.fogEnable = 1;
    // Raised without the serial, which the Bump at the end advances for both groups. Without that
    // advance a recorder would leave early and miss the change.
    r.counters[RY_RS_CAMERA] = static_cast<uint16_t>(r.counters[RY_RS_CAMERA] + 1);
    r.fogStart = start;
    r.fogEnd = end;
    r.fogColour = colour;
    r.fogWords[0] = p7;
    r.fogWords[1] = p8;
    r.fogWords[2] = p9;
    r.fogWord = 0;
    Bump(RY_RS_FOG, 2);
}

// Directions are turned into view space with the current camera's rotation, so the camera must be
// set first and a later camera change needs another call. Translation is left out because these
// are directions: (0, 0, 1) becomes v[8], v[9], v[10]. ryLightSetCopy keeps the untransformed
// values.
void RyLightSetFromBlock(const float block[8][4])
{
    RyRenderState& r = ryRenderState;
    const float* v = ryFrameState.currentCamera.view;
    std::memcpy(r.ambient, block[7], sizeof r.ambient);
    for (int i = 0; i < 3; ++i) {
        std::memcpy(ryLightSetCopy.directions[i], block[1 + i], sizeof(float) * 3);
        std::memcpy(ryLightSetCopy.colours[i], block[4 + i], sizeof(float) * 3);
        std::memcpy(r.lightColours[i], block[4 + i], sizeof(float) * 3);
        const float* d = block[1 + i];
        for (int c = 0; c < 3; ++c) r.lightDirections[i][c] = d[0] * v[0 * 4 + c] + d[1] * v[1 * 4 + c] + d[2] * v[2 * 4 + c];
    }
    Bump(RY_RS_LIGHTS);
    std::memcpy(ryLightSetCopy.ambient, r.ambient, sizeof r.ambient);
    r.ambientWord = 0;
    Bump(RY_RS_LIGHTS);
}

uint8_t RyLightSetFromProvider(RyLightProviderHolder* holder, uint32_t key, float block[8][4])
{
    // The pointer wins over the embedded provider. With neither, the result is 0 and both the
    // block and the light state stay untouched.
    RyLightProvider* provider = holder->provider ? holder->provider : holder->embedded;
    if (!provider) return 0;
    provider->FillLightSet(key, block);
    RyLightSetFromBlock(block);
    // This is the first byte in memory of row 0, not the float converted to a number.
    // RyLightSetFromBlock does not read that row.
    uint8_t first;
    std::memcpy(&first, &block[0][0], 1);
    return first;
}

void RyDListRecordState(RYDLISTMTL* record, RyRenderState* state)
{
    if (!record || !state || !record->snapshot) return;
    RyDListSnapshot& s = *record->snapshot;
    // An equal serial means nothing was bumped since this list last recorded, so the group
    // comparisons can be skipped.
    if (s.serial == state->serial) return;
    if (s.counters[RY_RS_TABLE] != state->counters[RY_RS_TABLE]) {
        if (const RySignedByteTable* t = ryRndrSignedTable) {
            RyFrameMemAlign(16);
            // Two header words come before the values. A count of 5 needs 7 words and is rounded
            // up to 8, or 32 bytes; the clearing below zeroes the spare word.
            const size_t floats = (static_cast<size_t>(t->count) + 2 + 3) / 4 * 4; // whole 16-byte groups
            if (auto* block = static_cast<uint32_t*>(RyFrameMemAlloc(floats * 4, 16))) {
                std::memset(block, 0, floats * 4);
                const int32_t count = t->count;
                const int32_t second = t->second;
                // Both header words are stored as raw integers, while the values after them are
                // widened to floats.
                std::memcpy(&block[0], &count, 4);
                std::memcpy(&block[1], &second, 4);
                for (int i = 0; i < t->count && t->values; ++i) {
                    const float f = static_cast<float>(t->values[i]);
                    std::memcpy(&block[2 + i], &f, 4);
                }
                RyDListAppend(&record->dyn_list, RY_DL_TABLE, 3, RyDListOperand(block));
            }
        }
        // Taken over even when there is no table or no memory, so the group is not tried again
        // until its counter moves.
        s.counters[RY_RS_TABLE] = state->counters[RY_RS_TABLE];
    }
    if (s.counters[RY_RS_COLOURS] != state->counters[RY_RS_COLOURS]) {
        // One copy serves every list recorded while this pointer is set. New colours reach a list
        // only after the pointer has been cleared.
        if (!state->colourBlockCopy) {
            RyFrameMemAlign(16);
            if (void* copy = RyFrameMemAlloc(sizeof(RyColourBlock), 4)) {
                std::memcpy(copy, &ryColourBlock, sizeof(RyColourBlock));
                state->colourBlockCopy = copy;
            }
        }
        if (state->colourBlockCopy)
            RyDListAppend(&record->dyn_list, RY_DL_COLOURS, 3, RyDListOperand(state->colourBlockCopy));
        s.counters[RY_RS_COLOURS] = state->counters[RY_RS_COLOURS];
    }
    s.serial = state->serial;
}

int32_t RyPrimCoordModeTop(int32_t context)
{
    if (context < 0 || context >= RY_PRIM_CONTEXTS) return 0;
    const RyPrimCoordModeStack& s = ryPrimCoordModes[context];
    // Clamped because the count can exceed the depth after deep pushes; a count of 9 reads entry
    // 7.
    const int32_t at = s.count < 0 ? 0 : s.count > RY_PRIM_COORD_DEPTH ? RY_PRIM_COORD_DEPTH : s.count;
    return s.entries[at];
}

void RyPrimCoordModePush(int32_t mode, int32_t context)
{
    if (context < 0 || context >= RY_PRIM_CONTEXTS) return;
    RyPrimCoordModeStack& s = ryPrimCoordModes[context];
    // Deeper pushes than the stack holds keep their count, so the pops stay
    // balanced, and overwrite the top entry.
    ++s.count;
    // Pushes 7, 8 and 9 all write entry 7, so after two pops the top still shows the ninth mode,
    // not the seventh.
    s.entries[s.count > RY_PRIM_COORD_DEPTH ? RY_PRIM_COORD_DEPTH : s.count] = mode;
}

void RyPrimCoordModePop(int32_t context)
{
    if (context < 0 || context >= RY_PRIM_CONTEXTS) return;
    RyPrimCoordModeStack& s = ryPrimCoordModes[context];
    // Extra pops are ignored, so the base entry always remains.
    if (s.count > 0) --s.count;
}

void RyRequestQuit()
{
    KDBMac::RequestQuit();
    KDBMac::RequestQuit();
}

// Returns the source byte, not the one RyRenderSetOptionByte stores; RyRenderOptionByte reads
// that. Neither setter updates the other byte.
uint8_t RyRenderGetOptionByte() { return g_optionSource; }
void RyRenderSetOptionSource(uint8_t value) { g_optionSource = value; }
void RyRenderSetOptionByte(uint8_t value) { g_option = value; }
uint8_t RyRenderOptionByte() { return g_option; }
void RyRenderSetOptionByte0(uint8_t value) { g_option0 = value; }
uint8_t RyRenderOptionByte0() { return g_option0; }

// Returns the old value so that a caller can put it back afterwards.
uint8_t RyRenderSetFlagByte(uint8_t value)
{
    const uint8_t previous = g_flag;
    g_flag = value;
    return previous;
}

uint8_t RyRenderFlagByte() { return g_flag; }
void RyRenderSetModeByte(uint8_t value) { g_mode = value; }
void RyRenderSetModeOff(uint8_t value) { g_modeOff = value; }
// The off byte hides the mode without losing it; clearing it brings the stored mode back.
uint8_t RyRenderGetModeByte() { return g_modeOff ? 0 : g_mode; }

namespace {
// Any non-zero inputs give exactly 1. The callers below read the settings record unchecked, so it
// must not be null.
uint8_t Enabled(uint8_t on, uint8_t allowed) { return ryFrameState.postEffectsAvailable && on && allowed ? 1 : 0; }
} // namespace

uint8_t RyRenderBloomEnabled(const RySettings* s) { return Enabled(ryFrameState.postEffects.bloomEnabled, s->bloomAllowed); }
uint8_t RyRenderDoFEnabled(const RySettings* s) { return Enabled(ryFrameState.postEffects.dofEnabled, s->dofAllowed); }
uint8_t RyRenderMotionBlurEnabled(const RySettings* s)
{
    return Enabled(ryFrameState.postEffects.motionBlurEnabled, s->motionBlurAllowed);
}
uint8_t RyRenderSpeedBlurEnabled(const RySettings* s)
{
    return Enabled(ryFrameState.postEffects.speedBlurEnabled, s->speedBlurAllowed);
}
uint8_t RyRenderEdgeAAEnabled(const RySettings* s) { return Enabled(ryFrameState.postEffects.edgeAAEnabled, s->edgeAAAllowed); }

void RyRenderSetMotionBlur(uint32_t, uint8_t on)
{
    ryFrameState.postEffects.motionBlurEnabled = on;
    ryFrameState.postEffects.motionBlurMirror = on;
}

void RyRenderSetEdgeAA(uint32_t, uint8_t on) { ryFrameState.postEffects.edgeAAEnabled = on; }
uint8_t RyRenderGetEdgeAA() { return ryFrameState.postEffects.edgeAAEnabled; }

// The aspect mode comes from the engine's settings, not from the record passed in. Storing first
// matters when both are the same record; with null, only the mode is refreshed.
void RySettingsSetAspectRatio(RySettings* settings, int32_t value)
{
    if (settings) settings->aspectRatio = value;
    const int32_t ratio = RyEngineSettings.aspectRatio;
    ryFrameState.aspectMode = ratio == 3 ? RySettingsHw.aspectClass : ratio;
}

int32_t ryRendererMode = 0;

RyCameraBlurState ryCameraBlur;

void RySetCameraBlurMatrix(const float* matrix)
{
    // A null matrix keeps the previous inverse, which is the identity until the first call.
    if (matrix)
        RyMtxInvert(ryCameraBlur.inverseMatrix, matrix);
}
