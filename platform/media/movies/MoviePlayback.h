#pragma once

#include "host/cf/MacTypes.h"
struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

class CFile;
class COpenGLContext;

// Asked while a movie plays; false ends it early.
using MovieContinueTest = bool (*)();

// The movie player's own test: false once the player asked to skip the movie.
bool MoviePlayerContinueTest();

// Plays a movie file over the target rectangle of a window until it ends or
// the continue test says stop. A file that cannot be loaded is skipped
// silently.
void PlayMovieFile(const CFile& file, WindowRef window, const Rect& target, bool shrinkOnly,
                   MovieContinueTest continueTest, COpenGLContext* context);

// The language the movie player uses.
void SetMovieLanguage(SInt32 language);
