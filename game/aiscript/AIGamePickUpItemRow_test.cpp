// The scripted pick-up and gift of items of a real item gizmo manager: the
// nearest free one or one of the named, walked to or taken at once.

#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIMoveOrdersTestSupport_test.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIScript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The tests run script rows by name through AIGameTest_RunRow on one character, with a world and
// an item manager set up by the fixture. A scenario can span several Run calls: first = 1 starts
// the action with its words, and first = 0 continues it with no words, so the row has to remember
// its target in between. A result of 0 means the walk goes on and 1 means the action has ended.
// The moves the row leaves pile up in orders_ over the calls, and the test reads them there.
constexpr GizmoTypeTableRow kItemTypes[] = {{GizItem_Register, "GizItems"}, {nullptr, nullptr}};

class AIGamePickUpItemRow : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kItemTypes; }
    void SetUp() override
    {
        // Both globals are kept before the base SetUp runs, so that TearDown can put back the
        // values from outside the fixture.
        keptType_ = gGizItemType;
        keptWorld_ = gCurrentWorld;
        GizmoFixture::SetUp();
        gCurrentWorld = &world;
        characters_.emplace();
        self_ = characters_->Add("Hero", kCharInUse | kCharActive);
        Character_InitItemSlots(Character_ItemArea(self_));
        self_->baseRadius = 0.5f;
        orders_.Arm(&self_->ai.creature);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the characters go first, and the base TearDown
        // still finds the test's world and item type in the globals.
        characters_.reset();
        GizmoFixture::TearDown();
        gCurrentWorld = keptWorld_;
        gGizItemType = keptType_;
    }
    GizItem* Item(const char* name, float x)
    {
        auto* g = static_cast<GizItem*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, gGizItemType), &world, nullptr, 0, 0));
        // The copy has no length check, so test names must fit the gizmo's name array.
        std::strcpy(g->name, name);
        g->type = &type_;
        g->itemFlags = kGizItemAvailable;
        g->position[0] = x;
        // The radius enters the expected goal: 1 + 0.25 = 1.25.
        g->radius = 0.25f;
        return g;
    }
    int32_t Run(std::vector<std::string> words, int32_t first)
    {
        const int32_t done = AIGameTest_RunRow("PickUpItem", std::move(words), &instance_, &self_->ai.creature, first);
        // Has to follow the row, since it gathers what that call left on the creature.
        orders_.Take(&self_->ai.creature);
        return done;
    }
    // The walks the row leaves with the AI system, one per call.
    aitest::MoveOrders orders_;
    std::vector<aitest::GivenMove>& gMoves = orders_.moves;
    ItemType type_{};
    int32_t keptType_ = -1;
    WorldInfo* keptWorld_ = nullptr;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    AIScriptInstance instance_{};
};

TEST_F(AIGamePickUpItemRow, NearestFreeItemIsWalkedToUntilWithinReach)
{
    // Along x the carried item (1) and the hidden one (2) are closer than "near" (4), so only
    // their flags can rule them out. A maxrange of 3 covers just those two.
    Item("far", 9.0f);
    GizItem* nearBy = Item("near", 4.0f);
    GizItem* carried = Item("carried", 1.0f);
    carried->itemFlags |= kGizItemCarried;
    Item("hidden", 2.0f)->flags &= ~kGizmoVisible;

    EXPECT_EQ(Run({"nearest", "maxrange=3"}, 1), 1) << "nothing free within 3";
    EXPECT_TRUE(gMoves.empty());
    EXPECT_EQ(Run({"nearest", "1"}, 1), 0);
    ASSERT_EQ(gMoves.size(), 1u);
    EXPECT_FLOAT_EQ(gMoves[0].point[0], 4.0f) << "the nearest free one, a range of 0 being none";
    EXPECT_FLOAT_EQ(gMoves[0].goal, 1.25f) << "the follow distance with the item's radius";
    AICreature& walker = self_->ai.creature;
    // The low four bits are set by hand so that the later check can see the row clear them.
    walker.aiFlags = (walker.aiFlags & ~0xFu) | 1u; // the walk's goal mode
    // The distance left is 4 - 2.5 = 1.5, below the reach of 1.25 + 0.5 = 1.75.
    self_->centre[0] = 2.5f; // within 1.25 + 0.5 of it
    EXPECT_EQ(Run({}, 0), 1);
    ASSERT_EQ(gMoves.size(), 2u);
    EXPECT_EQ(gMoves[1].mode, 0) << "no new walk, only its end";
    EXPECT_EQ(walker.aiFlags & 0xFu, 0u) << "within reach: the walk ends";

    EXPECT_EQ(Run({"item=near"}, 1), 0);
    nearBy->itemFlags |= kGizItemCarried;
    // At a distance of 9 the item is out of reach, so only the carried flag can end the action.
    self_->centre[0] = -5.0f;
    walker.aiFlags = (walker.aiFlags & ~0xFu) | 1u;
    EXPECT_EQ(Run({}, 0), 1) << "taken by another: the action ends";
    EXPECT_EQ(walker.aiFlags & 0xFu, 0u) << "and so does the walk";
    EXPECT_EQ(Run({"item=carried", "item=nowhere"}, 1), 1) << "no named candidate is free";
}

TEST_F(AIGamePickUpItemRow, GiveItemHandsTheNamedItemGizmoOverUnlessSomeoneHasIt)
{
    GizItem* lamp = Item("lamp", 1.0f);
    GizItem* held = Item("held", 2.0f);
    held->itemFlags |= kGizItemCarried;
    auto give = [&](std::vector<std::string> words, int32_t first) {
        EXPECT_EQ(AIGameTest_RunRow("GiveItem", std::move(words), &instance_, &self_->ai.creature, first), 1);
    };
    // Three gifts that must come to nothing: a carried item, a receiver who does not exist, and a
    // call that is not the first. The slots are checked after all three.
    give({"item=held"}, 1);
    give({"item=lamp", "character=Nobody"}, 1);
    give({"item=lamp"}, 0);
    EXPECT_EQ(Character_FindSlotByItem(self_, held), nullptr) << "held by another";
    EXPECT_EQ(Character_FindSlotByItem(self_, lamp), nullptr) << "nobody, or not the first call";
    give({"item=lamp", "set_item_as_held=FALSE", "set_as_current_item=FALSE"}, 1);
    ItemSlot* slot = Character_FindSlotByItem(self_, lamp);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->state, kSlotStowed);
    EXPECT_FALSE(lamp->itemFlags & kGizItemDefault);
}

} // namespace
