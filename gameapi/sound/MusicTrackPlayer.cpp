/*
 * Runs a small state machine, held in gMusicPlayer, over two stream channels. Music_PlayTrack
 * either starts a track at once or marks it as pending; Music_Update then counts frames, sends the
 * pending start and moves fades and held states on to state 4 or 0. The functions here assign only
 * states 0, 4, 7 and 11, so the others have to be set through gMusicPlayer. Stream commands go
 * through gMusicStreamOps, and requests have no effect until a track table is set.
 */
#include "gameapi/sound/MusicTrackPlayer.h"

#include "ry2api/rysound3/rysoundsystem.h"

MusicPlayerState gMusicPlayer = {nullptr, 0, 0, kMusicNoTrack, kMusicNoTrack, kMusicNoTrack, 0, 0, 0, 0, 0, 0,
                                 {0, 0}, 0, 0.0f, 0, nullptr};
float gMusicMasterVolume = 1.0f;

namespace {

void StartOnStream(int32_t track, int32_t channel, int32_t offset)
{
    RyStereoDescriptor d{uint32_t(track), uint32_t(channel), float(offset), 1.0f, 0, 2u << 16};
    RySoundPlayStereoDesc(&d);
}
// Zero differs from the all-ones word, so the default table lets resumes through.
uint32_t NoTestWord() { return 0; }

bool Busy(int32_t channel) { return gMusicStreamOps.state(channel) == 2; }

// Truncates to a whole number: volume 50 at factor 0.5 and master volume 1 gives 25. The track is
// not checked here, so callers must compare it with trackCount first.
int32_t Volume(uint16_t track, float factor)
{
    const MusicPlayerState& m = gMusicPlayer;
    return int32_t(float(m.tracks[track].volume) * factor * gMusicMasterVolume);
}

// Starts the requested track on the channel (the saved offset used once).
void StartOn(uint16_t track, int32_t channel)
{
    MusicPlayerState& m = gMusicPlayer;
    m.pendingStart = 0;
    gMusicStreamOps.stop(channel);
    gMusicStreamOps.update();
    gMusicStreamOps.start(track, channel, m.startOffset);
    gMusicStreamOps.update();
    // CountFramesAndReissue watches this channel, and clearing the counter begins the 64-frame
    // spacing to the next start.
    m.startingChannel = uint16_t(channel);
    m.frames = 0;
    m.startOffset = 0;
}

// While the starting channel is free the frame counter runs (to 128); past
// 64 frames a waiting start goes out.
void CountFramesAndReissue()
{
    MusicPlayerState& m = gMusicPlayer;
    // The cap keeps the 16-bit counter from wrapping round to a small value, which would make an
    // old start look recent.
    if (!Busy(m.startingChannel) && m.frames < 128)
        ++m.frames;
    // The call passes the checks in Music_PlayTrack because pendingStart is still set and more
    // than 64 frames have passed. A request made at frame 0 therefore goes out on the 65th free
    // frame.
    if (m.frames > 64 && m.pendingStart)
        Music_PlayTrack(m.requested);
}

} // namespace

// The entries follow the member order of the struct, which makes command4 the pause and command5
// the resume.
MusicStreamOps Music_DefaultStreamOps()
{
    return {RyStreamStop, RyStreamPause, RyStreamResume, StartOnStream, RyStreamSetVolume,
            RyStreamStatus, RySoundUpdate, NoTestWord};
}
MusicStreamOps gMusicStreamOps = Music_DefaultStreamOps();

// Only the pointer is kept, so the table must outlive its use here.
void Music_SetTrackTable(const MusicTrackEntry* tracks, int32_t count)
{
    gMusicPlayer.tracks = tracks;
    gMusicPlayer.trackCount = tracks ? count : 0;
}

// Clears the bookkeeping, including disabled and holdFlags, but sends nothing to the streams;
// music that is playing goes on.
void Music_Reset()
{
    const MusicTrackEntry* tracks = gMusicPlayer.tracks;
    const int32_t count = gMusicPlayer.trackCount;
    gMusicPlayer = {tracks, count, 0, kMusicNoTrack, kMusicNoTrack, kMusicNoTrack, 0, 0, 0, 0, 0, 0,
                    {0, 0}, 0, 0.0f, 0, nullptr};
}

// Accepts requests in states 0, 4 and 11 to 13; in the fading and waiting states they are dropped.
// The range is checked before the number is narrowed to 16 bits.
void Music_PlayTrack(int32_t track)
{
    MusicPlayerState& m = gMusicPlayer;
    if (!m.tracks || track < 0 || track > m.trackCount - 1)
        return;
    const uint16_t t = uint16_t(track);
    if (m.state == 0 || m.state == 4) {
        // The track already asked for is not restarted, unless its start is still pending; that
        // exception is what lets the delayed call through.
        if (t == m.requested && !m.pendingStart)
            return;
        m.requested = m.main = m.fadingOut = t;
        m.channelFlags[m.channel & 1] = 0;
        // The track is already recorded above, so among several early requests the last one wins.
        if (m.state == 4 && m.frames < 64) {
            m.pendingStart = 1;
            return;
        }
        StartOn(t, 1 - (m.channel & 1));
    } else if (m.state >= 11 && m.state <= 13) {
        if (t == m.main && !m.pendingStart)
            return;
        m.main = m.fadingOut = m.requested = t;
        m.state = 11;
        m.channelFlags[m.channel & 1] = 0;
        // A held start uses the current channel, the one Music_Update later resumes and sets to
        // full volume.
        if (m.frames > 63)
            StartOn(t, m.channel & 1);
        else
            m.pendingStart = 1;
    }
}

void Music_Update(float frameTime)
{
    MusicPlayerState& m = gMusicPlayer;
    if (m.disabled || frameTime == 0.0f)
        return;
    const int32_t current = m.channel & 1;
    const int32_t other = 1 - current;
    switch (m.state) {
    case 4: {
        CountFramesAndReissue();
        // A pending resume waits until the 25th frame counted since the start.
        if (m.frames <= 24)
            return;
        if (m.pendingResume) {
            if (gMusicStreamOps.testWord() != 0xFFFFFFFFu) {
                if (m.state < 11 || m.state > 13)
                    gMusicStreamOps.command5(current);
                if (m.state >= 5 && m.state <= 10)
                    gMusicStreamOps.command5(other);
            }
            m.pendingResume = 0;
        }
        return;
    }
    case 5:
    case 6:
    case 7:
    case 9: {
        // States 6 and 9 fade in half a second, 5 and 7 in five seconds.
        m.fade += frameTime * (m.state == 6 || m.state == 9 ? 2.0f : 0.2f);
        if (m.fade >= 1.0f) {
            m.fade = 1.0f;
            // States 5 and 6 only pause the outgoing stream, so it can be resumed; 7 and 9 stop
            // it.
            if (m.state == 5 || m.state == 6)
                gMusicStreamOps.command4(other);
            else
                gMusicStreamOps.stop(other);
            m.state = 4;
            m.frames = 0;
        }
        // Runs after the end test too, so the last step sets exactly full volume and zero.
        if (m.main != kMusicNoTrack && m.main < m.trackCount)
            gMusicStreamOps.setVolume(current, Volume(m.main, m.fade));
        if (m.fadingOut != kMusicNoTrack && m.fadingOut < m.trackCount)
            gMusicStreamOps.setVolume(other, Volume(m.fadingOut, 1.0f - m.fade));
        return;
    }
    case 8:
    case 10:
        // Once the current stream is free, the slow fade of state 7 begins.
        if (!Busy(current))
            m.state = 7;
        return;
    case 11:
    case 12:
    case 13: {
        const bool held = m.holdFlags && (*m.holdFlags & 2u);
        if (held || Busy(other)) {
            // A hold or a busy stream restarts the count, so the nine free frames have to follow
            // one another.
            m.waitFrames = 0;
        } else {
            if (m.waitFrames < 64)
                ++m.waitFrames;
            // State 13 keeps counting but does not leave by this way.
            if (m.waitFrames >= 9 && m.main != kMusicNoTrack && m.main < m.trackCount && m.state != 13 &&
                !Busy(current) && !m.pendingStart) {
                if (m.state == 12) {
                    m.state = 0;
                    gMusicStreamOps.stop(0);
                    gMusicStreamOps.stop(1);
                } else {
                    m.state = 4;
                    gMusicStreamOps.stop(other);
                    gMusicStreamOps.command5(current);
                }
                m.fade = 1.0f;
                gMusicStreamOps.setVolume(current, Volume(m.main, 1.0f));
                gMusicStreamOps.update();
                m.frames = 0;
                // Forgetting the request lets the same track be asked for again in state 4.
                m.requested = kMusicNoTrack;
            }
        }
        CountFramesAndReissue();
        return;
    }
    default:
        return;
    }
}
