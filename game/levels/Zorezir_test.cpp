/*
 * Checks kit loading, the part lookup, the counter and the counting of pieces against scene files
 * written into a temporary data root. The base fixture swaps gZorezir for a fresh state with its
 * own arenas, and the counting fixture adds a world, a level and an area that the tests change
 * through their flags and kit character. Loads take memory from the test's level buffer or
 * secondary arena, so addresses show where a scene went. Pop-up tests lend the world text a local
 * pool and must hand the old one back before that pool goes away.
 */
#include "game/levels/Zorezir.h"

#include "game/chartypes/CharList.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/CollectedKits.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupModelsTestSupport_test.h"
#include "game/app/GameServices.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "sample/writers/RySceneWriter.h"

#include "game/hud/GameTimers.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/front-end/PrintedTextTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A kit's scene file in the data root: one object of each name, the object
// named first placed at x = 2.
std::string KitScene(const std::vector<std::string>& objects)
{
    ry::test::SceneNames names;
    std::vector<ry::test::SceneSpecial> specials;
    for (const std::string& o : objects) {
        ry::test::SceneSpecial special;
        special.name = names.Add(o);
        specials.push_back(special);
    }
    // Only the first object is moved, so a rest matrix read from the scene can be told from an
    // identity one.
    if (!specials.empty())
        specials[0].position[0] = 2.0f;
    ry::test::SceneFile f;
    f.names = names.Chunk();
    f.display = ry::test::DisplayWithSpecials(specials);
    return f.Bytes();
}

// Where a kit's scene lies: the loader asks for the file under its platform name.
std::string KitPath(const std::string& name) { return "chars\\doravavu\\" + name + "\\" + name + "_ruv.gsc"; }

// The kits' scenes load from files in a temporary data root into the test's arenas.
class Zorezir : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole state is copied and put back in TearDown, so arena pointers into these vectors
        // do not outlive the fixture.
        saved_ = gZorezir;
        // A fresh state has the icon slot at 204 and no finish hook, which the counter and pop-up
        // tests count on.
        gZorezir = ZorezirState{};
        level_.assign(1 << 20, 0);
        secondary_.assign(1 << 16, 0);
        gZorezir.secondary = {secondary_.data(), secondary_.data() + secondary_.size()};
    }
    void TearDown() override { gZorezir = saved_; }
    // Tells where a scene was loaded by its address alone: inside the level vector or not.
    bool InLevel(const RyGScene* s) const
    {
        const auto* p = reinterpret_cast<const uint8_t*>(s);
        return p >= level_.data() && p < level_.data() + level_.size();
    }
    ry::test::FileLayerRoot files_;
    ZorezirState saved_;
    std::vector<uint8_t> level_;
    std::vector<uint8_t> secondary_;
};

TEST_F(Zorezir, PartsAreLookedUpByAxisAndNumberAndGapsLeaveNoHole)
{
    // NegX_1 is left out to make a gap, and NegX_10 lies just past the last number looked up.
    files_.Write(KitPath("Ship"), KitScene({"Ship_NegX_0", "Ship_PosZ_0", "Ship_NegX_2", "Ship_shadow", "Ship_NegX_10"}));
    uint8_t* cursor = level_.data();
    uint8_t* const end = level_.data() + level_.size();
    ZorezirModel model;
    Zorezir_LoadModel(&model, 5, "Ship", &cursor, end);
    ASSERT_NE(model.scene, nullptr);
    EXPECT_TRUE(InLevel(model.scene)) << "loaded into the level's region";
    EXPECT_EQ(model.characterId, 5);
    // The parts follow the scene from the same cursor.
    Zorezir_FindParts(&model, "Ship", kZorezirPartsPerAxis, &cursor, end);
    ASSERT_EQ(model.count, 3) << "part numbers run 0 to 9 on each axis";
    ASSERT_NE(model.parts, nullptr);
    EXPECT_EQ(model.parts[0].axis, 0);
    // Axis 5 is PosZ. It comes second because number 0 is tried on all the axes before number 2 is
    // tried on NegX.
    EXPECT_EQ(model.parts[1].axis, 5);
    EXPECT_EQ(model.parts[2].axis, 0);
    EXPECT_EQ(model.parts[2].order, 1) << "the second NegX part found, numbered 2 in its name";
    EXPECT_EQ(model.parts[1].order, 0);
    EXPECT_STREQ(RySpecialGetName(&model.parts[0].handle), "Ship_NegX_0");
    EXPECT_STREQ(RySpecialGetName(&model.parts[2].handle), "Ship_NegX_2");
    EXPECT_EQ(model.parts[0].rest[12], 2.0f) << "a part rests where its object stands";
    // The PosZ object was never moved, so its rest matrix has a 1 on the diagonal and no offset.
    EXPECT_EQ(model.parts[1].rest[0], 1.0f);
    EXPECT_EQ(model.parts[1].rest[12], 0.0f);
    EXPECT_EQ(model.shadow.scene, model.scene);
    EXPECT_STREQ(RySpecialGetName(&model.shadow), "Ship_shadow");
    // A scene without part objects of the name keeps its scene with no parts.
    Zorezir_FindParts(&model, "Boat", kZorezirPartsPerAxis, &cursor, end);
    EXPECT_NE(model.scene, nullptr);
    EXPECT_EQ(model.parts, nullptr);
    EXPECT_EQ(model.count, 0);
    EXPECT_EQ(model.state, -1);
    // The next load resets the model without releasing its scene, so the pointer is kept for the
    // release at the end.
    RyGScene* const ship = model.scene;
    // No file: no scene.
    Zorezir_LoadModel(&model, 6, "Raft", &cursor, end);
    EXPECT_EQ(model.scene, nullptr);
    EXPECT_EQ(model.characterId, 6);
    RySceneRelease(ship);
}

// Twenty kits with two failures among the first eighteen show that the place in the list, not the
// number loaded, decides the arena.
TEST_F(Zorezir, TheNineteenthKitLoadsIntoTheSecondaryArenaAndUnloadRestoresIt)
{
    std::vector<std::string> names;
    std::vector<LevelKit> kits;
    for (int16_t i = 0; i < 20; ++i)
        names.push_back("Kit" + std::to_string(i));
    // Kit 3 has a name but never gets a file, so its record is taken and then given back.
    names[3] = "missing";
    for (int16_t i = 0; i < 20; ++i) {
        kits.push_back({i, names[size_t(i)].c_str(), false});
        if (i != 3)
            files_.Write(KitPath(names[size_t(i)]), KitScene({names[size_t(i)] + "_PosY_0"}));
    }
    kits[7].noSceneWhenPlayable = true;
    // Every kit character's record is loaded.
    actiontest::TypeAnims records(0, 24);
    // A kit is loaded only if its character has a record, so the rows 1 to 19 need one as well as
    // row 0.
    for (int16_t i = 1; i < 20; ++i)
        records.AlsoAs(i);
    uint8_t* cursor = level_.data();
    uint8_t* const secondaryBefore = gZorezir.secondary.cursor;
    const uint32_t slotsBefore = RySceneArenaSlotsInUse();
    // There are 24 rows for 20 kits, so rows 20 to 23 have to stay null.
    Doravavu_LoadLevelModels(kits.data(), int32_t(kits.size()), 24, &cursor, level_.data() + level_.size());
    std::vector<RyGScene*> loaded;
    for (int32_t i = 0; i < 24; ++i)
        if (ZorezirModel* m = Zorezir_Model(i)) {
            // A row is filled only after its scene has loaded, so a model without a scene must not
            // turn up.
            ASSERT_NE(m->scene, nullptr);
            EXPECT_EQ(m->count, 1) << i;
            loaded.push_back(m->scene);
        }
    EXPECT_EQ(loaded.size(), 18u) << "one has no file and one wants no scene";
    // Each loaded scene holds one arena slot; the kit without a file must not keep one.
    EXPECT_EQ(RySceneArenaSlotsInUse(), slotsBefore + 18);
    EXPECT_EQ(Zorezir_Model(3), nullptr);
    EXPECT_EQ(Zorezir_Model(7), nullptr);
    // Entries 17 and 18 lie on the two sides of kZorezirBumpKits, which is 18.
    ASSERT_NE(Zorezir_Model(17), nullptr);
    ASSERT_NE(Zorezir_Model(18), nullptr);
    EXPECT_TRUE(InLevel(Zorezir_Model(17)->scene));
    EXPECT_FALSE(InLevel(Zorezir_Model(18)->scene)) << "the 19th kit";
    // The secondary cursor has moved past the scene, so the scene must lie between the old and the
    // new cursor.
    const auto* secondaryScene = reinterpret_cast<const uint8_t*>(Zorezir_Model(18)->scene);
    EXPECT_TRUE(secondaryScene >= secondaryBefore && secondaryScene < gZorezir.secondary.cursor)
        << "taken from the secondary arena";
    Doravavu_ReleaseLevelModels();
    EXPECT_EQ(RySceneArenaSlotsInUse(), slotsBefore) << "every kit scene is released";
    EXPECT_EQ(Zorezir_Model(18), nullptr);
    // The next level can use the whole secondary arena again.
    EXPECT_EQ(gZorezir.secondary.cursor, secondaryBefore);
}

TEST_F(Zorezir, TheCounterShowsAMarkForASingleKitAndACountOtherwise)
{
    struct Case {
        int32_t n, total;
        const char* text;
    };
    // A total of one gives a mark chosen by n. The last case shows that a total of zero still
    // prints as a count.
    const Case cases[] = {{1, 1, "~2$"}, {0, 1, "~1X"}, {3, 10, "3/10"}, {0, 0, "0/0"}};
    for (const Case& c : cases) {
        char text[16];
        Zorezir_CounterText(c.n, c.total, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    game::test::PrintedText printed;
    Zorezir_DrawCounter(0.0f, 1, 1);
    EXPECT_TRUE(printed.Texts().empty()) << "nothing before the counter slides in";
    // Any slide above zero draws, so halfway is enough to get the mark printed.
    Zorezir_DrawCounter(0.5f, 1, 1);
    // "~2" turns the printer to the palette's third colour for the mark.
    ASSERT_EQ(printed.Texts(), (std::vector<std::string>{"$"}));
    const GUITextState& text = GUIText_State();
    // The expected red depends on the printer's state: the palette value as it is, or its low
    // seven bits doubled.
    EXPECT_EQ(printed.runs()[0].Red(), text.halveColour ? text.palette[0][2] : (text.palette[0][2] & 0x7F) << 1);
    gZorezir.iconSlot = -1;
    Zorezir_DrawCounter(1.0f, 2, 5);
    // The one text is still the mark from the earlier draw; nothing was added.
    EXPECT_EQ(printed.Texts().size(), 1u) << "the builder's counter draws its own";
}

// The counter draws the kit icon and its two rings, the objects of the three
// kit slots, fixed on the screen through the game's own drawing; the rings
// turn opposite ways.
TEST_F(Zorezir, TheCounterDrawsTheKitIconAndItsRingsFromTheKitSlots)
{
    // The drawing reads the current camera, so it is saved whole before the test changes it.
    const RYCAMERA savedCamera = ryFrameState.currentCamera;
    // The kit slots' models loaded into the current world's things table, their engine draws read back.
    WorldInfo* const savedWorld = gCurrentWorld;
    WorldInfo world;
    gCurrentWorld = &world;
    auto models = std::make_unique<pickup_test::LoadedModels>(world);
    // The icon slot is 204 in a fresh state, and the rings use the two slots after it.
    for (int32_t id = 204; id <= 206; ++id)
        models->Load(id);
    // Starts the record afresh, so the three draws counted below are the counter's alone.
    models->Clear();
    RyMtxSetIdentity(ryFrameState.currentCamera.world);
    // With an identity camera and both tangents at 1, a screen position at depth 1 is also the
    // world position, so the matrices can be compared with the counter's own numbers.
    ryFrameState.currentCamera.tangents[0] = ryFrameState.currentCamera.tangents[1] = 1.0f;
    const float savedClock = gGameTimers.free.time;
    gGameTimers.free.time = 3.75f; // 15/4 of a turn of the rings' 15 s
    game::test::PrintedText printed;

    // A slide of 1 puts the counter at its end point. The clock gives the rings 3.75 / 15 * 65536
    // = 16384 units, a quarter turn.
    Zorezir_DrawCounter(1.0f, 2, 5);
    const std::vector<ry::test::SceneDraw> draws = models->Draws();
    ASSERT_EQ(draws.size(), 3u);
    // The icon must come first and its rings after it, in slot order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(models->Drawn()[size_t(i)], 204 + i) << i;
    // At the counter's end point, raised a little, at depth 1.
    EXPECT_NEAR(draws[0].matrix[12], -0.725f, 1e-4f);
    EXPECT_NEAR(draws[0].matrix[14], 1.0f, 1e-4f);
    // A quarter turn each way about z: the rings' x axes point opposite ways.
    EXPECT_NEAR(draws[1].matrix[1], -draws[2].matrix[1], 1e-4f);
    // Two rings that had not turned would both have 0 here and pass the check above, so this one
    // shows that they did turn.
    EXPECT_GT(std::fabs(draws[1].matrix[1]), 0.2f);
    EXPECT_EQ(printed.Texts(), (std::vector<std::string>{"2/5"}));

    models->Clear();
    gZorezir.iconSlot = -1; // the builder's counter draws its own
    Zorezir_DrawCounter(1.0f, 2, 5);
    EXPECT_TRUE(models->Draws().empty());

    // The models go while the world they were loaded into is still current.
    models.reset();
    gCurrentWorld = savedWorld;
    ryFrameState.currentCamera = savedCamera;
    gGameTimers.free.time = savedClock;
}

namespace {
std::vector<std::string> gPopUpCalls;
void HookedFinish(WorldTextEntry*) { gPopUpCalls.push_back("hook"); }
} // namespace

// The kit counting in the loaded level's records: a plain level lists each
// piece and counts the finished pop-ups up to its total, the tenth raising
// the all-kits event once; a bonus level counts on the bonus counter up to
// its limit; a completed level counts nothing.
class ZorezirCounting : public Zorezir {
protected:
    void SetUp() override
    {
        // The base fixture resets gZorezir first; the counting state is saved and cleared on top
        // of that.
        Zorezir::SetUp();
        savedWorld_ = gCurrentWorld;
        // The tests list pieces in the global list, so the whole list is copied and not just its
        // count.
        savedList_ = new CollectedKitList(gCollectedKits);
        savedLevelKits_ = gLevelKits;
        savedBonus_ = gBonusKits;
        CollectedKits_Reset();
        // The listed pieces carry this index as their level, which the checks on level 7 depend
        // on.
        record_.index = 7;
        world_.level = &record_;
        world_.area = &area_;
        gCurrentWorld = &world_;
    }
    void TearDown() override
    {
        // The world goes back first, since it points at members of this fixture.
        gCurrentWorld = savedWorld_;
        gCollectedKits = *savedList_;
        delete savedList_;
        gLevelKits = savedLevelKits_;
        gBonusKits = savedBonus_;
        Zorezir::TearDown();
    }
    WorldInfo world_;
    LevelRecord record_;
    AreaRecord area_;
    WorldInfo* savedWorld_ = nullptr;
    CollectedKitList* savedList_ = nullptr;
    LevelKitCount savedLevelKits_;
    BonusKitCounter savedBonus_;
};

TEST_F(ZorezirCounting, APickedUpPieceFliesUpAsASpinningPopUpAndIsCounted)
{
    // The spare 64 bytes leave room for the pool to be aligned within the vector.
    std::vector<uint8_t> pool(sizeof(WorldTextEntry) * kWorldTextEntries + 64, 0);
    uint8_t* cursor = pool.data();
    uint8_t* end = pool.data() + pool.size();
    WorldTextEntry* savedPool = gWorldTextPool;
    ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    gPopUpCalls.clear();
    // Entering the level sets the total; without it the finished count would have no limit to rise
    // to.
    CollectedKits_EnterLevel(7, kLevelKitPieces);
    game::test::GameSounds sounds({58, 59});
    ASSERT_TRUE(sounds.ok());
    const float at[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Zorezir_ShowCollected(at, "Ship", 0x4000), nullptr) << "no kit is current: counted, no pop-up";
    EXPECT_EQ(gZorezir.collected, 1);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{58}) << "the pickup's sound";
    ASSERT_EQ(gCollectedKits.count, 1);
    EXPECT_STREQ(gCollectedKits.entries[0].name, "Ship") << "listed in the level's records";
    // The area's kit makes the kit pickups' model the pop-up's icon.
    pickup_test::LoadedModels models(world_, false);
    models.Load(204);
    // Any row from 0 up says that the area has a kit. The icon comes from the pickup slot, so row
    // 12 needs no list entry.
    area_.zorezirChar = 12;
    // Forty characters are over the 32 that pass, so this piece is listed without a name.
    WorldTextEntry* e = Zorezir_ShowCollected(at, std::string(40, 'k').c_str(), 0x4000);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->category, kZorezirPopUpKind);
    EXPECT_EQ(e->yaw, 0x4000) << "from the camera's yaw 0 to the pickup's";
    EXPECT_FLOAT_EQ(e->end[0], -0.725f);
    // The counter's end at -0.67 plus the icon's raise of 0.03.
    EXPECT_FLOAT_EQ(e->end[1], -0.64f);
    ASSERT_EQ(gCollectedKits.count, 2);
    EXPECT_STREQ(gCollectedKits.entries[1].name, "") << "a name of 33 characters or more counts as empty";
    EXPECT_FLOAT_EQ(gZorezir.popUpTimeFactor, 2.0f);
    // The end callback is chosen when a pop-up is made, so this changes the next one and leaves
    // the first with its default.
    gZorezir.finishHook = HookedFinish;
    WorldTextEntry* hooked = Zorezir_ShowCollected(at, "Ship", 0);
    ASSERT_NE(hooked, nullptr);
    EXPECT_FLOAT_EQ(hooked->end[0], 0.0f);
    EXPECT_EQ(hooked->endCallback, &HookedFinish);
    EXPECT_EQ(e->endCallback, &Zorezir_PopUpFinished);
    Doravavu_RespinPopUps();
    // Shows that the pop-up was found by its kind and put straight on the clock's spin.
    EXPECT_EQ(e->extraSpin, 0);
    // Called by hand in place of running the pop-up's time out; two pieces were collected before
    // the hook, but only this one finish is counted.
    Zorezir_PopUpFinished(e);
    EXPECT_EQ(gZorezir.popUpsFinished, 1);
    ASSERT_FALSE(sounds.Playing().empty());
    EXPECT_EQ(sounds.Playing().back(), 59) << "the finished pop-up's sound";
    EXPECT_EQ(gLevelKits.count, 1) << "the finished pop-up counts";
    // The pool is a local vector, so the entries are cleared and the old pointer restored before
    // it goes.
    WorldText_Clear();
    gWorldTextPool = savedPool;
}

TEST_F(ZorezirCounting, APlainLevelListsItsPiecesAndCountsItsPopUpsUpToItsTotal)
{
    CollectedKits_EnterLevel(7, kLevelKitPieces);
    const float at[3] = {0.0f, 0.0f, 0.0f};
    // One more piece than the level takes. No kit is current, so no pop-up pool is needed here.
    for (int32_t i = 0; i < 11; ++i)
        Zorezir_ShowCollected(at, ("piece" + std::to_string(i)).c_str(), 0);
    EXPECT_EQ(gCollectedKits.count, 10) << "the eleventh piece of the level is not listed";
    EXPECT_EQ(gCollectedKits.entries[0].levelId, 7);
    EXPECT_STREQ(gCollectedKits.entries[9].name, "piece9");
    // The default end callback does not read its record, so null will do. Nine calls stop one
    // short of the total.
    for (int32_t i = 0; i < 9; ++i)
        Zorezir_PopUpFinished(nullptr);
    EXPECT_EQ(gLevelKits.count, 9);
    Zorezir_PopUpFinished(nullptr);
    // The eleventh call finds the count at the total and leaves it there.
    Zorezir_PopUpFinished(nullptr);
    EXPECT_EQ(gLevelKits.count, 10) << "never past the total";
    EXPECT_EQ(gBonusKits.collected, 0);
    // A level of fewer kits than ten counts them the same way.
    CollectedKits_EnterLevel(8, 3);
    for (int32_t i = 0; i < 3; ++i)
        Zorezir_PopUpFinished(nullptr);
    EXPECT_EQ(gLevelKits.count, 3);
}

TEST_F(ZorezirCounting, ABonusLevelCountsOnTheBonusCounterAndACompletedLevelCountsNothing)
{
    const float at[3] = {0.0f, 0.0f, 0.0f};
    // The bonus flag sends both the piece and the finished pop-ups to the bonus counter.
    record_.flags2 = 0x2;
    gBonusKits.limit = 2;
    Zorezir_ShowCollected(at, "piece", 0);
    EXPECT_EQ(gBonusKits.collected, 1);
    // A bonus piece raises a number only; its name is not listed.
    EXPECT_EQ(gCollectedKits.count, 0);
    for (int32_t i = 0; i < 3; ++i)
        Zorezir_PopUpFinished(nullptr);
    // Three pop-ups finish against a limit of two, so the third changes nothing.
    EXPECT_EQ(gBonusKits.count, 2) << "never past the limit";
    EXPECT_EQ(gLevelKits.count, 0);

    // This replaces the bonus flag, so the level is now a plain one that is complete, and the
    // bonus count below keeps its 2.
    record_.flags2 = 1u << 27; // complete
    Zorezir_ShowCollected(at, "piece", 0);
    Zorezir_PopUpFinished(nullptr);
    EXPECT_EQ(gCollectedKits.count, 0);
    EXPECT_EQ(gLevelKits.count, 0);
    EXPECT_EQ(gBonusKits.count, 2);
    // Without a loaded level nothing is counted either.
    gCurrentWorld = nullptr;
    // With no world there is also no icon, so the call gets by on the counting alone, which stops
    // at the missing level.
    Zorezir_ShowCollected(at, "piece", 0);
    Zorezir_PopUpFinished(nullptr);
    EXPECT_EQ(gCollectedKits.count, 0);
}

// A kit piece collected through the pickups: the installed collect routine
// raises the pop-up from the pickup, turned as it lay, and lists it by the
// pickup's name in the level; the pop-up's icon is the kit pickups' model while
// the level's area has a kit.
TEST_F(ZorezirCounting, APickupCollectedThroughThePickupsIsShownAndListedByItsName)
{
    std::vector<uint8_t> pool(sizeof(WorldTextEntry) * kWorldTextEntries + 64, 0);
    uint8_t* cursor = pool.data();
    uint8_t* end = pool.data() + pool.size();
    WorldTextEntry* savedPool = gWorldTextPool;
    ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    pickup_test::LoadedModels models(world_, false);
    models.Load(204);
    CollectedKits_EnterLevel(7, kLevelKitPieces);

    GizmoPickup pickup;
    std::strcpy(pickup.name, "Kit_Piece_3");
    pickup.position[0] = 4.0f, pickup.position[1] = 1.0f, pickup.position[2] = -2.0f;
    pickup.angleY = 0x2000;
    // A negative kit character means that the area has no kit, so no icon is found and no pop-up
    // is made.
    area_.zorezirChar = -1;
    Pickups_CollectZorezir(&world_, &pickup, 4, nullptr, 0);
    EXPECT_EQ(gWorldTextPool[0].inUse, 0) << "no kit in the area: counted without a pop-up";
    EXPECT_EQ(gCollectedKits.count, 1);
    area_.zorezirChar = 12;
    Pickups_CollectZorezir(&world_, &pickup, 4, nullptr, 0);
    const WorldTextEntry* e = nullptr;
    // The check does not depend on which entry the pool hands out; it takes whichever is in use.
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        if (gWorldTextPool[i].inUse)
            e = &gWorldTextPool[i];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->category, kZorezirPopUpKind);
    // The camera's yaw counts as 0 here, so the relative angle is the pickup's own.
    EXPECT_EQ(e->yaw, 0x2000);
    EXPECT_FLOAT_EQ(e->start[0], 4.0f);
    EXPECT_FLOAT_EQ(e->start[2], -2.0f);
    ASSERT_EQ(gCollectedKits.count, 2);
    EXPECT_STREQ(gCollectedKits.entries[1].name, "Kit_Piece_3");
    // The piece can be found again by its name together with the level's index.
    EXPECT_TRUE(CollectedKits_Has("Kit_Piece_3", 7));

    WorldText_Clear();
    gWorldTextPool = savedPool;
}

// At level load the kit of the level's area comes from the level's buffer
// and the level's kit count starts, its earlier pieces counted; at unload the
// scene goes. An area without a kit loads none.
TEST_F(ZorezirCounting, TheLevelLoadsItsAreasKitFromItsBufferAndStartsItsCount)
{
    // Three rows with the kit in the last one: its row, 2, is also its index in the model table.
    std::vector<CharListEntry> list(3);
    std::strcpy(list[2].name, "Ship");
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = list.data();
    gCharListCount = 3;
    files_.Write(KitPath("Ship"), KitScene({"Ship_NegX_0", "Ship_shadow"}));
    world_.bufferCursor = level_.data();
    world_.bufferEnd = level_.data() + level_.size();
    // Listed before the level is entered, so it stands for a piece from an earlier visit.
    ASSERT_TRUE(CollectedKits_Add("found before", 7));
    // A leftover count that entering the level has to clear.
    gLevelKits.count = 4;
    area_.zorezirChar = 2;
    actiontest::TypeAnims shipRecord(2, 3); // the kit character's record is loaded

    const uint32_t slotsBefore = RySceneArenaSlotsInUse();
    Zorezir_LevelLoad(&world_);
    const ZorezirModel* m = Zorezir_Model(2);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(InLevel(m->scene)) << "the kit's scene from the level's buffer";
    EXPECT_EQ(m->count, 1);
    EXPECT_GT(world_.bufferCursor, level_.data()) << "the table, the model and its part from the level's buffer";
    // The earlier piece counts towards the level's pieces, while the finished pop-ups start again
    // at 0.
    EXPECT_EQ(gCollectedKits.levelPieces, 1);
    EXPECT_EQ(gLevelKits.count, 0);
    EXPECT_EQ(gLevelKits.total, kLevelKitPieces);
    Zorezir_LevelUnload(&world_);
    EXPECT_EQ(Zorezir_Model(2), nullptr);
    EXPECT_EQ(RySceneArenaSlotsInUse(), slotsBefore) << "the scene is released";

    area_.zorezirChar = -1;
    // The buffer starts over, so the distance the cursor moves is exactly what the second load
    // takes.
    uint8_t* const before = world_.bufferCursor = level_.data();
    Zorezir_LevelLoad(&world_);
    EXPECT_EQ(Zorezir_Model(2), nullptr);
    // The table has a row for each list entry, not for each kit, so three pointers are taken even
    // without a kit.
    EXPECT_EQ(world_.bufferCursor, before + 3 * sizeof(ZorezirModel*)) << "the model table only: no scene";
    EXPECT_EQ(RySceneArenaSlotsInUse(), slotsBefore);
    Zorezir_LevelUnload(&world_);
    gCharList = savedList;
    gCharListCount = savedCount;
}

TEST_F(Zorezir, AKitWhoseCharacterRecordIsNotLoadedLoadsNoScene)
{
    const std::vector<LevelKit> kits = {{1, "Kit1", false}, {2, "Kit2", false}};
    // Both files exist, so the missing character records are the only reason for the kits to stay
    // out.
    files_.Write(KitPath("Kit1"), KitScene({"Kit1_PosY_0"}));
    files_.Write(KitPath("Kit2"), KitScene({"Kit2_PosY_0"}));
    uint8_t* cursor = level_.data();
    Doravavu_LoadLevelModels(kits.data(), int32_t(kits.size()), 4, &cursor, level_.data() + level_.size());
    EXPECT_EQ(Zorezir_Model(1), nullptr) << "no character records are loaded";
    EXPECT_EQ(Zorezir_Model(2), nullptr);
    // The character's record is looked for before any memory is taken for the kit, so the cursor
    // stops right behind the four pointers.
    EXPECT_EQ(cursor, level_.data() + 4 * sizeof(ZorezirModel*)) << "only the model table taken";
    Doravavu_ReleaseLevelModels();
}

} // namespace
