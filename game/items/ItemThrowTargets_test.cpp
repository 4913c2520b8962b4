// Destroyables as throw targets: the level's breakables met by the throw
// target search, by their kind's stored flags and the thrower's items.

#include "game/items/ItemUse.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/AimingTestSupport_test.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemNamesTestSupport_test.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemWorld.h"
#include "game/items/ThrownItems.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "physics/testing/BoxBody.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameRules.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {
    {RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {Plug_Register, nullptr}, {nullptr, nullptr}};

class ItemThrowAtBlowUpTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        use_ = gItemUseServices;
        settings_ = gItemSettings;
        world_ = gCurrentWorld;
        actionTypes_ = gActionTypes;
        fixedActions_ = gFixedActions;
        actionTypeCount_ = gActionTypeCount;
        ActionTypes_Install();
        gItemUseServices = ItemUseServices{};
        gCurrentWorld = &world;
        world.gizmoSys = sys;
        static const char kTypesText[] = "item_type Bottle\n obj bottle\n throw\n plug_id 2\n hold_locator\n  locator right_hand\n }\n}\n"
                                         "item_type Polish\n obj polish\n throw\n can_destroy_shiny\n hold_locator\n"
                                         "  locator right_hand\n }\n}\n"
                                         "item_type Banana\n obj banana\n throw\n banana\n hold_locator\n"
                                         "  locator right_hand\n }\n}\n";
        uint8_t* c = region_;
        uint8_t* e = region_ + sizeof region_;
        types_ = ItemTypes_LoadMem("t", reinterpret_cast<const uint8_t*>(kTypesText), sizeof kTypesText - 1, &c, &e);
        ASSERT_NE(types_, nullptr);
        thrower_ = std::make_unique<CharacterInstance>();
        thrower_->typeBlock.action.id = -1;
        thrower_->stateFlags = kCharStateMask;
        thrower_->yaw = 0; // facing +z
        Character_InitItemSlots(Character_ItemArea(thrower_.get()));
    }
    void TearDown() override
    {
        Character_RemoveItems(thrower_.get(), 1, 1, 0, 0, 0);
        // The stand-in special is no object of the special system: let it go first.
        for (BlowUp* b : made_)
            b->special = nullptr;
        gItemUseServices = use_;
        gItemSettings = settings_;
        gCurrentWorld = world_;
        gActionTypes = actionTypes_;
        gFixedActions = fixedActions_;
        gActionTypeCount = actionTypeCount_;
        GizmoFixture::TearDown();
    }
    BlowUp* Breakable(float x, float y, float z, uint32_t typeFlags)
    {
        kinds_.push_back(std::make_unique<BlowUpData>());
        kinds_.back()->typeFlags = typeFlags;
        auto* b = static_cast<BlowUp*>(
            GizmoManager::CreateGizmo(BlowUp_ManagerOf(&world), &world, nullptr, 0, 0));
        b->data = kinds_.back().get();
        b->special = reinterpret_cast<KuboSpecial*>(&look_);
        b->flags |= kGizmoActive | kGizmoVisible;
        b->centre[0] = x, b->centre[1] = y, b->centre[2] = z;
        made_.push_back(b);
        return b;
    }
    void Carry(int32_t type)
    {
        items_.push_back(std::make_unique<GizItem>());
        items_.back()->type = &types_->records[type];
        ASSERT_NE(Character_AddItem(thrower_.get(), items_.back().get(), 1, 1, 0, 0.0f, 0), nullptr);
    }
    int32_t Find() { return Character_FindThrowTarget(&world, thrower_.get(), uint32_t(kItemAbilityThrow), 0); }
    const CharItemArea* Area() { return Character_ItemArea(thrower_.get()); }

    // A wall across the way ahead whose near face stands at z.
    RigidBody* WallAt(float z) { return walls_.Add(0.0f, 0.0f, z + 0.05f, 2.0f, 2.0f, 0.05f); }
    void RemoveWall(RigidBody* wall)
    {
        walls_.scene.RemoveEntity(wall);
        walls_.walls.erase(std::find(walls_.walls.begin(), walls_.walls.end(), wall));
        delete wall;
    }

    // The level's collision world the sight rays are cast in.
    SightWalls walls_;
    uint8_t region_[4096] = {};
    ItemTypeTable* types_ = nullptr;
    std::unique_ptr<CharacterInstance> thrower_;
    std::vector<std::unique_ptr<GizItem>> items_;
    std::vector<std::unique_ptr<BlowUpData>> kinds_;
    std::vector<BlowUp*> made_;
    int32_t look_ = 0;
    ItemUseServices use_;
    ItemSettings settings_;
    ry::items_test::DefinedLocatorNames locators_{"l0\nl1\nl2\nleft_hand\nright_hand\n"};
    WorldInfo* world_ = nullptr;
    ActionType* actionTypes_ = nullptr;
    FixedActionIds fixedActions_;
    int32_t actionTypeCount_ = 0;
};

TEST_F(ItemThrowAtBlowUpTest, ABreakableAheadIsTargetedByWhatTheThrowablesMayBreak)
{
    struct Case {
        uint32_t flags;
        int32_t carried;
        bool found;
    } cases[] = {
        {0x1840, 0, true},                             // the kind's defaults, a bottle
        {0x1840, 2, false},                            // a banana is no throwable for objects
        {0x1000, 0, false},                            // neither bash- nor shot-breakable
        {0x1840 | kBreakableRefusesThrown, 0, false},  // never a target
        {0x11840, 0, false},                           // shiny: needs the polish
        {0x11840, 1, true},
        {0x101840, 1, false},                          // fire: needs its own ability
    };
    WallAt(1.0f); // half way
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.flags << " carried " << k.carried);
        Carry(k.carried);
        BlowUp* b = Breakable(0.0f, 0.5f, 2.0f, k.flags);
        EXPECT_EQ(Find(), k.found ? 1 : 0);
        if (k.found) {
            EXPECT_EQ(Area()->throwTarget, b);
            EXPECT_EQ(Area()->throwWord, kThrowTargetBlowUp | kThrowTargetBlocked) << "the ray met something";
        }
        b->special = nullptr;
        made_.pop_back();
        GizmoManager::DeleteGizmo(BlowUp_ManagerOf(&world), b, 0);
        Character_RemoveItems(thrower_.get(), 1, 1, 0, 0, 0);
    }
}

// A sight ray that meets the breakable itself, within its size of its centre, does not block it.
TEST_F(ItemThrowAtBlowUpTest, ARayMeetingTheBreakableItselfLeavesItInSight)
{
    Carry(0);
    BlowUp* b = Breakable(0.0f, 0.5f, 2.0f, 0x1840);
    b->data->size = 0.4f;
    // The ray runs from the thrower's centre (the origin) to the breakable's, (0, 0.5, 2).
    struct Case {
        float wallZ;
        uint8_t word;
    } cases[] = {
        {1.7f, kThrowTargetBlowUp},                         // its near face
        {1.5f, kThrowTargetBlowUp | kThrowTargetBlocked},   // something before it
        {1.605f, kThrowTargetBlowUp | kThrowTargetBlocked}, // inside the cube, outside the radius
        {2.5f, kThrowTargetBlowUp},                         // behind it: nothing met on the way
    };
    for (const Case& k : cases) {
        RigidBody* wall = WallAt(k.wallZ);
        ASSERT_EQ(Find(), 1);
        EXPECT_EQ(Area()->throwWord, k.word) << k.wallZ;
        RemoveWall(wall);
    }
}

TEST_F(ItemThrowAtBlowUpTest, TooHighBehindBrokenOrAlwaysSeenBreakables)
{
    Carry(0);
    BlowUp* high = Breakable(0.0f, 1.6f, 2.0f, 0x1840); // more than 1.5 above the centre
    BlowUp* behind = Breakable(0.0f, 0.0f, -2.0f, 0x1840);
    EXPECT_EQ(Find(), 0);
    high->centre[1] = 1.5f;
    EXPECT_EQ(Find(), 1);
    EXPECT_EQ(Area()->throwTarget, high);
    high->state |= kBlowUpBroken;
    EXPECT_EQ(Find(), 0);
    // One that asks for no sight test is never blocked, with a wall on the way.
    WallAt(1.0f);
    behind->centre[2] = 3.0f;
    EXPECT_EQ(Find(), 1);
    EXPECT_EQ(Area()->throwWord, kThrowTargetBlowUp | kThrowTargetBlocked) << "sight tested";
    behind->data->typeFlags |= kBreakableNoSightCheck;
    EXPECT_EQ(Find(), 1);
    EXPECT_EQ(Area()->throwTarget, behind);
    EXPECT_EQ(Area()->throwWord, kThrowTargetBlowUp);
}
// Aiming on the screen: a plug taking the thrower's plug bits is found by its
// place on the screen, beyond the world search's reach, and is far at 6 units.
TEST_F(ItemThrowAtBlowUpTest, AimingOnTheScreenFindsAPlugTakingTheThrowablesBits)
{
    Carry(0); // the bottle, plug bit 2
    gItemUseServices.usingTargeting = 1;
    // The view looks along +z from the origin: a plug 8 ahead on its axis is at the aim point, one 20
    // across is far off it.
    RYCAMERA* const keptView = GameFramework_GetViewCamera(nullptr, 0);
    RYCAMERA view = ry::test::CameraAt(0.0f, 0.0f, 0.0f, 1.0f, 0.5f);
    GameFramework_SetViewCamera(nullptr, &view, 0, 0);
    thrower_->typeBlock.action.id = static_cast<int16_t>(ActionType_FindByName("Throw_Targeting"));
    auto* plug = static_cast<GizmoPlug*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, gGizmoPlugType), &world,
                                                                    nullptr, 0, 0));
    plug->flags |= kGizmoActive | kGizmoVisible;
    plug->position[2] = 8.0f;
    struct Case {
        uint16_t accepts, plugged;
        float x;
        bool found;
    } cases[] = {{0x2, 0, 0.0f, true}, {0x1, 0, 0.0f, false}, {0x2, 0x2, 0.0f, false}, {0x2, 0, 20.0f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.accepts << " " << k.plugged << " " << k.x);
        plug->acceptMask = k.accepts;
        plug->pluggedBits = k.plugged;
        plug->position[0] = k.x;
        EXPECT_EQ(Find(), k.found ? 1 : 0);
        if (k.found) {
            EXPECT_EQ(Area()->throwTarget, plug);
            EXPECT_EQ(Area()->throwWord, kThrowTargetPlug | kThrowTargetFar);
        }
    }
    plug->pluggedBits = 0;
    GameFramework_SetViewCamera(nullptr, keptView, 0, 0);
}
// A bounce off a body hits the level's breakable whose special owns that body;
// a bounce off anything else hits the breakable the item was sent to only when
// the item lies within 0.4 + its radius of it.
TEST_F(ItemThrowAtBlowUpTest, ABounceHitsTheTouchedBreakableElseTheTargetWhenNear)
{
    partest::PartPoolScope pool;
    // Two breakables a thrown item can break, each with hits to spare: a hit takes one.
    BlowUp* touched = Breakable(0.0f, 0.0f, 0.0f, kBreakableShot);
    BlowUp* target = Breakable(0.0f, 0.0f, 2.0f, kBreakableShot);
    target->position[2] = 2.0f;
    // The touched one's special is a scene object whose body the bounce meets;
    // the other body belongs to no special.
    NamedSpecial special;
    touched->special = &special;
    const KineMatrix pose = KineIdentity();
    std::unique_ptr<RigidBody> owned(kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0), pose, 0.0f));
    std::unique_ptr<RigidBody> stray(kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0), pose, 0.0f));
    owned->user = static_cast<Placeable*>(special.object);
    ItemType plain;
    GizItem item;
    item.type = &plain;
    item.itemFlags = kGizItemThrown;
    item.radius = 0.1f;
    TargetRecord r;
    r.object = target;
    r.word = kTargetDestroyable;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float v[3] = {0, 0, 1};
    EffectPart* p = ThrownItem_Launch(nullptr, m, v, &item, 0, &r, 0.0f);
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* what;
        bool contact;
        intptr_t object;
        float z;
        BlowUp* hit;
    } cases[] = {{"its body", true, reinterpret_cast<intptr_t>(owned.get()), 0.0f, touched},
                 {"an unknown body, the target near", true, reinterpret_cast<intptr_t>(stray.get()), 1.55f, target},
                 {"no body, the target near", true, -1, 1.55f, target},
                 {"no body, the target far", true, -1, 1.45f, nullptr},
                 {"no contact", false, -1, 2.0f, nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        touched->hitsLeft = target->hitsLeft = 3;
        p->flags = k.contact ? (PART_FLAG_ACTIVE | 0x4u) : PART_FLAG_ACTIVE;
        p->hitObject = k.object;
        p->position[2] = k.z;
        ThrownItem_OnBounce(p);
        EXPECT_EQ(touched->hitsLeft, k.hit == touched ? 2 : 3);
        EXPECT_EQ(target->hitsLeft, k.hit == target ? 2 : 3);
    }
    ThrownItem_KillPart(p);
    touched->special = nullptr;
}

} // namespace
