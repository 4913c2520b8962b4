#pragma once

#include "platform/foundation/strings/CData.h"
#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/foundation/threads/CTimerTask.h"
#include "platform/media/movies/CQuickTimeMovie.h"

#include <vector>

// Plays a movie held in memory (in this program: sounds), broadcasts
// kMsgMovieAtEnd with itself when the movie reaches its end, and takes part
// in pausing every player while the application is in the background.
class CMoviePlayer : public CTimerTask, public CMsgBroadcaster {
public:
    // Play and Stop leave the timer alone.
    static constexpr UInt32 kOptionNoTimer = 8;

    CMoviePlayer();
    ~CMoviePlayer() override;

    // Services the movie; the end of the movie is noticed here.
    void Fire() override;

    // The player keeps its own copy of the bytes. -108 when that fails.
    OSStatus OpenFromMemory(const void* data, UInt32 size, const CString& mimeType);
    // -2010 without a movie.
    OSStatus Play(UInt32 startMilliseconds);
    OSStatus Stop();
    OSStatus Seek(UInt32 milliseconds);
    SInt32 GetPosition() const;
    void Close();

    static OSStatus PauseAll();
    static OSStatus ResumeAll();

    CQuickTimeMovie& GetMovie() { return fMovie; }
    double GetTimerInterval() const { return fTimerInterval; }
    bool IsPlaying() const { return fPlaying; }
    bool WasPlaying() const { return fWasPlaying; }
    bool IsInEndCallback() const { return fInEndCallback; }
    UInt32 GetResumePosition() const { return fResumePosition; }
    UInt32 GetOptions() const { return fOptions; }
    void SetOptions(UInt32 options) { fOptions = options; }
    bool IsSoundOnly() const { return fSoundOnly; }
    UInt32 GetVideoFrameCount() const { return fVideoFrameCount; }

    static const std::vector<CMoviePlayer*>& GetPlayers();

protected:
    OSStatus Prepare();

private:
    static void EndProc(movies::Movie movie, void* player);

    CQuickTimeMovie fMovie;
    double fTimerInterval;
    bool fEndCallback = false;
    CData fData;
    bool fPlaying = false;
    bool fInEndCallback = false;
    UInt32 fResumePosition = 0;
    bool fWasPlaying = false;
    UInt32 fOptions = 0;
    bool fSoundOnly = false;
    UInt32 fVideoFrameCount = 0;
};
