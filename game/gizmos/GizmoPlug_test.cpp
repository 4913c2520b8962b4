#include "game/gizmos/GizmoPlug.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSoundTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoTypeHooksKept_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/specials/KuboSpecial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kPlugTypes[] = {{RegisterTestA, nullptr}, {Plug_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypePlug = 1;

// Item types by name; items are test gizmos whose value is their flags.
struct FakeType {
    std::string name;
    int32_t sound;
    int32_t index;
};

class PlugTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kPlugTypes; }
    void SetUp() override
    {
        saved_ = gGizmoPlug;
        savedSeed_ = Game_GetRandomSeed();
        GizmoFixture::SetUp();
        self = this;
        gGizmoPlug = GizmoPlugHooks{};
        gGizmoPlug.itemFlags = [](GizmoBase* g) { return static_cast<TestGizmo*>(g)->value; };
        gGizmoPlug.itemType = [](GizmoBase* g) -> void* { return self->typeOf.count(g) ? self->typeOf[g] : nullptr; };
        gGizmoPlug.itemInPlug = [](GizmoBase* g) { return self->inPlug.count(g) > 0; };
        gGizmoPlug.setItemInPlug = [](GizmoBase* g, bool in) {
            if (in)
                self->inPlug.insert(g);
            else
                self->inPlug.erase(g);
        };
        gGizmoPlug.typeInsertSound = [](void* t) { return static_cast<FakeType*>(t)->sound; };
        // The game's sounds: the plug's game sound and the gem type's own insert sound.
        sound.Start({"plugged", "gem"});
        savedPlugSample_ = gGameSfx.samples[kPlugSound];
        gGameSfx.samples[kPlugSound] = static_cast<int16_t>(sound.Index("plugged"));
        gem.sound = sound.Index("gem");
        gGizmoPlug.typeByName = [](WorldInfo*, const char* name) -> void* {
            for (FakeType* t : {&self->key, &self->gem})
                if (t->name == name)
                    return t;
            return nullptr;
        };
        gGizmoPlug.typeName = [](void* t) { return static_cast<FakeType*>(t)->name.c_str(); };
        gGizmoPlug.typeIndex = [](void* t) { return static_cast<FakeType*>(t)->index; };
        gGizmoPlug.typeByIndex = [](WorldInfo*, int32_t i) -> void* { return i == 1 ? &self->gem : nullptr; };
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoPlug = saved_;
        gGameSfx.samples[kPlugSound] = savedPlugSample_;
        sound.Stop();
        Game_SetRandomSeed(savedSeed_);
        self = nullptr;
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
    TestGizmo* Item(uint16_t itemFlags, FakeType* type)
    {
        TestGizmo* g = Place(kTypeA, "item", itemFlags);
        typeOf[g] = type;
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
    FakeType key{"Key", -1, 0};
    FakeType gem{"Gem", 40, 1};
    std::map<GizmoBase*, FakeType*> typeOf;
    std::set<GizmoBase*> inPlug;
    SoundRig sound;
    int16_t savedPlugSample_ = -1;
    uint32_t savedSeed_ = 0;
    static inline PlugTest* self = nullptr;

private:
    GizmoPlugHooks saved_{};
};

TEST_F(PlugTest, OutputsShowOnlyTheAcceptedBitsTheItemBrought)
{
    GizmoPlug* p = Make(0x2);
    EXPECT_EQ(p->GetNumOutputs(), 7);
    EXPECT_EQ(p->GetOutput(6, 0), 1u);
    TestGizmo* item = Item(0x3, &key);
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
    EXPECT_EQ(p->itemType, &key);
    // The key has no insert sound of its own: game sound 277.
    EXPECT_EQ(sound.Voices("plugged"), 1);
    EXPECT_EQ(sound.Voices("gem"), 0);

    // Switching an inactive plug on empties it without touching its item references.
    p->SetActive(1);
    EXPECT_EQ(p->pluggedBits, 0x2);
    p->SetActive(0);
    p->SetActive(1);
    EXPECT_EQ(p->pluggedBits, 0);
    EXPECT_EQ(p->itemType, &key);
}

TEST_F(PlugTest, RefusedInsertsChangeNothing)
{
    GizmoPlug* p = Make(0x1);
    TestGizmo* item = Item(0x1, &gem);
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
    EXPECT_EQ(GizmoPlug_Insert(other, nullptr, 1, nullptr, &key), 0);
    EXPECT_EQ(other->itemType, &gem);
    EXPECT_EQ(GizmoPlug_CanTakeItem(other), 0);
    EXPECT_EQ(GizmoPlug_CanTakeItem(p), 1);
}

TEST_F(PlugTest, KeptItemsSitAtThePlugAndComeOutAgain)
{
    GizmoPlug* p = Make(0x4, 3.0f, kPlugKeepItem | kPlugShowItem);
    p->angleY = 0x4000;
    TestGizmo* item = Item(0x4, &gem);
    static std::vector<float> placedAt;
    static std::vector<float> thrown;
    static int32_t hidden;
    placedAt.clear();
    thrown.clear();
    hidden = 0;
    gGizmoPlug.placeItemAtMatrix = [](GizmoBase*, const float* m) { placedAt.assign(m, m + 16); };
    gGizmoPlug.showItemModel = [](GizmoBase*, int32_t on) { hidden += on ? 0 : 1; };
    gGizmoPlug.throwItem = [](GizmoBase*, const float*, const float* v) { thrown.assign(v, v + 3); };
    // The throw's direction is the game's next random angle.
    Game_SetRandomSeed(5);
    const float turn = static_cast<float>(Game_Random() & 0xFFFFu) * (6.2831853f / 65536.0f);
    Game_SetRandomSeed(5);
    EXPECT_EQ(GizmoPlug_PopOut(p), nullptr);
    ASSERT_EQ(GizmoPlug_Insert(p, nullptr, 0x4, item, nullptr), 1);
    EXPECT_EQ(p->item, item);
    ASSERT_EQ(placedAt.size(), 16u);
    EXPECT_FLOAT_EQ(placedAt[12], 3.0f);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(item->flags & kGizmoVisible); // only its model is hidden
    // Popping out: ejected, thrown at 0.6 along the random angle and up.
    EXPECT_EQ(GizmoPlug_PopOut(p), item);
    EXPECT_EQ(p->item, nullptr);
    EXPECT_EQ(p->pluggedBits, 0);
    EXPECT_TRUE(item->flags & kGizmoActive);
    EXPECT_EQ(inPlug.count(item), 0u);
    ASSERT_EQ(thrown.size(), 3u);
    EXPECT_NEAR(thrown[0], 0.6f * std::sin(turn), 1e-5f);
    EXPECT_NEAR(thrown[1], 0.6f, 1e-5f);
    EXPECT_NEAR(thrown[2], 0.6f * std::cos(turn), 1e-5f);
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
    // A plug behind something is not found when it asks for the line test.
    static bool blocked;
    blocked = true;
    gGizmoPlug.rayHits = [](const float*, const float*) { return blocked; };
    nearA->plugFlags |= kPlugLineTest;
    EXPECT_EQ(GizmoPlug_FindNearest(Plugs(), at, nullptr, false, false, 0, false, false, nullptr), nearB);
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
    EXPECT_EQ(p->homeItemType, &gem);
    EXPECT_EQ(p->plugFlags & (kPlugKeepItem | kPlugHomeItem | kPlugLineTest),
              kPlugKeepItem | kPlugHomeItem | kPlugLineTest);

    // Saved and read back: the same fields.
    const uint32_t savedFlags = p->plugFlags & ~kPlugInView;
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(bytes));
    GizmoPlug* back = nullptr;
    for (GizmoBase* g = Plugs()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (std::string(g->name) == "home")
            back = static_cast<GizmoPlug*>(g);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->homeItemType, &gem);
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
    home->homeItemType = &gem;
    GizmoPlug* lock = Make(0x2, 4.0f);
    static GizmoBase* homeItem;
    homeItem = nullptr;
    gGizmoPlug.findItemByHome = [](WorldInfo*, GizmoBase*) { return homeItem; };
    gGizmoPlug.createItemFromType = [](WorldInfo*, void* type, const float*) -> GizmoBase* {
        homeItem = self->Item(0x1, static_cast<FakeType*>(type));
        return homeItem;
    };
    // A reset makes the home item (not inserted).
    home->Reset(&world);
    ASSERT_NE(homeItem, nullptr);
    EXPECT_EQ(home->pluggedBits, 0);
    GizmoProgress* progress = Plugs()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    // Defaults put the home item in its plug.
    GizmoPlug_SetProgressDefaults(&world, progress);
    EXPECT_EQ(home->item, homeItem);
    EXPECT_EQ(home->pluggedBits, 0x1);
    ASSERT_EQ(GizmoPlug_Insert(lock, nullptr, 0x2, nullptr, &gem), 1);
    lock->SetActive(0);
    Plugs()->SaveProgress(&world, progress);
    EXPECT_EQ(progress->items[2]->GetShort(1), 0x2);
    EXPECT_EQ(static_cast<uint16_t>(progress->items[3]->GetShort(0)), 0xFFFF); // not persistent
    EXPECT_EQ(progress->items[4]->GetShort(1), 1);

    Plugs()->LoadProgress(&world, progress);
    EXPECT_FALSE(lock->flags & kGizmoActive);
    EXPECT_EQ(lock->pluggedBits, 0x2);
    EXPECT_EQ(lock->itemType, &gem);
    EXPECT_EQ(lock->item, nullptr);
    delete progress;

    // The level's sound list has the plug's sound; a clone copies the plug's fields.
    LevelSfxList_Clear(&world.levelSfx);
    Plugs()->PreloadSounds(&world, 0, 0, 0);
    ASSERT_EQ(world.levelSfx.count, 1);
    EXPECT_EQ(world.levelSfx.entries[0].sample, sound.Index("plugged"));
    auto* copy = static_cast<GizmoPlug*>(Plugs()->CloneGizmo(&world, lock, nullptr, 0, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->acceptMask, 0x2);
    EXPECT_EQ(copy->itemType, &gem);
    EXPECT_EQ(Plugs()->CloneGizmo(nullptr, lock, nullptr, 0, 0, 0, 0), nullptr);
}

TEST_F(PlugTest, TheHighlightFollowsAPlayerWithSomethingThatFits)
{
    GizmoPlug* p = Make(0x1);
    static bool offers;
    static std::vector<float> drawn;
    offers = true;
    drawn.clear();
    gGizmoPlug.playerOffersFit = [](GizmoBase*, uint16_t mask) { return offers && mask == 0x1; };
    gGizmoPlug.drawHighlight = [](const float*, float h) { drawn.push_back(h); };
    gGizmoPlug.boxInView = [](const float* min, const float* max, const float*) { return min[0] == -0.2f && max[0] == 0.2f; };
    Plugs()->PostUpdate(&world, 0.1f);
    EXPECT_NEAR(p->highlight, 0.3f, 1e-6f);
    EXPECT_TRUE(p->plugFlags & kPlugInView);
    for (int i = 0; i < 5; ++i)
        Plugs()->PostUpdate(&world, 0.1f);
    EXPECT_FLOAT_EQ(p->highlight, 1.0f);
    // Plugged without keepItem: the highlight goes.
    p->pluggedBits = 1;
    Plugs()->PostUpdate(&world, 0.1f);
    EXPECT_NEAR(p->highlight, 0.7f, 1e-6f);
    EXPECT_EQ(drawn.size(), 7u);
}
// Plugs and complex gizmos on the game's own item routines, in a level with an item manager and
// one item type.
constexpr GizmoTypeTableRow kPlugItemTypes[] = {
    {RegisterTestA, nullptr}, {Plug_Register, nullptr}, {GizItem_Register, "GizItems"}, {nullptr, nullptr}};

// The level's key object: a special without a scene object, and whether it is shown.
KuboSpecial* KeyObject()
{
    static KuboSpecial key(nullptr);
    return &key;
}
int32_t gKeyObject = 0;

class GameItemRoutinesTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kPlugItemTypes; }
    void SetUp() override
    {
        kept_ = std::make_unique<KeptGizmoTypeHooks>();
        savedItemType_ = gGizItemType;
        savedWorld_ = gCurrentWorld;
        GizmoFixture::SetUp();
        GizmoTypes_InstallGameHooks();
        world.gizmoSys = sys;
        // The level's scene objects stand as one special without a scene (none is loaded here).
        savedItemHooks_ = gGizItemHooks;
        gGizItemHooks = GizItemHooks{};
        gGizItemHooks.findSpecial = [](WorldInfo*, const char*) { return KeyObject(); };
        gGizItemHooks.instanceSpecial = [](WorldInfo*, KuboSpecial* s) { return s; };
        gGizItemHooks.showSpecial = [](KuboSpecial*, int32_t on) { gKeyObject = on; };
        ItemTypes_RemoveAll();
        static const char kText[] = "item_type Key\n obj key_obj\n plug_id 1\n}\n";
        uint8_t* c = region_;
        uint8_t* e = region_ + sizeof region_;
        types_ = ItemTypes_LoadMem("t", reinterpret_cast<const uint8_t*>(kText), sizeof kText - 1, &c, &e);
        ASSERT_NE(types_, nullptr);
        ItemTypes_AddContainer(nullptr, types_);
        gCurrentWorld = &world;
        GizItemManager_CreateTypeTemplates(&world, types_);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        ItemTypes_RemoveAll();
        kept_.reset();
        gGizItemHooks = savedItemHooks_;
        gGizItemType = savedItemType_;
        gCurrentWorld = savedWorld_;
    }
    ItemTypeTable* types_ = nullptr;

private:
    alignas(16) uint8_t region_[16384];
    std::unique_ptr<KeptGizmoTypeHooks> kept_;
    GizItemHooks savedItemHooks_{};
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
    ASSERT_NE(gGizmoPlug.createItemFromType, nullptr);
    ASSERT_NE(gGizmoPlug.findItemByHome, nullptr);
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
    gKeyObject = 1;
    ASSERT_EQ(GizmoPlug_Insert(p, nullptr, 1, item, nullptr), 1);
    EXPECT_EQ(gKeyObject, 0) << "the model is hidden";
    EXPECT_TRUE(item->flags & kGizmoVisible);
    EXPECT_FALSE(item->flags & kGizmoActive);
    EXPECT_EQ(p->item, item);
}

} // namespace
