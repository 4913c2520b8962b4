/*
 * Exercises Character_ChangeType and the resets it shares on characters made in a small test
 * world, then the type defaults and the security access that come from the type records. The first
 * fixture adds nothing to CharacterMakeTest; SecurityTest also writes and loads a list of
 * security-door types and installs the names and the progress switch the access rules use. Tests
 * edit world.params or world.entries before the character is made or changed, because that is when
 * the type data is taken over.
 */
#include "game/characters/CharacterMakeTestSupport_test.h"

#include "game/characters/CharacterBody.h"
#include "game/chartypes/CharText.h"
#include "game/items/ItemSlot.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "ry2api/rycore/ryparse.h"

#include <cstring>
#include <string>
#include <vector>

using namespace chartest;

namespace {

class CharacterTypeChangeTest : public CharacterMakeTest {};

TEST_F(CharacterTypeChangeTest, RefusedChangesLeaveTheCharacterAsItWas)
{
    CharacterInstance* c = Make(0, 3, 4);
    ASSERT_NE(c, nullptr);
    SetLoaded(2, false);
    c->velocity[0] = 5.0f;
    const CharInst* inst = c->animation.instance;
    // In order: the avoid type itself, a negative type, the type unloaded above, and two numbers
    // beyond types 0 to 3.
    struct Case {
        int32_t type, avoid;
    } cases[] = {{1, 1}, {-1, 0}, {2, 0}, {4, 0}, {700, 0}};
    for (const Case& k : cases) {
        EXPECT_EQ(Character_ChangeType(c, k.type, k.avoid), 0) << k.type;
        EXPECT_EQ(c->typeId, 0);
        EXPECT_EQ(c->record, &world.records[0]);
        EXPECT_EQ(c->animation.instance, inst);
        EXPECT_FLOAT_EQ(c->velocity[0], 5.0f);
    }
    // A refusal must also come before the change effect is spawned.
    EXPECT_EQ(ChangeEffects(), 0);
}

TEST_F(CharacterTypeChangeTest, TheNewCapsulesFeetGoBackToTheBodyPoint)
{
    // The new type's capsule is longer and starts lower: its own feet still sit
    // at the position raised by the new bottom, not where the old middle left them.
    world.entries[1].bottom = -0.2f;
    world.entries[1].top = 1.8f;
    CharacterInstance* c = Make(0, 2.0f, 3.0f);
    ASSERT_NE(c, nullptr);
    Character_CreatePhysicsBody(c);
    ASSERT_NE(c->body, nullptr);
    ASSERT_EQ(Character_ChangeType(c, 1, 0), 1);
    // Character_ChangeType sets lifeScale to 1, so the feet are expected 0.2 below the position.
    EXPECT_NEAR(c->body->matrix.row[3].y + Character_BodyFootOffset(c->body), c->position[1] - 0.2f * c->lifeScale, 1e-4f);
    EXPECT_NEAR(c->body->matrix.row[3].x, c->position[0], 1e-5f);
}

TEST_F(CharacterTypeChangeTest, ChangeEffectOnlyForAPlainChangeOutsideVehicleAreas)
{
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Character_ChangeType(c, 1, 0), 1);
    EXPECT_EQ(ChangeEffects(), 1);
    EXPECT_EQ(c->typeId, 1);
    EXPECT_EQ(c->entry, &world.entries[1]);

    // A temporary change in force whose own ending is counted.
    TempChange pending;
    pending.active = 1;
    pending.endHook = [](CharacterInstance*, int32_t) { ++chartest::World()->tempEnds; };
    // pending lives on this test's stack, so the change must let go of the pointer, as checked
    // below.
    c->tempChange = &pending;
    EXPECT_EQ(Character_ChangeType(c, 2, 1), 1);
    // Still 1 from the first change: ending a temporary change takes the place of the effect.
    EXPECT_EQ(ChangeEffects(), 1);
    EXPECT_EQ(world.tempEnds, 1);
    EXPECT_EQ(c->tempChange, nullptr);

    // Now a plain change again, but in a vehicle area, so the count must stay at 1.
    gVehicleAreaFlag = 1;
    EXPECT_EQ(Character_ChangeType(c, 3, 2), 1);
    EXPECT_EQ(ChangeEffects(), 1);
}

TEST_F(CharacterTypeChangeTest, KeepsPositionHitPointsAndSlideOnlyWhileTheSlideTestHolds)
{
    // The table below uses 7 for a sliding character and 3 for one doing something else.
    gFixedActions.slide = 7;
    CharacterInstance* c = Make(0, 3, 4);
    ASSERT_NE(c, nullptr);
    c->hitPoints = 2;
    struct Case {
        int32_t slideOk;
        int16_t action;
        float expectX;
    } cases[] = {{1, 7, 6.0f}, {0, 7, 0.0f}, {1, 3, 0.0f}};
    int32_t type = 0;
    for (const Case& k : cases) {
        world.slideOk = k.slideOk;
        c->typeBlock.action.id = k.action;
        c->velocity[0] = 6.0f;
        c->velocity[1] = 0.0f;
        c->velocity[2] = 6.0f;
        // The current type is passed as the avoid type, so the next one must differ from it. The
        // cases go 0 to 1, 1 to 2 and 2 to 3, and the last change after the loop wraps round to 0.
        const int32_t next = (type + 1) % 4;
        ASSERT_EQ(Character_ChangeType(c, next, type), 1);
        type = next;
        // Only the first case has both the slide action and the service's consent, so only it
        // keeps the 6.0.
        EXPECT_FLOAT_EQ(c->velocity[0], k.expectX);
        EXPECT_FLOAT_EQ(c->velocity[2], k.expectX);
        EXPECT_FLOAT_EQ(c->velocity[1], -0.1f); // exactly 0 becomes a start of falling
        EXPECT_FLOAT_EQ(c->position[0], 3.0f);
        EXPECT_FLOAT_EQ(c->position[2], 4.0f);
        EXPECT_EQ(c->hitPoints, 2);
    }
    // A vertical velocity kept by a failed ground placement stays.
    c->velocity[1] = -3.0f;
    ASSERT_EQ(Character_ChangeType(c, (type + 1) % 4, type), 1);
    EXPECT_FLOAT_EQ(c->velocity[1], -3.0f);
}

TEST_F(CharacterTypeChangeTest, ChangeIntoACrowdTypeRollsItsLayersAndPerception)
{
    // Two traits at once: the crowd trait decides the layer mask, the ghost trait the side flag.
    world.params[1].traits = kTypeCrowd | kTypeGhost;
    world.params[1].viewRange = 9;
    world.params[1].maxViewHeight = 2.5f;
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Character_ChangeType(c, 1, 0), 1);
    EXPECT_EQ(c->layerMask & 0x81u, 0x81u);
    // The mask is partly random, so the test checks what holds for any roll: bits 0 and 7 are set,
    // and three more make five.
    EXPECT_EQ(__builtin_popcount(c->layerMask), 5);
    EXPECT_TRUE(c->sideFlags & 0x20000u);
    EXPECT_FLOAT_EQ(c->viewRange, 9.0f);
    EXPECT_FLOAT_EQ(c->maxViewHeight, 2.5f);
    // Changing on to a type without the traits must undo both, leaving the definition's default
    // mask.
    ASSERT_EQ(Character_ChangeType(c, 2, 1), 1);
    EXPECT_FALSE(c->sideFlags & 0x20000u);
    EXPECT_EQ(c->layerMask, 1u);
}

TEST_F(CharacterTypeChangeTest, TypeStateResetKeepsExtrasWhenATemporaryChangeEnded)
{
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    // All bits are set beforehand, so a bit found set afterwards was kept and a clear one was
    // cleared by the reset.
    c->flags4532 = 0xFFFFFFFFu;
    c->flags4564 = 0xFFFFFFFFu;
    Character_ResetTypeState(c, 1);
    EXPECT_EQ(c->flags4532 & 0xFEu, 0xFEu);   // bits 1-7 kept
    EXPECT_EQ(c->flags4564 & 0xF8u, 0xF8u);   // bits 3-7 kept
    EXPECT_EQ(c->flags4532 & 0x500u, 0x500u); // bits 8 and 10 set
    // The first call left bits 1 to 7 of one word and 3 to 7 of the other set, so their clearing
    // here comes from keepExtras being 0.
    Character_ResetTypeState(c, 0);
    EXPECT_EQ(c->flags4532 & 0xFEu, 0u);
    EXPECT_EQ(c->flags4564 & 0xFFu, 0u);
}

TEST_F(CharacterTypeChangeTest, TheTypesDropKeywordsAndBrawlerGroupComeWithItAndLeaveWithIt)
{
    // Each keyword, read by the game's own reader into type 1, gives the item code's
    // drop bit and the same bit of +4556; changing on to the plain type 2 drops it.
    struct Case {
        const char* text;
        uint8_t drops;
        uint32_t word;
    } cases[] = {{"drop_item_when_hit\n", kItemDropOnHit, 1u << 8},
                 {"drop_item_when_stunned\n", kItemDropOnStun, 1u << 9},
                 {"drop_all_items_when_killed\n", kItemDropOnDeath, 1u << 10},
                 {"cant_block_if_lost_item\n", kItemDropLosesImmunity, 1u << 11},
                 {"drop_all_items_when_killed\ndrop_item_when_hit\n", kItemDropOnDeath | kItemDropOnHit, 0x500u}};
    for (const Case& k : cases) {
        // Params start afresh in each case, otherwise the keywords of earlier cases would add up.
        world.params[1] = CharacterParams{};
        world.params[1].hitPoints = 4;
        world.params[1].flagWords[kFlagWordC] = kSwitchAlwaysSelectable;
        const std::string text = k.text;
        ASSERT_GE(CharText_Parse(1, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr, nullptr),
                  0);
        // Made as type 0, which has no drop keywords, so the bits seen after the change can only
        // come from type 1.
        CharacterInstance* c = Make(0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->typeBlock.items.dropFlags, 0u) << k.text;
        ASSERT_EQ(Character_ChangeType(c, 1, 0), 1) << k.text;
        EXPECT_EQ(c->typeBlock.items.dropFlags, k.drops) << k.text;
        // 0xF00 covers bits 8 to 11, the four drop bits; the last case expects bits 8 and 10
        // together, 0x500.
        EXPECT_EQ(c->flags4556 & 0xF00u, k.word) << k.text;
        ASSERT_EQ(Character_ChangeType(c, 2, 1), 1) << k.text;
        EXPECT_EQ(c->typeBlock.items.dropFlags, 0u) << k.text;
        // 0xFE0 is bits 5 to 11, the whole range copied from the type word, so leftover brawler
        // bits would show here too.
        EXPECT_EQ(c->flags4556 & 0xFE0u, 0u) << k.text;
    }
    // A brawler kind is the character's sight group (bits 5-7), from creation on.
    world.params[1] = CharacterParams{};
    world.params[1].hitPoints = 4;
    const std::string brawler = "advanced_brawler\n";
    ASSERT_GE(CharText_Parse(1, "x", "x", nullptr, nullptr, brawler.data(), uint32_t(brawler.size()), 0, nullptr, nullptr), 0);
    // Read back from the parsed params, so the test does not depend on which value the keyword
    // gives, only on its not being 0.
    const uint32_t kind = world.params[1].flagWords[kFlagWordF] & 0xE0u;
    EXPECT_NE(kind, 0u);
    // Made as type 1 straight away, with no type change: creation has to copy the group as well.
    CharacterInstance* b = Make(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->flags4556 & 0xE0u, kind);
}

// ---- type defaults and security -------------------------------------------

int32_t gSwitch35 = 0;

class SecurityTest : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        // The game's security-door types, read as the start-up reads them: a
        // type's index is its bit.
        Keep(securityDoorTypes);
        Keep(redbrickTypeIndex);
        std::string types;
        // The order of the names fixes the bits the tests expect: Boy is 1, Girl 2, HouseA 3,
        // HouseB 4, Power 7, Snake 8 and Key 9.
        for (const char* name : {"Any", "Boy", "Girl", "HouseA", "HouseB", "HouseC", "HouseD", "Power", "Snake", "Key"})
            types += std::string("securitydoortype_start\nname ") + name + "\nsecuritydoortype_end\n";
        root.Write("Stuff\\SecurityDoorTypes.txt", types);
        uint8_t* cursor = doorRegion.data();
        uint8_t* end = doorRegion.data() + doorRegion.size();
        SecurityDoorSys_Init("SecurityDoorTypes.txt", &cursor, &end);
        // Key is the last name, so finding it at 9 shows that the whole list was read in order.
        ASSERT_EQ(SecurityDoorType_FindByName("Key"), 9);
        // The service is a plain function pointer, so the lambda can capture nothing and reads a
        // file-level variable instead. SetUp puts that back to 0 for each test.
        gCharacterServices.progressSwitch = [](int32_t which) -> int32_t { return which == 35 ? gSwitch35 : 0; };
        gSecurityWords.houses[0] = "HouseA";
        gSecurityWords.houses[1] = "HouseB";
        gSecurityWords.houses[2] = "HouseC";
        gSecurityWords.houses[3] = "HouseD";
        gSecurityWords.ability = "Power";
        gSecurityWords.item = "Key";
        gSwitch35 = 0;
    }

    ry::test::FileLayerRoot root;
    // A member, so the memory handed to SecurityDoorSys_Init lasts as long as the test that uses
    // the door types.
    std::vector<uint8_t> doorRegion = std::vector<uint8_t>(16 * 1024);
};

TEST_F(SecurityTest, NamedIdsResolveAndMissingNamesStayNone)
{
    int16_t other = 77;
    // A name that matches, one no type has, one that matches in another letter case, and one with
    // nowhere to write its id; the pair of nulls ends the table.
    const NamedTypeEntry table[] = {{"type2", &CharacterNameTable[0]}, {"nobody", &CharacterNameTable[1]},
                                    {"TYPE3", &other}, {"type1", nullptr}, {nullptr, nullptr}};
    // Differs from the template's 3 set below, so the check at the end can tell that the type was
    // overwritten.
    world.params[0].hitPoints = 9;
    const CharacterParams savedTemplate = gCharacterParamsTemplate;
    gCharacterParamsTemplate.hitPoints = 3;
    CharTypes_InitDefaults(table);
    // The template is global, so it is put back for the tests that follow.
    gCharacterParamsTemplate = savedTemplate;
    EXPECT_EQ(CharacterNameTable[0], 2);
    EXPECT_EQ(CharacterNameTable[1], -1);
    // A slot the table does not mention must read -1 as well.
    EXPECT_EQ(CharacterNameTable[50], -1);
    EXPECT_EQ(other, 3);
    EXPECT_EQ(world.params[0].hitPoints, 3); // every type starts from the template
}

TEST_F(SecurityTest, GenderAndHouseOnlyAddAndSwitch35RemovesItsBits)
{
    world.params[1].traits = kTypeGirl;
    world.params[1].houseBits = 0x6; // bits 1 and 2: bit 1 comes first
    CharacterInstance* boy = Make(0);
    CharacterInstance* girl = Make(1);
    ASSERT_TRUE(boy && girl);
    EXPECT_EQ(world.params[0].securityAccess, 1u << 1);
    // Bit 2 is Girl. House bit 1 stands for houses[1], HouseB, whose door type is 4; house bit 2
    // adds nothing, as only the first one counts.
    EXPECT_EQ(world.params[1].securityAccess, (1u << 2) | (1u << 4));
    // The trait changes after creation, so the update adds Girl to the Boy bit already there: 0x2
    // | 0x4 = 0x6.
    world.params[0].traits = kTypeGirl;
    Character_UpdateSecurityAccess(boy);
    EXPECT_EQ(world.params[0].securityAccess, (1u << 1) | (1u << 2)); // never cleared

    // The first named type: switch 35 decides the ability and "Snake" bits,
    // whatever its text set.
    CharacterNameTable[0] = 3;
    CharacterInstance* hero = Make(3);
    ASSERT_NE(hero, nullptr);
    // Power is door type 7 and Snake 8, together 0x180. They are set by hand to show that a switch
    // value of 0 takes them away.
    world.params[3].securityAccess |= (1u << 7) | (1u << 8);
    Character_UpdateSecurityAccess(hero);
    EXPECT_EQ(world.params[3].securityAccess & 0x180u, 0u);
    gSwitch35 = 1;
    Character_UpdateSecurityAccess(hero);
    EXPECT_EQ(world.params[3].securityAccess & 0x180u, 0x180u);
    // A null character must simply be accepted.
    Character_UpdateSecurityAccess(nullptr);
}

} // namespace
