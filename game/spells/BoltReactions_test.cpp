#include "game/spells/SpellChoice.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/items/ItemSlot.h"
#include "game/actions/Bolts.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameHookRecords.h"
#include "game/actions/Freezing.h"
#include "game/shop/ShopRules.h"

#include "game/spells/SpellAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <vector>

namespace {

// Bolt ids of the fixture; the bolt-type table holds one record per id.
enum : int32_t {
    kGeneric = 1, kKilling, kLevitation, kSnare, kPixie, kWardrobe, kWraith, kBlasting, kFreeze, kCrossbow,
    kInvisibility, kDisguise, kColour, kHair, kBinding, kDisarming, kStunning, kTransform, kFire, kWeb, kAnimated,
    kPlain, kBoltCount
};

int32_t gRole[4] = {};
std::set<const CharacterInstance*> gVulnerable, gProof, gHitCounts, gAlwaysHit;
std::vector<std::pair<CharacterInstance*, int32_t>> gKnocks;
std::map<const CharacterInstance*, int16_t> gForms;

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
        gSpellServices.targetRole = [](const CharacterInstance* t) { return gRole[t->typeId & 3]; };
        gSpellServices.magicVulnerable = [](const CharacterInstance* t) { return gVulnerable.count(t) ? 1 : 0; };
        gSpellServices.creatureForm = [](const CharacterInstance* t) { auto it = gForms.find(t);
            return it == gForms.end() ? int16_t{-1} : it->second;
        };
        gSpellServices.entryBolt = [](int32_t entry) { return entry == 3 ? int32_t{kPlain} : -1; };
        gSpellServices.defaultForm = 9;

        // The game's own reads of the character record stay; the rest answer from the sets.
        gBoltReactions = savedRules_;
        gBoltReactions.boltProof = [](const CharacterInstance* c) { return gProof.count(c) ? 1 : 0; };
        gBoltReactions.hitCounts = [](const CharacterInstance* c) { return gHitCounts.count(c) ? 1 : 0; };
        gBoltReactions.alwaysHit = [](const CharacterInstance* c) { return gAlwaysHit.count(c) ? 1 : 0; };
        gBoltReactions.knock = [](CharacterInstance* c, int32_t s) { gKnocks.push_back({c, s}); };
        gFixedActions.frozen = 40;

        for (int32_t& r : gRole)
            r = kRolePlain;
        anims_.Attach(c_);
        gVulnerable.clear();
        gProof.clear();
        gHitCounts.clear();
        gAlwaysHit.clear();
        gKnocks.clear();
        gForms.clear();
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
        gShopRules = savedShop_;
        gBoltTypeTable = savedTable_;
        gFixedActions.frozen = savedFrozen_;
        gSpellMissing = 0;
    }
    SpellBoltIds savedBolts_;
    SpellServices savedServices_;
    SpellReactionBolts savedReaction_;
    BoltReactionServices savedRules_;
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
    // The proof and hover rules come after the special forms and the two always-reaching bolts.
    gProof.insert(&c_);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kInvisibility, nullptr), 1);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kDisguise, nullptr), 1);
    struct Case {
        int32_t role;
        int32_t bolt;
    };
    const Case cases[] = {{kRoleSnarePlant, kSnare}, {kRolePixie, kPixie}, {kRoleWraith, kWraith}};
    for (const Case& k : cases) {
        gRole[0] = k.role;
        EXPECT_EQ(Bolt_AffectsCharacter(&c_, k.bolt, nullptr), 1) << k.bolt;
        gRole[0] = kRolePlain; // on anyone else the proof rule answers
        EXPECT_EQ(Bolt_AffectsCharacter(&c_, k.bolt, nullptr), 0) << k.bolt;
    }
    // The wardrobe bolt needs the source's form, or the default form from a source without one.
    gRole[0] = kRoleWardrobeCreature;
    CharacterInstance source;
    SpellBoltRecord bolt;
    bolt.type = kWardrobe;
    bolt.source = &source;
    gForms[&c_] = 4;
    gForms[&source] = 4;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 1);
    gForms[&source] = 5;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 0);
    gForms.erase(&source);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 0);
    gForms[&c_] = 9;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, -1, &bolt), 1);
    // The record's hit lock stops everything, and the record's type wins over the given id.
    bolt.hitFlags = kBoltHitLock;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kInvisibility, &bolt), 0);
}

TEST_F(BoltReactions, GuardsHoverAndMagicVulnerable)
{
    gProof.insert(&c_);
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kKilling, nullptr), 0);
    gProof.clear();
    c_.hoverTime = 0.1f;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kKilling, nullptr), 0);
    c_.hoverTime = 0.0f;
    gVulnerable.insert(&c_);
    for (int32_t bolt = 1; bolt < kBoltCount; ++bolt) {
        const bool reaches = bolt == kGeneric || bolt == kBlasting || bolt == kKilling || bolt == kCrossbow ||
                             bolt == kInvisibility || bolt == kDisguise;
        EXPECT_EQ(Bolt_AffectsCharacter(&c_, bolt, nullptr), reaches ? 1 : 0) << bolt;
    }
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

TEST_F(BoltReactions, JinxBoltsByFlagsAndProofTypes)
{
    static const int32_t kBits[] = {3, -1};
    uint32_t flags = 0;
    static uint32_t* sFlags;
    sFlags = &flags;
    gBoltReactions.jinxFlags = [](const CharacterInstance*) { return *sFlags; };
    gBoltReactions.jinxBits = kBits;
    gBoltReactions.jinxProofTypes[1] = 2;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kColour, nullptr), 0);
    flags = 0x80;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kColour, nullptr), 1);
    flags = 0x8;
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kHair, nullptr), 1);
    flags = 0x10; // a bit outside the list: the type rule
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kHair, nullptr), 0);
    flags = 0x80;
    c_.typeId = 2; // a proof type never
    EXPECT_EQ(Bolt_AffectsCharacter(&c_, kColour, nullptr), 0);
}

TEST_F(BoltReactions, PlayerFormsNeedTheirSpellBought)
{
    c_.playerIndex = 0;
    gRole[0] = kRolePixie;
    SpellBoltRecord bolt;
    bolt.type = kGeneric;
    bolt.hitFlags = kBoltPower;
    gAlwaysHit.insert(&c_);
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kGeneric), 1);
    EXPECT_EQ(gSpellMissing, 1);
    EXPECT_EQ(bolt.hitFlags & kBoltPower, 0u); // cleared, and not set again while missing
    gSpellMissing = 0;
    BoughtSpells_Set(uint64_t{1} << gShopRules.entries[28].bit); // the pixie's entry
    bolt.hitFlags = 0;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kGeneric), 1);
    EXPECT_EQ(gSpellMissing, 0);
    EXPECT_EQ(bolt.hitFlags & kBoltPower, kBoltPower); // the generic spell gains its power
}

// The end of a live bolt is a spell impact: a freeze bolt that ends freezes
// the water where it ended; other bolts leave it.
TEST_F(BoltReactions, AnEndingFreezeBoltFreezesTheWaterWhereItEnded)
{
    static int water = 0;
    static std::vector<std::array<float, 4>> frozen;
    frozen.clear();
    gSpellServices.water = &water;
    gSpellServices.freezeAt = [](void*, const float p[3], float radius) {
        frozen.push_back({p[0], p[1], p[2], radius});
    };
    Bolt bolt{};
    bolt.typeId = kFreeze;
    bolt.state = kBoltLive;
    bolt.position[0] = 2.0f, bolt.position[1] = 0.5f, bolt.position[2] = -3.0f;
    Bolt_End(&bolt, 0);
    ASSERT_EQ(frozen.size(), 1u);
    EXPECT_EQ(frozen[0], (std::array<float, 4>{2.0f, 0.5f, -3.0f, 1.0f}));
    bolt.typeId = kGeneric;
    bolt.state = kBoltLive;
    Bolt_End(&bolt, 0);
    EXPECT_EQ(frozen.size(), 1u) << "only the freeze bolt";
}

TEST_F(BoltReactions, HitTakenKnockedOrPassed)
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
    EXPECT_TRUE(gKnocks.empty());
    EXPECT_EQ(c_.spellHitFlags, 0u);
    // Counting characters are hit: the reaction bits, the type remembered, the knock at 63.
    gHitCounts.insert(&c_);
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 1);
    EXPECT_EQ(c_.spellHitFlags & 0x0Au, 0x0Au);
    EXPECT_EQ(c_.lastSpellType, kAnimated);
    ASSERT_EQ(gKnocks.size(), 1u);
    EXPECT_EQ(gKnocks[0].second, 63);
    // A shield keeps the hit and the knock away, the result stays 1.
    gKnocks.clear();
    c_.spellHitFlags = 0;
    c_.typeBlock.shield = 1.0f;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 1);
    EXPECT_EQ(c_.spellHitFlags, 0u);
    EXPECT_TRUE(gKnocks.empty());
    c_.typeBlock.shield = 0.0f;
    // In its protected state it takes no hit and keeps no reaction, but is knocked.
    c_.magicBits |= 0x1;
    const int8_t points = c_.hitPoints;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 1);
    EXPECT_EQ(c_.spellHitFlags, 0u);
    EXPECT_EQ(c_.hitPoints, points);
    EXPECT_EQ(gKnocks.size(), 1u);
    c_.magicBits &= ~0x1;
    gKnocks.clear();
    // In action 105 there is no knock.
    c_.typeBlock.action.id = 105;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kAnimated), 1);
    EXPECT_TRUE(gKnocks.empty());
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
    gSpellServices.entryBolt = [](int32_t entry) { return entry == 3 ? int32_t{kFire} : -1; };
    types_[kFire].animation = 700;
    EXPECT_EQ(Bolt_HitCharacter(&c_, &bolt, kFire), 0);
    EXPECT_EQ(Bolt_HitCharacter(nullptr, &bolt, kFire), 0);
    EXPECT_EQ(Bolt_HitCharacter(&c_, nullptr, kFire), 0);
}

} // namespace
