#include "game/app/HookTables.h"

#include "game/actions/Minecarts.h"
#include "game/controls/ControlsOverlay.h"
#include "game/locomote/GizmoLocomote.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool Named(const char* entry)
{
    const std::vector<std::string> nulls = HookTables_NullEntries();
    return std::find(nulls.begin(), nulls.end(), entry) != nulls.end();
}

void Draw(int32_t, int32_t, float) {}
void Sound(int32_t) {}

} // namespace

// The check names a required entry by table and entry while it is null, and
// only then.
TEST(HookTablesTest, ARequiredEntryIsNamedWhileItIsEmpty)
{
    const ControlsOverlay saved = gControlsOverlay;
    gControlsOverlay.draw = Draw;
    gControlsOverlay.sound = Sound;
    EXPECT_FALSE(Named("gControlsOverlay.draw"));
    EXPECT_FALSE(Named("gControlsOverlay.sound"));
    gControlsOverlay.sound = nullptr;
    EXPECT_FALSE(Named("gControlsOverlay.draw"));
    EXPECT_TRUE(Named("gControlsOverlay.sound"));
    EXPECT_GT(HookTables_EntryCount(), 0);
    gControlsOverlay.draw = saved.draw;
    gControlsOverlay.sound = saved.sound;
}

// The list reaches the tables of every folder, not the first alone: an empty
// entry of a construction's or a minecart's table is named as well.
TEST(HookTablesTest, TheListSpansTheTablesOfEveryFolder)
{
    const auto keptLocomote = gGizmoLocomote.rumble;
    const auto keptMinecart = gMinecartServices.rumble;
    gGizmoLocomote.rumble = nullptr;
    gMinecartServices.rumble = nullptr;
    EXPECT_TRUE(Named("gGizmoLocomote.rumble"));
    EXPECT_TRUE(Named("gMinecartServices.rumble"));
    gGizmoLocomote.rumble = [](float, float) {};
    EXPECT_FALSE(Named("gGizmoLocomote.rumble"));
    gGizmoLocomote.rumble = keptLocomote;
    gMinecartServices.rumble = keptMinecart;
}
