/*
 * Fills two entries of the global gControlsOverlay, empties one, and looks for their names in the
 * null list after each step.
 */
#include "game/app/HookTables.h"

#include "game/controls/ControlsOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool Named(const char* entry)
{
    // Fetched anew on each call, so the answer follows the latest assignment.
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
    // EXPECT checks carry on after a failure, so the restoring lines at the end still run.
    EXPECT_FALSE(Named("gControlsOverlay.draw"));
    EXPECT_FALSE(Named("gControlsOverlay.sound"));
    gControlsOverlay.sound = nullptr;
    EXPECT_FALSE(Named("gControlsOverlay.draw"));
    EXPECT_TRUE(Named("gControlsOverlay.sound"));
    EXPECT_GT(HookTables_EntryCount(), 0);
    gControlsOverlay.draw = saved.draw;
    gControlsOverlay.sound = saved.sound;
}
