#pragma once

// Movie streams. Until the movie system is built this header carries only its
// three decoder locks, as engine critical sections created on first use.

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

// Runs the pending jobs of the movie streams to completion, once; a second
// call returns at once.
void RyRunPendingStreamJobs();
// Stops the movie the engine plays and forgets it, unless the engine is quitting.
void RyStopMovie();
