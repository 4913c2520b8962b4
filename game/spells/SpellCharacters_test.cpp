// Lifting, force points and the mind-control link over real characters: who
// is chosen and caught, at the exact edges of each reach, and what the
// characters' own action blocks, take-overs, camera and beam show of it.
#include "game/spells/SpellCharacters.h"
#include "game/spells/SpellCharacterLink.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/ControlSwap.h"
#include "game/actions/TakeOver.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/camera/GameCamera.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/spells/SpellBeamTestSupport_test.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/ryeffectbeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Two animations the spells name that the game's own name table leaves
// unnamed; the test's types name them at unnamed rows, as a level's data would.
constexpr CharActionAlias kLevelNames[] = {{"attacked10", 276}, {"takehit_knockback", 277}, {nullptr, 0}};

// Characters of one real type whose animations a test names; their spell
// records come from the character system, their actions live on their own
// action blocks.
class SpellCharacterTest : public chartest::CharacterLevelTest {
protected:
    // Characters taken in a test share this one type record, so a later call to Anims also changes
    // what characters already placed can do. Several tests rely on that to switch classes halfway
    // through.
    actiontest::TypeAnims model;

    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // The beam list is a global that the beam tests count and reset, so it is registered with
        // the fixture before a test touches it.
        Keep(ryEffectBeams);
        ActionTypes_Install();
        // This must come before the call to Anims below, which looks animations up by name and
        // would not find the two level names without the alias table.
        CharAnim_SetActionNameTables(AnimationNames_Table(), kAnimationNameCount, kLevelNames);
        takenRecord = &model.record;
        // The default set makes a character liftable in the plain way. Tests that need another
        // class narrow or widen it with their own call.
        Anims({"deactivated", "fall", "levitated_idle"});
        ForcePoints_Clear();
    }
    void TearDown() override
    {
        // Force points and spell records are globals that refer to characters, so they are emptied
        // while the level still stands. The base class tears down last.
        ForcePoints_Clear();
        SpellCharacter_ForgetAll();
        AnimationNames_Install();
        CharacterLevelTest::TearDown();
    }
    // The type has exactly these animations.
    void Anims(std::initializer_list<const char*> names)
    {
        std::vector<int32_t> ids;
        for (const char* n : names) {
            const int32_t id = CharAnim_FindActionByName(n);
            // A failed ASSERT leaves this helper but not the test that called it. With an unknown
            // name the type therefore keeps its former animations, because Have is never reached.
            ASSERT_GE(id, 0) << n;
            ids.push_back(id);
        }
        model.Have(ids);
    }
    // Puts a visible, idle character on the ground plane and hands back its spell record. Height
    // is left as it was, so a test that cares about it sets element 1 itself.
    SpellCharacter& At(float x, float z)
    {
        CharacterInstance* c = Take();
        EXPECT_NE(c, nullptr);
        c->visible = 1;
        // With an action id of -1, Action() answers with an empty name, which the tests read as
        // "did nothing".
        c->typeBlock.action.id = -1;
        // Position and centre are kept together here. Later steps move the centre alone to change
        // a distance, and set the position's height to check where a target is held.
        c->position[0] = c->centre[0] = x;
        c->position[2] = c->centre[2] = z;
        return *SpellCharacter_For(c);
    }
    // The character's action and animation by name ("" none).
    static std::string Action(const SpellCharacter& s)
    {
        const int32_t id = s.character->typeBlock.action.id;
        const ActionType* type = id >= 0 ? ActionType_Get(id) : nullptr;
        return type && type->name ? type->name : "";
    }
    static std::string Anim(const SpellCharacter& s)
    {
        // The level's aliases are searched first because the game's own table has no name for
        // those rows. An id of zero or below counts as no animation.
        const int32_t id = s.character->typeBlock.action.animation;
        for (const CharActionAlias* a = kLevelNames; a->name; ++a)
            if (a->action == id)
                return a->name;
        const char* name = AnimationNames_Name(id);
        return id > 0 && name ? name : "";
    }
    // Puts a character straight into an action, or out of its action with nullptr, and checks by
    // name that it took. An action the character did not enter would make the later expectations
    // meaningless.
    static void Enter(SpellCharacter& s, const char* action)
    {
        SpellCharacter_SetAction(&s, action, nullptr);
        ASSERT_EQ(Action(s), action ? action : "");
    }
    // Both sides made able to take part in a take-over.
    static void Active(SpellCharacter& s) { s.character->stateFlags |= kCharStateMask; }
};

TEST_F(SpellCharacterTest, TheLiftTargetIsTheNearestWithinTheExclusiveRadiusInFront)
{
    SpellCharacter& caster = At(0, 0);
    // The distances are 1.25, about 0.58, 0.4 and 0.2. The nearest of all stands behind the
    // caster, so choosing by distance alone would give the wrong answer.
    SpellCharacter &edge = At(0, 1.25f), &near = At(0.3f, 0.5f), &nearer = At(0, 0.4f), &behind = At(0, -0.2f);
    SpellCharacter* only[] = {&edge};
    // Exactly 1.25 away is already out of reach, as the radius is exclusive.
    EXPECT_EQ(Character_FindLiftTarget(&caster, only, 1), nullptr);
    SpellCharacter* two[] = {&near, &nearer, &behind, &edge};
    EXPECT_EQ(Character_FindLiftTarget(&caster, two, 4), &nearer);
    SpellCharacter* back[] = {&behind};
    EXPECT_EQ(Character_FindLiftTarget(&caster, back, 1), nullptr);
    nearer.player = true; // a player is never lifted
    EXPECT_EQ(Character_FindLiftTarget(&caster, two, 4), &near);
    // Now each of the four fails for its own reason: the player, the other team side, the one
    // behind and the one on the radius.
    near.teamSide = 1;
    EXPECT_EQ(Character_FindLiftTarget(&caster, two, 4), nullptr);
    // The type's animations decide: without "deactivated" nobody is liftable.
    near.teamSide = 0;
    // The two animations left still serve other lift modes, yet the search for a target finds
    // nobody.
    Anims({"fall", "levitated_idle"});
    EXPECT_EQ(Character_FindLiftTarget(&caster, two, 4), nullptr);
}

TEST_F(SpellCharacterTest, LiftModesFollowTheAnimationsACharacterHas)
{
    // The pick answers with the character itself when some mode fits and with nullptr when none
    // does. The mode is reported through the three out values.
    SpellCharacter& c = At(0, 1);
    int32_t deactivated = -1, a = -1, b = -1;
    EXPECT_EQ(Character_PickLiftMode(&c, false, false, &deactivated, &a, &b), &c);
    EXPECT_EQ(deactivated, 1);
    // Floating alone is enough to be lifted, but the deactivated mark goes back to 0.
    Anims({"levitated_idle"});
    EXPECT_EQ(Character_PickLiftMode(&c, false, false, &deactivated, &a, &b), &c);
    EXPECT_EQ(deactivated, 0);
    Anims({"fall"});
    // With "fall" as the one animation, the two flags matter: the second still lets the character
    // through, while the first refuses it unless its definition carries 0x10.
    EXPECT_EQ(Character_PickLiftMode(&c, false, true, &deactivated, &a, &b), &c);
    EXPECT_EQ(Character_PickLiftMode(&c, true, false, &deactivated, &a, &b), nullptr);
    c.definitionFlags = 0x10; // lifted without a fight
    EXPECT_EQ(Character_PickLiftMode(&c, true, false, &deactivated, &a, &b), &c);
    EXPECT_EQ(a, 0);
    Anims({}); // lacking "deactivated", "fall" and "levitated_idle"
    c.definitionFlags = 0;
    EXPECT_EQ(Character_PickLiftMode(&c, false, false, &deactivated, &a, &b), nullptr);
    SpellCharacter& caster = At(0, 0);
    EXPECT_FALSE(Character_CanBeLifted(&c, &caster));
    Anims({"deactivated"});
    EXPECT_TRUE(Character_CanBeLifted(&c, &caster));
    // Caster and target share a type, so the animations that just allowed the lift are there too.
    // What rules it out is that the caster is its own target.
    EXPECT_FALSE(Character_CanBeLifted(&caster, &caster));
    // Bit 0x80 bars the lift even though the animation for it is present.
    c.liftFlags = 0x80;
    EXPECT_FALSE(Character_CanBeLifted(&c, &caster));
    // A character busy in an action that bars lifting is not lifted.
    c.liftFlags = 0;
    // The lift flags were cleared just before, so the refusal that follows comes from the action
    // alone.
    Enter(c, "Teleport");
    EXPECT_FALSE(Character_CanBeLifted(&c, &caster));
}

TEST_F(SpellCharacterTest, AFifthForcePointReplacesTheOldestSlot)
{
    float p[3] = {};
    // The answer is the slot number counted from 1, which leaves 0 free to mean "no force point"
    // in a character's forceSlot.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(ForcePoints_Add(nullptr, p, 3, uintptr_t(i), 1.0f, 0), i + 1);
    // All four slots are taken, so the fifth point goes into slot 1, the oldest. The next one,
    // below, goes into slot 2: replacement moves on through the slots and does not stay at the
    // first.
    EXPECT_EQ(ForcePoints_Add(nullptr, p, 3, 99, 2.0f, 0), 1);
    EXPECT_EQ(gForcePoints[0].caller, 99u);
    // The stored reach is one and a half times the value given: 2.0 becomes 3.0.
    EXPECT_EQ(gForcePoints[0].reach, 3.0f);
    EXPECT_EQ(gForcePoints[1].caller, 1u);
    EXPECT_EQ(ForcePoints_Add(nullptr, p, 3, 100, 1.0f, 0), 2);
}

TEST_F(SpellCharacterTest, ForcePointsCatchOnTheirReachCircleAndNeverTheirSource)
{
    Anims({"deactivated", "fall", "levitated_idle", "takehit_knockback"});
    float at[3] = {0, 0, 0};
    SpellCharacter& source = At(5, 5);
    ForcePoints_Add(&source, at, 2, 0, 2.0f, 0); // reach 3.0, tested at 1.5
    // At exactly 1.5 the character is still caught, so this circle is inclusive, unlike the lift
    // radius. The next character, at 1.5001, is not.
    SpellCharacter& onCircle = At(1.5f, 0);
    onCircle.definitionFlags = 0x10;
    // A step of zero seconds tests the catch by itself, with no action time passing.
    Character_UpdateForcePoints(&onCircle, 0.0f);
    EXPECT_EQ(onCircle.forceSlot, 1);
    EXPECT_EQ(Action(onCircle), "ForcedBack");
    EXPECT_EQ(Anim(onCircle), "takehit_knockback");
    EXPECT_EQ(gForcePoints[0].caught, 1u);
    // Catching also links the source to the character it caught.
    EXPECT_EQ(source.partner, &onCircle);

    SpellCharacter& outside = At(1.5001f, 0);
    outside.definitionFlags = 0x10;
    Character_UpdateForcePoints(&outside, 0.0f);
    EXPECT_EQ(outside.forceSlot, 0);
    EXPECT_EQ(Action(outside), "");
    // It stands well inside the circle, so distance cannot be why it is passed over. It lacks the
    // 0x10 definition flag the other two were given.
    SpellCharacter& plain = At(0.5f, 0); // a kind-2 point only takes fightless characters
    Character_UpdateForcePoints(&plain, 0.0f);
    EXPECT_EQ(plain.forceSlot, 0);

    ForcePoints_Clear();
    SpellCharacter& self = At(0, 0);
    // The point sits on the character's own centre, at distance 0, so being out of reach cannot
    // explain why it goes free.
    ForcePoints_Add(&self, self.centre, 3, 0, 2.0f, 0);
    Character_UpdateForcePoints(&self, 0.0f);
    EXPECT_EQ(self.forceSlot, 0);

    // Kind 7 tests 0.75 of the reach, horizontally, and names no animation.
    ForcePoints_Clear();
    ForcePoints_Add(&source, at, 7, 0, 2.0f, 0); // 2.25
    SpellCharacter& high = At(2.25f, 0);
    // Ten units up would be far outside 2.25 if height counted. The catch shows that the distance
    // is taken over x and z alone.
    high.centre[1] = 10.0f;
    Character_UpdateForcePoints(&high, 0.0f);
    EXPECT_EQ(high.forceSlot, 1);
    EXPECT_EQ(Action(high), "ForcedBack");
    EXPECT_EQ(Anim(high), "");
    SpellCharacter& far = At(2.26f, 0);
    Character_UpdateForcePoints(&far, 0.0f);
    EXPECT_EQ(far.forceSlot, 0);

    // Once its time has run out and it is out of reach past its animation, it leaves.
    high.actionLength = 0.3f;
    // Moving it far outside the 2.25 circle is the second condition for leaving; the short action
    // length just above supplies the first.
    high.centre[0] = 10.0f;
    // The limit of ten steps of 0.1 s lets a character that never leaves fail the checks below
    // instead of hanging the test.
    for (int32_t i = 0; i < 10 && Action(high) == "ForcedBack"; ++i)
        Character_UpdateForcePoints(&high, 0.1f);
    EXPECT_EQ(Action(high), "");
    EXPECT_EQ(high.actionId, -1);
    EXPECT_EQ(high.forceSlot, 0);
    // Leaving undoes both sides: the character forgets its slot and the point's caught value goes
    // back to 0.
    EXPECT_EQ(gForcePoints[0].caught, 0u);
}

// The link with a character no player drives is the take-over's: made at the
// start, let go when the link breaks.
TEST_F(SpellCharacterTest, MindControlOffersWithinThreeAndBreaksBeyondFive)
{
    SpellCharacter& c = At(0, 0);
    // The distances are 3.0, 2.9 and about 1.41. The first sits exactly on the offer radius and is
    // refused, so that edge is exclusive.
    SpellCharacter &edge = At(3.0f, 0), &inside = At(0, 2.9f), &nearer = At(1, 1);
    for (SpellCharacter* o : {&edge, &inside, &nearer})
        o->canBeMindControlled = true;
    SpellCharacter* list[] = {&edge};
    EXPECT_EQ(MindControl_FindCandidate(&c, list, 1), nullptr);
    SpellCharacter* all[] = {&edge, &inside, &nearer};
    EXPECT_EQ(MindControl_FindCandidate(&c, all, 3), &nearer);
    // A player is not offered as a candidate, so the choice falls to the next nearest. Beginning a
    // link with a player directly is still possible, as the control block test does.
    nearer.player = true;
    EXPECT_EQ(MindControl_FindCandidate(&c, all, 3), &inside);

    Active(c);
    Active(inside);
    // Mode 0 with a time of 0 gives a link without a timer: the updates below pass time and do not
    // end it, so distance is what breaks it.
    MindControl_Begin(&c, &inside, 0, 0.0f);
    EXPECT_TRUE(inside.mindControlled);
    EXPECT_EQ(Action(c), "MindControl");
    EXPECT_EQ(TakeOver_Partner(inside.character), c.character) << "the body is taken over";
    EXPECT_EQ(inside.character->mindController, 1);
    // The offer ends at 3.0 but a running link holds up to and including 5.0, so a link can
    // stretch well past the range in which it could be started.
    inside.centre[2] = 5.0f; // exactly 5.0 apart: holds
    EXPECT_TRUE(MindControl_Update(&c, 0.1f));
    EXPECT_TRUE(MindControl_Update(&inside, 0.1f));
    inside.centre[2] = 5.001f;
    // One update from the controller's side takes the whole link down, on both characters,
    // including the take-over and the controller's action.
    EXPECT_FALSE(MindControl_Update(&c, 0.1f));
    EXPECT_FALSE(inside.mindControlled);
    EXPECT_EQ(c.linkPartner, nullptr);
    EXPECT_EQ(TakeOver_Partner(inside.character), nullptr) << "the take-over is let go";
    EXPECT_EQ(TakeOver_Partner(c.character), nullptr);
    EXPECT_EQ(Action(c), "");

    // The controlled side ends a link whose controller left its action.
    SpellCharacter &d = At(0, 0), &o = At(0, 1);
    Active(d);
    Active(o);
    MindControl_Begin(&d, &o, 0, 0.0f);
    ASSERT_EQ(TakeOver_Partner(o.character), d.character);
    // This ends the controller's action without telling the link, so the controlled character has
    // to notice on its own update.
    Enter(d, nullptr);
    EXPECT_FALSE(MindControl_Update(&o, 0.1f));
    EXPECT_FALSE(o.mindControlled);
    EXPECT_EQ(TakeOver_Partner(o.character), nullptr);
}

TEST_F(SpellCharacterTest, ATimedLinkEndsWhenItsTimerRunsOutEvenInRange)
{
    SpellCharacter &c = At(0, 0), &o = At(0, 1);
    o.canBeMindControlled = true;
    Active(c);
    Active(o);
    // The time is 0.25 s and the controlled side's updates count it down: 0.15, 0.05, then past
    // zero on the third. The controller's update in between takes nothing off, or the link would
    // already end on the second.
    MindControl_Start(&c, &o, 1, 0.25f);
    EXPECT_EQ(o.linkTimer, 0.25f);
    EXPECT_EQ(Action(c), "MindControl");
    EXPECT_TRUE(MindControl_Update(&o, 0.1f));
    EXPECT_TRUE(MindControl_Update(&c, 0.1f));
    EXPECT_TRUE(MindControl_Update(&o, 0.1f));
    EXPECT_FALSE(MindControl_Update(&o, 0.1f));
    // The timer is held at zero and does not keep the -0.05 that the subtraction would leave.
    EXPECT_EQ(o.linkTimer, 0.0f);
    EXPECT_FALSE(o.mindControlled);
    EXPECT_EQ(Action(c), "") << "the controller's action is cleared";
    EXPECT_EQ(TakeOver_Partner(o.character), nullptr);
}

// A seed whose first random value falls in the same band (below 21844, below
// 43690, above) as the value given.
uint32_t SeedGiving(uint32_t value)
{
    // The bounds cut the low 16 bits into nearly equal thirds. A value of 100 falls in band 0,
    // 30000 in band 1 and 50000 in band 2.
    auto band = [](uint32_t v) { return v < 21844 ? 0 : v < 43690 ? 1 : 2; };
    for (uint32_t seed = 1;; ++seed) {
        // Testing a seed draws from the generator, so on return it has already moved past the
        // wanted value. Callers must set the returned seed again before the code under test draws.
        Game_SetRandomSeed(seed);
        if (band(Game_Random() & 0xFFFF) == band(value))
            return seed;
    }
}

// The lift and push actions, with the game camera a player's spell eases.
class SpellActionTest : public SpellCharacterTest {
protected:
    void SetUp() override
    {
        SpellCharacterTest::SetUp();
        // The frame time is a global, fixed here so that steps eased by frame come out the same in
        // every run.
        Game_FrameTime = 1.0f / 30.0f;
        // Adds the caster's own "force2" and the "attacked10" reaction to the default set, so that
        // the random pick has both kept animations to choose from.
        Anims({"deactivated", "fall", "levitated_idle", "attacked10", "force2"});
        camera = DefaultCameraAt(0.0f, 3.0f, -5.0f);
    }
    // A player's character: its spells ease the camera.
    static void Player(SpellCharacter& s)
    {
        // The mark lives in two places, the character's state flags and its spell record, and both
        // are set so that they agree.
        s.character->stateFlags |= kCharPlayerControlled;
        s.player = true;
    }
    // The ease the camera last started (0 none), and the camera made still again.
    float Eased()
    {
        const float d = camera->blendStarted ? camera->blendDuration : 0.0f;
        camera->blendStarted = 0;
        camera->blendDuration = 0.0f;
        return d;
    }
    GameCamera* camera = nullptr;
};

TEST_F(SpellActionTest, ALiftStartsThePairInTheTargetsClass)
{
    struct Case {
        const char* what;
        uint32_t definitionFlags;
        uint8_t liftFlags;
        uint32_t random; // the pick between the kept animations: a value in its band
        const char* targetAction;
        const char* targetAnim;
        uint32_t casterFlags;
        uint8_t subState;
        std::vector<int32_t> sounds; // the game sounds played
    };
    const Case cases[] = {
        {"a deactivatable target is only marked", 0, 0x40, 0, "", "", kSpellLiftDeactivated, 0, {228}},
        {"a fightless target floats by itself", 0x10, 0, 0, "MagicPushed", "levitated_idle", kSpellLiftFightless,
         kLiftedBySpecial, {}},
        {"picked a: attacked10", 0, 0, 30000, "MagicPushed", "attacked10", kSpellLiftAttacked, 0, {226}},
        {"picked b: fall", 0, 0, 50000, "MagicPushed", "fall", kSpellLiftFall, 0, {226}},
        {"picked neither: a target with \"deactivated\" is marked", 0, 0, 100, "", "", kSpellLiftDeactivated, 0,
         {228}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the list compared below holds the sounds of one cast.
        game::test::GameSounds sounds{226, 228};
        ASSERT_TRUE(sounds.ok());
        SpellCharacter &caster = At(0, 0), &target = At(0, 1);
        Player(caster);
        target.definitionFlags = c.definitionFlags;
        target.liftFlags = c.liftFlags;
        // The target stands higher than the caster, which lets the hold point's height show that
        // it was taken from the target.
        target.position[1] = 0.5f;
        // Seeded directly before the cast, because the cast's first draw must be the one that
        // picks the animation.
        Game_SetRandomSeed(SeedGiving(c.random));
        Character_StartMagicPush(&caster, &target);
        EXPECT_EQ(Action(caster), "MagicPush");
        EXPECT_EQ(Anim(caster), "force2");
        EXPECT_EQ(caster.character->magicPushTarget, target.character);
        EXPECT_EQ(caster.spellActionTimer, 0.3f);
        EXPECT_EQ(caster.partner, &target);
        EXPECT_EQ(target.partner, &caster);
        EXPECT_EQ(Action(target), c.targetAction);
        EXPECT_EQ(Anim(target), c.targetAnim);
        // The caster carries the class of the lift, even when the target itself takes no action.
        // The move and bump tests set these same flags by hand to choose a class.
        EXPECT_EQ(caster.spellFlags, c.casterFlags);
        EXPECT_EQ(target.actionSubState, c.subState);
        EXPECT_EQ(sounds.Playing(), c.sounds);
        EXPECT_FLOAT_EQ(Eased(), 0.5f) << "the player's camera eases in";
        // Converted to std::string so that the text is compared and not the pointers. The two
        // classes checked are those that hold the target at a point; the others are not checked
        // for one.
        if (std::string(c.targetAnim) == "fall" || std::string(c.targetAnim) == "attacked10") {
            EXPECT_EQ(caster.holdPoint[1], 0.5f) << "held where it stood";
        }
    }
    // Without "force2" the caster casts "force"; a caster no player drives leaves the camera alone.
    Anims({"deactivated", "fall", "force"});
    // This caster was never marked as a player's, so an ease of 0 is expected.
    SpellCharacter &caster = At(0, 0), &target = At(0, 1);
    Character_StartMagicPush(&caster, &target);
    EXPECT_EQ(Anim(caster), "force");
    EXPECT_EQ(Eased(), 0.0f);
}

// The pair start: both start at once, the caster's flags taking the
// target's class. The game keeps no pair mode, so a push starts singly.
TEST_F(SpellActionTest, ThePairModeStartsCasterAndTargetTogether)
{
    struct Case {
        const char* what;
        uint32_t definitionFlags;
        uint8_t liftFlags;
        uint32_t random;
        const char* targetAnim;
        uint32_t casterFlags;
        uint8_t subState;
    };
    const Case cases[] = {
        {"picked a", 0, 0, 30000, "attacked10", kSpellLiftAttacked, 0},
        {"picked b", 0, 0, 50000, "levitated_idle", kSpellLiftFall, 0},
        {"fightless", 0x10, 0, 100, "levitated_idle", kSpellLiftFightless, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "deactivated" is left out on purpose: with it the type would offer the marking class as
        // well, and this test is about the lifting ones.
        Anims({"fall", "attacked10", "levitated_idle", "force2"});
        game::test::GameSounds sounds{226, 228};
        ASSERT_TRUE(sounds.ok());
        SpellCharacter &caster = At(0, 0), &target = At(0, 1);
        Player(caster);
        target.definitionFlags = c.definitionFlags;
        target.liftFlags = c.liftFlags;
        // The third case seeds a value from the lowest band, which picks neither animation in a
        // single push, yet the target is still lifted because its 0x10 flag decides the class.
        Game_SetRandomSeed(SeedGiving(c.random));
        Character_StartLiftPair(&caster, &target);
        EXPECT_EQ(Action(caster), "MagicPush");
        EXPECT_EQ(Action(target), "MagicPushed");
        // For the same pick of 50000 the pair start plays "levitated_idle" where a single push
        // plays "fall", though the caster's flags say kSpellLiftFall both times.
        EXPECT_EQ(Anim(target), c.targetAnim);
        EXPECT_EQ(caster.spellFlags, c.casterFlags);
        EXPECT_EQ(caster.spellActionTimer, 0.3f);
        // Here the fightless target stays in sub-state 0, while the single push puts it in
        // kLiftedBySpecial.
        EXPECT_EQ(target.actionSubState, c.subState);
        EXPECT_EQ(caster.partner, &target);
        EXPECT_EQ(target.partner, &caster);
        EXPECT_FLOAT_EQ(Eased(), 0.5f);
        EXPECT_TRUE(sounds.Playing().empty()) << "no lift sound";
    }
    // A target none of whose animations lifts it floats in sub-state 5.
    Anims({"levitated_idle", "force2"});
    {
        SpellCharacter &caster = At(0, 0), &target = At(0, 1);
        // Changed after both characters were placed; the shared type record makes it count for
        // them all the same.
        Anims({"force2"});
        Character_StartLiftPair(&caster, &target);
        EXPECT_EQ(Action(target), "MagicPushed");
        EXPECT_EQ(target.actionSubState, kLiftedBySpecial);
        // No class applies, so the caster's flags stay empty although the target is in its action.
        EXPECT_EQ(caster.spellFlags, 0u);
    }
    // A push starts singly: the fall class holds the target where it stood, with the lift sound.
    Anims({"fall", "attacked10", "levitated_idle", "force2"});
    game::test::GameSounds sounds{226, 228};
    ASSERT_TRUE(sounds.ok());
    SpellCharacter &caster = At(0, 0), &target = At(0, 1);
    target.position[1] = 0.5f;
    Game_SetRandomSeed(SeedGiving(50000));
    Character_StartMagicPush(&caster, &target);
    EXPECT_EQ(Anim(target), "fall") << "not the pair's levitated_idle";
    EXPECT_EQ(caster.holdPoint[1], 0.5f);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{226}));
    // A deactivatable target is marked.
    Anims({"deactivated", "force2"});
    SpellCharacter &c2 = At(0, 0), &t2 = At(0, 1);
    // Bit 0x40 is the same mark used by the first case of the single start: the target is marked
    // and takes no action.
    t2.liftFlags = 0x40;
    Character_StartMagicPush(&c2, &t2);
    EXPECT_EQ(c2.spellFlags, kSpellLiftDeactivated);
    EXPECT_EQ(Action(t2), "");
}

TEST_F(SpellActionTest, TheLiftedCharacterIsPulledToTheHoldPointOrDrifts)
{
    // Both stand at the origin, so the hold point itself is the offset to be covered.
    SpellCharacter &caster = At(0, 0), &lifted = At(0, 0);
    // The answer tells the way of moving: 0 without a partner, 3 while pulled to a hold point, 1
    // when the character drifts or is left alone.
    EXPECT_EQ(Character_MagicPushedMove(&lifted), 0) << "no partner";
    lifted.partner = &caster;
    caster.partner = &lifted;
    Enter(caster, "MagicPush");
    Enter(lifted, "MagicPushed");
    // The fall class is one that holds its target, so the move pulls toward the caster's hold
    // point.
    caster.spellFlags = kSpellLiftFall;
    struct Pull {
        float dx;
        float scale; // of the offset
    };
    // Squared offsets: 0.09 (full), 0.0225 (ramp 0.5), 0.01 (ramp 0, so half), 0.0025 (half).
    for (const Pull& p : {Pull{0.3f, 1.0f}, Pull{0.15f, 0.5f}, Pull{0.1f, 0.5f}, Pull{0.05f, 0.5f}}) {
        SCOPED_TRACE(p.dx);
        caster.holdPoint[0] = p.dx;
        EXPECT_EQ(Character_MagicPushedMove(&lifted), 3);
        // Far away the velocity equals the offset, 0.3 for 0.3. At 0.15 the ramp halves it to
        // 0.075. At 0.1 the ramp reaches 0 and half is used instead, giving 0.05, so the pull does
        // not die out near the point.
        EXPECT_NEAR(lifted.moveVelocity[0], p.dx * p.scale, 1e-5f);
    }
    caster.spellFlags = kSpellLiftFightless;
    // An arbitrary value that must survive, proving that the fightless class does not write a
    // velocity at all.
    lifted.moveVelocity[0] = 7.0f;
    EXPECT_EQ(Character_MagicPushedMove(&lifted), 1);
    EXPECT_EQ(lifted.moveVelocity[0], 7.0f) << "left alone";
    caster.spellFlags = 0;
    // A quarter of the 16-bit turn. Facing 0 looks along +z, so the drift of 2.5 must now show in
    // x and vanish in z.
    lifted.facing = 0x4000; // along +x
    EXPECT_EQ(Character_MagicPushedMove(&lifted), 1);
    EXPECT_NEAR(lifted.moveVelocity[0], 2.5f, 1e-5f);
    EXPECT_NEAR(lifted.moveVelocity[2], 0.0f, 1e-5f);
}

TEST_F(SpellActionTest, ReleasedItFallsLandsAndTheSpellEndsThrowingItAway)
{
    SpellCharacter &caster = At(0, 0), &lifted = At(0, 1);
    Player(caster);
    lifted.partner = &caster;
    caster.partner = &lifted;
    Enter(caster, "MagicPush");
    // The release is a small machine driven by repeated calls. The first call starts the fall, and
    // the later ones act on fallStep.
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(Action(lifted), "MagicPushed");
    EXPECT_EQ(Anim(lifted), "levitated_idle");
    EXPECT_EQ(lifted.actionSubState, kLiftedFalling);
    // Still coming down: nothing; slow enough: landed.
    lifted.fallStep = 1;
    lifted.verticalSpeed = 0.5f;
    // Set to something other than 0 so that the reset on landing can be seen.
    lifted.actionTime = 1.0f;
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(lifted.fallStep, 1);
    // The same step with the vertical speed gone counts as landed and moves on to step 2.
    lifted.verticalSpeed = 0.0f;
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(lifted.fallStep, 2);
    EXPECT_EQ(lifted.moveMode, 3);
    EXPECT_EQ(lifted.actionTime, 0.0f);
    // Any other step ends the spell: thrown 2.5 away from the caster.
    Eased();
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(Action(lifted), "");
    EXPECT_EQ(Anim(lifted), "fall");
    // The caster is at z 0 and the lifted character at z 1, so "away" is +z.
    EXPECT_NEAR(lifted.moveVelocity[2], 2.5f, 1e-5f);
    EXPECT_EQ(Action(caster), "");
    // Both ends of the partner link are cleared; one left over would let a later spell act on a
    // finished pair.
    EXPECT_EQ(caster.partner, nullptr);
    EXPECT_EQ(lifted.partner, nullptr);
    EXPECT_FLOAT_EQ(Eased(), 0.5f);
    // One already playing "fall" is left alone.
    lifted.playsFall = true;
    Character_ReleaseToFall(&lifted);
    EXPECT_EQ(Action(lifted), "");

    // A player's cast at a target ends with the camera eased back, last over 0.5.
    Enter(caster, "Magic");
    Character_EndSpellAction(&caster);
    EXPECT_EQ(Action(caster), "");
    EXPECT_FLOAT_EQ(Eased(), 0.5f);
    // A cast that keeps its facing leaves the action alone.
    Enter(caster, "Magic");
    caster.keepsFacing = true;
    Character_EndSpellAction(&caster);
    EXPECT_EQ(Action(caster), "Magic");
    // The camera eases back even though the action was left standing, so the two are decided
    // separately.
    EXPECT_FLOAT_EQ(Eased(), 0.5f);
    // The end of a deflection or a physics grab has nothing to let go.
    for (const char* action : {"MagicDeflect", "ForcedBackPhysicsGrab"}) {
        SCOPED_TRACE(action);
        Enter(caster, action);
        Character_EndSpellAction(&caster);
        EXPECT_EQ(Action(caster), action);
        EXPECT_EQ(Eased(), 0.0f);
    }
}

TEST_F(SpellActionTest, ALiftedCharacterKnocksOnlyBystandersThatCanBeKnocked)
{
    SpellCharacter &caster = At(0, 0), &lifted = At(0, 1), &other = At(0, 2);
    lifted.partner = &caster;
    caster.partner = &lifted;
    Enter(caster, "MagicPush");
    Enter(lifted, "MagicPushed");
    other.moveFlags = 0x20;
    // With no class flags on the caster and no falling sub-state, a lifted character does knock
    // others. The refusals below change one condition at a time and put it back before the next.
    EXPECT_TRUE(Character_LiftedBump(&lifted, &other));
    EXPECT_TRUE(Character_LiftedBump(&other, &lifted)) << "either order";
    EXPECT_FALSE(Character_LiftedBump(&lifted, &caster)) << "not its caster";
    // Bit 21 of the definition exempts a character from being knocked.
    other.definitionFlags = 1u << 21;
    EXPECT_FALSE(Character_LiftedBump(&lifted, &other));
    other.definitionFlags = 0;
    other.player = true;
    EXPECT_FALSE(Character_LiftedBump(&lifted, &other));
    other.player = false;
    caster.spellFlags = kSpellLiftFall; // held in a hold mode
    EXPECT_FALSE(Character_LiftedBump(&lifted, &other));
    caster.spellFlags = 0;
    // Once released and falling it no longer knocks anyone, even with the caster's flags clear.
    lifted.actionSubState = kLiftedFalling;
    EXPECT_FALSE(Character_LiftedBump(&lifted, &other));
}

TEST_F(SpellActionTest, APushedBackCharacterMovesByTheFirstActivePoint)
{
    SpellCharacter &source = At(0, 0), &c = At(0, 0);
    const float east[3] = {4, 0, 0};
    struct Case {
        const char* what;
        uint32_t kind, flags;
        // For the eased rows this is the velocity aimed at, of which one frame covers a part. For
        // the others it is reached at once.
        float x, z; // the velocity after one frame
        bool eased;
    };
    const Case cases[] = {
        {"kind 5: drawn toward its point", 5, 0, 1.0f, 0.0f, true},
        {"kind 6: pushed along its source's facing", 6, 0, 0.0f, 3.0f, true},
        {"another kind: knocked back", 2, 0, 0.0f, -1.2f, false},
        {"another kind with bit 2: forward", 2, 0x4, 0.0f, 1.2f, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        ForcePoints_Clear();
        // Starting from rest matters, since the eased kinds move on from the present velocity and
        // the previous case would carry over.
        c.moveVelocity[0] = c.moveVelocity[2] = 0.0f;
        ForcePoints_Add(&source, east, t.kind, 0, 1.0f, t.flags);
        // The character was never caught by the point: the move reads the active points directly.
        EXPECT_EQ(Character_ForcedBackMove(&c), 1);
        if (t.eased) {
            // The expected step is worked out with the game's own easing at rate 6, starting from
            // 0, so it follows the fixture's frame time.
            const float x = Math_LerpFrameScaled(0.0f, t.x, 6.0f), z = Math_LerpFrameScaled(0.0f, t.z, 6.0f);
            EXPECT_NEAR(c.moveVelocity[0], x, 1e-5f);
            EXPECT_NEAR(c.moveVelocity[2], z, 1e-5f);
            // Guards against an empty match: if easing gave 0, the two comparisons above would
            // pass with nothing moving.
            EXPECT_GT(std::fabs(c.moveVelocity[0]) + std::fabs(c.moveVelocity[2]), 0.0f);
        } else {
            // Facing +z, back is -z: -1.2 by default, and bit 2 of the point's flags turns it to
            // +1.2.
            EXPECT_NEAR(c.moveVelocity[0], t.x, 1e-5f);
            EXPECT_NEAR(c.moveVelocity[2], t.z, 1e-5f);
        }
    }
    // A kind-8 point first ends the scan: the later point does nothing.
    ForcePoints_Clear();
    c.moveVelocity[0] = c.moveVelocity[2] = 0.0f;
    ForcePoints_Add(&source, east, 8, 0, 1.0f, 0);
    // This kind alone would give -1.2 in z, as the table shows, so a velocity of 0 means that the
    // scan stopped before it.
    ForcePoints_Add(&source, east, 2, 0, 1.0f, 0);
    EXPECT_EQ(Character_ForcedBackMove(&c), 1);
    EXPECT_EQ(c.moveVelocity[2], 0.0f);
}

// A seed whose first random value is above (or not above) a bound.
uint32_t SeedAbove(float bound, bool above)
{
    // The search has no end of its own, so the bound must leave a 16-bit value on the side asked
    // for. As with SeedGiving, the returned seed has to be set again before use.
    for (uint32_t seed = 1;; ++seed) {
        Game_SetRandomSeed(seed);
        if ((static_cast<float>(Game_Random() & 0xFFFF) > bound) == above)
            return seed;
    }
}

class MindControlLinkTest : public SpellActionTest {};

TEST_F(MindControlLinkTest, TakingOverAPlayerSwapsTheControlBlocksKeepingEachSlotAndTheEndSwapsBack)
{
    SpellControlBlock one, two;
    one.playerSlot = 0;
    two.playerSlot = 1;
    SpellCharacter &controller = At(0, 0), &controlled = At(0, 2);
    controller.controlBlock = &one;
    controlled.controlBlock = &two;
    controlled.player = true;
    controller.drawFlags = 0x1;
    controlled.drawFlags = 0x10000;
    AIScriptInstance own{}, other{};
    // An arbitrary value other than 0, so that a script started afresh, which reads 0, can be told
    // from one left alone.
    own.stateWord = 7;
    other.stateWord = 7;
    controller.character->ai.creature.scriptInstance = &own;
    controlled.character->ai.creature.scriptInstance = &other;
    // Neither side was made Active here, as this route swaps control blocks and does not go
    // through the take-over.
    MindControl_Begin(&controller, &controlled, 0, 0.0f);
    EXPECT_EQ(controller.controlBlock, &two);
    EXPECT_EQ(controlled.controlBlock, &one);
    // The blocks change hands but the slot numbers do not: block two, now the controller's, has
    // been given slot 0, and block one slot 1.
    EXPECT_EQ(controller.controlBlock->playerSlot, 0) << "the slot byte stays with its character";
    EXPECT_EQ(controlled.controlBlock->playerSlot, 1);
    // The copies hold the other side's slot, the reverse of what the blocks themselves say.
    EXPECT_EQ(controller.controlSlotCopy, 1);
    EXPECT_EQ(controlled.controlSlotCopy, 0);
    EXPECT_EQ(controlled.flagWord & 0x400u, 0x400u);
    EXPECT_EQ(own.stateWord, 0) << "the controller's own body starts its script afresh";
    EXPECT_EQ(other.stateWord, 7);
    EXPECT_EQ(TakeOver_Partner(controlled.character), nullptr) << "a player's body is not taken over";
    EXPECT_EQ(Action(controller), "MindControl");
    EXPECT_TRUE(controlled.mindControlled);
    EXPECT_EQ(controlled.linkState, 3);
    // Each takes the other's draw bits; the controller was hidden first.
    EXPECT_EQ(controller.linkSaved, 0x5);
    EXPECT_EQ(controller.drawFlags, 0x10000u);
    EXPECT_EQ(controlled.drawFlags, 0x5u);

    // Set back to 7 because the start of the link already cleared it; otherwise the check after
    // the end would prove nothing.
    own.stateWord = 7;
    MindControl_End(&controller);
    EXPECT_EQ(controller.controlBlock, &one);
    EXPECT_EQ(controlled.controlBlock, &two);
    EXPECT_EQ(one.playerSlot, 0);
    EXPECT_EQ(two.playerSlot, 1);
    EXPECT_EQ(controller.drawFlags, 0x1u) << "its own bits and its own hidden bit back";
    EXPECT_EQ(controlled.drawFlags, 0x0u);
    EXPECT_EQ(controlled.linkState, 1);
    EXPECT_FALSE(controlled.mindControlled);
    EXPECT_EQ(Action(controller), "");
    EXPECT_EQ(own.stateWord, 0) << "both scripts start again at the end";
    EXPECT_EQ(other.stateWord, 0);

    // A character no player drives is taken over the other way.
    controlled.player = false;
    Active(controller);
    Active(controlled);
    MindControl_Begin(&controller, &controlled, 0, 0.0f);
    EXPECT_EQ(TakeOver_Partner(controlled.character), controller.character);
    // The control blocks stay where they are on this route; the link works through the take-over
    // alone.
    EXPECT_EQ(controller.controlBlock, &one);
    SpellCharacter_ReleaseTakeOver(&controller);
    EXPECT_EQ(TakeOver_Partner(controlled.character), nullptr);
    // Both script instances are locals of this test, so the characters must let go of them before
    // it returns and the fixture tears down.
    controller.character->ai.creature.scriptInstance = nullptr;
    controlled.character->ai.creature.scriptInstance = nullptr;
}

// The beam: the controller's model sized to the distance, the bolt on the
// engine's beam list, and the link's sparks where the rays from either end
// toward the middle meet the level.
class MindControlBeamTest : public MindControlLinkTest {
protected:
    void SetUp() override
    {
        MindControlLinkTest::SetUp();
        Keep(gEffectSlots);
        MakeScene();
        // Rays are cast against the world set here, so the boxes a test adds to the scene are what
        // they can meet.
        Collision_SetWorld(scene);
    }
    void TearDown() override
    {
        // The global world is unset first, before the base classes take their own state down.
        Collision_SetWorld(nullptr);
        MindControlLinkTest::TearDown();
    }
    // A fixed box centred at the point.
    void Box(float x, float y, float z, float half)
    {
        // The first vector holds half sizes, so a box with 0.3 at z 2 spans 1.7 to 2.3.
        RigidBody* b = kinetest::MakeBoxBody(KineVec(half, half, half, 0), KineIdentityAt(x, y, z), 0.0f);
        scene->AddEntity(b);
        owned.push_back(b);
    }
};

TEST_F(MindControlBeamTest, TheBeamIsSizedToTheDistanceAndItsBoltFlickersPastTwoAndAHalf)
{
    spelltest::BeamModel model;
    SpellCharacter &controller = At(0, 0), &controlled = At(0, 4);
    // The link is set up by hand, as drawing needs the partner and the model but no running
    // action.
    controller.linkPartner = &controlled;
    controller.beamModel = &model;
    // The ends stay 4 apart in every case while the distance is passed separately, so the model's
    // size and its midpoint can be checked independently.
    const float from[3] = {0, 1, 0}, to[3] = {0, 1, 4};
    struct Case {
        const char* what;
        float distance;
        bool rollAbove; // the roll above the distance's bound
        int32_t bolts;
    };
    const Case cases[] = {
        {"near: always", 2.0f, true, 1},
        {"at 2.5 a roll above nothing skips it", 2.5f, true, 0},
        {"at 4.0 a low roll keeps it", 4.0f, false, 1},
        {"at 4.0 a high roll skips it", 4.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.draws = 0;
        ryEffectBeams.count = 0;
        // The bound grows with distance: negative at 2.0, so any roll is above it and the bolt
        // must still show; 0 at 2.5; about 31457 at 4.0. A roll above the bound skips the bolt
        // once the distance reaches 2.5.
        Game_SetRandomSeed(SeedAbove((c.distance - 2.5f) / 2.5f * 52428.8f, c.rollAbove));
        MindControl_DrawBeam(&controller, from, to, c.distance, nullptr);
        ASSERT_EQ(model.draws, 1);
        // The scale is half the distance plus a half: 1.5 at 2.0, 1.75 at 2.5 and 2.5 at 4.0.
        EXPECT_FLOAT_EQ(model.matrix[0], c.distance * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(model.matrix[14], 2.0f) << "at the midpoint";
        EXPECT_EQ(ryEffectBeams.count, c.bolts);
    }
    // A timed link's caster glows red.
    controlled.linkMode = 1;
    MindControl_DrawBeam(&controller, from, to, 1.0f, nullptr);
    EXPECT_EQ(model.tint, 64u);
    // The model is a local of this test while the spell record lives on until teardown, so the
    // pointer is cleared.
    controller.beamModel = nullptr;
}

TEST_F(MindControlBeamTest, SparksFlyWhereEachEndsRayTowardTheMiddleMeetsTheLevel)
{
    ed::test::DataRoot root;
    ParticleSystemScope scope;
    ASSERT_GE(ptltest::LoadPlainTypes(root.root(), "stuff\\spark.ptl", {"MindControlSpark"}), 0);
    const int32_t type = Particles_FindType("MindControlSpark");
    ASSERT_GT(type, 0);
    // Reads the capacity of the type's first burst emitter afresh on every call; no emitter counts
    // as 0, which stands for no sparks.
    const auto emitted = [type] {
        const ParticleEmitter* e = Particles_EmitterAt(Particles_TypeAt(type)->burstEmitters[0]);
        return e ? int32_t(e->capacity) : 0;
    };
    const float from[3] = {0, 1, 0}, to[3] = {0, 1, 4};
    SpellCharacter& controller = At(0, 0);
    Game_FrameTime = 0.1f;

    // No "MindControlSpark" in the level: no sparks, whatever lies between.
    Box(0.0f, 1.0f, 2.0f, 0.3f);
    // Slot 112 is where the link looks for its spark effect. Emptying it proves that the box alone
    // does not cause sparks.
    gEffectSlots[112] = EffectRef{kEffectNone, 0};
    EXPECT_FALSE(MindControl_SparkEffect());
    MindControl_DrawBeam(&controller, from, to, 4.0f, nullptr);
    EXPECT_EQ(emitted(), 0);

    gEffectSlots[112] = EffectRef{uint16_t(type), 0};
    ASSERT_TRUE(MindControl_SparkEffect());
    MindControl_DrawBeam(&controller, from, to, 4.0f, nullptr);
    const int32_t both = emitted();
    EXPECT_GT(both, 0) << "the box in the middle meets both rays";
    float hit[3];
    ASSERT_TRUE(SpellCharacter_CastRay(from, to, hit));
    // The box's centre at 2.0 less its half size of 0.3.
    EXPECT_NEAR(hit[2], 1.7f, 1e-3f) << "the ray stops on the box's near face";
    // The same start with the opposite direction, where no box stands, so the cast must report a
    // miss.
    const float clear[3] = {0, 1, -4};
    EXPECT_FALSE(SpellCharacter_CastRay(from, clear, hit)) << "nothing behind";
}

} // namespace
