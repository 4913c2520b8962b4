#include "game/hud/BoltCharges.h"

#include "game/actions/Bolts.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"

#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/app/KuboGameFramework.h"
#include "game/sound/GameSoundTestSupport_test.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// What the service callbacks serve and count. Candidates are handed out as pointers into these
// vectors, so a target held by a record is valid only until its vector grows or is cleared.
struct World {
    std::vector<BoltCandidate> gizmos, characters, models;
    BoltTypeInfo type;
    std::vector<BoltCharacter*> players;
    int bursts = 0, pickups = 0, ended = 0, hits = 0;
    // Bolt owners and the charge carriers they are.
    std::vector<std::pair<const CharacterInstance*, BoltCharacter*>> casters;
    std::vector<float> markers;
};
// Valid only between SetUp and TearDown; the callbacks dereference it without a check.
World* world;

// On the real sound system: the firing sound 220 plays the resident sample "far".
struct BoltChargesTest : GameSoundTest {
    World w;
    std::vector<BoltRecord> pool = std::vector<BoltRecord>(kBoltPoolRecords);
    // The member initialisers of the saved values run when the fixture is constructed, before
    // SetUp overwrites the globals.
    BoltRecord* savedPool = gBoltPool;
    BoltServices saved = gBoltServices;
    GameCamera camera{};
    GameCamera* savedCamera = gGameCamDefault;
    float savedFrame = Game_FrameTime;
    BoltCharacterDef def;

    void SetUp() override
    {
        GameSoundTest::SetUp();
        MapSound(220, "far");
        world = &w;
        gGameCamDefault = &camera;
        gBoltPool = pool.data();
        // Timers advance by this step, so the tests turn frames into seconds at 60 to the second.
        Game_FrameTime = 1.0f / 60.0f;
        w.type.range = 10.0f;
        // Starts from the defaults, so services not assigned below, such as launch, trail and
        // rumble, stay null for the code under test.
        BoltServices s;
        s.candidates = [](uint32_t kind, const BoltCandidate** out) {
            // Any kind other than gizmo or character falls through to the models.
            std::vector<BoltCandidate>& v = kind == kBoltTargetGizmo      ? world->gizmos
                                            : kind == kBoltTargetCharacter ? world->characters
                                                                           : world->models;
            *out = v.data();
            return static_cast<int32_t>(v.size());
        };
        // Every non-negative type shares one record, so a test changes it through `w.type`; -1
        // means no type and gives null.
        s.boltType = [](int32_t type) -> const BoltTypeInfo* { return type >= 0 ? &world->type : nullptr; };
        s.burst = [](int32_t, const float*) { ++world->bursts; };
        s.spawnPickup = [](const float*) { ++world->pickups; };
        s.casterOf = [](const CharacterInstance* owner) -> BoltCharacter* {
            for (const auto& [o, c] : world->casters)
                if (o == owner)
                    return c;
            return nullptr;
        };
        s.hitTarget = [](uint32_t, void*, const float*, uint8_t) { ++world->hits; };
        s.players = [](BoltCharacter* const** out) {
            *out = world->players.data();
            return static_cast<int32_t>(world->players.size());
        };
        s.addMarker = [](const float*, float size) { world->markers.push_back(size); };
        gBoltServices = s;
        // The definition's default of -1 would make the type lookup return null.
        def.boltType = 0;
    }
    void TearDown() override
    {
        gBoltServices = saved;
        gGameCamDefault = savedCamera;
        gBoltPool = savedPool;
        Game_FrameTime = savedFrame;
        // These two have no saved copy and are reset to zero, so a test that enters the low-target
        // mode does not pass it on.
        gBoltLowTargetMode = 0;
        gBoltLowTargetFrames = 0;
        world = nullptr;
        GameSoundTest::TearDown();
    }
    // A live bolt owned by the carrier's character.
    Bolt LiveBolt(BoltCharacter* caster)
    {
        // Each owner has its own heap allocation, so the pointers kept in the bolt and in
        // `casters` stay valid when `owners` grows. They last until the fixture is destroyed.
        owners.push_back(std::make_unique<CharacterInstance>());
        w.casters.push_back({owners.back().get(), caster});
        Bolt b{};
        b.owner = owners.back().get();
        b.state = kBoltLive;
        return b;
    }
    std::vector<std::unique_ptr<CharacterInstance>> owners;

    // Places the candidate on the z axis, straight ahead of a default character, which stands at
    // the origin and faces +z.
    BoltCandidate Candidate(float z, uint32_t flags = kCandidateTargetable)
    {
        BoltCandidate c;
        c.position[2] = z;
        c.flags = flags;
        c.radius = 0.5f;
        return c;
    }
};

TEST_F(BoltChargesTest, PoolHandsOutSixteenRecordsAndFreesOnlyItsOwn)
{
    std::vector<BoltRecord*> taken;
    for (int i = 0; i < kBoltPoolRecords; ++i) {
        BoltRecord* r = BoltPool_Alloc();
        ASSERT_NE(r, nullptr);
        taken.push_back(r);
    }
    EXPECT_EQ(BoltPool_Alloc(), nullptr);
    BoltRecord outside;
    // Marked as in use, so it is its address outside the pool, not its flags, that makes the free
    // refuse it.
    outside.flags = kBoltInUse;
    outside.count = 3;
    BoltRecord* holder = &outside;
    BoltPool_Free(&holder);
    EXPECT_EQ(holder, &outside);
    EXPECT_EQ(outside.count, 3);
    // A non-zero count shows that freeing clears the contents as well as the flags.
    taken[4]->count = 2;
    holder = taken[4];
    BoltPool_Free(&holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(taken[4]->flags, 0);
    EXPECT_EQ(taken[4]->count, 0);
    // A free record: nothing changes, the holder keeps it.
    holder = taken[4];
    BoltPool_Free(&holder);
    EXPECT_EQ(holder, taken[4]);
    // The other fifteen are still taken, so this is the one record the pool can give.
    EXPECT_EQ(BoltPool_Alloc(), taken[4]);

    std::vector<uint8_t> block(sizeof(BoltRecord) * kBoltPoolRecords + 32);
    uint8_t* cursor = block.data();
    ASSERT_NE(BoltPool_Create(&cursor, block.data() + block.size()), nullptr);
    // The fixture's pool is full again by now, so getting a record shows that creation switched
    // the allocator to the new block. TearDown points the pool back after `block` is gone.
    EXPECT_NE(BoltPool_Alloc(), nullptr);
    cursor = block.data();
    // 64 bytes cannot hold even one record, whose positions take 60 bytes and whose angles take 40
    // more.
    EXPECT_EQ(BoltPool_Create(&cursor, block.data() + 64), nullptr);
}

TEST_F(BoltChargesTest, ScoresOfAGizmoAndACharacterStraightAhead)
{
    const float from[3] = {}, facing[3] = {0, 0, 1}, at[3] = {0, 0, 2}, behind[3] = {0, 0, -2};
    // The score straight ahead is the squared distance: 2 x 2 = 4.
    EXPECT_FLOAT_EQ(Bolt_Score(kBoltTargetGizmo, from, facing, at), 4.0f);
    // Characters get 7 off, but 4 - 7 = -3 is raised to 0, because a negative score means behind
    // the caster.
    EXPECT_FLOAT_EQ(Bolt_Score(kBoltTargetCharacter, from, facing, at), 0.0f);
    EXPECT_LT(Bolt_Score(kBoltTargetGizmo, from, facing, behind), 0.0f);

    BoltCharacter caster;
    // Any value but 255 puts the caster in a player slot.
    caster.playerByte = 0;
    // The excluded gizmo would score 2 x 2 = 4 and win if its flag were ignored.
    w.gizmos = {Candidate(3.0f), Candidate(2.0f, kCandidateTargetable | kCandidateExcluded)};
    w.characters = {Candidate(5.0f, kCandidateTargetable | kCandidatePlayer), Candidate(4.0f)};
    uint32_t kind = 0;
    void* t = Bolt_FindTarget(caster.position, 100.0f, &kind, kBoltTargetGizmo, kBoltTargetCharacter, &caster);
    // The character at 4 scores 16 - 7 = 9, the gizmo at 3 scores 9 too but came first.
    EXPECT_EQ(t, &w.gizmos[0]);
    EXPECT_EQ(kind, kBoltTargetGizmo);
    w.gizmos.clear();
    t = Bolt_FindTarget(caster.position, 100.0f, &kind, kBoltTargetGizmo, kBoltTargetCharacter, &caster);
    EXPECT_EQ(t, &w.characters[1]) << "a player is not a player's target";
    EXPECT_EQ(kind, kBoltTargetCharacter);
    // The remaining character's 9 is over the limit of 5.
    EXPECT_EQ(Bolt_FindTarget(caster.position, 5.0f, &kind, 5, 2, &caster), nullptr) << "above the maximum";
    // In the low-target mode no character is searched.
    gBoltLowTargetMode = 1;
    // One frame is left, so the single tick below ends the mode.
    gBoltLowTargetFrames = 1;
    // The gizmo list is empty and the character at 4 was found before with this same limit, so
    // null means that characters were skipped.
    EXPECT_EQ(Bolt_FindTarget(caster.position, 100.0f, &kind, 5, 2, &caster), nullptr);
    BoltTargetMode_Tick();
    EXPECT_EQ(gBoltLowTargetMode, 0);
}

TEST_F(BoltChargesTest, SwitchingTargetsRunsTheLockDownFirst)
{
    BoltCharacter c;
    c.def = &def;
    c.record = BoltPool_Alloc();
    c.record->count = 1;
    w.gizmos = {Candidate(3.0f)};
    c.playerByte = 0;
    // 30 frames are 0.5 s, twice the lock time, so the timer must have stopped at its limit of
    // 0.25.
    for (int i = 0; i < 30; ++i)
        BoltCharges_UpdateLock(&c);
    EXPECT_EQ(c.record->target, &w.gizmos[0]);
    EXPECT_FLOAT_EQ(c.lockTimer, kBoltLockTime);
    // A nearer candidate appears: the lock falls at twice the frame time before the target moves.
    w.gizmos.push_back(Candidate(1.0f));
    // Growing the vector may move its elements, so the record is pointed at the gizmo's new
    // address. Without this the old pointer could dangle and the loop below would end at once.
    c.record->target = &w.gizmos[0];
    int frames = 0;
    // The cap of 100 frames keeps a lock that never lets go from hanging the test.
    while (c.record->target == &w.gizmos[0] && frames < 100) {
        BoltCharges_UpdateLock(&c);
        ++frames;
    }
    EXPECT_EQ(c.record->target, &w.gizmos[1]);
    // 0.25 s falling at double speed takes 0.125 s, which is 7.5 frames; the switch can only land
    // on a whole frame, hence the tolerance of one.
    EXPECT_NEAR(frames * Game_FrameTime, 0.125f, Game_FrameTime + 1e-4f);
    // The new target starts its lock from zero and inherits nothing from the old one.
    EXPECT_FLOAT_EQ(c.lockTimer, 0.0f);
}

TEST_F(BoltChargesTest, HandOverToANearbyPlayer)
{
    BoltCharacter giver, player, full;
    giver.def = player.def = full.def = &def;
    giver.record = BoltPool_Alloc();
    giver.record->flags |= kBoltMayHandOver;
    giver.record->count = 2;
    // Well past the pop-in time of 0.4.
    giver.record->popIn = 1.0f;
    player.record = BoltPool_Alloc();
    full.record = BoltPool_Alloc();
    full.record->count = 5;
    player.kindFlags = full.kindFlags = 0x202;
    player.playerByte = 0;
    full.playerByte = 1;
    // The full player comes first in the list and stands at the same spot, so refusing it must not
    // end the search before the second player is tried.
    w.players = {&full, &player};
    // Both players stand at the chain's end.
    BoltCharges_Follow(&giver);
    // Index 1 is the last of two charges. This points into the record itself, so the loop copies
    // the values out before the next Follow can move them.
    const float* last = giver.record->positions[1];
    for (BoltCharacter* p : {&full, &player})
        for (int k = 0; k < 3; ++k)
            p->centre[k] = last[k];
    BoltCharges_Follow(&giver);
    EXPECT_EQ(full.record->count, 5) << "a chain of five takes no more";
    EXPECT_EQ(player.record->count, 1);
    EXPECT_EQ(player.record->fresh, 1);
    // The pop-in starts over on the receiver; the giver's 1.0 is not carried across.
    EXPECT_FLOAT_EQ(player.record->popIn, 0.0f);
    EXPECT_FLOAT_EQ(player.record->handOverCooldown, kBoltHandOverCooldown);
    EXPECT_EQ(giver.record->count, 1);
    // The cooldown keeps the receiver from taking another at once.
    for (int k = 0; k < 3; ++k)
        player.centre[k] = giver.record->positions[0][k];
    // The receiver stands right on the giver's remaining charge, so distance cannot be what stops
    // the transfer; one frame takes only 1/60 s off the 2 s cooldown.
    BoltCharges_Follow(&giver);
    EXPECT_EQ(player.record->count, 1);
}

TEST_F(BoltChargesTest, CapacitySpillAndFiring)
{
    BoltCharacter c;
    def.capacity = 2;
    c.def = &def;
    c.record = BoltPool_Alloc();
    c.record->count = 4;
    c.record->popIn = 1.0f;
    BoltCharges_Update(&c, 0, 0.5f);
    EXPECT_EQ(c.record->count, 2);
    // The charges over capacity burst one by one: 4 - 2 = 2.
    EXPECT_EQ(w.bursts, 2);
    def.capacity = 9;
    // A capacity above the five slots of the record's arrays is cut to five.
    EXPECT_EQ(Bolt_Capacity(&c), kBoltChargeSlots);

    // A negative count spills nothing.
    BoltCharges_Spill(c.record, -1);
    EXPECT_EQ(c.record->count, 2);
    BoltCharges_Spill(c.record, 5);
    EXPECT_EQ(c.record->count, 0);
    // The request for 5 was limited to the 2 charges held, and each became one pickup.
    EXPECT_EQ(w.pickups, 2);

    // A fire request with charges plays the sound and starts the cooldown.
    c.record->count = 1;
    BoltCharges_Update(&c, 1, 0.5f);
    EXPECT_EQ(Voices("far"), 1);
    EXPECT_FLOAT_EQ(c.fireCooldown, 0.5f);
    EXPECT_EQ(c.firingFlags & 3u, 3u);
    // Only one frame of the 0.5 s cooldown has passed, so this request is refused.
    BoltCharges_Update(&c, 1, 0.5f);
    EXPECT_EQ(Voices("far"), 1) << "not again while cooling down";
    // No launch service is set, so what shows here is the charge being spent and the record being
    // locked, not a bolt appearing.
    BoltCharges_Fire(&c);
    EXPECT_EQ(c.record->count, 0);
    EXPECT_NE(c.record->flags & kBoltLocked, 0);
    EXPECT_FLOAT_EQ(Bolt_Reach(&c), 8.0f);
}

TEST_F(BoltChargesTest, HomingBoltsEndAfterTenSecondsAndHitTheirTarget)
{
    BoltCharacter c;
    c.def = &def;
    c.record = BoltPool_Alloc();
    // The bolt's own type counts the ends it is told of.
    BoltType type;
    // The callback sits on the bolt's own type object, which is separate from the `BoltTypeInfo`
    // that the service returns.
    type.callbacks.end = [](Bolt*) { ++world->ended; };
    Bolt bolt = LiveBolt(&c);
    bolt.type = &type;
    bolt.typeId = 0;
    bolt.speed = 10.0f;
    bolt.velocity[2] = 10.0f;
    // Set beyond the 10 s lifetime limit, so it is the limit and not the bolt's own end time that
    // ends it.
    bolt.endTime = 20.0f;
    bolt.age = 9.9f;
    HomingBolt_Update(&bolt);
    EXPECT_EQ(w.ended, 0);
    bolt.age = 10.01f;
    HomingBolt_Update(&bolt);
    EXPECT_EQ(w.ended, 1);
    EXPECT_EQ(bolt.state & kBoltLive, 0u) << "ended by age";
    HomingBolt_Update(&bolt);
    EXPECT_EQ(w.ended, 1) << "an ended bolt is left alone";

    // A gizmo straight ahead: the bolt steers at it and hits within its radius.
    w.gizmos = {Candidate(5.0f)};
    c.playerByte = 0;
    // This bolt has a new owner but the same carrier, so it works on the same charge record as the
    // first.
    Bolt b2 = LiveBolt(&c);
    b2.typeId = 0;
    b2.speed = 60.0f;
    b2.velocity[2] = 60.0f;
    b2.endTime = 0.3f; // reach (0.3 - 0.2) x 60 = 6 finds the gizmo at 5
    b2.age = 0.2f;
    b2.position[2] = 0.25f;
    HomingBolt_Launch(&b2);
    EXPECT_EQ(c.record->target, &w.gizmos[0]);
    EXPECT_GT(b2.endTime, 0.3f) << "the lifetime is raised to reach the target";
    EXPECT_FLOAT_EQ(b2.start[2], 0.25f) << "the launch keeps where it set out";
    // 0.2 short of the gizmo at 5, inside its radius of 0.5.
    b2.position[2] = 4.8f;
    HomingBolt_Hit(&b2);
    EXPECT_EQ(w.hits, 1);
    EXPECT_EQ(c.record->target, nullptr);
    // The hit clears the lock and steering bits but keeps the record allocated to its carrier.
    EXPECT_EQ(c.record->flags, kBoltInUse);
    // The type's flags are 0, so the no-jolt bit is not set; the fixture's camera is the default
    // one that receives the jolt.
    EXPECT_FLOAT_EQ(camera.joltAmplitude, 0.4f) << "the hit jolts the camera";
}

TEST_F(BoltChargesTest, DeflectTurnsTheBoltAndSlowsIt)
{
    BoltCharacter c;
    c.record = BoltPool_Alloc();
    Bolt bolt = LiveBolt(&c);
    bolt.speed = 10.0f;
    bolt.velocity[2] = 10.0f;
    // The bolt sits at the origin heading along +z, so this point lies 45 degrees off towards +x
    // and the turn goes to -x.
    const float point[3] = {1.0f, 0.0f, 1.0f};
    EXPECT_EQ(HomingBolt_SetDeflect(&bolt, point), nullptr);
    EXPECT_NE(c.record->flags & kBoltDeflectRequested, 0);
    HomingBolt_Deflect(&bolt);
    // Turned away from the point by twice the 45 degrees between them, at 0.8 of the speed.
    EXPECT_NEAR(bolt.velocity[0], -8.0f, 1e-3f);
    EXPECT_NEAR(bolt.velocity[2], 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(bolt.speed, 8.0f);
    // Twenty more frames, a third of a second, are enough for the deflection to run out and clear
    // its bits and point.
    for (int i = 0; i < 20; ++i)
        HomingBolt_Deflect(&bolt);
    EXPECT_EQ(c.record->flags & (kBoltDeflectRequested | kBoltDeflectRunning), 0);
    EXPECT_FLOAT_EQ(c.record->deflectPoint[0], 0.0f);
}

TEST(IdTables, NumberedFromOne)
{
    // The first words are out of order, so the numbers must come from an entry's place in the
    // table and not from its value. The last entry's zero ends the table.
    IdTableEntry table[4] = {{7, 0, {}}, {9, 0, {}}, {3, 0, {}}, {0, 0, {}}};
    EXPECT_EQ(IdTable_Number(table), 3);
    EXPECT_EQ(table[0].number, 1);
    EXPECT_EQ(table[2].number, 3);
    // The end entry is neither counted nor written.
    EXPECT_EQ(table[3].number, 0);
}

} // namespace

// The bolt effect parts over the real part pool: the spawn from the current
// spawner and the glow drawn through the parts' draw filter.
namespace {

// Holds a copy of the matrix, since the pointer passed to the draw callback need not outlive the
// call.
struct GlowDraw {
    int32_t object;
    float matrix[16];
};
std::vector<GlowDraw> gGlowDraws;
// The one index that the object check accepts.
int32_t gValidObject = -1;

struct BoltPartsTest : ::testing::Test {
    // Room for four parts, with 16 bytes to spare.
    std::vector<uint8_t> memory = std::vector<uint8_t>(sizeof(EffectPart) * 4 + 16, 0);
    EffectPartPool savedPool = effectParts;
    PartModuleState savedModule = partModule;
    BoltServices saved = gBoltServices;
    uint32_t savedSeed = Game_GetRandomSeed();
    GameFramework* savedFramework = gGameFramework;
    uint32_t savedFrame = gKuboGameFramework.frame.frameCount;
    RySpecial* model = reinterpret_cast<RySpecial*>(&memory); // stands for a loaded model; never read
    BoltPartSpawner spawner;

    void SetUp() override
    {
        effectParts = EffectPartPool{};
        uint8_t* bump = memory.data();
        Parts_Init(4, &bump, memory.data() + memory.size(), 0);
        BoltServices s;
        s.objectValid = [](int32_t object) { return object == gValidObject ? 1 : 0; };
        s.drawObject = [](int32_t object, const float* m) {
            GlowDraw d{object, {}};
            std::memcpy(d.matrix, m, sizeof d.matrix);
            gGlowDraws.push_back(d);
        };
        gBoltServices = s;
        gGlowDraws.clear();
        gValidObject = 7;
        gBoltGlowObject = 7;
        // The code under test reads the frame count through this pointer, so it must lead to the
        // object whose counter the tests set.
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 0;
        spawner.sizes[0] = 0.25f;
        spawner.sizes[1] = 0.5f;
        spawner.object = RyHSpecial{nullptr, model};
        gBoltPartSpawner = &spawner;
    }
    void TearDown() override
    {
        // The spawner is a fixture member, so the global must let go of it before the fixture is
        // destroyed.
        gBoltPartSpawner = nullptr;
        gBoltGlowObject = -1;
        gKuboGameFramework.frame.frameCount = savedFrame;
        gGameFramework = savedFramework;
        // Puts the seed back, so the fixed seeds used here do not change the random numbers of
        // later tests.
        Game_SetRandomSeed(savedSeed);
        gBoltServices = saved;
        effectParts = savedPool;
        partModule = savedModule;
    }
};

} // namespace

TEST_F(BoltPartsTest, ASpawnedPartTakesTheSpawnersSizesAndModelAndASeed)
{
    const float at[3] = {1.0f, 2.0f, 3.0f};
    Game_SetRandomSeed(100);
    EffectPart* p = HomingBolt_SpawnPart(at, nullptr, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, &effectParts.parts[0]);
    EXPECT_NE(p->flags & PART_STATE_LIVE, 0u);
    EXPECT_FLOAT_EQ(p->matrix[12], 1.0f);
    EXPECT_FLOAT_EQ(p->matrix[13], 2.0f);
    EXPECT_FLOAT_EQ(p->matrix[14], 3.0f);
    // Both sizes are multiplied by the part scale of 4: 0.25 becomes 1 and 0.5 becomes 2.
    EXPECT_FLOAT_EQ(p->radiusA, 1.0f);
    EXPECT_FLOAT_EQ(p->radius2, 2.0f);
    EXPECT_FLOAT_EQ(p->gravity, -10.0f);
    EXPECT_EQ(p->special.special, model);
    EXPECT_EQ(p->callbacks.onDrawFilter, &HomingBolt_DrawGlow);
    // Replaying the seed gives the same first number, so the spawn must take its seed value from
    // the first draw it makes.
    Game_SetRandomSeed(100);
    EXPECT_EQ(p->ownerShort, Game_Random());

    // Without a spawner, or with one whose model is not loaded, nothing is made.
    gBoltPartSpawner = nullptr;
    EXPECT_EQ(HomingBolt_SpawnPart(at, nullptr, nullptr, nullptr), nullptr);
    spawner.object = RyHSpecial{nullptr, nullptr};
    gBoltPartSpawner = &spawner;
    EXPECT_EQ(HomingBolt_SpawnPart(at, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(HomingBolt_SpawnPart(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(BoltPartsTest, TheGlowFollowsTheDefaultDrawTestAtFourTimesThePartsMatrix)
{
    const float at[3] = {1.0f, 2.0f, 3.0f};
    EffectPart* p = HomingBolt_SpawnPart(at, nullptr, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    p->lifeLeft = 0.5f; // near its end: blinks in frames 3-5
    // An element off the diagonal shows that whole rows are scaled: 0.5 x 4 = 2.
    p->matrix[1] = 0.5f;
    EXPECT_EQ(HomingBolt_DrawGlow(p), 1);
    ASSERT_EQ(gGlowDraws.size(), 1u);
    EXPECT_EQ(gGlowDraws[0].object, 7);
    // The three axis rows are multiplied by 4, while the position row stays 1, 2, 3, 1, so the
    // glow grows in place.
    const float expected[16] = {4, 2, 0, 0, 0, 4, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(gGlowDraws[0].matrix[i], expected[i]) << i;

    // Inside the blink, so the default test fails and the glow is skipped with it.
    gKuboGameFramework.frame.frameCount = 4;
    EXPECT_EQ(HomingBolt_DrawGlow(p), 0);
    EXPECT_EQ(gGlowDraws.size(), 1u);

    // The test passes, but the glow object is unset or not loaded: nothing drawn.
    p->lifeLeft = 3.0f;
    gBoltGlowObject = -1;
    EXPECT_EQ(HomingBolt_DrawGlow(p), 1);
    gBoltGlowObject = 7;
    gValidObject = 8;
    // The result is that of the part's draw test, so it stays 1 even when no glow could be drawn.
    EXPECT_EQ(HomingBolt_DrawGlow(p), 1);
    EXPECT_EQ(gGlowDraws.size(), 1u);
}
