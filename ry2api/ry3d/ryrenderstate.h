#pragma once

// The render state that applies to the draws being recorded: camera and
// viewport values, lights, fog, the colour block and the draw override. Every
// setter bumps the change serial and one of the group counters; recorders
// compare them with a per-list snapshot.

#include <cstdint>

struct RYDLISTMTL;

// Group counters by position.
enum : int {
    RY_RS_FADE = 0,      // the draw fade (RySetRenderParams)
    RY_RS_LIGHTS = 1,
    RY_RS_CAMERA = 2,
    RY_RS_FOG = 3,
    RY_RS_TABLE = 4,
    RY_RS_COLOURS = 5,
    RY_RS_OVERRIDE = 6,
};

struct RyRenderState {
    uint32_t word0;
    uint32_t serial;
    uint16_t counters[7];
    uint32_t ambientWord;
    float ambient[3];
    float lightDirections[3][3]; // view space
    float lightColours[3][3];
    uint32_t cameraWord;
    float view[16];
    float projection[8];         // m00, m11, m22, m20, m21, m23, m32, m33
    uint32_t fogWord;
    uint8_t fogEnable;
    uint32_t fogColour;
    float fogStart;
    float fogEnd;
    uint32_t fogWords[3];
    float viewportArea[4];
    uint32_t overrideWord;
    uint32_t overrideSecond;
    void* colourBlockCopy;       // frame-memory copy of the colour block
};
extern RyRenderState ryRenderState;

extern uint32_t ryRndrOverrideMode;
extern uint32_t ryRndrOverrideFlag;

// The colour block written by the engine's colour setters.
struct RyColourBlock {
    float colour[2][4];
    uint32_t extra;
};
extern RyColourBlock ryColourBlock;

// The optional signed-byte table; null unless set.
struct RySignedByteTable {
    uint8_t count;
    uint8_t second;
    const int8_t* values;
};
extern const RySignedByteTable* ryRndrSignedTable;

// Ambient and the raw directions and colours of the last light set.
struct RyLightSetCopy {
    float ambient[3];
    float directions[3][3];
    float colours[3][3];
};
extern RyLightSetCopy ryLightSetCopy;

// Per primitive context: a stack of 2-D coordinate modes above the base entry.
constexpr int RY_PRIM_CONTEXTS = 4;
constexpr int RY_PRIM_COORD_DEPTH = 7;
struct RyPrimCoordModeStack {
    int32_t entries[RY_PRIM_COORD_DEPTH + 1];
    int32_t count;               // 0: the base entry is on top
};
extern RyPrimCoordModeStack ryPrimCoordModes[RY_PRIM_CONTEXTS];
// The top entry of a context's stack.
int32_t RyPrimCoordModeTop(int32_t context);

void RyRndrBeginOverride(uint32_t mode);
void RyRndrEndOverride();
// The motion-blur exposures the renderer keeps for the camera and for
// characters (0.5 each until set).
void RySetCameraBlurExposure(float value);
void RySetCharacterBlurExposure(float value);
float RyGetCameraBlurExposure();
float RyGetCharacterBlurExposure();
void RyRndrSetFog(float start, float end, uint32_t colour, uint32_t, uint32_t, uint32_t, uint32_t p7, uint32_t p8,
                  uint32_t p9);
// block: eight rows of four floats (rows 1-3 directions, 4-6 colours, 7 ambient).
void RyLightSetFromBlock(const float block[8][4]);

// The object that fills a light-set block for a key; its third virtual
// operation does it.
class RyLightProvider {
public:
    virtual ~RyLightProvider() = default;
    virtual void Reserved() {}
    virtual void FillLightSet(uint32_t key, float block[8][4]) = 0;
};
// The holder: its third word points at the provider, or the provider is
// embedded in it.
struct RyLightProviderHolder {
    uintptr_t words[2];
    RyLightProvider* provider;
    uintptr_t word3;
    RyLightProvider* embedded;
};
// Fills block through the provider, applies it and returns its first byte.
uint8_t RyLightSetFromProvider(RyLightProviderHolder* holder, uint32_t key, float block[8][4]);

// The two-group recorder (signed-byte table, colour block).
void RyDListRecordState(RYDLISTMTL* record, RyRenderState* state);
inline void RyDListSyncBlendState(RYDLISTMTL* record, RyRenderState* state) { RyDListRecordState(record, state); }

void RyPrimCoordModePush(int32_t mode, int32_t context);
void RyPrimCoordModePop(int32_t context);
inline void RyPrim2DModePush(int32_t mode, int32_t context) { RyPrimCoordModePush(mode, context); }
inline void RyPrim2DModePop(int32_t context) { RyPrimCoordModePop(context); }

void RyRequestQuit();

struct RySettings;

// The post-effect switches: 1 when the frame state's master byte, the
// effect's switch and the settings record's allowed byte are all set.
uint8_t RyRenderBloomEnabled(const RySettings* settings);
uint8_t RyRenderDoFEnabled(const RySettings* settings);
uint8_t RyRenderMotionBlurEnabled(const RySettings* settings);
uint8_t RyRenderSpeedBlurEnabled(const RySettings* settings);
uint8_t RyRenderEdgeAAEnabled(const RySettings* settings);
// Sets the motion-blur switch and its 16-bit copy.
void RyRenderSetMotionBlur(uint32_t ignored, uint8_t on);
void RyRenderSetEdgeAA(uint32_t ignored, uint8_t on);
uint8_t RyRenderGetEdgeAA();
// Stores AspectRatio, then the frame state's aspect mode from the engine's
// settings (3: the window's aspect class).
void RySettingsSetAspectRatio(RySettings* settings, int32_t value);

// The render switch bytes.
uint8_t RyRenderGetOptionByte();
void RyRenderSetOptionSource(uint8_t value);
void RyRenderSetOptionByte(uint8_t value);
uint8_t RyRenderOptionByte();       // the option byte itself, as the recorders test it
void RyRenderSetOptionByte0(uint8_t value);
uint8_t RyRenderOptionByte0();
uint8_t RyRenderSetFlagByte(uint8_t value);
// The renderer's mode: 0, 1 or 2, chosen at start-up from the graphics
// abilities (2: the least able, which queues no blob shadows).
extern int32_t ryRendererMode;
uint8_t RyRenderFlagByte();
void RyRenderSetModeByte(uint8_t value);
void RyRenderSetModeOff(uint8_t value);
uint8_t RyRenderGetModeByte();

// The camera blur: the two amounts the cut scenes set (0.5 each until then),
// the engine's switch the post-filter set-up sets, and the blur matrix the
// render core reads, stored inverted.
struct RyCameraBlurState {
    float amountA = 0.5f;
    float amountB = 0.5f;
    uint16_t enabled = 0;
    float inverseMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
extern RyCameraBlurState ryCameraBlur;
inline float RyGetCameraBlurAmountA() { return ryCameraBlur.amountA; }
inline float RyGetCameraBlurAmountB() { return ryCameraBlur.amountB; }
inline void RySetCameraBlurAmountA(float amount) { ryCameraBlur.amountA = amount; }
inline void RySetCameraBlurAmountB(float amount) { ryCameraBlur.amountB = amount; }
// Stores the inverse of the matrix as the camera-blur matrix.
void RySetCameraBlurMatrix(const float* matrix);
