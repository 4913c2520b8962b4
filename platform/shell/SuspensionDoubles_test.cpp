// Recording doubles of the sound mixer and the movie players, linked into
// the shell's tests in place of their subsystems.
#include "platform/shell/SuspensionDoubles.h"

#include "Tevra/Source/DirectSound/SoundChannels.h"
#include "platform/media/movies/SoundPlayers.h"

std::vector<std::string>& MediaCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void PauseSoundChannels() { MediaCalls().push_back("PauseSoundChannels"); }
void ResumeSoundChannels() { MediaCalls().push_back("ResumeSoundChannels"); }
void PauseSoundPlayers() { MediaCalls().push_back("PauseSoundPlayers"); }
void ResumeSoundPlayers() { MediaCalls().push_back("ResumeSoundPlayers"); }
void PauseAllMovies() { MediaCalls().push_back("PauseAllMovies"); }
void ResumeAllMovies() { MediaCalls().push_back("ResumeAllMovies"); }
