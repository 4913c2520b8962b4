#pragma once

#include "host/cf/MacTypes.h"
#include "platform/media/movies/MovieToolbox.h"

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

class CFile;
class COpenGLContext;

// Asked while a movie plays; false ends it early.
using MovieContinueTest = bool (*)();

// False while a key, the mouse button or a pad button is down.
bool MoviePlayerContinueTest();
inline bool MovieContinueCheck()
{
    return MoviePlayerContinueTest();
}

// Plays a movie file over the target rectangle of a window until it ends or
// the continue test says stop. With a context the frames are drawn through
// OpenGL as one textured quad; the context's state is as before afterwards.
// A missing file is skipped silently, one that cannot be read with one log line.
void PlayMovieFile(const CFile& file, WindowRef window, const Rect& target, bool shrinkOnly,
                   MovieContinueTest continueTest, COpenGLContext* context);
// The same for a movie already loaded.
void PlayMovieInWindow(movies::Movie movie, WindowRef window, const Rect& target, bool shrinkOnly,
                       MovieContinueTest continueTest, COpenGLContext* context);

// Called after each frame is drawn and before it is shown, with the frame's
// number from 0 (a capture or overlay hook), with a context or without; null
// removes it.
using MovieFrameDrawnProc = void (*)(UInt32 frame, void* refCon);
void SetMovieFrameDrawnProc(MovieFrameDrawnProc proc, void* refCon);

// The language movies loaded from files play in.
void SetMovieLanguage(SInt32 language);

// Where a movie of that size is drawn in a port of that size: the target
// fitted into the port, the movie fitted into the target keeping its aspect
// (enlarged too unless shrinkOnly).
Rect ComputeMoviePictureRect(const Rect& target, float portWidth, float portHeight, float movieWidth,
                             float movieHeight, bool shrinkOnly);
// The frame buffer's width for a movie width: a multiple of 16.
int MovieBufferWidth(int movieWidth);
