#include "game/actions/Defence.h"
#include "game/characters/CharacterPool.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/characters/MeleeContact.h"
#include "game/controls/GamePads.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {


constexpr int16_t kGuardAnim = 12;

class DefenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gBoltWorldServices;
        savedBolts_ = gBolts;
        savedTable_ = gBoltTypeTable;
        savedHooks_ = gBoltHooks;
        savedActions_ = gActionTypes;
        savedActionCount_ = gActionTypeCount;
        savedFixed_ = gFixedActions;
        savedSettings_ = gCombatSettings;
        ActionTypes_Install();
        gBoltHooks = BoltHooks{};
        // The characters made here are the level's pool.
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gCharacterInstances = characters_.get();
        gCharacterCount = 0;
        pool.assign(kBoltSlots, Bolt{});
        gBolts = pool.data();
        types.assign(2, BoltType{});
        for (BoltType& t : types) {
            t.model.special = reinterpret_cast<RySpecial*>(uintptr_t(0x40));
            t.speed = 10.0f;
        }
        types[1].flags = 1; // unblockable
        table = BoltTypeTable{types.data(), nullptr, 2};
        gBoltTypeTable = &table;
        Game_FrameTime = 1.0f / 60.0f;
        c = Make(0, 1, 3);
        c->defenceAbilities = kDefenceAnyBolt;
        c->hitAnims[4] = kGuardAnim;
        c->onGround = 1;
        c->typeBlock.action.id = -1;
        // The defender's type has its guard animation loaded, and runs at 4.
        model.Add(kGuardAnim, 0.5f);
        c->record = &model.record;
        c->typeId = model.record.id;
        params.runSpeed = 4.0f;
        entry.params = &params;
    }
    void TearDown() override
    {
        gBoltWorldServices = savedWorld_;
        gBolts = savedBolts_;
        gBoltTypeTable = savedTable_;
        gBoltHooks = savedHooks_;
        gActionTypes = savedActions_;
        gActionTypeCount = savedActionCount_;
        gFixedActions = savedFixed_;
        gCombatSettings = savedSettings_;
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
    }
    bool Blocking() const { return FixedAction_Is(c->typeBlock.action.id, gFixedActions.block); }
    // A player character: its own player bit and a player slot.
    void MakePlayer()
    {
        c->playerIndex = 0;
        c->stateFlags |= kCharPlayerControlled;
    }
    // The weapon out, held in the hand: an item that deflects bolts.
    void HoldDeflectingItem()
    {
        c->actionMarks2 |= 1u << 21;
        deflector.abilities = 0x4000;
        heldItem.type = &deflector;
        heldSlot.item = &heldItem;
        heldSlot.state = kSlotHeld;
        c->typeBlock.items.current = &heldSlot;
    }
    CharacterInstance* Make(float x, float y, float z)
    {
        EXPECT_LT(gCharacterCount, kPool);
        CharacterInstance* ch = &characters_[gCharacterCount++];
        ch->stateFlags = 3;
        ch->playerIndex = -1;
        ch->position[0] = x, ch->position[1] = y, ch->position[2] = z;
        ch->halfWidth = 0.3f;
        ch->halfHeight = 0.5f;
        return ch;
    }
    Bolt* FireAt(int32_t type)
    {
        float m[16];
        Bolt_PitchYawMatrix(m, 0, 0);
        const float at[3] = {0, 1, 0};
        return Bolt_Fire(nullptr, at, m, type, 0, 0);
    }

    static constexpr int32_t kPool = 16;
    std::unique_ptr<CharacterInstance[]> characters_{new CharacterInstance[kPool]};
    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
    std::vector<Bolt> pool;
    std::vector<BoltType> types;
    BoltTypeTable table;
    CharacterInstance* c = nullptr;
    actiontest::TypeAnims model;
    CharacterParams params;
    CharListEntry entry{};
    ItemType deflector;
    GizItem heldItem;
    ItemSlot heldSlot;

private:
    BoltWorldServices savedWorld_;
    Bolt* savedBolts_ = nullptr;
    BoltTypeTable* savedTable_ = nullptr;
    BoltHooks savedHooks_;
    ActionType* savedActions_ = nullptr;
    int32_t savedActionCount_ = 0;
    FixedActionIds savedFixed_;
    CombatSettings savedSettings_;
};

TEST_F(DefenceTest, AnAIWithAbilitiesBlocksAnIncomingBoltByItself)
{
    Bolt* b = FireAt(0);
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_EQ(c->threatBolt, b);
    EXPECT_TRUE(Blocking());
    EXPECT_EQ(c->typeBlock.action.animation, kGuardAnim);
    EXPECT_EQ(c->blockedBolt, b);
}

TEST_F(DefenceTest, WithoutBlockAnimationsThereIsNoThreatAndNoBlock)
{
    c->hitAnims[4] = -1;
    FireAt(0);
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_EQ(c->threatBolt, nullptr);
    EXPECT_FALSE(Blocking());
}

TEST_F(DefenceTest, AnUnblockableBoltIsIgnoredEvenWithTheAnyBoltAbility)
{
    FireAt(1);
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_EQ(c->threatBolt, nullptr);
    EXPECT_FALSE(Blocking());
    // Without the ability only a deflecting item counts.
    Bolts_Reset();
    c->defenceAbilities = kDefencePunch;
    FireAt(0);
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_EQ(c->threatBolt, nullptr);
    HoldDeflectingItem();
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_NE(c->threatBolt, nullptr);
}

TEST_F(DefenceTest, APlayerWithABlockingItemBlocksOnlyOnAPress)
{
    MakePlayer();
    c->defenceAbilities = 0;
    HoldDeflectingItem();
    FireAt(0);
    CharAction_DefenceUpdate(c, 0, 0, 0, 1);
    EXPECT_NE(c->threatBolt, nullptr);
    EXPECT_FALSE(Blocking());
    CharAction_DefenceUpdate(c, 1, 1, 0, 1);
    EXPECT_TRUE(Blocking());
    c->typeBlock.action.id = -1;
    CharAction_DefenceUpdate(c, 1, 1, 0, 0);
    EXPECT_FALSE(Blocking()) << "without the item rule a player never blocks here";
}

// The game's own rule: a computer character with a blocking item and no
// abilities of its own blocks without a press only while it recovers from a
// hit or is protected from hits.
TEST_F(DefenceTest, AComputerCharacterWithABlockingItemBlocksWhileRecoveringOrProtected)
{
    c->defenceAbilities = 0;
    HoldDeflectingItem();
    FireAt(0);
    CharAction_DefenceUpdate(c, 0, 0, 0, 1);
    ASSERT_NE(c->threatBolt, nullptr);
    EXPECT_FALSE(Blocking()) << "fresh: no reason to block";
    c->recoveryTime = 2.5f;
    CharAction_DefenceUpdate(c, 0, 0, 0, 1);
    EXPECT_TRUE(Blocking()) << "recovering from a hit";
    c->typeBlock.action.id = -1;
    c->recoveryTime = 0.0f;
    CharAction_DefenceUpdate(c, 0, 0, 0, 1);
    EXPECT_FALSE(Blocking());
    c->typeBlock.protectionTime = 1.0f;
    CharAction_DefenceUpdate(c, 0, 0, 0, 1);
    EXPECT_TRUE(Blocking()) << "protected";
}

TEST_F(DefenceTest, BlockMoveStepsAlongTheStickOnlyAgainstABolt)
{
    c->entry = &entry; // its type's run speed
    c->typeBlock.action.id = kActionBlock;
    c->desiredVelocity[0] = c->desiredVelocity[2] = 9.0f;
    EXPECT_EQ(CharAction_BlockMove(c, 16384, nullptr, 1.0f, nullptr), kActionHandled);
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    EXPECT_EQ(c->desiredVelocity[2], 0.0f);
    c->threatBolt = FireAt(0);
    CharAction_BlockMove(c, 16384, nullptr, 1.0f, nullptr);
    EXPECT_NEAR(c->desiredVelocity[0], 4.0f, 1e-3f);
    EXPECT_NEAR(c->desiredVelocity[2], 0.0f, 1e-3f);
    c->blockReady = 1;
    CharAction_BlockMove(c, 16384, nullptr, 1.0f, nullptr);
    EXPECT_EQ(c->desiredVelocity[0], 0.0f) << "a ready block stands; a hold steps";
    c->typeBlock.action.id = kActionHold;
    CharAction_BlockMove(c, 0, nullptr, 1.0f, nullptr);
    EXPECT_NEAR(c->desiredVelocity[2], 4.0f, 1e-3f);
    EXPECT_EQ(ActionType_Get(kActionBlock)->handler, &CharAction_BlockMove);
    EXPECT_EQ(ActionType_Get(kActionHold)->handler, &CharAction_BlockMove);
}

TEST_F(DefenceTest, TheBlockBecomesReadyThenLastsWhileAttackIsHeldAgainstABolt)
{
    c->typeBlock.action.id = kActionBlock;
    c->typeBlock.action.remaining = 0.04f;
    c->defenceAbilities = 0; // no watching: only the Block step runs
    for (int i = 0; i < 3; ++i)
        CharAction_DefenceUpdate(c, 0, 1, 0, 0);
    EXPECT_EQ(c->blockReady, 1);
    EXPECT_FLOAT_EQ(c->typeBlock.action.remaining, 0.2f);
    c->threatBolt = FireAt(0);
    for (int i = 0; i < 30; ++i)
        CharAction_DefenceUpdate(c, 0, 1, 0, 0);
    EXPECT_FLOAT_EQ(c->typeBlock.action.remaining, 0.2f) << "renewed while the bolt is there";
    c->threatBolt = nullptr;
    for (int i = 0; i < 30; ++i)
        CharAction_DefenceUpdate(c, 0, 1, 0, 0);
    // The game has no hold rule: no guard takes over, the block lasts while attack is held.
    EXPECT_TRUE(Blocking()) << "held: still blocking";
    EXPECT_FALSE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.hold));
    // Let go as the block runs out, it ends.
    c->typeBlock.action.id = kActionBlock;
    c->typeBlock.action.remaining = 0.01f;
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

// The game's rule for how long a block answers one hit: a regular combo's
// second hit until the attacker moves on to its third.
TEST_F(DefenceTest, TheBlockOfAComboHitEndsWhenTheAttackerMovesOnToTheNext)
{
    const auto stillOnHit = Defence_StillOnHit;
    CharacterInstance attacker;
    attacker.typeBlock.action.id = kActionCombo;
    attacker.comboHit = 1;
    attacker.stateFlags |= kCharStateMask; // present
    c->blockedThreat = &attacker;
    c->blockHitIndex = 2;
    EXPECT_TRUE(stillOnHit(c));
    attacker.comboHit = 2;
    EXPECT_FALSE(stillOnHit(c)) << "the third hit";
    attacker.typeBlock.action.subState = 2; // an item combo: its hit count must match
    attacker.typeBlock.action.byte1 = 2;
    EXPECT_TRUE(stillOnHit(c));
    attacker.typeBlock.action.byte1 = 3;
    EXPECT_FALSE(stillOnHit(c));
    c->actionMarks2 |= 1u << 31; // a blocked punch: the same punch animation
    attacker.typeBlock.action.id = kActionPunch;
    attacker.typeBlock.action.animation = 2;
    EXPECT_TRUE(stillOnHit(c));
    attacker.typeBlock.action.animation = 3;
    EXPECT_FALSE(stillOnHit(c));
    c->blockedThreat = nullptr;
    EXPECT_FALSE(stillOnHit(c));
}

} // namespace

namespace {

// The game's own searches: the part pool for a part on course, and the pad's flags.
TEST_F(DefenceTest, APartOnCourseIsAThreatAndThePadsNoMoveFlagKeepsTheBlockerStill)
{
    const EffectPartPool savedPool = effectParts;
    std::vector<EffectPart> parts(2);
    effectParts.parts = parts.data();
    effectParts.count = 2;
    c->defenceAbilities = kDefenceParts;
    c->hitAnims[0] = 12;
    c->scaledRadius = 0.3f;
    c->radiusFactor = 1.5f;
    c->centre[0] = 0.0f, c->centre[1] = 1.0f, c->centre[2] = 3.0f;
    // One part flies at the centre from a metre away; its own part flies the same course.
    for (EffectPart& p : parts) {
        p.flags = PART_FLAG_ACTIVE;
        p.kind = 2;
        p.position[1] = 1.4f; // off the line by less than the half height
        p.position[2] = 2.0f;
        p.velocity[2] = 4.0f;
    }
    parts[0].owner = reinterpret_cast<uintptr_t>(c);
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_EQ(c->threatPart, &parts[1]);
    EXPECT_TRUE(Blocking()) << "the idle computer character blocks it";
    EXPECT_EQ(c->blockedPart, &parts[1]);

    parts[1].velocity[2] = -4.0f; // flying away
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_EQ(c->threatPart, nullptr);

    // Blocking a bolt, the stick steps the blocker unless its pad says no move.
    c->entry = &entry;
    c->typeBlock.action.id = kActionBlock;
    c->blockReady = 0;
    c->threatBolt = FireAt(0);
    GamePadState pad;
    pad.flags = 0x2;
    CharAction_BlockMove(c, 16384, &pad, 1.0f, nullptr);
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    pad.flags = 0;
    CharAction_BlockMove(c, 16384, &pad, 1.0f, nullptr);
    EXPECT_NEAR(c->desiredVelocity[0], 4.0f, 1e-3f);
    effectParts = savedPool;
}

// The game's own puncher rule over the character list: beasts do not punch, but the camel does.
TEST_F(DefenceTest, APunchAimedAtTheCharacterIsAThreatUnlessABeastThatIsNoCamelThrowsIt)
{
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    CharListEntry entries[3];
    std::strcpy(entries[0].name, "knight");
    std::strcpy(entries[1].name, "troll");
    entries[1].kindFlags = 1u << 30; // "beast"
    std::strcpy(entries[2].name, "camel");
    entries[2].kindFlags = 1u << 30;
    gCharList = entries;
    gCharListCount = 3;
    c->defenceAbilities = kDefencePunch;
    c->hitAnims[0] = 12;
    CharacterInstance* puncher = Make(0, 1, 2);
    puncher->typeBlock.action.id = kActionPunch;
    puncher->typeBlock.action.target = c;
    const struct {
        int16_t type;
        bool threat;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& k : cases) {
        puncher->typeId = k.type;
        puncher->entry = &entries[k.type];
        CharAction_DefenceUpdate(c, 0, 0, 0, 0);
        EXPECT_EQ(c->threatPuncher, k.threat ? puncher : nullptr) << entries[k.type].name;
    }
    puncher->typeId = 0;
    puncher->entry = &entries[0];
    puncher->typeBlock.action.target = nullptr; // punching at someone else
    CharAction_DefenceUpdate(c, 0, 0, 0, 0);
    EXPECT_EQ(c->threatPuncher, nullptr);
    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace
