/*
 * Runs level items through their whole life: read from a gizmo section, picked up, thrown,
 * plugged, sent home, respawned, and hidden or handed back after a reload. The fixture builds a
 * world with one scene object and two item types, and each test feeds it section bytes made in
 * memory. Loading fills the item manager's list, and the tests reach items by their place in that
 * list. A reload destroys the gizmo system, so item pointers from before it are dead. Tests that
 * touch global tables, player slots or hooks save them first and put them back at the end.
 */
#include "game/items/GizItem.h"
#include "game/items/ThrownFlightsTestSupport_test.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemWorld.h"
#include "game/items/ThrownItems.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "game/characters/CharacterPool.h"
#include "game/items/ItemUse.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/FixedActionIds.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemGlow.h"
#include "game/items/ItemGlowTestSupport_test.h"
#include "game/items/ItemNamesTestSupport_test.h"
#include "game/items/ItemsInstall.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/specials/KuboSpecial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace gizmo_test;

namespace {

void RegisterItems(uint32_t typeIndex, GizmoTypeDescriptor* d) { GizItem_Register(typeIndex, d); }
// Breakables before items, as the game registers them: a file's items name breakables already read.
constexpr GizmoTypeTableRow kItemTypes[] = {
    {RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {RegisterItems, "GizItems"}, {nullptr, nullptr}};

class GizItemTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kItemTypes; }
    // The type ids and the current world are globals, so they are saved before the base set-up,
    // which works with the type table. The scene's crate_obj is in place before a test loads a
    // section, because an item gets its instance of it during the load.
    void SetUp() override
    {
        savedType_ = gGizItemType;
        savedBlowUpType_ = gBlowUpTypeId;
        savedWorld_ = gCurrentWorld;
        GizmoFixture::SetUp();
        // The level's crate object; each item shows an instance of it.
        specials_ = std::make_unique<LevelSpecials>(world);
        specials_->Add("crate_obj");
        savedFrame_ = RyFrameCounter.load();
        RyFrameCounter = 0;
        ItemTypes_RemoveAll();
        // Crate becomes records[0] and Ghost records[1], and the tests rely on that order. The
        // scene has no object called "ghost", so a Ghost has something to show only when its
        // section names crate_obj.
        static const char kText[] = "item_type Crate\n obj crate_obj\n lifetime 2\n respawn_time 3\n plug_id 1\n pickup_glow\n}\n"
                                    "item_type Ghost\n obj ghost\n respawn_invisible\n}\n";
        uint8_t* c = region_;
        uint8_t* e = region_ + sizeof region_;
        types_ = ItemTypes_LoadMem("t", reinterpret_cast<const uint8_t*>(kText), sizeof kText - 1, &c, &e);
        ItemTypes_AddContainer(nullptr, types_);
        ItemTypes_ResolveAll(nullptr, 0);
        // Loaded persistent items take this number as the level of their placement. Tests make an
        // item foreign by writing another number, such as 6 or 9, into its placement.
        world.levelIndex = 5;
        gCurrentWorld = &world;
    }
    // The base tear-down runs first because it ends the gizmos, which still hold scene instances
    // and point at item types. The saved globals go back last.
    void TearDown() override
    {
        GizmoFixture::TearDown();
        specials_.reset(); // after the items have let go of their instances
        ItemTypes_RemoveAll();
        gGizItemType = savedType_;
        gBlowUpTypeId = savedBlowUpType_;
        RyFrameCounter = savedFrame_;
        gCurrentWorld = savedWorld_;
    }
    // 2 is the row of RegisterItems in kItemTypes. Reordering that table without changing this
    // number would cast another type's manager.
    GizItemManager* Items() { return static_cast<GizItemManager*>(GizmoSys_GetManager(sys, 2)); }
    // A breakable of the level, found by its gizmo name.
    BlowUp* Breakable(const char* name)
    {
        auto* b = static_cast<BlowUp*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, gBlowUpTypeId), &world, nullptr, 0, 0));
        std::strcpy(b->name, name);
        b->data = new BlowUpData; // a placed breakable's own record, saved with the level
        b->ownsData = true;
        return b;
    }
    GizItem* First() { return static_cast<GizItem*>(Items()->gizmos.First()); }
    // Walks the list anew at each call, so after a reload it gives the new item. With fewer than
    // one item in the list it must not be called.
    GizItem* Second() { return static_cast<GizItem*>(CSListHeader<GizmoBase>::Next(Items()->gizmos.First())); }
    // Loads `count` plain crates of the world's gizmo system (persistent or not), in list order.
    std::vector<GizItem*> LoadCrates(int32_t count, int32_t persistent)
    {
        world.gizmoSys = sys;
        Giz body;
        // One version 7 record: three angles, type name, object name, plug mask, breakable name,
        // persistent flag and a last word left at 0. The breakable name is empty, so these crates
        // hang on nothing.
        for (int32_t i = 0; i < count; ++i)
            body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(persistent).i32(0);
        std::vector<GizItem*> items;
        // A failed load gives an empty vector. Callers assert the size before they index it.
        if (!LoadGizBytes(Section(7, count, body).bytes))
            return items;
        // Collects what the manager holds, not just what this call loaded, so a test that loads
        // twice has to delete the earlier items for the count to match.
        for (GizmoBase* g = Items()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            items.push_back(static_cast<GizItem*>(g));
        return items;
    }
    static Giz Section(int32_t version, int32_t count, const Giz& body)
    {
        // The record count is written apart from the records, so the caller keeps `count` in step
        // with `body`. The version decides how each record is read: 6 has no breakable name, 7 has
        // one.
        Giz s;
        s.i32(version).i32(count).raw(body.bytes.data(), body.bytes.size());
        Giz file;
        file.i32(3).section("GizItems", s).i32(0).u8(0);
        return file;
    }
    KuboSpecial* Object(GizItem* item) { return item->special; }
    // The level object an item's own instance was made from.
    static std::string TemplateName(GizItem* item)
    {
        // Gives an empty string when the item has no instance, so a comparison fails cleanly where
        // a null pointer would crash.
        return item->special && item->special->templateSpecial ? item->special->templateSpecial->Name() : "";
    }
    // Asks the scene object itself, not the item's flags. The two can differ: a blinking item is
    // shown in some frames while it is still not available.
    static int Shown(KuboSpecial* s) { return s->object->IsVisible(); }

    // Memory the item types are loaded into; types_ and the items' type pointers lead here, so it
    // has to last as long as the items do.
    alignas(16) uint8_t region_[1 << 14] = {};
    ItemTypeTable* types_ = nullptr;
    int32_t savedType_ = -1;
    int32_t savedBlowUpType_ = -1;
    std::unique_ptr<LevelSpecials> specials_;
    uint32_t savedFrame_ = 0;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(GizItemTest, SectionsReadBackAndVersionSixHasNoBreakable)
{
    world.gizmoSys = sys;
    // Made before the section is loaded, because the item looks for its breakable by name while it
    // is being read.
    BlowUp* const barrel = Breakable("barrel");
    Giz body;
    body.u16(0x100).u16(0x200).u16(0x300).str("Crate").str("crate_obj").u16(0x8).str("barrel").i32(1).i32(0);
    // A type name no type has: no scene object, no placement.
    body.u16(0).u16(0).u16(0).str("Nothing").str("crate_obj").u16(0).str("").i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(7, 2, body).bytes));
    ASSERT_EQ(Items()->gizmos.count, 2u);
    GizItem* a = First();
    EXPECT_EQ(a->angleX, 0x100);
    EXPECT_EQ(a->angleY, 0x200);
    EXPECT_EQ(a->AngleZ(), 0x300);
    EXPECT_EQ(a->type, &types_->records[0]);
    ASSERT_NE(a->special, nullptr);
    EXPECT_EQ(TemplateName(a), "crate_obj");
    EXPECT_EQ(a->plugMask, 0x8);
    // 0x8 is the mask stored with this item. The added 0x1 is not in its record; its type is the
    // one with "plug_id 1".
    EXPECT_EQ(GizItem::GetItemFlags(a), 0x9);
    EXPECT_EQ(a->breakable, barrel);
    EXPECT_FLOAT_EQ(a->lifetime, 2.0f);
    EXPECT_EQ(a->placement.persistent, 1);
    EXPECT_EQ(a->placement.level, 5);
    // The first persistent item of the load gets ordinal 0. Together with level 5 this is the
    // identity that the persistence table compares.
    EXPECT_EQ(a->placement.ordinal, 0);
    GizItem* b = Second();
    EXPECT_EQ(b->type, nullptr);
    EXPECT_EQ(b->special, nullptr);
    // The record asked for a persistent item, but with no type found the flag is dropped, so the
    // item takes no part in carry-over.
    EXPECT_EQ(b->placement.persistent, 0);

    // Saved and read back: the same fields.
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    // From here a, b and barrel point at destroyed gizmos. That is why the breakable read back is
    // checked by its name and not against barrel.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    // The world still points at the destroyed system until this line, so it must be set again
    // before the load. Each reload in these tests repeats the same three steps.
    world.gizmoSys = sys;
    ASSERT_TRUE(LoadGizBytes(bytes));
    ASSERT_EQ(Items()->gizmos.count, 2u);
    GizItem* back = First();
    EXPECT_EQ(back->angleX, 0x100);
    EXPECT_EQ(back->angleY, 0x200);
    EXPECT_EQ(back->AngleZ(), 0x300);
    EXPECT_EQ(back->type, &types_->records[0]);
    ASSERT_NE(back->special, nullptr);
    EXPECT_EQ(TemplateName(back), "crate_obj");
    EXPECT_EQ(back->plugMask, 0x8);
    ASSERT_NE(back->breakable, nullptr) << "the breakable was saved with the level and found again by its name";
    EXPECT_STREQ(back->breakable->name, "barrel");

    // Version 6: no breakable name; the next record is still read in step.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    world.gizmoSys = sys;
    Giz v6;
    // "crate_obj_7" is no type's name. It is resolved because it begins with crate_obj, the obj
    // name of Crate.
    v6.u16(1).u16(2).u16(3).str("crate_obj_7").str("crate_obj").u16(0x2).i32(1).i32(0);
    v6.u16(4).u16(5).u16(6).str("Crate").str("crate_obj").u16(0x4).i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(6, 2, v6).bytes));
    ASSERT_EQ(Items()->gizmos.count, 2u);
    EXPECT_EQ(First()->type, &types_->records[0]); // by the obj-name prefix
    EXPECT_EQ(First()->breakable, nullptr);
    EXPECT_EQ(Second()->angleX, 4);
    EXPECT_EQ(Second()->plugMask, 0x4);
    // Both records are persistent, so they are numbered 0 and 1 in file order.
    EXPECT_EQ(Second()->placement.ordinal, 1);
}

TEST_F(GizItemTest, RespawnHidesThenBlinksThenComesBack)
{
    Giz body;
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(7, 1, body).bytes));
    GizItem* item = First();
    item->Reset(&world);
    // 1 means that the item still exists and now waits at home; 0 would mean it was deleted on the
    // way.
    EXPECT_EQ(GizItem::ReturnHome(item), 1);
    EXPECT_FLOAT_EQ(item->respawn, 3.0f);
    EXPECT_EQ(item->itemFlags & kGizItemAvailable, 0);
    EXPECT_EQ(Shown(Object(item)), 0);
    // 0.1 s frames: hidden for the first 1.0 s, then 3 frames shown, 3 hidden.
    std::string seen;
    for (int frame = 0; frame < 29; ++frame) {
        RyFrameCounter = static_cast<uint32_t>(frame);
        // Hidden by hand before each update, so a '#' can come only from that frame's Update and
        // not from an earlier one.
        Object(item)->object->SetVisible(0);
        Items()->Update(&world, 0.1f);
        seen += Shown(Object(item)) ? '#' : '.';
    }
    // Respawn runs from 3.0 down to 2.0 here. Frames 0 to 2 and 6 to 8 have a counter mod 6 below
    // 3 and would show the item if this first second were not kept dark.
    EXPECT_EQ(seen.substr(0, 10), "..........");
    // Frames 10 and 11 give 4 and 5 mod 6, so they are hidden; 12 to 14 give 0 to 2 and are shown;
    // 15 to 17 are hidden again, and 18 to 20 shown.
    EXPECT_EQ(seen.substr(10, 12), "..###...###."); // shown while the frame counter mod 6 is below 3
    EXPECT_EQ(item->itemFlags & kGizItemAvailable, 0);
    Items()->Update(&world, 0.1f);
    // The 29 frames took off about 2.9 s. The 30th may leave a rounding remainder of the 3.0, so a
    // 31st makes sure that the time has run out; respawn then stands at 0 and not below it.
    Items()->Update(&world, 0.1f);
    EXPECT_FLOAT_EQ(item->respawn, 0.0f);
    EXPECT_NE(item->itemFlags & kGizItemAvailable, 0);
    EXPECT_TRUE(item->IsOn());
    EXPECT_EQ(Shown(Object(item)), 1);
}

// The manager's frame offers every lying item to the game's flooded-item
// hook; a hook that sends an item home may delete it mid-pass.
std::vector<GizItem*> gOffered;
TEST_F(GizItemTest, EveryLyingItemIsOfferedToTheFloodHookEachFrame)
{
    void* const saved = gItemHookSlots[kItemHookCheckFlooded];
    Giz body;
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(7, 3, body).bytes));
    GizItem* elsewhere = First();
    GizItem* carried = Second();
    GizItem* lying = static_cast<GizItem*>(CSListHeader<GizmoBase>::Next(carried));
    for (GizItem* item : {elsewhere, carried, lying})
        item->Reset(&world);
    ASSERT_NE(lying->itemFlags & kGizItemAvailable, 0);
    carried->itemFlags |= kGizItemCarried;
    // The world is level 5, so this placement belongs elsewhere and ReturnHome deletes the item.
    // As it is first in the list, the pass has to go on after losing the item it was at.
    elsewhere->placement.level = 6; // sent home, it is deleted
    gOffered.clear();
    // The unary plus turns the lambda into a plain function pointer that fits the slot. That works
    // only without captures, so the offered items are gathered in a variable at namespace scope.
    gItemHookSlots[kItemHookCheckFlooded] = reinterpret_cast<void*>(+[](GizItem* item) {
        gOffered.push_back(item);
        GizItem::ReturnHome(item);
        return 1;
    });
    Items()->Update(&world, 0.1f);
    EXPECT_EQ(gOffered.size(), 2u) << "a carried item is its holder's business";
    // Only the last entry is compared, since the first points at the item that was deleted during
    // the pass.
    EXPECT_EQ(gOffered.back(), lying);
    EXPECT_EQ(Items()->gizmos.count, 2u);
    EXPECT_EQ(lying->itemFlags & kGizItemAvailable, 0) << "sent home";
    // Gone home, it waits to respawn and is not offered again.
    gOffered.clear();
    Items()->Update(&world, 0.1f);
    EXPECT_TRUE(gOffered.empty());
    // The ASSERTs that can leave this test early stand before the hook is set, so a failure cannot
    // leave it in the slot for later tests.
    gItemHookSlots[kItemHookCheckFlooded] = saved;
}

TEST_F(GizItemTest, InvisibleRespawnAndOtherLevelsAndProgress)
{
    Giz body;
    body.u16(0).u16(0).u16(0).str("Ghost").str("crate_obj").u16(0).str("").i32(1).i32(0);
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(7, 2, body).bytes));
    GizItem* ghost = First();
    GizItem* crate = Second();
    ghost->Reset(&world);
    EXPECT_EQ(GizItem::ReturnHome(ghost), 1);
    // respawn_invisible skips the countdown: the item is available at once, but switched off and
    // hidden. A Crate in the same place would start at 3.0 and be unavailable.
    EXPECT_FLOAT_EQ(ghost->respawn, 0.0f);
    EXPECT_EQ(ghost->flags & (kGizmoActive | kGizmoVisible), 0u);
    EXPECT_NE(ghost->itemFlags & kGizItemAvailable, 0);

    // Progress: saved bits come back; without a record every item is reset.
    GizmoProgress* progress = Items()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    // Saved while the ghost is off and the crate is on. The crate is then switched off, so each of
    // the two loads below has something to change.
    Items()->SaveProgress(&world, progress);
    crate->SetActive(0);
    // Without a record both items end up on, including the ghost that was off. With the record,
    // the ghost is off again and its scene object hidden.
    Items()->LoadProgress(&world, nullptr);
    EXPECT_TRUE(crate->IsOn());
    EXPECT_TRUE(ghost->IsOn());
    Items()->LoadProgress(&world, progress);
    EXPECT_FALSE(ghost->IsOn());
    EXPECT_EQ(Shown(Object(ghost)), 0);
    EXPECT_TRUE(crate->IsOn());
    delete progress;

    // A persistent item of another level is deleted on its way home.
    crate->placement.level = 6;
    // 0 reports that the item is gone, so `crate` may not be used after this line.
    EXPECT_EQ(GizItem::ReturnHome(crate), 0);
    EXPECT_EQ(Items()->gizmos.count, 1u);
    // The answer is the name of a type's template item. No templates were made in this test, so it
    // does not depend on finding one in the list.
    EXPECT_STREQ(Items()->ResolveReference(&world, "crate_obj12"), "Crate_item");
    EXPECT_EQ(Items()->ResolveReference(&world, "other"), nullptr);
}

TEST_F(GizItemTest, TemplatesAndItemsMadeFromATypeTakeOrdinalsAsAsked)
{
    world.gizmoSys = sys;
    Giz body;
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(7, 1, body).bytes));
    ASSERT_EQ(First()->placement.ordinal, 0);
    GizItemManager_CreateTypeTemplates(&world, types_);
    // The loaded crate plus one template for each of the two types. Templates are added behind the
    // loaded item, so Second() is the Crate's.
    ASSERT_EQ(Items()->gizmos.count, 3u);
    GizItem* crateTemplate = Second();
    EXPECT_STREQ(crateTemplate->name, "Crate_item");
    EXPECT_EQ(crateTemplate->placement.persistent, 0);
    EXPECT_FALSE(crateTemplate->IsOn());
    // The loaded item is an earlier candidate for the type than the template; both serve.
    GizItem* plain = GizItem_CreateFromType(&world, &types_->records[0], 0, 0, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->placement.persistent, 0);
    EXPECT_TRUE(plain->IsOn());
    GizItem* runtime = GizItem_CreateFromType(&world, &types_->records[0], 0, 1, nullptr);
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->placement.persistent, 1);
    // Ordinal 0 belongs to the loaded crate. The two templates and `plain` are not persistent and
    // used up no number, so the next is 1 although five items now exist.
    EXPECT_EQ(runtime->placement.ordinal, 1);
    EXPECT_NE(runtime->status & kGizItemRunTime, 0);
    EXPECT_EQ(GizItem_FindByOrdinal(&world, 1), runtime);
    // A type whose obj name no scene object has, and no "defaultitem": nothing is made.
    EXPECT_EQ(GizItem_CreateFromType(&world, &types_->records[1], 0, 0, nullptr), nullptr);
    EXPECT_EQ(GizItem_CreateFromType(nullptr, &types_->records[0], 0, 0, nullptr), nullptr);
}

TEST_F(GizItemTest, ATakenItemStaysHiddenAfterTheLevelIsLoadedAgain)
{
    world.gizmoSys = sys;
    Giz body;
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    // Kept as bytes so that the same section can be loaded twice. The same file gives the same
    // ordinals, which lets a taken record find its item again.
    const std::string file = Section(7, 2, body).bytes;
    ASSERT_TRUE(LoadGizBytes(file));
    GizItemPersistence table;
    GizItemPersistence::CreateEntries(&table);
    // The second crate is put into a plug: recorded as taken.
    ASSERT_NE(GizItemPersistence::TakeAway(&table, static_cast<int16_t>(Second()->type->typeId), Second()->placement),
              nullptr);
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    world.gizmoSys = sys;
    ASSERT_TRUE(LoadGizBytes(file));
    // This has to come before Restore. Loading with no progress switches every item on, so in the
    // other order it would undo the hiding.
    Items()->LoadProgress(&world, nullptr);
    GizItemPersistence::Restore(&table, &world);
    EXPECT_TRUE(First()->IsOn());
    EXPECT_EQ(Second()->flags & kGizmoVisible, 0u);
    EXPECT_EQ(Shown(Object(Second())), 0);

    // A carried item comes back to its player's character.
    auto hero = std::make_unique<CharacterInstance>();
    Character_InitItemSlots(Character_ItemArea(hero.get()));
    CharacterInstance* savedSlot = PlayerSlots[1];
    PlayerSlots[1] = hero.get();
    GizItemPersistence::Clear(&table);
    // Clear sets carryOverOff back to 1, so it has to be set to 0 after Clear and not before.
    table.carryOverOff = 0;
    GizitemPersistency* r = GizItemPersistence::FreeRecord(&table);
    r->flags = kItemRecordInUse;
    r->owner = 1;
    r->typeId = 0;
    r->time = 7.0f;
    // Same level and ordinal as the loaded crate, so Restore hands over that very item and does
    // not make another.
    r->placement = First()->placement;
    hero->playerIndex = 1;
    GizItemPersistence::Restore(&table, &world);
    ItemSlot* slot = Character_FindSlotByItem(hero.get(), First());
    ASSERT_NE(slot, nullptr);
    // The time in the record replaces the 2.0 that the Crate type gives.
    EXPECT_FLOAT_EQ(First()->lifetime, 7.0f);
    // A carried record is used up once its item is handed over. A record of a taken item stays in
    // use.
    EXPECT_EQ(r->flags & kItemRecordInUse, 0);
    Character_RemoveItems(hero.get(), 1, 1, 0, 0, 0);
    PlayerSlots[1] = savedSlot;
}

// A taken item is hidden at every load of its level until its record is returned.
TEST_F(GizItemTest, ATakenItemIsHiddenAtEveryLoadUntilItIsReturned)
{
    world.gizmoSys = sys;
    Giz body;
    for (int i = 0; i < 2; ++i)
        body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    const std::string file = Section(7, 2, body).bytes;
    ASSERT_TRUE(LoadGizBytes(file));
    GizItemPersistence table;
    GizItemPersistence::CreateEntries(&table);
    // A copy, because the item it comes from is destroyed by the first reload while the placement
    // is still needed for Return.
    const GizItemPlacement taken = Second()->placement;
    ASSERT_NE(GizItemPersistence::TakeAway(&table, static_cast<int16_t>(Second()->type->typeId), taken), nullptr);
    EXPECT_EQ(GizItemPersistence::TakeAway(&table, 0, GizItemPlacement{}), nullptr) << "not persistent";
    auto reload = [&] {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        world.gizmoSys = sys;
        // An ASSERT in a lambda leaves only the lambda, so after a failed load the test itself
        // goes on.
        ASSERT_TRUE(LoadGizBytes(file));
        Items()->LoadProgress(&world, nullptr);
        GizItemPersistence::Restore(&table, &world);
    };
    // Two loads show that Restore does not use up the hidden record: the second load hides the
    // item just as the first did.
    for (int load = 0; load < 2; ++load) {
        reload();
        EXPECT_TRUE(First()->IsOn()) << load;
        EXPECT_EQ(Second()->flags & kGizmoVisible, 0u) << load;
    }
    GizItemPlacement elsewhere = taken;
    ++elsewhere.ordinal;
    // Ordinal 2 has no record. The failed Return leaves the record of ordinal 1 alone, as the next
    // call shows by finding it.
    EXPECT_FALSE(GizItemPersistence::Return(&table, elsewhere));
    EXPECT_TRUE(GizItemPersistence::Return(&table, taken));
    reload();
    EXPECT_NE(Second()->flags & kGizmoVisible, 0u) << "returned: shown again";
}

// Carried items come back to their owners' characters: one of this level is the level's own
// item with the time it had left, one of another level a new item of its type; a record whose
// type the level lacks stays in use.
TEST_F(GizItemTest, CarriedItemsComeBackToTheirOwnersFromThisLevelOrAsNewOnes)
{
    world.gizmoSys = sys;
    Giz body;
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(7, 1, body).bytes));
    // Resets the item by hand, since this test loads no progress that would do it.
    for (GizmoBase* g = Items()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        g->Reset(&world);
    GizItem* const own = First();
    std::unique_ptr<CharacterInstance> heroes[2];
    CharacterInstance* savedSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    for (int i = 0; i < 2; ++i) {
        heroes[i] = std::make_unique<CharacterInstance>();
        heroes[i]->typeBlock.action.id = -1;
        heroes[i]->playerIndex = static_cast<int8_t>(i);
        Character_InitItemSlots(Character_ItemArea(heroes[i].get()));
        PlayerSlots[i] = heroes[i].get();
    }
    GizItemPersistence table;
    GizItemPersistence::CreateEntries(&table);
    table.carryOverOff = 0;
    GizitemPersistency* mine = GizItemPersistence::FreeRecord(&table);
    *mine = GizitemPersistency{};
    mine->flags = kItemRecordInUse | kItemRecordWasOut | kItemRecordWasCurrent;
    mine->owner = 1;
    mine->typeId = 0;
    mine->time = 4.0f;
    mine->placement = own->placement;
    // FreeRecord hands out the first record not in use and does not mark it. The flags of `mine`
    // must therefore be set before this call, or both names would mean the same record.
    GizitemPersistency* other = GizItemPersistence::FreeRecord(&table);
    *other = GizitemPersistency{};
    other->flags = kItemRecordInUse;
    other->owner = 0;
    other->typeId = 0;
    other->placement = own->placement;
    // The ordinal still equals that of the level's own crate. Only the level number keeps this
    // record from claiming that crate, so a new item is made from type 0.
    other->placement.level = 9; // carried in from another level
    GizitemPersistency* unknown = GizItemPersistence::FreeRecord(&table);
    *unknown = GizitemPersistency{};
    unknown->flags = kItemRecordInUse;
    unknown->owner = 0;
    unknown->typeId = 9; // no such type here
    GizItemPersistence::Restore(&table, &world);

    EXPECT_NE(Character_FindSlotByItem(heroes[1].get(), own), nullptr) << "the level's own item";
    EXPECT_FLOAT_EQ(own->lifetime, 4.0f);
    CharItemArea* area = Character_ItemArea(heroes[0].get());
    ASSERT_NE(area->itemList.first, nullptr);
    GizItem* made = area->itemList.first->item;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, own) << "a new item of the type";
    EXPECT_EQ(made->type, own->type);
    EXPECT_EQ(area->itemList.first->next, nullptr) << "nothing for the unknown type";
    EXPECT_EQ(mine->flags & kItemRecordInUse, 0);
    EXPECT_EQ(other->flags & kItemRecordInUse, 0);
    // Its type is not among this level's two, so nothing could be handed over. The record is kept,
    // and the item is not lost from the table.
    EXPECT_EQ(unknown->flags & kItemRecordInUse, kItemRecordInUse);

    for (int i = 0; i < 2; ++i) {
        // The heroes end with this test, before the tear-down destroys the items, so they let go
        // of what they hold first.
        Character_RemoveItems(heroes[i].get(), 1, 1, 0, 0, 0);
        PlayerSlots[i] = savedSlots[i];
    }
}

TEST_F(GizItemTest, NearestItemWithinTheStartDistanceAndTheLaterOnATie)
{
    const std::vector<GizItem*> items = LoadCrates(3, 1);
    ASSERT_EQ(items.size(), 3u);
    // Squared distances from the origin are 2.25, 2.25 and 4.41: a tie for the nearest, and one
    // item outside a limit of 4.0.
    const float at[3][3] = {{1.5f, 0, 0}, {0, 0, 1.5f}, {2.1f, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        items[i]->Reset(&world);
        std::memcpy(items[i]->current, at[i], sizeof at[i]);
    }
    const float origin[3] = {};
    // In and out: the limit as a squared distance, so 4.0 reaches 2 units. On success it is
    // replaced by the squared distance of the item found.
    float io = 4.0f;
    // items[0] is just as near, but an equal distance replaces the earlier find, so the later item
    // in the list wins.
    EXPECT_EQ(GizItem_FindNearest(nullptr, origin, &io, 0, 0, 0, 0, 0), items[1]);
    EXPECT_FLOAT_EQ(io, 2.25f);
    // Beyond 2.0 units only: nothing.
    items[0]->itemFlags |= kGizItemCarried;
    // With items[0] carried and items[1] inactive, only items[2] could be found, and its 4.41 is
    // over the limit.
    items[1]->SetActive(0);
    io = 4.0f;
    EXPECT_EQ(GizItem_FindNearest(nullptr, origin, &io, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(GizItem_IsAvailable(items[0], 1.0f, 0), 0);
    EXPECT_EQ(GizItem_IsAvailable(items[2], 1.0f, 0), 1);
    // A want mask the type does not meet.
    io = 10.0f;
    EXPECT_EQ(GizItem_FindNearest(nullptr, origin, &io, 0, 1u, 0, 0, 0), nullptr);
}

// A level's item is picked up through the item action, thrown, put into a
// plug, and after the level is loaded again it stays hidden.
TEST_F(GizItemTest, PickedUpThrownAndPluggedItemStaysHiddenAfterAReload)
{
    // ActionTypes_Install changes the global action tables, so the tables, the fixed ids and the
    // services are copied before it runs and put back at the end.
    const ItemUseServices savedUse = gItemUseServices;
    ActionType* savedTypes = gActionTypes;
    const FixedActionIds savedFixed = gFixedActions;
    const int32_t savedCount = gActionTypeCount;
    ActionTypes_Install();
    itemtest::ThrownFlights flights;
    gItemUseServices = ItemUseServices{};
    world.gizmoSys = sys;
    Giz body;
    for (int i = 0; i < 2; ++i)
        body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    const std::string file = Section(7, 2, body).bytes;
    ASSERT_TRUE(LoadGizBytes(file));
    for (GizmoBase* g = Items()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        g->Reset(&world);
    GizItem* crate = Second();
    ASSERT_TRUE(crate->placement.persistent);
    const bool hadRecords = gGizItemPersistence.records[0] != nullptr;
    if (!hadRecords)
        GizItemPersistence::CreateEntries(&gGizItemPersistence);
    // The global table may hold records from earlier tests. The counts taken below need an empty
    // start.
    GizItemPersistence::Clear(&gGizItemPersistence);

    auto hero = std::make_unique<CharacterInstance>();
    hero->typeBlock.action.id = -1;
    hero->playerIndex = 0;
    Character_InitItemSlots(Character_ItemArea(hero.get()));
    ASSERT_EQ(Character_BeginPickUp(hero.get(), crate), 1);
    // At most 60 updates, so an action that does not finish shows up as a failed check below and
    // not as an endless loop.
    for (int i = 0; i < 60 && Character_InItemAction(hero.get(), -1); ++i)
        Character_UpdateItemUse(hero.get(), 0, 0, 0);
    ItemSlot* slot = Character_FindSlotByItem(hero.get(), crate);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(crate->flags2 & kGizItemPickedUp);
    // An item reports through its output that it was picked up, so other gizmos can react to it.
    EXPECT_EQ(crate->GetOutput(0, 1), 1u);

    ASSERT_EQ(Character_StartThrowPhase(hero.get(), slot), 1);
    for (int i = 0; i < 60 && Character_InItemAction(hero.get(), -1); ++i)
        Character_UpdateItemUse(hero.get(), 0, 0, 0);
    ASSERT_EQ(flights.Seen().size(), 1u);
    EXPECT_EQ(flights.Seen()[0].item, crate);
    EXPECT_EQ(crate->flight, flights.Seen()[0].part);
    // The throw moves the item from hand to flight: its slot is given up and its flight now points
    // at the part.
    EXPECT_EQ(Character_FindSlotByItem(hero.get(), crate), nullptr);
    EXPECT_TRUE(crate->itemFlags & kGizItemThrown);

    // A plug taking bit 1 that keeps what it takes.
    GizmoPlug plug;
    plug.acceptMask = 0x1;
    plug.plugFlags = kPlugKeepItem;
    GizItem* other = First();
    // Both crates need a bit in common with the plug's accept mask, since each of them goes into
    // the plug in turn below.
    crate->plugMask = other->plugMask = 0x1;
    ASSERT_EQ(Character_PlugItem(&plug, nullptr, nullptr, crate, 2), 1);
    EXPECT_EQ(crate->plug, &plug);
    EXPECT_EQ(plug.item, crate);

    // An item whose home is that plug takes its place again: the crate is
    // ejected and its record freed, the returning item is recorded as taken.
    ASSERT_TRUE(other->placement.persistent);
    other->plug = &plug;
    auto taken = [](const GizItem* item) {
        int32_t n = 0;
        for (GizitemPersistency* r : gGizItemPersistence.records)
            n += r && (r->flags & kItemRecordInUse) && r->placement.ordinal == item->placement.ordinal;
        return n;
    };
    // Plugging the crate made this record in the global table; the test did not call TakeAway
    // itself.
    ASSERT_EQ(taken(crate), 1);
    EXPECT_EQ(GizItem::ReturnHome(other), 1);
    EXPECT_EQ(plug.item, other) << "the plug holds the returning item";
    EXPECT_FALSE(crate->status & kGizItemInPlug) << "the crate is out";
    EXPECT_TRUE(other->status & kGizItemInPlug);
    EXPECT_EQ(taken(crate), 0);
    EXPECT_EQ(taken(other), 1);
    EXPECT_EQ(GizItem::ReturnHome(crate), 1) << "and back: the crate is home in the plug";
    EXPECT_EQ(plug.item, crate);
    EXPECT_TRUE(crate->status & kGizItemInPlug);
    EXPECT_FALSE(other->status & kGizItemInPlug);
    // The swap back leaves one record again, that of ordinal 1. This is the state which the reload
    // below has to reproduce.
    EXPECT_EQ(taken(crate), 1);
    EXPECT_EQ(taken(other), 0);
    other->plug = nullptr;

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    world.gizmoSys = sys;
    ASSERT_TRUE(LoadGizBytes(file));
    Items()->LoadProgress(&world, nullptr);
    GizItemPersistence::Restore(&gGizItemPersistence, &world);
    EXPECT_TRUE(First()->IsOn());
    // The record names ordinal 1, so the second crate is hidden and the first stays on.
    EXPECT_EQ(Second()->flags & kGizmoVisible, 0u);

    GizItemPersistence::Clear(&gGizItemPersistence);
    gItemUseServices = savedUse;
    gActionTypes = savedTypes;
    gFixedActions = savedFixed;
    gActionTypeCount = savedCount;
}

// Attack and use pressed in one frame count as the attack alone: the bash
// starts and the item offered for picking up stays where it is.
TEST_F(GizItemTest, AttackAndUseInOneFrameCountOnlyTheAttack)
{
    const ItemUseServices savedUse = gItemUseServices;
    ActionType* savedTypes = gActionTypes;
    const FixedActionIds savedFixed = gFixedActions;
    const int32_t savedCount = gActionTypeCount;
    ActionTypes_Install();
    gItemUseServices = ItemUseServices{};
    world.gizmoSys = sys;
    Giz body;
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(7, 1, body).bytes));
    First()->Reset(&world);
    uint8_t region[4096];
    uint8_t* c = region;
    uint8_t* e = region + sizeof region;
    static const char kClub[] = "item_type Club\n obj club\n bash\n hold_locator\n  locator right_hand\n }\n}\n";
    const ry::items_test::DefinedLocatorNames locators("l0\nl1\nl2\nleft_hand\nright_hand\n");
    ItemTypeTable* clubs = ItemTypes_LoadMem("c", reinterpret_cast<const uint8_t*>(kClub), sizeof kClub - 1, &c, &e);
    ASSERT_NE(clubs, nullptr);
    // A bare item that no manager owns; the hero needs something in hand whose type can bash. It
    // is declared outside the loop, so it outlives both heroes.
    GizItem club;
    club.type = &clubs->records[0];

    // First attack and use together, then use alone. The second pass proves that the crate could
    // have been picked up, so in the first pass it was the attack that prevented it.
    for (int both = 1; both >= 0; --both) {
        // Declared before the hero, who points at it, so it is destroyed after him.
        GamePadState pad;
        auto hero = std::make_unique<CharacterInstance>();
        hero->typeBlock.action.id = -1;
        hero->playerIndex = 0;
        hero->stateFlags = kCharStateMask | kCharPlayerControlled;
        hero->typeBlock.control = &pad;
        // Standing at the crate, offered as an item to pick up.
        hero->typeBlock.useLink.currentObject = First();
        hero->typeBlock.useLink.currentInfo = GLOW_PICKUP_ITEM;
        Character_InitItemSlots(Character_ItemArea(hero.get()));
        ASSERT_NE(Character_AddItem(hero.get(), &club, 1, 1, 1, 0.0f, 0), nullptr);
        Character_UpdateItemUse(hero.get(), both, 1, 0);
        EXPECT_EQ(Character_InItemAction(hero.get(), kPhaseBash), both == 1) << both;
        EXPECT_EQ(Character_InItemAction(hero.get(), kPhasePickUp), both == 0) << both;
        Character_RemoveItems(hero.get(), 1, 1, 0, 0, 0);
        // The second pass only begins a pick-up and never finishes it, so the mark it left on the
        // crate is taken off by hand.
        First()->status &= static_cast<uint16_t>(~kGizItemBeingPickedUp);
    }
    gItemUseServices = savedUse;
    gActionTypes = savedTypes;
    gFixedActions = savedFixed;
    gActionTypeCount = savedCount;
}

TEST_F(GizItemTest, TooManyDroppedItemsOfATypeShortenTheOldest)
{
    const std::vector<GizItem*> items = LoadCrates(3, 0);
    ASSERT_EQ(items.size(), 3u);
    // Each dropped item flies as its part; the part's life left is the item's.
    const float lives[3] = {4.0f, 2.5f, 3.0f};
    EffectPart flights[3] = {};
    for (int i = 0; i < 3; ++i) {
        items[i]->Reset(&world);
        items[i]->placement.persistent = 0;
        flights[i].lifeLeft = lives[i];
        items[i]->flight = &flights[i];
    }
    CharacterInstance players[2];
    CharacterInstance* saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    for (int i = 0; i < 2; ++i) {
        players[i].stateFlags = kCharStateMask | kCharPlayerControlled;
        players[i].playerIndex = static_cast<int8_t>(i);
        Character_InitItemSlots(Character_ItemArea(&players[i]));
        PlayerSlots[i] = &players[i];
    }
    // Three loose crates for two players is one too many. The one with the least life left, 2.5 s,
    // counts as the oldest and is cut to 1.0 s; the others keep theirs.
    EXPECT_EQ(GizItems_TrimDropped(items[0]), 1);
    EXPECT_FLOAT_EQ(flights[1].lifeLeft, 1.0f);
    EXPECT_FLOAT_EQ(flights[0].lifeLeft, 4.0f);
    items[2]->itemFlags |= kGizItemCarried; // two free, two takers
    EXPECT_EQ(GizItems_TrimDropped(items[0]), 0);
    // The parts are locals of this test, so the items must not point at them when the tear-down
    // runs.
    for (GizItem* item : items)
        item->flight = nullptr;
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
}

// A thrown item coming to rest runs the same limit, unless it is not counted as loose.
TEST_F(GizItemTest, AThrownItemComingToRestShortensTheOldestLooseItemOfItsType)
{
    partest::PartPoolScope parts;
    const std::vector<GizItem*> items = LoadCrates(3, 0);
    ASSERT_EQ(items.size(), 3u);
    EffectPart flights[3] = {};
    for (int i = 0; i < 3; ++i) {
        items[i]->Reset(&world);
        items[i]->placement.persistent = 0;
    }
    CharacterInstance players[2];
    CharacterInstance* saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    for (int i = 0; i < 2; ++i) {
        players[i].stateFlags = kCharStateMask | kCharPlayerControlled;
        players[i].playerIndex = static_cast<int8_t>(i);
        Character_InitItemSlots(Character_ItemArea(&players[i]));
        PlayerSlots[i] = &players[i];
    }
    for (const bool loose : {false, true}) {
        SCOPED_TRACE(loose ? "loose" : "not counted as loose");
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float v[3] = {0, 0, 1};
        EffectPart* p = ThrownItem_Launch(nullptr, m, v, items[0], 0, nullptr, 0.0f);
        ASSERT_NE(p, nullptr);
        // The test ties the item to its part itself, as it called the launch directly and not
        // through a character's throw.
        items[0]->flight = p;
        for (int i = 1; i < 3; ++i) {
            // Set anew in each pass, so the second one starts from the same lives as the first.
            flights[i].lifeLeft = i == 1 ? 2.5f : 3.0f;
            items[i]->flight = &flights[i];
        }
        // With items[0] marked as not loose, its coming to rest trims nothing. With the mark gone,
        // three loose items meet two players and the 2.5 s one is cut.
        items[0]->state3 = loose ? 0 : kGizItemNotLoose;
        p->lifeLeft = 4.0f; // the type's own lifetime keeps the life it has: the longest of the three
        ThrownItem_OnRest(p);
        EXPECT_FLOAT_EQ(flights[1].lifeLeft, loose ? 1.0f : 2.5f);
        EXPECT_FLOAT_EQ(p->lifeLeft, 4.0f);
        EXPECT_FLOAT_EQ(flights[2].lifeLeft, 3.0f);
        // Ends the flight before the next pass launches the same item again.
        ThrownItem_KillPart(p);
        items[0]->flight = nullptr;
    }
    for (GizItem* item : items) {
        item->flight = nullptr;
        item->state3 = 0;
    }
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
}

// A thrown item that falls out of the level goes home once: its flight ends
// with it, so no later frame of the flight moves it off home or reaches an
// item that was deleted on its way there.
TEST_F(GizItemTest, AThrownItemFallingOutOfTheLevelGoesHomeOnceAndItsFlightEnds)
{
    partest::PartPoolScope parts;
    const CharacterLevel savedLevel = gCharacterLevel;
    gCharacterLevel.killHeight = -4; // the floor a unit below
    // The two cases end differently: a placed item survives and waits at home, while a run-time
    // item is deleted. After the update `item` may be used only in the first case.
    for (const int32_t persistent : {1, 0}) {
        SCOPED_TRACE(persistent ? "a placed item" : "a run-time item");
        const std::vector<GizItem*> items = LoadCrates(1, persistent);
        ASSERT_EQ(items.size(), 1u);
        GizItem* item = items[0];
        item->Reset(&world);
        item->placement.persistent = persistent;
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float v[3] = {0, 0, 1};
        EffectPart* p = ThrownItem_Launch(nullptr, m, v, item, 0, nullptr, 0.0f);
        ASSERT_NE(p, nullptr);
        item->flight = p;
        // Well below the kill height of -4, even with the extra unit allowed for the floor.
        p->position[1] = -6.0f;
        ThrownItem_Update(p);
        EXPECT_EQ(ThrownItem_Flight(p), nullptr) << "the flight is over";
        EXPECT_FALSE(p->flags & PART_STATE_LIVE);
        if (persistent) {
            ASSERT_EQ(Items()->gizmos.count, 1u);
            EXPECT_EQ(item->flight, nullptr);
            EXPECT_FLOAT_EQ(item->current[1], item->home[1]);
            EXPECT_FLOAT_EQ(item->respawn, 3.0f);
            // One second off the 3.0 s respawn leaves 2.0. If a later frame of the part sent the
            // item home again, the time would be back at 3.0.
            Items()->Update(&world, 1.0f);
        } else {
            EXPECT_EQ(Items()->gizmos.count, 0u) << "deleted on its way home";
        }
        // The part's next frame has nothing left to fly.
        p->position[1] = -7.0f;
        // The part is updated once more after its flight is over. In the run-time case its item no
        // longer exists, so this call must not reach for it.
        ThrownItem_Update(p);
        Parts_Update(0.1f);
        if (persistent) {
            EXPECT_FLOAT_EQ(item->current[1], item->home[1]) << "still at home";
            EXPECT_FLOAT_EQ(item->respawn, 2.0f) << "its respawn time runs, not started again";
            // Leaves the list empty, so the next pass finds just the one item it loads.
            GizmoManager::DeleteGizmo(item->manager, item, 0);
        }
    }
    gCharacterLevel = savedLevel;
}


} // namespace

// Each frame's draw of the level gives every free item lying in it its glow:
// a "pickup_glow" type turns a halo at the item; a carried one has none.
TEST_F(GizItemTest, ALyingItemOfAGlowingTypeIsDrawnWithItsHalo)
{
    const RYVIEW savedView = ryViewTable[0];
    const int32_t savedCurrentView = ryCurrentView;
    // Held by pointer so that the scene can be ended before the test does, ahead of putting the
    // views back.
    auto halo = std::make_unique<item_test::HaloScene>();
    Giz body;
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    body.u16(0).u16(0).u16(0).str("Crate").str("crate_obj").u16(0).str("").i32(1).i32(0);
    ASSERT_TRUE(LoadGizBytes(Section(7, 2, body).bytes));
    GizItem* lying = First();
    GizItem* carried = Second();
    for (GizItem* item : {lying, carried})
        item->Reset(&world);
    ASSERT_NE(lying->type->glowFlags & kItemGlowsLying, 0u) << "the reader gives the decoration its flag words";
    // Same type and same glow as the other crate; this flag is the only thing that should keep it
    // from getting a halo.
    carried->itemFlags |= kGizItemCarried;
    lying->current[0] = 4.0f;
    lying->current[1] = 1.0f;
    Items()->Draw(&world, 0.1f);
    const std::vector<item_test::HaloDraw> halos = halo->Draws();
    // One halo for two crates, and its position of 4 and 1 shows that it belongs to the lying one.
    ASSERT_EQ(halos.size(), 1u);
    EXPECT_FLOAT_EQ(halos[0].at[0], 4.0f);
    EXPECT_FLOAT_EQ(halos[0].at[1], 1.0f);
    halo.reset();
    // Put back after the scene has ended, so the saved values are the ones that remain.
    ryViewTable[0] = savedView;
    ryCurrentView = savedCurrentView;
}
