/*
 * Drives the stomp, wheelie, footprint, turning and zip-line functions directly on hand-built
 * characters, then reads back their actions, angles or drawn vertices. The code under test works
 * through globals (the service values, the character pool, the frame time), so both fixtures save
 * what they change before a test and restore it afterwards. Time passes only through repeated
 * update calls at a fixed frame length, which lets a count of calls stand for a duration. Tests
 * that need the pool point it at their own local characters.
 */
#include "game/characters/Flattening.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/characters/DrawnPolysTestSupport_test.h"
#include "game/app/PermResources.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {


// Gives each test a player-controlled attacker and a victim standing on the ground, both with
// action id -1, meaning no action is running. Tests change just the condition they are about.
class FlattenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals have to be copied before the lines below overwrite them, since TearDown has
        // no other source for the old values.
        saved = gFlattenServices;
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        savedFrame = Game_FrameTime;
        // At 60 updates a second, 45 calls make 0.75 seconds and 180 calls make 3 seconds; the
        // frame limits in the tests rest on this.
        Game_FrameTime = 1.0f / 60.0f;
        // Starting from the defaults keeps values set by an earlier test out of this one. The ids
        // not assigned below stay -1.
        gFlattenServices = FlattenServices{};
        gFlattenServices.flatten = static_cast<int16_t>(ActionType_FindByName("Flatten"));
        gFlattenServices.splat = 70;
        gFlattenServices.wheelieAnim = 71;
        gFlattenServices.runAnim = 3;
        gFlattenServices.getUpAnim = 72;
        attacker = std::make_unique<CharacterInstance>();
        attacker->stateFlags = kCharPlayerControlled;
        attacker->playerIndex = 0;
        Character_SetAction(&attacker->typeBlock.action, -1);
        victim = std::make_unique<CharacterInstance>();
        victim->onGround = 1;
        victim->centre[2] = 1.0f;
        Character_SetAction(&victim->typeBlock.action, -1);
        // Only animation 70, the splat, is available at first. The wheelie's 71 and the get-up's
        // 72 are absent, so a test that needs one must add it.
        anims.Have({70});
        anims.Give(attacker.get());
        anims.Give(victim.get());
    }
    void TearDown() override
    {
        // A test may leave the pool pointing at a character on its own stack, which no longer
        // exists here, so the pointer and the count must go back together.
        gFlattenServices = saved;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        Game_FrameTime = savedFrame;
    }

    GameActionsInUse actions;
    // A type of the victim's own, for the tests that give it keywords.
    CharacterParams victimParams;
    CharListEntry victimType;
    // Links the parameters to the type and the type to the victim, then sets the keyword. Both
    // records are fixture members declared before the victim, so they outlive it.
    void VictimHas(const char* keyword)
    {
        victimType.params = &victimParams;
        victim->entry = &victimType;
        chartypes::test::SetKeyword(victimType, keyword);
    }
    actiontest::TypeAnims anims; // the animations both characters' type has
    std::unique_ptr<CharacterInstance> attacker, victim;
    FlattenServices saved;
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    float savedFrame = 0.0f;
};

// The refused stomp must also leave the victim's action alone. Repeating it with only the ground
// flag changed shows that the flag alone caused the refusal.
TEST_F(FlattenTest, AStompOnACreatureInTheAirDoesNothing)
{
    // An id of -1 would make the flatten action look the same as no action, and the comparisons
    // below would prove nothing.
    ASSERT_NE(gFlattenServices.flatten, -1);
    victim->onGround = 0;
    EXPECT_EQ(Character_TryFlatten(attacker.get(), victim.get()), 0);
    EXPECT_EQ(victim->typeBlock.action.id, -1);
    victim->onGround = 1;
    ASSERT_EQ(Character_TryFlatten(attacker.get(), victim.get()), 1);
    EXPECT_EQ(victim->typeBlock.action.id, gFlattenServices.flatten);
    EXPECT_EQ(victim->typeBlock.action.partner, 0);
    // The flat time is tested as a range, from 1 up to but not including 3 seconds, so the test
    // does not depend on one exact duration.
    EXPECT_GE(victim->typeBlock.action.remaining, 1.0f);
    EXPECT_LT(victim->typeBlock.action.remaining, 3.0f);
}

TEST_F(FlattenTest, AFlattenedCreatureStaysFlatWhileStoodOnAndThenGetsUp)
{
    // The get-up animation is missing from the fixture's set, and this test follows the victim
    // through to its get-up.
    anims.Add(72, 0.0f);
    ASSERT_EQ(Character_TryFlatten(attacker.get(), victim.get()), 1);
    // A live creature of a flattening type stands on it.
    CharacterParams flattener;
    flattener.traits = kTypeCanFlatten;
    CharListEntry entry;
    entry.params = &flattener;
    CharacterInstance stander;
    // Both low bits are needed for a live character; the stand-on test below uses 0x1 alone for
    // one that is not live.
    stander.stateFlags = 0x3u;
    stander.entry = &entry;
    stander.scaledRadius = 0.5f;
    stander.centre[2] = victim->centre[2];
    Character_SetAction(&stander.typeBlock.action, -1);
    // The pool holds just the stander. The victim is passed to the update directly and does not
    // need a place in it.
    gCharacterInstances = &stander;
    gCharacterCount = 1;
    // 400 frames are about 6.7 seconds, more than twice the longest flat time, so a victim still
    // flat at the end can only have been held there.
    for (int i = 0; i < 400; ++i)
        Character_UpdateFlatten(victim.get());
    EXPECT_EQ(victim->typeBlock.action.id, gFlattenServices.flatten);
    stander.centre[2] = victim->centre[2] + 5.0f; // it steps off
    int frames = 0;
    // The limit of 400 stops the loop if the victim never gets up, and the check after it then
    // fails instead of the test hanging.
    while (victim->typeBlock.action.id == gFlattenServices.flatten && frames < 400) {
        Character_UpdateFlatten(victim.get());
        ++frames;
    }
    // With the stander gone, the flat time of under 3 seconds needs at most 180 frames, and one
    // more is allowed for rounding.
    EXPECT_LE(frames, 181);
    EXPECT_EQ(victim->typeBlock.action.id, gFixedActions.jump); // the get-up
}

// The game's own test of standing on a flattened creature: another live
// character of a flattening type within both radii and 0.1 holds it flat.
TEST_F(FlattenTest, TheGamesStandOnTestLooksForAFlatteningTypeOverlappingIt)
{
    CharacterInstance* savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    CharacterParams flattener, plain;
    flattener.traits = kTypeCanFlatten;
    CharListEntry flattenerEntry, plainEntry;
    flattenerEntry.params = &flattener;
    plainEntry.params = &plain;
    // The first is the flattened creature and stays as it is; the second is the possible stander
    // that the cases move and change.
    CharacterInstance world[2];
    for (CharacterInstance& c : world) {
        c.stateFlags = 0x3u;
        c.scaledRadius = 0.5f;
        Character_SetAction(&c.typeBlock.action, -1);
    }
    world[0].centre[2] = 1.0f; // the flattened creature
    world[0].entry = &plainEntry;
    world[1].entry = &flattenerEntry;
    gCharacterInstances = world;
    gCharacterCount = 2;
    // Both radii and the margin give a reach of 0.5 + 0.5 + 0.1 = 1.1. From the creature at 1.0, a
    // stander at 1.5 is 0.5 away and holds it, while one at 2.15 is 1.15 away and does not. The
    // other two cases keep the holding distance and change only the type or the state, so each
    // refusal has a single cause.
    struct Case {
        const char* what;
        float z;
        CharListEntry* entry;
        uint32_t state;
        bool held;
    } cases[] = {{"on it", 1.5f, &flattenerEntry, 0x3u, true},
                 {"just beyond both radii and 0.1", 2.15f, &flattenerEntry, 0x3u, false},
                 {"a type that does not flatten", 1.5f, &plainEntry, 0x3u, false},
                 {"not live", 1.5f, &flattenerEntry, 0x1u, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        world[1].centre[2] = k.z;
        world[1].entry = k.entry;
        world[1].stateFlags = k.state;
        EXPECT_EQ(Character_StoodOnByFlattener(&world[0]) != 0, k.held);
    }
    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
}

// Animation 71 is not in the type's set, so the wheelie falls back to the run animation and the
// default duration.
TEST_F(FlattenTest, WithoutItsAnimationAWheelieLastsThreeQuartersOfASecond)
{
    VictimHas("wheelie");
    // The default mask is 0, which no button can match, so the test picks a bit and has the pad
    // request the same one.
    gFlattenServices.wheelieButton = 0x20;
    victim->stateFlags = kCharPlayerControlled;
    GamePadState pad;
    pad.requested = 0x20;
    victim->typeBlock.control = &pad;
    Character_UpdateWheelie(victim.get());
    ASSERT_EQ(victim->typeBlock.action.id, gFixedActions.wheelie);
    EXPECT_EQ(victim->typeBlock.action.animation, 3); // "run"
    EXPECT_EQ(victim->typeBlock.action.remaining, 0.75f);
    // With the button let go, nothing asks for another wheelie as this one runs out, so the loop
    // times a single one.
    pad.requested = 0;
    int frames = 0;
    while (victim->typeBlock.action.id == gFixedActions.wheelie && frames < 200) {
        Character_UpdateWheelie(victim.get());
        ++frames;
    }
    // 0.75 seconds at 60 frames a second is 45 frames; repeated subtraction of 1/60 can round the
    // end one frame either way.
    EXPECT_NEAR(frames, 45, 1);
}

// On the level's "slippy" surface the wheelie starts without its button and
// runs its slippery phase.
TEST_F(FlattenTest, OnSlippyGroundTheWheelieStartsWithoutItsButton)
{
    Terrain_ResetBuiltIns();
    VictimHas("wheelie");
    victim->stateFlags = kCharPlayerControlled;
    // The surfaces are looked up by name, so the test does not depend on their order in the table.
    int32_t slippy = -1, plain = -1;
    for (int32_t i = 0; i < kTerrainCount; ++i) {
        if (std::string(gTerrain[i].name) == "slippy")
            slippy = i;
        if (std::string(gTerrain[i].name) == "default")
            plain = i;
    }
    ASSERT_GE(slippy, 0);
    victim->surface = static_cast<uint8_t>(plain);
    // No pad is attached in this test, so on the plain surface nothing can start the wheelie. The
    // same call on the slippery one then shows that the surface alone does.
    Character_UpdateWheelie(victim.get());
    EXPECT_EQ(victim->typeBlock.action.id, -1);
    victim->surface = static_cast<uint8_t>(slippy);
    Character_UpdateWheelie(victim.get());
    ASSERT_EQ(victim->typeBlock.action.id, gFixedActions.wheelie);
    // The phase is the 1.5 tuning, not the 1.25 one for two players.
    EXPECT_FLOAT_EQ(victim->typeBlock.action.value, gFlattenServices.wheelieSlippy);
}

TEST_F(FlattenTest, FootprintsAndTurningBack)
{
    float local[4][3];
    EXPECT_EQ(CharType_GetFootprint(victim.get(), local, nullptr), nullptr);
    // Angles use 65536 units for a full turn, so half a turn is 0x8000. The new heading comes from
    // this target: 0x1000 + 0x8000 = 0x9000, and the current and facing yaws jump to it at once.
    victim->targetYaw = 0x1000;
    // Two path entries in use (a third left alone), the path slowed.
    auto& path = victim->pathFollow;
    path.count = 2;
    const uint16_t first[3] = {0x1000, 0xC000, 0x2222}, second[3] = {0x0100, 0x9000, 0x3333};
    std::copy(first, first + 3, path.firstAngles);
    std::copy(second, second + 3, path.secondAngles);
    victim->pathSpeedFactor = 0.25f;
    Character_TurnBack(victim.get());
    EXPECT_EQ(victim->yaw, static_cast<uint16_t>(0x9000));
    EXPECT_EQ(victim->facingYaw, static_cast<uint16_t>(0x9000));
    EXPECT_EQ(victim->targetYaw, static_cast<uint16_t>(0x9000));
    // First angles gain half a turn: 0xC000 + 0x8000 = 0x14000, which wraps to 0x4000 in 16 bits.
    // Second angles become 0x8000 minus themselves: 0x8000 - 0x0100 = 0x7F00, and 0x8000 - 0x9000
    // wraps to 0xF000.
    EXPECT_EQ(path.firstAngles[0], 0x9000);
    EXPECT_EQ(path.firstAngles[1], 0x4000) << "half a turn on, wrapping";
    EXPECT_EQ(path.secondAngles[0], 0x7F00);
    EXPECT_EQ(path.secondAngles[1], 0xF000) << "mirrored about half a turn";
    EXPECT_EQ(path.firstAngles[2], 0x2222) << "past the count";
    EXPECT_EQ(path.secondAngles[2], 0x3333);
    EXPECT_EQ(victim->pathSpeedFactor, 1.0f);
    // A count past the record's room turns only the room's entries.
    path.count = 1000;
    Character_TurnBack(victim.get());
    // A second half turn cancels the first, so the entry is back at its starting 0x1000.
    EXPECT_EQ(path.firstAngles[0], 0x1000);
}

} // namespace

namespace {

// The zip lines drawn into the engine's batches by the real rope: each rope
// is one quad whose ends lie about its line's start and target.
class ZipLines : public ry::test::PrimBatchTest {
protected:
    // The base fixture goes first here and last in TearDown, so its drawing set-up surrounds the
    // changes made to the globals.
    void SetUp() override
    {
        PrimBatchTest::SetUp();
        flatten_ = gFlattenServices;
        instances_ = gCharacterInstances;
        count_ = gCharacterCount;
        rope_ = gRopeMaterial;
        gRopeMaterial = nullptr; // the batches' default material
    }
    void TearDown() override
    {
        gCharacterInstances = instances_;
        gCharacterCount = count_;
        gFlattenServices = flatten_;
        gRopeMaterial = rope_;
        PrimBatchTest::TearDown();
    }
    struct Line {
        float from[3];
        float to[3];
    };
    // The lines drawn so far: the middles of each quad's two ends.
    static std::vector<Line> Drawn()
    {
        const std::vector<RyPolyVertex> v = chartest::DrawnPolyVertices();
        std::vector<Line> out;
        // Vertices 0 and 1 of a quad lie at the line's start and 2 and 3 at its target. Averaging
        // each pair cancels the rope's width and leaves the end point.
        for (size_t i = 0; i + 4 <= v.size(); i += 4) {
            Line l{};
            for (int32_t k = 0; k < 3; ++k) {
                l.from[k] = 0.5f * (v[i].position[k] + v[i + 1].position[k]);
                l.to[k] = 0.5f * (v[i + 2].position[k] + v[i + 3].position[k]);
            }
            out.push_back(l);
        }
        return out;
    }
    FlattenServices flatten_;
    CharacterInstance* instances_ = nullptr;
    int32_t count_ = 0;
    RYMTL* rope_ = nullptr;
};

TEST_F(ZipLines, EachZipSlidersLineRunsFromItsFirstHandOrAboveItsCentreToItsTarget)
{
    gFlattenServices.zipDown = 52; // the action table's ZipDown row

    CharacterParams params;
    params.handLocators[0] = 7;
    params.handLocators[1] = 9;
    params.thirdHandLocator = 4;
    params.zipHeight = 0.75f;
    CharListEntry entry;
    entry.params = &params;
    auto characters = std::make_unique<CharacterInstance[]>(2);
    CharacterInstance& rider = characters[0];
    rider.entry = &entry;
    rider.centre[0] = 1.0f;
    rider.centre[1] = 2.0f;
    Character_SetAction(&rider.typeBlock.action, gFlattenServices.zipDown);
    // For this action velocityX holds the target's x coordinate, not a speed.
    rider.typeBlock.action.velocityX = 5.0f; // the target point
    rider.typeBlock.action.targetY = -1.0f;
    rider.typeBlock.action.timer = 0.5f;
    // Element 12 is the x of a locator's position. Setting it to the locator's own number makes
    // the start of the drawn line tell which locator was chosen.
    for (int32_t l : {4, 7, 9})
        rider.typeBlock.locators[l][12] = static_cast<float>(l);
    Character_SetAction(&characters[1].typeBlock.action, -1); // not zip-sliding: no line
    gCharacterInstances = characters.get();
    gCharacterCount = 2;

    // The model's locators are 0..locators-1.
    const struct {
        // The count decides which hands exist. Ten locators include 9; eight stop at 7, leaving
        // the first hand; five stop at 4, leaving the third. With none, the start is the centre
        // (1, 2) raised by 0.75, giving y 2.75.
        int32_t locators;
        bool placed;
        float startX, startY;
    } cases[] = {
        {10, true, 9.0f, 0.0f},   // the second hand first
        {8, true, 7.0f, 0.0f},    // then the first
        {5, true, 4.0f, 0.0f},    // then the third
        {0, true, 1.0f, 2.75f},   // no hand: above the centre by the zip height
        {10, false, 1.0f, 2.75f}, // hands not placed yet
    };
    for (const auto& k : cases) {
        game::test::LocatorModel model(k.locators);
        rider.record = &model.record;
        rider.typeBlock.flags3804 = k.placed ? kCharLocatorsCached : 0;
        // Emptying the vertex buffer keeps the previous case's quad out of this case's count.
        ryDynamicVertexBuffer.used = 0;
        ZipLines_Draw();
        const std::vector<Line> lines = Drawn();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0].from[0], k.startX, 1e-5f);
        EXPECT_NEAR(lines[0].from[1], k.startY, 1e-5f);
        EXPECT_NEAR(lines[0].to[0], 5.0f, 1e-5f);
        EXPECT_NEAR(lines[0].to[1], -1.0f, 1e-5f);
        // The model ends with this pass of the loop, so the rider must not keep a pointer to its
        // record.
        rider.record = nullptr;
    }
    // Without a ZipDown action nothing is drawn.
    gFlattenServices.zipDown = -1;
    // The second character's action id is also -1, so this checks that an unset ZipDown id does
    // not match characters without an action.
    ryDynamicVertexBuffer.used = 0;
    ZipLines_Draw();
    EXPECT_TRUE(Drawn().empty());
}

// The start-up's footprint is the four floats of the type's game data; a type
// whose four are 0 has none.
TEST_F(FlattenTest, TheFootprintComesFromTheTypesGameData)
{
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    victim->entry = &entry;
    float local[4][3], world[4][3];
    EXPECT_EQ(CharType_GetFootprint(victim.get(), local, world), nullptr);
    params.footRect[0] = 0.5f;
    params.footRect[1] = 1.0f;
    params.footRect[2] = 0.25f;
    params.footRect[3] = -1.0f;
    // This compares addresses: the result must be the type's own four floats, not a copy.
    ASSERT_EQ(CharType_GetFootprint(victim.get(), local, world), params.footRect);
    // The values (a, b, c, d) give corners (-a, b), (a, b), (c, d) and (-c, d) in x and z. Here
    // that is a shape 1.0 wide at z = 1 and 0.5 wide at z = -1.
    const float corners[4][3] = {{-0.5f, 0, 1.0f}, {0.5f, 0, 1.0f}, {0.25f, 0, -1.0f}, {-0.25f, 0, -1.0f}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(local[i][j], corners[i][j]) << i << "," << j;
    victim->entry = nullptr;
    EXPECT_EQ(CharType_GetFootprint(victim.get(), local, world), nullptr) << "no type, no footprint";
}

} // namespace
