#pragma once

// The engine's sound voices and music streams as the platform shell sees them.

// Stops every playing voice and pauses the music streams; nothing before the
// sound system is up.
void RyStopAllVoices();
// Resumes the music streams a suspension paused.
void RyResumeStreams();
// Enter and leave the shared section of the Ogg decoders, when it exists.
void RyStreamLock();
void RyStreamUnlock();
