#include "game/spells/SpellChoice.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemSlot.h"
#include "game/actions/Bolts.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameHookRecords.h"
#include "game/actions/Freezing.h"
#include "game/front-end/SpellTable.h"
#include "game/shop/ShopRules.h"

#include "game/spells/SpellAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bolt ids of the fixture; the bolt-type table holds one record per id.
enum : int32_t {
    kGeneric = 1, kKilling, kLevitation, kSnare, kPixie, kWardrobe, kWraith, kBlasting, kFreeze, kCrossbow,
    kInvisibility, kDisguise, kColour, kHair, kBinding, kDisarming, kStunning, kTransform, kFire, kWeb, kAnimated,
    kPlain, kBoltCount
};

// The special forms' types, bound as the game binds them by name.
constexpr int16_t kSnareType = 41, kPixieType = 42, kWraithType = 43;
int16_t TypeOfRole(int32_t role)
{
    return role == kRoleSnarePlant ? kSnareType : role == kRolePixie ? kPixieType : role == kRoleWraith ? kWraithType : 0;
}

class BoltReactions : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedBolts_ = gSpellBolts;
        savedServices_ = gSpellServices;
        savedReaction_ = gReactionBolts;
        savedRules_ = gBoltReactions;
        savedShop_ = gShopRules;
        savedTable_ = gBoltTypeTable;
        savedFrozen_ = gFixedActions.frozen;
        gShopRules = ShopRules{};
        gShopRules.boughtSpells = bought_;
        BoughtSpells_Set(0);
        gSpellMissing = 0;

        for (int32_t i = 0; i < kBoltCount; ++i) {
            types_[i] = BoltType{};
            types_[i].id = static_cast<int16_t>(i);
            types_[i].damage = 1;
        }
        types_[kAnimated].animation = 700;
        types_[kBlasting].animation = 701;
        table_.records = types_;
        table_.count = kBoltCount;
        gBoltTypeTable = &table_;

        gSpellBolts = SpellBoltIds{};
        gSpellBolts.generic = kGeneric;
        gSpellBolts.killing = kKilling;
        gSpellBolts.levitation = kLevitation;
        gSpellBolts.snareBurning = kSnare;
        gSpellBolts.pixie = kPixie;
        gSpellBolts.wardrobe = kWardrobe;
        gSpellBolts.wraith = kWraith;
        gSpellBolts.blasting = kBlasting;
        gSpellBolts.freeze = kFreeze;
        gSpellBolts.crossbow = kCrossbow;
        gReactionBolts = SpellReactionBolts{};
        gReactionBolts.invisibility = kInvisibility;
        gReactionBolts.disguise = kDisguise;
        gReactionBolts.jinx[0] = kColour;
        gReactionBolts.jinx[1] = kHair;
        gReactionBolts.binding = kBinding;
        gReactionBolts.disarming = kDisarming;
        gReactionBolts.stunning = kStunning;
        gReactionBolts.transform = kTransform;
        gReactionBolts.fire = kFire;
        gReactionBolts.web = kWeb;

        gSpellServices = SpellServices{};
        gSpellServices.snarePlantTypes[1] = kSnareType;
        gSpellServices.pixieType = kPixieType;
        gSpellServices.wraithTypes[0] = kWraithType;
        gSpellServices.defaultForm = 9;
        // The spell table: entry 3's record casts the plain bolt.
        savedEntryData_ = gSpells[3].data;
        gSpells[3].data = &entryBolt_;

        gBoltReactions = BoltReactionServices{};
        gFixedActions.frozen = 40;

        anims_.Attach(c_);
        c_.typeId = 0;
        c_.playerIndex = -1;
        c_.typeBlock.action.id = -1;
    }
    void TearDown() override
    {
        gSpellBolts = savedBolts_;
        gSpellServices = savedServices_;
        gReactionBolts = savedReaction_;
        gBoltReactions = savedRules_;
        gSpells[3].data = savedEntryData_;
        gShopRules = savedShop_;
        gBoltTypeTable = savedTable_;
        gFixedActions.frozen = savedFrozen_;
        gSpellMissing = 0;
    }
    SpellBoltIds savedBolts_;
    SpellServices savedServices_;
    SpellReactionBolts savedReaction_;
    BoltReactionServices savedRules_;
    void* savedEntryData_ = nullptr;
    int32_t entryBolt_ = kPlain;
    ShopRules savedShop_;
    BoltTypeTable* savedTable_ = nullptr;
    int16_t savedFrozen_ = -1;
    BoltType types_[kBoltCount];
    BoltTypeTable table_;
    uint8_t bought_[8] = {};
    CharacterInstance c_;
    spelltest::RecordAnims anims_;
};


TEST_F(BoltReactions, SpecialBoltsReachTheirFormsFirst)
{
    // The hover rule comes after the special forms and the two always-reaching bolts.
    c_.hoverTime = 0.1f;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kInvisibility, nullptr), 1);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kDisguise, nullptr), 1);
    struct Case {
        int32_t role;
        int32_t bolt;
    };
    const Case cases[] = {{kRoleSnarePlant, kSnare}, {kRolePixie, kPixie}, {kRoleWraith, kWraith}};
    for (const Case& k : cases) {
        c_.typeId = TypeOfRole(k.role);
        EXPECT_EQ(Bolt_AffectsCharacter(&c_, k.bolt, nullptr), 1) << k.bolt;
        c_.typeId = 0; // on anyone else the hover rule answers
        EXPECT_EQ(Bolt_AffectsCharacter(&c_, k.bolt, nullptr), 0) << k.bolt;
    }
    // The wardrobe bolt reaches only a wardrobe creature, and of the form its source wants: the
    // default form (9 here) from a source without a form of its own.
    CharacterInstance source;
    SpellBoltRecord bolt;
    bolt.type = kWardrobe;
    bolt.source = &source;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 0);
    CharacterParams creatureParams, sourceParams;
    CharListEntry creatureEntry, sourceEntry;
    creatureEntry.params = &creatureParams;
    sourceEntry.params = &sourceParams;
    c_.entry = &creatureEntry;
    source.entry = &sourceEntry;
    c_.wardrobeCreature = 1;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 0) << "a creature of no form";
    creatureParams.creatureForm = 9;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 1);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kWardrobe, nullptr), 1) << "no source: the default form";
    sourceParams.creatureForm = 4;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 0);
    creatureParams.creatureForm = 4;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 1);
    c_.wardrobeCreature = 0;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 0) << "the form alone is not the mark";
    c_.entry = nullptr;
    // The record's type wins over the given id, and its hit lock stops everything.
    bolt.type = kInvisibility;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kWardrobe, &bolt), 1);
    bolt.hitFlags = kBoltHitLock;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kInvisibility, &bolt), 0);
}

TEST_F(BoltReactions, HoverKeepsBoltsOff)
{
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kKilling, nullptr), 1);
    c_.hoverTime = 0.1f;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kKilling, nullptr), 0);
}

TEST_F(BoltReactions, EachBoltsOwnRule)
{
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kKilling, nullptr), 1);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kLevitation, nullptr), 1);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kPlain, nullptr), 1);
    // The blasting bolt goes by its type's animation.
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kBlasting, nullptr), 0);
    anims_.Add(701);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kBlasting, nullptr), 1);
    // The pixie bolt on others: animation 275, else its type (none bound: no).
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kPixie, nullptr), 0);
    anims_.Add(275);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kPixie, nullptr), 1);
    // Freeze: the fixed freeze action must be set and not already running.
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kFreeze, nullptr), 1);
    c_.typeBlock.action.id = 40;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kFreeze, nullptr), 0);
    c_.typeBlock.action.id = -1;
    c_.statusBits2 |= kStatus2Frozen; // frozen in ice already
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kFreeze, nullptr), 0);
    c_.statusBits2 &= ~kStatus2Frozen;
    gFixedActions.frozen = -1;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kFreeze, nullptr), 0);
    // Binding: animation 874, except in action 154.
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kBinding, nullptr), 0);
    anims_.Add(874);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kBinding, nullptr), 1);
    c_.typeBlock.action.id = 154;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kBinding, nullptr), 0);
    c_.typeBlock.action.id = -1;
    // Disarming needs an item in the hand (a stowed one does not count); transform only an
    // untransformed character.
    ItemSlot& slot = c_.typeBlock.items.slots[0];
    c_.typeBlock.items.itemList = ItemSlotList{&slot, &slot};
    slot.state = kSlotStowed;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kDisarming, nullptr), 0);
    slot.state = kSlotHeld;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kDisarming, nullptr), 1);
    c_.typeBlock.items.itemList = ItemSlotList{};
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kTransform, nullptr), 1);
    c_.transformRecord = 0; // holding a potion's transformation
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kTransform, nullptr), 0);
    // Stunning asks the real stun test, which a plain non-player passes.
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kStunning, nullptr), 1);
}

TEST_F(BoltReactions, JinxBoltsByTypeAndProofTypes)
{
    // Without jinx flags on the record the bolt type's animation decides.
    types_[kColour].animation = 702;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kColour, nullptr), 0);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kHair, nullptr), 0);
    anims_.Add(702);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kColour, nullptr), 1);
    gBoltReactions.jinxProofTypes[1] = 2;
    c_.typeId = 2; // a proof type never
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kColour, nullptr), 0);
}

TEST_F(BoltReactions, PlayerFormsNeedTheirSpellBought)
{
    c_.playerIndex = 0;
    c_.typeId = kPixieType;
    SpellBoltRecord bolt;
    bolt.type = kGeneric;
    bolt.hitFlags = kBoltPower | kBoltHitLock; // a locked bolt always counts on a player
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kGeneric), 1);
    EXPECT_EQ(gSpellMissing, 1);
    EXPECT_EQ(bolt.hitFlags & kBoltPower, 0u); // cleared, and not set again while missing
    gSpellMissing = 0;
    BoughtSpells_Set(uint64_t{1} << gShopRules.entries[28].bit); // the pixie's entry
    bolt.hitFlags = kBoltHitLock;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kGeneric), 1);
    EXPECT_EQ(gSpellMissing, 0);
    EXPECT_EQ(bolt.hitFlags & kBoltPower, kBoltPower); // the generic spell gains its power
}

TEST_F(BoltReactions, HitTakenOrPassed)
{
    CharacterInstance source;
    source.playerIndex = 0;
    SpellBoltRecord bolt;
    bolt.type = kAnimated;
    bolt.source = &source;
    c_.stateFlags = kCharStateMask;
    c_.hitPoints = 4;
    // A non-counting character the bolt affects lets it pass without a hit.
    anims_.Add(700);
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 0);
    EXPECT_EQ(c_.spellHitFlags, 0u);
    // The plant creature counts every hit: the reaction bits, the type remembered.
    gBoltReactions.plantType = 7;
    c_.typeId = 7;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 1);
    EXPECT_EQ(c_.spellHitFlags & 0x0Au, 0x0Au);
    EXPECT_EQ(c_.lastSpellType, kAnimated);
    // A shield keeps the hit away, the result stays 1.
    c_.spellHitFlags = 0;
    c_.typeBlock.shield = 1.0f;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 1);
    EXPECT_EQ(c_.spellHitFlags, 0u);
    c_.typeBlock.shield = 0.0f;
    // In its protected state it takes no hit and keeps no reaction.
    c_.magicBits |= 0x1;
    const int8_t points = c_.hitPoints;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 1);
    EXPECT_EQ(c_.spellHitFlags, 0u);
    EXPECT_EQ(c_.hitPoints, points);
    c_.magicBits &= ~0x1;
    // The dark follower counts every bolt but the generic spell; a list-flagged character all.
    gBoltReactions.plantType = -1;
    gBoltReactions.darkFollowerType = 7;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 1);
    source.playerIndex = -1; // a non-player's generic spell meets the reaction test
    bolt.type = kGeneric;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kGeneric), 0);
    CharListEntry flagged;
    flagged.listFlags = kListNoAbilityRules;
    c_.entry = &flagged;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kGeneric), 1);
    c_.entry = nullptr;
}

TEST_F(BoltReactions, PlayerSpellsOnNonPlayersSkipTheReactionTest)
{
    // A shop bolt from a player reaches a non-player that would otherwise let it pass.
    CharacterInstance source;
    source.playerIndex = 1;
    SpellBoltRecord bolt;
    bolt.source = &source;
    anims_.Add(700);
    types_[kPlain].animation = 700;
    bolt.type = kPlain;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kPlain), 1);
    // The same bolt from a non-player source, or a bolt no shop entry has, passes.
    source.playerIndex = -1;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kPlain), 0);
    source.playerIndex = 1;
    bolt.type = kAnimated;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 0);
    // The excluded bolts are never player spells, even when a shop entry names one.
    entryBolt_ = kFire;
    types_[kFire].animation = 700;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kFire), 0);
    EXPECT_EQ(Bolt_HitCharacter(nullptr, &bolt, kFire), 0);
    EXPECT_EQ(Bolt_HitCharacter(&c_, nullptr, kFire), 0);
}

} // namespace
