/*
 * Feeds short item-type texts to the parser through the fixture's Load and checks the records that
 * come out, then checks the lookups, scene resolution and sound collection built on those tables.
 * Load only builds a table; index, name and mask queries see it once ItemTypes_AddContainer has
 * registered it, with a null level for a permanent one. ItemTypes_ResolveAll hands out the ids, so
 * it runs after the last table is added. Sound, effect, object and character names become indices
 * during parsing, so the helper rows that supply them are set up before Load.
 */
#include "game/items/ItemTypes.h"
#include "game/chartypes/CharIcons.h"
#include "game/items/ItemTestSupport_test.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ry::items_test;

namespace {

TEST_F(ItemTypesFixture, OneCompleteTypeAndADroppedOneGiveATableOfOne)
{
    // NoObj has a name and an ability but no obj line, and that alone keeps its block from
    // counting.
    ItemTypeTable* t = Load("item_type Sword\n obj sword_obj\n sword\n}\n"
                            "item_type NoObj\n gun\n}\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 1);
    EXPECT_STREQ(t->records[0].name, "Sword");
    EXPECT_STREQ(t->records[0].objName, "sword_obj");
    // The dropped record stays empty after the finished one.
    EXPECT_EQ(t->records[1].name[0], 0);
    // A dropped type's record is reused by the next block.
    t = Load("item_type A\n gun\n}\nitem_type B\n obj b\n}\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 1);
    EXPECT_STREQ(t->records[0].name, "B");
    // Type A set the gun bit in this same record before it was dropped, so a zero here shows the
    // record is cleared before B is read into it.
    EXPECT_EQ(t->records[0].abilities, 0u);
}

TEST_F(ItemTypesFixture, NoTableWithoutTypes)
{
    EXPECT_EQ(Load(""), nullptr);
    // An obj line and a closing brace outside an item_type block are skipped and do not start a
    // type.
    EXPECT_EQ(Load("; only a comment\nobj x\n}\n"), nullptr);
    EXPECT_EQ(Load("item_type\n obj x\n}\n"), nullptr); // no name
}

TEST_F(ItemTypesFixture, ReferenceCopiesButKeepsIdentity)
{
    // The reference is written "base" but finds "Base", so the match ignores case. Copy gives its
    // obj before the reference line, which shows that copying the other record must leave the name
    // and obj name already read alone.
    ItemTypeTable* t = Load("item_type Base\n obj base_obj\n gun\n damage 7\n max_ammo 6\n lifetime 2.5\n}\n"
                            "item_type Copy\n obj copy_obj\n reference base\n rating 3\n}\n"
                            "item_type Missing\n obj m\n reference nothing\n}\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 3);
    const ItemType& c = t->records[1];
    EXPECT_STREQ(c.name, "Copy");
    EXPECT_STREQ(c.objName, "copy_obj");
    EXPECT_EQ(c.abilities & kItemAbilityGun, kItemAbilityGun);
    EXPECT_EQ(c.damage, 7);
    EXPECT_EQ(c.maxAmmo, 6);
    EXPECT_FLOAT_EQ(c.lifetime, 2.5f);
    EXPECT_EQ(c.rating, 3);
    // A reference to an unknown name copies nothing, yet the type itself is kept with its
    // defaults.
    EXPECT_EQ(t->records[2].damage, 0);
}

TEST_F(ItemTypesFixture, SameNameAsAPermanentTypeStartsFromIt)
{
    ItemTypeTable* perm = Load("item_type Torch\n obj torch\n torch\n damage 4\n rating 2\n}\n");
    ASSERT_NE(perm, nullptr);
    // The permanent table has to be registered before the second Load, because the parser looks
    // there for a type of the same name when a block opens.
    ItemTypes_AddContainer(nullptr, perm);
    ItemTypeTable* t = Load("item_type torch\n rating 9\n}\n");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->records[0].name, "torch");
    // The second text has no obj line; the block survives because the obj name is inherited. Lines
    // in the block, such as the rating, override the inherited values.
    EXPECT_STREQ(t->records[0].objName, "torch");
    EXPECT_EQ(t->records[0].damage, 4);
    EXPECT_EQ(t->records[0].rating, 9);
}

TEST_F(ItemTypesFixture, LocatorBlocks)
{
    ItemTypeTable* t = Load("item_type A\n obj a\n hold_locator\n  locator left_hand\n  maya_offset 10 20 30\n"
                            "  maya_rot 90 0 0\n  also_occupies 8\n  also_occupies 9\n }\n"
                            " putaway_locator\n  locator back\n  rot 90 0 0\n }\n"
                            " putaway_locator\n  locator hip\n  rot 1 0 0\n  offset 0 0 0\n  scale 2\n }\n"
                            " putaway_locator\n  locator right_hand\n }\n}\n"
                            "item_type B\n obj b\n hold_locator\n  locator right_hand\n }\n}\n"
                            "item_type C\n obj c\n}\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 3);
    const ItemType& a = t->records[0];
    EXPECT_EQ(a.hold.locatorId, kLeftHand);
    // The maya_ form is divided by 10 and its z is negated, so 10 20 30 becomes 1 2 -3.
    EXPECT_FLOAT_EQ(a.hold.offset[0], 1.0f);
    EXPECT_FLOAT_EQ(a.hold.offset[1], 2.0f);
    EXPECT_FLOAT_EQ(a.hold.offset[2], -3.0f);
    // A quarter turn is 65536 * 90 / 360 = 16384. The maya_ form negates x, while the plain rot
    // form below keeps the sign.
    EXPECT_EQ(a.hold.rotation[0], -16384);
    EXPECT_EQ(a.hold.rotation[1], 0);
    EXPECT_EQ(a.hold.flags, kItemLocatorOffset | kItemLocatorRotation);
    EXPECT_EQ(a.hold.occupies, (1u << 8) | (1u << kLeftHand)); // 9 is out of range
    EXPECT_EQ(ItemType_PutAwayCount(&a), 2);                     // the third block is discarded
    EXPECT_EQ(a.putAway[0].locatorId, kBack);
    EXPECT_EQ(a.putAway[0].rotation[0], 16384);
    // One degree is 65536 / 360 = 182.04, stored as the whole number 182.
    EXPECT_EQ(a.putAway[1].rotation[0], 182);
    EXPECT_EQ(a.putAway[1].flags, kItemLocatorRotation); // an all-zero offset sets no flag
    EXPECT_FLOAT_EQ(a.putAway[1].scale, 2.0f);
    // The hand bits follow from the hold locator: left_hand gives the first, right_hand the
    // second, and a type without a hold block gets neither.
    EXPECT_EQ(a.behaviour & 3u, kItemBehaviourLeftHand);
    EXPECT_EQ(t->records[1].behaviour & 3u, kItemBehaviourOtherHand);
    EXPECT_EQ(t->records[2].behaviour & 3u, 0u);
    EXPECT_EQ(t->records[2].hold.locatorId, kItemNone);
}

TEST_F(ItemTypesFixture, HitKindsAndBlade)
{
    struct Case {
        const char* words;
        uint16_t hitKinds;
        bool blade;
    } cases[] = {
        {"sword", 0x92, true}, {"spear", 0x92, true}, {"whip\n sword", 0x401, true},
        {"smash", 0x84, false}, {"smash\n sword", 0x92, true}, {"gun", 0x29, false},
    };
    for (const Case& c : cases) {
        ItemTypeTable* t = Load(std::string("item_type X\n obj x\n ") + c.words + "\n}\n");
        ASSERT_NE(t, nullptr) << c.words;
        EXPECT_EQ(t->records[0].hitKinds, c.hitKinds) << c.words;
        EXPECT_EQ((t->records[0].abilities & kItemAbilityBlade) != 0, c.blade) << c.words;
    }
}

TEST_F(ItemTypesFixture, KeywordsAndBadLines)
{
    // The first number is the index of the first name and the others follow on, so "boom" is 8,
    // "e3" is 13 and "x4" is 24.
    const SampleRows samples(7, {"bang", "boom"});
    const EffectNameRows effects(11, {"e1", "e2", "e3", "e4"});
    const SpecialNameRows objects(21, {"x1", "x2", "x3", "x4", "x5"});
    ItemTypeTable* t = Load("item_type LongNameThatIsWellOverTwentyThreeCharacters\n"
                            " obj o\n AI_CAN_THROW\n Respawn_Invisible\n plug_id 1\n plug_id 16\n plug_id 17\n"
                            " plug_id 0\n plug_id\n damage\n unknownword 1 2\n explode_proximity 1.5\n"
                            " bolttype AVeryLongBoltTypeName\n streak_offset 1 2 3\n streak_offset 4 5 6\n"
                            " streak_offset 7 8 9\n maya_shoot_offset 10 0 10\n special_offset 1 2 3\n"
                            " throw_action throwanim\n lunge_action lunge1 lunge2\n fight2_action fightanim\n"
                            " fight3_action\n block6_action blockanim\n sfx_shoot bang\n sfx_bash nosuch\n"
                            " gdeb_kill e1\n gdeb_kill e2\n gdeb_kill e3\n gdeb_kill e4\n"
                            " extra x1\n extra x2\n extra x3\n extra x4\n extra x5\n extra nosuch\n}\n");
    ASSERT_NE(t, nullptr);
    const ItemType& a = t->records[0];
    // The 24-byte field keeps 23 characters and the terminator; the 16-byte bolt name likewise
    // keeps 15.
    EXPECT_EQ(std::strlen(a.name), 23u);
    EXPECT_EQ(std::strlen(a.boltTypeName), 15u);
    EXPECT_EQ(a.abilities, (1ull << 3) | (1ull << 36));
    // Respawn_Invisible matches despite its capitals, and the proximity bit comes from the
    // explode_proximity line.
    EXPECT_EQ(a.behaviour, kItemBehaviourRespawnInvisible | kItemBehaviourExplodeProximity);
    // Plug ids run from 1 to 16 and id n sets bit n - 1, so 1 and 16 give 0x0001 | 0x8000. The ids
    // 0 and 17 and the line without a number add nothing.
    EXPECT_EQ(a.plugMask, 0x8001u);
    EXPECT_EQ(a.damage, 0);
    // Stored in sixteenths: 1.5 * 16 = 24.
    EXPECT_EQ(a.explodeProximity, 24);
    // Two offsets fit; the third line is ignored and does not overwrite the second.
    EXPECT_EQ(ItemType_StreakCount(&a), 2);
    EXPECT_FLOAT_EQ(a.streakOffsets[1][2], 6.0f);
    EXPECT_FLOAT_EQ(a.shootOffset[0], 1.0f);
    EXPECT_FLOAT_EQ(a.shootOffset[2], -1.0f);
    // Unlike the maya_ shoot offset above, this one is stored as written, with neither scaling nor
    // a flipped z.
    EXPECT_FLOAT_EQ(a.specialOffset[2], 3.0f);
    EXPECT_EQ(a.throwAction, 100);
    EXPECT_EQ(a.lungeActions[0], 101);
    EXPECT_EQ(a.lungeActions[1], 102);
    EXPECT_EQ(a.fightActions[1], 103);
    // A fight line without an animation leaves its slot at kItemNone and is not counted. The count
    // is therefore the number of actions read, not the highest slot in use: fight2 alone gives 1.
    EXPECT_EQ(a.fightActions[2], kItemNone);
    EXPECT_EQ(ItemType_FightCount(&a), 1);
    EXPECT_EQ(a.blockActions[5], 104);
    EXPECT_EQ(a.sounds[kItemSfxShoot], 7);
    // An unknown sample and a sound that is never mentioned both end as kItemNone. The struct's
    // own default is 0, which would read as a sample index, so the parser has to fill these slots.
    EXPECT_EQ(a.sounds[kItemSfxBash], kItemNone);
    EXPECT_EQ(a.sounds[kItemSfxPickup], kItemNone);
    EXPECT_EQ(a.groundDebris[0], 11);
    EXPECT_EQ(a.groundDebris[2], 13);
    EXPECT_EQ(a.timedDebris[0], kItemNone);
    // Neither the fifth object nor the unknown one raises the count past the four slots.
    EXPECT_EQ(a.extraCount, 4);
    EXPECT_EQ(a.extras[3], 24);
    // No line sets the hold time; the parser supplies 15, not the struct's 0.
    EXPECT_FLOAT_EQ(a.holdTime, 15.0f);
    EXPECT_EQ(a.iconCharacter, -1);
}

TEST_F(ItemTypesFixture, GlobalIndexIdsAndNameLookups)
{
    ItemTypeTable* p1 = Load("item_type A\n obj a_obj\n gun\n}\n");
    ItemTypeTable* p2 = Load("item_type B\n obj b_obj\n whip\n}\n");
    ItemTypeTable* own = Load("item_type C\n obj c_obj\n gun\n}\nitem_type B\n obj own_b\n}\n");
    ASSERT_TRUE(p1 && p2 && own);
    WorldInfo* level = Level();
    ItemTypes_AddContainer(nullptr, p1);
    ItemTypes_AddContainer(level, own);
    // Added after the level's table on purpose: permanent tables are still counted first, giving A
    // 0, this B 1, C 2 and the level's B 3.
    ItemTypes_AddContainer(nullptr, p2);
    ItemTypes_ResolveAll(level, 0);
    EXPECT_EQ(ItemType_GetTotalCount(level), 4);
    EXPECT_EQ(ItemType_GetTotalCount(nullptr), 2);
    for (int32_t i = 0; i < 4; ++i) {
        ItemType* t = ItemType_GetByIndex(level, i);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->typeId, i);
        EXPECT_EQ(ItemType_GetIndex(level, t), i);
    }
    EXPECT_EQ(ItemType_GetByIndex(level, 0), &p1->records[0]);
    EXPECT_EQ(ItemType_GetByIndex(level, 1), &p2->records[0]);
    EXPECT_EQ(ItemType_GetByIndex(level, 4), nullptr);
    EXPECT_EQ(ItemType_GetByIndex(level, -1), nullptr);
    EXPECT_EQ(ItemType_GetByIndex(nullptr, 2), nullptr);
    // The level's own tables come first for names; obj names after all names.
    EXPECT_EQ(ItemType_FindByName(level, "b"), &own->records[1]);
    EXPECT_EQ(ItemType_FindByName(nullptr, "b"), &p2->records[0]);
    EXPECT_EQ(ItemType_FindByName(level, "A_OBJ"), &p1->records[0]);
    EXPECT_EQ(ItemType_FindByName(level, "nothing"), nullptr);
    EXPECT_EQ(ItemType_GetIdByName(level, "C"), 2);
    // The id lookup compares type names only, whereas ItemType_FindByName also falls back to obj
    // names.
    EXPECT_EQ(ItemType_GetIdByName(level, "c_obj"), -1);
    uint32_t mask[2] = {};
    ASSERT_EQ(ItemAbility_FromName("machinegun", mask), 1);
    EXPECT_EQ(ItemAbility_FromName("nonsense", mask), 0);
    uint32_t out[2] = {};
    ItemTypes_MaskByAbilities(level, mask, out);
    // "machinegun" shares a bit with the gun types, which are A at index 0 and C at index 2. The
    // failed lookup just before has not spoilt the mask.
    EXPECT_EQ(out[0], (1u << 0) | (1u << 2));
    EXPECT_EQ(out[1], 0u);
    uint32_t redbrick[2] = {};
    ASSERT_EQ(ItemAbility_FromName("redbrick", redbrick), 1);
    // Redbrick is bit 38, which is bit 38 - 32 = 6 of the high word.
    EXPECT_EQ(redbrick[1], 1u << 6);
    ItemTypes_RemoveLevel(level);
    // Only the level's two types go; the permanent ones still answer for the same level.
    EXPECT_EQ(ItemType_GetTotalCount(level), 2);
}

// The icon scene a type names holds its object; others take the level's object of
// their obj name, else its "defaultitem".
TEST_F(ItemTypesFixture, ScenesResolveToTheNamedObjectOrTheDefault)
{
    const CharacterTypeRows types(2, {"hero"});
    ry::test::MemoryScene icons({"icon"});
    const CharSceneNode iconNode{"", &icons.scene};
    IconScenes_Init(nullptr, nullptr, nullptr);
    // Binds the icon scene to character 2, the index "hero" has in the rows above, so that
    // from_icon_scene hero leads to it.
    CharIcon_BindHat(&iconNode, 2, nullptr);
    ry::test::MemoryScene levelScene({"known", "defaultitem"});
    level_.levelScene = &levelScene.scene;

    ItemTypeTable* t = Load("item_type A\n obj known\n}\nitem_type B\n obj unknown\n}\n"
                            "item_type C\n obj icon\n from_icon_scene hero\n}\n");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 3);
    EXPECT_EQ(t->records[2].iconCharacter, 2);
    ItemTypes_AddContainer(nullptr, t);
    ItemTypes_ResolveAll(Level(), 1);
    EXPECT_EQ(t->records[0].sceneObject.special, levelScene.Special("known"));
    EXPECT_EQ(t->records[1].sceneObject.special, levelScene.Special("defaultitem"));
    EXPECT_EQ(t->records[2].sceneObject.special, icons.Special("icon"));
    // Without a level nothing is named; the icon scene still answers.
    ItemTypes_ResolveAll(nullptr, 1);
    // The handles found in the first pass are replaced by null, not left pointing into the level's
    // scene.
    EXPECT_EQ(t->records[0].sceneObject.special, nullptr);
    EXPECT_EQ(t->records[1].sceneObject.special, nullptr);
    EXPECT_EQ(t->records[2].sceneObject.special, icons.Special("icon"));

    // Both scenes are locals of this test, so the icon binding and the fixture's level drop their
    // pointers before the scenes are destroyed.
    CharIcon_BindHat(nullptr, 2, nullptr);
    level_.levelScene = nullptr;
}

TEST_F(ItemTypesFixture, SoundsAreCollectedOnce)
{
    const SampleRows samples(7, {"bang", "boom"});
    ItemTypeTable* t = Load("item_type A\n obj a\n sfx_shoot bang\n sfx_pickup bang\n}\n"
                            "item_type B\n obj b\n sfx_bash boom\n}\n");
    ItemTypes_AddContainer(nullptr, t);
    int32_t list[4] = {}, count = 0;
    ItemTypes_CollectSfx(nullptr, list, &count, 4);
    // "bang" fills two slots of A but is listed once, and empty slots add nothing, which leaves 7
    // and then 8 from B.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[1], 8);
}

TEST_F(ItemTypesFixture, LoadsFromAFileAndGivesTheFileBytesBack)
{
    ry::test::FileLayerRoot root;
    root.Write("levels/Hub/PlayerItemTypes.txt", "item_type Key\n obj key\n}\n");
    uint8_t* const end = region_ + sizeof region_;
    uint8_t* cursor = region_;
    uint8_t* top = end;
    ItemTypeTable* t = ItemTypes_Load("levels\\Hub\\PlayerItemTypes.txt", nullptr, &cursor, &top);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 1);
    // The region's end is back where it started, so only the table built from the cursor upwards
    // still takes up space.
    EXPECT_EQ(top, end);
    EXPECT_EQ(ItemTypes_Load("levels\\Hub\\Missing.txt", nullptr, &cursor, &top), nullptr);
    // A region too small for the records gives no table and keeps its end.
    uint8_t small[64];
    uint8_t* c2 = small;
    uint8_t* e2 = small + sizeof small;
    EXPECT_EQ(ItemTypes_Load("levels\\Hub\\PlayerItemTypes.txt", nullptr, &c2, &e2), nullptr);
    EXPECT_EQ(e2, small + sizeof small);
}

} // namespace
