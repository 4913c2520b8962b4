#include "game/spells/SpellChoice.h"

#include "game/actions/ActionIds.h"

#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/BoltTypes.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/basics/GameRandom.h"
#include "game/shop/ShopRules.h"
#include "game/front-end/SpellTable.h"
#include "game/controls/GamePads.h"
#include "game/spells/TargetHolds.h"

#include "game/spells/SpellAnimsTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

// The characters' record: its ability mask is the spell abilities every test character has.
CharacterParams gTestParams;
CharListEntry gTestEntry;
void SetMask(uint64_t mask)
{
    gTestParams.abilities[0] = static_cast<uint32_t>(mask);
    gTestParams.abilities[1] = static_cast<uint32_t>(mask >> 32);
}

class SpellChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedBolts_ = gSpellBolts;
        savedServices_ = gSpellServices;
        savedShop_ = gShopRules;
        savedSeed_ = Game_GetRandomSeed();
        gShopRules = ShopRules{};
        // Each bought-spell bit is bound to the shop entry of its number.
        for (int32_t entry = 0; entry < kShopEntryCount; ++entry)
            gShopRules.entries[entry].bit = entry;
        gSpellBolts = SpellBoltIds{};
        gSpellBolts.generic = 1;
        gSpellBolts.killing = 2;
        gSpellBolts.levitation = 3;
        gSpellBolts.snareBurning = 4;
        gSpellBolts.pixie = 5;
        gSpellBolts.wardrobe = 6;
        gSpellBolts.wraith = 7;
        gSpellBolts.blasting = 8;
        gSpellBolts.freeze = 9;
        gSpellServices = SpellServices{};
        // Each spell record's data word is the bolt of its entry: 100 + the entry.
        for (int32_t entry = 0; entry < kSpellCount; ++entry) {
            savedData_[entry] = gSpells[entry].data;
            entryBolts_[entry] = 100 + entry;
            gSpells[entry].data = &entryBolts_[entry];
        }
        gTestParams = CharacterParams{};
        gTestEntry = CharListEntry{};
        gTestEntry.params = &gTestParams;
        c_.entry = &gTestEntry;
    }
    void TearDown() override
    {
        gSpellBolts = savedBolts_;
        gSpellServices = savedServices_;
        gShopRules = savedShop_;
        Game_SetRandomSeed(savedSeed_);
        for (int32_t entry = 0; entry < kSpellCount; ++entry)
            gSpells[entry].data = savedData_[entry];
    }
    SpellBoltIds savedBolts_;
    SpellServices savedServices_;
    ShopRules savedShop_;
    uint32_t savedSeed_ = 0;
    void* savedData_[kSpellCount] = {};
    int32_t entryBolts_[kSpellCount] = {};
    CharacterInstance c_;
};

TEST_F(SpellChoice, FixedBoltsOfTheWheelSlots)
{
    struct Case {
        uint8_t mode;
        int bit;
        int32_t bolt;
    };
    const SpellTarget spellable{nullptr, 2, kTargetSpellable, 0, 0};
    const Case cases[] = {{1, 22, 2}, {2, 24, 3}, {3, 27, 4}, {4, 28, 5}, {5, 29, 6}, {6, 29, 7}, {7, 31, 8}};
    for (const Case& k : cases) {
        c_.spellMode = k.mode;
        SetMask(uint64_t{1} << k.bit);
        EXPECT_EQ(Spell_PickWeighted(&c_, &spellable), k.bolt) << int(k.mode);
        SetMask(0);
        EXPECT_EQ(Spell_PickWeighted(&c_, &spellable), 1) << int(k.mode);
        EXPECT_EQ(Spell_PickWeighted(&c_, nullptr), -1) << int(k.mode);
    }
    // The wraith slot is granted by bit 29, never by bit 30 alone.
    c_.spellMode = 6;
    SetMask(uint64_t{1} << 30);
    EXPECT_EQ(Spell_PickWeighted(&c_, nullptr), -1);
    // A mode outside the wheel takes the fallback.
    c_.spellMode = 9;
    SetMask(~uint64_t{0});
    EXPECT_EQ(Spell_PickWeighted(&c_, &spellable), 1);
}

TEST_F(SpellChoice, PickListOverGroupZero)
{
    const SpellTarget spellable{nullptr, 2, kTargetSpellable, 0, 0};
    c_.spellMode = 0;
    SetMask(~uint64_t{0xFFFFE}); // everything but bits 1-19
    EXPECT_EQ(Spell_PickWeighted(&c_, &spellable), 1);
    EXPECT_EQ(Spell_PickWeighted(&c_, nullptr), -1);
    SetMask(uint64_t{1} << 7);
    EXPECT_EQ(Spell_PickWeighted(&c_, nullptr), 107);
    // Only bit 18 set, and the target is a transformed character: nothing to pick.
    SetMask(uint64_t{1} << 18);
    const SpellTarget transformed{nullptr, 2, kTargetSpellable, 0, 1};
    EXPECT_EQ(Spell_PickWeighted(&c_, &transformed), 1);
    // Every bit of the group: each draw lands on one of them.
    SetMask(0xFFFFE);
    Game_SetRandomSeed(12345);
    for (int i = 0; i < 50; ++i) {
        const int32_t bolt = Spell_PickWeighted(&c_, nullptr);
        EXPECT_GE(bolt, 101);
        EXPECT_LE(bolt, 119);
    }
}

TEST_F(SpellChoice, CastCombo)
{
    gDefaultCastAnimation = [](const CharacterInstance*) { return 30; };
    spelltest::RecordAnims anims;
    anims.Attach(c_);
    for (int32_t animation : {562, 563, 564, 565, 566, 700})
        anims.Add(animation, 0.5f);
    const int32_t expected[] = {562, 563, 564, 565, 566, 562};
    for (int32_t animation : expected) {
        EXPECT_EQ(Spell_ChooseCastAnimation(&c_, 30, gSpellBolts.generic), animation);
        EXPECT_FLOAT_EQ(c_.comboTimer, 1.0f);
    }
    c_.comboTimer = 0.0f;
    EXPECT_EQ(Spell_ChooseCastAnimation(&c_, 30, gSpellBolts.generic), 562);
    // Another proposed animation is kept.
    EXPECT_EQ(Spell_ChooseCastAnimation(&c_, 31, gSpellBolts.generic), 31);
    gCastAnimations.wraith = 700;
    EXPECT_EQ(Spell_ChooseCastAnimation(&c_, 30, gSpellBolts.wraith), 700);
    // Without the combo animation the character keeps what it was given.
    anims.Clear();
    EXPECT_EQ(Spell_ChooseCastAnimation(&c_, 30, gSpellBolts.generic), 30);
    c_.record = nullptr;
    gCastAnimations = CastAnimations{};
    gDefaultCastAnimation = nullptr;
}

TEST_F(SpellChoice, NonPlayerBolts)
{
    EXPECT_EQ(Spell_ChooseForNonPlayer(nullptr), -1);
    CharListEntry& entry = gTestEntry;
    CharacterParams& params = gTestParams;
    c_.playerIndex = -1;
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), 1); // no player slot: the generic spell
    params.wandMarker = -1;
    params.fixedBolt = 44;
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), 44);
    entry.listFlags = kListNoAbilityRules;
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), 1);
    entry.listFlags = 0;
    params.wandMarker = 0;
    c_.playerIndex = 0;
    struct Case {
        uint8_t mode;
        uint64_t mask;
        int32_t bolt;
    };
    const Case cases[] = {{2, 0, 1}, {2, uint64_t{1} << 24, 3}, {3, 0, 1}, {3, uint64_t{1} << 27, 4}, {4, 0, 5},
        {5, 0, 6}, {6, 0, 7}, {7, 0, 8}, {0, 0, 1}, {1, 0, 1}, {200, 0, 1}};
    for (const Case& k : cases) {
        c_.spellMode = k.mode;
        SetMask(k.mask);
        EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), k.bolt) << int(k.mode);
    }
    // Item bit 19, or bit 0 without bit 20: the item-chosen bolt, the bolt type of the gun it holds.
    ItemType gun;
    gun.abilities = kItemAbilityGun;
    gun.boltTypeIndex = 55;
    GizItem item;
    item.type = &gun;
    ItemSlot slot;
    slot.item = &item;
    c_.typeBlock.items.current = &slot;
    // The item abilities are the held item's, as the character's item area keeps them.
    uint64_t& items = c_.typeBlock.items.heldAbilities;
    for (uint32_t m : {1u << 19, 1u}) {
        items = m;
        EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), 55);
    }
    // A held item that is no gun, or a gun whose bolt the level lacks, chooses none.
    items = 1u << 19;
    gun.boltTypeIndex = 255;
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), -1);
    gun.boltTypeIndex = 55;
    gun.abilities = 0;
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), -1);
    c_.typeBlock.items.current = nullptr;
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), -1);
    items = 1u | 1u << 20;
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), 1);
    c_.entry = nullptr;
}

TEST_F(SpellChoice, ATakenOverCharacterCastsWithItsControllersSpellMode)
{
    CharacterInstance player;
    player.entry = &gTestEntry;
    player.playerIndex = 0;
    player.spellMode = 7;
    c_.playerIndex = 1;
    c_.spellMode = 4;
    c_.typeBlock.controller = &player;
    // Linked but not taken over: its own mode, the pixie bolt.
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), 5);
    player.typeBlock.action.id = kActionBeenTakenOver; // the rider's side of a take-over
    EXPECT_EQ(Spell_ChooseForNonPlayer(&c_), 8); // the controller's mode 7: the blasting bolt
    c_.typeBlock.controller = nullptr;
}

TEST_F(SpellChoice, EveryLandingBoltIsTaken)
{
    SpellBoltRecord bolt;
    bolt.type = gSpellBolts.freeze;
    EXPECT_EQ(Bolt_OnImpact(&bolt), 1);
    bolt.type = gSpellBolts.generic;
    EXPECT_EQ(Bolt_OnImpact(&bolt), 1);
    EXPECT_EQ(Bolt_OnImpact(nullptr), 0);
}

TEST_F(SpellChoice, AtATargetByItsKindAndRole)
{
    CharacterInstance caster, target;
    caster.entry = &gTestEntry;
    target.entry = &gTestEntry;
    SpellTarget object;
    object.kind = 5;
    object.flags = kTargetSpellable;
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &object), 1);
    EXPECT_EQ(caster.hudSpell, 0);
    SetMask(uint64_t{1} << 31);
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &object), 8); // spellable with bit 31: the blasting bolt
    EXPECT_EQ(caster.hudSpell, 31);
    object.flags = 0;
    SetMask(0);
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &object), -1); // nothing fits: the weighted pick's F
    EXPECT_EQ(caster.hudSpell, 255);
    EXPECT_EQ(Spell_ChooseForTarget(nullptr, &object), -1);

    // The target's type is one of the wraith forms bound by name.
    gSpellServices.wraithTypes[2] = 21;
    target.typeId = 21;
    SpellTarget character;
    character.kind = 2;
    character.object = &target;
    character.fullCharacter = 1;
    character.flags = kTargetSpellable;
    SetMask(uint64_t{1} << 30);
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &character), 7);
    EXPECT_EQ(caster.hudSpell, 30);
    // Not spellable: the bit must be in the spell group of the caster's mode.
    character.flags = 0;
    caster.spellMode = 0;
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &character), -1);
    caster.spellMode = 6;
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &character), 7);

    // The pixie and the snare plant forms take their own bolts.
    character.flags = kTargetSpellable;
    gSpellServices.pixieType = 22;
    target.typeId = 22;
    SetMask(uint64_t{1} << 28);
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &character), 5);
    EXPECT_EQ(caster.hudSpell, 28);
    gSpellServices.pixieType = -1;
    gSpellServices.snarePlantTypes[1] = 22;
    SetMask(uint64_t{1} << 27);
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &character), 4);
    EXPECT_EQ(caster.hudSpell, 27);

    // A wardrobe's creature takes the wardrobe bolt when it has the caster's form (the default form
    // for a caster of none, as both are here), never from the hero.
    gSpellServices.snarePlantTypes[1] = -1;
    target.typeId = 23;
    SetMask(uint64_t{1} << 29);
    EXPECT_NE(Spell_ChooseForTarget(&caster, &character), 6) << "not a wardrobe's creature";
    target.wardrobeCreature = 1;
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &character), 6);
    EXPECT_EQ(caster.hudSpell, 29);
    gSpellServices.defaultForm = 3;
    EXPECT_NE(Spell_ChooseForTarget(&caster, &character), 6) << "the creature is not of the default form";
    gTestParams.creatureForm = 3;
    EXPECT_EQ(Spell_ChooseForTarget(&caster, &character), 6) << "caster and creature share form 3";
    caster.typeId = 24;
    gSpellServices.heroType = 24;
    EXPECT_NE(Spell_ChooseForTarget(&caster, &character), 6) << "the hero";
}

TEST_F(SpellChoice, ACastPressAtNothingSpellableIsTheGenericSpell)
{
    CharacterInstance caster;
    caster.playerIndex = 0;
    caster.entry = &gTestEntry;
    caster.spellMode = 7;
    SetMask(uint64_t{1} << 31);
    // The cast button: pressed on the pad (cast), then held over the spell wheel's tap control.
    GamePadState pad;
    pad.words[1] = gPadMasks[3];
    caster.typeBlock.control = &pad;
    EXPECT_EQ(Spell_ChooseForTarget(&caster, nullptr), 1);
    pad.words[1] = 0;
    caster.actionMarks = kCastHeld;
    EXPECT_EQ(Spell_ChooseForTarget(&caster, nullptr), 8); // the weighted pick: mode 7 with bit 31
}

// The defaults reach the real records: the character's game data gives the ability mask, the
// spell table gives each entry's wheel slot and the shop rules the entry of a bought-spell bit.
TEST_F(SpellChoice, TheDefaultsReadTheGameDataTheSpellTableAndTheShop)
{
    gShopRules = ShopRules{}; // no bits bound: the entry is found by its bit below
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    c_.entry = &entry;
    const SpellTarget spellable{nullptr, 2, kTargetSpellable, 0, 0};

    c_.spellMode = 7;
    EXPECT_EQ(Spell_PickWeighted(&c_, &spellable), 1); // no blasting ability yet
    params.abilities[0] = 1u << 31;
    EXPECT_EQ(Spell_PickWeighted(&c_, &spellable), 8);
    params.abilities[0] = 0;
    params.abilities[1] = 1u << (40 - 32); // the high word counts too
    c_.rememberedSpellBit = 40;
    gSpellServices.shopSetUp = 1;
    EXPECT_EQ(Spell_PickWeighted(&c_, nullptr), 140);

    // Entry 31 sits on wheel slot 7 and entry 25 on slot 2; entry 40 has no slot.
    gShopRules.lesson = 31;
    EXPECT_EQ(Spell_PickWeighted(&c_, nullptr), 131);
    c_.spellMode = 2;
    gShopRules.lesson = 25;
    EXPECT_EQ(Spell_PickWeighted(&c_, nullptr), 125);
    gShopRules.lesson = 40;
    c_.rememberedSpellBit = -1;
    EXPECT_EQ(Spell_PickWeighted(&c_, nullptr), -1);
}

} // namespace

namespace {

class BoltRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedBolts_ = gSpellBolts;
        savedServices_ = gSpellServices;
        gSpellBolts = SpellBoltIds{};
        gSpellBolts.generic = 1;
        gSpellBolts.killing = 2;
        gSpellBolts.wardrobe = 6;
        gSpellBolts.blasting = 8;
        gSpellBolts.crossbow = 10;
        gSpellServices = SpellServices{};
    }
    void TearDown() override
    {
        gSpellBolts = savedBolts_;
        gSpellServices = savedServices_;
    }
    SpellBoltIds savedBolts_;
    SpellServices savedServices_;
};

TEST_F(BoltRules, WhoseEffectsApply)
{
    CharacterInstance target, npc;
    npc.playerIndex = -1;
    BoltType affecting;
    affecting.affectsCharacters = 1;
    SpellBoltRecord bolt;
    bolt.type = 1;
    EXPECT_EQ(Bolt_AppliesEffect(&target, &bolt, &affecting), 0); // a player's plain bolt on a plain character
    EXPECT_EQ(Bolt_AppliesEffect(&target, nullptr, &affecting), 0);
    bolt.type = 2; // the killing bolt
    EXPECT_EQ(Bolt_AppliesEffect(&target, &bolt, &affecting), 1);
    EXPECT_EQ(Bolt_AppliesEffect(&target, &bolt, nullptr), 0);
    // The wraith bolt on a wraith form: always, whatever the type says.
    gSpellBolts.wraith = 7;
    gSpellServices.wraithTypes[0] = 31;
    target.typeId = 31;
    bolt.type = 7;
    EXPECT_EQ(Bolt_AppliesEffect(&target, &bolt, nullptr), 1);
    EXPECT_EQ(Bolt_AppliesEffect(&npc, &bolt, &affecting), 0) << "on a plain character it does not";
    // A non-player's bolt follows the type's byte alone.
    bolt.source = &npc;
    EXPECT_EQ(Bolt_AppliesEffect(&target, &bolt, nullptr), 0);
    EXPECT_EQ(Bolt_AppliesEffect(&target, &bolt, &affecting), 1);
    // The elf servant in its protected state, never; out of it the wraith rule answers again.
    gSpellServices.servantType = 31;
    target.magicBits |= 0x1;
    bolt.source = nullptr;
    EXPECT_EQ(Bolt_AppliesEffect(&target, &bolt, &affecting), 0);
    target.magicBits = 0;
    EXPECT_EQ(Bolt_AppliesEffect(&target, &bolt, nullptr), 1);
}

TEST_F(BoltRules, WhichBoltsBreakADestroyable)
{
    BlowUpData data;
    data.typeFlags = 0;
    BlowUp object;
    object.data = &data;
    SpellBoltRecord bolt;
    bolt.type = 2; // the killing bolt breaks nothing
    EXPECT_EQ(BlowUp_BoltHit(nullptr, &object, &bolt), 0);
    CharacterInstance npc;
    npc.playerIndex = -1;
    bolt.source = &npc; // a non-player's bolt is used up without a hit
    EXPECT_EQ(BlowUp_BoltHit(nullptr, &object, &bolt), 1);
    EXPECT_EQ(object.state & kBlowUpBroken, 0u);
    bolt.source = nullptr;
    data.typeFlags = 0x8000;
    bolt.type = 10;
    EXPECT_EQ(BlowUp_BoltHit(nullptr, &object, &bolt), 0); // needs bolt flag bit 2
    data.typeFlags = 0x100000;
    bolt.boltFlags = 4;
    EXPECT_EQ(BlowUp_BoltHit(nullptr, &object, &bolt), 0); // no bolt type: no second flag word
    // A game-wide table whose bolt 10 has bit 1 of its second flag word.
    BoltType types[11];
    types[10].flags2 = 2;
    BoltTypeTable table;
    table.records = types;
    table.count = 11;
    BoltTypeTable* const savedTable = gBoltTypeTable;
    gBoltTypeTable = &table;
    EXPECT_EQ(BlowUp_BoltHit(nullptr, &object, &bolt), 1);
    EXPECT_NE(object.state & kBlowUpBroken, 0u);
    data.typeFlags = 0x100; // needs bolt flag bit 0, whatever the bolt
    bolt.type = 2;
    bolt.boltFlags = 0;
    EXPECT_EQ(BlowUp_BoltHit(nullptr, &object, &bolt), 0);
    gBoltTypeTable = savedTable;
}

} // namespace
