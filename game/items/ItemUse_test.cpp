#include "game/items/ItemUse.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTestSupport_test.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterDeath.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemsInstall.h"
#include "game/support/ActionBlock.h"
#include "game/support/GameMaths.h"
#include "game/support/GameRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace ry::items_test;

namespace {

struct Flight {
    GizItem* item;
    float velocity[3];
    int32_t mode;
};
std::vector<Flight> gFlights;
float gHitFrame = 0.0f, gFrame = -1.0f;
int gRayCalls = 0;
std::vector<CharacterInstance*>* gOthers = nullptr;

class ItemUseFixture : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        slots_ = gItemSlotServices;
        use_ = gItemUseServices;
        persistence_ = gGizItemPersistenceHooks;
        character_ = gCharacterServices;
        death_ = gCharacterDeathServices;
        settings_ = gItemSettings;
        frame_ = Game_FrameTime;
        types_ = gActionTypes;
        typeCount_ = gActionTypeCount;
        ActionTypes_Install();
        Items_InstallServices();
        gItemUseServices = ItemUseServices{};
        gFlights.clear();
        gHitFrame = 0.0f;
        gFrame = -1.0f;
        gRayCalls = 0;
        gItemUseServices.createFlight = [](CharacterInstance*, const float*, const float* v, GizItem* item,
                                           int32_t mode, const ItemFlightTarget*, float) -> void* {
            gFlights.push_back({item, {v[0], v[1], v[2]}, mode});
            return &gFlights;
        };
        gItemUseServices.keyFrame = [](CharacterInstance*, int32_t, int32_t which) {
            return which == 0 ? gHitFrame : 0.0f;
        };
        gItemUseServices.frameOf = [](CharacterInstance*, int32_t) { return gFrame; };
        gItemUseServices.castRay = [](const float*, const float*) {
            ++gRayCalls;
            return 0;
        };
        Game_FrameTime = 0.25f;
        table_ = Load("item_type Torch\n obj torch\n lifetime 1.5\n hold_locator\n  locator right_hand\n }\n}\n"
                      "item_type Pistol\n obj pistol\n gun\n hold_locator\n  locator right_hand\n }\n}\n"
                      "item_type Club\n obj club\n bash\n hold_time 4\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n}\n"
                      "item_type Bottle\n obj bottle\n throw\n hold_locator\n  locator left_hand\n }\n}\n"
                      "item_type Mace\n obj mace\n smash\n hold_time 4\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n}\n");
        ASSERT_NE(table_, nullptr);
        ItemTypes_AddContainer(nullptr, table_);
        int32_t counter = 0;
        ItemTypes_ResolveScenes(nullptr, table_, 0, &counter);
        c_ = Make(0);
    }
    void TearDown() override
    {
        gItemSlotServices = slots_;
        gItemUseServices = use_;
        gGizItemPersistenceHooks = persistence_;
        gCharacterServices = character_;
        gCharacterDeathServices = death_;
        gItemSettings = settings_;
        Game_FrameTime = frame_;
        gActionTypes = types_;
        gActionTypeCount = typeCount_;
        ItemTypesFixture::TearDown();
    }
    CharacterInstance* Make(int8_t player)
    {
        characters_.push_back(std::make_unique<CharacterInstance>());
        CharacterInstance* c = characters_.back().get();
        c->playerIndex = player;
        c->stateFlags = kCharStateMask;
        c->typeBlock.action.id = -1;
        Character_InitItemSlots(Character_ItemArea(c));
        return c;
    }
    GizItem* Item(int32_t type)
    {
        items_.push_back(std::make_unique<GizItem>());
        items_.back()->type = &table_->records[type];
        items_.back()->SetActive(1);
        items_.back()->SetVisible(1);
        items_.back()->itemFlags |= kGizItemAvailable;
        return items_.back().get();
    }
    ItemSlot* Give(CharacterInstance* c, int32_t type, int32_t isDefault = 0)
    {
        return Character_AddItem(c, Item(type), 1, 1, isDefault, 0.0f, 0);
    }
    static float Horizontal(const Flight& f) { return std::hypot(f.velocity[0], f.velocity[2]); }

    ItemTypeTable* table_ = nullptr;
    CharacterInstance* c_ = nullptr;
    std::vector<std::unique_ptr<CharacterInstance>> characters_;
    std::vector<std::unique_ptr<GizItem>> items_;
    ItemSlotServices slots_;
    ItemUseServices use_;
    GizItemPersistenceHooks persistence_;
    CharacterServices character_;
    CharacterDeathServices death_;
    ItemSettings settings_;
    float frame_ = 0.0f;
    ActionType* types_ = nullptr;
    int32_t typeCount_ = 0;
};

TEST_F(ItemUseFixture, ItemWithLifetimeIsDroppedWithOneSecondLeft)
{
    ItemSlot* s = Give(c_, 0);
    ASSERT_NE(s, nullptr);
    GizItem* item = s->item;
    EXPECT_FLOAT_EQ(item->lifetime, 1.5f);
    Character_UpdateItems(c_);
    EXPECT_EQ(Character_FindSlotByItem(c_, item), s) << "1.25 s left: still carried";
    Character_UpdateItems(c_);
    EXPECT_EQ(Character_FindSlotByItem(c_, item), nullptr) << "1.0 s left: dropped, not at 0";
    ASSERT_EQ(gFlights.size(), 1u);
    EXPECT_EQ(gFlights[0].item, item);
    EXPECT_EQ(item->owner, c_);
    EXPECT_FALSE(item->itemFlags & kGizItemCarried);
}

TEST_F(ItemUseFixture, PickUpWithEverySlotTakenKeepsTryingUntilTheTimerRunsOut)
{
    for (int i = 0; i < kItemSlots; ++i)
        ASSERT_NE(Character_AddItem(c_, Item(1 + i % 3), 0, 0, 1, 0.0f, 0), nullptr);
    GizItem* lying = Item(0);
    gItemUseServices.findAnim = [](const char*) { return 7; };
    gItemUseServices.animLength = [](CharacterInstance*, int32_t) { return 1.0f; };
    ASSERT_EQ(Character_BeginPickUp(c_, lying), 1);
    ASSERT_TRUE(Character_InItemAction(c_, kPhasePickUp));
    EXPECT_TRUE(lying->status & kGizItemBeingPickedUp);
    gHitFrame = 4.0f;
    gFrame = 5.0f; // the hit frame has come on the first frame
    Character_UpdateItemUse(c_, 0, 0, 0);
    EXPECT_TRUE(c_->typeBlock.action.flags & kItemActionPickedUp);
    EXPECT_EQ(c_->typeBlock.action.object, lying) << "still the action item";
    int frames = 1;
    while (Character_InItemAction(c_, -1) && frames < 10) {
        Character_UpdateItemUse(c_, 0, 0, 0);
        ++frames;
    }
    EXPECT_EQ(frames, 4) << "tries until the 1.0 s timer runs out";
    EXPECT_EQ(Character_FindSlotByItem(c_, lying), nullptr);
    // A slot freed meanwhile lets the next try succeed.
    ASSERT_EQ(Character_BeginPickUp(c_, lying), 1);
    Character_UpdateItemUse(c_, 0, 0, 0);
    Character_RemoveItem(c_, Character_ItemArea(c_)->itemList.first, 0, 0);
    Character_UpdateItemUse(c_, 0, 0, 0);
    EXPECT_NE(Character_FindSlotByItem(c_, lying), nullptr);
}

TEST_F(ItemUseFixture, PickUpAtTheHitFrameGivesTheItem)
{
    GizItem* lying = Item(3);
    ASSERT_EQ(Character_BeginPickUp(c_, lying), 1);
    gHitFrame = 4.0f;
    gFrame = 2.0f;
    Character_UpdateItemUse(c_, 0, 0, 0);
    EXPECT_EQ(Character_FindSlotByItem(c_, lying), nullptr) << "before the hit frame";
    gFrame = 4.0f;
    Character_UpdateItemUse(c_, 0, 0, 0);
    ItemSlot* s = Character_FindSlotByItem(c_, lying);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->state, kSlotHeld);
    EXPECT_TRUE(lying->flags2 & kGizItemPickedUp);
    EXPECT_FALSE(lying->status & kGizItemBeingPickedUp);
}

TEST_F(ItemUseFixture, PickUpOfAnItemTakenByAnotherGivesNothing)
{
    GizItem* lying = Item(3);
    ASSERT_EQ(Character_BeginPickUp(c_, lying), 1);
    lying->itemFlags &= static_cast<uint8_t>(~kGizItemAvailable);
    for (int i = 0; i < 3; ++i)
        Character_UpdateItemUse(c_, 0, 0, 0);
    EXPECT_FALSE(Character_InItemAction(c_, -1));
    EXPECT_EQ(Character_FindSlotByItem(c_, lying), nullptr);
    EXPECT_FALSE(lying->status & kGizItemBeingPickedUp);
}

TEST_F(ItemUseFixture, PutAwayWithEveryPlaceTakenStaysHeldWithAFreshTimer)
{
    ItemSlot* first = Character_AddItem(c_, Item(2), 0, 0, 1, 0.0f, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->state, kSlotStowed) << "on the back";
    ItemSlot* second = Character_AddItem(c_, Item(4), 1, 1, 1, 0.0f, 0);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->state, kSlotHeld);
    second->holdTimer = 0.5f;
    ASSERT_EQ(Character_PutAwayItem(c_, second, 2, 0, 0), 1);
    ASSERT_TRUE(Character_InItemAction(c_, kPhasePutAway));
    for (int i = 0; i < 3 && Character_InItemAction(c_, -1); ++i)
        Character_UpdateItemUse(c_, 0, 0, 0);
    EXPECT_FALSE(Character_InItemAction(c_, -1));
    EXPECT_EQ(second->state, kSlotHeld);
    EXPECT_EQ(second->place, &table_->records[4].hold);
    EXPECT_FLOAT_EQ(second->holdTimer, 4.0f);
    EXPECT_EQ(first->state, kSlotStowed);
}

TEST_F(ItemUseFixture, KnockedDownCharacterDropsAGunFasterThanOtherItems)
{
    struct Case {
        int32_t type;
        float speed;
    } cases[] = {{1, 1.5f}, {3, 1.25f}};
    for (const Case& k : cases) {
        gFlights.clear();
        CharacterInstance* c = Make(-1);
        Character_ItemArea(c)->dropFlags = kItemDropOnHit;
        ItemSlot* s = Give(c, k.type);
        ASSERT_NE(s, nullptr);
        Character_ItemArea(c)->current = s;
        Character_DropItemsOnHit(c, 1);
        ASSERT_EQ(gFlights.size(), 1u) << k.type;
        EXPECT_NEAR(Horizontal(gFlights[0]), k.speed, 1e-4f) << k.type;
        EXPECT_FLOAT_EQ(gFlights[0].velocity[1], k.speed) << k.type;
        EXPECT_EQ(Character_FindSlotByItem(c, gFlights[0].item), nullptr);
    }
    // A player's character keeps its items; one without the drop-on-hit flag too.
    CharacterInstance* keeps = Make(-1);
    Character_ItemArea(keeps)->current = Give(keeps, 1);
    gFlights.clear();
    Character_DropItemsOnHit(keeps, 1);
    Character_ItemArea(c_)->dropFlags = kItemDropOnHit;
    Character_ItemArea(c_)->current = Give(c_, 1);
    Character_DropItemsOnHit(c_, 1);
    EXPECT_TRUE(gFlights.empty());
}

TEST_F(ItemUseFixture, ASecondThrowOfADefaultTypeInOneFrameIsRefused)
{
    ItemSlot* s = Give(c_, 3, 1);
    ASSERT_NE(s, nullptr);
    Character_ItemArea(c_)->thrownTypes = 1ull << table_->records[3].typeId;
    EXPECT_EQ(Character_StartThrowPhase(c_, s), 0);
    EXPECT_FALSE(Character_InItemAction(c_, -1));
    Character_UpdateItems(c_); // the frame ends: the mask is cleared
    EXPECT_EQ(Character_ItemArea(c_)->thrownTypes, 0u);
    EXPECT_EQ(Character_StartThrowPhase(c_, s), 1);
    EXPECT_TRUE(Character_InItemAction(c_, kPhaseThrow));
}

TEST_F(ItemUseFixture, ThrowPhaseReleasesTheItemAtTheHitFrame)
{
    ItemSlot* s = Give(c_, 3);
    ASSERT_NE(s, nullptr);
    GizItem* item = s->item;
    c_->facing[2] = 1.0f;
    ASSERT_EQ(Character_StartThrowPhase(c_, s), 1);
    Character_UpdateItemUse(c_, 0, 0, 0);
    EXPECT_TRUE(gFlights.empty()) << "no hit frame: waits for the timer";
    Character_UpdateItemUse(c_, 0, 0, 0);
    ASSERT_EQ(gFlights.size(), 1u);
    EXPECT_EQ(gFlights[0].item, item);
    EXPECT_EQ(gFlights[0].mode & kReleaseThrown, kReleaseThrown);
    EXPECT_FLOAT_EQ(gFlights[0].velocity[2], 2.0f);
    EXPECT_FLOAT_EQ(gFlights[0].velocity[1], 2.0f);
    EXPECT_TRUE(item->itemFlags & kGizItemThrown);
    EXPECT_EQ(Character_FindSlotByItem(c_, item), nullptr);
    EXPECT_FALSE(Character_InItemAction(c_, -1));
}

TEST_F(ItemUseFixture, ThrowTargetSearchSkipsNearAndSideTargetsAndMarksFarOnes)
{
    std::vector<CharacterInstance*> others;
    gItemUseServices.characterCount = [] { return static_cast<int32_t>(gOthers->size()); };
    gItemUseServices.characterAt = [](int32_t i) { return (*gOthers)[i]; };
    gOthers = &others;
    Give(c_, 3);
    c_->yaw = 0; // facing +z
    CharacterInstance* o = Make(-1);
    o->sideFlags = kCharSideBaddie;
    others = {o};
    struct Case {
        float x, z;
        int found;
        uint8_t word;
        int rays;
    } cases[] = {
        {0.0f, 0.74f, 0, 1, 0},                 // squared 0.5476: too near
        {1.5f, 0.0f, 0, 1, 0},                  // straight beside: dot 0
        {0.0f, 2.0f, 1, kThrowTargetCharacter, 1},
    };
    for (const Case& k : cases) {
        gRayCalls = 0;
        o->centre[0] = k.x;
        o->centre[2] = k.z;
        EXPECT_EQ(Character_FindThrowTarget(nullptr, c_, static_cast<uint32_t>(kItemAbilityThrow), 0), k.found)
            << k.x << "," << k.z;
        EXPECT_EQ(Character_ItemArea(c_)->throwWord, k.word);
        EXPECT_EQ(gRayCalls, k.rays);
    }
    // Screen mode reaches beyond 4 units: 6.0 away is far and gets no sight test.
    gItemUseServices.usingTargeting = 1;
    gItemUseServices.project = [](CharacterInstance*, const float*, float out[2]) {
        out[0] = out[1] = 0.0f;
        return 1;
    };
    c_->typeBlock.action.id = static_cast<int16_t>(ActionType_FindByName("Throw_Targeting"));
    o->centre[2] = 6.0f;
    gRayCalls = 0;
    EXPECT_EQ(Character_FindThrowTarget(nullptr, c_, static_cast<uint32_t>(kItemAbilityThrow), 0), 1);
    EXPECT_EQ(Character_ItemArea(c_)->throwWord, kThrowTargetCharacter | kThrowTargetFar);
    EXPECT_EQ(gRayCalls, 0);
    gOthers = nullptr;
}

TEST_F(ItemUseFixture, WeaponClassWordsAndTheirImmunityAgainstHitKinds)
{
    struct Case {
        const char* word;
        int32_t cls;
        bool immune[4]; // 0x401, 0x92, 0x84, 0x29
    } cases[] = {
        {"standard", 1, {false, false, false, false}}, {"advanced", 2, {false, false, false, false}},
        {"super", 3, {true, true, true, true}},         {"sniper", 4, {false, true, true, true}},
        {"elite", 0, {false, false, false, false}},     {"", 0, {false, false, false, false}},
    };
    const uint32_t kinds[4] = {0x401, 0x92, 0x84, 0x29};
    for (const Case& k : cases) {
        const int32_t cls = ItemWeaponClass_FromWord(k.word);
        EXPECT_EQ(cls, k.cls) << k.word;
        Character_SetWeaponClass(c_, cls, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((c_->immunityMask & kinds[i]) != 0, k.immune[i]) << k.word << " " << i;
        EXPECT_TRUE(Character_ItemArea(c_)->behaviourByte & 0x4);
    }
    Character_SetWeaponClass(c_, 3, nullptr);
    Character_SetWeaponClass(c_, 7, nullptr); // no such class: nothing changes
    EXPECT_EQ(Character_ItemArea(c_)->weaponClass, 3);
    EXPECT_EQ(c_->immunityMask, 1981u);
}

TEST_F(ItemUseFixture, APlugTakesOnlyItemsWhoseBitsItAcceptsAndStopsTheOthersFlight)
{
    const GizmoPlugHooks savedPlug = gGizmoPlug;
    const ItemUseServices mine = gItemUseServices;
    Items_InstallServices();
    ItemUseServices& u = gItemUseServices;
    u.createFlight = mine.createFlight;
    static int stopped;
    stopped = 0;
    u.stopFlight = [](GizItem*) { ++stopped; };
    GizmoPlug plug;
    plug.acceptMask = 0x2;
    GizItem* wrong = Item(3);
    wrong->plugMask = 0x4;
    wrong->flight = wrong;
    EXPECT_EQ(Character_PlugItem(&plug, nullptr, nullptr, wrong, 2), 0);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(plug.pluggedBits, 0);
    wrong->flight = nullptr;

    ItemSlot* s = Give(c_, 3);
    ASSERT_NE(s, nullptr);
    GizItem* key = s->item;
    key->plugMask = 0x2;
    EXPECT_EQ(Character_PlugItem(&plug, c_, s, nullptr, 0), 1);
    EXPECT_EQ(Character_FindSlotByItem(c_, key), nullptr) << "taken off the character";
    EXPECT_EQ(plug.pluggedBits, 0x2);
    EXPECT_TRUE(key->status & kGizItemInPlug);
    EXPECT_EQ(Character_PlugItem(&plug, nullptr, nullptr, Item(3), 2), 0) << "the plug is full";
    gGizmoPlug = savedPlug;
}

TEST_F(ItemUseFixture, AimingStartsWhenTheAttackHoldCrossesAQuarterSecond)
{
    static float hold;
    static int aims;
    aims = 0;
    gItemUseServices.usingTargeting = 1;
    gItemUseServices.attackHoldTime = [](const CharacterInstance*) { return hold; };
    gItemUseServices.startAim = [](CharacterInstance*, int32_t mode) { aims += mode; };
    GamePadState pad;
    pad.words[1] = 0x80;
    c_->typeBlock.control = &pad;
    c_->stateFlags |= kCharPlayerControlled;
    ASSERT_NE(Give(c_, 3), nullptr);
    const int16_t aimId = static_cast<int16_t>(ActionType_FindByName("Throw_Targeting"));
    for (float h : {0.0f, 0.25f}) {
        hold = h;
        Character_UpdateThrowAiming(nullptr, c_);
    }
    EXPECT_EQ(c_->typeBlock.action.id, aimId);
    EXPECT_EQ(aims, 1);
    // Held on past the crossing frame: no second start; a character no player controls leaves at once.
    Character_SetAction(&c_->typeBlock.action, -1);
    hold = 0.5f;
    Character_UpdateThrowAiming(nullptr, c_);
    EXPECT_EQ(c_->typeBlock.action.id, -1);
    Character_SetAction(&c_->typeBlock.action, aimId);
    c_->stateFlags &= ~kCharPlayerControlled;
    Character_UpdateThrowAiming(nullptr, c_);
    EXPECT_EQ(c_->typeBlock.action.id, -1);
}

TEST_F(ItemUseFixture, ASmashBlowUsesTheItemUpUnlessTheTargetIsImmune)
{
    gItemUseServices.targetInReach = [](CharacterInstance*, CharacterInstance*, float) { return 1; };
    static int explosions;
    explosions = 0;
    gItemUseServices.explode = [](GizItem*, int32_t, const float*, CharacterInstance*) { ++explosions; };
    CharacterInstance* target = Make(-1);
    struct Case {
        int32_t isDefault;
        uint32_t immunity;
        bool kept, used;
    } cases[] = {{0, 0, false, true}, {1, 0, true, true}, {0, 0xFFFF, true, false}};
    for (const Case& k : cases) {
        explosions = 0;
        CharacterInstance* c = Make(-1);
        target->immunityMask = k.immunity;
        ItemSlot* s = Give(c, 4, k.isDefault);
        ASSERT_NE(s, nullptr);
        GizItem* mace = s->item;
        Character_StartItemAction(c, kPhaseBash, s, -1);
        c->typeBlock.action.target = target;
        for (int i = 0; i < 3 && Character_InItemAction(c, -1); ++i)
            Character_UpdateItemUse(c, 0, 0, 0);
        EXPECT_EQ(Character_FindSlotByItem(c, mace) != nullptr, k.kept) << k.isDefault << " " << k.immunity;
        EXPECT_EQ(explosions > 0, k.used) << k.isDefault << " " << k.immunity;
        Character_RemoveItems(c, 1, 1, 0, 0, 0);
    }
}

} // namespace
