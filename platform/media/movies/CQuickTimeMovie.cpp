/*
 * Keeps the process-wide entry count of the movie toolbox and ties one movie's lifetime to it. A
 * CQuickTimeMovie enters on construction, replaces its movie on each load, and disposes of it
 * before its own exit.
 */
#include "platform/media/movies/CQuickTimeMovie.h"

#include "host/sound/SoundManager.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/threads/PumpEvents.h"

SInt32 CQuickTimeMovie::sMovieLanguage = 0;

namespace {

SInt32 gEntryCount = 0;
UInt32 gState = 0;

void TaskAllMovies()
{
    movies::MoviesTask(nullptr);
}

} // namespace

OSErr QuickTimeEnter(UInt32 flags)
{
    if ((flags & 1) == 0)
        return noErr;
    // Only the first entry starts the toolbox. A failed start takes the count back, so the next
    // call tries again.
    if (++gEntryCount == 1) {
        const OSErr err = movies::EnterMovies();
        if (err != noErr) {
            --gEntryCount;
            return err;
        }
        gState |= 1;
        SetMovieTaskProc(&TaskAllMovies);
    }
    return noErr;
}

void QuickTimeExit(UInt32 flags)
{
    // An exit at zero is ignored; a negative count would make the next entry miss the step to 1.
    if ((flags & 1) == 0 || gEntryCount == 0)
        return;
    if (--gEntryCount == 0) {
        SetMovieTaskProc(nullptr);
        movies::ExitMovies();
        gState &= ~1u;
    }
}

SInt32 GetQuickTimeEntryCount()
{
    return gEntryCount;
}

UInt32 GetQuickTimeState()
{
    return gState;
}

CQuickTimeMovie::CQuickTimeMovie()
{
    QuickTimeEnter(1);
}

CQuickTimeMovie::~CQuickTimeMovie()
{
    Dispose();
    QuickTimeExit(1);
}

void CQuickTimeMovie::Dispose()
{
    // Memory is released with the same pointer and size it was held with. The fields are then
    // cleared, so a second call does nothing.
    if (fHeld && fDataPointer && fDataSize)
        UnholdMemory(fDataPointer, fDataSize);
    if (fMovie)
        movies::DisposeMovie(fMovie);
    fMovie = nullptr;
    fDataPointer = nullptr;
    fDataSize = 0;
    fHeld = false;
}

OSStatus CQuickTimeMovie::LoadFromFile(const CFile& file)
{
    Dispose();
    const std::string path = file.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8);
    if (path.empty())
        return fnfErr;
    const OSErr err = movies::NewMovieFromFile(path, &fMovie);
    if (err != noErr)
        return err;
    // Read at load time, so a later change of language does not touch a movie already loaded.
    movies::SetMovieLanguage(fMovie, sMovieLanguage);
    return noErr;
}

OSStatus CQuickTimeMovie::LoadFromMemory(const void* data, UInt32 size, const CString& mimeType, bool hold)
{
    Dispose();
    const std::string hint = mimeType.GetStdString(kCFStringEncodingUTF8);
    const OSErr err = movies::NewMovieFromMemory(data, size, hint.empty() ? nullptr : hint.c_str(), &fMovie);
    if (err != noErr)
        return err;
    // Recorded only after success, so Dispose never releases memory that was not held.
    fDataPointer = data;
    fDataSize = size;
    if (hold) {
        fHeld = true;
        HoldMemory(fDataPointer, fDataSize);
    }
    return noErr;
}

UInt32 CQuickTimeMovie::CountVideoFrames() const
{
    return movies::CountMovieVideoFrames(fMovie);
}

movies::TimeValue CQuickTimeMovie::GetStartTime() const
{
    return 0;
}

movies::TimeValue CQuickTimeMovie::GetStopTime() const
{
    return movies::GetMovieDuration(fMovie);
}
