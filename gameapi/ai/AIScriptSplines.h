#pragma once

// Walking a wander spline from point to point: "FollowSpline" and "Wander"
// pick the next point by distance, heading, range and the points' on-screen
// and obstructed flags, and keep the character heading for it.

#include "gameapi/ai/AISystem.h"

#include <cstdint>

class AISpline;
struct AISplinePoint;

// A repeatable position inside the point's radius, scattered from the two
// integers a and b (b 0: the point itself); returns out.
float* AISplinePoint_ScatterPosition(const AISplinePoint* point, float* out, const int32_t* a, const int32_t* b);
// The same, a the point's index and b the seed.
void AISpline_PickPointTarget(const AISplinePoint* point, float* out, int32_t index, int32_t seed);
// A spline point as the game sees it: bit 0 while its sphere is in a view on
// screen (the game's split-view record), then bit 1 while a brain of its AI
// data stands within the point's radius, the brain's and 0.2 of it.
uint32_t AISpline_ViewFlags(const AISplinePoint* point);
// The game's view of a point: bit 0 on screen, bit 1 obstructed. Without
// it the points are checked against the views and brains themselves
// (`AISpline_ViewFlags`).
using AIHookSplinePointFlags = uint32_t (*)(const AISplinePoint* point);
extern AIHookSplinePointFlags AIHook_SplinePointFlags;
// While the spline's point check is on, steps to its next point (after the
// last, the first) and refreshes that point's on-screen and obstructed bits.
void AISpline_UpdatePointFlags(AISpline* spline);
inline void AISpline_CheckNextPoint(AISpline* spline) { AISpline_UpdatePointFlags(spline); }

// What a spline line keeps while it runs.
struct AISplineWalk {
    AISpline* spline;
    uint8_t randomAngle;   // 256-unit steps each way, 0-128
    uint8_t stayOnScreen;  // 0-255
    uint8_t range;         // 0-255, tenths
    uint8_t closeRange;    // 0-255, tenths; 0 uses 0.15
    bool useObstructed;
    bool randomise;
    float target[3];
    float pointTimer;
    uint8_t cooldown;
    uint8_t currentPoint; // 255 none
};
AISplineWalk AIScript_SplineWalkOf(const AIScriptInstance* instance);

// The one handler of both commands; a given spline is used as is (the
// action table gives none). Never finishes while it has a spline.
int32_t AIScript_FollowSpline(AISystem* system, AIScriptInstance* instance, AICreature* character, char** words,
                              int32_t count, int32_t first, AISpline* given);
int32_t AIAction_FollowSpline(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
