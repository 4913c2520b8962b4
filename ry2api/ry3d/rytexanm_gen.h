#pragma once

// Texture-animation scripts (compiled programs stepping material texture
// frames) and the UV animation of animated materials.

#include <cstdint>

struct RYMTL;

// A compiled script program.
struct RyTexAnimScript {
    RyTexAnimScript* previous;
    RyTexAnimScript* next;
    char name[32];
    int32_t onTargets[32];
    int32_t offTargets[32];
    uint32_t onMask;
    uint32_t offMask;
    int16_t exportIds[32];
    int16_t exportPositions[32];
    int32_t exportCount;
    uint16_t codeLength;       // in 16-bit words
    uint16_t pad;
    uint16_t scriptMask;
    int16_t code[1];           // codeLength words follow in the program block
};
// Bytes of a program block holding codeWords words of code.
constexpr uint32_t RyTexAnimScriptBytes(uint32_t codeWords)
{
    return static_cast<uint32_t>(sizeof(RyTexAnimScript) + (codeWords ? codeWords - 1 : 0) * sizeof(int16_t));
}

enum : int16_t {
    RY_TA_TEX = 0,
    RY_TA_TEXR = 1,
    RY_TA_TEXADJ = 2,
    RY_TA_TEXADJR = 3,
    RY_TA_WAIT = 4,
    RY_TA_RATE = 7,
    RY_TA_GOTO = 9,
    RY_TA_GOSUB = 10,
    RY_TA_BTEX = 11,
    RY_TA_RET = 12,
    RY_TA_REPEAT = 13,
    RY_TA_REPEND = 14,
    RY_TA_UNTILTEX = 15,
    RY_TA_END = 16,
    RY_TA_XREF = 17,
};

struct RyTexAnimInstance {
    const RyTexAnimScript* program; // null: inactive
    int32_t position;
    int32_t loopCounters[16];
    int32_t loopStarts[16];
    int32_t loopDepth;
    int32_t returns[16];
    int32_t callDepth;
    int32_t frameDelay;        // 1/4096 s
    int32_t frameDelayRange;
    int32_t timer;             // 1/4096 s
    RYMTL* material;
    const int16_t* frames;     // low 15 bits: a texture id
    int32_t frame;
    int32_t frameCount;        // entries of frames; a frame outside them is not shown
};

// The global script state.
struct RyTexAnimGlobals {
    uint16_t scriptMask = 0;
    uint16_t frameScriptMask = 0;   // the frame's copy
    uint32_t events = 0;
    uint32_t onBits = 0;
    uint32_t offBits = 0;
    int32_t timerStep = 0;          // frame time step x 4096
    uint32_t random = 0;
};
extern RyTexAnimGlobals ryTexAnimGlobals;

void RyTexAnimSetEventBits(uint32_t bits);
void RyTexAnimSetScriptMask(uint16_t mask);
// The frame's hand-over: copies the script mask and sets the timer step.
void RyTexAnimFrameBegin(float timeStep);
// The shared random generator: a number below n (0 for n < 1).
uint32_t RyTexAnimRandom(int32_t n);
void RyTexAnimScriptStep(RyTexAnimInstance* instance);

// The loaded scenes' instances (for "xref") and animated materials (for the UV
// update). Scenes register their sets while loaded.
struct RyTexAnimInstanceSet {
    RyTexAnimInstance* instances;
    int32_t count;
};
struct RyMtlUVAnimSet {
    RYMTL** materials;
    int32_t materialCount;
    const int32_t* animated;   // indices into materials
    int32_t animatedCount;
};
bool RyTexAnimRegisterInstances(RyTexAnimInstanceSet* set);
void RyTexAnimUnregisterInstances(RyTexAnimInstanceSet* set);
bool RyMtlUVAnimRegister(RyMtlUVAnimSet* set);
void RyMtlUVAnimUnregister(RyMtlUVAnimSet* set);

extern float ryMtlUVTime;
extern float ryMtlUVSpeed;        // the engine's UV speed factor
extern uint32_t ryMtlUVDisableMask;
void RyMtlUVAnimUpdate(float timeStep);
