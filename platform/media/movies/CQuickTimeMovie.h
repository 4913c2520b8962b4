#pragma once

#include "platform/foundation/strings/CString.h"
#include "platform/media/movies/MovieToolbox.h"

class CFile;

// Counted entry into the movie toolbox: bit 0 of flags counts. The toolbox
// is started by the first entry and left with the last exit; while entered
// the foundation's event pump gives movies time.
OSErr QuickTimeEnter(UInt32 flags);
void QuickTimeExit(UInt32 flags);
SInt32 GetQuickTimeEntryCount();
// Bit 0 set while the toolbox is entered.
UInt32 GetQuickTimeState();

// The language movies loaded from files play in (a Mac language code).
void SetMovieLanguage(SInt32 language);
inline void SetMovieLanguageForFiles(SInt32 language)
{
    SetMovieLanguage(language);
}

// Owns one movie loaded from a file or from memory; enters the toolbox for
// its lifetime.
class CQuickTimeMovie {
public:
    CQuickTimeMovie();
    ~CQuickTimeMovie();
    CQuickTimeMovie(const CQuickTimeMovie&) = delete;
    CQuickTimeMovie& operator=(const CQuickTimeMovie&) = delete;

    void Dispose();
    movies::Movie GetMovie() const { return fMovie; }
    bool HasMovie() const { return fMovie != nullptr; }

    // The first error; on failure there is no movie.
    OSStatus LoadFromFile(const CFile& file);
    // The bytes are read in place and must outlive the movie.
    OSStatus LoadFromMemory(const void* data, UInt32 size, const CString& mimeType, bool hold);

    UInt32 CountVideoFrames() const;
    movies::TimeValue GetStartTime() const;
    movies::TimeValue GetStopTime() const;

    // The class-wide language (SetMovieLanguage sets it).
    static SInt32 sMovieLanguage;

private:
    movies::Movie fMovie = nullptr;
    const void* fDataPointer = nullptr;
    UInt32 fDataSize = 0;
    bool fHeld = false;
};
