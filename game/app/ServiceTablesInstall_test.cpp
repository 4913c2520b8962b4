#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/YearThreeScripts.h"
#include "game/levels/YearTwoScripts.h"
#include "game/controls/GamePads.h"
#include "game/app/ServiceTablesInstall.h"
#include "game/app/ServiceTablesKept_test.h"
#include "game/actions/ActionAsks.h"
#include "game/actions/Barrel.h"
#include "game/builder/BuilderWalls.h"
#include "game/items/ItemSlots.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterRuleHooks.h"
#include "game/characters/Cloak.h"
#include "game/actions/Minecarts.h"
#include "game/actions/Phobias.h"
#include "game/actions/RideSeats.h"
#include "game/characters/SocialActions.h"
#include "game/levels/Sparks.h"
#include "game/actions/SuperCarry.h"
#include "game/spells/TargetHolds.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// After the start-up install the gameplay units' tables answer from the real pool,
// player slots and player flags; a character without a record has no animation.
TEST(ServiceTablesInstall, TheTablesReachThePoolThePlayersAndTheRecords)
{
    ry::test::KeptGlobals kept;
    KeepServiceTables(kept);
    ServiceTables_Install();

    auto pool = std::make_unique<CharacterInstance[]>(3);
    pool[1].stateFlags = kCharInUse | kCharPlayerControlled;
    kept(gCharacterInstances, pool.get());
    kept(gCharacterCount, 3);
    kept(PlayerSlots);
    PlayerSlots[0] = &pool[1];
    PlayerSlots[1] = nullptr;

    EXPECT_EQ(ActionAsk_PlayerSlot(0), &pool[1]);
    GamePadState pad;
    pad.words[1] = 0x48;
    pad.stickMagnitude = 0.75f;
    pool[1].typeBlock.control = &pad;
    EXPECT_EQ(Character_GetHeldItem(&pool[1]), nullptr) << "nothing in hand";
    // A player in the wall-push action is seen through the real player slots.
    kept(gFixedActions);
    gFixedActions.builderPushWall = 12;
    EXPECT_EQ(Builder_AnyPlayerPushingWall(), 0);
    pool[1].typeBlock.action.id = 12;
    EXPECT_EQ(Builder_AnyPlayerPushingWall(), 1);
    PlayerSlots[0] = nullptr;
    EXPECT_EQ(Builder_AnyPlayerPushingWall(), 0);
    PlayerSlots[0] = &pool[1];

    // A character without a type record has no animations.
    EXPECT_EQ(ActionAsk_HasAnim(&pool[0], 4), 0);
    EXPECT_EQ(ActionAsk_AnimZSpeed(&pool[0], 4), 0.0f);
    EXPECT_EQ(ActionAsk_AnimTime(&pool[0], 4, 0.0f, -1.0f, 0), 0.0f);
    pool[1].typeBlock.control = nullptr;

}

// After the start-up install an editor stream reads a special's name as the
// loaded thing of the current world that has it, any case.
TEST(ServiceTablesInstall, EditorStreamsFindSpecialsAmongTheWorldsThings)
{
    ry::test::KeptGlobals kept;
    KeepServiceTables(kept);
    gSpecialResolver.findGlobal = nullptr;
    ServiceTables_Install();
    ASSERT_NE(gSpecialResolver.findGlobal, nullptr);

    std::vector<uint8_t> names;
    const bool ownNames = SpecialNames_Count() == 0;
    if (ownNames) {
        names.resize(kSpecialNamePoolBytes + 64);
        uint8_t* cursor = names.data();
        SpecialNames_Init(kBuiltInSpecialNames, &cursor, names.data() + names.size(), kSpecialNameCapacity,
                          kSpecialNamePoolBytes);
    }
    ASSERT_GT(SpecialNames_Count(), 155);
    ry::test::MemoryScene scene({"Pedestal", "Marker"});
    std::vector<SpecialHandle> things(static_cast<size_t>(SpecialNames_Count()));
    RySpecialFromIndex(&things[154].special, &scene.scene, 0);
    things[154].resolved = 1;
    RySpecialFromIndex(&things[155].special, &scene.scene, 1); // in the table, not loaded
    WorldInfo world;
    world.specialHandles = things.data();
    kept(gCurrentWorld, &world);

    // A stream string: its length with the terminator, then its bytes.
    auto read = [](const char* name) {
        const uint32_t n = uint32_t(std::strlen(name) + 1);
        std::vector<uint8_t> bytes = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        bytes.insert(bytes.end(), name, name + n);
        ed::test::MemoryFile file(bytes);
        EdFileInputStream in(file.handle(), false);
        RyHSpecial h{};
        EXPECT_TRUE(EdSerialise_Special(&h, sizeof h, 0, &in));
        return h;
    };
    const RyHSpecial found = read("pedestal");
    EXPECT_EQ(found.scene, &scene.scene);
    EXPECT_EQ(found.special, things[154].special.special);
    EXPECT_EQ(read("Marker").special, nullptr) << "a thing that is not loaded is not found";
    world.specialHandles = nullptr;
    if (ownNames)
        SpecialNames_Reset();
}

} // namespace
