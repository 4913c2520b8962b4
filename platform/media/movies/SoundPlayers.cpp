#include "platform/media/movies/SoundPlayers.h"

#include "platform/foundation/system/Pending.h"

void PauseSoundPlayers()
{
    PENDING("PauseSoundPlayers");
}

void ResumeSoundPlayers()
{
    PENDING("ResumeSoundPlayers");
}

void PauseAllMovies()
{
    PENDING("PauseAllMovies");
}

void ResumeAllMovies()
{
    PENDING("ResumeAllMovies");
}
