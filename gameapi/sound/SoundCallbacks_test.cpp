// The sound layer's memory and music callbacks.

#include "gameapi/sound/SoundCallbacks.h"

#include "gameapi/framework/GameFrameworkRun.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rymusic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Carries one block through its whole life: made from null, grown, shrunk and freed by size 0,
// each call taking over the pointer the last one gave.
TEST(SoundCallbacks, ResizedBlocksKeepTheirContents)
{
    RyMemInit();
    auto* a = static_cast<uint8_t*>(SoundCb_Realloc(nullptr, 40));
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 40; ++i)
        a[i] = uint8_t(i);
    // The old pointer is gone after this call, so only b may be read from here on.
    auto* b = static_cast<uint8_t*>(SoundCb_Realloc(a, 4000));
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(b[i], i);
    auto* c = static_cast<uint8_t*>(SoundCb_Realloc(b, 8));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::memcmp(c, "\0\1\2\3\4\5\6\7", 8), 0);
    EXPECT_EQ(SoundCb_Realloc(c, 0), nullptr);
    SoundCb_Free(nullptr);
    // Adding the header would overflow 32 bits, so the request is refused before the heap is
    // asked.
    EXPECT_EQ(SoundCb_Realloc(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(SoundCallbacks, MusicResetIdlesBothSlots)
{
    auto player = std::make_unique<RyMusicPlayer>();
    player->channels[0].state = RY_MUSIC_SLOT_PLAYING;
    player->channels[0].timeInState = 3.0f;
    player->channels[0].fadeLevel = 0.5f;
    player->channels[1].state = RY_MUSIC_SLOT_IDLE;
    // An idle slot with a nonzero timer shows which fields the reset clears whatever the state.
    player->channels[1].timeInState = 2.0f;
    player->channels[1].fadeSpeed = -1.0f;
    RyMusicPlayer* saved = RyMusicCurrent;
    RyMusicCurrent = player.get();
    SoundCb_ResetMusic();
    // Put back before the checks, so the global no longer points at a player this test frees.
    RyMusicCurrent = saved;
    EXPECT_EQ(player->channels[0].state, RY_MUSIC_SLOT_IDLE);
    EXPECT_EQ(player->channels[0].timeInState, 0.0f);
    EXPECT_EQ(player->channels[0].fadeLevel, 0.0f);
    EXPECT_EQ(player->channels[1].state, RY_MUSIC_SLOT_IDLE);
    EXPECT_EQ(player->channels[1].timeInState, 2.0f) << "an idle slot keeps its timer";
    EXPECT_EQ(player->channels[1].fadeSpeed, 0.0f);
    SoundCb_ResetMusicPlayer(nullptr);
}

} // namespace
