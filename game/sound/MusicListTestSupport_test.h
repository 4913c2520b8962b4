#pragma once

// A music player made current for a test, its album read from a list text
// (e.g. "ALBUM level\nQUIET calm.ogg\nACTION fight.ogg\n"), so that the game's
// track look-ups ask the real player. The previous player comes back after.

#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CurrentMusicList {
    explicit CurrentMusicList(const std::string& list)
    {
        uint8_t* cursor = arena.data();
        loaded = RyMusicLoadListText(player.get(), list.data(), uint32_t(list.size()), &cursor,
                                     arena.data() + arena.size(), "ENG");
        player->imposePaused = 1; // nothing streams in a test
        RyMusicCurrent = player.get();
    }
    ~CurrentMusicList() { RyMusicCurrent = kept; }
    CurrentMusicList(const CurrentMusicList&) = delete;
    CurrentMusicList& operator=(const CurrentMusicList&) = delete;
    // The packed track of the kind and name as the player answers it (-1: none).
    int32_t Find(uint32_t kind, const char* name) const { return RyMusicFindTrack(player.get(), kind, name); }

    RyMusicPlayer* kept = RyMusicCurrent;
    std::vector<uint8_t> arena = std::vector<uint8_t>(120000);
    std::unique_ptr<RyMusicPlayer> player = std::make_unique<RyMusicPlayer>();
    int32_t loaded = 0;
};
