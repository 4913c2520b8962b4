#pragma once

// Movie-backed sound players and playing movies, process-wide.
void PauseSoundPlayers();
void ResumeSoundPlayers();
void PauseAllMovies();
void ResumeAllMovies();
