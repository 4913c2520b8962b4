// Minecarts over a small character array and rail segments of a scene in
// memory: the table a level's record asks for, seating, the lean and its
// clunk, the sparks by lean, and the frame a lagging cart rides at.
#include "game/actions/Minecarts.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "game/hud/GameTimers.h"
#include "game/basics/GameMaths.h"
#include "game/actions/RailSystem.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/levels/EffectSlotScope_test.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Three rail segments: specials of one scene, each linked to its own locator
// animation (at frame 5 of 30). The engine samples a segment's compressed
// curves through its sampler hook; the one here poses every segment at
// (1, 2, 3) and notes which segment's animation was read at which frame.
struct Rail {
    static constexpr int32_t kSegments = 3;
    Rail()
    {
        for (int32_t k = 0; k < kSegments; ++k) {
            locators[k].frameCount = 30;
            locators[k].time = 5.0f;
            locators[k].playerIndex = uint16_t(k);
            locators[k].specialIndex = uint16_t(k);
            specials[k].linkPtr = &locators[k];
            views[k] = reinterpret_cast<RySceneAnimView*>(&viewMarks[k]);
        }
        display.specialCount = kSegments + 1; // the last special has no animation
        display.specials = specials;
        scene.displayRecord = &display;
        scene.curveSetViews = views;
        scene.curveSetCount = kSegments;
    }
    RyHSpecial Segment(int32_t k) { return RyHSpecial{&scene, &specials[k]}; }

    int32_t evaluated = -1; // the segment whose animation was sampled last
    float evaluatedFrame = 0.0f;
    int32_t rumbles = 0;
    RyGScene scene;
    RySceneDisplay display{};
    RySpecial specials[kSegments + 1]{};
    RyAnimLocator locators[kSegments]{};
    uint64_t viewMarks[kSegments] = {};
    RySceneAnimView* views[kSegments] = {};
};
Rail* gRail = nullptr;

void SampleRail(RySceneAnimView* view, int32_t, float frame, float* m, float* opacity)
{
    for (int32_t k = 0; k < Rail::kSegments; ++k)
        if (gRail->views[k] == view)
            gRail->evaluated = k;
    gRail->evaluatedFrame = frame;
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    m[12] = 1.0f;
    m[13] = 2.0f;
    m[14] = 3.0f;
    *opacity = 1.0f;
}

class Minecarts : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices = gMinecartServices;
        savedSamplers = rySceneUpdateSamplers;
        rySceneUpdateSamplers.jointMatrixAt = SampleRail;
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        savedWorld = gCurrentWorld;
        savedFrame = Game_FrameTime;
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            savedSlots[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        gRail = &rail;
        characters = std::make_unique<CharacterInstance[]>(4);
        gCharacterInstances = characters.get();
        gCharacterCount = 4;
        Game_FrameTime = 1.0f / 30.0f;
        arena.assign(1 << 16, 0);
        world.level = &level;
        world.bufferCursor = arena.data();
        world.bufferEnd = arena.data() + arena.size();
        gCurrentWorld = &world;
        Hear();
        auto& s = gMinecartServices;
        s = MinecartServices{};
        s.rumble = [](CharacterInstance*, float) { ++gRail->rumbles; };
    }
    void TearDown() override
    {
        gMinecartServices = savedServices;
        rySceneUpdateSamplers = savedSamplers;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        gCurrentWorld = savedWorld;
        Game_FrameTime = savedFrame;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots[i];
        gRail = nullptr;
        sound.reset();
    }
    // A seated player rider with its stick at (x, y) bytes.
    CharacterInstance* Rider(uint8_t stickX, uint8_t stickY = 128)
    {
        CharacterInstance* c = &characters[1];
        c->stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        // A rail type: what "move_on_rails" in the type's text sets.
        railParams.flagWords[kFlagWordC] |= 1u << 29;
        railType.params = &railParams;
        c->entry = &railType;
        pad.enginePad = &sticks;
        sticks.stickX = stickX;
        sticks.stickY = stickY;
        c->typeBlock.control = &pad;
        return c;
    }
    MinecartRecord& SeatedRecord(CharacterInstance* c)
    {
        level.cartCount = 2;
        MinecartTable* table = Minecart_CreateTable(&world, 9);
        EXPECT_NE(table, nullptr);
        const int32_t index = Minecart_Seat(table, c, 5);
        EXPECT_EQ(index, 0);
        return table->records[index];
    }

    Rail rail;
    LevelRecord level;
    WorldInfo world;
    std::vector<uint8_t> arena;
    std::unique_ptr<CharacterInstance[]> characters;
    GamePadState pad;
    EnginePadSticks sticks;
    CharacterParams railParams;
    CharListEntry railType;
    // The carts' samples on the real sound system, fresh from each Hear.
    std::unique_ptr<ry::test::SoundScope> sound;
    void Hear()
    {
        sound.reset();
        sound = std::make_unique<ry::test::SoundScope>(kCartSamples);
        ASSERT_TRUE(sound->ok());
    }
    static inline const std::vector<std::string> kCartSamples{"minecart_rail_clunk", "sparks", "minecart_wheels_squeal"};
    // The names of the samples playing, in the order they started.
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> out;
        for (const SfxVoiceSlot& slot : sound->sound()->voices)
            if (slot.object)
                for (const std::string& name : kCartSamples)
                    if (sound->Index(name.c_str()) == slot.object->sampleAsked)
                        out.push_back(name);
        return out;
    }
    MinecartServices savedServices;
    RySceneUpdateSamplers savedSamplers{};
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    WorldInfo* savedWorld = nullptr;
    float savedFrame = 0.0f;
    CharacterInstance* savedSlots[kMaxPlayers] = {};
};

TEST_F(Minecarts, ALevelWithoutCartsHasNoTableAndMovesNobody)
{
    world.cartTable = reinterpret_cast<MinecartTable*>(&level); // stale from an earlier level
    EXPECT_EQ(Minecart_CreateTable(&world, 9), nullptr);
    EXPECT_EQ(world.cartTable, nullptr);
    EXPECT_EQ(Minecart_Move(Rider(128)), 0);
    EXPECT_EQ(Minecart_Seat(nullptr, Rider(128), -1), -1);
}

TEST_F(Minecarts, SeatingTakesTheFirstFreeRecordAndQueriesStayInside)
{
    level.cartCount = 2;
    MinecartTable* table = Minecart_CreateTable(&world, 9);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(world.cartTable, table);
    EXPECT_EQ(table->records[1].character, -1);
    CharacterInstance* a = &characters[0];
    CharacterInstance* b = &characters[2];
    a->typeId = 3;
    EXPECT_EQ(Minecart_Seat(table, a, 7), 0);
    EXPECT_EQ(Minecart_Seat(table, b, -1), 1);
    EXPECT_EQ(Minecart_Seat(table, &characters[3], -1), -1);
    EXPECT_EQ(table->usedCount, 2);
    EXPECT_EQ(Minecart_FindByCharacter(table, b), 1);
    EXPECT_EQ(Minecart_GetType(table, 0, 1), 7);
    EXPECT_EQ(Minecart_GetType(table, 0, 0), 3);
    EXPECT_EQ(Minecart_GetType(table, 1, 1), -1);
    EXPECT_EQ(Minecart_GetType(table, 2, 0), -1);
    EXPECT_EQ(Minecart_GetPoseBuffer(table, 2, 0), nullptr);
    EXPECT_EQ(Minecart_GetAnimController(table, 1, 1), &table->records[1].cartAnim);
    // An index equal to the count names no record.
    Minecart_SetLaunchMode(table, 2, 1);
    Minecart_SetLaunchMode(table, 1, 1);
    EXPECT_TRUE(table->records[1].flags & kMinecartLaunch);
    // The reset keeps the seat assignments and clears the motion.
    table->records[0].lag = 5.0f;
    Minecart_Reset(table);
    EXPECT_EQ(table->records[0].lag, 0.0f);
    EXPECT_EQ(Minecart_FindByCharacter(table, a), 0);
    EXPECT_FALSE(table->records[1].flags & kMinecartLaunch);
    // A rider that is gone frees its record.
    b->stateFlags = 0;
    Minecart_UpdateAnims(table);
    EXPECT_EQ(Minecart_FindByCharacter(table, b), -1);
}

TEST_F(Minecarts, ALeanComingBackUprightClunksOnceAndSnapsToZero)
{
    CharacterInstance* c = Rider(128);
    MinecartRecord& r = SeatedRecord(c);
    r.lean = 0.0004f;
    EXPECT_EQ(Minecart_Move(c), 1);
    EXPECT_EQ(r.lean, 0.0f);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"minecart_rail_clunk"});
    Minecart_Move(c);
    EXPECT_EQ(Sounds().size(), 1u) << "played once";
    // Without a valid segment the cart only takes the movement over.
    EXPECT_EQ(c->movementMode, 5);
    EXPECT_EQ(rail.evaluated, -1);
}

// The rider's model has the locators 0..count-1; locator k stands at x = k.
// The sparks are the "RailSpark" slot's particles: each spark of a frame
// adds a burst to the type's emitter, the last one where it started.
TEST_F(Minecarts, HardLeansSparkAtTheLocatorsOfTheirSide)
{
    struct Case {
        uint8_t stickX;
        float lean;
        int32_t locators;
        std::vector<float> lastSparkX; // none: no sparks
    };
    const Case cases[] = {
        {255, 0.9f, 6, {5.0f}}, // the right side's 4 and 5
        {255, 0.9f, 5, {4.0f}}, // a model without locator 5: 4 alone
        {0, -0.9f, 6, {3.0f}},  // the left side's 2 and 3
        {128, 0.2f, 6, {}},
    };
    for (const Case& k : cases) {
        game::test::LocatorModel model(k.locators);
        game::test::EffectSlotScope sparks(EffectSlot_FindByKey("RailSpark"));
        ASSERT_TRUE(sparks.ok());
        CharacterInstance* c = Rider(k.stickX);
        c->record = &model.record;
        c->typeBlock.flags3804 |= kCharLocatorsCached;
        for (int32_t l = 0; l < 6; ++l)
            c->typeBlock.locators[l][12] = float(l);
        level.cartCount = 1;
        MinecartTable* table = Minecart_CreateTable(&world, 9);
        ASSERT_EQ(Minecart_Seat(table, c, -1), 0);
        MinecartRecord& r = table->records[0];
        r.segment = rail.Segment(0);
        r.lean = r.leanTarget = k.lean;
        Hear();
        rail.rumbles = 0;
        EXPECT_EQ(Minecart_Move(c), 1);
        c->record = nullptr;
        std::vector<float> lastSparkX;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i);
                e && e->inUse && e->type == gEffectSlots[EffectSlot_FindByKey("RailSpark")].index)
                lastSparkX.push_back(e->spawnOrigin[0]);
        EXPECT_EQ(lastSparkX, k.lastSparkX) << int(k.stickX) << " with " << k.locators << " locators";
        EXPECT_EQ(rail.rumbles, k.lastSparkX.empty() ? 0 : 1);
        const std::vector<std::string> sounds = k.lastSparkX.empty()
                                                    ? std::vector<std::string>{}
                                                    : std::vector<std::string>{"sparks", "minecart_wheels_squeal"};
        EXPECT_EQ(Sounds(), sounds);
    }
}

TEST_F(Minecarts, ALaggingCartRidesTheEndOfThePreviousSegment)
{
    CharacterInstance* c = Rider(128);
    MinecartRecord& r = SeatedRecord(c);
    r.segment = rail.Segment(1);
    r.flags |= kMinecartLaunch; // the lag stays as set
    r.lag = 3.0f;
    Minecart_Move(c);
    EXPECT_EQ(rail.evaluated, 1);
    EXPECT_EQ(rail.evaluatedFrame, 5.0f - 3.0f) << "the segment's own frame, less the lag";
    r.lag = 8.0f;
    Minecart_Move(c);
    // Frame 5 - 8 = -3 is before the start: without a previous segment it holds at 1.
    EXPECT_EQ(rail.evaluated, 1);
    EXPECT_EQ(rail.evaluatedFrame, 1.0f);
    EXPECT_EQ(c->position[1], 2.0f);
    r.previousSegment = rail.Segment(2);
    Minecart_Move(c);
    EXPECT_EQ(rail.evaluated, 2);
    EXPECT_EQ(rail.evaluatedFrame, 30.0f + (-3.0f - 2.0f));
    // Falling far behind in launch mode leaves the rail.
    EXPECT_FALSE(r.flags & kMinecartAirborne);
    r.lag = 10.5f;
    Minecart_Move(c);
    EXPECT_TRUE(r.flags & kMinecartAirborne);
}

TEST_F(Minecarts, AScriptPutsAPlayerOnARailSegmentTakesItOffAndSwitchesTheJump)
{
    CharacterInstance* c = Rider(128);
    MinecartRecord& r = SeatedRecord(c);
    const RyHSpecial segment = rail.Segment(1);
    RailSystem_Attach(&world, 0, &segment);
    EXPECT_EQ(r.segment.special, nullptr) << "player 0 has no character: nothing";
    PlayerSlots[1] = c;
    RailSystem_Attach(&world, 1, &segment);
    EXPECT_EQ(r.segment.special, segment.special);
    RailSystem_SetJump(&world, 1, 1);
    EXPECT_TRUE(r.flags & kMinecartLaunch);
    RailSystem_SetJump(&world, 1, 0);
    EXPECT_FALSE(r.flags & kMinecartLaunch);
    // Off the rail: the rider keeps its cart, no segment places it.
    RailSystem_Attach(&world, 1, nullptr);
    EXPECT_EQ(r.previousSegment.special, segment.special);
    EXPECT_FALSE(RySpecialIsValid(&r.segment));
    rail.evaluated = -1;
    EXPECT_EQ(Minecart_Move(c), 1);
    EXPECT_EQ(rail.evaluated, -1);
    EXPECT_EQ(Minecart_FindByCharacter(world.cartTable, c), 0);
    // Players outside the slots and levels without carts are ignored.
    RailSystem_SetJump(&world, kMaxPlayers, 1);
    RailSystem_Attach(static_cast<WorldInfo*>(nullptr), 1, &segment);
    EXPECT_FALSE(r.flags & kMinecartLaunch);
}

// The game's own neighbours: only a "move_on_rails" type rides, and a segment
// without a linked animation places nothing.
TEST_F(Minecarts, TheGamesOwnNeighboursRideOnlyRailTypes)
{
    gMinecartServices = MinecartServices{};
    MinecartServices_Install();
    CharacterInstance* c = Rider(128);
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    c->entry = &entry;
    MinecartRecord& r = SeatedRecord(c);
    EXPECT_EQ(Minecart_Move(c), 0) << "not a rail type";
    params.flagWords[kFlagWordC] |= 1u << 29; // what "move_on_rails" in the type's text sets
    c->movementMode = 0;
    EXPECT_EQ(Minecart_Move(c), 1);
    EXPECT_EQ(c->movementMode, 5);

    r.segment = RyHSpecial{&rail.scene, &rail.specials[Rail::kSegments]};
    c->position[0] = 7.0f;
    EXPECT_EQ(Minecart_Move(c), 1);
    EXPECT_EQ(rail.evaluated, -1) << "no animation was read";
    EXPECT_FLOAT_EQ(c->position[0], 0.0f) << "the unrotated start of the segment";
    c->entry = nullptr;
}

// Seating makes engine animation states of the rider's and the cart's loaded
// definitions; they advance only while the play clock runs, and leave their
// definitions when the rider is gone, when a reset clears the record and
// when the level releases the table.
TEST_F(Minecarts, TheSeatsAnimationStatesComeFromTheTypesDefinitionsAndAreReleased)
{
    MinecartServices_Install();
    CharTable* kept = gCharTable;
    gCharTable = nullptr;
    ASSERT_NE(CharTable_Create(10, 878, nullptr, nullptr), nullptr);
    CharDefinition riderDef, cartDef;
    ResContext context{};
    CharRecord riderRecord, cartRecord;
    riderRecord.id = 2;
    riderRecord.definition = &riderDef;
    riderRecord.context = &context;
    cartRecord.id = 5;
    cartRecord.definition = &cartDef;
    cartRecord.context = &context;
    CharTable_AddRecord(nullptr, &riderRecord);
    CharTable_AddRecord(nullptr, &cartRecord);
    CharTable_BindContext(nullptr, &context);
    const GameTimer savedPlay = gGameTimers.play;
    GameTimer_Set(&gGameTimers.play, 0.0f);

    CharacterInstance* c = Rider(128);
    c->typeId = 2;
    MinecartRecord& r = SeatedRecord(c);
    MinecartTable* table = world.cartTable;
    ASSERT_NE(r.riderAnim.instance, nullptr);
    ASSERT_NE(r.cartAnim.instance, nullptr);
    EXPECT_EQ(r.riderAnim.instance->charDef, &riderDef);
    EXPECT_EQ(r.cartAnim.instance->charDef, &cartDef);
    EXPECT_EQ(Minecart_GetAnimController(table, 0, 1), &r.cartAnim);

    r.riderAnim.frame = 3.0f;
    r.riderAnim.previousFrame = 0.0f;
    Minecart_UpdateAnims(table);
    EXPECT_EQ(r.riderAnim.previousFrame, 0.0f) << "the play clock has not started";
    GameTimer_Set(&gGameTimers.play, 1.0f);
    Minecart_UpdateAnims(table);
    EXPECT_EQ(r.riderAnim.previousFrame, 3.0f) << "advanced from its frame";

    Minecart_Reset(table);
    EXPECT_EQ(r.riderAnim.instance, nullptr);
    EXPECT_EQ(riderDef.instanceCount, 0);
    EXPECT_NE(r.flags & kMinecartUsed, 0u) << "the seat stays";

    // Seated again, the rider leaves play: the record and its states go.
    r.flags = 0;
    ASSERT_EQ(Minecart_Seat(table, c, 5), 0);
    EXPECT_EQ(cartDef.instanceCount, 1);
    c->stateFlags = 0;
    Minecart_UpdateAnims(table);
    EXPECT_EQ(r.flags & kMinecartUsed, 0u);
    EXPECT_EQ(cartDef.instanceCount, 0);

    c->stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    ASSERT_EQ(Minecart_Seat(table, c, 5), 0);
    Minecart_ReleaseTable(table);
    EXPECT_EQ(riderDef.instanceCount, 0);
    EXPECT_EQ(cartDef.instanceCount, 0);

    gGameTimers.play = savedPlay;
    CharTable_RemoveRecord(nullptr, &riderRecord);
    CharTable_RemoveRecord(nullptr, &cartRecord);
    CharTable_Destroy();
    gCharTable = kept;
}

} // namespace
