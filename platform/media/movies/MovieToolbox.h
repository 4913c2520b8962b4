#pragma once

#include "host/cf/MacTypes.h"

#include <cstddef>
#include <string>

struct SndChannel;

// The movie toolbox the players stand on: movies opened from files or memory
// with FFmpeg's libraries, timed by the event clock, their frames converted
// into the caller's buffer when due and their sound played on a sound
// channel. Everything runs on the main thread, in MoviesTask.
namespace movies {

typedef SInt32 TimeValue;
typedef SInt32 TimeScale;
struct MovieRecord;
typedef MovieRecord* Movie;

enum : OSErr {
    couldNotResolveDataRef = -2000,
    invalidMovie = -2010,
    movieToolboxUninitialized = -2020,
    noMovieFound = -2048,
    movieTooLargeErr = -2062,
};

// Frames above this are refused before any buffer is made.
constexpr int kMaxFrameSide = 8192;

// Counted: the toolbox is entered by the first call and left by the last.
OSErr EnterMovies();
void ExitMovies();
bool AreMoviesEntered();
// How often the toolbox was really started, for inspection.
UInt32 GetMoviesStartCount();

// The movie starts stopped at its beginning. noMovieFound for data no
// demuxer reads; the memory block stays the caller's and must outlive the
// movie. The MIME type (or a file name) only hints at the format.
OSErr NewMovieFromFile(const std::string& path, Movie* outMovie);
OSErr NewMovieFromMemory(const void* data, size_t size, const char* typeHint, Movie* outMovie);
void DisposeMovie(Movie movie);

TimeScale GetMovieTimeScale(Movie movie);
TimeValue GetMovieDuration(Movie movie);
TimeValue GetMovieTime(Movie movie);
void SetMovieTimeValue(Movie movie, TimeValue value);
void GoToBeginningOfMovie(Movie movie);
void StartMovie(Movie movie);
void StopMovie(Movie movie);
bool IsMoviePlaying(Movie movie);
// True once the movie played to its end (until it is moved again).
bool IsMovieDone(Movie movie);
// The natural size of the video; empty for a movie without video.
void GetMovieBox(Movie movie, Rect* box);
bool MovieHasVideo(Movie movie);
bool MovieHasSound(Movie movie);
// The sound channel the movie's sound is queued on; null until it first
// plays, and for a movie without sound.
SndChannel* GetMovieSoundChannel(Movie movie);
// Video frames of the movie, counted once by reading its packets.
UInt32 CountMovieVideoFrames(Movie movie);
// The sound track in that language (a Mac language code) when the file
// names one; otherwise the sound stays as it is.
void SetMovieLanguage(Movie movie, SInt32 language);

// Frames are converted into the caller's buffer: 4:2:2 YCbCr in the order
// Cb Y0 Cr Y1, or BGRA. The buffer must stay valid while the movie plays;
// null stops the conversion.
enum class PixelFormat { kYCbCr422, kBGRA };
void SetMovieVideoOutput(Movie movie, void* pixels, int rowBytes, PixelFormat format);
// Called after a new frame was put into the buffer.
typedef OSErr (*MovieDrawingCompleteProc)(Movie movie, intptr_t refCon);
void SetMovieDrawingCompleteProc(Movie movie, MovieDrawingCompleteProc proc, intptr_t refCon);
// Called once when the movie reaches its end while playing.
typedef void (*MovieEndProc)(Movie movie, void* refCon);
void SetMovieEndProc(Movie movie, MovieEndProc proc, void* refCon);

// Decodes what is due of one movie, or of every movie when null.
void MoviesTask(Movie movie);

} // namespace movies
