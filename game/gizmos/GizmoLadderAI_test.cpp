/*
 * Runs the ladder routes against a fake graph whose hooks record each locator and link. The
 * fixture saves the global hooks and the type id, installs its own and puts the old ones back
 * afterwards. The tests make one ladder, call OnGraphBuilt by hand and compare the recorded
 * points, rises, bits and costs.
 */
#include "game/gizmos/GizmoLadderAI.h"

#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLadderTypes[] = {{RegisterTestA, nullptr}, {Ladder_Register, nullptr}, {nullptr, nullptr}};
// The index of Ladder_Register's row in kLadderTypes; the two must change together.
constexpr int32_t kTypeLadder = 1;
constexpr uint32_t kJump = 0x1, kLadderBit = 0x8;

// A recording graph with flat ground at y 0 and, where asked, a floor at the ladder's top.
class LadderAITest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLadderTypes; }
    struct Locator {
        float point[3];
        float size, rise;
        std::string name;
    };
    struct Link {
        void* from;
        void* to;
        uint32_t bits;
        float cost;
    };
    void SetUp() override
    {
        savedLadder_ = gGizmoLadder;
        savedGraph_ = gLadderAIGraph;
        savedId_ = GizmoLadder_TypeId;
        // The hooks below capture nothing and reach the fixture through this pointer, so it is set
        // before they can run.
        current = this;
        Ladder_InitDefault();
        gGizmoLadder = GizmoLadderHooks{};
        gLadderAIGraph = LadderAIGraphHooks{};
        gLadderAIGraph.jumpBit = kJump;
        gLadderAIGraph.ladderBit = kLadderBit;
        gLadderAIGraph.nodeBelow = [](uint32_t, const float* from, float length, float* point) -> void* {
            EXPECT_FLOAT_EQ(length, 1000.0f);
            // Only a probe from above 1.0 can meet the upper floor: the foot probe starts at 0,
            // the top one at 1.524 + 0.4 = 1.924.
            const float floor = current->topFloor && from[1] > 1.0f ? current->topY : 0.0f;
            // A floor above the start makes the probe fail. One at the same height still counts,
            // which lets the foot at 0 land on the ground at 0.
            if (from[1] < floor)
                return nullptr;
            point[0] = from[0];
            point[1] = floor;
            point[2] = from[2];
            // The route builder only tests the result, so any valid address will do as a node.
            return &current->topFloor;
        };
        gLadderAIGraph.createLocator = [](uint32_t, const float* p, float size, float rise, const char* name,
                                          GizmoLadder*) -> void* {
            current->locators.push_back({{p[0], p[1], p[2]}, size, rise, name});
            // The handle is the number of locators so far, 1 for the first, so it is never null
            // and differs between the two ends of a ladder.
            return reinterpret_cast<void*>(static_cast<uintptr_t>(current->locators.size()));
        };
        gLadderAIGraph.link = [](uint32_t, void* from, void* to, uint32_t bits, float cost, GizmoLadder*) {
            current->links.push_back({from, to, bits, cost});
        };
        GizmoLadderAI_Install();
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The base fixture goes down first, while the fake hooks and the pointer they use are
        // still in place.
        GizmoFixture::TearDown();
        gGizmoLadder = savedLadder_;
        gLadderAIGraph = savedGraph_;
        GizmoLadder_TypeId = savedId_;
        GizmoLadder_SetTypes(nullptr);
        current = nullptr;
    }
    GizmoLadderManager* Ladders() { return static_cast<GizmoLadderManager*>(GizmoSys_GetManager(sys, kTypeLadder)); }
    GizmoLadder* Make(uint8_t height)
    {
        const float at[3] = {0.0f, 0.0f, 0.0f};
        auto* g = static_cast<GizmoLadder*>(GizmoManager::CreateGizmo(Ladders(), &world, at, 0, 0));
        // Height and type name are set before Reset; for height 20 the tests then expect a climb
        // of 20 x 0.0762 = 1.524.
        g->height = height;
        std::strcpy(g->name, "steps");
        std::strcpy(g->typeName, "DEFAULT");
        g->Reset(&world);
        return g;
    }

    static LadderAITest* current;
    std::vector<Locator> locators;
    std::vector<Link> links;
    bool topFloor = false;
    float topY = 0.0f;

private:
    GizmoLadderHooks savedLadder_{};
    LadderAIGraphHooks savedGraph_{};
    int32_t savedId_ = -1;
};
LadderAITest* LadderAITest::current = nullptr;

TEST_F(LadderAITest, ALocatorAtTheFootAndOneBehindTheTopWithLinksBothWays)
{
    Make(20); // 1.524 high
    topFloor = true;
    topY = 1.5f;
    Ladders()->OnGraphBuilt(1);
    ASSERT_EQ(locators.size(), 2u);
    EXPECT_EQ(locators[0].name, "steps_a");
    EXPECT_NEAR(locators[0].point[2], -0.26f, 1e-5f);
    EXPECT_FLOAT_EQ(locators[0].point[1], 0.0f);
    EXPECT_FLOAT_EQ(locators[0].rise, 0.0f);
    EXPECT_EQ(locators[1].name, "steps_b");
    EXPECT_NEAR(locators[1].point[2], 0.26f, 1e-5f);
    EXPECT_FLOAT_EQ(locators[1].point[1], 1.5f); // onto the floor at the top
    EXPECT_NEAR(locators[1].rise, 1.524f - 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(locators[1].size, 0.2f);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].bits, kLadderBit);
    EXPECT_FLOAT_EQ(links[0].cost, 20 * 0.15f);
    // The way down starts at the locator where the way up ended.
    EXPECT_EQ(links[1].from, links[0].to);
    EXPECT_EQ(links[1].bits, kJump | kLadderBit);
    EXPECT_FLOAT_EQ(links[1].cost, 20 * 0.0375f);
}

TEST_F(LadderAITest, WithoutAFloorAtTheTopTheUpperLocatorIsLoweredBack)
{
    Make(20);
    Ladders()->OnGraphBuilt(1);
    ASSERT_EQ(locators.size(), 2u);
    // The probe from above the top finds the ground far below; nothing stops it on the way.
    EXPECT_FLOAT_EQ(locators[1].point[1], 0.0f);
    topFloor = true;
    topY = 5.0f; // a floor above the probe point: not found
    locators.clear();
    links.clear();
    Ladders()->OnGraphBuilt(1);
    ASSERT_EQ(locators.size(), 2u);
    EXPECT_NEAR(locators[1].point[1], 1.524f, 1e-5f);
    // The lowered locator is level with the end of the climb, so nothing is left over: 0 + 1.524 -
    // 1.524.
    EXPECT_FLOAT_EQ(locators[1].rise, 0.0f);
}

} // namespace
