// The map corridors' frame step on a character of the real pool with its
// real item slots and an item type read from text.

#include "game/levels/YearThreeScripts.h"

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTestSupport_test.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using ry::items_test::ItemTypesFixture;

// Each test starts with player 1 alive and idle in player slot 0, carrying the map item without
// holding it. Beside it stand two guards: other_ is in play, while resting_ lacks kCharActive, so
// the frame step should pass it over.
class MapCorridorPlay : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        // PlayerSlots is global, so its contents are kept here and put back in TearDown. Otherwise
        // a later test would find a pointer to a character whose pool is gone.
        std::memcpy(keptPlayers_, PlayerSlots, sizeof keptPlayers_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        types_ = Load(std::string("item_type ") + kMapItemType +
                      "\n obj map\n hold_locator\n  locator right_hand\n }\n putaway_locator\n  locator back\n }\n}\n");
        ASSERT_NE(types_, nullptr);
        ItemTypes_AddContainer(Level(), types_);
        characters_.emplace(true);
        hero_ = characters_->Add("Hero", kCharInUse | kCharActive);
        hero_->playerIndex = 0;
        Character_InitItemSlots(Character_ItemArea(hero_));
        other_ = characters_->Add("Guard", kCharInUse | kCharActive);
        resting_ = characters_->Add("Guard", kCharInUse);
        PlayerSlots[0] = hero_;
        map_ = std::make_unique<GizItem>();
        map_->type = &types_->records[0];
        // The test owns the item and the slot is only borrowed. TearDown destroys the pool before
        // map_ goes with the fixture, so no character outlives the item it was given.
        slot_ = Character_AddItem(hero_, map_.get(), 0, 0, 0, 0.0f, 0);
        ASSERT_NE(slot_, nullptr);
    }
    void TearDown() override
    {
        characters_.reset();
        std::memcpy(PlayerSlots, keptPlayers_, sizeof keptPlayers_);
        ItemTypesFixture::TearDown();
    }
    // Both halves must agree: the item area's current slot is the map's slot, and that slot's own
    // state is held. A slot that is merely filled does not count.
    bool Holding() const
    {
        const CharItemArea* a = Character_ItemArea(hero_);
        return a->current == slot_ && slot_->state == kSlotHeld;
    }

    ItemTypeTable* types_ = nullptr;
    CharacterInstance* hero_ = nullptr;
    CharacterInstance* other_ = nullptr;
    CharacterInstance* resting_ = nullptr;
    std::unique_ptr<GizItem> map_;
    ItemSlot* slot_ = nullptr;
    CharacterInstance* keptPlayers_[kMaxPlayers] = {};
    // Optional so that the pool is built only after the base SetUp and destroyed before the base
    // TearDown.
    std::optional<AIGameTestCharacterPool> characters_;
};

TEST_F(MapCorridorPlay, PlayerOneHoldsTheMapUnlessBusyAndTheMarkersStartEachFrameCleared)
{
    // Busy with a map action, or carrying a hands-on ability: the map stays away.
    struct Case {
        const char* what;
        int16_t action;
        // The ability case uses action -1 and the action cases carry no abilities, so each case
        // has exactly one reason to keep the map away.
        uint64_t abilities;
    } busy[] = {{"action 122", 122, 0}, {"action 123", 123, 0}, {"ability bit 22", -1, 1ull << 22}};
    for (const Case& c : busy) {
        hero_->typeBlock.action.id = c.action;
        hero_->typeBlock.items.carriedAbilities = c.abilities;
        MapCorridor_PlayUpdate(Level());
        EXPECT_FALSE(Holding()) << c.what;
    }
    hero_->typeBlock.items.carriedAbilities = 0;
    hero_->typeBlock.action.id = -1;

    // A dead player 1 does not take it out either.
    hero_->stateFlags |= 1u << 24;
    MapCorridor_PlayUpdate(Level());
    EXPECT_FALSE(Holding());
    // The whole top byte is cleared, not just bit 24, before the call that must succeed.
    hero_->stateFlags &= ~(0xFFu << 24);

    for (CharacterInstance* c : {hero_, other_, resting_}) {
        c->markerThingOn = 1;
        // The extra low bit is there to show that the step masks out its own marker bit instead of
        // zeroing the word.
        c->secondFlags = kCharSecondMapMarked | 1u;
    }
    MapCorridor_PlayUpdate(Level());
    EXPECT_TRUE(Holding()) << "held at once as the current item";
    for (CharacterInstance* c : {hero_, other_}) {
        EXPECT_EQ(c->markerThingOn, 0);
        EXPECT_EQ(c->secondFlags, 1u) << "only the marker bit goes";
    }
    EXPECT_EQ(resting_->markerThingOn, 1) << "a character not in play keeps its marker";
    EXPECT_EQ(resting_->secondFlags, kCharSecondMapMarked | 1u);

    // A level without the map type leaves player 1 as it is.
    WorldInfo bare;
    // The map is still held from the call before, so this shows that the step does not put it away
    // when the level has no map type.
    MapCorridor_PlayUpdate(&bare);
    EXPECT_TRUE(Holding());
}

} // namespace
