// The super-carry in a level with the start-up's routines: a crate gizmo of
// the level's item manager is found, taken up into the hands and plugged into
// one of the level's plugs; the item, its special and the plug see it.

#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemsInstall.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameRules.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"
#include "game/actions/SuperCarryInternal.h"
#include "game/app/ServiceTablesInstall.h"
#include "game/app/ServiceTablesKept_test.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {
using namespace gizmo_test;

void RegisterItems(uint32_t typeIndex, GizmoTypeDescriptor* d) { GizItem_Register(typeIndex, d); }
constexpr GizmoTypeTableRow kCarryTypes[] = {
    {RegisterTestA, nullptr}, {RegisterItems, "GizItems"}, {Plug_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeItem = 1, kTypePlug = 2;

class SuperCarryLevel : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kCarryTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        KeepServiceTables(kept);
        kept(gItemUseServices);
        kept(gPanelLayout);
        kept(gGameTimers);
        kept(gGizItemType, int32_t(kTypeItem));
        kept(gGizmoPlugType, int32_t(kTypePlug));
        kept(gFixedActions);
        kept(gGameConfig);
        kept(PlayerSlots);
        gFixedActions.superCarry = 84;
        world.gizmoSys = sys;

        // The crate: a super-carry item whose special is a scene object 1.2 wide.
        sceneSpecial.instance = -1;
        sceneSpecial.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        for (int k = 0; k < 3; ++k)
            sceneSpecial.extentA[k] = -0.6f, sceneSpecial.extentB[k] = 0.6f;
        display.specialCount = 1;
        display.specials = &sceneSpecial;
        scene.displayRecord = &display;
        object = std::make_unique<SceneObject>(&context, RyHSpecial{&scene, &sceneSpecial}, uint8_t(0));
        special = std::make_unique<KuboSpecial>(object.get());
        type.abilities = kCarryTypeFlag;
        type.plugMask = 0x4;
        crate = static_cast<GizItem*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeItem), &world, nullptr, 0, 0));
        crate->flags |= kGizmoActive | kGizmoVisible;
        crate->type = &type;
        crate->special = special.get();
        crate->itemFlags = kGizItemAvailable | kGizItemRespawnPending;
        crate->radius = 0.6f;
        crate->current[2] = 1.5f;

        carrier = std::make_unique<CharacterInstance>();
        carrier->stateFlags = kCharPlayerControlled | kCharStateMask;
        carrier->scaledRadius = 1.0f;
        carrier->onGround = 1;
        carrier->centre[1] = 1.0f;
        carrier->topPoint[1] = 2.0f;
        carrier->groundObjectId = -1;
    }
    void TearDown() override
    {
        crate->special = nullptr;
        special->object = nullptr;
        object->special = nullptr;
        GizmoFixture::TearDown();
    }
    // An active, visible plug of the level that takes the bits.
    GizmoPlug* Plug(uint16_t bits)
    {
        auto* p = static_cast<GizmoPlug*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypePlug), &world,
                                                                    nullptr, 0, 0));
        p->flags |= kGizmoActive | kGizmoVisible;
        p->acceptMask = bits;
        return p;
    }

    ry::test::KeptGlobals kept;
    RySpecial sceneSpecial{};
    RyGScene scene;
    RySceneDisplay display{};
    EdCreationContext context{1, 0, 0};
    std::unique_ptr<SceneObject> object;
    std::unique_ptr<KuboSpecial> special;
    ItemType type;
    GizItem* crate = nullptr;
    std::unique_ptr<CharacterInstance> carrier;
};

TEST_F(SuperCarryLevel, TheLevelsCrateIsTakenIntoTheHandsAndPluggedIntoALevelPlug)
{
    EXPECT_EQ(SuperCarry_FindObject(&world, carrier.get(), nullptr), crate) << "the item manager's crate in reach";
    crate->current[2] = 2.3f; // (1 + 0.6 + 0.5)^2 < 2.3^2
    EXPECT_EQ(SuperCarry_FindObject(&world, carrier.get(), nullptr), nullptr);
    crate->current[2] = 1.5f;

    // Without a pick-up animation the crate is held at once: super-carried, in
    // the hands, owned, and its scene object hidden.
    Character_BeginSuperCarry(carrier.get(), crate, nullptr, 0);
    ASSERT_EQ(carrier->typeBlock.action.id, 84);
    EXPECT_EQ(carrier->typeBlock.action.subState, kCarryStand);
    EXPECT_EQ(crate->itemFlags & (kGizItemInCarry | kGizItemAvailable), kGizItemInCarry);
    EXPECT_TRUE(crate->status & kGizItemBeingPickedUp);
    EXPECT_EQ(crate->owner, carrier.get());
    EXPECT_FALSE(object->IsVisible());
    // The hold offset follows the crate's own box: its front face before the hands.
    EXPECT_FLOAT_EQ(carrier->typeBlock.action.velocityZ, 0.6f);
    EXPECT_EQ(SuperCarry_FindObject(&world, carrier.get(), nullptr), nullptr) << "a carried crate is not offered";

    // A plug that takes the crate's bits stands within reach of the search point.
    auto* plug = Plug(0x4);
    plug->reach = 1.0f;
    plug->position[2] = 2.0f;
    const float far[3] = {0.0f, 0.0f, 4.0f};
    EXPECT_EQ(SuperCarry_PlugObject(carrier.get(), crate, far, 0, 1, nullptr), 0) << "out of the plug's reach";
    const float near[3] = {0.0f, 0.2f, 1.6f};
    EXPECT_EQ(SuperCarry_PlugObject(carrier.get(), crate, near, 0, 1, nullptr), 1);
    EXPECT_EQ(plug->pluggedBits, 0x4);
    EXPECT_TRUE(crate->status & kGizItemInPlug);
    EXPECT_FALSE(crate->flags & kGizmoActive) << "used up";
    EXPECT_FALSE(crate->itemFlags & kGizItemInCarry);
}

// A plug that takes the crate glows while a player holds the crate in its
// hands; one that takes other bits stays dark, and the glow goes once the crate
// is put down.
TEST_F(SuperCarryLevel, APlugGlowsWhileAPlayerCarriesSomethingThatFits)
{
    PlayerSlots[0] = carrier.get();
    GizmoPlug* fits = Plug(0x4);
    GizmoPlug* other = Plug(0x1);
    GizmoManager* plugs = GizmoSys_GetManager(sys, kTypePlug);
    Character_BeginSuperCarry(carrier.get(), crate, nullptr, 0);
    ASSERT_EQ(carrier->typeBlock.action.subState, kCarryStand);
    plugs->PostUpdate(&world, 0.1f);
    EXPECT_NEAR(fits->highlight, 0.3f, 1e-5f);
    EXPECT_EQ(other->highlight, 0.0f);
    carrier->typeBlock.action.subState = kCarryPutDown;
    plugs->PostUpdate(&world, 0.1f);
    EXPECT_NEAR(fits->highlight, 0.0f, 1e-5f);
}

// A put-down press with a plug that takes the crate in reach plugs it there:
// the plug shows its marker, the crate is used up without a flight, and the
// carry ends.
TEST_F(SuperCarryLevel, APutDownPressAtASocketPlugsTheObject)
{
    GamePadState pad;
    carrier->typeBlock.control = &pad;
    auto* plug = Plug(0x4);
    plug->reach = 1.0f;
    plug->position[1] = 1.0f;
    plug->position[2] = 0.5f; // beside the carrier's centre
    Character_BeginSuperCarry(carrier.get(), crate, nullptr, 0);
    ASSERT_EQ(carrier->typeBlock.action.subState, kCarryStand);
    pad.requested = gSuperCarry.specialButton;
    SuperCarry_Update(&world, carrier.get());
    EXPECT_EQ(carrier->typeBlock.useLink.requestedObject, static_cast<GizmoBase*>(plug)) << "the plug showed its marker";
    EXPECT_EQ(plug->pluggedBits, 0x4);
    EXPECT_TRUE(crate->status & kGizItemInPlug);
    EXPECT_FALSE(crate->flags & kGizmoActive) << "used up at the socket";
    EXPECT_EQ(crate->flight, nullptr) << "not thrown";
    EXPECT_NE(carrier->typeBlock.action.id, 84);
}

} // namespace
