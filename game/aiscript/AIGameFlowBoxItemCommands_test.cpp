// The give-item command on a character of the real pool with its real item
// slots and item types read from text.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTestSupport_test.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ry::items_test::ItemTypesFixture;

WorldInfo* gItemLevel = nullptr;

// Gives each test a level with two item types and a hero whose item slots start out empty.
class AIGameFlowBoxItems : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        gItemLevel = Level();
        keptCurrent_ = gCurrentWorld;
        // The command takes its level from the current world, so that must be the level the types
        // are added to.
        gCurrentWorld = gItemLevel;
        // The order of the two types fixes their record index, which kSword and kKey repeat.
        types_ = Load("item_type Sword\n obj sword\n sword\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n}\n"
                      "item_type Key\n obj key\n throw\n}\n");
        ASSERT_NE(types_, nullptr);
        ItemTypes_AddContainer(Level(), types_);
        characters_.emplace(true);
        pool_ = characters_->pool;
        hero_ = characters_->Add("Hero", kCharInUse | kCharActive);
        hero_->playerIndex = 0;
        // The slots must be set up before Carry adds anything to them.
        Character_InitItemSlots(Character_ItemArea(hero_));
    }
    void TearDown() override
    {
        // The hero goes while the items still exist; items_ is only destroyed with the fixture,
        // after TearDown.
        characters_.reset();
        gCurrentWorld = keptCurrent_;
        gItemLevel = nullptr;
        ItemTypesFixture::TearDown();
    }
    void Command(std::vector<std::string> words)
    {
        // A null flow will do, as GiveItem does not use it.
        EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, "GiveItem", std::move(words)));
    }
    // Adds an item with every option off, so it starts stowed and is not the default.
    ItemSlot* Carry(int32_t type)
    {
        items_.push_back(std::make_unique<GizItem>());
        items_.back()->type = &types_->records[type];
        return Character_AddItem(hero_, items_.back().get(), 0, 0, 0, 0.0f, 0);
    }
    int32_t Carried()
    {
        int32_t n = 0;
        for (ItemSlot* s = Character_ItemArea(hero_)->itemList.first; s; s = s->next)
            ++n;
        return n;
    }

    ItemTypeTable* types_ = nullptr;
    CharacterPool* pool_ = nullptr;
    CharacterInstance* hero_ = nullptr;
    // The slots hold plain pointers to these items. Owning each one separately keeps its address
    // when the vector grows and keeps it readable after the hero has lost it.
    std::vector<std::unique_ptr<GizItem>> items_;
    WorldInfo* keptCurrent_ = nullptr;
    std::optional<AIGameTestCharacterPool> characters_;
};

enum { kSword, kKey };

TEST_F(AIGameFlowBoxItems, GiveItemTakesOutOrTakesAwayWhatTheCharacterCarries)
{
    ItemSlot* sword = Carry(kSword);
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(sword->state, kSlotStowed);
    GizItem* item = sword->item;

    // The hero has no Key, so the command ends before making one, and the sword is left alone.
    Command({"character=Hero", "item=Key", "remove"});
    EXPECT_EQ(Carried(), 1) << "removing a type it does not carry does nothing";
    EXPECT_EQ(item->respawn, 0.0f);
    // With both options off, the branch for a carried item changes neither flag nor slot.
    Command({"character=Hero", "item=Sword", "set_item_as_held=FALSE", "set_as_default_item=FALSE"});
    EXPECT_EQ(sword->state, kSlotStowed) << "not taken out";
    EXPECT_FALSE(item->itemFlags & kGizItemDefault);
    // The lower-case name finds "Sword" too. With no options given, the item becomes the default
    // and is taken out.
    Command({"character=Hero", "item=sword"});
    EXPECT_NE(sword->state, kSlotStowed) << "taken out";
    EXPECT_TRUE(item->itemFlags & kGizItemDefault);

    // Each of these three commands stops at a different check, before any slot is touched.
    Command({"character=Nobody", "item=Sword", "remove"});
    Command({"character=Hero", "item=Axe", "remove"});
    Command({"item=Sword", "remove"});
    EXPECT_EQ(Carried(), 1) << "nobody, no such type, or no character word";
    // The sword is out and the default by now, so removal has to undo both.
    Command({"character=Hero", "item=Sword", "remove"});
    EXPECT_EQ(Carried(), 0);
    EXPECT_FALSE(item->itemFlags & (kGizItemCarried | kGizItemDefault));
    EXPECT_GT(item->respawn, 0.0f) << "sent home: it waits to come back";
}

// The hero carries no Key, so this goes the way of making a new item, and the slot list must stay
// empty.
TEST_F(AIGameFlowBoxItems, GiveItemMakesNothingWithoutTheLevelsItemTemplates)
{
    Command({"character=Hero", "item=Key"});
    EXPECT_EQ(Carried(), 0);
}

} // namespace
