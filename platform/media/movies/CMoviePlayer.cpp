/*
 * Plays a movie from a private copy of its bytes, serviced by a timer while it runs. Opening loads
 * the movie and hooks its end; Play seeks, starts it and installs the timer; Stop and Close undo
 * that. Players join a shared registry when constructed. PauseAll and ResumeAll walk it, and
 * EndProc uses it to learn whether a player survived its own broadcast.
 */
#include "platform/media/movies/CMoviePlayer.h"

#include "platform/foundation/system/SystemInfo.h"

#include <algorithm>

namespace {

std::vector<CMoviePlayer*>& Players()
{
    static std::vector<CMoviePlayer*>* players = new std::vector<CMoviePlayer*>;  // used until exit
    return *players;
}

} // namespace

CMoviePlayer::CMoviePlayer() : fTimerInterval(IsMacOSX() ? 0.5 : 0.1)
{
    Players().push_back(this);
}

CMoviePlayer::~CMoviePlayer()
{
    auto& players = Players();
    // Leaving the registry is what tells an EndProc still running for this player that it is gone.
    players.erase(std::remove(players.begin(), players.end(), this), players.end());
    Close();
}

const std::vector<CMoviePlayer*>& CMoviePlayer::GetPlayers()
{
    return Players();
}

void CMoviePlayer::Fire()
{
    if (fMovie.HasMovie())
        movies::MoviesTask(fMovie.GetMovie());
}

OSStatus CMoviePlayer::OpenFromMemory(const void* data, UInt32 size, const CString& mimeType)
{
    // Disposes of the old movie before SetSize replaces the bytes it was loaded from.
    Close();
    if (!fData.SetSize(size))
        return memFullErr;
    if (size > 0 && data)
        std::copy_n(static_cast<const UInt8*>(data), size, static_cast<UInt8*>(fData.GetPtr()));
    const OSStatus err = fMovie.LoadFromMemory(fData.GetPtr(), size, mimeType, false);
    fSoundOnly = mimeType.Contains(CString("/x-wav"), true) || mimeType.Contains(CString("/mpeg"), true);
    if (err != noErr)
        return err;
    return Prepare();
}

OSStatus CMoviePlayer::Prepare()
{
    movies::Movie movie = fMovie.GetMovie();
    movies::GoToBeginningOfMovie(movie);
    movies::SetMovieEndProc(movie, &CMoviePlayer::EndProc, this);
    fEndCallback = true;
    // A sound-only movie is given no frame buffer: it draws nowhere.
    fPlaying = false;
    fResumePosition = 0;
    fVideoFrameCount = fMovie.CountVideoFrames();
    return noErr;
}

void CMoviePlayer::EndProc(movies::Movie, void* data)
{
    auto* player = static_cast<CMoviePlayer*>(data);
    player->fInEndCallback = true;
    // Listeners may destroy the player; the broadcaster guards its own walk.
    bool alive = true;
    player->BroadcastMessage(kMsgMovieAtEnd, player);
    // Only the pointer value is compared, so a destroyed player is not touched.
    alive = std::find(Players().begin(), Players().end(), player) != Players().end();
    if (alive)
        player->fInEndCallback = false;
}

OSStatus CMoviePlayer::Play(UInt32 startMilliseconds)
{
    if (!fMovie.HasMovie())
        return movies::invalidMovie;
    Seek(startMilliseconds);
    movies::StartMovie(fMovie.GetMovie());
    if ((fOptions & kOptionNoTimer) == 0) {
        // Services the movie once now instead of waiting for the timer.
        Fire();
        Install(0, fTimerInterval, GetCurrentEventLoop());
    }
    fPlaying = true;
    fResumePosition = 0;
    return noErr;
}

OSStatus CMoviePlayer::Stop()
{
    if (!fPlaying)
        return noErr;
    if (!fMovie.HasMovie())
        return movies::invalidMovie;
    movies::StopMovie(fMovie.GetMovie());
    if ((fOptions & kOptionNoTimer) == 0)
        Remove();
    fPlaying = false;
    fResumePosition = 0;
    return noErr;
}

OSStatus CMoviePlayer::Seek(UInt32 milliseconds)
{
    if (!fMovie.HasMovie())
        return movies::invalidMovie;
    const UInt32 scale = UInt32(movies::GetMovieTimeScale(fMovie.GetMovie()));
    // Unsigned 32-bit arithmetic, as the positions are defined.
    const UInt32 value = scale * milliseconds / 1000u;
    // At a time scale of 600, 2500 ms becomes 600 * 2500 / 1000 = 1500 units.
    movies::SetMovieTimeValue(fMovie.GetMovie(), movies::TimeValue(value));
    return noErr;
}

SInt32 CMoviePlayer::GetPosition() const
{
    if (!fMovie.HasMovie())
        return 0;
    const SInt64 scale = movies::GetMovieTimeScale(fMovie.GetMovie());
    if (scale <= 0)
        return 0;
    // The product is formed in 64 bits so that the factor of 1000 cannot overflow: 1500 units at
    // scale 600 give 2500 ms.
    return SInt32(SInt64(movies::GetMovieTime(fMovie.GetMovie())) * 1000 / scale);
}

void CMoviePlayer::Close()
{
    // Unhooks the callback first, so it cannot arrive while the movie is being taken down.
    if (fEndCallback && fMovie.HasMovie())
        movies::SetMovieEndProc(fMovie.GetMovie(), nullptr, nullptr);
    fEndCallback = false;
    Remove();
    fMovie.Dispose();
    fData.SetSize(0);
    fPlaying = false;
    fResumePosition = 0;
}

OSStatus CMoviePlayer::PauseAll()
{
    // Walks a copy, so a change to the registry during the loop does not invalidate the iterators.
    const std::vector<CMoviePlayer*> players = Players();
    for (CMoviePlayer* p : players) {
        if (!p->fMovie.HasMovie() || !p->fPlaying) {
            p->fPlaying = p->fWasPlaying = false;
            continue;
        }
        // A movie that has already finished is not marked, so ResumeAll will not restart it. Stop
        // clears fPlaying but leaves fWasPlaying for ResumeAll to read.
        p->fPlaying = p->fWasPlaying = !movies::IsMovieDone(p->fMovie.GetMovie());
        if (p->fPlaying) {
            const SInt32 position = p->GetPosition();
            const OSStatus err = p->Stop();
            if (err != noErr)
                return err;
            // Set after Stop, which zeroes this field.
            p->fResumePosition = UInt32(position);
        }
    }
    return noErr;
}

OSStatus CMoviePlayer::ResumeAll()
{
    const std::vector<CMoviePlayer*> players = Players();
    for (CMoviePlayer* p : players) {
        if (!p->fWasPlaying)
            continue;
        if (!p->fMovie.HasMovie())
            return movies::invalidMovie;
        // The position is passed by value, so Play can seek to it and then zero the field.
        const OSStatus err = p->Play(p->fResumePosition);
        if (err != noErr)
            return err;
    }
    return noErr;
}
