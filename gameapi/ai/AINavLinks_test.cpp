// Navigation links made for the game and their flags.

#include "gameapi/ai/AINavLinks.h"

#include "gameapi/editor/EdClassInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The AI library's link class is not built here: a link that records what
// the operations ask of it.
class RecordingLink : public AINavLinkObject {
public:
    void SetType(int32_t t) override { type = t; }
    void GetOwnerPosition(float* out) override
    {
        for (int a = 0; a < 3; ++a)
            out[a] = owner[a];
    }
    // Keeps the flags as they stood at each update, so tests can check both the number of updates
    // and their order.
    void UpdateInGraph() override { updates.push_back(linkFlags); }
    int32_t type = -1;
    float owner[3] = {};
    std::vector<uint32_t> updates;
};

class RecordingHelper : public EdClassInterface {
public:
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t, const EdCreationContext* context) override
    {
        kind = parameters ? *static_cast<const int32_t*>(parameters) : -1;
        size = parameterSize;
        createFlags = flags;
        // -99 marks a missing context, which a real slot of -1 could not be told from.
        sceneSlot = context ? context->sceneSlot : -99;
        if (refuse)
            return nullptr;
        made.push_back(std::make_unique<RecordingLink>());
        // The owner must be in place before the link is returned, because creation reads its
        // position to choose the direction.
        made.back()->owner[0] = ownerX;
        return made.back().get();
    }
    int32_t kind = 0, size = 0, sceneSlot = 0;
    uint32_t createFlags = 0;
    bool refuse = false;
    float ownerX = 20.0f;
    // Owns the links; the pointers that tests receive are valid as long as the fixture.
    std::vector<std::unique_ptr<RecordingLink>> made;
};

struct NavLinks : ::testing::Test {
    RecordingHelper helper;
    // The helper is a global pointer into this fixture, so it must be withdrawn before the fixture
    // is destroyed.
    void SetUp() override { gAINavLinkHelper = &helper; }
    void TearDown() override { gAINavLinkHelper = nullptr; }
};

const float kStart[3] = {0, 0, 0};
const float kEnd[3] = {10, 0, 0};

TEST_F(NavLinks, CreateStoresTheEndsTypeWidthAndFlags)
{
    // Only the second radius lies below 0.01, so only the end becomes a point.
    const float wide = 2.0f, point = 0.005f;
    auto* link = static_cast<RecordingLink*>(
        AINavLink_Create(3, kEnd, kStart, 7, 4.75f, 0x40000000u, &wide, &point));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(helper.kind, 3);
    // The creation kind arrives in the helper's parameterSize argument.
    EXPECT_EQ(helper.size, kAINavLinkCreationKind);
    EXPECT_EQ(helper.sceneSlot, -1) << "the current level's scene";
    EXPECT_EQ(link->start[0], 0.0f);
    EXPECT_EQ(link->end[0], 10.0f);
    EXPECT_EQ(link->type, 7);
    // A width of 4.75 is cut to 4 in the low byte.
    EXPECT_EQ(link->flagWord, kAINavLinkZeroEnd | 4u);
    EXPECT_EQ(link->linkFlags, 0x40000000u);
    EXPECT_EQ(link->updates, (std::vector<uint32_t>{0, 0x40000000u}));

    AINavLink_SetFlags(link, 0x3);
    AINavLink_ClearFlags(link, 0x40000001u);
    // 0x40000000 with 3 added is 0x40000003; clearing 0x40000001 leaves 2.
    EXPECT_EQ(link->linkFlags, 0x2u);
    // Two updates from creation and one from each setter.
    EXPECT_EQ(link->updates.size(), 4u);
    // A null link is ignored, so callers may pass on a failed creation unchecked.
    AINavLink_SetFlags(nullptr, 1);
    AINavLink_ClearFlags(nullptr, 1);
}

TEST_F(NavLinks, ALinkPointingAwayFromItsOwnerIsReversed)
{
    const float point = 0.0f, wide = 1.0f;
    // The product is 10 * -5 = -50; with the default owner at 20 it is 200 and the link stays as
    // given.
    helper.ownerX = -5.0f; // the owner lies behind the start: reversed
    auto* link = static_cast<RecordingLink*>(AINavLink_Create(0, kEnd, kStart, 0, 1.0f, 0, &wide, &point));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->start[0], 10.0f);
    EXPECT_EQ(link->end[0], 0.0f);
    EXPECT_EQ(link->flagWord, kAINavLinkZeroStart | 1u) << "the radius bits swap with the ends";
}

TEST_F(NavLinks, WidthsAndFailures)
{
    struct Case {
        float width;
        // The fraction is dropped, values of 255 and above stop at 255, and negative or NaN widths
        // give 0.
        uint32_t byte;
    } cases[] = {{0.0f, 0}, {3.99f, 3}, {-2.0f, 0}, {1000.0f, 255}, {NAN, 0}, {255.5f, 255}};
    for (const Case& c : cases) {
        const float r = 1.0f;
        auto* link = AINavLink_Create(0, kEnd, kStart, 0, c.width, 0, &r, &r);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->flagWord & 0xFFu, c.byte) << c.width;
        EXPECT_EQ(link->flagWord & ~0xFFu, 0u) << "radii of 1 mark no point ends";
    }
    // A missing radius counts as a point, so both bits are set.
    auto* none = AINavLink_Create(0, kEnd, kStart, 0, 1.0f, 0, nullptr, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->flagWord, kAINavLinkZeroEnd | kAINavLinkZeroStart | 1u);
    // Two separate failures: first the helper returns no object, then there is no helper at all.
    helper.refuse = true;
    EXPECT_EQ(AINavLink_Create(0, kEnd, kStart, 0, 1.0f, 0, nullptr, nullptr), nullptr);
    gAINavLinkHelper = nullptr;
    EXPECT_EQ(AINavLink_Create(0, kEnd, kStart, 0, 1.0f, 0, nullptr, nullptr), nullptr);
}

} // namespace
