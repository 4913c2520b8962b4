/*
 * Forwards the shell's calls to the sound system and the Ogg lock; each RyStreamLock needs its
 * RyStreamUnlock.
 */
#include "ry2api/rysound3/rysound.h"

#include "ry2api/rysound3/rysoundreader.h"
#include "ry2api/rysound3/rysoundsystem.h"

void RyStopAllVoices()
{
    RySoundPauseAll();
}

void RyResumeStreams()
{
    RySoundResumeAll();
}

void RyStreamLock()
{
    RyOggLock();
}

void RyStreamUnlock()
{
    RyOggUnlock();
}
