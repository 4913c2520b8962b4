/*
 * Checks what a spell bolt's hit, and the effects it starts, do to a character's state, through
 * two fixtures. SpellEffectTest works on bare CharacterInstance objects and sends a bolt through
 * Character_OnSpellHit, choosing the reaction by its position in the bolt link table.
 * MagicEffectsWiringTest applies effects directly to characters built by CharacterMakeTest, so
 * declared animations, loaded types and the action table take part. Time passes only when a test
 * calls a timer update, which advances by Game_FrameTime. Type ids, links, frame time, current
 * world and blasts are shared globals, so a test that changes them has to put them back or clear
 * them.
 */
#include "game/characters/MagicEffects.h"

#include "game/actions/Bolts.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/DisabledStates.h"
#include "game/characters/HitSteps.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/GameBoltLinks.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/actions/SideViewTestSupport_test.h"
#include "game/levels/EffectSlotScope_test.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterTempChange.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemNamesTestSupport_test.h"
#include "game/items/ItemTypes.h"
#include "game/combat/Blasts.h"
#include "game/combat/CombatTestSupport_test.h"
#include "gameapi/framework/FrameworkRecordAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include "game/basics/GameRandomTestSupport_test.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Holds one bolt and one bolt type that Hit reuses, so fields a test sets on them, such as the
// bolt's flags, stay set for the following hits until the test resets them.
class SpellEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedIds_ = gMagicTypeIds;
        std::memcpy(savedLinks_, gGameBoltLinkIds, sizeof savedLinks_);
        savedFrame_ = Game_FrameTime;
        // A quarter of a second is exact in binary, so timers summed from it reach whole seconds
        // without rounding; the fuse test depends on this.
        Game_FrameTime = 0.25f;
        // Gives link position i the bolt type id 100 + i, so a test picks a reaction by position
        // alone: position 30 answers to type 130.
        for (int32_t i = 0; i < kGameBoltLinks; ++i)
            gGameBoltLinkIds[i] = uint16_t(100 + i);
        draw_.Set(0); // the game's next random number
        type_.id = 0;
        bolt_ = {};
        bolt_.type = &type_;
    }
    void TearDown() override
    {
        gMagicTypeIds = savedIds_;
        std::memcpy(gGameBoltLinkIds, savedLinks_, sizeof savedLinks_);
        Game_FrameTime = savedFrame_;
    }
    // The returned pointer stays good while owned_ grows, because the vector moves the unique_ptrs
    // and not the characters. The characters share one model record, so an animation added later
    // with model.Add is also found by those already made.
    CharacterInstance* Make()
    {
        owned_.push_back(std::make_unique<CharacterInstance>());
        CharacterInstance* c = owned_.back().get();
        c->stateFlags = 3;
        c->typeBlock.action.id = -1;
        c->record = &model.record; // the type's loaded animations
        return c;
    }
    // Sets the type id that matches the link at this position and the caster, then runs the
    // callback as a hit would. A null source means a bolt without an owner, which changes how a
    // transformation is answered.
    void Hit(CharacterInstance* c, int32_t position, CharacterInstance* source = nullptr)
    {
        type_.id = int16_t(100 + position);
        bolt_.owner = source;
        Character_OnSpellHit(c, &bolt_);
    }

    // The change effects started (the effect table's slot 64).
    int32_t ChangeEffects() const { return int32_t(changeEffect_.Started().size()); }

    game::test::NextDraw draw_; // the game's draws, its seed kept
    actiontest::TypeAnims model;
    game::test::EffectSlotScope changeEffect_{64};
    MagicTypeIds savedIds_;
    uint16_t savedLinks_[kGameBoltLinks];
    float savedFrame_ = 0.0f;
    std::vector<std::unique_ptr<CharacterInstance>> owned_;
    BoltType type_;
    Bolt bolt_;
};

TEST_F(SpellEffectTest, FlaggedZoneAlwaysReactsAndDeflectedBoltsDoNothing)
{
    CharacterInstance* c = Make();
    // Stays at 5 for the whole test, so the invisibility that takes hold further down also shows
    // that this effect does not wait for the timer.
    c->hitTimer = 5.0f; // would block an unmatched reaction
    actiontest::SideViewZone zone;
    zone.Put(c, true);
    ASSERT_TRUE(Character_InFlaggedZone(c));
    Hit(c, 30); // invisibility: ignored in the player's side-view zone
    EXPECT_EQ(c->spellHitFlags, kSpellHitReacted);
    EXPECT_EQ(c->lastSpellType, 130);
    EXPECT_EQ(c->magicEffectKind, kMagicNone);

    zone.Put(c, false);
    // With this flag on the bolt the same hit starts no effect; clearing it below lets the next
    // one through, so the flag alone makes the difference.
    bolt_.flags = 0x10000000u;
    Hit(c, 30);
    EXPECT_EQ(c->magicEffectKind, kMagicNone);
    bolt_.flags = 0;
    Hit(c, 30);
    EXPECT_EQ(c->magicEffectKind, kMagicInvisible);
    EXPECT_EQ(c->invisibility & (kVisibleShown | kVisibleInvisible), kVisibleShown | kVisibleInvisible);
    // Neither call has an expectation after it: the test passes if a missing character or a
    // missing bolt is simply tolerated.
    Character_OnSpellHit(nullptr, &bolt_);
    Character_OnSpellHit(c, nullptr);
}

TEST_F(SpellEffectTest, ACastersTransformationIsAReactionAndAProofCharacterIsNotChanged)
{
    CharacterInstance* caster = Make();
    CharacterInstance* target = Make();
    // No character-ability rule is given: a caster's spell is an ordinary reaction when the hit timer allows it.
    Hit(target, kBoltLinkTransform, caster);
    EXPECT_EQ(target->magicEffectKind, kMagicNone);
    EXPECT_EQ(target->spellHitFlags, kSpellHitReacted);
    EXPECT_EQ(target->lastSpellType, 100 + kBoltLinkTransform);
    // The first hit left the flags set, so they are cleared here; otherwise the next check could
    // not tell a held-back reaction from the old one.
    target->spellHitFlags = 0;
    target->hitTimer = 1.0f;
    Hit(target, kBoltLinkTransform, caster);
    EXPECT_EQ(target->spellHitFlags, 0u) << "the hit timer holds the reaction back";

    // Without a caster it picks a frog or a rat by the random number's low bit.
    CharacterInstance* proof = Make();
    proof->magicBits = kMagicTransformProof;
    // The draw is still 0 from SetUp, which would pick the rat, so it is the proof bit that keeps
    // the kind at none.
    Hit(proof, kBoltLinkTransform);
    EXPECT_EQ(proof->magicEffectKind, kMagicNone);
    // 1 has its low bit set and gives the frog; 2 has it clear and gives the rat. The target's hit
    // timer is still 1.0 here, so a transformation without a caster is not held back by it.
    draw_.Set(1);
    Hit(target, kBoltLinkTransform);
    EXPECT_EQ(target->magicEffectKind, kMagicFrog);
    CharacterInstance* other = Make();
    draw_.Set(2);
    Hit(other, kBoltLinkTransform);
    EXPECT_EQ(other->magicEffectKind, kMagicRat);
}

TEST_F(SpellEffectTest, DisarmBlocksWhenEmptyHandedAndMarkBlocksWhenProtected)
{
    CharacterInstance* c = Make();
    // Set beforehand so that the check below can see the block clear these bits.
    c->typeBlock.flags3804 |= kCharDetachBits;
    Hit(c, 1);
    EXPECT_EQ(c->typeBlock.action.id, kActionBlock);
    EXPECT_EQ(c->typeBlock.flags3804 & kCharDetachBits, 0u) << "let go of its gizmos to block";

    // A sword in the hand is dropped instead.
    static const char kSword[] = "item_type Sword\n obj sword\n sword\n hold_locator\n  locator right_hand\n }\n}\n";
    // Defined before the item text is loaded, since that text names right_hand as its hold
    // locator.
    const ry::items_test::DefinedLocatorNames locators("left_hand\nright_hand\n");
    // Memory for the loaded item types, handed over through cursor and end. The sword and the slot
    // that holds it refer to the loaded type, so the buffer has to outlive both.
    uint8_t region[2048];
    uint8_t* cursor = region;
    uint8_t* end = region + sizeof region;
    ItemTypeTable* swords =
        ItemTypes_LoadMem("s", reinterpret_cast<const uint8_t*>(kSword), sizeof kSword - 1, &cursor, &end);
    ASSERT_NE(swords, nullptr);
    GizItem sword;
    sword.type = &swords->records[0];
    CharacterInstance* armed = Make();
    Character_InitItemSlots(Character_ItemArea(armed));
    ASSERT_NE(Character_AddItem(armed, &sword, 1, 1, 0, 0.0f, 0), nullptr);
    const ItemSlot* held = Character_GetHeldItem(armed);
    ASSERT_NE(held, nullptr);
    // Makes sure the sword is really in the hand before the hit; without this the empty hand
    // checked afterwards would prove nothing.
    ASSERT_EQ(held->state, kSlotHeld);
    Hit(armed, 1);
    EXPECT_EQ(Character_GetHeldItem(armed), nullptr) << "the sword left the hand";
    EXPECT_EQ(armed->typeBlock.action.id, -1) << "an armed character does not block";

    CharacterInstance* guarded = Make();
    // A running recovery time is what protects this character: the mark is refused and a block
    // starts in its place.
    guarded->recoveryTime = 2.5f;
    Character_ApplyMagicEffect(guarded, nullptr, kMagicMark, 10.0f);
    EXPECT_EQ(guarded->marked, 0);
    EXPECT_EQ(guarded->typeBlock.action.id, kActionBlock);
}

TEST_F(SpellEffectTest, MarkExplodesInTheFrameItReachesTheFuse)
{
    CharacterInstance* c = Make();
    c->position[0] = 3.0f;
    Blasts_Clear();
    Character_ApplyMagicEffect(c, nullptr, kMagicMark, 10.0f);
    ASSERT_EQ(c->marked, 1);
    // Runs 39 frames, to 39 x 0.25 = 9.75 seconds, and checks after each that no blast exists, so
    // a fuse that burns too fast fails at the frame where it went off.
    for (int32_t frame = 1; frame < 40; ++frame) {
        Character_UpdateMarkTimer(c);
        ASSERT_EQ(Blasts_NextIndex(), 0) << "frame " << frame;
    }
    Character_UpdateMarkTimer(c); // 40 x 0.25 = 10.0
    ASSERT_EQ(Blasts_NextIndex(), 1) << "the fuse's explosion";
    EXPECT_FLOAT_EQ(Blasts_Get(0)->centre[0], 3.0f);
    EXPECT_EQ(c->marked, 0);
    EXPECT_EQ(c->markTime, 0.0f);
    // The explosion cleared the mark, so one more update must not add a second blast.
    Character_UpdateMarkTimer(c);
    EXPECT_EQ(Blasts_NextIndex(), 1);
    Blasts_Clear();
}

TEST_F(SpellEffectTest, HeadChangesHideTheHeadPartsForTheirTime)
{
    CharacterInstance* c = Make();
    // Part 2 is the control: it is present but not a head part, so it must be missing from the
    // hidden mask while 7, 13 and 30 are in it.
    c->partsPresent = (1u << 7) | (1u << 13) | (1u << 2) | (1u << 30);
    Hit(c, 18); // insect head, no "attacked33"
    EXPECT_EQ(c->magicEffectKind, kMagicInsectHead);
    // Without the animation its length counts as 0, and 0 - 0.3 leaves -0.3. Once a length of 2.0
    // is added below, the same hit gives 2.0 - 0.3 = 1.7.
    EXPECT_FLOAT_EQ(c->headEffectTime, -0.3f);
    EXPECT_EQ(c->partsHidden, (1u << 7) | (1u << 13) | (1u << 30));
    EXPECT_EQ(c->partsSaved, c->partsHidden);
    model.Add(kAnimAttacked33, 2.0f);
    Hit(c, 18);
    EXPECT_FLOAT_EQ(c->headEffectTime, 1.7f);
    // Position 22 gives kind 16, a head change with a fixed ten seconds, so the animation's length
    // plays no part here.
    Hit(c, 22);
    EXPECT_EQ(c->magicEffectKind, 16);
    EXPECT_FLOAT_EQ(c->headEffectTime, 10.0f);
}

TEST_F(SpellEffectTest, WebAndStaggerNeedTheirAnimations)
{
    CharacterInstance* c = Make();
    // No web_grab has been added yet, so the hit must leave the character without an action.
    Hit(c, 35);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    model.Add(kAnimWebGrab, 1.0f);
    // 0x9 is the bit the web clears, 0x8, plus an unrelated 0x1 that must survive. The struggle
    // count is set to 4 so that its reset to 0 can be seen.
    c->secondFlags = 0x9;
    c->disabled.struggleCount = 4;
    Hit(c, 35);
    EXPECT_EQ(c->typeBlock.action.id, kActionWebbed);
    EXPECT_EQ(c->animation.current, kAnimWebGrab);
    EXPECT_EQ(c->secondFlags, 0x1u);
    EXPECT_EQ(c->disabled.struggleCount, 0);

    CharacterInstance* source = Make();
    // A player index that can be recognised later: the stagger has to copy it into the victim's
    // lastAttackerPlayer.
    source->playerIndex = 1;
    CharacterInstance* s = Make();
    Hit(s, 10, source);
    EXPECT_EQ(s->typeBlock.action.id, -1);
    model.Add(kAnimAttacked9, 1.0f);
    Hit(s, 10, source);
    EXPECT_EQ(s->typeBlock.action.id, kActionTakeHit);
    EXPECT_FLOAT_EQ(s->typeBlock.action.timer, 4.5f);
    EXPECT_EQ(s->lastAttackerPlayer, 1);
}

TEST_F(SpellEffectTest, EffectTimerEndsInvisibilityAndShortKinds)
{
    CharacterInstance* c = Make();
    Character_ApplyMagicEffect(c, nullptr, kMagicInvisible, 10.0f);
    // One quarter-second step out of ten seconds must not end the effect; the second update, with
    // the time set to 0, must, and has to take the invisible bit away as well.
    Character_UpdateMagicEffectTimer(c);
    EXPECT_EQ(c->magicEffectKind, kMagicInvisible);
    c->magicEffectTime = 0.0f;
    Character_UpdateMagicEffectTimer(c);
    EXPECT_EQ(c->magicEffectKind, kMagicNone);
    EXPECT_EQ(c->invisibility & kVisibleInvisible, 0u);

    Character_ApplyMagicEffect(c, nullptr, kMagicBinding, 10.0f);
    // Ordered comparisons with NaN are false, so a timer that ends only on "time <= 0" would run
    // for ever. The effect has to end here and leave a clean 0 behind.
    c->magicEffectTime = std::nanf("");
    Character_UpdateMagicEffectTimer(c);
    EXPECT_EQ(c->magicEffectKind, kMagicNone);
    EXPECT_EQ(c->magicEffectTime, 0.0f);
}

// Yaws are 16-bit with 65536 to a full turn and 0 along +z: a source at -z is half a turn, 32768,
// and one at +x is a quarter, 16384.
TEST_F(SpellEffectTest, LevitationFacesTheSource)
{
    CharacterInstance* c = Make();
    CharacterInstance* source = Make();
    source->position[2] = -4.0f;
    Hit(c, 7, source);
    EXPECT_EQ(c->targetYaw, 32768);
    source->position[0] = 2.0f;
    source->position[2] = 0.0f;
    Character_FaceSource(c, source);
    EXPECT_EQ(c->targetYaw, 16384);
    // With the facing locked, moving the source to the other side must leave the old yaw of 16384
    // in place.
    c->facingLock = 1;
    source->position[0] = -2.0f;
    Character_FaceSource(c, source);
    EXPECT_EQ(c->targetYaw, 16384);
}

} // namespace

namespace {

// The effects answer from a character the game made: its type's
// loaded animations decide the web and the length of the insect head, and the
// outfit spell finds its candidates on the level's character list.
class MagicEffectsWiringTest : public chartest::CharacterMakeTest {};

TEST_F(MagicEffectsWiringTest, TheLoadedAnimationsDecideTheWebAndTheInsectHeadsTime)
{
    CharAnimInfo head;
    head.time = 0.5f;
    head.fps = 30.0f;
    // Declared before MakeEntries, which builds the entries the effect looks animations up in; the
    // same two steps are repeated below when web_grab is added.
    chartest::DeclareAnim(0, kAnimAttacked33, head);
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    chartest::MakeEntries(c->record->definition);
    Character_ApplyMagicEffect(c, nullptr, kMagicInsectHead, 0.0f);
    EXPECT_FLOAT_EQ(c->headEffectTime, 0.5f - 0.3f) << "the type's own attacked33";
    Character_ApplyMagicEffect(c, nullptr, kMagicWeb, 0.0f);
    EXPECT_NE(c->typeBlock.action.id, kActionWebbed) << "no web_grab, no web";

    CharAnimInfo grab;
    grab.time = 0.5f;
    grab.fps = 30.0f;
    chartest::DeclareAnim(0, kAnimWebGrab, grab);
    chartest::MakeEntries(c->record->definition);
    Character_ApplyMagicEffect(c, nullptr, kMagicWeb, 0.0f);
    EXPECT_EQ(c->typeBlock.action.id, kActionWebbed);
    EXPECT_EQ(c->typeBlock.action.animation, kAnimWebGrab);
}

// A student's outfit comes from the level's loaded teachers and adults with an icon, anyone
// else's from its students; it lasts ten seconds, and without a candidate nothing changes.
TEST_F(MagicEffectsWiringTest, TheOutfitSpellTakesFromTheLevelsLoadedTypesOfTheOtherClass)
{
    // Gives the three candidate types an icon, so that class, listing and loading decide the
    // cases, apart from the one that takes the icon of type 3 away.
    for (int32_t t : {1, 2, 3})
        world.entries[t].icon = 4;
    // Type 0 gets no class bit, so as a caster it counts as "anyone else" and may only take from
    // students.
    world.params[1].flagWords[kFlagWordE] |= 1u << 24; // "teacher"
    world.params[2].flagWords[kFlagWordE] |= 1u << 23; // "student"
    world.params[3].flagWords[kFlagWordE] |= 1u << 26; // "adult"
    LevelRecord level;
    WorldInfo levelWorld;
    levelWorld.level = &level;
    WorldInfo* savedWorld = gCurrentWorld;
    // Points at locals of this test, so the saved world has to be put back before they go out of
    // scope.
    gCurrentWorld = &levelWorld;
    const struct {
        int32_t caster;
        std::vector<CharIdEntry> list;
        bool noIconFor3, unloaded2;
        float time;
    } cases[] = {
        {0, {{1, 1, 0}, {2, 1, 0}, {kCharIdEnd, 0, 0}}, false, false, 10.0f}, // the student 2
        {0, {{1, 1, 0}, {3, 1, 0}, {kCharIdEnd, 0, 0}}, false, false, 0.0f},  // no student listed
        {2, {{2, 1, 0}, {3, 1, 0}, {kCharIdEnd, 0, 0}}, false, false, 10.0f}, // the adult 3
        {2, {{2, 1, 0}, {3, 1, 0}, {kCharIdEnd, 0, 0}}, true, false, 0.0f},   // 3 has no icon
        {0, {{2, 1, 0}, {kCharIdEnd, 0, 0}}, false, true, 0.0f},              // 2 is not loaded
        {2, {{kCharIdEnd, 0, 0}, {1, 1, 0}, {kCharIdEnd, 0, 0}}, false, false, 0.0f}, // past the end
    };
    for (const auto& k : cases) {
        // The cases are const and the level wants a list of its own, so each pass works on a copy
        // and points the level at it again; the copy lives only for that pass.
        std::vector<CharIdEntry> list = k.list;
        level.charList = list.data();
        // Set on each pass, so a case without an icon does not leak into the next one. 0xFFFF
        // stands for no icon.
        world.entries[3].icon = k.noIconFor3 ? 0xFFFF : 4;
        SetLoaded(2, !k.unloaded2);
        CharacterInstance* c = Make(k.caster);
        ASSERT_NE(c, nullptr);
        // The time passed is 0, so the ten seconds expected for a found outfit come from the
        // effect itself. The kind is stored in either case, and appearanceTime alone tells whether
        // a candidate was found.
        Character_ApplyMagicEffect(c, nullptr, kMagicOutfit, 0.0f);
        EXPECT_EQ(c->magicEffectKind, kMagicOutfit);
        EXPECT_FLOAT_EQ(c->appearanceTime, k.time) << "caster " << k.caster << ", first listed " << list[0].character;
    }
    SetLoaded(2, true);
    gCurrentWorld = savedWorld;
}

TEST_F(MagicEffectsWiringTest, TheMarksFuseSetsOffARealBlastAndADisarmWithEmptyHandsBlocks)
{
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    const float savedFrame = Game_FrameTime;
    Blasts_Clear();
    c->position[0] = 3.0f, c->position[2] = -2.0f;
    Character_ApplyMagicEffect(c, nullptr, kMagicMark, 0.0f);
    ASSERT_TRUE(c->marked);
    // Three steps of 4 seconds reach 12, past the ten-second fuse. The time of 0 passed to the
    // mark does not shorten it, since kMarkFuse sets the length.
    Game_FrameTime = 4.0f;
    for (int32_t i = 0; i < 3; ++i)
        Character_UpdateMarkTimer(c);
    EXPECT_FALSE(c->marked);
    ASSERT_EQ(Blasts_NextIndex(), 1) << "the fuse's explosion";
    const Blast* blast = Blasts_Get(0);
    // Compared under the mask, so these bits must all be set while further options may be set too.
    EXPECT_EQ(blast->options & 39u, 39u);
    EXPECT_FLOAT_EQ(blast->centre[0], 3.0f);
    EXPECT_FLOAT_EQ(blast->centre[2], -2.0f);
    Blasts_Clear();
    Game_FrameTime = savedFrame;

    ASSERT_EQ(Character_GetHeldItem(c), nullptr);
    Character_ApplyMagicEffect(c, nullptr, kMagicDisarm, 0.0f);
    EXPECT_EQ(c->typeBlock.action.id, kActionBlock) << "nothing in the hand: it blocks";
}

// A frog or rat change takes the animal's type for ten seconds with the change effect; the
// mannequin's ends at once.
TEST_F(MagicEffectsWiringTest, TheAnimalChangeTakesTheAnimalsTypeForTenSecondsAndTheMannequinsNone)
{
    const MagicTypeIds savedIds = gMagicTypeIds;
    // Uses the fixture's small type numbers as the animals and the mannequin, so loaded test types
    // can stand for them.
    gMagicTypeIds.frog = 1;
    gMagicTypeIds.rat = 2;
    gMagicTypeIds.mannequin = 3;
    CharacterInstance* c = Make(0);
    CharacterInstance* mannequin = Make(3, 2.0f, 0.0f);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(mannequin, nullptr);
    Character_ApplyMagicEffect(c, nullptr, kMagicFrog, 10.0f);
    EXPECT_EQ(c->magicEffectKind, kMagicFrog);
    EXPECT_EQ(c->typeId, 1);
    ASSERT_NE(c->tempChange, nullptr);
    EXPECT_FLOAT_EQ(c->tempChange->timeLeft, 10.0f);
    EXPECT_EQ(c->tempChange->formerType, 0);
    EXPECT_EQ(c->tempChange->endHook, nullptr) << "the standard change back ends it";
    EXPECT_EQ(ChangeEffects(), 1);

    Character_ApplyMagicEffect(mannequin, nullptr, kMagicRat, 10.0f);
    EXPECT_EQ(mannequin->typeId, 2);
    ASSERT_NE(mannequin->tempChange, nullptr);
    // The change record still exists right after the effect, with no time left on it: the type was
    // really taken on and is due to end at the next chance.
    EXPECT_FLOAT_EQ(mannequin->tempChange->timeLeft, 0.0f);
    EXPECT_EQ(ChangeEffects(), 2);

    // A type that is not loaded is not taken on: no change effect.
    SetLoaded(2, false);
    CharacterInstance* d = Make(0, -2.0f, 0.0f);
    ASSERT_NE(d, nullptr);
    Character_ApplyMagicEffect(d, nullptr, kMagicRat, 10.0f);
    EXPECT_EQ(d->typeId, 0);
    EXPECT_EQ(d->tempChange, nullptr);
    // Still 2 from the two earlier changes, so the refused one started no effect.
    EXPECT_EQ(ChangeEffects(), 2);
    SetLoaded(2, true);

    // No update runs in this test, so both changes are still open and are ended by hand.
    Character_EndTempChange(c, 0);
    Character_EndTempChange(mannequin, 0);
    gMagicTypeIds = savedIds;
}

TEST_F(MagicEffectsWiringTest, TheLevitationBoltLiftsTheCharacterAndASecondOneMovesItOn)
{
    CharacterInstance* c = Make(0);
    CharacterInstance* source = Make(0, 3.0f, 0.0f);
    CharacterInstance* falling = Make(0, -3.0f, 0.0f);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(falling, nullptr);
    GameActionsInUse actions;
    // Looked up by name because the number depends on the action table in use; GameActionsInUse
    // has to be alive for the lookup.
    const int32_t pushed = ActionType_FindByName("MagicPushed");
    ASSERT_GE(pushed, 0);
    c->typeBlock.action.id = -1;
    Character_ApplyMagicEffect(c, source, kMagicLevitate, 10.0f);
    // A reference, so the checks after the second bolt read the new state, while phase below is a
    // copy that keeps the old one.
    const CharActionBlock& a = c->typeBlock.action;
    EXPECT_EQ(a.id, pushed);
    EXPECT_EQ(a.mode, kLevitatedMode);
    EXPECT_EQ(a.animation, kAnimLevitatedIdle);
    EXPECT_EQ(c->targetYaw, 16384) << "turned to the caster";
    const uint8_t phase = a.subState;
    Character_ApplyMagicEffect(c, source, kMagicLevitate, 10.0f);
    EXPECT_EQ(a.id, pushed);
    EXPECT_EQ(a.subState, phase + 1) << "already levitated: the next phase";

    // A falling character is not lifted.
    falling->typeBlock.action.id = -1;
    // Having no action is not enough to be lifted: the playing fall animation alone must stop it.
    falling->animation.current = kAnimFall;
    Character_ApplyMagicEffect(falling, source, kMagicLevitate, 10.0f);
    EXPECT_EQ(falling->typeBlock.action.id, -1);
}

} // namespace
