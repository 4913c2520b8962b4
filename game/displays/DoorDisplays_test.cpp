/*
 * Checks DoorDisplays_Stop by lending the global manager a hand-made level list with an engaged
 * display, a null slot and an idle one, then no list at all. HeldDisplay counts its SetEngaged
 * calls, so a needless release shows up too.
 */
#include "game/displays/DisplaySteps.h"

#include "game/displays/InteractiveDisplay.h"
#include "game/displays/InteractiveDisplayManager.h"

#include <gtest/gtest.h>

namespace {

struct HeldDisplay : InteractiveDisplay {
    void SetEngaged(bool on) override { engaged = on; ++changes; }
    bool IsEngaged() const override { return engaged; }
    bool engaged = false;
    int changes = 0;
};

TEST(DoorDisplays, LeavingTheLevelReleasesOnlyTheEngagedDisplays)
{
    InteractiveDisplayManager& m = theInteractiveDisplayManager;
    // The manager is shared by the whole program, so its own list goes back before the stack
    // displays go out of scope.
    InteractiveDisplay** savedDisplays = m.levelDisplays;
    const uint32_t savedCount = m.levelCount;

    HeldDisplay held, idle;
    held.engaged = true;
    InteractiveDisplay* list[] = {&held, nullptr, &idle};
    m.levelDisplays = list;
    m.levelCount = 3;
    DoorDisplays_Stop();
    EXPECT_FALSE(held.engaged);
    EXPECT_EQ(held.changes, 1);
    EXPECT_EQ(idle.changes, 0) << "a display not engaged is left alone";

    m.levelDisplays = nullptr;
    m.levelCount = 0;
    DoorDisplays_Stop(); // no level: nothing to stop

    m.levelDisplays = savedDisplays;
    m.levelCount = savedCount;
}

} // namespace
