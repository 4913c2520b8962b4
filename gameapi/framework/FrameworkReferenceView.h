#pragma once

// The view the game hands the framework each frame as its reference: a copy
// of the engine view with the game camera's matrix, the point it frames, and
// a second copy pulled back towards the eye. Main thread only.

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

struct FrameworkReferenceView {
    RYCAMERA view;
    float point[4]; // w 1.0
    RYCAMERA pulledBack;
    int32_t hasView;
    int32_t hasPulledBack;
};

void Framework_SetReferenceView(const RYCAMERA* view, const float* point);
void Framework_SetReferenceViewPulledBack(const RYCAMERA* view);
// Forgets both views (a level ends).
void Framework_ClearReferenceView();
const FrameworkReferenceView* Framework_GetReferenceView();
