#pragma once

// Movie streams: the three movie locks (engine critical sections created on
// first use), and what the shell asks of the engine's movie layer.

#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rythread_gen.h"

// Lock 1 enters, 0 leaves movie lock `index` (0, 1 or 2); index -1 stands for
// all three, taken in the order 0, 1, 2.
inline void RyFmvLock(int index, int lock)
{
    static const struct Sections {
        int ids[3];
        Sections()
        {
            for (int& id : ids) {
                id = RyCriticalSectionCreate();
                RY_ASSERT_AT("ryfmv/ryfmv", id != 0);
            }
        }
    } g_fmvCritialSection;
    int first = index < 0 ? 0 : index;
    int last = index < 0 ? 2 : index;
    if (first > 2 || last > 2)
        return;
    for (int i = first; i <= last; ++i) {
        if (lock)
            RyCriticalSectionEnter(g_fmvCritialSection.ids[i], 1);
        else
            RyCriticalSectionLeave(g_fmvCritialSection.ids[i]);
    }
}

// The engine layer attaches no movie player: both have nothing to do.
void RyRunPendingStreamJobs();
void RyStopMovie();
