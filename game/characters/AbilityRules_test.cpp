/*
 * Checks the ability rules on small made-up sets of characters, levels and areas. Two fixtures
 * built on RulesWorld cover the ability masks and the spell-use predicates; a third, built on
 * ItemTypesFixture, covers the item rules. A test sets global tables such as gAbilityRoles,
 * gShopRules or gSpellUse, runs a pass or predicate, then reads the character's mask, state word
 * or answer. State carries over from step to step inside a test, so the order of the lines matters
 * and a check often depends on what earlier lines left set.
 */
#include "game/app/RulesTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTestSupport_test.h"
#include "game/levels/GameWorld.h"

namespace {

// The one is 64 bits wide because the tests use bits up to 57; shifting a plain int that far is
// undefined.
constexpr uint64_t Bit(int n) { return uint64_t{1} << n; }

class AbilityRules : public RulesWorld {
protected:
    // The closing level is given by name, so the levels are made before the roles are bound.
    void SetUp() override
    {
        RulesWorld::SetUp();
        MakeLevels({{"Y1Story", ""}, {"Y1End", ""}, {"Builder", ""}});
        StoryRoleNames names;
        names.closingLevel[0] = "Y1End";
        Story_BindRoles(names);
        world_.level = &levels_[0];
        world_.loaded = 1;
        area_ = MakeArea("Y1Area", {0});
        world_.area = area_;
    }
    AreaRecord* area_ = nullptr;
};

TEST_F(AbilityRules, ExcludedEntriesKeepTheirMasks)
{
    // Low bits start set and the top ones clear, so a granted bit and a removed bit would both
    // show up in the excluded entry's mask.
    const uint64_t start = 0xFFFFFFFFFFFFull;
    const int16_t excluded = AddCharacter(start);
    entries_[excluded].listFlags |= kListNoAbilityRules;
    const int16_t plain = AddCharacter(start);
    P(plain).attributeP = 0x80;
    CharDefs_ApplyDoorAbilities();
    Abilities_ApplyYearRules(&world_);
    EXPECT_EQ(Mask(excluded), start);
    // The control: if this mask had not changed either, the check above would prove only that
    // neither pass wrote anything.
    EXPECT_NE(Mask(plain), start);
}

// The three characters reach the year pass with no rule flag, the every-group flag and the shop
// flag. Two start with bit 24, to show it being taken away; the one with the every-group flag
// starts without it, to show that the grant does not leave it set.
TEST_F(AbilityRules, BuilderLevelsGiveBit33AndTakeBit24)
{
    const int16_t a = AddCharacter(Bit(24));
    const int16_t b = AddCharacter();
    P(b).ruleFlags = kRuleEverySpellGroup;
    const int16_t c = AddCharacter(Bit(24));
    P(c).ruleFlags = kRuleShopSpells;
    levels_[2].flags2 |= kLevel2BuiltByBuilder;
    world_.level = &levels_[2];
    Abilities_ApplyYearRules(&world_);
    for (int16_t id : {a, b, c}) {
        EXPECT_TRUE(Has(Mask(id), 33)) << id;
        EXPECT_FALSE(Has(Mask(id), 24)) << id;
    }
    EXPECT_EQ(gYearFlags.hero, 1);
    // Back on an ordinary level bit 33 must go again, so the pass has to clear it as well as set
    // it.
    world_.level = &levels_[0];
    Abilities_ApplyYearRules(&world_);
    EXPECT_FALSE(Has(Mask(a), 33));
}

TEST_F(AbilityRules, TheCloakWaitsForItsLessonInYearOne)
{
    const int16_t hero = AddCharacter();
    gAbilityRoles.hero = hero;
    Abilities_ApplyYearRules(&world_);
    EXPECT_FALSE(Has(Mask(hero), 21));
    // The pass is run again after each change, since it is what turns the bought spells and the
    // story year into mask bits.
    SetBought(Bit(21));
    Abilities_ApplyYearRules(&world_);
    EXPECT_TRUE(Has(Mask(hero), 21));
    // A role-4 character follows the hero; year 2 gives the cloak without the lesson.
    SetBought(0);
    const int16_t heroLike = AddCharacter();
    P(heroLike).role = 4;
    // Nothing is bought at this point, so bit 21 can now only come from the story year.
    Complete(1);
    Abilities_ApplyYearRules(&world_);
    EXPECT_TRUE(Has(Mask(hero), 21));
    EXPECT_TRUE(Has(Mask(heroLike), 21));
}

TEST_F(AbilityRules, WandBitsFollowTheLinkedCharacter)
{
    // The four characters below share this linked character, so the differences in bits 20 and 56
    // come from their own role and wand marker.
    const int16_t linked = AddCharacter();
    P(linked).ruleFlags = kRuleLinkedCharacter;
    const int16_t follower = AddCharacter();
    P(follower).linkedCharacter = linked;
    const int16_t noWand = AddCharacter(Bit(20) | Bit(56));
    P(noWand).linkedCharacter = linked;
    P(noWand).wandMarker = -1;
    const int16_t friendOne = AddCharacter();
    P(friendOne).linkedCharacter = linked;
    P(friendOne).role = 6;
    const int16_t friendTwo = AddCharacter();
    P(friendTwo).linkedCharacter = linked;
    P(friendTwo).role = 5;
    Abilities_ApplyYearRules(&world_);
    EXPECT_TRUE(Has(Mask(follower), 20));
    EXPECT_TRUE(Has(Mask(follower), 56));
    EXPECT_TRUE(Has(Mask(friendOne), 20)); // story play before year 4
    EXPECT_FALSE(Has(Mask(friendTwo), 20)); // year 3 not reached
    // The negative wand marker is left alone and gains nothing.
    CharacterParams& p = P(noWand);
    // This character began with bits 20 and 56, which would hide a wrong grant. Both words are
    // cleared, as bit 20 lies in the first and bit 56 in the second, and the pass runs again: a
    // mask of 0 then shows that nothing was added.
    p.abilities[0] = p.abilities[1] = 0;
    Abilities_ApplyYearRules(&world_);
    EXPECT_EQ(Mask(noWand), 0u);
}

TEST_F(AbilityRules, GrantsRemoveUnboughtSpells)
{
    const int16_t all = AddCharacter(Bit(1));
    P(all).ruleFlags = kRuleEverySpellGroup;
    // Makes bit 28 a spell that must be bought, so the every-group grant has to leave it out until
    // SetBought names it.
    gShopRules.entries[2].bit = 28;
    gShopRules.entries[2].mustBuy = 1;
    Abilities_ApplyYearRules(&world_);
    EXPECT_TRUE(Has(Mask(all), 1));
    EXPECT_TRUE(Has(Mask(all), 55));
    EXPECT_FALSE(Has(Mask(all), 28));
    EXPECT_FALSE(Has(Mask(all), 22)); // extra bits only with rule flag 25
    SetBought(Bit(28));
    // Added with |= so that the every-group flag stays: bits 22 and 25 come on top of the groups
    // and do not replace them.
    P(all).ruleFlags |= kRuleExtraBits;
    Abilities_ApplyYearRules(&world_);
    EXPECT_TRUE(Has(Mask(all), 28));
    EXPECT_TRUE(Has(Mask(all), 22));
    EXPECT_TRUE(Has(Mask(all), 54));
}

TEST_F(AbilityRules, DoorAndItemBits)
{
    int32_t (*saved)(const char*) = gItemTypeByteByName;
    // Names starting with B answer type byte 7 and other names -1, meaning missing. Item 7 below
    // therefore matches one of the two item types, which gives bit 45 but not bit 46.
    gItemTypeByteByName = [](const char* name) -> int32_t { return name[0] == 'B' ? 7 : -1; }; // no book
    const int16_t a = AddCharacter();
    P(a).defaultItems[1] = 7;
    P(a).attributeQ = 0x02;
    P(a).attributeP = 0x02;
    const int16_t b = AddCharacter();
    P(b).defaultItems[0] = 0xFFFF;
    CharDefs_ApplyDoorAbilities();
    EXPECT_TRUE(Has(Mask(a), 45));
    EXPECT_FALSE(Has(Mask(a), 46));
    EXPECT_TRUE(Has(Mask(a), 47));
    EXPECT_TRUE(Has(Mask(a), 49));
    EXPECT_FALSE(Has(Mask(a), 48));
    EXPECT_TRUE(Has(Mask(b), 48));
    gItemTypeByteByName = nullptr; // neither item type exists
    const int16_t c = AddCharacter();
    // A missing type answers -1, which cut to 16 bits is 0xFFFF, the value in both item slots
    // here. Bits 45 and 46 would appear if a missing type were compared with the items like a real
    // one.
    P(c).defaultItems[0] = 0xFFFF;
    P(c).defaultItems[1] = static_cast<uint16_t>(-1);
    CharDefs_ApplyDoorAbilities();
    EXPECT_FALSE(Has(Mask(c), 45));
    EXPECT_FALSE(Has(Mask(c), 46));
    // Bit(57) - 1 is the mask of bits 0 to 56; the pass must mark each of them as in use. Higher
    // bits are not checked.
    EXPECT_EQ(gAbilityBitsInUse & (Bit(57) - 1), Bit(57) - 1);
    // The hook is global and has to be put back for later tests. EXPECT checks carry on after a
    // failure, so this line is still reached.
    gItemTypeByteByName = saved;
}

TEST_F(AbilityRules, WandLightFollowsSpellModeThree)
{
    CharacterInstance c;
    c.spellMode = 3;
    EXPECT_EQ(Character_UpdateWandLightFlag(&c) & 0x40, 0x40u);
    // The same character still has the flag from mode 3, so this shows it being cleared and not
    // merely left unset.
    c.spellMode = 2;
    EXPECT_EQ(Character_UpdateWandLightFlag(&c) & 0x40, 0u);
}

} // namespace

namespace {

class SpellUse : public RulesWorld {
protected:
    // Builds a player character that passes the spell checks: it has bit 23, the every-group flag
    // and no blocking actions. The tests then take away one condition at a time.
    void SetUp() override
    {
        RulesWorld::SetUp();
        savedUse_ = gSpellUse;
        savedWheel_ = gLevelRules.spellWheel;
        gSpellUse = SpellUseServices{};
        id_ = AddCharacter(uint64_t{1} << 23);
        P(id_).ruleFlags = kRuleEverySpellGroup;
        c_.entry = &entries_[id_];
        c_.playerIndex = 0;
    }
    void TearDown() override
    {
        gSpellUse = savedUse_;
        gLevelRules.spellWheel = savedWheel_;
        RulesWorld::TearDown();
    }
    SpellUseServices savedUse_;
    void* savedWheel_ = nullptr;
    int16_t id_ = -1;
    CharacterInstance c_;
};

// One character is led through the conditions in turn. Before a new reason for refusal is tried,
// the previous one is undone, so that each 0 has a single cause.
TEST_F(SpellUse, SpellsNow)
{
    EXPECT_EQ(Character_CanUseSpellNow(&c_), 1); // no world
    AreaRecord* prologue = MakeArea("Prologue", {});
    gAbilityRoles.prologueArea = prologue;
    world_.area = prologue;
    gCurrentWorld = &world_;
    EXPECT_EQ(Character_CanUseSpellNow(&c_), 0);
    // Free play lifts the refusal in the prologue area, and it stays on for the rest of the test.
    gPlayState.freePlay = 1;
    EXPECT_EQ(Character_CanUseSpellNow(&c_), 1);
    // A lesson on 23 refuses even in free play. It goes back to -1 afterwards, or the later zeros
    // could come from the lesson.
    gShopRules.lesson = 23;
    EXPECT_EQ(Character_CanUseSpellNow(&c_), 0);
    gShopRules.lesson = -1;
    P(id_).ruleFlags = 0;
    EXPECT_EQ(Character_CanUseSpellNow(&c_), 0);
    // The extra-bits flag alone is enough, as the answer 1 for the other form shows, so the 0 for
    // the potion form comes from the form.
    P(id_).ruleFlags = kRuleExtraBits;
    CharAlterEgo potionForm{16, -1}; // a potion form
    c_.alterEgo = &potionForm;
    EXPECT_EQ(Character_CanUseSpellNow(&c_), 0);
    CharAlterEgo otherForm{4, -1};
    c_.alterEgo = &otherForm;
    EXPECT_EQ(Character_CanUseSpellNow(&c_), 1);
    // The forms are locals while c_ belongs to the fixture, so the pointer is dropped before they
    // go out of scope.
    c_.alterEgo = nullptr;
    P(id_).wandMarker = -1;
    EXPECT_EQ(Character_CanUseSpellNow(&c_), 0);
}

TEST_F(SpellUse, MagicTargetsWaitForTheLevitationSlot)
{
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 7), 1); // not a magic kind
    gLevelRules.spellWheel = &c_;
    c_.spellMode = 2;
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 3), 1);
    c_.spellMode = 1; // another slot of the wheel
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 3), 0);
    c_.playerIndex = 2; // other slots are not held back
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 3), 1);
    c_.playerIndex = 0;
    // Mode 2 is allowed again, which leaves the running action as the only reason for the refusal
    // below.
    c_.spellMode = 2;
    gSpellUse.blockingActions[0] = 40;
    c_.typeBlock.action.id = 40;
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 3), 0);
    // The second blocking entry is still -1 and equals this id, yet kind 35 is allowed below: an
    // unset entry must not block a character without an action.
    c_.typeBlock.action.id = -1;
    P(id_).abilities[0] = 0; // no bit 23
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 5), 0);
    // Bit 23 is still gone, so for kind 35 the carried item's bit takes its place.
    c_.typeBlock.items.carriedAbilities = uint64_t{1} << 10; // a carried item's ability bit 10
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 35), 1);
    P(id_).noSpellRules = 1;
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 35), 0);
    // Without a player index the answer is 1 although bit 23 is missing and noSpellRules is set,
    // so this case has to be decided ahead of both.
    c_.playerIndex = -1;
    EXPECT_EQ(Character_CanUseMagicTarget(&c_, 3), 1);
}

} // namespace

// The item rules over real item slots and types.
namespace {

using ry::items_test::ItemTypesFixture;

class ItemRules : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        savedRoles_ = gAbilityRoles;
        savedWorld_ = gCurrentWorld;
        savedLevels_ = gLevels;
        savedLevelCount_ = gLevelCount;
        gLevels = levels_;
        gLevelCount = 3;
        world_.level = &levels_[0];
        gCurrentWorld = &world_;
        // Roles start out absent, then level slot 1 becomes the groundskeeper's one item level;
        // the other three entries stay -1.
        gAbilityRoles = AbilityRoles{};
        gAbilityRoles.groundskeeper = 40;
        gAbilityRoles.elfServant = 41;
        gAbilityRoles.groundskeeperItemLevels[2] = 1;
        // Records follow the order of the text: type 0 is the crossbow and type 1 the wand, which
        // is what Item(0) and Item(1) rely on.
        types_ = Load("item_type Crossbow\n obj crossbow\n crossbow\n}\nitem_type Wand\n obj wand\n wand\n}\n");
        ASSERT_NE(types_, nullptr);
        // The slots have to be set up before Character_AddItem is used on the character.
        Character_InitItemSlots(Character_ItemArea(&c_));
    }
    void TearDown() override
    {
        gAbilityRoles = savedRoles_;
        gCurrentWorld = savedWorld_;
        gLevels = savedLevels_;
        gLevelCount = savedLevelCount_;
        ItemTypesFixture::TearDown();
    }
    // There is one item object per type, so asking twice for the same type gives the same object.
    GizItem* Item(int32_t type)
    {
        items_[type].type = &types_->records[type];
        return &items_[type];
    }
    AbilityRoles savedRoles_;
    WorldInfo* savedWorld_ = nullptr;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedLevelCount_ = 0;
    LevelRecord levels_[3];
    WorldInfo world_;
    ItemTypeTable* types_ = nullptr;
    GizItem items_[2];
    CharacterInstance c_;
};

TEST_F(ItemRules, TheGroundskeeperKeepsItsCrossbowOnlyOnItsLevels)
{
    c_.typeId = 40;
    ASSERT_NE(Character_AddItem(&c_, Item(0), 0, 0, 1, 0.0f, 0), nullptr);
    world_.level = &levels_[1]; // one of its levels
    Character_ApplyItemRules(&c_);
    EXPECT_NE(Character_FindBestItem(&c_, 0x80000u, 0, 0, 0, 0), nullptr);
    // Slot 2 is not in the item level list, so the crossbow kept on slot 1 has to go.
    world_.level = &levels_[2];
    Character_ApplyItemRules(&c_);
    EXPECT_EQ(Character_FindBestItem(&c_, 0x80000u, 0, 0, 0, 0), nullptr);
    // Another character keeps the same item anywhere.
    CharacterInstance other;
    Character_InitItemSlots(Character_ItemArea(&other));
    ASSERT_NE(Character_AddItem(&other, Item(0), 0, 0, 1, 0.0f, 0), nullptr);
    // The world is still on the level where the groundskeeper lost the item; only the type id
    // differs.
    Character_ApplyItemRules(&other);
    EXPECT_NE(Character_FindBestItem(&other, 0x80000u, 0, 0, 0, 0), nullptr);
}

TEST_F(ItemRules, TheItemFlagFollowsTheWandBit)
{
    // The flag starts set, so the first call must clear it for a character without a wand.
    c_.stateFlags = kCharacterItemFlag;
    Character_ApplyItemRules(&c_);
    EXPECT_EQ(c_.stateFlags & kCharacterItemFlag, 0u);
    ASSERT_NE(Character_AddItem(&c_, Item(1), 0, 0, 1, 0.0f, 0), nullptr);
    Character_ApplyItemRules(&c_);
    EXPECT_NE(c_.stateFlags & kCharacterItemFlag, 0u);
    // This one carries nothing, so its flag can only come from the type id.
    CharacterInstance elf;
    elf.typeId = 41;
    Character_ApplyItemRules(&elf);
    EXPECT_NE(elf.stateFlags & kCharacterItemFlag, 0u);
    Character_ApplyItemRules(nullptr);
}

} // namespace

// The default game's derived bits, one case per source; the two named characters get their id bits
// and a marked entry keeps its mask.
TEST_F(AbilityRules, DerivedMaskFollowsDefinitionFlagsBytesAndNamedIds)
{
    // One row per source of a derived bit. The expected value leaves out bit 40, which each
    // character starts with and must keep.
    struct Case {
        uint32_t definitionFlags;
        uint8_t flagByte3;
        int16_t thresholds;
        uint8_t optionByte0;
        uint64_t expected;
    };
    // The last row joins several sources: 0xC00000 gives 0x100 and 0x400, flag byte 0x44 gives
    // 0x800 and 0x80, option 0x4 gives 0x1, together 0xD81, and the negative threshold adds
    // 0x4000. A threshold of 5 adds nothing.
    const Case cases[] = {
        {0x400000, 0, 0, 0, 0x100},  {0x4000000, 0, 0, 0, 0x200}, {0x800000, 0, 0, 0, 0x400},
        {0, 0x4, 0, 0, 0x800},       {0, 0, -1, 0, 0x4000},       {0, 0x40, 0, 0, 0x80},
        {0, 0, 0, 0x4, 0x1},         {0, 0, 5, 0, 0},             {0xC00000, 0x44, -3, 0x4, 0xD81 | 0x4000},
    };
    // Static, because a lambda without captures, as the function pointer needs, cannot reach an
    // ordinary local. It is cleared since it outlives one run.
    static std::vector<CharDefAbilityBytes> bytes;
    bytes.clear();
    std::vector<int16_t> ids;
    for (const Case& c : cases) {
        const int16_t id = AddCharacter(Bit(40));
        entries_[id].definitionFlags = c.definitionFlags;
        bytes.resize(size_t(id) + 1);
        bytes[size_t(id)] = CharDefAbilityBytes{c.flagByte3, c.thresholds, c.optionByte0};
        ids.push_back(id);
    }
    gCharDefAbilityBytes = [](int32_t id, CharDefAbilityBytes* out) {
        // The characters added after the table was filled lie past its end and get false, which
        // counts as clear bytes.
        if (id < 0 || size_t(id) >= bytes.size())
            return false;
        *out = bytes[size_t(id)];
        return true;
    };
    const int16_t noDoor = AddCharacter();
    snprintf(entries_[noDoor].name, sizeof entries_[noDoor].name, "NoDoor");
    const int16_t hearts = AddCharacter();
    // Spelled in lower case on purpose of the check: the lookup of "LoveHearts" must ignore case.
    snprintf(entries_[hearts].name, sizeof entries_[hearts].name, "lovehearts");
    const int16_t marked = AddCharacter(Bit(3));
    entries_[marked].definitionFlags = 0x400000;
    entries_[marked].listFlags |= kListNoAbilityRules;
    gAbilityBitsInUse = 0;
    CharDefs_DeriveAbilityMask();
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(Mask(ids[i]), cases[i].expected | Bit(40)) << i;
    EXPECT_EQ(Mask(noDoor), 0x20000u);
    EXPECT_EQ(Mask(hearts), 0x10000u);
    EXPECT_EQ(Mask(marked), Bit(3));
    EXPECT_EQ(gDefaultAbilityIds.noDoor, noDoor);
    EXPECT_EQ(gDefaultAbilityIds.loveHearts, hearts);
    EXPECT_EQ(gAbilityBitsInUse & kDefaultAbilityFilter, kDefaultAbilityFilter);
    // Without the definitions' answer only the flags and the names count.
    gCharDefAbilityBytes = nullptr;
    // Clears the 0x800 that came from the flag byte, while bit 40 stays in the second word. With
    // no hook the next call must not bring 0x800 back.
    P(ids[3]).abilities[0] = 0;
    CharDefs_DeriveAbilityMask();
    EXPECT_EQ(Mask(ids[3]), Bit(40));
    EXPECT_EQ(Mask(ids[0]), 0x100 | Bit(40));
}
