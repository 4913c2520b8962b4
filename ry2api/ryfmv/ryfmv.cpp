#include "ry2api/ryfmv/ryfmv.h"

// No movie player is attached to the engine layer (movies play through the
// platform media layer), so there are no stream jobs to run and no movie to stop.

void RyRunPendingStreamJobs() {}

void RyStopMovie() {}
