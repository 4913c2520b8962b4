/*
 * Runs the stream player's thread and the command ring that feeds it. RyStreamPlayerSend queues a
 * command, sets a wake flag and signals the event; the thread wakes, refills the buffer on a timer
 * tick and carries out queued commands in order. Opening, playing, stopping and pausing therefore
 * happen on that thread under stateLock. RyStreamPlayerInitSync has to succeed before either side
 * runs, and RyStreamPlayerFreeSync belongs after the thread has ended.
 */
#include "ry2api/rysound3/rystreamthread.h"

#include "Pellum/CHEvent.h"
#include "Pellum/CHObject.h"
#include "Pellum/CHSyncObject.h"
#include "Pellum/Win32Time.h"
#include "ry2api/rysound3/ryjobworker.h"
#include "ry2api/rysound3/rysoundreader.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <algorithm>
#include <cstring>

namespace {

void KillTimer(RyStreamPlayer* p)
{
    if (p->timer) timeKillEvent(p->timer);
    p->timer = 0;
}

// Ends the previous timer first, so a record has at most one. After a failure the id is 0 and
// KillTimer has nothing to do.
void StartTimer(RyStreamPlayer* p)
{
    KillTimer(p);
    MMRESULT id = timeSetEvent(500, 100, RyTimerThreadTick, reinterpret_cast<DWORD_PTR>(p), TIME_PERIODIC);
    // Small values are the layer's failure codes, never timer ids.
    p->timer = (id == MMSYSERR_ERROR || id == MMSYSERR_NOMEM || id == MMSYSERR_INVALFLAG) ? 0 : id;
}

uint32_t BytesPerSecond(const RyStreamPlayer* p)
{
    return p->bufferFormat.nAvgBytesPerSec;
}

void Open(RyStreamPlayer* p)
{
    std::memcpy(p->currentName, p->requestedName, RY_STREAM_NAME_BYTES);
    p->currentName[RY_STREAM_NAME_BYTES] = 0;
    p->currentStart = p->requestedStart;
    if (p->playingFlag) {
        KillTimer(p);
        if (p->buffer) p->buffer->Stop();
    }
    p->playingFlag = 0;
    p->playState = RY_STREAM_STOPPED;
    p->endWord = 0;
    p->streamPosition = 0;
    p->refillWord = 0;
    // Cleared before anything can fail, so after an unsuccessful open Play refuses to start.
    p->openState = -1;
    if (!p->decoder) return;
    p->decoder->Close();
    WAVEFORMATEX format = {};
    if (p->decoder->Open(nullptr, p->currentName, &format, nullptr) < 0) return;
    // The buffer is kept when rate and channel count match. If a rebuild fails the buffer is null,
    // which Play checks for.
    if (format.nSamplesPerSec != p->bufferFormat.nSamplesPerSec || format.nChannels != p->bufferFormat.nChannels)
        RyStreamPlayerReformat(p, &format);
    p->openState = 1;
}

void Play(RyStreamPlayer* p, uint32_t argument)
{
    if (p->openState != 1 || ryMusicOff || p->playState == RY_STREAM_PLAYING || !p->buffer || !p->decoder) return;
    p->endWord = 0;
    p->playingFlag = 0;
    p->streamPosition = 0;
    p->refillWord = 0;
    p->playArgument = 0;
    p->decoder->Rewind();
    // Has to come before the refill, which writes nothing while the player is stopped.
    p->playState = RY_STREAM_STARTING;
    p->streamPosition = std::max(p->decoder->SetPosition(p->currentStart), 0);
    p->buffer->SetCurrentPosition(0);
    // Half the buffer is filled ahead: 4 seconds at 176400 bytes a second gives 4000 * 176400 /
    // 2000 = 352800 bytes. The product is made in 64 bits to avoid overflow.
    const uint64_t ms = (uint64_t)std::max(p->bufferSeconds * 1000, 2000);
    // Mode 2 ignores the play cursor. With cursor and write offset both at 0 the free span would
    // come out as 0 and nothing would be written.
    RyStreamPlayerRefill(p, (uint32_t)(ms * BytesPerSecond(p) / 2000), 2);
    if (p->buffer->SetCurrentPosition(0) < 0) {
        KillTimer(p);
        return;
    }
    // Bit 1 starts the stream paused with its buffer already filled, so Resume only has to call
    // Play. Ticks that arrive meanwhile write nothing.
    if (argument & 2) {
        p->playState = RY_STREAM_PAUSED;
    } else {
        if (p->buffer->Play(0, 0, DSBPLAY_LOOPING) < 0) {
            KillTimer(p);
            return;
        }
        p->playingFlag = 1;
        p->playState = RY_STREAM_PLAYING;
    }
    p->playArgument = argument;
    StartTimer(p);
}

void Stop(RyStreamPlayer* p)
{
    KillTimer(p);
    if (p->buffer && p->buffer->Stop() >= 0) {
        p->refillWord = 0;
        // Overwrites the whole buffer with silence from offset 0. This must precede the state
        // change below, because a stopped player is not refilled.
        RyStreamPlayerRefill(p, (uint32_t)std::max(p->bufferSeconds, 0) * BytesPerSecond(p), 3);
    }
    p->playState = RY_STREAM_STOPPED;
}

// The buffer's cursor and the write offset stay where they are, so Resume carries on from the same
// point.
void Pause(RyStreamPlayer* p)
{
    if (p->playState != RY_STREAM_PLAYING) return;
    KillTimer(p);
    if (p->buffer && p->buffer->Stop() >= 0) p->playState = RY_STREAM_PAUSED;
}

void Resume(RyStreamPlayer* p)
{
    if (p->playState != RY_STREAM_PAUSED || !p->buffer) return;
    if (p->buffer->Play(0, 0, DSBPLAY_LOOPING) < 0) return;
    p->playState = RY_STREAM_PLAYING;
    p->playingFlag = 1;
    StartTimer(p);
}

// Carries out one command; false after quit.
bool Execute(RyStreamPlayer* p, uint32_t command, uint32_t argument)
{
    switch (command) {
    case RY_STREAM_CMD_OPEN: Open(p); break;
    case RY_STREAM_CMD_PLAY: Play(p, argument); break;
    case RY_STREAM_CMD_STOP: Stop(p); break;
    case RY_STREAM_CMD_PAUSE: Pause(p); break;
    case RY_STREAM_CMD_RESUME: Resume(p); break;
    case RY_STREAM_CMD_QUIT:
        p->quitWord = 0;
        return false;
    default: break;
    }
    return true;
}

void ApplyVolume(RyStreamPlayer* p)
{
    EnterCriticalSection(&p->volumeLock);
    // DirectSound volumes run from -10000 to 0, so an applied value of 1 can only be a mark that
    // asks for the volume to be set again.
    if (p->appliedVolume != p->requestedVolume || p->appliedVolume == 1) {
        if (p->buffer) p->buffer->SetVolume(p->requestedVolume);
        p->appliedVolume = p->requestedVolume;
    }
    LeaveCriticalSection(&p->volumeLock);
}

} // namespace

uint32_t RyStreamThreadMain(RyStreamPlayer* p)
{
    bool running = true;
    while (running) {
        WaitForSingleObject(p->wakeEvent, INFINITE);
        EnterCriticalSection(&p->wakeLock);
        // The event is manual-reset. Resetting it and taking the flags under one lock means a wake
        // that arrives meanwhile is kept for the next round.
        ResetEvent(p->wakeEvent);
        uint32_t flags = p->wakeFlags;
        p->wakeFlags = 0;
        LeaveCriticalSection(&p->wakeLock);

        // Each branch clears its own bit, and the loop ends only at zero, so a new wake flag needs
        // a branch that clears it.
        while (flags) {
            if (flags & RY_STREAM_WAKE_TICK) {
                flags &= ~RY_STREAM_WAKE_TICK;
                EnterCriticalSection(&p->stateLock);
                if (p->openState == 1) {
                    // A quarter of a 4 second buffer is 1 second, and the refill may take up to
                    // twice that when there is room. This stays ahead of playback, which uses half
                    // a second per 500 ms tick.
                    RyStreamPlayerRefill(p, (uint32_t)std::max(p->bufferSeconds, 0) * BytesPerSecond(p) / 4, 0);
                    if (p->endWord > 0 && p->playState == RY_STREAM_PLAYING) {
                        if (p->buffer) p->buffer->Stop();
                        p->playState = RY_STREAM_STOPPED;
                        KillTimer(p);
                    }
                }
                LeaveCriticalSection(&p->stateLock);
            }
            if (flags & RY_STREAM_WAKE_COMMANDS) {
                flags &= ~RY_STREAM_WAKE_COMMANDS;
                for (;;) {
                    EnterCriticalSection(&p->queueLock);
                    if (p->queuedCount <= 0) {
                        LeaveCriticalSection(&p->queueLock);
                        break;
                    }
                    const uint32_t command = p->commands[p->readIndex];
                    const uint32_t argument = p->arguments[p->readIndex];
                    p->readIndex = (p->readIndex + 1) % RY_STREAM_RING;
                    --p->queuedCount;
                    // The ring is unlocked before the command runs, so a sender does not wait
                    // while a file is opened.
                    LeaveCriticalSection(&p->queueLock);
                    // Opening a stream can take volumeLock while stateLock is held, so do not take
                    // the two in the opposite order elsewhere.
                    EnterCriticalSection(&p->stateLock);
                    // Quitting does not break this loop: commands still in the ring are carried
                    // out before the thread returns.
                    if (!Execute(p, command, argument)) running = false;
                    LeaveCriticalSection(&p->stateLock);
                    ApplyVolume(p);
                }
            }
        }
        ApplyVolume(p);
    }
    return 0;
}

int32_t RyStreamPlayerSend(RyStreamPlayer* p, uint32_t command, uint32_t argument)
{
    EnterCriticalSection(&p->queueLock);
    const bool room = p->queuedCount < RY_STREAM_RING;
    if (room) {
        // The next free entry: with readIndex 30 and 5 queued, 35 % 32 is 3. A full ring refuses
        // the new command and returns 0, so waiting ones are not overwritten.
        const int32_t at = (p->readIndex + p->queuedCount) % RY_STREAM_RING;
        p->commands[at] = command;
        p->arguments[at] = argument;
        ++p->queuedCount;
    }
    LeaveCriticalSection(&p->queueLock);
    if (!room) return 0;
    EnterCriticalSection(&p->wakeLock);
    // Set after the command is in the ring, so the woken thread finds it. If an earlier wake
    // already took it, the thread just sees an empty ring.
    p->wakeFlags |= RY_STREAM_WAKE_COMMANDS;
    SetEvent(p->wakeEvent);
    LeaveCriticalSection(&p->wakeLock);
    return 1;
}

// When the event cannot be made this returns false with the four locks already initialised;
// RyStreamPlayerFreeSync accepts that state.
bool RyStreamPlayerInitSync(RyStreamPlayer* p)
{
    InitializeCriticalSection(&p->queueLock);
    InitializeCriticalSection(&p->stateLock);
    InitializeCriticalSection(&p->volumeLock);
    InitializeCriticalSection(&p->wakeLock);
    p->wakeEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return p->wakeEvent != nullptr;
}

void RyStreamPlayerFreeSync(RyStreamPlayer* p)
{
    // The timer goes first, since its callback is given this record and the event and locks are
    // about to disappear.
    KillTimer(p);
    if (p->wakeEvent) CloseHandle(p->wakeEvent);
    p->wakeEvent = nullptr;
    DeleteCriticalSection(&p->queueLock);
    DeleteCriticalSection(&p->stateLock);
    DeleteCriticalSection(&p->volumeLock);
    DeleteCriticalSection(&p->wakeLock);
}
