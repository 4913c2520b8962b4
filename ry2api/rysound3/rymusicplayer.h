#pragma once

// The music player over the engine's music record (ry2api/rycore/rymusic.h):
// the commands of its track list and the stream set-up that the record's
// loader runs, and the playing of its tracks on the two stereo streams,
// cross-fading between its two channels.

#include "ry2api/rycore/rymusic.h"

#include <cstdint>

struct RyParser;

// Installs the list's commands and the stream set-up into the record's loader.
void RyMusicInstallHandlers();
// Installs the handlers and initialises the player from the list file (or text
// in memory) with the language that replaces "$lang"; 1 when an album with
// tracks was read, else 0 (cursor unchanged, nothing kept).
int32_t RyMusicLoadList(RyMusicPlayer* player, const char* path, uint8_t** cursor, uint8_t* end, const char* language);
int32_t RyMusicLoadListText(RyMusicPlayer* player, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end,
                            const char* language);
// A track of the kind from the parser's next word and the rest of the line.
void RyMusicDefineTrack(RyMusicPlayer* player, uint32_t kind, RyParser* parser);
void RyMusicCmdIdent(RyParser* parser, void* player);
void RyMusicCmdAction(RyParser* parser, void* player);
// The list's name for the record's pooled strings.
inline const char* RyMusicPoolString(RyMusicPlayer* player, const char* text)
{
    return RyMusicAddName(player, text);
}

// Sets the fourth and fifth words of entry n of the registered player's
// stream table, unless sound is off; an index outside the table does nothing.
void RySoundStreamSetPair(int32_t stream, uint32_t first, uint32_t second);

int32_t RyMusicFindTrack(RyMusicPlayer* player, uint32_t kind, const char* name);
int32_t RyMusicSetKindTrack(RyMusicPlayer* player, uint32_t kind, int32_t packed);
void RyMusicFadeVolume(RyMusicPlayer* player, float volume, float seconds);
int32_t RyMusicPlayKind(RyMusicPlayer* player, uint32_t kind);
int32_t RyMusicPlay(RyMusicPlayer* player, uint32_t kind, uint32_t flags);
int32_t RyStreamPlayTrack(RyMusicPlayer* player, uint32_t kind, uint32_t flags);
int32_t RyMusicStopKinds(RyMusicPlayer* player, uint32_t kinds, uint32_t flags);
int32_t RyMusicStop(RyMusicPlayer* player, uint32_t flags);
int32_t RyMusicPauseKinds(RyMusicPlayer* player, uint32_t kinds);
int32_t RyMusicResumeKinds(RyMusicPlayer* player, uint32_t kinds);
void RyMusicImposePause(RyMusicPlayer* player);
void RyMusicImposeResume(RyMusicPlayer* player);
// The stream-player names of the pause under imposed pages and its resume.
inline void RyStreamPlayerPause(RyMusicPlayer* player) { RyMusicImposePause(player); }
inline void RyStreamPlayerResume(RyMusicPlayer* player) { RyMusicImposeResume(player); }
void RyMusicUpdate(RyMusicPlayer* player, float seconds);
int32_t RyMusicIsSettled(RyMusicPlayer* player, uint32_t kinds, int32_t packed);
// Both channels back to idle.
void RyMusicResetChannels(RyMusicPlayer* player);
// 0, 1, 2 or 4 for the channel that plays the track (or, for -1, a track of the kinds).
int32_t RyMusicGetTrackState(RyMusicPlayer* player, uint32_t kinds, int32_t packed);
// Each kind's volume, kept within 0 to 1.
void RyMusicSetKindVolume(RyMusicPlayer* player, uint32_t kinds, float volume);
