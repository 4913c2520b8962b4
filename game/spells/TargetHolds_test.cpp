#include "game/spells/TargetHolds.h"

#include "game/app/DovanConfig.h"
#include "game/characters/AbilityRules.h"

#include "game/gizmos/BlowUpRecords_test.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoUse.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"

#include "game/actions/BoltTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterCastButton.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/app/GameRuleHooks.h"
#include "game/spells/SpellChoice.h"
#include "game/spells/SpellModeSteps.h"
#include "game/spells/TargetRules.h"
#include "game/front-end/SpellTable.h"
#include "game/spells/IdentityViewTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The caster's record: its ability mask is the caster's spell abilities.
CharacterParams gParams;
CharListEntry gEntry;
void SetMask(uint64_t mask)
{
    gParams.abilities[0] = static_cast<uint32_t>(mask);
    gParams.abilities[1] = static_cast<uint32_t>(mask >> 32);
}

// The fixture's bolts: 1 the generic spell, 7 the default, 8 a bolt that needs no target.
class TargetHolds : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {gTargetServices, gDovanMagic.masterSwitches[2], gTargetSearch, gSpellServices,
                  gTargetIcons, gAbilityRoles, gBoltTypeTable, gRuleTuning.defaultBoltType, gCurrentWorld};
        for (int32_t i = 0; i < 9; ++i) {
            types_[i] = BoltType{};
            types_[i].id = static_cast<int16_t>(i);
        }
        types_[8].flags = kBoltNeedsNoTarget;
        table_.records = types_;
        table_.count = 9;
        gBoltTypeTable = &table_;
        gRuleTuning.defaultBoltType = 7;
        gTargetServices = TargetServices{};
        gTargetServices.genericBolt = 1;
        gSpellServices = SpellServices{};
        // The spell table's wheel slots: entry 31 on slot 6, entry 40 on none, the others on their
        // number's eighth.
        std::copy(std::begin(gSpells), std::end(gSpells), savedSpells_);
        for (int32_t entry = 0; entry < kSpellCount; ++entry)
            gSpells[entry].wheelSlot = entry == 31 ? 6 : entry == 40 ? kSpellNoSlot : uint8_t(entry % 8);
        gDovanMagic.masterSwitches[2] = 0;
        gTargetSearch = TargetSearchServices{};
        gTargetIcons = TargetIconServices{};
        gAbilityRoles = AbilityRoles{};
        gEntry.params = &gParams;
        SetMask(0);
        c_.entry = &gEntry;
        c_.targetList = nullptr;
        current_ = TargetRecord{};
        // The cone search reads the pool: none in use yet.
        savedPool_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gCharacterInstances = pool_;
        gCharacterCount = 2;
        c_.typeBlock.useLink = UseLinkRecord{};
        gCurrentWorld = &world_;
        c_.playerIndex = 0;
        c_.facing[0] = 0.0f;
        c_.facing[2] = 1.0f;
    }
    void TearDown() override
    {
        gTargetServices = saved_.target;
        gDovanMagic.masterSwitches[2] = saved_.targeting;
        gTargetSearch = saved_.search;
        gSpellServices = saved_.spell;
        gTargetIcons = saved_.icons;
        gAbilityRoles = saved_.roles;
        gBoltTypeTable = saved_.table;
        gRuleTuning.defaultBoltType = saved_.defaultBolt;
        gCurrentWorld = saved_.world;
        std::copy(std::begin(savedSpells_), std::end(savedSpells_), gSpells);
        gCharacterInstances = savedPool_;
        gCharacterCount = savedCount_;
    }
    struct Saved {
        TargetServices target;
        uint8_t targeting;
        TargetSearchServices search;
        SpellServices spell;
        TargetIconServices icons;
        AbilityRoles roles;
        BoltTypeTable* table;
        int32_t defaultBolt;
        WorldInfo* world;
    } saved_;
    BoltType types_[9];
    BoltTypeTable table_;
    WorldInfo world_;
    CharacterInstance c_;
    CharacterInstance pool_[2];
    CharacterInstance* savedPool_ = nullptr;
    int32_t savedCount_ = 0;
    SpellRecord savedSpells_[kSpellCount + 1];
    IdentityView view_; // a point's screen position is its x and y
    // The character's own list and current target.
    TargetRecord& current_ = c_.targetRecord;
    // The character uses a thing of the kind (its use record's current offer).
    void Using(int32_t kind)
    {
        static int thing = 0;
        c_.typeBlock.useLink.currentObject = &thing;
        c_.typeBlock.useLink.currentInfo = static_cast<uint32_t>(kind) | kUseInfoHasIndex;
    }
};

TEST_F(TargetHolds, SearchBeforeACast)
{
    const float origin[3] = {};
    const float ahead[3] = {0.0f, 0.0f, 1.0f};
    CharacterInstance& near = pool_[0];
    near.playerIndex = -1;
    near.visible = 1;
    near.position[2] = 2.0f;
    near.stateFlags = 3u; // in use and alive
    int32_t animation = -5;
    c_.animation.current = 42; // the animation the character plays
    // A bolt id without a type casts the default bolt, which has a type: the cone finds the character.
    EXPECT_EQ(Target_FindForBolt(&c_, 99, 10.0f, origin, ahead, &animation), 1);
    EXPECT_EQ(current_.object, &near); // aimed at it
    EXPECT_EQ(current_.word & kTargetKindMask, uint32_t(kTargetCharacter));
    EXPECT_EQ(animation, 42);
    // A bolt that needs no target searches nothing, and neither does a search without a world.
    current_ = TargetRecord{};
    EXPECT_EQ(Target_FindForBolt(&c_, 8, 10.0f, origin, ahead, nullptr), 0);
    gCurrentWorld = nullptr;
    EXPECT_EQ(Target_FindForBolt(&c_, 1, 10.0f, origin, ahead, nullptr), 0);
    EXPECT_EQ(current_.object, nullptr);
    gCurrentWorld = &world_;
    // Nobody in range and no level gizmos: no target.
    near.stateFlags = 0;
    c_.spellMode = 7;
    SetMask(uint64_t{1} << 31);
    EXPECT_EQ(Target_FindForBolt(&c_, 1, 10.0f, origin, ahead, nullptr), 0);
}

// A level whose gizmo file holds one destroyable that bolts may target, ahead of a caster at the
// origin that faces +z.
class BlastTargets : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedTargets_ = gTargetServices;
        savedTable_ = gBoltTypeTable;
        // Bolt 0 a plain one, bolt 1 one for flagged targets only.
        for (int16_t i = 0; i < 2; ++i) {
            types_[i] = BoltType{};
            types_[i].id = i;
        }
        types_[1].flags2 = kBolt2OnlyTargetBosses;
        table_.records = types_;
        table_.count = 2;
        gBoltTypeTable = &table_;
        savedSpecialHooks_ = gSpecialHooks;
        savedSceneClass_ = gSpecialSceneClass;
        GizmoFixture::SetUp();
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials_);
        world.specialSystem = &specials_;
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName("crate");
        object->SetVisible(1);
        SpecialSystem_CreateSpecial(&specials_, object, 3);
        // No characters in the pool: the search finds the level's gizmos only.
        savedPool_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gCharacterCount = 0;
        using gizmo_test::Giz;
        Giz section;
        const Giz crate = gizmo_test::Record(12, "crate1", "crate", kBlowUpTypeBoltTarget, 0, "", 0.0f, 1);
        section.i32(12).i32(1).raw(crate.bytes.data(), crate.bytes.size());
        Giz file;
        file.i32(11).section("Blowup", section).i32(0).u8(0);
        ASSERT_TRUE(LoadGizBytes(file.bytes));
        crate_ = dynamic_cast<BlowUp*>(GizmoSys_GetManager(sys, 1)->gizmos.First());
        ASSERT_NE(crate_, nullptr);
        crate_->Reset(&world);
        const float at[3] = {0.0f, 1.0f, 5.0f};
        std::memcpy(crate_->centre, at, sizeof at);
        entry_.params = &params_;
        caster_.entry = &entry_;
        caster_.facing[2] = 1.0f;
        caster_.spellMode = 7;
        params_.abilities[0] = 1u << 31;
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        SpecialSystem_DeleteAll(&specials_);
        gSpecialHooks = savedSpecialHooks_;
        gSpecialSceneClass = savedSceneClass_;
        gTargetServices = savedTargets_;
        gBoltTypeTable = savedTable_;
        gCharacterInstances = savedPool_;
        gCharacterCount = savedCount_;
    }
    int32_t Search(int32_t bolt = 0)
    {
        const float origin[3] = {0.0f, 1.0f, 0.0f}, ahead[3] = {0.0f, 0.0f, 1.0f};
        return Target_FindForBolt(&caster_, bolt, 10.0f, origin, ahead, nullptr);
    }
    static constexpr GizmoTypeTableRow kTypes[] = {
        {gizmo_test::RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {nullptr, nullptr}};
    TargetServices savedTargets_;
    BoltTypeTable* savedTable_ = nullptr;
    CharacterInstance* savedPool_ = nullptr;
    int32_t savedCount_ = 0;
    BoltType types_[2];
    BoltTypeTable table_;
    SpecialHooks savedSpecialHooks_;
    int32_t savedSceneClass_ = -1;
    SpecialSystem specials_;
    BlowUp* crate_ = nullptr;
    CharacterParams params_;
    CharListEntry entry_;
    CharacterInstance caster_;
    IdentityView view_; // the screen is the x/y plane: x beyond 1.2 is off screen
};

// With spell mode 7 and ability bit 31 the search takes the level's destroyable ahead, while it is
// on screen and whole.
TEST_F(BlastTargets, TheBlastingSearchTakesTheLevelsDestroyableAhead)
{
    ASSERT_EQ(Search(), 1);
    EXPECT_EQ(caster_.targetRecord.word & kTargetKindMask, uint32_t(kTargetDestroyable));
    EXPECT_EQ(caster_.targetRecord.object, static_cast<void*>(crate_));
    EXPECT_FLOAT_EQ(caster_.targetRecord.position[2], 5.0f);
    EXPECT_EQ(Search(1), 0) << "a bolt for flagged targets only skips the gizmos";
    params_.abilities[0] = 0; // without the blasting ability
    EXPECT_EQ(Search(), 0);
    params_.abilities[0] = 1u << 31;
    caster_.spellMode = 1;
    EXPECT_EQ(Search(), 0) << "another spell mode";
    caster_.spellMode = 7;
    const float aside[3] = {1.3f, 1.0f, 5.0f}; // within the aim, off screen
    std::memcpy(crate_->centre, aside, sizeof aside);
    EXPECT_EQ(Search(), 0);
    EXPECT_EQ(caster_.targetRecord.object, nullptr) << "the target is cleared";
    const float ahead[3] = {0.0f, 1.0f, 5.0f};
    std::memcpy(crate_->centre, ahead, sizeof ahead);
    ASSERT_EQ(Search(), 1);
    crate_->TakeHit(&world);
    EXPECT_EQ(Search(), 0) << "a broken destroyable is no target";
}

TEST_F(TargetHolds, IconsByBoltByte)
{
    gTargetIcons.specialIcon = 499;
    TargetListEntry entries[2];
    TargetList list;
    list.entries = entries;
    list.capacity = 2;
    c_.targetList = &list;
    struct Case {
        uint32_t word;
        uint8_t bolt;
        uint64_t mask;
        int32_t icon;
    };
    const uint64_t lift = uint64_t{1} << 24, blast = uint64_t{1} << 31;
    const Case cases[] = {
        {0x15, 0x00, 0, 499},                  // not in clear view
        {5, kBoltAutomatic, 0, 493},           // a destroyable without the blasting spell
        {5, kBoltAutomatic, blast, 486 + 6},   // with it: shop entry 31's slot
        {8, 0x00, 0, 487},
        {2, kBoltLesson, 0, 487},              // a character without the levitation ability
        {2, kBoltLesson, lift, 488},
        {8, kBoltLesson, 0, 487},
        {8, kBoltLesson, lift, 488},
        {2 | kTargetHeld, kBoltLesson, 0, 487}, // the character rule comes first
        {8, 3, 0, 486 + 3},
        {8, 40, 0, 493},                        // an entry without a slot
    };
    for (const Case& k : cases) {
        TargetRecord r;
        r.word = k.word;
        r.bolt = k.bolt;
        SetMask(k.mask);
        TargetIconColour colour;
        colour.scale = 0.0f;
        EXPECT_EQ(TargetList_GetIcon(&c_, &r, &colour), k.icon) << std::hex << k.word << " " << int(k.bolt);
        EXPECT_EQ(colour.colour, 0xFFFFFFFFu);
        EXPECT_EQ(colour.scale, 1.0f);
    }
    // Without a list the record takes the current target's bolt byte.
    c_.targetList = nullptr;
    current_.bolt = 3;
    TargetRecord r;
    r.word = 8;
    r.bolt = 0;
    EXPECT_EQ(TargetList_GetIcon(&c_, &r, nullptr), 486 + 3);
    EXPECT_EQ(r.bolt, 3);
}

TEST_F(TargetHolds, AutomaticIconLeavesTheHudIndex)
{
    // Shop entry 3's spell record casts bolt 50.
    static int32_t bolt = 50;
    struct EntryData {
        void* kept = gSpells[3].data;
        EntryData() { gSpells[3].data = &bolt; }
        ~EntryData() { gSpells[3].data = kept; }
    } entryData;
    gSpellServices.shopSetUp = 1;
    TargetListEntry entries[1];
    TargetList list;
    list.entries = entries;
    list.capacity = 1;
    c_.targetList = &list; // with a list the record keeps its own bolt byte
    c_.selectedShopEntry = 3;
    c_.spellMode = 3;
    c_.hudSpell = 17;
    TargetRecord r;
    r.word = 8;
    r.bolt = kBoltAutomatic;
    EXPECT_EQ(TargetList_GetIcon(&c_, &r, nullptr), 486 + 3);
    EXPECT_EQ(c_.hudSpell, 17);
    // No choice: no slot's icon.
    c_.selectedShopEntry = -1;
    EXPECT_EQ(TargetList_GetIcon(&c_, &r, nullptr), 493);
}

// Starting the use of a held target is not built: a hold that would start it is refused (0),
// every other case keeps the hold (1).
TEST_F(TargetHolds, AHoldPastTheThresholdIsRefusedAndEmptiesTheList)
{
    int object = 0;
    TargetListEntry entries[2] = {{&object, 8, 0.0f}, {&object, 9, 0.0f}};
    TargetList list;
    list.entries = entries;
    list.capacity = 2;
    c_.targetList = &list;
    struct Case {
        uint32_t kind;
        int32_t use; // kinds 11 and 2 need the matching use
    };
    const Case cases[] = {{8, 47}, {9, 0}, {10, 32}, {11, 6}, {2, 5}};
    for (const Case& k : cases) {
        list.count = 2;
        Using(k.use);
        TargetListEntry e{&object, k.kind | (4u << 16), 0.0f};
        EXPECT_EQ(Target_ApplyHold(&c_, &e, kHoldThreshold + 0.01f), 0) << k.kind;
        EXPECT_EQ(list.count, 0) << k.kind;
    }
    list.count = 2;
    TargetListEntry e{&object, 8, 0.0f};
    EXPECT_EQ(Target_ApplyHold(&c_, &e, kHoldThreshold), 1); // not longer than the threshold yet
    e.word = 8 | (1u << kTargetViewShift);
    EXPECT_EQ(Target_ApplyHold(&c_, &e, 5.0f), 1); // not in clear view
    e.word = 11;
    Using(5);
    EXPECT_EQ(Target_ApplyHold(&c_, &e, 5.0f), 1); // another use running
    c_.typeBlock.useLink = UseLinkRecord{};
    EXPECT_EQ(Target_ApplyHold(&c_, &e, 5.0f), 1); // no use running
    EXPECT_EQ(list.count, 2) << "a kept hold leaves the list";
    e.word = 3;
    EXPECT_EQ(Target_ApplyHold(&c_, &e, 5.0f), 0); // a kind that holds nothing
}

TEST_F(TargetHolds, ListStepFollowsHoldsAndRefusals)
{
    int object = 0;
    TargetListEntry entries[3];
    TargetList list;
    list.entries = entries;
    list.capacity = 3;
    c_.targetList = &list;
    gDovanMagic.masterSwitches[2] = 1;
    // No held entry: the HUD index is none.
    c_.hudSpell = 4;
    entries[0] = {&object, 5, 0.0f};
    list.count = 1;
    EXPECT_EQ(TargetList_Step(&c_), 1);
    EXPECT_EQ(c_.hudSpell, 255);
    // A held entry's bolt byte is copied; the entry is held with its time less 1.0.
    TargetRecord held;
    held.object = &object;
    held.word = 8 | kTargetHeld;
    held.bolt = 0x18;
    entries[1] = {&object, Target_ListWord(held), 1.5f}; // applied with 0.5, below the threshold
    list.count = 2;
    EXPECT_EQ(TargetList_Step(&c_), 1);
    EXPECT_EQ(c_.hudSpell, 0x18);
    EXPECT_EQ(list.count, 2);
    // Past the threshold the hold is refused: the step answers 0.
    entries[1].holdTime = 2.0f;
    EXPECT_EQ(TargetList_Step(&c_), 0);
    EXPECT_EQ(list.count, 0);
    // With the targeting switch off nothing is held.
    gDovanMagic.masterSwitches[2] = 0;
    entries[0] = {&object, Target_ListWord(held), 2.0f};
    list.count = 1;
    EXPECT_EQ(TargetList_Step(&c_), 1);
    EXPECT_EQ(list.count, 1);
}

TEST_F(TargetHolds, CharactersBecomeLessonTargets)
{
    CharacterInstance other;
    other.position[0] = 1.0f;
    gDovanMagic.masterSwitches[2] = 1;
    c_.targetList = nullptr;
    current_.object = &other;
    current_.word = 2;
    current_.bolt = kBoltAutomatic;
    c_.spellMode = 2;
    EXPECT_EQ(TargetList_Step(&c_), 1);
    EXPECT_EQ(current_.bolt, kBoltAutomatic); // without ability bit 23
    SetMask(uint64_t{1} << 23);
    EXPECT_EQ(TargetList_Step(&c_), 1);
    EXPECT_EQ(current_.bolt, kBoltLesson);
    EXPECT_EQ(current_.word & (kTargetHeld | kTargetReleased), kTargetHeld);
    EXPECT_EQ(current_.holdTime, 1.0f);
    // Far away it cannot be locked on: it stays as it was.
    current_.word = 2;
    current_.bolt = kBoltAutomatic;
    other.position[0] = 3.0f;
    EXPECT_EQ(TargetList_Step(&c_), 1);
    EXPECT_EQ(current_.bolt, kBoltAutomatic);
    // In a list the entry's word carries the lesson byte.
    TargetListEntry entries[1] = {{&other, 2, 0.0f}};
    TargetList list;
    list.entries = entries;
    list.capacity = 1;
    list.count = 1;
    c_.targetList = &list;
    other.position[0] = 1.0f;
    EXPECT_EQ(TargetList_Step(&c_), 1);
    EXPECT_EQ(Target_ListBolt(entries[0].word), kBoltLesson);
    EXPECT_TRUE(entries[0].word & kTargetHeld);
}

TEST_F(TargetHolds, CastButtonStepCastsOnAPressAndKeepsANonPlayersState)
{
    GamePadState pad;
    c_.typeBlock.control = &pad;
    // The step: non-players keep the given state; a press searches and casts; nothing held: none.
    c_.playerIndex = -1;
    EXPECT_EQ(Spell_StepCastButton(&c_, 7), 7);
    c_.playerIndex = 0;
    c_.typeBlock.action.id = -1;
    c_.actionMarks = 0;
    pad.words[1] = gPadMasks[3];
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 1);
    pad.words[1] = 0;
    c_.actionMarks = kCastTapped;
    EXPECT_EQ(Spell_StepCastButton(&c_, 2), 0);
    c_.typeBlock.control = nullptr;
}

// The cast-state bits come from the frame start's tap marks of the tap controls.
TEST_F(TargetHolds, ACastButtonTapMarkedAtTheFrameStartSetsTheCastBits)
{
    GamePadState pad;
    c_.typeBlock.control = &pad;
    c_.playerIndex = 0;
    c_.typeBlock.action.id = -1;
    c_.actionMarks = 0;
    const float keptFrame = Game_FrameTime;
    Game_FrameTime = 0.1f;
    pad.words[1] = pad.requested = kTapControls[0];
    CharAction_BeginFrame(&c_);
    EXPECT_FLOAT_EQ(Character_GetCastHoldTime(&c_), 0.1f);
    EXPECT_EQ(Spell_CastBits(&c_), 0u) << "held, not yet a tap";
    pad.words[1] = pad.requested = 0;
    CharAction_BeginFrame(&c_);
    EXPECT_EQ(Spell_CastBits(&c_), kCastTapped);
    // A tap of the second control is bit 13: the button counts as held over a spell.
    pad.words[1] = pad.requested = kTapControls[1];
    CharAction_BeginFrame(&c_);
    pad.words[1] = pad.requested = 0;
    CharAction_BeginFrame(&c_);
    EXPECT_EQ(Spell_CastBits(&c_), kCastHeld);
    EXPECT_EQ(Character_GetCastButtonState(&c_), 2);
    Game_FrameTime = keptFrame;
    c_.typeBlock.control = nullptr;
}

TEST_F(TargetHolds, HeldCastButtonBySpellMode)
{
    c_.actionMarks = kCastHeld;
    c_.spellLight = 0;
    gAbilityRoles.elfServant = 12;
    const uint64_t group2 = uint64_t{1} << 24, group3 = uint64_t{1} << 27;
    c_.spellMode = 255; // no slot
    SetMask(~uint64_t{0});
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0);
    c_.spellMode = 9; // outside the wheel: no group
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0);
    c_.spellMode = 1; // the cloak needs bit 22
    SetMask(~(uint64_t{1} << 22));
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0);
    c_.spellMode = 4;
    SetMask(0);
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0); // no bit of the group
    SetMask(~uint64_t{0});
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 2);
    // Mode 2: the excluded roles never; levitation holds; otherwise nothing.
    c_.spellMode = 2;
    SetMask(group2);
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 2);
    c_.typeId = 12;
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0);
    c_.typeId = 0;
    SetMask(uint64_t{1} << 23); // a bit of the group, not levitation
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0);
    // Mode 3: the light flag first, then the wand light toggles.
    c_.spellMode = 3;
    SetMask(group3);
    c_.spellState = 0;
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0);
    EXPECT_EQ(c_.spellState & kSpellWandLightState, 0u);
    c_.spellLight = 1;
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0);
    EXPECT_EQ(c_.spellState & kSpellWandLightState, kSpellWandLightState) << "the wand light switches on";
    EXPECT_EQ(Spell_StepCastButton(&c_, 0), 0);
    EXPECT_EQ(c_.spellState & kSpellWandLightState, 0u) << "and off again";
}

// The game's vehicle rule: a rider casts with the basic search only on a
// vehicle that uses its rider's items.
TEST(BoltTargetRules, ARiderSearchesAsOnFootOnAVehicleThatUsesItsItems)
{
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance vehicle, rider;
    vehicle.entry = &entry;
    EXPECT_EQ(Spell_RidesItemsVehicle(&rider), 0);
    rider.riding = 1;
    rider.typeBlock.controller = &vehicle;
    EXPECT_EQ(Spell_RidesItemsVehicle(&rider), 0);
    params.riderFlags = kRiderUseRidersItems;
    EXPECT_EQ(Spell_RidesItemsVehicle(&rider), 1);
    rider.riding = 0;
    EXPECT_EQ(Spell_RidesItemsVehicle(&rider), 0);
}

} // namespace

namespace {

// The basic search falls back on the level's destroyable ahead when no character is in its narrow
// cone; one of type flag 0x100 does not count, nor one off screen when the screen is checked.
TEST_F(BlastTargets, TheBasicSearchFallsBackOnTheLevelsDestroyable)
{
    caster_.spellMode = 0;
    params_.abilities[0] = 0;
    ASSERT_NE(crate_->data, nullptr);
    ASSERT_EQ(Target_FindBasic(&caster_, 1, 0x1555, 10.0f), 1);
    EXPECT_EQ(caster_.targetRecord.word & kTargetKindMask, uint32_t(kTargetDestroyable));
    EXPECT_EQ(caster_.targetRecord.object, static_cast<void*>(crate_));

    crate_->data->typeFlags |= 0x100;
    EXPECT_EQ(Target_FindBasic(&caster_, 1, 0x1555, 10.0f), 0);
    EXPECT_EQ(caster_.targetRecord.object, nullptr) << "nothing found clears the target";
    crate_->data->typeFlags &= ~0x100u;

    const float aside[3] = {1.3f, 1.0f, 5.0f}; // within the aim, off screen
    std::memcpy(crate_->centre, aside, sizeof aside);
    EXPECT_EQ(Target_FindBasic(&caster_, 1, 0x1555, 10.0f), 0);
    EXPECT_EQ(Target_FindBasic(&caster_, 0, 0x1555, 10.0f), 1) << "without the screen check";
    EXPECT_EQ(caster_.targetRecord.object, static_cast<void*>(crate_));
}

} // namespace
