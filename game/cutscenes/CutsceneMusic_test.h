#pragma once

// A music player made current for the test, whose album holds the cutscene
// track "theme" (kind 16), so that the table and the device find it. Over a
// sound system that registered ThemeStream() it can stream the theme for real.

#include "host/events/EventLoop.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/OggFixture_test.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CutsceneThemeMusic {
    // With streams, the theme's starts reach the sound system's streams;
    // otherwise the player is held paused and nothing streams.
    explicit CutsceneThemeMusic(bool streams = false)
    {
        uint8_t* cursor = arena.data();
        const std::string list = "ALBUM cutscenes\nCUTSCENE music\\theme.ogg ID theme\n";
        RyMusicLoadListText(player.get(), list.data(), uint32_t(list.size()), &cursor, arena.data() + arena.size(),
                            "ENG");
        player->imposePaused = streams ? 0 : 1;
        RyMusicCurrent = player.get();
    }
    ~CutsceneThemeMusic() { RyMusicCurrent = kept; }
    CutsceneThemeMusic(const CutsceneThemeMusic&) = delete;
    CutsceneThemeMusic& operator=(const CutsceneThemeMusic&) = delete;

    // The theme's file, {game path, bytes}, for the sound system to register.
    static std::pair<std::string, std::string> ThemeStream()
    {
        return {"music\\theme.ogg", ry::test::MakeOgg(2, 22050, 44100)};
    }
    // The theme's packed track as the player answers it.
    int32_t Theme() const { return RyMusicFindTrack(player.get(), 16, "theme"); }
    // The packed track the player would start for kind 16 now (-1: none).
    int32_t CurrentTrack() const { return RyMusicFindTrack(player.get(), 16, nullptr); }
    // The channel the theme is on, or null.
    const RyMusicChannel* ThemeChannel() const
    {
        const RyMusicAlbum* album = player->currentAlbum;
        const int32_t theme = Theme();
        if (!album || theme < 0)
            return nullptr;
        const RyMusicTrack* track = &album->tracks[theme & 2047];
        for (const RyMusicChannel& c : player->channels)
            if ((c.active ? c.overlayTrack : c.mainTrack) == track)
                return &c;
        return nullptr;
    }
    // Pumps the event loop and the player until the theme's stream plays
    // (the state cutscenes wait for); false when it never does.
    bool WaitUntilReady()
    {
        for (int i = 0; i < 4000; ++i) {
            if (RyMusicGetTrackState(player.get(), 16, Theme()) == 4)
                return true;
            host::events::LoopEvent event;
            host::events::ReceiveNextEvent(nullptr, 0, 0.005, &event);
            RyMusicUpdate(player.get(), 0.005f);
        }
        return RyMusicGetTrackState(player.get(), 16, Theme()) == 4;
    }

    RyMusicPlayer* kept = RyMusicCurrent;
    std::vector<uint8_t> arena = std::vector<uint8_t>(120000);
    std::unique_ptr<RyMusicPlayer> player = std::make_unique<RyMusicPlayer>();
};
