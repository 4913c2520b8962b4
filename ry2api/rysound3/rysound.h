#pragma once

// The engine's sound voices and music streams as the platform shell sees them.

// Stops every playing voice and pauses the music stream players; nothing
// before the sound system is up.
void RyStopAllVoices();
// Resumes the music stream players a suspension paused.
void RyResumeStreams();
// Enter and leave the critical section of the engine's streams, when it exists.
void RyStreamLock();
void RyStreamUnlock();
