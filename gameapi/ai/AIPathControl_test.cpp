/*
 * Runs path controllers against a small set of fake targets. The fixture installs hook functions
 * that read those targets, builds a manager with one edge group holding one edge, and makes a
 * fresh system for each test. A test then typically changes a target's frame or answer, updates
 * the system and looks at the open state or the edge's flags. Controllers keep pointers into the
 * target vector, so its elements may change but the vector must not grow once a controller exists.
 */
#include "gameapi/ai/AIPathControl.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AINavGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A recording stand-in for the game's targets: named objects with a frame,
// a frame count and an answer to the kind's own test.
struct Target {
    std::string name;
    float frame = 0.0f;
    float count = 0.0f;
    int32_t answer = 1;
};
std::vector<Target>* gTargets = nullptr;

void* Find(int32_t, const char* name)
{
    for (Target& t : *gTargets)
        if (t.name == name)
            return &t;
    return nullptr;
}
int32_t TestTarget(int32_t, void* target, int16_t, uint8_t) { return target ? static_cast<Target*>(target)->answer : 1; }
Target gTimer{"timer", 0.0f, 0.0f, 1};
// The timer's controller carries a null target, so its frame comes from gTimer and the pointer
// isn't touched.
float Frame(int32_t kind, void* target) { return kind == kAIPathTimer ? gTimer.frame : static_cast<Target*>(target)->frame; }
float Count(int32_t kind, void* target) { return kind == kAIPathTimer ? gTimer.count : static_cast<Target*>(target)->count; }

class PathControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTargets = &targets_;
        gAIPathTargetHooks = {Find, TestTarget, Frame, Count};
        group_ = ConvexGraph_NewEdgeGroup(&manager_, 0, 0);
        group_->SetName("Bridge");
        group_->edges = {&edge_};
        data_.world = &manager_;
        system_ = AIPathControlSys_Create();
        targets_ = {{"saw", 1.0f, 10.0f, 1}, {"long", 1.0f, 5000.0f, 1}, {"pile", 0.0f, 0.0f, 0}};
        gTimer = {"timer", 0.0f, 0.0f, 1};
    }
    void TearDown() override
    {
        // The system goes first, while the manager its controllers refer to still exists; the
        // hooks are then emptied so that no later call reaches functions that read the null
        // gTargets.
        AIPathControlSys_Delete(system_);
        gAIPathTargetHooks = {};
        gTargets = nullptr;
    }
    AIPathController* Make(int32_t kind, const char* target, int32_t raw = 0, const char* group = "bridge")
    {
        // The null target makes creation look the name up through Find. The default group name
        // differs from "Bridge" only in case, so these tests also rely on a lookup that ignores
        // case.
        return AIPathController_Create(system_, &data_, 0, 0, group, kind, target, raw, -1, nullptr);
    }
    std::vector<int32_t> Bits(const AIPathController* c, int32_t n)
    {
        std::vector<int32_t> bits;
        for (int32_t i = 0; c->frameMask && i < n; ++i)
            if (c->frameMask->Test(i))
                bits.push_back(i);
        return bits;
    }

    AIManager manager_;
    ConvexEdge edge_;
    EdgeGroup* group_ = nullptr;
    AILevelData data_;
    AIPathControlSys* system_ = nullptr;
    std::vector<Target> targets_;
};

TEST_F(PathControl, CreationNeedsSystemGroupAndTarget)
{
    EXPECT_EQ(Make(kAIPathTimer, nullptr, 1), nullptr); // the timer only by raw value 0
    EXPECT_NE(Make(kAIPathTimer, nullptr, 0), nullptr);
    EXPECT_EQ(Make(kAIPathSpecial, "nothing"), nullptr);
    EXPECT_EQ(Make(kAIPathSpecial, "saw", 0, "NoGroup"), nullptr);
    EXPECT_EQ(Make(kAIPathSpecial, "saw", 0, nullptr), nullptr);
    EXPECT_EQ(AIPathController_Create(nullptr, &data_, 0, 0, "Bridge", 0, "saw", 0, -1, nullptr), nullptr);
    EXPECT_NE(Make(kAIPathNever, nullptr), nullptr); // needs no target
    // Only the timer with raw value 0 and the never kind were linked; refused calls leave the
    // count alone.
    EXPECT_EQ(system_->count, 2);
}

TEST_F(PathControl, FrameRangesMarkTheirBits)
{
    struct Case {
        int32_t first, last;
        std::vector<int32_t> bits;
    } cases[] = {
        {-1, -1, {9}},
        {1, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {-2, -2, {8}},
        {3, 4, {2, 3}},
        {0, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        // Each case gets its own controller because a range adds to an existing mask, and bits of
        // earlier cases would show up.
        AIPathController* p = Make(kAIPathSpecial, "saw");
        ASSERT_NE(p, nullptr);
        AIPathController_SetFrameRange(p, c.first, c.last);
        EXPECT_EQ(Bits(p, 1024), c.bits) << c.first << ", " << c.last;
    }
    // A kind without frames makes no mask.
    AIPathController* pile = Make(kAIPathBrickPile, "pile");
    AIPathController_SetFrameRange(pile, 1, -1);
    EXPECT_EQ(pile->frameMask, nullptr);
}

TEST_F(PathControl, UpdateSwitchesTheGroupByTheFrameBit)
{
    AIPathController* p = Make(kAIPathSpecial, "saw");
    p->closedMask = 0x80000000u;
    // Frames 3 to 5 are bits 2 to 4. Frame 5.9 truncates to 5 and is still open, frame 6 reads bit
    // 5 and closes, and frame 4 in the last step closes because the test answers 0.
    AIPathController_SetFrameRange(p, 3, 5);
    Target& saw = targets_[0];
    struct Step {
        float frame;
        int32_t active;
        bool open;
    } steps[] = {{1.0f, 1, false}, {3.0f, 1, true}, {5.9f, 1, true}, {6.0f, 1, false}, {4.0f, 0, false}};
    for (const Step& s : steps) {
        saw.frame = s.frame;
        saw.answer = s.active;
        AIPathControlSys_Update(system_);
        EXPECT_EQ(p->IsOpen(), s.open) << s.frame;
        EXPECT_EQ(edge_.required & 0x80000000u, s.open ? 0u : 0x80000000u) << s.frame;
    }
    // Without a mask the special's own test decides.
    AIPathControlSys_Clear(system_);
    AIPathController* plain = Make(kAIPathSpecial, "saw");
    saw.answer = 1;
    AIPathControlSys_Update(system_);
    EXPECT_TRUE(plain->IsOpen());
}

TEST_F(PathControl, AControllerWhoseGroupIsDeletedSwitchesNothing)
{
    AIPathController* p = Make(kAIPathSpecial, "saw");
    p->closedMask = 0x80000000u;
    targets_[0].answer = 0;
    AIPathControlSys_Update(system_);
    EXPECT_EQ(edge_.required & 0x80000000u, 0x80000000u);
    // A set-up deletes the manager's edge groups and makes new ones.
    AIManager_DeleteEdgeGroups(&manager_);
    EXPECT_EQ(p->edgeGroup, nullptr);
    // With the flags zeroed, any flag set by the next update would show.
    edge_.required = 0;
    AIPathControlSys_Update(system_);
    EXPECT_EQ(edge_.required, 0u);
}

TEST_F(PathControl, BeyondTheLimitFrameTheLastBitHolds)
{
    AIPathController* p = Make(kAIPathSpecial, "long");
    AIPathController_SetFrameRange(p, -1, -1); // the limit: bit 1023
    Target& t = targets_[1];
    // The count of 5000 is cut to 1024, and so are all three frames, which therefore read bit
    // 1023.
    for (float f : {1024.0f, 1500.0f, 4999.0f}) {
        t.frame = f;
        AIPathControlSys_Update(system_);
        EXPECT_TRUE(p->IsOpen()) << f;
    }
    // Frame 1023 reads bit 1022, which the range didn't mark.
    t.frame = 1023.0f;
    AIPathControlSys_Update(system_);
    EXPECT_FALSE(p->IsOpen());
}

TEST_F(PathControl, KindRules)
{
    AIPathController* never = Make(kAIPathNever, nullptr);
    AIPathController* blowup = Make(kAIPathBlowup, "pile"); // always, whatever the target says
    AIPathController* pile = Make(kAIPathBrickPile, "pile");
    AIPathController* timer = Make(kAIPathTimer, nullptr, 0);
    // The count must be set before the range: with 0 frames no mask would be made, and the timer
    // would then be open at any frame. Range 2..2 marks bit 1 alone.
    gTimer.count = 4.0f;
    AIPathController_SetFrameRange(timer, 2, 2);
    gTimer.frame = 2.0f;
    AIPathControlSys_Update(system_);
    EXPECT_FALSE(never->IsOpen());
    EXPECT_TRUE(blowup->IsOpen());
    EXPECT_FALSE(pile->IsOpen());
    EXPECT_TRUE(timer->IsOpen());
    targets_[2].answer = 1;
    gTimer.frame = 3.0f;
    AIPathControlSys_Update(system_);
    EXPECT_TRUE(pile->IsOpen());
    EXPECT_FALSE(timer->IsOpen());
}

} // namespace
