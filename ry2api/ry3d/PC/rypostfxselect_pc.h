#pragma once

// Which post effects apply to a view and which pass mode each phase of its
// drawing uses. The applying effects' parameters are handed to the filter
// inputs that the post filters read when they run.

#include <cstdint>

struct RyViewSnapshot;
struct RYSPEEDBLURPARAMETERS;
struct RYSSAOPARAMETERS;

// Filter-set mask bits.
enum : uint32_t {
    RY_FILTERSET_BLOOM = 0x04,
    RY_FILTERSET_DOF = 0x08,
    RY_FILTERSET_DEFERRED = 0x20,
    RY_FILTERSET_ACCUM_MOTION_BLUR = 0x40,
    RY_FILTERSET_SPEED_BLUR = 0x80,
    RY_FILTERSET_EDGE_AA = 0x100,
    RY_FILTERSET_COLOUR = 0x200,
    RY_FILTERSET_SSAO = 0x400,
    RY_FILTERSET_EXPOSURE = 0x800,
    RY_FILTERSET_RING = 0x1000,
    RY_FILTERSET_POST_MOTION_BLUR = 0x2000,
    RY_FILTERSET_LENS = 0x4000,
    RY_FILTERSET_WATER = 0x8000,
    RY_FILTERSET_MAIN_FILTER = 0x8A0C,
};

// Run bytes of the filters, in the chain's order.
enum RyPostFilterIndex : int {
    RY_FILTER_SPEED_BLUR,
    RY_FILTER_SSAO,
    RY_FILTER_DEFERRED,
    RY_FILTER_MAIN,
    RY_FILTER_RING,
    RY_FILTER_POST_MOTION_BLUR,
    RY_FILTER_LENS,
    RY_FILTER_MOTION_ACCUM,
    RY_FILTER_EDGE_AA,
    RY_FILTER_COUNT,
};

// Sub-effects of the main filter.
enum RyMainSubEffect : int {
    RY_MAIN_DOF,
    RY_MAIN_BLOOM,
    RY_MAIN_EXPOSURE,
    RY_MAIN_COLOUR,
    RY_MAIN_WATER,
    RY_MAIN_SUB_EFFECTS,
};

// What the selection hands to the post filters for the frame.
struct RyPostFilterInputs {
    uint32_t createdMask;             // the mask given to the filters' creation
    uint8_t run[RY_FILTER_COUNT];     // run this frame; cleared by each filter's finish
    uint8_t subActive[RY_MAIN_SUB_EFFECTS];
    int32_t activeCount;
    // Main filter parameter copies.
    float dof[5];                     // the first four values and the sixth
    uint8_t bloomEnabled;
    float bloomWords[7];
    float bloomEighth;
    float bloomTail[12];
    float exposure[6];
    int32_t mainAccumSamples;
    float mainAccumB, mainAccumA;
    int32_t mainAccumFrames;
    uint8_t waterEnabled;
    float water[5];
    uint8_t colourEnabled;
    float colour[12];
    uint8_t colourFlag;
    // Other filters.
    int32_t accumSamples;             // n
    float accumB, accumA;
    int32_t accumFrames;              // m
    int32_t accumSteps;
    const RYSPEEDBLURPARAMETERS* speedBlur;
    const RYSSAOPARAMETERS* ssao;
    uint8_t lensEnabled;
    float lensValue;
};
extern RyPostFilterInputs ryPostFilterInputs;

// Marks a sub-effect of the main filter once.
void RyMainFilterMark(RyMainSubEffect effect);

// 1 when an effect applies to the pass; gates the snapshot's enabled bytes
// always and hands the parameters over when apply is set.
uint32_t RyPostEffectsSelect(RyViewSnapshot* snapshot, int32_t view, int32_t passKind, uint8_t apply,
                             uint8_t colourAllowed);

// The pass records of a view (per pass kind 0-8, null: none) and the target
// table they name (entry -1: none; an entry whose first word is non-zero
// has a target).
struct RyPassRecord {
    int32_t targetEntry;
};
extern const RyPassRecord* ryPassTable[3][9];
extern const uint32_t* ryTargetTable[32];

void RyPostEffectsPlan(RyViewSnapshot* snapshot, int32_t view, uint32_t plan[9]);

inline void RyViewPassTargets(RyViewSnapshot* s, int32_t view, uint32_t plan[9]) { RyPostEffectsPlan(s, view, plan); }
inline uint32_t RyViewCollectScreen(RyViewSnapshot* s, int32_t view, int32_t kind, uint8_t apply, uint8_t allowed)
{
    return RyPostEffectsSelect(s, view, kind, apply, allowed);
}
