#include "platform/media/movies/SoundPlayers.h"

#include "platform/media/movies/CMoviePlayer.h"
#include "platform/media/movies/MovieState.h"

void PauseSoundPlayers()
{
    CMoviePlayer::PauseAll();
}

void ResumeSoundPlayers()
{
    CMoviePlayer::ResumeAll();
}

// The movie on screen stops while the application is away and goes on from
// where it stood.
void PauseAllMovies()
{
    if (movies::Movie movie = GetMovieInWindow())
        movies::StopMovie(movie);
}

void ResumeAllMovies()
{
    if (movies::Movie movie = GetMovieInWindow())
        movies::StartMovie(movie);
}
