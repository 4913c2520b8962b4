/*
 * Keeps one process-wide reference record: the setters copy the caller's data into it and raise a
 * flag for each view, and the getter returns a pointer to that same record.
 */
#include "gameapi/framework/FrameworkReferenceView.h"

namespace {

FrameworkReferenceView s_reference{};

} // namespace

void Framework_SetReferenceView(const RYCAMERA* view, const float* point)
{
    if (!view || !point)
        return;
    s_reference.view = *view;
    for (int a = 0; a < 3; ++a)
        s_reference.point[a] = point[a];
    s_reference.point[3] = 1.0f;
    s_reference.hasView = 1;
}

void Framework_SetReferenceViewPulledBack(const RYCAMERA* view)
{
    if (!view)
        return;
    s_reference.pulledBack = *view;
    s_reference.hasPulledBack = 1;
}

// Value-initialising drops both flags and zeroes the copies.
void Framework_ClearReferenceView() { s_reference = FrameworkReferenceView{}; }

const FrameworkReferenceView* Framework_GetReferenceView() { return &s_reference; }
