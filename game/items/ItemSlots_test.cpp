/*
 * Checks the item slot rules on a real character: what may be added, which items can be held or
 * stowed together, which one is chosen as best, and what happens when an item is removed or runs
 * out. The tests share a fixture that loads five small item types from text and hands out items of
 * them. Most tests add items, move them through take-out or put-away calls, then compare slot
 * state, place and the character's masks. The last two feed the same item data to a cauldron and
 * to the combo's weapon step.
 */
#include "game/items/ItemSlots.h"
#include "game/actions/Combo.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemsInstall.h"
#include "game/app/GameRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ry::items_test;

namespace {


// Gives each test a fresh character with empty slots and a newly loaded type table, so a test may
// edit the type records in place; every item of that type sees the edit.
class ItemSlotsFixture : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        // gItemSettings is global and several tests switch specialCyclesItems on, so it is saved
        // here and put back in TearDown; otherwise one test's setting would carry over into the
        // next.
        savedSettings_ = gItemSettings;
        character_ = std::make_unique<CharacterInstance>();
        character_->playerIndex = 0;
        Character_InitItemSlots(Character_ItemArea(C()));
        types_ = Load("item_type Sword\n obj sword\n sword\n rating 5\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n}\n"
                      "item_type Club\n obj club\n bash\n rating 2\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n putaway_locator\n  locator hip\n }\n}\n"
                      "item_type Shield\n obj shield\n smash\n rating 5\n hold_locator\n  locator left_hand\n }\n}\n"
                      "item_type Pistol\n obj pistol\n gun\n max_ammo 6\n hold_time 4\n hold_locator\n"
                      "  locator right_hand\n }\n}\n"
                      "item_type Key\n obj key\n plug_id 2\n throw\n}\n");
        ASSERT_NE(types_, nullptr);
        // The enum below indexes these records, so its order must follow the order of the
        // item_type blocks above.
        ASSERT_EQ(types_->count, 5);
    }
    void TearDown() override
    {
        gItemSettings = savedSettings_;
        ItemTypesFixture::TearDown();
    }
    CharacterInstance* C() { return character_.get(); }
    CharItemArea* Area() { return Character_ItemArea(C()); }
    // The fixture owns the item and the slots only point at it. Holding unique_ptrs keeps each
    // address stable while the vector grows, and items_ is in call order, so items_[1] is the
    // second item asked for. Ammo is not set here.
    GizItem* Item(int32_t type)
    {
        items_.push_back(std::make_unique<GizItem>());
        items_.back()->type = &types_->records[type];
        return items_.back().get();
    }
    // Joins the two 32-bit halves of an ability mask into one 64-bit value, low word first, to
    // compare with masks such as heldAbilities.
    uint64_t Ability(const char* word)
    {
        uint32_t m[2] = {};
        ItemAbility_FromName(word, m);
        return m[0] | (uint64_t(m[1]) << 32);
    }

    std::unique_ptr<CharacterInstance> character_;
    std::vector<std::unique_ptr<GizItem>> items_;
    ItemTypeTable* types_ = nullptr;
    ItemSettings savedSettings_;
};

enum { kSword, kClub, kShield, kPistol, kKey };

TEST_F(ItemSlotsFixture, FourSlotsAndNoMore)
{
    gItemSettings.specialCyclesItems = 1; // put away instead of dropping on add
    ItemSlot* slots[4];
    for (int32_t i = 0; i < 4; ++i) {
        // Three pistols of one type each get a slot here, whereas the second sword in the next
        // test is refused. The key goes last, into slots[3].
        slots[i] = Character_AddItem(C(), Item(i == 3 ? kKey : kPistol), 0, 0, 0, 0.0f, 0);
        ASSERT_NE(slots[i], nullptr) << i;
    }
    // All four slots are taken, so the fifth add returns null; removing one item below makes room
    // again.
    EXPECT_EQ(Character_AddItem(C(), Item(kPistol), 0, 0, 0, 0.0f, 0), nullptr);
    GizItem* removed = Character_RemoveItem(C(), slots[1], 0, 0);
    EXPECT_EQ(removed, slots[1] ? items_[1].get() : nullptr);
    EXPECT_EQ(removed->itemFlags & kGizItemCarried, 0);
    EXPECT_NE(Character_AddItem(C(), Item(kPistol), 0, 0, 0, 0.0f, 0), nullptr);
    // Only the key has a plug_id, so the mask comes from it alone: plug_id 2 gives 0x2. Since the
    // key also has throw, the throwable mask holds the same bit.
    EXPECT_EQ(Character_GetCarriedPlugMask(C()), 0x2);
    EXPECT_EQ(Area()->throwablePlugMask, 0x2);
    // A second item of a type whose abilities are all carried is a duplicate.
    EXPECT_EQ(Character_FindSlotByType(C(), &types_->records[kKey]), slots[3]);
}

TEST_F(ItemSlotsFixture, DuplicatesAndPlayersOwnRules)
{
    ASSERT_NE(Character_AddItem(C(), Item(kSword), 0, 0, 0, 0.0f, 0), nullptr);
    EXPECT_EQ(Character_AddItem(C(), Item(kSword), 0, 0, 0, 0.0f, 0), nullptr);
    types_->records[kShield].behaviour |= 1ull << 4; // party_cant_use
    EXPECT_EQ(Character_AddItem(C(), Item(kShield), 0, 0, 0, 0.0f, 0), nullptr);
    // The same shield type that was refused for player index 0 is accepted once the index is -1,
    // so the party_cant_use rule applies to players only.
    C()->playerIndex = -1;
    EXPECT_NE(Character_AddItem(C(), Item(kShield), 0, 0, 0, 0.0f, 0), nullptr);
}

TEST_F(ItemSlotsFixture, ItemsSharingAHoldLocatorAreNotHeldTogether)
{
    gItemSettings.specialCyclesItems = 1;
    ItemSlot* sword = Character_AddItem(C(), Item(kSword), 1, 1, 0, 0.0f, 0);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->state, kSlotHeld);
    EXPECT_EQ(Character_GetHeldItem(C()), sword);
    EXPECT_EQ(Area()->weaponHolding, 1);
    ItemSlot* club = Character_AddItem(C(), Item(kClub), 0, 0, 0, 0.0f, 0);
    ASSERT_NE(club, nullptr);
    // The sword is in the hand, so the back is free for the club.
    EXPECT_EQ(club->place, &types_->records[kClub].putAway[0]);
    // Both weapons use right_hand, so taking out the club first puts the sword away. The return
    // value is the slot that was taken out.
    EXPECT_EQ(Character_TakeOutItem(C(), club, 0, 1, 0), club);
    EXPECT_EQ(sword->state, kSlotStowed);
    // The club still stood at the back while the sword went away: hidden, no place.
    EXPECT_EQ(sword->place, nullptr);
    EXPECT_EQ(club->state, kSlotHeld);
    // For a held item, place points at the type's hold locator instead of one of its putAway
    // entries.
    EXPECT_EQ(club->place, &types_->records[kClub].hold);
    EXPECT_EQ(Area()->weaponHolding, 0);
    // Only held items count here: the stowed sword no longer adds its ability.
    EXPECT_EQ(Area()->heldAbilities, Ability("bash"));
    // A shield in the other hand is held beside it.
    ItemSlot* shield = Character_AddItem(C(), Item(kShield), 0, 0, 0, 0.0f, 0);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(Character_TakeOutItem(C(), shield, 0, 0, 0), shield);
    EXPECT_EQ(club->state, kSlotHeld);
    EXPECT_EQ(Character_IsHoldingItem(C()), 1);
}

TEST_F(ItemSlotsFixture, BestChoice)
{
    C()->playerIndex = -1;
    // The cases show the order of choice: a preferred item rated 2 beats one rated 5; with neither
    // preferred, 5 beats 2; at equal ratings the held item wins; and a held item rated 1 still
    // beats a stowed one rated 5.
    struct Case {
        uint8_t aState, bState;
        int8_t aRating, bRating;
        bool bPreferred;
        char winner;
    } cases[] = {
        {kSlotStowed, kSlotStowed, 5, 2, true, 'B'},
        {kSlotStowed, kSlotStowed, 2, 5, false, 'B'},
        {kSlotHeld, kSlotStowed, 5, 5, false, 'A'},
        {kSlotStowed, kSlotHeld, 5, 1, false, 'B'},
    };
    for (const Case& k : cases) {
        Character_InitItemSlots(Area());
        types_->records[kSword].rating = k.aRating;
        types_->records[kClub].rating = k.bRating;
        ItemSlot* a = Character_AddItem(C(), Item(kSword), 0, 0, 0, 0.0f, 0);
        ItemSlot* b = Character_AddItem(C(), Item(kShield), 0, 0, 0, 0.0f, 0);
        ASSERT_TRUE(a && b);
        // The slot was filled with a shield and now becomes a club, so its rating is read from the
        // club record set above.
        b->item->type = &types_->records[kClub];
        a->state = k.aState;
        b->state = k.bState;
        if (k.bPreferred)
            b->flags2 |= kSlotPreferred;
        // States and flags were written straight into the slots, so the masks are rebuilt by hand
        // before the search.
        Character_UpdateItemMasks(C());
        EXPECT_EQ(Character_FindBestItem(C(), 0, 0, 0, 0, 0), k.winner == 'A' ? a : b)
            << int(k.aRating) << " " << int(k.bRating);
    }
    // Selecting takes a non-default item before a default one of higher rating.
    Character_InitItemSlots(Area());
    types_->records[kSword].rating = 9;
    types_->records[kClub].rating = 1;
    // The default sword is rated 9 and the shield 5, from the loaded text, yet the shield is
    // chosen.
    ItemSlot* def = Character_AddItem(C(), Item(kSword), 0, 0, 1, 0.0f, 0);
    ItemSlot* other = Character_AddItem(C(), Item(kShield), 0, 0, 0, 0.0f, 0);
    ASSERT_TRUE(def && other);
    EXPECT_EQ(Character_SelectBestItem(C(), 0, 0, 0, 0, 0, 1), other);
    // Needs: nothing carried has the whip.
    const uint64_t whip = Ability("whip");
    // Only the low word carries the need. A search with no needs at all would find one of the two
    // items, as in the cases above.
    EXPECT_EQ(Character_FindBestItem(C(), uint32_t(whip), 0, 0, 0, 0), nullptr);
}

TEST_F(ItemSlotsFixture, EmptyGunIsDroppedWhenPutAway)
{
    ItemSlot* gun = Character_AddItem(C(), Item(kPistol), 1, 1, 0, 0.0f, 0);
    ASSERT_NE(gun, nullptr);
    // Item() left ammo unset, so the 6 comes from the type's max_ammo when the item is added; the
    // timer's 4 is its hold_time.
    EXPECT_EQ(gun->item->ammo, 6);
    EXPECT_FLOAT_EQ(gun->holdTimer, 4.0f);
    EXPECT_EQ(ItemSlot_HasAmmo(gun), 1);
    for (int32_t i = 0; i < 5; ++i)
        Character_UseAmmo(C(), 1);
    EXPECT_EQ(gun->item->ammo, 1);
    EXPECT_FLOAT_EQ(gun->holdTimer, 4.0f);
    // The sixth shot takes the last round, and the hold timer falls from 4 to 0.5, so an empty gun
    // is not held for the full time.
    Character_UseAmmo(C(), 1);
    EXPECT_EQ(gun->item->ammo, 0);
    EXPECT_FLOAT_EQ(gun->holdTimer, 0.5f);
    EXPECT_EQ(ItemSlot_HasAmmo(gun), 0);
    // Kept in a local because the slot gives up its item when the gun is dropped.
    GizItem* item = gun->item;
    // dropIfStuck is 0, so the drop comes from the gun being empty, not from a missing place.
    EXPECT_EQ(Character_PutAwayItem(C(), gun, 0, 0, 0), 1);
    EXPECT_NE(item->flags2 & kGizItemPickedUp, 0) << "dropped: released into the level";
    EXPECT_EQ(Character_FindSlotByItem(C(), item), nullptr);
}

TEST_F(ItemSlotsFixture, NoFreePutAwayPlace)
{
    gItemSettings.specialCyclesItems = 1;
    C()->playerIndex = -1;
    ASSERT_NE(Character_AddItem(C(), Item(kSword), 0, 0, 0, 0.0f, 0), nullptr);
    // The second sword-like item finds the back taken: hidden without a place, or dropped.
    types_->records[kShield].putAway[0] = types_->records[kSword].putAway[0];
    // The shield was loaded without a putaway_locator, so it borrows the sword's entry, and counts
    // has to be changed along with it.
    types_->records[kShield].counts |= 1;
    ItemSlot* s = Character_AddItem(C(), Item(kShield), 0, 0, 0, 0.0f, 0);
    ASSERT_NE(s, nullptr);
    // With dropIfNoPlace at 0 the item stays carried, and a null place is a valid state for it.
    EXPECT_EQ(s->place, nullptr);
    // dropIfNoPlace is 1, but the club is kept: its first place, the back, is taken and its second
    // is free.
    ItemSlot* club = Character_AddItem(C(), Item(kClub), 0, 0, 0, 0.0f, 1);
    ASSERT_NE(club, nullptr); // the club takes the hip
    EXPECT_EQ(club->place, &types_->records[kClub].putAway[1]);
    types_->records[kKey].putAway[0] = types_->records[kSword].putAway[0];
    types_->records[kKey].counts |= 1;
    // Dropped for want of a place: the add reports nothing added.
    EXPECT_EQ(Character_AddItem(C(), Item(kKey), 0, 0, 0, 0.0f, 1), nullptr);
    EXPECT_NE(items_.back()->flags2 & kGizItemPickedUp, 0) << "dropped: released into the level";
    EXPECT_EQ(Character_FindSlotByType(C(), &types_->records[kKey]), nullptr);
}

// A character leaving the game (its record released) gives back every item, each going home.
TEST_F(ItemSlotsFixture, TheCharacterRecordReleasesItsItemsEachGoingHome)
{
    gItemSettings.specialCyclesItems = 1;
    ASSERT_NE(Character_AddItem(C(), Item(kSword), 1, 1, 0, 0.0f, 0), nullptr);
    ASSERT_NE(Character_AddItem(C(), Item(kShield), 0, 0, 1, 0.0f, 0), nullptr);
    GizItem* const sword = items_[0].get();
    GizItem* const shield = items_[1].get();
    // Both the default shield and the other item, the sword, are asked for, and the zero ability
    // mask leaves neither out.
    Character_RemoveItems(C(), 1, 1, 1, 0, 0);
    // Each went home: it waits to come back.
    EXPECT_GT(sword->respawn, 0.0f);
    EXPECT_GT(shield->respawn, 0.0f);
    EXPECT_EQ(Area()->itemList.first, nullptr);
    EXPECT_EQ(Character_GetAbilityMask(C()), 0u);
    EXPECT_EQ(Character_GetHeldItem(C()), nullptr);
    // All four slots are free again.
    int32_t free = 0;
    // Walks the free list to its null end; a slot lost or still in use would make the count fall
    // short of 4.
    for (ItemSlot* s = Area()->freeList.first; s; s = s->next)
        ++free;
    EXPECT_EQ(free, 4);
}

// A cauldron knows a carried ingredient by the item's own type.
TEST_F(ItemSlotsFixture, ACauldronTakesTheIngredientItsRecipeNeedsByTheItemsType)
{
    PotionRecord potion{};
    potion.ingredientCount = 1;
    potion.ingredients[0].count = 1;
    GizmoMixer cauldron;
    cauldron.potion = &potion;
    types_->records[kKey].typeId = 7;
    types_->records[kSword].typeId = 9;
    // The recipe asks for type id 7, so the key matches and the sword, with id 9, does not.
    cauldron.ingredients[0].itemTypeId = 7;
    EXPECT_EQ(GizmoMixer_NeedsIngredient(&cauldron, Item(kKey)), 1);
    EXPECT_EQ(GizmoMixer_NeedsIngredient(&cauldron, Item(kSword)), 0);
    // The potion is a local of this test that the cauldron only points at, so the link is cut
    // before both go out of scope.
    cauldron.potion = nullptr;
}

} // namespace

namespace {

// The combo's weapon step on the character's real item slots.
TEST_F(ItemSlotsFixture, TheComboTakesOutAMeleeItemLocksItsSlotAndEndsOnTheItemTimer)
{
    // A combo weapon (the melee class, "combo") besides the fixture's shield.
    ItemTypeTable* combo = Load("item_type Blade\n obj blade\n combo\n sword\n rating 5\n hold_locator\n"
                                "  locator right_hand\n }\n}\n");
    ASSERT_NE(combo, nullptr);
    // Built by hand because Item() can only pick from types_, and the blade lives in a second
    // table.
    items_.push_back(std::make_unique<GizItem>());
    GizItem* blade = items_.back().get();
    blade->type = &combo->records[0];
    ItemSlot* shield = Character_AddItem(C(), Item(kShield), 0, 0, 0, 0.0f, 0);
    ItemSlot* sword = Character_AddItem(C(), blade, 0, 0, 0, 0.0f, 0);
    ASSERT_TRUE(shield && shield->item && sword && sword->item);
    Area()->current = shield; // a smashing item in hand, no melee one
    Character_UpdateItemMasks(C());
    const auto prepare = Combo_PrepareWeapon;
    // At 0.1 the attack has not been held long enough, so the step returns 0 and swaps the shield
    // for the blade.
    C()->tapTimers[0] = 0.1f;
    EXPECT_EQ(prepare(C()), 0);
    EXPECT_EQ(Character_GetHeldItem(C()), sword) << "the melee item is taken out";
    EXPECT_TRUE(sword->flags & kSlotTakenOutThisFrame) << "and kept from being put away";
    EXPECT_TRUE(C()->flags4548 & (1u << 18));
    // Depends on the first call: the blade must already be out to supply the melee ability. A
    // timer of exactly 0.25 is enough to end the combo.
    C()->tapTimers[0] = 0.25f;
    EXPECT_EQ(prepare(C()), 1) << "attack held a quarter second with a melee ability ends the combo";
    EXPECT_EQ(Character_GetHeldItem(C()), sword);
}

} // namespace
