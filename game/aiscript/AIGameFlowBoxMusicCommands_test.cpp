// The overlay command on a music player loaded from a list text.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Loads a short music list into a player of its own, makes that the current player and checks
// which overlay the command leaves current. The command reaches the player only through the
// global, which is put back at the end before the player is destroyed.
TEST(AIGameFlowBoxMusic, PlayOverlayMakesTheNamedOverlayCurrent)
{
    RyMusicPlayer* kept = RyMusicCurrent;
    std::vector<uint8_t> arena(120000);
    // The loader is given this cursor and the arena's end, so the arena must outlive the player's
    // use of the album.
    uint8_t* cursor = arena.data();
    auto player = std::make_unique<RyMusicPlayer>();
    const std::string list = "ALBUM Level1\n"
                             "ACTION music\\fight.ogg ID fight\n"
                             "OVERLAY music\\horn.ogg ID horn\n"
                             "OVERLAY music\\bells.ogg ID bells\n";
    ASSERT_EQ(RyMusicLoadListText(player.get(), list.data(), uint32_t(list.size()), &cursor,
                                  arena.data() + arena.size(), "ENG"),
              1);
    RyMusicCurrent = player.get();
    player->imposePaused = 1; // nothing streams in the test
    RyMusicAlbum* album = player->currentAlbum;
    ASSERT_NE(album, nullptr);
    // Slot 3 holds the current overlay; the command's kind value 8 is 1 << 3. The first overlay of
    // the list, "horn", is current after loading.
    const RyMusicTrack* horn = album->current[3];
    ASSERT_NE(horn, nullptr);
    ASSERT_STREQ(horn->ident, "horn");

    EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "PlayOverlay", {"name=bells"}));
    ASSERT_NE(album->current[3], nullptr);
    EXPECT_STREQ(album->current[3]->ident, "bells");
    // "fight" is in the list, but as an action track, so the search must be limited to the overlay
    // kind. The last try has no "name=" and so names nothing.
    AIGameTest_RunFlowCommand(nullptr, "PlayOverlay", {"name=fight"}); // not an overlay
    AIGameTest_RunFlowCommand(nullptr, "PlayOverlay", {"name=gong"});
    AIGameTest_RunFlowCommand(nullptr, "PlayOverlay", {"bells"});
    EXPECT_STREQ(album->current[3]->ident, "bells") << "unknown names change nothing";
    RyMusicCurrent = nullptr;
    AIGameTest_RunFlowCommand(nullptr, "PlayOverlay", {"name=horn"});
    EXPECT_STREQ(album->current[3]->ident, "bells") << "no music player";
    RyMusicCurrent = kept;
}

} // namespace
