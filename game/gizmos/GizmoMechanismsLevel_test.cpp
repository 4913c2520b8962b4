// A level with a platform, a cauldron and a presence obstacle, written as a
// .giz file in a temporary data folder with its potion file, loaded through
// the framework and played frame by frame with stand-in characters and the
// level's real animation sets over its objects, the thrower a character carrying real
// ingredient items; its progress is saved and restored into a fresh load.

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/shop/ShopRules.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GameClockTestSupport_test.h"
#include "game/gizmos/MixerCookTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLevelTypes[] = {
    {Platform_Register, nullptr}, {Mixer_Register, nullptr}, {GizObstacle_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kPlatformType = 0, kMixerType = 1, kObstacleType = 2;

int32_t gFrog = 5;

class WorkMechanismsLevelTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLevelTypes; }
    void SetUp() override
    {
        savedObstacle_ = gGizmoObstacle;
        savedTable_ = gPotionTable;
        savedIds_[0] = GizmoPlatform_TypeId;
        savedIds_[1] = GizmoMixer_TypeId;
        savedIds_[2] = GizmoObstacle_TypeId;
        // The players know every recipe: each spell is bought.
        savedBought_ = gShopRules.boughtSpells;
        gShopRules.boughtSpells = bought_;
        BoughtSpells_Set(~0ull);
        current = this;
        gGizmoObstacle = GizmoObstacleHooks{};
        // The game's character list holds the walker alone: player one, in play.
        keptInstances_ = gCharacterInstances;
        keptCount_ = gCharacterCount;
        walker.stateFlags = kCharStateMask | kCharPlayerControlled;
        walker.playerIndex = 0;
        gCharacterInstances = &walker;
        gCharacterCount = 1;
        GizmoFixture::SetUp();
        // The gate's leaf: a level object of ten frames, one frame a game frame.
        anims = std::make_unique<LevelAnimSets>(world);
        anims->Add("gate_leaf", 10);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        anims.reset(); // after the gizmos and their sets
        gGizmoObstacle = savedObstacle_;
        gCharacterInstances = keptInstances_;
        gCharacterCount = keptCount_;
        gPotionTable = savedTable_;
        GizmoPlatform_TypeId = savedIds_[0];
        GizmoMixer_TypeId = savedIds_[1];
        GizmoObstacle_TypeId = savedIds_[2];
        gShopRules.boughtSpells = savedBought_;
        current = nullptr;
    }
    template <typename T>
    T* First(int32_t type)
    {
        return dynamic_cast<T*>(GizmoSys_GetManager(sys, type)->gizmos.First());
    }
    // Every output of every gizmo, in list order.
    std::vector<uint32_t> Outputs()
    {
        std::vector<uint32_t> out;
        for (int32_t type = 0; type < 3; ++type)
            for (GizmoBase* g = GizmoSys_GetManager(sys, type)->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
                for (int32_t i = 0; i < g->GetNumOutputs(); ++i)
                    out.push_back(g->GetOutput(i, 0));
        return out;
    }
    void Frame(float dt)
    {
        GizmoSys_Update(sys, &world, dt);
        // The characters' update: the walker, and the thrower at the cauldron with the item action's throw.
        auto* cauldron = First<GizmoMixer>(kMixerType);
        GizmoMixer_UpdateCharacter(static_cast<GizmoMixerManager*>(GizmoSys_GetManager(sys, kMixerType)), &thrower, dt);
        // The use links make the offered cauldron the used one.
        if (cook.Offered() == static_cast<GizmoBase*>(cauldron))
            thrower.usedMixer = cauldron;
        cook.Forget();
        // The item action's take-out ends with the ingredient in the hand.
        ItemSlot* next = Character_FindBestItem(&cook.ch, uint32_t(kIngredientAbility), 0, 0, 0, 0);
        if (next && next->state == kSlotTakingOut)
            Character_TakeOutItem(&cook.ch, next, 0, 1, 0);
        if (thrower.action == kActionGizItem && thrower.actionSecondObject == cauldron) {
            auto* slot = static_cast<ItemSlot*>(thrower.actionObject);
            if (GizmoMixer_NeedsIngredient(cauldron, slot->item))
                GizmoMixer_AddIngredient(cauldron, slot->item);
            else
                GizmoMixer_RejectIngredient(cauldron, slot->item);
            Character_RemoveItem(&cook.ch, slot, 0, 0); // used up
            // A character carries one such item at a time: the next frog is picked up.
            if (--frogsLeft > 0)
                cook.Carry(gFrog);
            thrower.action = -1;
        }
        anims->Frame();
        GizmoSys_PostUpdate(sys, &world, dt);
    }
    void Fresh()
    {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
    }

    ry::test::FileLayerRoot root;
    std::vector<uint8_t> permanent = std::vector<uint8_t>(16 * 1024, 0);
    std::unique_ptr<LevelAnimSets> anims;
    GameFrameTime frameTime_{1.0f}; // one animation frame per game frame
    CharacterInstance walker; // its centre is the point the obstacle tests
    CharacterInstance* keptInstances_ = nullptr;
    int32_t keptCount_ = 0;
    MixerCook cook;
    IngredientTypes ingredients{world, {{"Frog", gFrog}}};
    MixerCharacter thrower;
    int32_t frogsLeft = 2;
    static inline WorkMechanismsLevelTest* current = nullptr;

private:
    GizmoObstacleHooks savedObstacle_{};
    PotionRecord* savedTable_ = nullptr;
    int32_t savedIds_[3] = {-1, -1, -1};
    uint8_t bought_[8] = {};
    uint8_t* savedBought_ = nullptr;
};

TEST_F(WorkMechanismsLevelTest, ALevelIsLoadedPlayedSavedAndRestored)
{
    root.Write("stuff\\potions.txt", "name Sleep\ningredient Bone 1\nname Strength\ningredient Frog 2\ntime 12\n");
    uint8_t* permCursor = permanent.data();
    uint8_t* permEnd = permanent.data() + permanent.size();
    ASSERT_TRUE(GizmoInterfaceMixer_InitPotionTable("stuff\\potions.txt", nullptr, &permCursor, &permEnd));

    // The level as the editor leaves it, written through the section writers.
    {
        const float at[3] = {-3.0f, 0.0f, 0.0f};
        auto* platform = static_cast<GizmoPlatform*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kPlatformType), &world, at, 0, 0));
        std::strcpy(platform->name, "plat");
        platform->height = 6;
        const float pot[3] = {0.0f, 0.0f, 3.0f};
        auto* cauldron = static_cast<GizmoMixer*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kMixerType), &world, pot, 0, 0));
        std::strcpy(cauldron->name, "pot");
        cauldron->potion = PotionTable_Find("Strength");
        const float gateAt[3] = {5.0f, 0.0f, 0.0f};
        auto* gate = static_cast<GizmoObstacle*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kObstacleType), &world, gateAt, 0, 0));
        std::strcpy(gate->name, "gate");
        std::memcpy(gate->triggerPoint, gateAt, sizeof gateAt);
        gate->kind = 1;
        gate->mode = 1;
        gate->triggerRadius = 1.0f;
        gate->holdTime = 0.5f;
        gate->objects.push_back({"gate_leaf", 1.0f, 10.0f});
        root.Write("levels\\readme.txt", "");
        ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\mech.giz", nullptr));
    }
    Fresh();
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\mech"));
    EXPECT_EQ(sys->errorText[0], 0);
    auto* platform = First<GizmoPlatform>(kPlatformType);
    auto* cauldron = First<GizmoMixer>(kMixerType);
    auto* gate = First<GizmoObstacle>(kObstacleType);
    ASSERT_TRUE(platform && cauldron && gate);
    EXPECT_EQ(platform->height, 6);
    ASSERT_NE(cauldron->potion, nullptr);
    EXPECT_STREQ(cauldron->potion->name, "Strength");
    EXPECT_EQ(cauldron->ingredients[0].itemTypeId, gFrog);
    EXPECT_EQ(gate->triggerRadius, 1.0f);
    ASSERT_NE(gate->animSetPtr, nullptr);
    ASSERT_NE(gate->animSetPtr->objects, nullptr) << "the gate plays its level object";
    GizmoSys_LoadProgress(sys, &world, nullptr); // the level start

    // The walker comes to the gate: it plays to its end, holds while the walker stays, and returns once it leaves.
    const float dt = 0.05f;
    int32_t frames = 0;
    for (; frames < 200 && gate->GetOutput(0, 0) == 0; ++frames) {
        walker.centre[0] = walker.centre[0] < 5.0f ? walker.centre[0] + 0.1f : 5.0f;
        Frame(dt);
    }
    EXPECT_EQ(gate->GetOutput(0, 0), 1u); // "AtEnd"
    EXPECT_GE(walker.centre[0], 4.0f);
    for (int32_t i = 0; i < 40; ++i)
        Frame(dt);
    EXPECT_EQ(gate->GetOutput(0, 0), 1u); // held while present
    walker.centre[0] = -10.0f;
    bool returned = false;
    for (int32_t i = 0; i < 200 && !returned; ++i) {
        Frame(dt);
        returned = gate->GetOutput(3, 0) == 1; // "AtStart"
    }
    EXPECT_TRUE(returned);

    // The thrower stands on the cauldron's ring and throws two frogs in, one carried at a time.
    cook.Carry(gFrog);
    thrower.character = &cook.ch;
    thrower.identity = &thrower;
    thrower.playerControlled = true;
    thrower.actionAllowsUse = true;
    thrower.carriesIngredient = true;
    thrower.hasDepositAnim = true;
    thrower.actionAnimCurrent = true;
    thrower.position[0] = thrower.searchPoint[0] = kMixerRingRadius;
    thrower.position[2] = thrower.searchPoint[2] = 3.0f;
    for (int32_t i = 0; i < 20 && frogsLeft > 0; ++i) {
        thrower.inputRequest = 1;
        thrower.actionPressed = true;
        Frame(dt);
    }
    EXPECT_EQ(frogsLeft, 0);
    EXPECT_EQ(Character_FindBestItem(&cook.ch, uint32_t(kIngredientAbility), 0, 0, 0, 0), nullptr);
    EXPECT_EQ(cauldron->ingredients[0].added, 2);
    EXPECT_EQ(cauldron->GetOutput(1, 0), 1u); // "Mixed"
    platform->SetActive(0);
    const std::vector<uint32_t> played = Outputs();

    GizmoProgress** progress = GizmoSys_CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    GizmoSys_SaveProgress(&world, progress);
    Fresh();
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\mech"));
    EXPECT_NE(Outputs(), played);
    GizmoSys_LoadProgress(sys, &world, progress);
    EXPECT_EQ(Outputs(), played);
    EXPECT_EQ(First<GizmoMixer>(kMixerType)->ingredients[0].added, 2);
    GizmoSys_FreeProgress(progress);
}
} // namespace
