#include "game/gizmos/GizmoPlug.h"
#include "game/items/ThrownFlightsTestSupport_test.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoSoundTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoTypeHooksKept_test.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/items/ItemUse.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rycamera.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/specials/KuboSpecial.h"
#include "game/gizmos/LevelItemTypesTestSupport_test.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kPlugTypes[] = {
    {RegisterTestA, nullptr}, {Plug_Register, nullptr}, {GizItem_Register, "GizItems"}, {nullptr, nullptr}};
constexpr int32_t kTypePlug = 1;

// Plugs in a level with the game's items: item types Key (no insert sound of its own) and Gem (its own),
// items made from them whose own plug bits are set per test.
class PlugTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kPlugTypes; }
    void SetUp() override
    {
        savedSeed_ = Game_GetRandomSeed();
        savedItemType_ = gGizItemType;
        savedWorld_ = gCurrentWorld;
        GizmoFixture::SetUp();
        world.gizmoSys = sys;
        gCurrentWorld = &world;
        // The level's item objects; each item shows an instance of its type's.
        specials_.emplace(world);
        specials_->Add("key_obj");
        specials_->Add("gem_obj");
        static const char kText[] = "item_type Key\n obj key_obj\n}\nitem_type Gem\n obj gem_obj\n}\n";
        types_ = gizmo_test::LevelItemTypes(&world, region_, kText);
        ASSERT_NE(types_, nullptr);
        int32_t ids = 0; // the level start numbers its item types
        ItemTypes_ResolveScenes(&world, types_, 0, &ids);
        key = ItemType_FindByName(&world, "Key");
        gem = ItemType_FindByName(&world, "Gem");
        ASSERT_NE(key, nullptr);
        ASSERT_NE(gem, nullptr);
        // The game's sounds: the plug's game sound and the gem type's own insert sound.
        sound.Start({"plugged", "gem"});
        savedPlugSample_ = gGameSfx.samples[kPlugSound];
        gGameSfx.samples[kPlugSound] = static_cast<int16_t>(sound.Index("plugged"));
        gem->sounds[kItemSfxPlug] = static_cast<uint16_t>(sound.Index("gem"));
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        specials_.reset(); // after the items have let go of their instances
        ItemTypes_RemoveAll();
        gGameSfx.samples[kPlugSound] = savedPlugSample_;
        sound.Stop();
        Game_SetRandomSeed(savedSeed_);
        gGizItemType = savedItemType_;
        gCurrentWorld = savedWorld_;
    }
    GizmoManager* Plugs() { return GizmoSys_GetManager(sys, kTypePlug); }
    GizmoPlug* Make(uint16_t accept, float x = 0.0f, uint32_t plugFlags = 0)
    {
        auto* p = static_cast<GizmoPlug*>(GizmoManager::CreateGizmo(Plugs(), &world, nullptr, 0, 0));
        p->acceptMask = accept;
        p->plugFlags = plugFlags;
        p->position[0] = x;
        return p;
    }
    GizItem* Item(uint16_t itemFlags, ItemType* type)
    {
        GizItem* g = GizItem_CreateFromType(&world, type, 0, 1, nullptr);
        EXPECT_NE(g, nullptr);
        if (g)
            g->plugMask = itemFlags;
        return g;
    }
    GizmoPlug* Read(int32_t version, const Giz& record)
    {
        Giz section;
        section.i32(version).i32(1).raw(record.bytes.data(), record.bytes.size());
        Giz file;
        file.i32(11).section("Plug", section).i32(0).u8(0);
        EXPECT_TRUE(LoadGizBytes(file.bytes));
        return dynamic_cast<GizmoPlug*>(Plugs()->gizmos.Last());
    }
    ItemType* key = nullptr;
    ItemType* gem = nullptr;
    ItemTypeTable* types_ = nullptr;
    SoundRig sound;
    // The flights items are thrown into: their velocity is what the tests read.
    itemtest::ThrownFlights flights;
    std::optional<gizmo_test::LevelSpecials> specials_;

private:
    alignas(16) uint8_t region_[16384];
    int16_t savedPlugSample_ = -1;
    uint32_t savedSeed_ = 0;
    int32_t savedItemType_ = -1;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(PlugTest, OutputsShowOnlyTheAcceptedBitsTheItemBrought)
{
    GizmoPlug* p = Make(0x2);
    EXPECT_EQ(p->GetNumOutputs(), 7);
    EXPECT_EQ(p->GetOutput(6, 0), 1u);
    GizItem* item = Item(0x3, key);
    EXPECT_EQ(GizmoPlug_Insert(p, nullptr, 0x3, item, nullptr), 1);
    const uint32_t expected[7] = {1, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(p->GetOutput(i, 0), expected[i]) << p->GetOutputName(i);
    EXPECT_STREQ(p->GetOutputName(2), "ID2");
    EXPECT_STREQ(p->GetOutputName(6), "NotPlugged");
    EXPECT_EQ(p->GetOutputName(7), nullptr);
    // The item left play; a plug without a kept item does not hold it.
    EXPECT_FALSE(item->flags & kGizmoActive);
    EXPECT_FALSE(item->flags & kGizmoVisible);
    EXPECT_EQ(p->item, nullptr);
    EXPECT_EQ(p->itemType, key);
    // The key has no insert sound of its own: game sound 277.
    EXPECT_EQ(sound.Voices("plugged"), 1);
    EXPECT_EQ(sound.Voices("gem"), 0);

    // Switching an inactive plug on empties it without touching its item references.
    p->SetActive(1);
    EXPECT_EQ(p->pluggedBits, 0x2);
    p->SetActive(0);
    p->SetActive(1);
    EXPECT_EQ(p->pluggedBits, 0);
    EXPECT_EQ(p->itemType, key);
}

TEST_F(PlugTest, RefusedInsertsChangeNothing)
{
    GizmoPlug* p = Make(0x1);
    GizItem* item = Item(0x1, gem);
    EXPECT_EQ(GizmoPlug_Insert(p, nullptr, 0, item, nullptr), 0);
    EXPECT_EQ(GizmoPlug_Insert(nullptr, nullptr, 1, item, nullptr), 0);
    GizmoPlug* other = Make(0x1);
    EXPECT_EQ(GizmoPlug_Insert(other, nullptr, 1, item, nullptr), 1);
    EXPECT_EQ(sound.Voices("gem"), 1) << "the gem's own sound";
    EXPECT_EQ(sound.Voices("plugged"), 0);
    // Already in a plug: refused before anything is written.
    EXPECT_EQ(GizmoPlug_Insert(p, nullptr, 1, item, nullptr), 0);
    EXPECT_EQ(p->pluggedBits, 0);
    // A plugged plug refuses.
    EXPECT_EQ(GizmoPlug_Insert(other, nullptr, 1, nullptr, key), 0);
    EXPECT_EQ(other->itemType, gem);
    EXPECT_EQ(GizmoPlug_CanTakeItem(other), 0);
    EXPECT_EQ(GizmoPlug_CanTakeItem(p), 1);
}

TEST_F(PlugTest, KeptItemsSitAtThePlugAndComeOutAgain)
{
    GizmoPlug* p = Make(0x4, 3.0f, kPlugKeepItem | kPlugShowItem);
    p->angleY = 0x4000;
    GizItem* item = Item(0x4, gem);
    gem->lifetime = 2.5f;
    // The throw's direction is the game's next random angle.
    Game_SetRandomSeed(5);
    const float turn = static_cast<float>(Game_Random() & 0xFFFFu) * (6.2831853f / 65536.0f);
    Game_SetRandomSeed(5);
    EXPECT_EQ(GizmoPlug_PopOut(p), nullptr);
    ASSERT_EQ(GizmoPlug_Insert(p, nullptr, 0x4, item, nullptr), 1);
    EXPECT_EQ(p->item, item);
    // The item sits at the plug's matrix.
    EXPECT_FLOAT_EQ(item->position[0], 3.0f);
    EXPECT_FLOAT_EQ(item->current[0], 3.0f);
    EXPECT_TRUE(item->status & kGizItemInPlug);
    ASSERT_NE(item->special, nullptr);
    EXPECT_EQ(item->special->object->IsVisible(), 0);
    EXPECT_TRUE(item->flags & kGizmoVisible); // only its model is hidden
    // Popping out: ejected, thrown at 0.6 along the random angle and up, with its type's flight time.
    EXPECT_EQ(GizmoPlug_PopOut(p), item);
    EXPECT_EQ(p->item, nullptr);
    EXPECT_EQ(p->pluggedBits, 0);
    EXPECT_TRUE(item->flags & kGizmoActive);
    EXPECT_FALSE(item->status & kGizItemInPlug);
    const std::vector<itemtest::FlightSeen> thrown = flights.Seen();
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(item->flight, thrown[0].part);
    EXPECT_EQ(thrown[0].item, item);
    EXPECT_FLOAT_EQ(item->lifetime, 2.5f);
    EXPECT_NEAR(thrown[0].velocity[0], 0.6f * std::sin(turn), 1e-5f);
    EXPECT_NEAR(thrown[0].velocity[1], 0.6f, 1e-5f);
    EXPECT_NEAR(thrown[0].velocity[2], 0.6f * std::cos(turn), 1e-5f);
    EXPECT_EQ(GizmoPlug_Eject(p), nullptr);
    GizmoPlug* plain = Make(0x4);
    EXPECT_EQ(GizmoPlug_Eject(plain), nullptr);
}

TEST_F(PlugTest, FindingTheNearestPlug)
{
    GizmoPlug* far = Make(0x1, 5.0f);
    GizmoPlug* nearA = Make(0x2, 1.0f);
    GizmoPlug* nearB = Make(0x1, -1.0f);
    const float at[3] = {0, 0, 0};
    float d = 0.0f;
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, &d, false, false, 0, false, false, nullptr), nearA);
    EXPECT_FLOAT_EQ(d, 1.0f);
    // A given plug is examined alone.
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, &d, false, false, 0, false, false, far), far);
    EXPECT_FLOAT_EQ(d, 25.0f);
    // Filters.
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, nullptr, false, true, 0x1, false, false, nullptr), nearB);
    nearB->SetVisible(0);
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, nullptr, true, true, 0x1, false, false, nullptr), far);
    nearA->pluggedBits = 2;
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, nullptr, false, true, 0x2, true, false, nullptr), nullptr);
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, &d, false, false, 0, false, true, nullptr), nullptr);
    EXPECT_FLOAT_EQ(d, 1.0e9f);
    // A plug behind a wall of the collision world is not found when it asks for the line test; one in the
    // open still is.
    nearA->pluggedBits = 0;
    nearB->SetVisible(1);
    KineAgentTable_Fill();
    KineSolver::Create();
    KineScene scene(64);
    KineMatrix pose = KineIdentity();
    pose.row[3] = KineVec(0.5f, 0.0f, 0.0f);
    std::unique_ptr<RigidBody> wall(kinetest::MakeBoxBody(KineVec(0.1f, 5.0f, 5.0f, 0.0f), pose, 0.0f));
    wall->layer = 5; // a layer the plug's sight ray stops at
    scene.AddEntity(wall.get());
    KineScene* const keptScene = Collision_GetWorld();
    Collision_SetWorld(&scene);
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, nullptr, false, false, 0, false, false, nullptr), nearA)
        << "no line test asked for";
    nearA->plugFlags |= kPlugLineTest;
    nearB->plugFlags |= kPlugLineTest;
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, nullptr, false, false, 0, false, false, nullptr), nearB);
    Collision_SetWorld(keptScene);
    scene.RemoveEntity(wall.get());
}

TEST_F(PlugTest, SectionVersions)
{
    auto oldRecord = [](int32_t version, uint8_t id) {
        Giz r;
        r.raw("plug_name_16byte", 16).vec(1, 2, 3).u16(5).u16(6).u8(id);
        if (version == 2)
            r.u16(7);
        return r;
    };
    GizmoPlug* p = Read(1, oldRecord(1, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->acceptMask, 0);
    EXPECT_FLOAT_EQ(p->reach, 0.5f);
    EXPECT_STREQ(p->name, "plug_name_16byt");
    p = Read(2, oldRecord(2, 3));
    EXPECT_EQ(p->acceptMask, 0x4);
    EXPECT_EQ(p->AngleZ(), 7);
    EXPECT_FLOAT_EQ(p->position[1], 2.0f);

    // Version 10's trailing string is read and dropped; the common record follows.
    Giz v10;
    v10.u16(1).u16(2).u16(3).u16(0x1F).u16(0x6).i8(1).f32(0.8f).str("ignored");
    v10.str("p10").vec(4, 5, 6).u8(1).u8(0).i32(0).u8(0);
    p = Read(10, v10);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "p10");
    EXPECT_EQ(p->acceptMask, 0x1F);
    EXPECT_EQ(p->plugFlags & (kPlugAiDirect | kPlugAiIgnore | kPlugShowItem),
              kPlugAiDirect | kPlugAiIgnore | kPlugShowItem);
    EXPECT_FLOAT_EQ(p->reach, 0.8f);

    // The current layout names a home item only with keepItem and homeItem.
    Giz v13;
    v13.u16(0).u16(0x100).u16(0).u16(0x3).u8(8 | 16 | 64).f32(1.5f).str("Gem");
    v13.str("home").vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0);
    p = Read(13, v13);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->homeItemType, gem);
    EXPECT_EQ(p->plugFlags & (kPlugKeepItem | kPlugHomeItem | kPlugLineTest),
              kPlugKeepItem | kPlugHomeItem | kPlugLineTest);

    // Saved and read back: the same fields.
    const uint32_t savedFlags = p->plugFlags & ~kPlugInView;
    ASSERT_TRUE(SaveAndReload());
    GizmoPlug* back = nullptr;
    for (GizmoBase* g = Plugs()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (std::string(g->name) == "home")
            back = static_cast<GizmoPlug*>(g);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->homeItemType, gem);
    EXPECT_EQ(back->angleY, 0x100);
    EXPECT_FLOAT_EQ(back->reach, 1.5f);
    EXPECT_EQ(back->plugFlags, savedFlags);
}

// A Plug section of a version no record reads (-1) once made gizmos until
// memory ran out; a count past the section's bytes is refused the same way.
// Either refuses the file; the sections before it stay.
TEST_F(PlugTest, SectionsWhoseRecordsReadNothingOrCountPastTheirBytesRefuseTheFile)
{
    Giz v13;
    v13.u16(0).u16(0x100).u16(0).u16(0x3).u8(0).f32(1.5f).str("");
    v13.str("p").vec(0, 0, 0).u8(1).u8(0).i32(0).u8(0);
    struct Case {
        const char* what;
        int32_t version, count;
        const char* reason;
    };
    for (const Case c : {Case{"version -1, the fuzzed count", -1, 0x7FFFFFFF, "more records than it has bytes"},
                         Case{"version -1, three records", -1, 3, "unknown version or empty"},
                         Case{"version 0, one record", 0, 1, "unknown version or empty"},
                         Case{"count past the bytes", 13, 1000, "more records than it has bytes"},
                         Case{"negative count", 13, -1, "more records than it has bytes"}}) {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        Giz before;
        before.i32(0).i32(1).gizmo(1, "before");
        Giz plugs;
        plugs.i32(c.version).i32(c.count).raw(v13.bytes.data(), v13.bytes.size()).raw(v13.bytes.data(), 40);
        Giz file;
        file.i32(11).section("TestA", before).section("Plug", plugs).i32(0).u8(0);
        EXPECT_FALSE(LoadGizBytes(file.bytes)) << c.what;
        EXPECT_EQ(Plugs()->gizmos.count, 0u) << c.what;
        EXPECT_NE(GizmoSys_FindGizmo(sys, kTypeA, "before"), nullptr) << c.what;
        ASSERT_NE(sys->errorText, nullptr);
        EXPECT_NE(std::string(sys->errorText).find(c.reason), std::string::npos) << c.what << ": " << sys->errorText;
        EXPECT_FALSE(BufferedDataFile_IsOpen());
    }
}

TEST_F(PlugTest, ProgressPutsHomeItemsBackAndKeepsWhatIsPlugged)
{
    GizmoPlug* home = Make(0x1, 0.0f, kPlugKeepItem | kPlugHomeItem);
    home->homeItemType = gem;
    gem->plugMask = 0x1;
    GizmoPlug* lock = Make(0x2, 4.0f);
    // A reset makes the home item (not inserted).
    home->Reset(&world);
    GizItem* homeItem = GizItem_FindInPlug(&world, home);
    ASSERT_NE(homeItem, nullptr);
    EXPECT_EQ(homeItem->type, gem);
    EXPECT_EQ(home->pluggedBits, 0);
    GizmoProgress* progress = Plugs()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    // Defaults put the home item in its plug.
    GizmoPlug_SetProgressDefaults(&world, progress);
    EXPECT_EQ(home->item, homeItem);
    EXPECT_EQ(home->pluggedBits, 0x1);
    ASSERT_EQ(GizmoPlug_Insert(lock, nullptr, 0x2, nullptr, gem), 1);
    lock->SetActive(0);
    Plugs()->SaveProgress(&world, progress);
    EXPECT_EQ(progress->items[2]->GetShort(1), 0x2);
    // The kept home item is saved by its ordinal, the lock's type by its index.
    const int32_t ordinal = GizmoPlug_PersistentOrdinal(homeItem);
    ASSERT_GE(ordinal, 0);
    EXPECT_EQ(progress->items[3]->GetShort(0), ordinal);
    EXPECT_EQ(static_cast<uint16_t>(progress->items[3]->GetShort(1)), 0xFFFF);
    EXPECT_EQ(progress->items[4]->GetShort(1), 1);

    Plugs()->LoadProgress(&world, progress);
    EXPECT_FALSE(lock->flags & kGizmoActive);
    EXPECT_EQ(lock->pluggedBits, 0x2);
    EXPECT_EQ(lock->itemType, gem);
    EXPECT_EQ(lock->item, nullptr);
    EXPECT_EQ(home->item, homeItem);
    EXPECT_EQ(home->itemType, gem);
    delete progress;

    // The level's sound list has the plug's sound; a clone copies the plug's fields.
    LevelSfxList_Clear(&world.levelSfx);
    Plugs()->PreloadSounds(&world, 0, 0, 0);
    ASSERT_EQ(world.levelSfx.count, 1);
    EXPECT_EQ(world.levelSfx.entries[0].sample, sound.Index("plugged"));
    auto* copy = static_cast<GizmoPlug*>(Plugs()->CloneGizmo(&world, lock, nullptr, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->acceptMask, 0x2);
    EXPECT_EQ(copy->itemType, gem);
    EXPECT_EQ(Plugs()->CloneGizmo(nullptr, lock, nullptr, 0, 0, 0, 0), nullptr);
}

TEST_F(PlugTest, TheHighlightFollowsAPlayerWithSomethingThatFits)
{
    // The camera at the origin looks along +z: a plug ten ahead is in view, one behind is not.
    const RYCAMERA keptCamera = ryFrameState.currentCamera;
    RYCAMERA& cam = ryFrameState.currentCamera;
    ry::test::LookAlongZ(cam);
    CharacterInstance* keptPlayers[kMaxPlayers];
    std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), keptPlayers);
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);

    GizmoPlug* ahead = Make(0x1);
    ahead->position[2] = 10.0f;
    GizmoPlug* behind = Make(0x1);
    behind->position[2] = -10.0f;
    behind->plugFlags |= kPlugInView;
    // Without a player offering a fit the highlight fades at three a second.
    ahead->highlight = 1.0f;
    Plugs()->PostUpdate(&world, 0.1f);
    EXPECT_TRUE(ahead->plugFlags & kPlugInView);
    EXPECT_FALSE(behind->plugFlags & kPlugInView);
    EXPECT_NEAR(ahead->highlight, 0.7f, 1e-6f);
    for (int i = 0; i < 5; ++i)
        Plugs()->PostUpdate(&world, 0.1f);
    EXPECT_FLOAT_EQ(ahead->highlight, 0.0f);
    EXPECT_FLOAT_EQ(behind->highlight, 0.0f);

    std::copy(std::begin(keptPlayers), std::end(keptPlayers), PlayerSlots);
    cam = keptCamera;
}
// Plugs and complex gizmos on the game's own item routines, in a level with an item manager and
// one item type.
constexpr GizmoTypeTableRow kPlugItemTypes[] = {
    {RegisterTestA, nullptr}, {Plug_Register, nullptr}, {GizItem_Register, "GizItems"}, {nullptr, nullptr}};

class GameItemRoutinesTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kPlugItemTypes; }
    void SetUp() override
    {
        kept_ = std::make_unique<KeptGizmoTypeHooks>();
        savedItemType_ = gGizItemType;
        savedWorld_ = gCurrentWorld;
        GizmoFixture::SetUp();
        world.gizmoSys = sys;
        // The level's key object; each key item shows an instance of it.
        specials_.emplace(world);
        specials_->Add("key_obj");
        static const char kText[] = "item_type Key\n obj key_obj\n plug_id 1\n}\n";
        gCurrentWorld = &world;
        types_ = gizmo_test::LevelItemTypes(&world, region_, kText);
        ASSERT_NE(types_, nullptr);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        specials_.reset(); // after the items have let go of their instances
        ItemTypes_RemoveAll();
        kept_.reset();
        gGizItemType = savedItemType_;
        gCurrentWorld = savedWorld_;
    }
    ItemTypeTable* types_ = nullptr;
    std::optional<gizmo_test::LevelSpecials> specials_;

private:
    alignas(16) uint8_t region_[16384];
    std::unique_ptr<KeptGizmoTypeHooks> kept_;
    int32_t savedItemType_ = -1;
    WorldInfo* savedWorld_ = nullptr;
};

// A plug's reset makes its home item from the home type and becomes its home; a later reset
// finds that item instead of making another.
TEST_F(GameItemRoutinesTest, APlugsResetMakesTheHomeItemOnceAndIsItsHome)
{
    ItemType* key = ItemType_FindByName(&world, "Key");
    ASSERT_NE(key, nullptr);
    auto* p = static_cast<GizmoPlug*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 1), &world, nullptr, 0, 0));
    p->plugFlags = kPlugKeepItem | kPlugHomeItem;
    p->homeItemType = key;
    p->acceptMask = 1;
    p->Reset(&world);
    GizItem* home = GizItem_FindInPlug(&world, p);
    ASSERT_NE(home, nullptr) << "made from the home type";
    EXPECT_EQ(home->type, key);
    p->Reset(&world);
    EXPECT_EQ(GizItem_FindInPlug(&world, p), home);
    int32_t keys = 0;
    GizmoManager* items = GizmoSys_GetManager(sys, 2);
    for (GizmoBase* g = items->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        keys += g->templateGizmo && static_cast<GizItem*>(g)->type == key;
    EXPECT_EQ(keys, 1) << "the second reset made no other";
}

// A complex gizmo's reward item type: by name without regard to case, and its name by index.
TEST_F(GameItemRoutinesTest, AComplexGizmosRewardItemTypeIsFoundByNameAndIndex)
{
    const int32_t index = ComplexGizmo_ItemTypeByName("key");
    ASSERT_GE(index, 0);
    EXPECT_STREQ(ComplexGizmo_ItemTypeName(index), "Key");
    EXPECT_EQ(ItemType_GetByIndex(&world, index), ItemType_FindByName(&world, "Key"));
    EXPECT_EQ(ComplexGizmo_ItemTypeByName("NoSuchItem"), -1);
}

// An item put into a plug that shows its item keeps its visible bit and hides only its model.
TEST_F(GameItemRoutinesTest, APlugThatShowsItsItemHidesOnlyTheModel)
{
    ItemType* key = ItemType_FindByName(&world, "Key");
    ASSERT_NE(key, nullptr);
    auto* p = static_cast<GizmoPlug*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 1), &world, nullptr, 0, 0));
    p->plugFlags = kPlugKeepItem | kPlugShowItem;
    p->acceptMask = 1;
    GizItem* item = GizItem_CreateFromType(&world, key, 0, 1, nullptr);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->special, nullptr);
    item->special->object->SetVisible(1);
    ASSERT_EQ(GizmoPlug_Insert(p, nullptr, 1, item, nullptr), 1);
    EXPECT_EQ(item->special->object->IsVisible(), 0) << "the model is hidden";
    EXPECT_TRUE(item->flags & kGizmoVisible);
    EXPECT_FALSE(item->flags & kGizmoActive);
    EXPECT_EQ(p->item, item);
}

} // namespace
