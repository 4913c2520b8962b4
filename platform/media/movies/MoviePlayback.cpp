#include "platform/media/movies/MoviePlayback.h"

#include "platform/foundation/system/Pending.h"

bool MoviePlayerContinueTest()
{
    PENDING("MoviePlayerContinueTest");
    return false;
}

void PlayMovieFile(const CFile&, WindowRef, const Rect&, bool, MovieContinueTest, COpenGLContext*)
{
    PENDING("PlayMovieFile");
}

void SetMovieLanguage(SInt32)
{
    PENDING("SetMovieLanguage");
}
