#pragma once

// A music player made current for the test, whose album holds the cutscene
// track "theme" (kind 16), so that the table and the device find it.

#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CutsceneThemeMusic {
    CutsceneThemeMusic()
    {
        uint8_t* cursor = arena.data();
        const std::string list = "ALBUM cutscenes\nCUTSCENE music\\theme.ogg ID theme\n";
        RyMusicLoadListText(player.get(), list.data(), uint32_t(list.size()), &cursor, arena.data() + arena.size(),
                            "ENG");
        player->imposePaused = 1; // nothing streams in a test
        RyMusicCurrent = player.get();
    }
    ~CutsceneThemeMusic() { RyMusicCurrent = kept; }
    CutsceneThemeMusic(const CutsceneThemeMusic&) = delete;
    CutsceneThemeMusic& operator=(const CutsceneThemeMusic&) = delete;
    // The theme's packed track as the player answers it.
    int32_t Theme() const { return RyMusicFindTrack(player.get(), 16, "theme"); }

    RyMusicPlayer* kept = RyMusicCurrent;
    std::vector<uint8_t> arena = std::vector<uint8_t>(120000);
    std::unique_ptr<RyMusicPlayer> player = std::make_unique<RyMusicPlayer>();
};
