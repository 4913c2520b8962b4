// Owner: V2
#pragma once

// The shared post-filter geometry and the render core's fixed screen
// programs, made once at engine start-up inside the post filters' creation.
// Program slots hold program handles (RyShaderProgramCreate); 0 = none.

#include <cstdint>

struct RyScreenPrograms {
    int32_t copy;           // stage 0 at the view's coordinate
    int32_t flatColour;
    int32_t boxAverage13;
    int32_t symmetric7;
    int32_t guardClear;
    int32_t tinted[5];      // 1 to 5 taps
    int32_t alphaWeighted5; // the chain blur: taps weighted by weight x alpha
    int32_t weighted7;
    int32_t brightPass2;
    int32_t brightPass4;
};
extern RyScreenPrograms ryScreenPrograms;

// Builds the geometry and creates the programs; called once.
void RyPostFilterGeometryCreate();
inline void RyScreenProgramsCreate() { RyPostFilterGeometryCreate(); }
