// Taking items from characters through the action table, on real item types
// read from text and real item slots.

#include "game/app/GameRules.h"
#include "game/actions/ActionTypes.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleThrowsTestSupport_test.h"
#include "game/vehicles/VehicleWeapons.h"
#include "ry2api/rycore/RyRandomTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ry::items_test::ItemTypesFixture;

// Runs script rows by name through the action table and checks what they do to items, slots,
// throws and vehicle flags. The fixture swaps in its own world, item settings and empty player
// slots, loads two item types and makes three characters, and puts the globals back afterwards.
// Tests hand out items with Give, run a row with Run and count what is left with Carried. Players
// exist only where a test fills PlayerSlots itself. Tests that touch further globals, such as the
// throw speed or the action types, restore those on their own.
class AIGameItemRows : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        // Items cycle: a second item is put away beside the first, not dropped for it.
        keptSettings_ = gItemSettings;
        gItemSettings.specialCyclesItems = 1;
        keptWorld_ = gCurrentWorld;
        gCurrentWorld = Level();
        // Rows that walk the players then see just the ones a test has placed.
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            keptSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        // The order in the text gives the record index used throughout: Sword is 0 and Key is 1,
        // so Give(self, 1) hands over a key.
        types_ = Load("item_type Sword\n obj sword\n sword\n hold_locator\n  locator right_hand\n }\n}\n"
                      "item_type Key\n obj key\n plug_id 2\n throw\n}\n");
        ASSERT_NE(types_, nullptr);
        ItemTypes_AddContainer(Level(), types_);
        characterPool_.emplace();
        pool_ = characterPool_->pool;
        ASSERT_NE(pool_, nullptr);
        // Both state bits are needed for a character to count as a player in play, and the slots
        // are initialised before Give adds anything to them.
        for (auto& c : characters_) {
            c = characterPool_->Add(nullptr, kCharInUse | kCharActive);
            Character_InitItemSlots(Character_ItemArea(c));
        }
    }
    void TearDown() override
    {
        characterPool_.reset();
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = keptSlots_[i];
        gCurrentWorld = keptWorld_;
        gItemSettings = keptSettings_;
        ItemTypesFixture::TearDown();
    }
    // The ASSERT inside ends this helper, not the calling test, because it returns from a void
    // function.
    void Give(CharacterInstance* c, int32_t type)
    {
        items_.push_back(std::make_unique<GizItem>());
        items_.back()->type = &types_->records[type];
        ASSERT_NE(Character_AddItem(c, items_.back().get(), 0, 0, 0, 0.0f, 0), nullptr);
    }
    // Counts only items made by Give, looked up by address; an item that a row created by itself
    // would not show here.
    int32_t Carried(CharacterInstance* c)
    {
        int32_t n = 0;
        for (const auto& item : items_)
            n += Character_FindSlotByItem(c, item.get()) ? 1 : 0;
        return n;
    }
    // Passes 1 as the first-call flag and expects the row to answer 1. Rows that should answer 0,
    // or that need a later call, go to AIGameTest_RunRow directly. A null self gives the row no
    // creature.
    void Run(std::vector<std::string> words, CharacterInstance* self, const char* row = "RemoveItem")
    {
        EXPECT_EQ(AIGameTest_RunRow(row, std::move(words), &instance_, self ? &self->ai.creature : nullptr, 1), 1);
    }
    CharacterInstance* C(int32_t i) { return characters_[i]; }

    ItemTypeTable* types_ = nullptr;
    CharacterPool* pool_ = nullptr;
    std::optional<AIGameTestCharacterPool> characterPool_;
    CharacterInstance* characters_[3] = {};
    // Owns the items the slots point to. Each is held through its own pointer, so its address
    // stays the same when the vector grows.
    std::vector<std::unique_ptr<GizItem>> items_;
    WorldInfo* keptWorld_ = nullptr;
    ItemSettings keptSettings_{};
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    AIScriptInstance instance_{};
};

TEST_F(AIGameItemRows, AllOnlyInLowerCaseOrOneTypeByName)
{
    CharacterInstance* self = C(0);
    Give(self, 0);
    Give(self, 1);
    ASSERT_EQ(Carried(self), 2);
    // Neither spelling is a known word to the row, so it has no type and no "all" and leaves both
    // items in place.
    Run({"ALL"}, self);
    Run({"All"}, self);
    EXPECT_EQ(Carried(self), 2) << "only \"all\" as written";
    // The type name matches without regard to case: the record is called Key. The sword stays,
    // which brings the count from 2 to 1.
    Run({"item=key"}, self);
    EXPECT_EQ(Carried(self), 1);
    EXPECT_EQ(Character_FindSlotByType(self, &types_->records[1]), nullptr);
    Run({"item=lantern"}, self); // no such type
    EXPECT_EQ(Carried(self), 1);
    // The second row name runs the same code, here taking the last item.
    Run({"all"}, self, "RemoveItemEx");
    EXPECT_EQ(Carried(self), 0);
}

TEST_F(AIGameItemRows, EveryPlayerInPlayOrNone)
{
    // C(0) is kept out of the slots on purpose: it runs the row but must not be touched when
    // allPlayers is given.
    PlayerSlots[0] = C(1);
    PlayerSlots[1] = C(2);
    C(2)->stateFlags |= 1u << 24; // dying
    Give(C(0), 0);
    Give(C(1), 0);
    Give(C(2), 0);
    Run({"allPlayers", "item=sword"}, C(0));
    EXPECT_EQ(Carried(C(0)), 1) << "not a player";
    EXPECT_EQ(Carried(C(1)), 0);
    EXPECT_EQ(Carried(C(2)), 1) << "not in play";
    // With no creature and no character= word there is no target, so even "all" removes nothing.
    Run({"all"}, nullptr); // a level script without a target
    EXPECT_EQ(Carried(C(0)), 1);
}

TEST_F(AIGameItemRows, SuperCarryIsAskedForForATimeAndATimeOfZeroCancels)
{
    CharacterInstance* self = C(0);
    struct Case {
        std::vector<std::string> words;
        uint8_t kind;
        float value;
    } cases[] = {
        {{}, 8, 1.0e9f},
        {{"time=3"}, 8, 3.0f},
        {{"time=0"}, 0, 0.0f},
        {{"time=3", "false"}, 0, 0.0f},
        {{"time=3", "falsely"}, 8, 3.0f}, // the truth word is whole
    };
    for (const Case& c : cases) {
        // A value no case expects, so a row that wrote nothing would fail, also in the cases that
        // expect 0.
        self->controlMode = 99;
        Run(c.words, self, "CanUseSupercarry");
        EXPECT_EQ(self->controlMode, c.kind) << (c.words.empty() ? "" : c.words.back());
        // The pending mark is the same for asking and for cancelling; only the kind and the time
        // differ.
        EXPECT_EQ(self->controlSubMode, 2);
        EXPECT_FLOAT_EQ(self->controlValue, c.value);
    }
}

TEST_F(AIGameItemRows, AddItemTakesOutWhatIsCarriedAndRemovesOnlyWhatIsThere)
{
    CharacterInstance* self = C(0);
    Give(self, 0);
    ItemSlot* sword = Character_FindSlotByType(self, &types_->records[0]);
    ASSERT_NE(sword, nullptr);
    // The "remove" word turns AddItem into a removal, and it must not fall back to the sword when
    // the named type is not carried.
    Run({"item=key", "remove"}, self, "AddItem");
    EXPECT_EQ(Carried(self), 1) << "a type it does not carry";
    // The type is already carried, so the row works on the existing slot. Both FALSE words
    // together leave the sword stowed and without the default flag.
    Run({"item=sword", "set_item_as_held=FALSE", "set_as_default_item=FALSE"}, self, "AddItem");
    EXPECT_EQ(sword->state, kSlotStowed);
    EXPECT_FALSE(sword->item->itemFlags & kGizItemDefault);
    // Without those words the same row does the opposite on the same slot: it takes the sword out
    // and marks it as the default.
    Run({"item=sword"}, self, "AddItem");
    EXPECT_NE(sword->state, kSlotStowed) << "taken out";
    EXPECT_TRUE(sword->item->itemFlags & kGizItemDefault);
    Run({"item=sword", "character=nobody", "remove"}, self, "AddItem");
    EXPECT_EQ(Carried(self), 1) << "an unknown character is nobody, not the caller";
    Run({"item=sword", "remove"}, self, "AddItem");
    EXPECT_EQ(Carried(self), 0);
    Run({"item=key"}, self, "AddItem"); // no item templates in this level: nothing to make
    EXPECT_EQ(Character_FindSlotByType(self, &types_->records[1]), nullptr);
}

TEST_F(AIGameItemRows, PutAwayAndGetTheDefaultItemOutAgain)
{
    CharacterInstance* self = C(0);
    Give(self, 0);
    ItemSlot* sword = Character_FindSlotByType(self, &types_->records[0]);
    // Marked by hand, so that this test does not depend on AddItem.
    sword->item->itemFlags |= kGizItemDefault;
    Run({"character=nobody"}, self, "GetDefaultItemOut");
    EXPECT_EQ(sword->state, kSlotStowed);
    // The row only starts the move, so the state is the one in between and not yet kSlotHeld.
    Run({}, self, "GetDefaultItemOut");
    EXPECT_EQ(sword->state, kSlotTakingOut) << "through the item action";
    // Finishes the move directly, since no frames run here; the put-away row below then starts
    // from a held item.
    ASSERT_EQ(Character_TakeOutItem(self, sword, 0, 1, 0), sword);
    ASSERT_EQ(sword->state, kSlotHeld);
    // Again just the start is seen: the slot is putting away, not stowed.
    Run({}, self, "PutAwayCurrentItem");
    EXPECT_EQ(sword->state, kSlotPuttingAway);
    EXPECT_EQ(AIGameTest_RunRow("PutAwayCurrentItem", {}, &instance_, nullptr, 1), 1) << "no character";
}

TEST_F(AIGameItemRows, ThrowSpeedOverrideAndItsDefault)
{
    struct Case {
        std::vector<std::string> words;
        float speed;
    } cases[] = {{{"speed=3"}, 3.0f}, {{"speed=default"}, -1.0f}, {{"speed=2.5"}, 2.5f}, {{}, -1.0f}};
    for (const Case& c : cases) {
        Run(c.words, nullptr, "ThrowItemSpeed");
        // The empty case follows one that set 2.5, so it shows that a row without a speed= word
        // goes back to -1.
        EXPECT_FLOAT_EQ(Items_ThrowSpeed(), c.speed);
    }
    // The speed lives outside the fixture, so it is set back for the tests that follow.
    Items_SetThrowSpeed(-1.0f);
}

TEST_F(AIGameItemRows, DestroyItemWaitsForAnUnknownArea)
{
    // Goes past Run because Run expects 1: with an area that cannot be found the row answers 0.
    // Without an area word a missing item does not hold it up.
    EXPECT_EQ(AIGameTest_RunRow("DestroyItem", {"item=sword", "area=nowhere"}, &instance_, nullptr, 1), 0);
    EXPECT_EQ(AIGameTest_RunRow("DestroyItem", {"item=sword"}, &instance_, nullptr, 1), 1) << "no such item";
}

TEST_F(AIGameItemRows, VehicleThrowTypeByNameAndTheThrowNowBit)
{
    CharacterInstance* self = C(0);
    // The expected word is built from bit 9, bit 10 for a throw wanted now and the type number
    // from bit 11 up. Grenade with SetVThrowItemType gives 512 + 2 * 2048 = 4608; LandmineBad with
    // VThrowItem gives 512 + 1024 + 4 * 2048 = 9728.
    struct Case {
        const char* row;
        std::vector<std::string> words;
        uint32_t word;
    } cases[] = {
        {"SetVThrowItemType", {"item=grenade"}, (1u << 9) | (2u << 11)},
        {"SetVThrowItemType", {"item=rock"}, (1u << 9) | (5u << 11)},
        {"VThrowItem", {"item=LandmineBad"}, (1u << 9) | (1u << 10) | (4u << 11)},
        {"VThrowItem", {}, (1u << 9) | (1u << 10)},
        {"SetVThrowItemType", {"character=nobody", "item=banana"}, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or bits left by the one before would be part of the comparison.
        self->vehicleFlags = 0;
        Run(c.words, self, c.row);
        EXPECT_EQ(self->vehicleFlags, c.word) << c.row << " " << (c.words.empty() ? "" : c.words.back());
    }
}

TEST_F(AIGameItemRows, AVehicleThrowsWhatItsScriptArmed)
{
    CharacterInstance* self = C(0);
    self->vehicleFlags = 0;
    // Sets both the type and the request bit, which the weapon update further down has to consume.
    Run({"item=grenade"}, self, "VThrowItem");
    // An aircraft's matrix is its display matrix: the throw needs no physics.
    poVehicle controller;
    VehicleInstance vi;
    vi.type = VEHICLE_AIRCRAFT;
    vi.flags = VEHICLE_READY;
    vi.controller = &controller;
    vi.character = self;
    vi.displayMatrix = KineIdentity();
    // Static, so the object outlives this function; the player slot that points to it is still put
    // back at the end.
    static CharacterInstance target;
    target.position[2] = 5.0f; // ahead, at the full throw distance
    CharacterInstance* const keptPlayer = PlayerSlots[0];
    PlayerSlots[0] = &target;
    ry::test::EngineRandomKept random{674}; // a spread of a fifth of a unit: the target stays ahead
    // The throw goes off in a level that holds the vehicle weapons' item types.
    vehicletest::VehicleThrowables level;
    // Open may assert inside itself; this wrapper stops the test here if it did, where a plain
    // call would run on.
    ASSERT_NO_FATAL_FAILURE(level.Open());
    Vehicle_UpdateWeapon(&vi);
    const std::vector<vehicletest::Throw> throws = level.Throws();
    ASSERT_EQ(throws.size(), 1u);
    EXPECT_EQ(throws[0].item, "Grenade");
    // The request is used up by one throw, so a further update would need a new VThrowItem row.
    EXPECT_EQ(self->vehicleFlags & (1u << 10), 0u) << "the throw took the request";
    EXPECT_FLOAT_EQ(vi.weaponCooldown, 2.0f);
    level.Close();
    // The controller is a local object, so the vehicle lets go of it before either leaves scope.
    vi.controller = nullptr;
    PlayerSlots[0] = keptPlayer;
}

TEST_F(AIGameItemRows, ThrowItemStartsTheThrowOfTheHeldItemAtWhatTheWordsName)
{
    // The action table, its count and the fixed ids are replaced by the install below. All three
    // are kept and restored together, because the count belongs to the table.
    ActionType* keptTypes = gActionTypes;
    const int32_t keptCount = gActionTypeCount;
    const FixedActionIds keptIds = gFixedActions;
    ActionTypes_Install();
    CharacterInstance* self = C(0);
    Give(self, 0);
    ItemSlot* sword = Character_FindSlotByType(self, &types_->records[0]);
    // The row throws the held item, so the sword has to be in hand before any of the calls.
    ASSERT_EQ(Character_TakeOutItem(self, sword, 0, 1, 0), sword);
    C(1)->stateFlags |= kCharPlayerControlled;
    C(2)->stateFlags |= kCharPlayerControlled;
    // The two players stand at 5 and at 2 along x, so C(2) is the nearest until it is ruled out,
    // and a range of 1 reaches neither.
    C(1)->centre[0] = 5.0f;
    C(2)->centre[0] = 2.0f;
    PlayerSlots[0] = C(1);
    PlayerSlots[1] = C(2);

    // The next three runs must each leave the thrower idle; if one started the action, the later
    // checks would no longer show which words did it.
    Run({}, self, "ThrowItem");
    EXPECT_FALSE(Character_InItemAction(self, -1)) << "no words";
    Run({"item=sword"}, self, "ThrowItem");
    EXPECT_FALSE(Character_InItemAction(self, -1)) << "no target, no plug and no \"no_target\"";
    Run({"opponent=nearest_player", "maxrange=1"}, self, "ThrowItem");
    EXPECT_FALSE(Character_InItemAction(self, -1)) << "the nearest player is beyond the range";

    C(2)->behaviourFlags[2] |= 1u; // not to be targeted: the other player is the nearest
    // With C(2) ruled out, the throw goes to C(1) although it is farther away. No maxrange= is
    // given, so the distance of 5 does not stop it.
    Run({"opponent=nearest_player", "begin_yOffset=0.5"}, self, "ThrowItem");
    ASSERT_TRUE(Character_InItemAction(self, 2));
    const CharActionBlock& b = self->typeBlock.action;
    EXPECT_EQ(b.object, sword);
    EXPECT_EQ(b.target, C(1));
    EXPECT_FLOAT_EQ(b.targetY, 0.5f);
    EXPECT_EQ(b.animation, 305) << "no throw animation in the character's definition";
    EXPECT_FALSE(b.flags2 & (1u << 10)) << "no force-back point";

    // Ends the running throw, so that the next check for no item action starts from an idle
    // character.
    Character_SetAction(&self->typeBlock.action, -1);
    Run({"no_target", "item=key"}, self, "ThrowItem");
    EXPECT_FALSE(Character_InItemAction(self, -1)) << "a named type it does not carry";
    Run({"no_target"}, self, "ThrowItem");
    EXPECT_TRUE(Character_InItemAction(self, 2));
    EXPECT_EQ(self->typeBlock.action.target, nullptr);
    // The action is cleared while the test's table is still installed; the old table comes back
    // after it.
    Character_SetAction(&self->typeBlock.action, -1);
    gFixedActions = keptIds;
    gActionTypes = keptTypes;
    gActionTypeCount = keptCount;
}

TEST_F(AIGameItemRows, DropTheHeldItemOrTheBestOfATypesCategory)
{
    CharacterInstance* self = C(0);
    Give(self, 0);
    ItemSlot* sword = Character_FindSlotByType(self, &types_->records[0]);
    GizItem* item = sword->item;
    ASSERT_EQ(Character_TakeOutItem(self, sword, 0, 1, 0), sword);
    // The first-call flag is 0 here, so the row must answer 1 and leave the sword in its slot.
    EXPECT_EQ(AIGameTest_RunRow("DropCurrentItem", {}, &instance_, &self->ai.creature, 0), 1);
    EXPECT_EQ(Character_FindSlotByItem(self, item), sword) << "first call only";
    Run({"can_pickup_again"}, self, "DropCurrentItem");
    EXPECT_EQ(Character_FindSlotByItem(self, item), nullptr);

    Give(self, 0);
    // A new item of the same type has its own address. The checks below look for this one, not for
    // the sword dropped above.
    GizItem* second = items_.back().get();
    Run({"item=lantern"}, self, "DropItem");
    EXPECT_NE(Character_FindSlotByItem(self, second), nullptr) << "no such type";
    // The item was never taken out by the test, so the row has to pick it from the slots by the
    // type's name.
    Run({"item=sword"}, self, "DropItem");
    EXPECT_EQ(Character_FindSlotByItem(self, second), nullptr) << "chosen, taken out and dropped";
}

} // namespace
