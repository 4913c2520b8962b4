// The overlay system's passes: slot order, empty and inactive slots skipped.
#include "gameapi/framework/GameFrameworkState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both passes append here in call order, so a single comparison checks which overlays ran and in
// what sequence.
std::vector<std::string> gCalls;

struct Named : FrameworkOverlay {
    explicit Named(const char* n) : name(n) { active = 1; }
    void Update() override { gCalls.push_back(std::string("update ") + name); }
    void Render() override { gCalls.push_back(std::string("draw ") + name); }
    const char* name;
};

TEST(OverlaySystem, PassesSkipEmptyAndInactiveSlots)
{
    Named a("a"), b("b"), c("c");
    b.active = 0;
    OverlaySystem system;
    // The slots are filled in the order 15, 3, 7, while the expected calls go by slot number: c in
    // 7 comes before a in 15, and b in 3 stays out because it is inactive.
    system.overlays[15] = &a;
    system.overlays[3] = &b;
    system.overlays[7] = &c;
    gCalls.clear();
    system.Update(nullptr, nullptr, 0);
    system.Render(nullptr, nullptr, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"update c", "update a", "draw c", "draw a"}));
}

} // namespace
