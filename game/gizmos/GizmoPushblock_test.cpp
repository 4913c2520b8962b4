#include "game/gizmos/GizmoPushblock.h"
#include "game/actions/WallContact.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "game/levels/Terrain.h"
#include "game/characters/CharacterInstance.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/PushRoomTestSupport_test.h"
#include "game/gizmos/PushSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// Scene specials by name: a translation, bounds, a body and an animation of
// some frames.
struct FakeSpecial : PushSpecial {
    std::string name;
    bool Visible() { return object->IsVisible() != 0; }
};
struct Scene {
    std::map<std::string, FakeSpecial> specials;
};
Scene* gScene = nullptr;

constexpr GizmoTypeTableRow kPushTypes[] = {{RegisterTestA, nullptr}, {PushBlocks_Register, nullptr}, {nullptr, nullptr}};

class PushblockTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kPushTypes; }
    void SetUp() override
    {
        savedType_ = gGizmoPushblockType;
        GizmoFixture::SetUp();
        gScene = &scene;
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoPushblockType = savedType_;
        gScene = nullptr;
    }
    FakeSpecial& Special(const std::string& name, float frames = 0.0f, float x = 0.0f)
    {
        FakeSpecial& s = scene.specials[name];
        if (!s.system) {
            s.File(levelSpecials, name.c_str());
            s.SetVisible(1); // shown, as a level's specials start
        }
        s.name = name;
        s.translation[0] = x;
        s.Animate(static_cast<int32_t>(frames));
        return s;
    }
    GizmoPushblockManager* Blocks() { return GizmoPushblock_GetManager(&world); }
    // Every block and special gone.
    void Fresh()
    {
        while (GizmoBase* g = Blocks()->gizmos.First())
            GizmoManager::DeleteGizmo(Blocks(), g, 0);
        scene.specials.clear();
    }
    GizmoPushblock* Block(int i)
    {
        int n = 0;
        for (GizmoBase* g = Blocks()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            if (n++ == i)
                return static_cast<GizmoPushblock*>(g);
        return nullptr;
    }
    bool Load(int32_t version, int32_t count, const Giz& records)
    {
        Giz body;
        body.i32(version).i32(count).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("PushBlocks", body).i32(0).u8(0);
        return LoadGizBytes(file.bytes);
    }
    static Giz& Common(Giz& g, const std::string& name) { return g.str(name).vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0); }
    // Version 10 fields of one block.
    static Giz& V10(Giz& g, const std::string& special, std::initializer_list<std::string> attached, uint8_t options = 0)
    {
        g.str(special).f32(0.25f).f32(2.0f).u8(static_cast<uint8_t>(attached.size()));
        for (const std::string& a : attached)
            g.str(a);
        for (int i = 0; i < 13; ++i)
            g.u8(i == options ? 1 : 0);
        return g;
    }
    LevelSpecialList levelSpecials{world};
    Scene scene;

private:
    int32_t savedType_ = -1;
};

// A block without its special goes at the end of the load with the instances
// made of it; the walk over the blocks outlives those deletions (a fuzzed
// file once made it read a freed instance).
TEST_F(PushblockTest, BlocksWithoutASpecialGoWithTheirInstancesAtTheEndOfTheLoad)
{
    auto* kept = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(Blocks(), &world, nullptr, 0, 0));
    ASSERT_NE(kept, nullptr);
    kept->special = &Special("crate");
    auto* bare = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(Blocks(), &world, nullptr, 0, 0));
    ASSERT_NE(bare, nullptr);
    for (int i = 0; i < 3; ++i)
        GizmoManager::InstanceGizmo(Blocks(), &world, bare, nullptr, 0, 0, 0, -1, 0, 0, 0);
    ASSERT_GE(Blocks()->gizmos.count, 2u);
    Blocks()->EndLoad(&world);
    for (GizmoBase* g = Blocks()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        EXPECT_NE(static_cast<GizmoPushblock*>(g)->special, nullptr) << g->name;
    EXPECT_EQ(Blocks()->gizmos.count, 1u);
}

// With the game's own reading of the special, an animation whose key tracks
// add nothing puts every target at the block's translation, not at twice it.
TEST_F(PushblockTest, TargetsOfAnAnimationWithoutKeyTracksStandAtTheBlocksTranslation)
{
    SceneObject object(nullptr, RyHSpecial{}, 3);
    SceneObjectAnim anim;
    anim.owner = &object;
    anim.frameCount = 3;
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 1, -2, 1};
    std::memcpy(anim.matrix, at, sizeof at);
    object.anim = &anim;
    KuboSpecial special(&object);
    auto* b = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(Blocks(), &world, nullptr, 0, 0));
    ASSERT_NE(b, nullptr);
    b->special = &special;
    b->ComputeTargets();
    ASSERT_EQ(b->targetCount, 3);
    for (int32_t k = 0; k < b->targetCount; ++k)
        EXPECT_EQ(std::vector<float>(b->targets[k], b->targets[k] + 3), (std::vector<float>{4, 1, -2})) << k;
    b->special = nullptr;
    special.object = nullptr;
    object.special = nullptr;
    object.anim = nullptr;
}

TEST_F(PushblockTest, AVersion10SectionTakesTargetsFromTheAnimationAndRoundTrips)
{
    Special("crate", 3.0f, 10.0f);
    Special("flat");
    Special("wheel");
    Giz r;
    Common(V10(r, "crate", {"ghost", "wheel"}, 4), "first"); // option 4: repeatable
    Common(V10(r, "flat", {}), "second");
    Common(V10(r, "nowhere", {}), "third");
    ASSERT_TRUE(Load(10, 3, r));
    ASSERT_EQ(Blocks()->gizmos.count, 2u); // the block without special is gone
    GizmoPushblock* b = Block(0);
    EXPECT_STREQ(b->name, "first");
    EXPECT_EQ(b->snapRadius, 0.25f);
    EXPECT_EQ(b->animSpeed, 2.0f);
    EXPECT_TRUE(b->state & kPushRepeatable);
    EXPECT_EQ(b->attached[0], nullptr);
    EXPECT_NE(b->attached[1], nullptr);
    ASSERT_EQ(b->targetCount, 3);
    for (int32_t k = 0; k < 3; ++k) // the key tracks add nothing to the translation
        EXPECT_EQ(std::vector<float>(b->targets[k], b->targets[k] + 3), (std::vector<float>{10, 0, 0})) << k;
    EXPECT_EQ(b->GetNumOutputs(), 3);
    EXPECT_STREQ(b->GetOutputName(0), "Any Complete");
    EXPECT_STREQ(b->GetOutputName(2), "2 Complete");
    EXPECT_EQ(b->GetOutputName(4), nullptr);
    EXPECT_EQ(Block(1)->targetCount, 0); // no animation: no targets, no outputs
    EXPECT_EQ(Block(1)->GetNumOutputs(), 0);

    b->completion = 0x4;
    EXPECT_EQ(b->GetOutput(0, 0), 1u);
    EXPECT_EQ(b->GetOutput(2, 0), 1u);
    EXPECT_EQ(b->GetOutput(1, 0), 0u);

    // Only the found attached special is written, and a block without special says so.
    auto* bare = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(Blocks(), &world, nullptr, 0, 0));
    ASSERT_NE(bare, nullptr);
    std::strcpy(bare->name, "bare");
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    EXPECT_NE(bytes.find(Giz().str("NO_SPECIAL").bytes), std::string::npos);
    Giz firstSaved;
    firstSaved.str("crate").f32(0.25f).f32(2.0f).u8(1).str("wheel");
    EXPECT_NE(bytes.find(firstSaved.bytes), std::string::npos);
}

TEST_F(PushblockTest, OlderLayoutsKeepTheirDefaults)
{
    Special("crate");
    Special("a");
    Giz v5;
    v5.str("crate").f32(0.5f).u8(0).u8(0).u8(1).u8(0); // stay-put, option-B, lock-z, lock-x
    v5.u8(1).u8(0).u8(0).u8(1);                          // repeatable, keep, no-negative, no-positive
    v5.u8(1).str("a");
    ASSERT_TRUE(Load(5, 1, v5));
    GizmoPushblock* b = Block(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->animSpeed, 1.0f);
    EXPECT_EQ(b->attachedOptions, kPushAnimateWhilePushed);
    EXPECT_TRUE(b->state & kPushLockZ);
    EXPECT_TRUE(b->state & kPushNoPositive);
    EXPECT_FALSE(b->state & kPushNoNegative);
    EXPECT_NE(b->attached[0], nullptr);
    EXPECT_EQ(b->snapRadius, 0.5f);
    EXPECT_TRUE(b->flags & kGizmoActive);
}

TEST_F(PushblockTest, AnAttachedCountAboveTwoReadsTheExtraNamesAndDropsThem)
{
    Special("crate");
    Special("a");
    Special("b");
    Special("c");
    Giz r;
    Common(V10(r, "crate", {"a", "b", "c"}), "one");
    Common(V10(r, "crate", {}), "two");
    ASSERT_TRUE(Load(10, 2, r));
    ASSERT_EQ(Blocks()->gizmos.count, 2u);
    EXPECT_EQ(Block(0)->attachedCount, 2);
    EXPECT_STREQ(Block(1)->name, "two"); // the next record still lines up
}

// The builder's ghost of a block: its special at the placement, faded to the colour's top byte.
TEST_F(PushblockTest, ThePreviewDrawsTheBlocksSpecialFadedToTheColoursAlpha)
{
    Special("crate", 0.0f, 10.0f).translation[1] = 0.5f;
    Giz r;
    Common(V10(r, "crate", {}), "one");
    ASSERT_TRUE(Load(10, 1, r));
    Blocks()->LoadProgress(&world, nullptr);
    // The crate draws as a piece of a scene the engine draws into.
    LitDrawScene draws;
    KuboSpecial* look = draws.Piece();
    FakeSpecial& crate = scene.specials["crate"];
    const RyHSpecial own = crate.object->drawn.special;
    crate.object->drawn.special = look->object->drawn.special;
    const float at[3] = {1, 2, 3};
    EXPECT_EQ(Blocks()->DrawPreview(Block(0), at, 0, 0, 0, 1.0f, static_cast<int32_t>(0x80FFFFFFu), 0, 0), 1u);
    std::vector<LitDraw> drawn = draws.Draws();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(std::vector<float>(drawn[0].at, drawn[0].at + 3), (std::vector<float>{1, 2, 3})) << "at the placement";
    EXPECT_NEAR(drawn[0].opacity, 128.0f / 255.0f, 1e-6f);

    // A special without a body is no block's engine object: no ghost.
    draws.Clear();
    RigidBody* body = crate.Body();
    static_cast<RigidObject*>(crate.object)->body = nullptr;
    EXPECT_EQ(Blocks()->DrawPreview(Block(0), at, 0, 0, 0, 1.0f, static_cast<int32_t>(0x80FFFFFFu), 0, 0), 0u);
    EXPECT_TRUE(draws.Draws().empty());
    static_cast<RigidObject*>(crate.object)->body = body;
    crate.object->drawn.special = own;
}

TEST_F(PushblockTest, ProgressKeepsActiveVisibleLockedAndCompletion)
{
    Special("crate");
    Giz r;
    Common(V10(r, "crate", {}), "one");
    Common(V10(r, "crate", {}), "two");
    ASSERT_TRUE(Load(10, 2, r));
    GizmoPushblock* a = Block(0);
    GizmoPushblock* b = Block(1);
    GizmoProgress** records = GizmoSys_CreateProgress(&world);
    ASSERT_NE(records, nullptr);
    GizmoProgress* p = records[gGizmoPushblockType];
    ASSERT_NE(p, nullptr);
    // The reset callback: active, visible, unlocked, no completion.
    EXPECT_EQ(p->items[0]->GetBit(1), 1);
    EXPECT_EQ(p->items[1]->GetBit(1), 1);
    EXPECT_EQ(p->items[2]->GetBit(1), 0);
    EXPECT_EQ(p->items[3]->GetByte(1), 0);
    b->state |= kPushLocked | kPushFinished;
    b->completion = 0x2;
    a->SetActive(0);
    GizmoSys_SaveProgress(&world, records);
    a->SetActive(1);
    b->state = 0;
    b->completion = 0;
    GizmoSys_LoadProgress(sys, &world, records);
    EXPECT_FALSE(a->flags & kGizmoActive);
    EXPECT_TRUE(b->state & kPushLocked);
    EXPECT_EQ(b->completion, 0x2);
    EXPECT_EQ(b->engineObject, Gizmo_BodyWord(scene.specials["crate"].Body())) << "known by its body";
    EXPECT_GE(b->engineObject, 0);
    EXPECT_EQ(b->boundsMax[0], 0.5f);
    EXPECT_EQ(b->placement, scene.specials["crate"].translation);
    GizmoSys_FreeProgress(records);

    b->SetVisible(0);
    EXPECT_FALSE(scene.specials["crate"].Visible());
    EXPECT_TRUE(b->flags & kGizmoVisible); // the gizmo's own bit stays
}

// The ground of a room: a floor at height 0 whose collision material is push
// ground inside a region and plain outside, with a slippery surface beyond
// z = 20; the tops of the blocks are push ground too. The level's tables name
// the materials: the "push" collision material and the slippery "pushslippy"
// surface (found at set-up); surface 0 is plain.
uint8_t gPushMaterial = 0;
int32_t gSlipperySurface = -1;
struct Room {
    float pushMinX = -50, pushMaxX = 50, pushMinZ = -50, pushMaxZ = 50;
    float friction = 0.5f;
    float floor = 0.0f; // the floor's height
    PushRoom collision;
    // The room's collision laid anew from the settings above.
    void Build()
    {
        collision.Clear();
        collision.Ground(-100, -100, 100, 20, floor, 0);
        collision.Ground(-100, 20, 100, 100, floor, static_cast<uint8_t>(gSlipperySurface));
        collision.Layer(pushMinX, pushMinZ, pushMaxX, pushMaxZ, floor, gPushMaterial);
    }
};

class PushMoveTest : public PushblockTest {
protected:
    void SetUp() override
    {
        PushblockTest::SetUp();
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = kFrame;
        Terrain_ResetBuiltIns();
        gPushMaterial = 0xFF;
        gSlipperySurface = -1;
        for (int32_t i = 0; i < kLayerCount; ++i)
            if (std::strcmp(gLayers[i].name, "push") == 0)
                gPushMaterial = static_cast<uint8_t>(i);
        for (int32_t i = 0; i < kTerrainCount; ++i)
            if (std::strcmp(gTerrain[i].name, "pushslippy") == 0)
                gSlipperySurface = i;
        ASSERT_LT(gPushMaterial, kLayerCount);
        ASSERT_GE(gSlipperySurface, 0);
        ASSERT_NE(gPushMaterial, 0); // an untagged floor is not push ground
        gTerrain[gSlipperySurface].friction = room.friction; // the level's own value for it
        room.Build();
        // The pusher: a character in the "Push" action, 1.8 tall from its feet, radius 0.3.
        pusher.typeBlock.action.id = 38;
        pusher.scale = 1.0f;
        pusher.capsuleBottom = 0.0f;
        pusher.capsuleTop = 1.8f;
        pusher.scaledRadius = 0.3f;
        pusher.playerIndex = -1;
    }
    void TearDown() override
    {
        Game_FrameTime = savedFrame_;
        room.collision.RemoveBlocks();
        Terrain_ResetBuiltIns();
        PushblockTest::TearDown();
    }
    // Every block and special gone, their bodies out of the room first.
    void Fresh()
    {
        room.collision.RemoveBlocks();
        PushblockTest::Fresh();
    }
    CharacterInstance* Who() { return &pusher; }
    GizmoPushblock* MakeBlock(const std::string& name, float x, float y, float z)
    {
        FakeSpecial& s = Special(name);
        s.translation[0] = x;
        s.translation[1] = y;
        s.translation[2] = z;
        auto* b = static_cast<GizmoPushblock*>(GizmoManager::CreateGizmo(Blocks(), &world, nullptr, 0, 0));
        b->special = &s;
        b->Reset(&world);
        room.collision.AddBlock(&s, 0.5f, gPushMaterial);
        return b;
    }
    // The pusher stands just behind the block's face for its facing and asks
    // for a velocity; its move against the block has left it none of its own.
    void StandBehind(GizmoPushblock* b, int32_t dir, float vx, float vz)
    {
        static constexpr float kAway[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
        pusher.facingYaw = static_cast<uint16_t>(dir * 16384);
        pusher.position[0] = b->placement[0] + kAway[dir][0] * 0.8f;
        pusher.position[1] = b->placement[1] - 0.5f;
        pusher.position[2] = b->placement[2] + kAway[dir][1] * 0.8f;
        pusher.desiredVelocity[0] = vx;
        pusher.desiredVelocity[2] = vz;
        pusher.velocity[0] = pusher.velocity[2] = 0.0f;
    }
    // Frames of the character's push request and the manager's update; the pusher follows the block.
    void Push(GizmoPushblock* b, int32_t dir, float vx, float vz, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            StandBehind(b, dir, vx, vz);
            GizmoPushblock_TryPush(&world, Who());
            room.collision.FollowBlocks();
            Blocks()->Update(&world, kFrame);
        }
    }
    void Idle(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            room.collision.FollowBlocks();
            Blocks()->Update(&world, kFrame);
        }
    }
    static constexpr float kFrame = 1.0f / 60.0f;
    CharacterInstance pusher;
    Room room;

private:
    float savedFrame_ = 0.0f;
};

// The probe asks the level's collision: its height from the untagged ground,
// its surface from that ground, its material from the tagged layer over it; a
// layer with no ground under it, or nothing at all, is no ground.
TEST_F(PushMoveTest, TheGroundProbeTakesItsHeightFromTheGroundAndItsMaterialFromTheLayerOverIt)
{
    room.pushMaxZ = 3.0f;
    room.Build();
    const uint8_t water = 1;
    room.collision.Layer(200, 0, 210, 10, 0.0f, water); // over no ground
    MakeBlock("crate", -10, 0.5f, 0);
    static constexpr struct {
        float x, y, z;
        bool hit;
        float height;
        bool slippery;
        bool push;
    } kCases[] = {
        {0, 0.026f, 0, true, 0.0f, false, true},      // push ground
        {0, 0.026f, 10, true, 0.0f, false, false},    // past the push layer: the plain floor
        {0, 0.026f, 25, true, 0.0f, true, false},     // the slippery floor
        {-10, 1.026f, 0, true, 1.0f, false, true},    // the block's top
        {205, 0.026f, 5, false, 0.0f, false, false},  // a layer alone
        {500, 0.026f, 0, false, 0.0f, false, false},  // outside the room
    };
    for (const auto& c : kCases) {
        const float at[3] = {c.x, c.y, c.z};
        float height = -1.0f;
        int32_t surface = -1;
        uint8_t material = 0xFF;
        ASSERT_EQ(GizmoPushblock_ProbeGround(at, 0.05f, &height, &surface, &material), c.hit) << c.x << " " << c.z;
        if (!c.hit)
            continue;
        EXPECT_NEAR(height, c.height, 1e-5f) << c.x << " " << c.z;
        EXPECT_EQ(surface == gSlipperySurface, c.slippery) << c.x << " " << c.z;
        EXPECT_EQ(GizmoPushblock_IsPushMaterial(material), c.push) << c.x << " " << c.z;
    }
}

// The character's middle band is taken in the world's heights, from its feet
// up its capsule: on a raised floor it reaches the block beside it there, and
// from the ground far below it does not.
TEST_F(PushMoveTest, TheMiddleBandStandsAtTheCharactersOwnHeight)
{
    room.floor = 10.0f;
    room.Build();
    GizmoPushblock* b = MakeBlock("crate", 0, 10.5f, 2);
    GizmoPushblock_InitLevel(Blocks(), &world);
    ASSERT_NEAR(b->placement[1], 10.5f, 1e-4f) << "the block rests on the raised floor";
    StandBehind(b, 0, 0, 1);
    ASSERT_FLOAT_EQ(pusher.position[1], 10.0f);
    EXPECT_EQ(GizmoPushblock_FindPushable(Blocks(), &world, Who(), 2.0f), b);
    pusher.position[1] = 0.0f;
    EXPECT_EQ(GizmoPushblock_FindPushable(Blocks(), &world, Who(), 2.0f), nullptr) << "far below the block";
    // A bigger character a little lower still has the block in its middle band (8.9 to 10.7).
    pusher.position[1] = 8.0f;
    pusher.scale = 2.0f;
    EXPECT_EQ(GizmoPushblock_FindPushable(Blocks(), &world, Who(), 2.0f), b);
    pusher.scale = 1.0f;
    EXPECT_EQ(GizmoPushblock_FindPushable(Blocks(), &world, Who(), 2.0f), nullptr) << "its band 8.45 to 9.35";
}

TEST_F(PushMoveTest, OnlyAFacingWithin909UnitsOfAnAxisPushes)
{
    static constexpr struct {
        uint16_t facing;
        int32_t dir;
    } kCases[] = {{0, 0},     {909, 0},     {910, -1},    {1092, -1} /* 6 degrees */, {64627, 0}, {64626, -1},
                  {16384, 1}, {17293, 1},   {17294, -1},  {32768, 2},  {33677, 2},  {48243, 3}, {50062, -1}};
    for (const auto& c : kCases)
        EXPECT_EQ(GizmoPushblock_PushDirection(c.facing), c.dir) << c.facing;

    GizmoPushblock* b = MakeBlock("crate", 0, 0.5f, 2);
    GizmoPushblock_InitLevel(Blocks(), &world);
    StandBehind(b, 0, 0, 1);
    EXPECT_EQ(GizmoPushblock_FindPushable(Blocks(), &world, Who(), 2.0f), b);
    pusher.facingYaw = 1092;
    EXPECT_EQ(GizmoPushblock_TryPush(&world, Who()), 0);
    pusher.facingYaw = 0;
    pusher.typeBlock.action.id = 7;
    EXPECT_EQ(GizmoPushblock_TryPush(&world, Who()), 0);
    pusher.typeBlock.action.id = 38;
    b->state |= kPushLockZ;
    EXPECT_EQ(GizmoPushblock_TryPush(&world, Who()), 0);
    b->state &= ~kPushLockZ;
    b->SetActive(0);
    EXPECT_EQ(GizmoPushblock_TryPush(&world, Who()), 0);
    b->SetActive(1);
    EXPECT_EQ(GizmoPushblock_TryPush(&world, Who()), 1);
    EXPECT_TRUE(b->state & kPushPushed);
    EXPECT_EQ(b->pushingCharacter, Who());
}

TEST_F(PushMoveTest, ADiagonalPushMovesAlongTheFasterAxisAndAlongZOnEqualSpeeds)
{
    static constexpr struct {
        float vx, vz;
        bool alongX;
    } kCases[] = {{1.0f, 2.0f, false}, {2.0f, 1.0f, true}, {1.5f, 1.5f, false}, {-2.0f, 1.0f, true}};
    for (const auto& c : kCases) {
        EXPECT_EQ(GizmoPushblock_PushAlongX(c.vx, c.vz), c.alongX);
        Fresh();
        GizmoPushblock* b = MakeBlock("crate", 0, 0.5f, 0);
        GizmoPushblock_InitLevel(Blocks(), &world);
        Push(b, c.alongX ? (c.vx > 0 ? 1 : 3) : 0, c.vx, c.vz, 30);
        const float* p = b->placement;
        if (c.alongX) {
            EXPECT_NE(p[0], 0.0f);
            EXPECT_EQ(p[2], 0.0f);
        } else {
            EXPECT_GT(p[2], 0.0f);
            EXPECT_EQ(p[0], 0.0f);
        }
    }
}

// In play the pusher's own move stops against the block: only the velocity
// its push handler asked for (along its facing) can move the block.
TEST_F(PushMoveTest, TheBlockMovesWithThePushHandlersVelocityWhenThePushersMoveIsBlocked)
{
    GizmoPushblock* b = MakeBlock("crate", 0, 0.5f, 0);
    GizmoPushblock_InitLevel(Blocks(), &world);
    for (int i = 0; i < 60; ++i) {
        StandBehind(b, 0, 0.0f, 0.0f);
        ASSERT_EQ(ActionHandler_Push(&pusher, 0, nullptr, 0.0f, nullptr), 1u);
        pusher.velocity[0] = pusher.velocity[2] = 0.0f; // blocked by the block's face
        GizmoPushblock_TryPush(&world, Who());
        room.collision.FollowBlocks();
        Blocks()->Update(&world, kFrame);
    }
    EXPECT_GT(b->placement[2], 0.1f) << "pushed along +z, the pusher's facing";
    EXPECT_EQ(b->placement[0], 0.0f);
}

// A block's body read as keyframed (its no-response bit, which is also the
// special's off bit) stays keyframed through the corner probes, which switch
// it off and back only when it was on: switched on, it would be simulated, and
// a pusher shoved it past its target. It goes wherever the block is moved, and
// keeps no speed of its own when the push ends.
TEST_F(PushMoveTest, AKeyframedBodyStaysKeyframedAndGoesWhereTheBlockIsMoved)
{
    GizmoPushblock* b = MakeBlock("crate", 0, 0.5f, 0);
    RigidBody* body = b->special->Body();
    ASSERT_NE(body, nullptr);
    body->flags |= BODY_NO_RESPONSE;
    GizmoPushblock_InitLevel(Blocks(), &world);
    Push(b, 0, 0, 3.0f, 60);
    ASSERT_GT(b->placement[2], 0.5f) << "pushed along +z";
    EXPECT_TRUE(body->flags & BODY_NO_RESPONSE) << "still keyframed";
    EXPECT_FALSE(b->special->BodyEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(body->matrix.row[3][i], b->placement[i]) << i;
    const float stopped = b->placement[2];
    Idle(30);
    EXPECT_FLOAT_EQ(b->placement[2], stopped);
    EXPECT_FLOAT_EQ(body->matrix.row[3].z, stopped);

    // A simulated body is switched back on after each probe, as it was.
    Fresh();
    GizmoPushblock* d = MakeBlock("crate", 0, 0.5f, 0);
    GizmoPushblock_InitLevel(Blocks(), &world);
    Push(d, 0, 0, 3.0f, 10);
    EXPECT_TRUE(d->special->BodyEnabled());
    EXPECT_FLOAT_EQ(d->special->Body()->matrix.row[3].z, d->placement[2]);
}

TEST_F(PushMoveTest, ABlockPushedOffPushGroundReturnsToItsLastGoodPosition)
{
    // Push ground ends at z = 3 ahead of one block and at x = -3 to the left of another.
    room.pushMaxZ = 3.0f;
    room.pushMinX = -3.0f;
    room.Build();
    for (int dir : {0, 3}) {
        Fresh();
        GizmoPushblock* b = MakeBlock("crate", 0, 0.5f, 0);
        GizmoPushblock_InitLevel(Blocks(), &world);
        const int axis = dir == 0 ? 2 : 0;
        const float sign = dir == 0 ? 1.0f : -1.0f;
        float furthest = 0.0f;
        for (int i = 0; i < 600; ++i) {
            Push(b, dir, dir == 3 ? -4.0f : 0.0f, dir == 0 ? 4.0f : 0.0f, 1);
            furthest = std::fmax(furthest, sign * b->placement[axis]);
            // Every frame ends with all four corners on push ground.
            ASSERT_LT(sign * b->placement[axis] + 0.5f - 0.006f, 3.0f) << i;
        }
        EXPECT_GT(furthest, 2.3f); // it went right up to the edge
        EXPECT_EQ(b->placement[axis], b->anchor[axis]);
    }
}

TEST_F(PushMoveTest, TargetsAreScannedFromIndexOneAndASlideFinishesAndLocks)
{
    GizmoPushblock* one = MakeBlock("lone", -10, 0.5f, 0);
    one->targetCount = one->outputCount = 1;
    const float startOne[3] = {-10, 0.5f, 0.03f};
    std::memcpy(one->targets[0], startOne, 12);
    GizmoPushblock* two = MakeBlock("pair", 10, 0.5f, 0);
    two->targetCount = two->outputCount = 2;
    const float start[3] = {10, 0.5f, 0}, goal[3] = {10, 0.5f, 0.4f};
    std::memcpy(two->targets[0], start, 12);
    std::memcpy(two->targets[1], goal, 12);
    GizmoPushblock_InitLevel(Blocks(), &world);
    EXPECT_EQ(one->targetCount, 1); // not instances: the targets stay as given

    Push(one, 0, 0, 3.0f, 60);
    EXPECT_FALSE(one->state & (kPushIntoTarget | kPushFinished));
    EXPECT_EQ(one->completion, 0);

    int frames = 0;
    while (!(two->state & kPushIntoTarget) && frames++ < 600)
        Push(two, 0, 0, 3.0f, 1);
    ASSERT_TRUE(two->state & kPushIntoTarget);
    EXPECT_EQ(two->CurrentTarget(), 1);
    Idle(20); // 0.25 s of slide and a little more
    EXPECT_FALSE(two->state & kPushIntoTarget);
    EXPECT_TRUE(two->state & kPushFinished);
    EXPECT_TRUE(two->state & kPushLocked);
    EXPECT_NEAR(two->placement[2], 0.4f, 1e-4f);
    EXPECT_EQ(two->GetOutput(0, 0), 1u);
    EXPECT_EQ(two->GetOutput(1, 0), 1u);
    // Locked: no longer offered to a pusher.
    StandBehind(two, 0, 0, 3.0f);
    EXPECT_EQ(GizmoPushblock_FindPushable(Blocks(), &world, Who(), 2.0f), nullptr);
}

TEST_F(PushMoveTest, OnSlipperyGroundABlockSlidesOnUntilItsDisplacementIsTiny)
{
    GizmoPushblock* b = MakeBlock("ice", 0, 0.5f, 25);
    GizmoPushblock_InitLevel(Blocks(), &world);
    Push(b, 0, 0, 3.0f, 20);
    EXPECT_TRUE(b->state & kPushSliding);
    const float released = b->placement[2];
    const float stop = 30.0f * kFrame * 0.00001f;
    float lastMoving = 0.0f;
    int frames = 0;
    for (; frames < 20000 && (b->state & kPushSliding); ++frames) {
        Idle(1);
        if (b->velocity[2] != 0.0f)
            lastMoving = b->velocity[2];
    }
    ASSERT_FALSE(b->state & kPushSliding);
    EXPECT_GT(frames, 10);
    EXPECT_GT(b->placement[2], released + 0.05f);
    EXPECT_EQ(b->velocity[2], 0.0f);
    EXPECT_GT(lastMoving, stop);
    EXPECT_LT(lastMoving, 1.5f * stop);
    // On plain ground the same push stops with the pusher.
    GizmoPushblock* c = MakeBlock("stone", 5, 0.5f, 0);
    GizmoPushblock_InitLevel(Blocks(), &world);
    Push(c, 0, 0, 3.0f, 20);
    const float at = c->placement[2];
    Idle(10);
    EXPECT_EQ(c->placement[2], at);
}

// The level start rests a block placed in the air on the ground below it; a
// block pushed off a raised platform falls once all four corners are over the
// lower ground, and lands on it.
TEST_F(PushMoveTest, BlocksRestOnTheGroundAtTheStartAndFallOffAPlatformToLandBelow)
{
    room.collision.Ground(-2, -2, 2, 2, 1.0f);
    room.collision.Layer(-2, -2, 2, 2, 1.0f, gPushMaterial);
    GizmoPushblock* high = MakeBlock("high", 10, 3.0f, 0);
    GizmoPushblock* b = MakeBlock("crate", 0, 1.7f, 1.0f);
    GizmoPushblock_InitLevel(Blocks(), &world);
    EXPECT_NEAR(high->placement[1], 0.5f, 1e-5f) << "on the floor";
    ASSERT_NEAR(b->placement[1], 1.5f, 1e-5f) << "on the platform";

    int frames = 0;
    while (!(b->state & kPushFalling) && frames++ < 600)
        Push(b, 0, 0, 3.0f, 1);
    ASSERT_TRUE(b->state & kPushFalling);
    EXPECT_GT(b->placement[2] - 0.5f + 0.006f, 2.0f) << "every corner past the platform's edge";
    const float edge = b->placement[2];
    for (frames = 0; (b->state & kPushFalling) && frames < 600; ++frames)
        Idle(1);
    ASSERT_FALSE(b->state & kPushFalling);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(b->placement[2], edge) << "it falls straight down";
    EXPECT_GE(b->placement[1], 0.5f);
    EXPECT_LE(b->placement[1], 0.5f + 0.011f) << "within the ground tolerance of the floor";
}

// A block set over the room's edge at the start, with some corners over
// nothing, keeps its height; one wholly on the floor still settles onto it.
TEST_F(PushMoveTest, ABlockStraddlingTheEdgeOfTheGroundKeepsItsHeightAtTheStart)
{
    static constexpr struct {
        float x, z;
    } kCases[] = {{100.0f, 0.0f}, {0.0f, 100.0f}, {100.0f, 100.0f}, {-100.0f, -100.0f}};
    for (const auto& c : kCases) {
        Fresh();
        GizmoPushblock* edge = MakeBlock("edge", c.x, 0.5f, c.z);
        GizmoPushblock* inside = MakeBlock("inside", 10, 2.0f, 0);
        GizmoPushblock_InitLevel(Blocks(), &world);
        EXPECT_NEAR(edge->placement[1], 0.5f, 1e-5f) << c.x << " " << c.z;
        EXPECT_FALSE(edge->state & kPushFalling) << c.x << " " << c.z;
        EXPECT_NEAR(inside->placement[1], 0.5f, 1e-5f) << "settled onto the floor";
        Idle(3);
        EXPECT_NEAR(edge->placement[1], 0.5f, 1e-5f) << c.x << " " << c.z;
    }
}

TEST_F(PushMoveTest, ABlockOnAPushedBlockIsCarriedButAThirdOnTopIsNot)
{
    GizmoPushblock* a = MakeBlock("a", 0, 0.5f, 0);
    GizmoPushblock* b = MakeBlock("b", 0, 1.5f, 0);
    GizmoPushblock* c = MakeBlock("c", 0, 2.5f, 0);
    GizmoPushblock_InitLevel(Blocks(), &world);
    EXPECT_EQ(b->placement[1], 1.5f); // standing on a, not lowered to the floor
    Push(a, 0, 0, 3.0f, 20);
    EXPECT_GT(a->placement[2], 0.05f);
    EXPECT_EQ(b->placement[2], a->placement[2]);
    EXPECT_EQ(c->placement[2], 0.0f);
    EXPECT_EQ(b->placement[1], 1.5f);
    // A stay-put block is never carried.
    b->state |= kPushStayPut;
    const float bz = b->placement[2];
    const float az = a->placement[2];
    Push(a, 0, 0, 3.0f, 1);
    EXPECT_GT(a->placement[2], az);
    EXPECT_EQ(b->placement[2], bz);
}
} // namespace
