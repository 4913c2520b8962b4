#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/items/ItemUse.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/actions/ActionIds.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterSounds.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "game/pickups/StudValues.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/AnimationNames.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/actions/AimCursor.h"
#include "game/actions/AimingTestSupport_test.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "game/app/GameServices.h"

#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTestSupport_test.h"
#include "game/items/ThrownFlightsTestSupport_test.h"
#include "game/front-end/PrintedTextTestSupport_test.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/FixedActionIds.h"
#include "game/builder/BuilderSurface.h"
#include "game/characters/AimTarget.h"
#include "game/items/CarriedItemHooks.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/characters/CharacterSight.h"
#include "game/levels/LevelTable.h"
#include "game/combat/Blasts.h"
#include "game/combat/ThrownDetonators.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemsInstall.h"
#include "game/items/ItemEffects.h"
#include "game/items/ItemWorld.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"

#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/items/ItemMarkersTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/levels/SpecialNames.h"

#include "game/extras/Extras.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ry::items_test;

namespace {

// The game object in a mode for the scope, made for it when there is none.
struct GameModeScope {
    explicit GameModeScope(int32_t mode)
    {
        if (!KuboGameThing_Instance()) {
            GameThingGlobals_Initialise(1, 0xFFFF);
            built = true;
        }
        kept = KuboGameThing_Instance()->mode;
        KuboGameThing_Instance()->mode = mode;
    }
    ~GameModeScope()
    {
        KuboGameThing_Instance()->mode = kept;
        if (built)
            GameThingGlobals_Destroy();
    }
    GameModeScope(const GameModeScope&) = delete;
    GameModeScope& operator=(const GameModeScope&) = delete;
    bool built = false;
    int32_t kept = 0;
};

class ItemUseFixture : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        use_ = gItemUseServices;
        qfont_ = ryQFntState;
        character_ = gCharacterServices;
        settings_ = gItemSettings;
        frame_ = Game_FrameTime;
        types_ = gActionTypes;
        fixedActions_ = gFixedActions;
        typeCount_ = gActionTypeCount;
        ActionTypes_Install();
        gItemUseServices = ItemUseServices{};
        // The item action's animations by the game's own names.
        namesOn_ = CharAnim_FindActionByName("item_pickup") >= 0;
        AnimationNames_Install();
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
        gItemUseServices = use_;
        if (!namesOn_)
            CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        ryQFntState = qfont_; // a drawing test sets the printer's mode, scale and offset
        gCharacterServices = character_;
        gItemSettings = settings_;
        Game_FrameTime = frame_;
        gActionTypes = types_;
        gFixedActions = fixedActions_;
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
        anims_.Give(c);
        Character_InitItemSlots(Character_ItemArea(c));
        return c;
    }
    // The hit key frame of the character's action animation (a loaded one of a second unless the type has it).
    void HitFrame(CharacterInstance* c, float hit)
    {
        const int32_t anim = c->typeBlock.action.animation;
        ASSERT_GE(anim, 0);
        if (!CharDef_HasAnim(c->record, anim))
            anims_.Add(anim, 1.0f);
        anims_.Data(anim).keyFrames[0] = static_cast<uint8_t>(hit);
    }
    // The action animation plays at the frame.
    static void AtFrame(CharacterInstance* c, float frame)
    {
        CharAnim_SetNow(&c->animation, c->typeBlock.action.animation);
        c->animation.frame = frame;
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
    static float Horizontal(const itemtest::FlightSeen& f) { return std::hypot(f.velocity[0], f.velocity[2]); }
    // The items in flight, oldest first.
    std::vector<itemtest::FlightSeen> Flights() const { return flights_.Seen(); }

    ItemTypeTable* table_ = nullptr;
    CharacterInstance* c_ = nullptr;
    std::vector<std::unique_ptr<CharacterInstance>> characters_;
    std::vector<std::unique_ptr<GizItem>> items_;
    itemtest::ThrownFlights flights_; // ended before the items go
    ItemUseServices use_;
    bool namesOn_ = false;
    actiontest::TypeAnims anims_;
    RyQFntState qfont_{};
    CharacterServices character_;
    ItemSettings settings_;
    float frame_ = 0.0f;
    ActionType* types_ = nullptr;
    FixedActionIds fixedActions_;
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
    ASSERT_EQ(Flights().size(), 1u);
    EXPECT_EQ(Flights()[0].item, item);
    EXPECT_EQ(item->owner, c_);
    EXPECT_FALSE(item->itemFlags & kGizItemCarried);
}

TEST_F(ItemUseFixture, PickUpWithEverySlotTakenKeepsTryingUntilTheTimerRunsOut)
{
    for (int i = 0; i < kItemSlots; ++i)
        ASSERT_NE(Character_AddItem(c_, Item(1 + i % 3), 0, 0, 1, 0.0f, 0), nullptr);
    GizItem* lying = Item(0);
    // The item type's own pick-up, which the character has, of a second.
    const int32_t pickUp = CharAnim_FindActionByName("pickup");
    ASSERT_GE(pickUp, 0);
    table_->records[0].pickupAction = static_cast<uint16_t>(pickUp);
    anims_.Add(pickUp, 1.0f);
    ASSERT_EQ(Character_BeginPickUp(c_, lying), 1);
    ASSERT_TRUE(Character_InItemAction(c_, kPhasePickUp));
    EXPECT_EQ(c_->typeBlock.action.animation, pickUp);
    EXPECT_FLOAT_EQ(c_->typeBlock.action.remaining, 1.0f) << "the animation's length";
    EXPECT_TRUE(lying->status & kGizItemBeingPickedUp);
    HitFrame(c_, 4.0f);
    AtFrame(c_, 5.0f); // the hit frame has come on the first frame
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
    AtFrame(c_, 5.0f);
    Character_UpdateItemUse(c_, 0, 0, 0);
    Character_RemoveItem(c_, Character_ItemArea(c_)->itemList.first, 0, 0);
    Character_UpdateItemUse(c_, 0, 0, 0);
    EXPECT_NE(Character_FindSlotByItem(c_, lying), nullptr);
}

TEST_F(ItemUseFixture, PickUpAtTheHitFrameGivesTheItem)
{
    GizItem* lying = Item(3);
    const int32_t pickUp = CharAnim_FindActionByName("pickup");
    ASSERT_GE(pickUp, 0);
    // The bottle is held in the left hand: its left-hand pick-up.
    table_->records[3].pickupLeftAction = static_cast<uint16_t>(pickUp);
    anims_.Add(pickUp, 1.0f);
    ASSERT_EQ(Character_BeginPickUp(c_, lying), 1);
    HitFrame(c_, 4.0f);
    AtFrame(c_, 2.0f);
    Character_UpdateItemUse(c_, 0, 0, 0);
    EXPECT_EQ(Character_FindSlotByItem(c_, lying), nullptr) << "before the hit frame";
    AtFrame(c_, 4.0f);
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
        flights_.Clear();
        CharacterInstance* c = Make(-1);
        Character_ItemArea(c)->dropFlags = kItemDropOnHit;
        ItemSlot* s = Give(c, k.type);
        ASSERT_NE(s, nullptr);
        Character_ItemArea(c)->current = s;
        Character_DropItemsOnHit(c, 1);
        ASSERT_EQ(Flights().size(), 1u) << k.type;
        EXPECT_NEAR(Horizontal(Flights()[0]), k.speed, 1e-4f) << k.type;
        EXPECT_FLOAT_EQ(Flights()[0].velocity[1], k.speed) << k.type;
        EXPECT_EQ(Character_FindSlotByItem(c, Flights()[0].item), nullptr);
    }
    // A player's character keeps its items; one without the drop-on-hit flag too.
    CharacterInstance* keeps = Make(-1);
    Character_ItemArea(keeps)->current = Give(keeps, 1);
    flights_.Clear();
    Character_DropItemsOnHit(keeps, 1);
    Character_ItemArea(c_)->dropFlags = kItemDropOnHit;
    Character_ItemArea(c_)->current = Give(c_, 1);
    Character_DropItemsOnHit(c_, 1);
    EXPECT_TRUE(Flights().empty());
}

TEST_F(ItemUseFixture, AKilledCreatureWhoseTypeDropsAllItsItemsLetsGoOfWhatItCarriesButNotItsDefault)
{
    // The type's text, read by the game's own reader, reaches the item code through the
    // type-state reset every creation and type change runs.
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    for (const bool drops : {true, false}) {
        static CharacterParams params;
        params = CharacterParams{};
        CharListEntry entry;
        entry.params = &params;
        gCharList = &entry;
        gCharListCount = 1;
        const std::string text = drops ? "drop_all_items_when_killed\n" : "hit_points 3\n";
        ASSERT_GE(CharText_Parse(0, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr, nullptr),
                  0);
        flights_.Clear();
        CharacterInstance* c = Make(-1);
        c->entry = &entry;
        Character_ResetTypeState(c, 0);
        GizItem* torch = Give(c, 0)->item;
        GizItem* club = Give(c, 2, 1)->item;
        Character_ItemArea(c)->current = Character_FindSlotByItem(c, torch);
        EXPECT_EQ(Character_Killed(c, 3, nullptr, 0, 0, 0.0f, 0), 1);
        c->entry = nullptr;
        // Whatever stays is handed back with the dead creature's other items.
        if (drops) {
            ASSERT_EQ(Flights().size(), 1u);
            EXPECT_EQ(Flights()[0].item, torch);
        } else {
            EXPECT_TRUE(Flights().empty());
        }
        EXPECT_EQ(Character_FindSlotByItem(c, club), nullptr) << drops;
    }
    gCharList = savedList;
    gCharListCount = savedCount;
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
    EXPECT_TRUE(Flights().empty()) << "no hit frame: waits for the timer";
    Character_UpdateItemUse(c_, 0, 0, 0);
    ASSERT_EQ(Flights().size(), 1u);
    EXPECT_EQ(Flights()[0].item, item);
    EXPECT_TRUE(Flights()[0].thrown);
    EXPECT_FLOAT_EQ(Flights()[0].velocity[2], 2.0f);
    EXPECT_FLOAT_EQ(Flights()[0].velocity[1], 2.0f);
    EXPECT_TRUE(item->itemFlags & kGizItemThrown);
    EXPECT_EQ(Character_FindSlotByItem(c_, item), nullptr);
    EXPECT_FALSE(Character_InItemAction(c_, -1));
}

TEST_F(ItemUseFixture, ThrowTargetSearchSkipsNearAndSideTargetsAndMarksFarOnes)
{
    // The one other character is the character pool's.
    CharacterInstance* const keptPool = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    auto pool = std::make_unique<CharacterInstance[]>(1);
    gCharacterInstances = pool.get();
    gCharacterCount = 1;
    Give(c_, 3);
    c_->yaw = 0; // facing +z
    CharacterInstance* o = &pool[0];
    o->stateFlags = kCharStateMask;
    o->typeBlock.action.id = -1;
    o->sideFlags = kCharSideBaddie;
    // A wall of the level's collision world stands across the way at z 1.5 once a case puts it there.
    SightWalls walls;
    struct Case {
        float x, z;
        bool wall;
        int found;
        uint8_t word;
    } cases[] = {
        {0.0f, 0.74f, false, 0, 1},                 // squared 0.5476: too near
        {1.5f, 0.0f, false, 0, 1},                  // straight beside: dot 0
        {0.0f, 2.0f, false, 1, kThrowTargetCharacter},
        {0.0f, 2.0f, true, 1, kThrowTargetCharacter | kThrowTargetBlocked}, // the sight ray meets the wall
    };
    for (const Case& k : cases) {
        if (k.wall && walls.walls.empty())
            walls.Add(0.0f, 0.0f, 1.5f, 2.0f, 2.0f, 0.05f);
        o->centre[0] = k.x;
        o->centre[2] = k.z;
        EXPECT_EQ(Character_FindThrowTarget(nullptr, c_, static_cast<uint32_t>(kItemAbilityThrow), 0), k.found)
            << k.x << "," << k.z;
        EXPECT_EQ(Character_ItemArea(c_)->throwWord, k.word);
    }
    // Screen mode reaches beyond 4 units: 6.0 away on the view's axis is far and gets no sight test (the
    // wall stays).
    gItemUseServices.usingTargeting = 1;
    RYCAMERA* const keptView = GameFramework_GetViewCamera(nullptr, 0);
    RYCAMERA view = ry::test::CameraAt(0.0f, 0.0f, 0.0f, 1.0f, 0.5f); // looking along +z
    GameFramework_SetViewCamera(nullptr, &view, 0, 0);
    c_->typeBlock.action.id = static_cast<int16_t>(ActionType_FindByName("Throw_Targeting"));
    o->centre[0] = o->centre[1] = 0.0f;
    o->centre[2] = 6.0f;
    EXPECT_EQ(Character_FindThrowTarget(nullptr, c_, static_cast<uint32_t>(kItemAbilityThrow), 0), 1);
    EXPECT_EQ(Character_ItemArea(c_)->throwWord, kThrowTargetCharacter | kThrowTargetFar);
    o->centre[2] = -6.0f; // behind the view: not on the screen
    EXPECT_EQ(Character_FindThrowTarget(nullptr, c_, static_cast<uint32_t>(kItemAbilityThrow), 0), 0);
    GameFramework_SetViewCamera(nullptr, keptView, 0, 0);
    gCharacterInstances = keptPool;
    gCharacterCount = keptCount;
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

// A plug that keeps what it takes holds the item at its own matrix, and
// popped it throws the item out in flight.
TEST_F(ItemUseFixture, AKeepingPlugHoldsTheItemAtItsMatrixAndThrowsItOutWhenPopped)
{
    const ItemUseServices mine = gItemUseServices;
    GizmoPlug plug;
    plug.acceptMask = 0x2;
    plug.plugFlags = kPlugKeepItem;
    const float at[3] = {4.0f, 1.0f, -2.0f};
    GizmoPlug_SetPosition(&plug, at);
    GizItem* key = Item(3);
    key->plugMask = 0x2;
    ASSERT_EQ(GizmoPlug_Insert(&plug, nullptr, 0x2, key, nullptr), 1);
    EXPECT_EQ(plug.item, key);
    EXPECT_EQ(std::vector<float>(key->current, key->current + 3), std::vector<float>(at, at + 3));
    EXPECT_EQ(std::vector<float>(key->position, key->position + 3), std::vector<float>(at, at + 3));
    EXPECT_EQ(key->flight, nullptr);

    EXPECT_EQ(GizmoPlug_PopOut(&plug), key);
    EXPECT_EQ(plug.item, nullptr);
    EXPECT_FALSE(key->status & kGizItemInPlug);
    EXPECT_NE(key->flight, nullptr) << "thrown out of the plug";
    gItemUseServices = mine;
}

TEST_F(ItemUseFixture, APlugTakesOnlyItemsWhoseBitsItAcceptsAndStopsTheOthersFlight)
{
    GizmoPlug plug;
    plug.acceptMask = 0x2;
    GizItem* wrong = Item(3);
    wrong->plugMask = 0x4;
    EffectPart flight{};
    wrong->flight = &flight;
    EXPECT_EQ(Character_PlugItem(&plug, nullptr, nullptr, wrong, 2), 0);
    EXPECT_TRUE(flight.flags & PART_STATE_REST) << "the refused item's flight lies still";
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
}

// The attack control's hold time is the character's own tap timer, counted
// by the action frame's start while the button is held.
TEST_F(ItemUseFixture, AimingStartsWhenTheAttackHoldCrossesAQuarterSecond)
{
    gItemUseServices.usingTargeting = 1;
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.0625f;
    GamePadState pad;
    pad.words[1] = 0x80;
    pad.requested = 0x80;
    c_->typeBlock.control = &pad;
    c_->stateFlags |= kCharPlayerControlled;
    ASSERT_NE(Give(c_, 3), nullptr);
    const int16_t aimId = static_cast<int16_t>(ActionType_FindByName("Throw_Targeting"));
    int frames = 0;
    while (c_->typeBlock.action.id != aimId && frames < 20) {
        CharAction_BeginFrame(c_);
        Character_UpdateThrowAiming(nullptr, c_);
        pad.requested = 0;
        ++frames;
    }
    EXPECT_EQ(c_->typeBlock.action.id, aimId);
    EXPECT_EQ(frames, 4) << "the frame the hold reaches 0.25 s";
    EXPECT_TRUE(c_->typeBlock.action.flags & kAimingBit) << "screen aiming started";
    EXPECT_EQ(c_->typeBlock.action.velocityZ, 1.0f) << "the cursor on the screen plane";
    // Held on past the crossing frame: no second start; a character no player controls leaves at once.
    Character_SetAction(&c_->typeBlock.action, -1);
    CharAction_BeginFrame(c_);
    Character_UpdateThrowAiming(nullptr, c_);
    EXPECT_EQ(c_->typeBlock.action.id, -1);
    Character_SetAction(&c_->typeBlock.action, aimId);
    c_->stateFlags &= ~kCharPlayerControlled;
    Character_UpdateThrowAiming(nullptr, c_);
    EXPECT_EQ(c_->typeBlock.action.id, -1);
    Game_FrameTime = savedFrame;
}

// While aiming a throw the pad's direction moves the screen cursor, eased in
// over the first quarter second, and the cursor stops at the safe area's edge.
TEST_F(ItemUseFixture, AimingMovesTheCursorWithThePadUpToTheSafeArea)
{
    gItemUseServices.usingTargeting = 1;
    GamePadState pad;
    pad.words[1] = 0x80;
    c_->typeBlock.control = &pad;
    c_->stateFlags |= kCharPlayerControlled;
    ASSERT_NE(Give(c_, 3), nullptr);
    for (float h : {0.0f, 0.25f}) {
        c_->tapTimers[0] = h;
        Character_UpdateThrowAiming(nullptr, c_);
    }
    const CharActionBlock& a = c_->typeBlock.action;
    ASSERT_TRUE(a.flags & kAimingBit);
    const float start = a.velocityX;
    Game_FrameTime = 1.0f / 60.0f;
    pad.words[1] = 0x80 | kPadRight;
    Character_UpdateThrowAiming(nullptr, c_);
    const float first = a.velocityX - start;
    EXPECT_GT(first, 0.0f);
    for (int i = 0; i < 20; ++i)
        Character_UpdateThrowAiming(nullptr, c_);
    EXPECT_GT(a.velocityX - start, 20.0f * first) << "faster once the quarter second is past";
    EXPECT_TRUE(a.flags & kAimStickMoved);
    for (int i = 0; i < 300; ++i)
        Character_UpdateThrowAiming(nullptr, c_);
    EXPECT_FLOAT_EQ(a.velocityX, 0.85f) << "held at the safe area";
    EXPECT_EQ(a.floats[0], 0.0f) << "its speed stopped there";
}

// Items drawn at their places on the character: locator n stands at (n, 0, 0).
TEST_F(ItemUseFixture, ItemsAreDrawnAtTheirPlacesTurnedMovedAndScaled)
{
    // The type defines item locator n as the model's locator 10 + n, which stands at (10 + n, 0, 0).
    static CharacterParams params;
    params = CharacterParams{};
    CharListEntry entry;
    entry.params = &params;
    game::test::LocatorModel model(20);
    CharRecord* const own = c_->record;
    c_->entry = &entry;
    c_->record = &model.record;
    for (int32_t id = 0; id < 8; ++id) {
        params.definedLocators[id] = static_cast<uint8_t>(10 + id);
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(10 + id), 0, 0, 1};
        std::memcpy(c_->typeBlock.locators[10 + id], m, sizeof m);
    }
    // The club's own scene object, its engine draws read back.
    game::test::SpecialDraws<1> look;
    EdCreationContext context{1, 0, 0};
    SceneObject object(&context, look.Handle(0), 0);
    KuboSpecial special(&object);
    // The scene object is the test's own: given back on the way out.
    struct Restore {
        KuboSpecial& special;
        SceneObject& object;
        ~Restore()
        {
            special.object = nullptr;
            object.special = nullptr;
        }
    } restore{special, object};
    GizItem* club = Item(2);
    club->special = &special;
    ItemSlot* s = Character_AddItem(c_, club, 1, 1, 0, 0.0f, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->state, kSlotHeld);
    const ItemType* t = club->type;
    const float hand = static_cast<float>(10 + t->hold.locatorId);
    float out[16];
    // Neither offset nor rotation: exactly the locator's matrix.
    look.Clear();
    ASSERT_EQ(ItemSlot_AttachToLocator(nullptr, c_, s, out, 1), 1);
    ASSERT_EQ(look.Drawn(), (std::vector<int32_t>{0}));
    const float atHand[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, hand, 0, 0, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(out[k], atHand[k] * (k < 12 && k % 4 < 3 ? s->scale : 1.0f)) << k;
    // A stowed item still blending toward its put-away place shows at the hand until the scales meet.
    const ItemLocator* back = &t->putAway[0];
    s->state = kSlotStowed;
    s->place = back;
    s->scale = back->scale * 0.5f;
    ItemSlot_AttachToLocator(nullptr, c_, s, out, 1);
    EXPECT_FLOAT_EQ(out[12], hand);
    s->scale = back->scale;
    ItemSlot_AttachToLocator(nullptr, c_, s, out, 1);
    EXPECT_FLOAT_EQ(out[12], static_cast<float>(10 + back->locatorId));
    // Stowed without a place and with no scale: not drawn.
    s->place = nullptr;
    s->scale = 0.0f;
    look.Clear();
    EXPECT_EQ(ItemSlot_AttachToLocator(nullptr, c_, s, out, 1), 0);
    EXPECT_TRUE(look.Drawn().empty());
    // A place turned a quarter about y and moved one unit along its own x, at half scale.
    ItemLocator turned;
    turned.locatorId = t->hold.locatorId;
    turned.rotation[1] = 16384;
    turned.offset[0] = 1.0f;
    turned.flags = kItemLocatorRotation | kItemLocatorOffset;
    s->state = kSlotHeld;
    s->place = &turned;
    s->scale = 0.5f;
    ItemSlot_AttachToLocator(nullptr, c_, s, out, 1);
    float r[16];
    Gizmo_MatrixFromAngles(r, 0, 16384, 0);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out[4 * row + k], 0.5f * r[4 * row + k], 1e-6f) << row << k;
    EXPECT_NEAR(out[12], hand + r[0], 1e-6f);
    EXPECT_NEAR(out[14], r[2], 1e-6f);
    // The release matrix of the place applies the same turn and move (scale aside).
    float release[16];
    ItemSlot_GetLocatorMatrix(c_, s, release);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(release[k], r[k], 1e-6f) << k;
    EXPECT_NEAR(release[12], hand + r[0], 1e-6f);
    Character_RemoveItems(c_, 1, 1, 0, 0, 0);

    // A gun held: its muzzle follows the hand at once.
    table_->records[1].shootOffset[2] = 0.25f;
    GizItem* pistol = Item(1);
    pistol->special = &special;
    ItemSlot* g = Character_AddItem(c_, pistol, 1, 1, 0, 0.0f, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->state, kSlotHeld);
    const float* muzzle = Character_ItemArea(c_)->muzzle;
    EXPECT_FLOAT_EQ(muzzle[0], static_cast<float>(10 + pistol->type->hold.locatorId));
    EXPECT_FLOAT_EQ(muzzle[2], 0.25f * g->scale);
    table_->records[1].shootOffset[2] = 0.0f;
    Character_RemoveItems(c_, 1, 1, 0, 0, 0);
    c_->entry = nullptr;
    c_->record = own;
}

// An item handed to a techno gizmo becomes its crank unless it has one; an
// ingredient goes into a mixer that accepts it, else flies out of the hand.
TEST_F(ItemUseFixture, ItemsHandedToMechanismsAreUsedUpOrRefused)
{
    for (bool hadCrank : {false, true}) {
        SCOPED_TRACE(hadCrank);
        GizmoTechno techno;
        if (hadCrank)
            GizmoTechno_AttachCrank(&techno);
        ItemSlot* s = Give(c_, 2);
        ASSERT_NE(s, nullptr);
        GizItem* crank = s->item;
        Character_StartItemAction(c_, kPhaseTechno, s, 1);
        HitFrame(c_, 2.0f);
        AtFrame(c_, 3.0f); // the hit frame has come
        c_->typeBlock.action.targetRecord = &techno;
        Character_UpdateItemUse(c_, 0, 0, 0);
        EXPECT_TRUE(techno.CrankAttached());
        EXPECT_EQ(Character_FindSlotByItem(c_, crank) == nullptr, !hadCrank);
        EXPECT_EQ((crank->itemFlags & kGizItemInMechanism) != 0, !hadCrank);
        EXPECT_EQ((crank->flags & kGizmoVisible) == 0, !hadCrank) << "a non-persistent item is hidden";
        EXPECT_EQ(c_->typeBlock.action.object, nullptr);
        Character_SetAction(&c_->typeBlock.action, -1);
        Character_RemoveItems(c_, 1, 1, 0, 0, 0);
    }
    // A real cauldron wanting one ingredient: the thrown one is taken when it is of that type,
    // else the brew is disturbed and the item flies out of the hand.
    for (int32_t accept : {1, 0}) {
        SCOPED_TRACE(accept);
        flights_.Clear();
        ItemSlot* s = Give(c_, 3);
        ASSERT_NE(s, nullptr);
        GizItem* ingredient = s->item;
        ASSERT_NE(ingredient->type, nullptr);
        PotionRecord potion{};
        potion.ingredientCount = 1;
        potion.ingredients[0].count = 1;
        GizmoMixer mixer;
        mixer.potion = &potion;
        mixer.ingredients[0].itemTypeId = static_cast<uint16_t>(ingredient->type->typeId + (accept ? 0 : 1));
        Character_StartItemAction(c_, kPhaseMixer, s, 1);
        AtFrame(c_, 1.0f); // before the hit frame: only marked in use
        c_->typeBlock.action.targetRecord = &mixer;
        Character_UpdateItemUse(c_, 0, 0, 0);
        EXPECT_NE(mixer.mixerFlags & kMixerInUse, 0);
        EXPECT_EQ(mixer.ingredients[0].added, 0);
        EXPECT_EQ(mixer.state, 0);
        AtFrame(c_, 3.0f);
        Character_UpdateItemUse(c_, 0, 0, 0);
        EXPECT_EQ(mixer.ingredients[0].added, accept);
        EXPECT_EQ(mixer.state, accept ? 3 : 2) << "complete, or disturbed";
        EXPECT_EQ((mixer.mixerFlags & kMixerComplete) != 0, accept == 1);
        EXPECT_EQ(Character_FindSlotByItem(c_, ingredient), nullptr);
        EXPECT_EQ((ingredient->itemFlags & kGizItemInMechanism) != 0, accept == 1);
        if (!accept) {
            ASSERT_EQ(Flights().size(), 1u);
            EXPECT_GT(Flights()[0].velocity[1], 0.0f) << "thrown up out of the hand";
        }
        Character_SetAction(&c_->typeBlock.action, -1);
        Character_RemoveItems(c_, 1, 1, 0, 0, 0);
    }
}

// The mixer phase's movement is the cauldron action's to decide: it moves
// only a character in the cauldron's own deposit or drink action, so one in
// the item's mixer phase keeps the velocity it wants.
TEST_F(ItemUseFixture, TheMixerPhaseMovesAsTheMixerActionDecides)
{
    ItemSlot* s = Give(c_, 3);
    ASSERT_NE(s, nullptr);
    Character_StartItemAction(c_, kPhaseMixer, s, -1);
    c_->desiredVelocity[0] = 0.5f;
    EXPECT_EQ(GizItemAction_Update(c_), 0);
    EXPECT_FLOAT_EQ(c_->desiredVelocity[0], 0.5f);
    Character_SetAction(&c_->typeBlock.action, -1);
}

// An item drawn at a matrix with its extras, and the two markers.
TEST_F(ItemUseFixture, AnItemIsDrawnWithItsExtrasAndMarkersBracketAndPulse)
{
    const ItemDrawHooks saved = gItemDrawHooks;
    gItemDrawHooks = ItemDrawHooks{};
    static std::vector<std::pair<std::string, std::vector<float>>> glyphs;
    static std::vector<int32_t> alphas;
    // The item's own look and one extra are pieces the engine draws; the extra is the level's scene
    // object of string index 5, and index 6 names nothing in this level.
    gizmo_test::LitDrawScene scene;
    KuboSpecial* look = scene.Piece();
    KuboSpecial* shownExtra = scene.Piece();
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    uint8_t* cursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &cursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    SpecialHandle handles[8];
    handles[5].special = shownExtra->object->drawn.special;
    handles[5].resolved = 1;
    Level()->specialHandles = handles;
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = Level();
    ItemType type = table_->records[0];
    type.extras[0] = 5;
    type.extras[1] = 6; // not in this level
    type.extraCount = 2;
    GizItem* item = Item(0);
    item->type = &type;
    item->special = look;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    GizItem_DrawAt(item, m);
    {
        const std::vector<gizmo_test::LitDraw> draws = scene.Draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].piece, 0) << "the item's own look first";
        EXPECT_EQ(draws[1].piece, 1) << "then its extra found in the level";
        for (const gizmo_test::LitDraw& d : draws)
            EXPECT_FLOAT_EQ(d.at[0], 2.0f);
    }
    scene.Clear();

    // The brackets are the real printer's glyph runs, in the printer's plain screen units (the
    // printed text scope gives its state back).
    game::test::PrintedText printed;
    ryQFntState.mode = 0;
    ryQFntState.xScale = ryQFntState.yScale = 1.0f;
    ryQFntState.xOffset = ryQFntState.yOffset = 0.0f;
    auto glyphsPrinted = [&printed] {
        glyphs.clear();
        for (const game::test::PrintedText::Run& r : printed.runs())
            glyphs.push_back({r.text, {r.x, r.y, 0.0f, r.scale}});
        printed.runs().clear();
    };
    const uint8_t colour[4] = {255, 255, 255, 255};
    const float at[3] = {1.0f, 0.5f, 3.0f}; // low enough that the glyph above stays on the screen
    struct Case {
        bool compact, vertical;
        float k;
        size_t count;
    } cases[] = {{false, false, 0.15f, 2}, {true, false, 0.1275f, 2}, {false, true, 0.15f, 4}};
    const PanelLayout savedLayout = gPanelLayout;
    // The printer centres each glyph run on its point and flips the screen's y: the runs keep the
    // offsets between the points the markers give.
    for (const Case& c : cases) {
        gPanelLayout.narrow = c.compact ? 1 : 0;
        gItemDrawHooks.verticalBrackets = c.vertical;
        gItemDrawHooks.above = "A";
        gItemDrawHooks.below = "v";
        ItemMarker_DrawBrackets(nullptr, colour, at, 2.0f);
        glyphsPrinted();
        ASSERT_EQ(glyphs.size(), c.count);
        EXPECT_EQ(glyphs[0].first, "<");
        EXPECT_EQ(glyphs[1].first, ">");
        EXPECT_NEAR(glyphs[1].second[0] - glyphs[0].second[0], 2.0f * 2.0f * c.k, 1e-5f);
        EXPECT_FLOAT_EQ(glyphs[1].second[1], glyphs[0].second[1]);
        EXPECT_FLOAT_EQ(glyphs[1].second[3], glyphs[0].second[3]);
        if (c.vertical) {
            EXPECT_EQ(glyphs[2].first, "A");
            EXPECT_EQ(glyphs[3].first, "v");
            EXPECT_NEAR(std::fabs(glyphs[2].second[1] - glyphs[0].second[1]), 0.36f, 1e-5f);
            EXPECT_NEAR(glyphs[3].second[1] - glyphs[0].second[1], glyphs[0].second[1] - glyphs[2].second[1], 1e-5f);
        }
    }
    // The marker's size is the runs' scale.
    gPanelLayout.narrow = 0;
    gItemDrawHooks.verticalBrackets = 0;
    ItemMarker_DrawBrackets(nullptr, colour, at, 2.0f);
    ItemMarker_DrawBrackets(nullptr, colour, at, 4.0f);
    glyphsPrinted();
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(glyphs[2].second[3], 2.0f * glyphs[0].second[3]);
    EXPECT_NEAR(glyphs[3].second[0] - glyphs[2].second[0], 4.0f * 2.0f * 0.15f, 1e-5f);
    gPanelLayout = savedLayout;

    {
        // The pulse follows the play clock into the world text's markers.
        ItemMarkerPool pool;
        const float savedTime = gGameTimers.play.time;
        for (float t : {0.0f, 0.125f, 0.375f}) {
            gGameTimers.play.time = t;
            ItemMarker_AddPulse(at, 1.0f);
        }
        gGameTimers.play.time = 0.125f;
        ItemMarker_AddPulse(at, 0.5f);
        gGameTimers.play.time = savedTime;
        for (const ItemMarkerPool::Marker& m : pool.Markers()) {
            EXPECT_EQ(m.kind, 135);
            EXPECT_EQ(m.layer, 4);
            EXPECT_FLOAT_EQ(m.x, 1.0f);
            alphas.push_back(m.alpha);
        }
        EXPECT_EQ(alphas, (std::vector<int32_t>{96, 128, 64, 64}));
    }

    // A plug that keeps the item shows it the same way, through the item side the game installs.
    GizmoPlug_DrawItemAt(item, m);
    {
        const std::vector<gizmo_test::LitDraw> draws = scene.Draws();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].piece, 0);
    }
    gItemDrawHooks = saved;
    gCurrentWorld = savedWorld;
    Level()->specialHandles = nullptr;
    item->special = nullptr;
    SpecialNames_Reset();
}

// With the game's own entries a held item sits at the locator its type's
// "define_locator" gives the place, a stopped flight lies still, and a type
// outside the item system is given nothing.
TEST_F(ItemUseFixture, TheGamePlacesItemsAtTheDefinedLocatorAndGivesNoneOutsideTheItemSystem)
{
    static CharacterParams params;
    params = CharacterParams{};
    CharListEntry entry;
    entry.params = &params;
    c_->entry = &entry;
    params.definedLocators[kRightHand] = 9;
    game::test::LocatorModel model(10); // locators 0..9
    CharRecord* const own = c_->record;
    c_->record = &model.record;
    c_->typeBlock.locators[9][12] = 1.0f;
    c_->typeBlock.locators[9][13] = 2.0f;
    c_->typeBlock.locators[9][14] = 3.0f;
    c_->model[12] = 7.0f;
    ItemSlot* club = Give(c_, 2);
    ASSERT_NE(club, nullptr);
    ASSERT_EQ(club->place, &club->item->type->hold);
    float m[16];
    ItemSlot_GetLocatorMatrix(c_, club, m);
    EXPECT_FLOAT_EQ(m[12], 1.0f) << "at the right hand, not the model's origin";
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_FLOAT_EQ(m[14], 3.0f);
    params.definedLocators[kRightHand] = 255;
    ItemSlot_GetLocatorMatrix(c_, club, m);
    EXPECT_FLOAT_EQ(m[12], 7.0f) << "a type without the locator holds it at its model";

    EffectPart part{};
    club->item->flight = &part;
    ItemUse_StopFlight(club->item);
    EXPECT_TRUE(part.flags & PART_STATE_REST);
    club->item->flight = nullptr;

    params.flagWords[kFlagWordC] |= 1u << 31; // "not_using_item_sys"
    EXPECT_EQ(Character_AddItem(c_, Item(0), 1, 1, 0, 0.0f, 0), nullptr);
    c_->entry = nullptr;
    c_->record = own;
}

// After the persistence records are restored at a level start, a player's
// restored masks follow its items and one restored with a barrel is inside it
// again, standing (phase 1) with the barrel's slot.
TEST_F(ItemUseFixture, RestoredItemsRefreshThePlayersMasksAndPutItBackInItsBarrel)
{
    ItemTypeTable* barrels = Load("item_type Barrel\n obj barrel\n hide_inside\n bash\n}\n");
    ASSERT_NE(barrels, nullptr);
    CharacterInstance* saved = PlayerSlots[0];
    const ContactActionIds contact = gContactActions;
    gContactActions.inBarrel = 40;
    PlayerSlots[0] = c_;
    c_->stateFlags = kCharStateMask | kCharPlayerControlled;
    items_.push_back(std::make_unique<GizItem>());
    GizItem* barrel = items_.back().get();
    barrel->type = &barrels->records[0];
    ItemSlot* s = Character_AddItem(c_, barrel, 0, 0, 0, 0.0f, 0);
    ASSERT_NE(s, nullptr);
    Character_ItemArea(c_)->carriedAbilities = 0;
    GizItemPersistence p;
    GizItemPersistence::CreateEntries(&p);
    WorldInfo level;
    GizItemPersistence::Restore(&p, &level);
    EXPECT_EQ(Character_ItemArea(c_)->carriedAbilities & kItemAbilityBash, kItemAbilityBash);
    EXPECT_EQ(c_->typeBlock.action.id, 40);
    EXPECT_EQ(c_->typeBlock.action.subState, 1);
    EXPECT_EQ(c_->typeBlock.action.object, s);
    PlayerSlots[0] = saved;
    gContactActions = contact;
}

// Names the game's tables do not hold answer none.
TEST_F(ItemUseFixture, NamesTheTablesDoNotHoldAnswerNone)
{
    ItemTypeTable* t = Load("item_type Odd\n obj odd\n gun\n bolttype no_such_bolt\n pdeb_kill no_such_effect\n"
                            " sfx_shoot no_such_sample\n from_icon_scene no_such_type\n}\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->records[0].timedDebris[0], kItemNone);
    EXPECT_EQ(t->records[0].sounds[kItemSfxShoot], kItemNone);
    EXPECT_EQ(t->records[0].iconCharacter, -1);
    ItemTypes_AddContainer(Level(), t);
    ItemTypes_ResolveBoltTypes(Level());
    EXPECT_EQ(t->records[0].boltTypeIndex, 0xFF);
    ItemTypes_RemoveLevel(Level());
}

// The attack of the use decisions: a combo when one starts, else a bash at
// what the melee search found, or on the attack alone with a held bash item.
class ItemAttackFixture : public ItemUseFixture {
protected:
    void SetUp() override
    {
        ItemUseFixture::SetUp();
        extra_ = Load("item_type Blade\n obj blade\n combo\n hold_locator\n  locator left_hand\n }\n}\n"
                      "item_type Wand\n obj wand\n wand\n hold_locator\n  locator right_hand\n }\n}\n"
                      "item_type Poker\n obj poker\n bash\n can_destroy_fire\n hold_locator\n  locator right_hand\n"
                      " }\n}\n"
                      "item_type Sling\n obj sling\n gun\n hold_locator\n  locator left_hand\n }\n}\n");
        ASSERT_NE(extra_, nullptr);
        // The attacker's grunt is a sample of the real sound system (sample 0 stands for none).
        sound_ = std::make_unique<ry::test::SoundScope>(std::vector<std::string>{"none", "grunt"});
        ASSERT_TRUE(sound_->ok());
        keptGrunt_ = gGameSfx.samples[kGameSfxBoyGrunt];
        gGameSfx.samples[kGameSfxBoyGrunt] = static_cast<int16_t>(sound_->Index("grunt"));
        pad_.words[1] = 0;
        c_->typeBlock.control = &pad_;
        c_->stateFlags |= kCharPlayerControlled;
    }
    void TearDown() override
    {
        gGameSfx.samples[kGameSfxBoyGrunt] = keptGrunt_;
        sound_.reset();
        ItemUseFixture::TearDown();
    }
    int32_t Grunts() const { return sound_->Voices("grunt"); }
    ItemSlot* GiveExtra(int32_t type)
    {
        items_.push_back(std::make_unique<GizItem>());
        GizItem* item = items_.back().get();
        item->type = &extra_->records[type];
        item->SetActive(1);
        item->SetVisible(1);
        item->itemFlags |= kGizItemAvailable;
        return Character_AddItem(c_, item, 1, 1, 0, 0.0f, 0);
    }
    bool Bashing() { return Character_InItemAction(c_, kPhaseBash) != 0; }

    ItemTypeTable* extra_ = nullptr;
    GamePadState pad_;
    std::unique_ptr<ry::test::SoundScope> sound_;
    int16_t keptGrunt_ = -1;
};

// The melee search's neighbours are real: the foe is the character pool's,
// the destroyables are the level's breakables.
constexpr GizmoTypeTableRow kMeleeTypes[] = {
    {gizmo_test::RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {nullptr, nullptr}};
// A kind bashes and shots break.
constexpr uint32_t kBashable = 0x1840;

class ItemMeleeFixture : public gizmo_test::GizmoFixtureOn<ItemAttackFixture> {
protected:
    const GizmoTypeTableRow* Types() const override { return kMeleeTypes; }
    void SetUp() override
    {
        GizmoFixtureOn::SetUp();
        keptPool_ = gCharacterInstances;
        keptCount_ = gCharacterCount;
        pool_ = std::make_unique<CharacterInstance[]>(1);
        foe_ = &pool_[0];
        foe_->stateFlags = kCharStateMask;
        foe_->sideFlags = kCharSideBaddie;
        foe_->typeBlock.action.id = -1;
        foe_->scaledRadius = 0.3f;
        foe_->position[2] = 50.0f;
        gCharacterInstances = pool_.get();
        gCharacterCount = 1;
        c_->scaledRadius = 0.3f; // facing +z from the origin
    }
    void TearDown() override
    {
        Character_SetAction(&c_->typeBlock.action, -1);
        gCharacterInstances = keptPool_;
        gCharacterCount = keptCount_;
        GizmoFixtureOn::TearDown();
    }
    // A breakable of radius 0.2 far ahead, of a kind with the flags.
    BlowUp* Breakable(uint32_t typeFlags)
    {
        kinds_.push_back(std::make_unique<BlowUpData>());
        kinds_.back()->typeFlags = typeFlags;
        kinds_.back()->radius = 0.2f;
        auto* b = static_cast<BlowUp*>(GizmoManager::CreateGizmo(BlowUp_ManagerOf(&world), &world, nullptr, 0, 0));
        b->data = kinds_.back().get();
        b->flags |= kGizmoActive | kGizmoVisible;
        b->hitsLeft = 100;
        b->centre[2] = 50.0f;
        return b;
    }

    std::unique_ptr<CharacterInstance[]> pool_;
    CharacterInstance* foe_ = nullptr;
    CharacterInstance* keptPool_ = nullptr;
    int32_t keptCount_ = 0;
    std::vector<std::unique_ptr<BlowUpData>> kinds_;
};

TEST_F(ItemMeleeFixture, AUsePressNextToATargetBashesAndAnAttackAloneNeedsAHeldBashItem)
{
    BlowUp* wall = Breakable(kBashable);
    constexpr float kAway = 50.0f;
    struct Case {
        int32_t attack, use;
        float foeZ, wallX, wallZ; // ahead along +z
        bool pistol;
        bool bashes, foeHit, wallHit;
    } cases[] = {
        {0, 1, 1.0f, 0.0f, kAway, false, true, true, false},  // the use press next to a target
        {0, 1, 1.5f, 0.0f, kAway, false, false, false, false}, // beyond both radii and the gap: not found
        {0, 1, kAway, 0.0f, kAway, false, false, false, false}, // nothing near: the use press alone does not swing
        {0, 1, kAway, 0.0f, 1.5f, false, true, false, true},   // a destroyable ahead within the 2.0 reach
        {0, 1, kAway, 1.5f, 0.5f, false, false, false, false}, // ... but not one beside, outside the 0.6 spread
        {1, 0, kAway, 0.0f, kAway, false, true, false, false}, // the attack press swings the held club at nothing
        {1, 0, kAway, 0.0f, kAway, true, false, false, false}, // ... unless a gun is carried
        {1, 0, kAway, 0.0f, 1.5f, true, true, false, true},    // a destroyable in reach is bashed even then
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.attack << k.use << " foe " << k.foeZ << " wall " << k.wallX << ","
                                        << k.wallZ << " " << k.pistol);
        ASSERT_NE(Give(c_, 2), nullptr);
        if (k.pistol) {
            ASSERT_NE(GiveExtra(3), nullptr); // a gun in the other hand
        }
        foe_->position[2] = k.foeZ;
        wall->centre[0] = k.wallX;
        wall->centre[2] = k.wallZ;
        const int32_t grunts = Grunts();
        Character_UpdateItemUse(c_, k.attack, k.use, 0);
        ASSERT_EQ(Bashing(), k.bashes);
        if (k.bashes) {
            const CharActionBlock& b = c_->typeBlock.action;
            EXPECT_EQ(b.target, k.foeHit ? foe_ : nullptr) << "the search's targets become the action's";
            EXPECT_EQ(b.itemTargets[0], k.wallHit ? wall : nullptr);
            EXPECT_EQ(static_cast<ItemSlot*>(b.object)->item->type, &table_->records[2]);
            EXPECT_EQ(Grunts(), grunts + 1) << "the attacker's grunt";
        }
        Character_SetAction(&c_->typeBlock.action, -1);
        Character_RemoveItems(c_, 1, 1, 0, 0, 0);
    }
}

// A use press while the use target is another gizmo's (a switch offers its
// handle, not the gizmo) plugs nothing, unclips nothing and reads no gizmo
// out of the handle.
TEST_F(ItemMeleeFixture, AUsePressAtASwitchsHandleLeavesThePlugsAlone)
{
    gizmo_test::TestGizmo* lever = Place(gizmo_test::kTypeA, "lever");
    ASSERT_NE(Give(c_, 2), nullptr);
    c_->typeBlock.useLink.currentObject = Gizmo_Handle(lever);
    c_->typeBlock.useLink.currentInfo = GLOW_SWITCH;
    Character_UpdateItemUse(c_, 0, 1, 0);
    EXPECT_FALSE(Character_InItemAction(c_, -1));
    Character_RemoveItems(c_, 1, 1, 0, 0, 0);
}

TEST_F(ItemAttackFixture, ACarriedComboItemStartsTheComboFirstUnlessAHeldWandForbidsIt)
{
    // The game's combo starts when the type has its first combo set.
    anims_.Add(kAnimCombo1, 1.0f);
    auto comboing = [this] { return c_->typeBlock.action.id == kActionCombo; };
    ItemSlot* blade = GiveExtra(0);
    ASSERT_NE(blade, nullptr);
    ASSERT_NE(Give(c_, 2), nullptr); // a club as well
    Character_UpdateItemUse(c_, 1, 0, 0);
    EXPECT_TRUE(comboing());
    EXPECT_FALSE(Bashing()) << "the combo ended the pass";
    EXPECT_TRUE(blade->flags & kSlotTakenOutThisFrame);
    // A combo that does not start (the type has no combo) leaves the club's bash.
    Character_SetAction(&c_->typeBlock.action, -1);
    anims_.Remove(kAnimCombo1);
    Character_UpdateItemUse(c_, 1, 0, 0);
    EXPECT_FALSE(comboing());
    EXPECT_TRUE(Bashing());
    Character_SetAction(&c_->typeBlock.action, -1);
    Character_RemoveItems(c_, 1, 1, 0, 0, 0);
    // A held wand with the wand-combo switch off: nothing at all.
    anims_.Add(kAnimCombo1, 1.0f);
    ASSERT_NE(GiveExtra(0), nullptr);
    ASSERT_NE(GiveExtra(1), nullptr);
    ASSERT_TRUE(Character_ItemArea(c_)->heldAbilities & (1ull << 20));
    Character_UpdateItemUse(c_, 1, 0, 0);
    EXPECT_FALSE(comboing());
    EXPECT_FALSE(Bashing());
    gItemUseServices.wandCombo = 1;
    Character_UpdateItemUse(c_, 1, 0, 0);
    EXPECT_TRUE(comboing());
    Character_SetAction(&c_->typeBlock.action, -1);
    Character_RemoveItems(c_, 1, 1, 0, 0, 0);
}

TEST_F(ItemMeleeFixture, CyclingItemsAFireProtectedDestroyableRefusesABashWithoutTheFireAbility)
{
    gItemSettings.specialCyclesItems = 1;
    BlowUp* fireWall = Breakable(kBashable | kBreakableFire);
    BlowUp* wall = Breakable(kBashable);
    struct Case {
        int32_t type; // 2 the club of the first table, 12 the poker
        BlowUp* wall;
        bool bashes;
    } cases[] = {{2, fireWall, false}, {12, fireWall, true}, {2, wall, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        ASSERT_NE(k.type == 12 ? GiveExtra(2) : Give(c_, k.type), nullptr);
        // Only the case's destroyable stands ahead.
        fireWall->centre[2] = wall->centre[2] = 50.0f;
        k.wall->centre[2] = 1.0f;
        Character_UpdateItemUse(c_, 1, 0, 0);
        EXPECT_EQ(Bashing(), k.bashes);
        Character_SetAction(&c_->typeBlock.action, -1);
        Character_RemoveItems(c_, 1, 1, 0, 0, 0);
    }
    // Cycling items, a use press alone never attacks.
    ASSERT_NE(Give(c_, 2), nullptr);
    wall->centre[2] = 1.0f;
    Character_UpdateItemUse(c_, 0, 1, 0);
    EXPECT_FALSE(Bashing());
}

// The game's item hooks on the real item records, blasts and builder flood.
class ItemHookFixture : public ItemUseFixture {
protected:
    void SetUp() override
    {
        ItemUseFixture::SetUp();
        for (int i = 0; i < kItemHookSlots; ++i) {
            hookSlots_[i] = gItemHookSlots[i];
            gItemHookSlots[i] = nullptr;
        }
        sight_ = gCharacterSight;
        world_ = gCurrentWorld;
        builderMode_ = gBuilderMode;
        surface_ = gBuilderSurface;
        Blasts_Clear();
        ItemHooks_Install();
        bombs_ = Load("item_type Bomb\n obj bomb\n explode\n lifetime 0.25\n gdeb_kill e1\n hold_locator\n"
                      "  locator right_hand\n }\n}\n"
                      "item_type Stunner\n obj stunner\n explode\n stun\n gdeb_kill e2\n}\n"
                      "item_type Rock\n obj rock\n gdeb_kill e3\n}\n");
        ASSERT_NE(bombs_, nullptr);
    }
    void TearDown() override
    {
        Blasts_Clear();
        for (int i = 0; i < kItemHookSlots; ++i)
            gItemHookSlots[i] = hookSlots_[i];
        gCharacterSight = sight_;
        gCurrentWorld = world_;
        gBuilderMode = builderMode_;
        gBuilderSurface = surface_;
        ItemUseFixture::TearDown();
    }
    GizItem* Lying(int32_t bombType, float y)
    {
        GizItem* item = Item(0);
        item->type = &bombs_->records[bombType];
        item->current[1] = y;
        return item;
    }
    // The builder level flooded to height 1.0 while being played.
    void Flood()
    {
        record_.flags2 = kLevel2BuiltByBuilder;
        level_.level = &record_;
        gCurrentWorld = &level_;
        gBuilderMode = 2;
        gBuilderSurface.shownKind = 2;
        gBuilderSurface.currentHeight = 1.0f;
    }

    ItemTypeTable* bombs_ = nullptr;
    LevelRecord record_;
    void* hookSlots_[kItemHookSlots] = {};
    CharacterSightState sight_;
    WorldInfo* world_ = nullptr;
    int32_t builderMode_ = 0;
    BuilderSurfaceState surface_;
};

// A smash item used up goes off through the item settings' explosion: an
// explosive mace leaves a blast.
TEST_F(ItemHookFixture, ASmashBlowUsesTheItemUpUnlessTheTargetIsImmune)
{
    table_->records[4].abilities |= kItemAbilityExplode;
    // The target stands in front, within reach.
    CharacterInstance* target = Make(-1);
    target->scaledRadius = 0.3f;
    target->position[2] = 0.5f;
    struct Case {
        int32_t isDefault;
        uint32_t immunity;
        bool kept, used;
    } cases[] = {{0, 0, false, true}, {1, 0, true, true}, {0, 0xFFFF, true, false}};
    for (const Case& k : cases) {
        Blasts_Clear();
        CharacterInstance* c = Make(-1);
        c->scaledRadius = 0.3f;
        target->immunityMask = k.immunity;
        ItemSlot* s = Give(c, 4, k.isDefault);
        ASSERT_NE(s, nullptr);
        GizItem* mace = s->item;
        Character_StartItemAction(c, kPhaseBash, s, -1);
        c->typeBlock.action.target = target;
        for (int i = 0; i < 3 && Character_InItemAction(c, -1); ++i)
            Character_UpdateItemUse(c, 0, 0, 0);
        EXPECT_EQ(Character_FindSlotByItem(c, mace) != nullptr, k.kept) << k.isDefault << " " << k.immunity;
        EXPECT_EQ(Blasts_NextIndex() > 0, k.used) << k.isDefault << " " << k.immunity;
        Character_RemoveItems(c, 1, 1, 0, 0, 0);
    }
}

// The game's reach test decides the blow: a target in front within both
// radii takes it; one behind or beyond the reach leaves the item unused.
TEST_F(ItemHookFixture, ASmashBlowLandsOnlyOnATargetTheGamesReachTestFindsInFront)
{
    table_->records[4].abilities |= kItemAbilityExplode;
    CharacterInstance* target = Make(-1);
    target->scaledRadius = 0.3f;
    struct Case {
        float z;
        bool used;
    } cases[] = {{0.5f, true}, {-0.5f, false}, {5.0f, false}};
    for (const Case& k : cases) {
        Blasts_Clear();
        CharacterInstance* c = Make(-1);
        c->scaledRadius = 0.3f;
        target->position[2] = k.z;
        ItemSlot* s = Give(c, 4);
        ASSERT_NE(s, nullptr);
        Character_StartItemAction(c, kPhaseBash, s, -1);
        c->typeBlock.action.target = target;
        for (int i = 0; i < 3 && Character_InItemAction(c, -1); ++i)
            Character_UpdateItemUse(c, 0, 0, 0);
        EXPECT_EQ(Blasts_NextIndex() > 0, k.used) << k.z;
        Character_RemoveItems(c, 1, 1, 0, 0, 0);
    }
}

TEST_F(ItemHookFixture, ShootersItemRoutineHoldsTheBestItemAndTheHolderStateTellsTheHand)
{
    EXPECT_EQ(Item_GetHolderState(nullptr), 0u);
    EXPECT_EQ(Item_GetHolderState(c_), 0u) << "nothing in the hand";
    ItemSlot* bottle = Character_AddItem(c_, Item(3), 0, 0, 0, 0.0f, 0);
    ASSERT_NE(bottle, nullptr);
    EXPECT_EQ(Character_HandleItem(c_, 0, 1, 1, 0), bottle);
    EXPECT_EQ(bottle->state, kSlotHeld);
    EXPECT_EQ(Item_GetHolderState(c_), 0x1u) << "held in the left hand: attackers are not kept back";
    Character_PutAwayItem(c_, bottle, 0, 1, 0);
    Character_RemoveItems(c_, 1, 1, 0, 0, 0);

    ItemSlot* club = Character_AddItem(c_, Item(2), 0, 0, 0, 0.0f, 0);
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(Character_HandleItem(c_, 0, 1, 1, 1), club) << "don't-take-out only chooses";
    EXPECT_EQ(club->state, kSlotStowed);
    EXPECT_EQ(Item_GetHolderState(c_), 0u);
    Character_HandleItem(c_, 0, 1, 1, 0);
    EXPECT_EQ(club->state, kSlotHeld);
    EXPECT_EQ(Item_GetHolderState(c_) & 0x2u, 0x2u) << "held in the right hand";
}

TEST_F(ItemHookFixture, AnExplosiveTypeMakesABlastOwnedByThePlayerIndexOrTheCharacter)
{
    const float at[3] = {1.0f, 2.0f, 3.0f};
    // The game's extras list with the super-detonators extra, switched per case.
    const ExtrasState keptExtras = gExtras;
    static ExtraDefinition superDetonators{"CHEAT_SUPERDETONATORS", nullptr, 0};
    static ExtraRecord extras[2];
    extras[0] = ExtraRecord{};
    extras[0].definition = &superDetonators;
    ExtraRecord& superExtra = extras[0];
    gExtras = ExtrasState{};
    gExtras.list = extras;
    gExtras.count = 1;
    CharacterInstance* npc = Make(-1);
    struct Case {
        int32_t type;
        CharacterInstance* owner;
        bool playerControlled, super;
        uint32_t options;
        float radius;
    } cases[] = {
        {0, c_, false, false, 0x227u, 0.5f},
        {0, npc, false, false, 0x227u, 0.5f},
        {1, c_, false, false, 0x227u | kBlastNoHarm, 0.5f},
        {0, c_, true, true, 0x1227u, 0.875f},
        {0, c_, false, true, 0x227u, 0.5f},
    };
    for (const Case& k : cases) {
        Blasts_Clear();
        c_->stateFlags = k.playerControlled ? (c_->stateFlags | kCharPlayerControlled)
                                            : (c_->stateFlags & ~kCharPlayerControlled);
        superExtra.on = k.super ? 1 : 0;
        GizItem* item = Lying(k.type, 0.0f);
        ItemHook_Explode(item, nullptr, at, k.owner);
        ASSERT_EQ(Blasts_NextIndex(), 1) << k.type;
        const Blast* b = Blasts_Get(0);
        EXPECT_EQ(b->options, k.options | kBlastRumble) << k.type << " " << k.super;
        EXPECT_FLOAT_EQ(b->radius, k.radius);
        EXPECT_FLOAT_EQ(b->centre[2], 3.0f);
        if (k.owner == npc) {
            EXPECT_EQ(b->source, npc);
            EXPECT_EQ(b->playerIndex, 255);
        } else {
            EXPECT_EQ(b->source, nullptr);
            EXPECT_EQ(b->playerIndex, 0);
        }
    }
    Blasts_Clear();
    ItemHook_Explode(Lying(2, 0.0f), nullptr, at, c_);
    ItemHook_Explode(nullptr, &bombs_->records[2], at, c_);
    ItemHook_Explode(nullptr, nullptr, at, c_);
    EXPECT_EQ(Blasts_NextIndex(), 0) << "a type that does not explode only shows its effects";
    gExtras = keptExtras;
}

TEST_F(ItemHookFixture, ADestroyedItemExplodesWhenExplosiveOrLitThenGoesHome)
{
    EXPECT_EQ(ItemHook_Destroy(nullptr), 0);
    GizItem* bomb = Lying(0, 0.5f);
    bomb->owner = c_;
    EXPECT_EQ(ItemHook_Destroy(bomb), 1);
    EXPECT_EQ(Blasts_NextIndex(), 1);
    EXPECT_EQ(gCharacterSight.eventA.character, c_) << "the holder is heard attacking";
    EXPECT_FLOAT_EQ(gCharacterSight.eventA.position[1], 0.5f);
    EXPECT_FALSE(bomb->itemFlags & kGizItemAvailable) << "gone home";
    EXPECT_TRUE(bomb->itemFlags & kGizItemRespawnPending);

    GizItem* rock = Lying(2, 0.0f);
    EXPECT_EQ(ItemHook_Destroy(rock), 1);
    EXPECT_EQ(Blasts_NextIndex(), 1) << "a plain item just goes home";
    EXPECT_FALSE(rock->itemFlags & kGizItemAvailable);
}

TEST_F(ItemHookFixture, AnExplosiveItemRunningOutInTheHandBlowsUpThroughTheItemSettingsSlot)
{
    ItemSlot* s = Character_AddItem(c_, Lying(0, 0.0f), 1, 1, 0, 0.25f, 0);
    ASSERT_NE(s, nullptr);
    GizItem* bomb = s->item;
    Character_UpdateItems(c_);
    EXPECT_EQ(Character_FindSlotByItem(c_, bomb), nullptr);
    EXPECT_EQ(Blasts_NextIndex(), 1);
}

// The carrier of a bomb going off in its hand dies unless protected; a
// player's character first scatters the studs it loses.
TEST_F(ItemHookFixture, ABombInTheHandKillsItsCarrierAndAPlayersScattersItsStuds)
{
    // The first player's studs are the ones lost; the death counts are the game's.
    const uint64_t studs = gPlayerStudRecords[0].studs;
    const int32_t deaths[2] = {gPlayerDeathCount[0], gPlayerDeathCount[1]};
    struct Case {
        bool player;
        float protection;
        bool killed, scattered;
    } cases[] = {{true, 0.0f, true, true}, {false, 0.0f, true, false}, {true, 1.0f, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.player << " " << k.protection);
        CharacterInstance* c = Make(0); // a player slot; controlled by its player or not
        if (k.player)
            c->stateFlags |= kCharPlayerControlled;
        Pickups_AttachStudRecord(c, 0);
        gPlayerStudRecords[0].studs = 5000;
        c->hitPoints = 4;
        c->protectionTimer = k.protection;
        ASSERT_NE(Character_AddItem(c, Lying(0, 0.0f), 1, 1, 0, 0.25f, 0), nullptr);
        Character_UpdateItems(c);
        EXPECT_EQ(c->hitPoints == 0, k.killed);
        EXPECT_EQ(gPlayerStudRecords[0].studs < 5000, k.scattered) << "a blow of kind 3 costs studs";
    }
    gPlayerStudRecords[0].studs = studs;
    gPlayerDeathCount[0] = deaths[0];
    gPlayerDeathCount[1] = deaths[1];
}

TEST_F(ItemHookFixture, ALyingItemUnderTheFloodOfABuilderLevelIsDestroyed)
{
    Flood();
    struct Case {
        const char* what;
        float y;
        int32_t mode;
        bool builder, carried;
        int32_t handled;
    } cases[] = {
        {"under the flood", 0.5f, 2, true, false, 1},
        {"above it", 1.5f, 2, true, false, 0},
        {"while editing", 0.5f, 1, true, false, 0},
        {"not a builder level", 0.5f, 2, false, false, 0},
        {"carried", 0.5f, 2, true, true, 0},
    };
    for (const Case& k : cases) {
        gBuilderMode = k.mode;
        record_.flags2 = k.builder ? kLevel2BuiltByBuilder : 0;
        GizItem* rock = Lying(2, k.y);
        if (k.carried)
            rock->itemFlags |= kGizItemCarried;
        EXPECT_EQ(ItemHook_CheckFlooded(rock), k.handled) << k.what;
        EXPECT_EQ((rock->itemFlags & kGizItemAvailable) == 0, k.handled == 1) << k.what;
    }
    gBuilderMode = 2;
    record_.flags2 = kLevel2BuiltByBuilder;
    ItemHook_CheckFlooded(Lying(0, 0.0f));
    EXPECT_EQ(Blasts_NextIndex(), 1) << "a sunk bomb goes off through the destroy hook";
    gItemHookSlots[8] = nullptr;
    GizItem* bomb = Lying(0, 0.0f);
    EXPECT_EQ(ItemHook_CheckFlooded(bomb), 1);
    EXPECT_EQ(Blasts_NextIndex(), 1) << "without it the item only goes home";
    EXPECT_FALSE(bomb->itemFlags & kGizItemAvailable);
}

TEST_F(ItemHookFixture, AThrownDefaultCopyReturningHomeBringsItsWaitingSlotBack)
{
    CharacterInstance* p = Make(1);
    p->sideFlags = kCharSideBaddie; // a player slot on the baddies' side waits with the slot away
    ItemSlot* s = Give(p, 3, 1);
    ASSERT_NE(s, nullptr);
    // What a throw leaves: the slot away, marked, and a copy of its type in flight.
    Character_PutAwayItem(p, s, 0, 0, 0);
    ItemSlot_SetState(p, s, kSlotAway);
    s->flags |= kSlotAwayMarker;
    GizItem* copy = Item(3);
    copy->owner = p;
    EXPECT_EQ(Character_GetAbilityMask(p) & kItemAbilityThrow, 0u) << "an away slot counts for nothing";
    EXPECT_EQ(GizItem::ReturnHome(copy), 0) << "the copy does not stay";
    EXPECT_FALSE(s->flags & kSlotAwayMarker);
    EXPECT_NE(s->state, kSlotAway) << "the default item is taken out again";
    EXPECT_EQ(Character_GetAbilityMask(p) & kItemAbilityThrow, kItemAbilityThrow);
}

TEST_F(ItemHookFixture, AnItemMeetsABreakableByBoxOverlapOrByReach)
{
    BlowUpData kind;
    kind.radius = 1.0f;
    BlowUp breakable;
    breakable.data = &kind;
    GizItem* item = Lying(2, 0.0f);
    item->radius = 0.1f;
    struct Case {
        float x;
        int32_t overlaps, near;
    } cases[] = {{1.49f, 1, 0}, {1.5f, 0, 0}, {0.51f, 1, 0}, {0.49f, 1, 1}, {0.0f, 1, 1}};
    for (const Case& k : cases) {
        item->current[0] = k.x;
        EXPECT_EQ(GizItem_OverlapsBreakable(&breakable, item), k.overlaps) << k.x;
        EXPECT_EQ(GizItem_NearBreakable(&breakable, item), k.near) << k.x;
    }
    breakable.data = nullptr;
    EXPECT_EQ(GizItem_OverlapsBreakable(&breakable, item), 0);
}

// Who an item may break is read from the breakable kind's stored type flags;
// a hit let through is taken in the current level, and a bash in play marks
// the breakable punched, sounds the type's bash and rumbles the pad.
TEST_F(ItemHookFixture, AnItemBreaksOnlyWhatItsHitKindAndAbilitiesMayBreak)
{
    // The type's bash sound is a sample of the real sound system (sample 0 stands for none).
    ry::test::SoundScope sound({"none", "bash"});
    ASSERT_TRUE(sound.ok());
    GameModeScope playing(12);
    gCurrentWorld = &level_;
    ItemType club = bombs_->records[2];
    club.sounds[kItemSfxBash] = static_cast<uint16_t>(sound.Index("bash"));
    GizItem* item = Lying(2, 0.0f);
    item->type = &club;
    CharacterInstance* c = Make(-1);
    // The basher holds a pad slot reading a pad: what its motor is asked.
    RyPadRecord padRecord{};
    GamePadsTest_PresentPad(padRecord);
    GamePadState padSlot;
    padSlot.engineRecord = &padRecord;
    c->typeBlock.control = &padSlot;
    PadRumbleRecorder rumble;
    constexpr uint64_t kShiny = kItemAbilityDestroyShiny, kFire = kItemAbilityDestroyFire;
    struct Case {
        uint32_t flags;
        int32_t mode;
        uint64_t abilities;
        int32_t took;
    } cases[] = {
        {0x1840, kItemHitBash, 0, 1},                              // the kind's defaults
        {0x0040, kItemHitBash, 0, 0},                              // shot-breakable only
        {0x0040, kItemHitThrown, 0, 1},
        {0x0800, kItemHitThrown, 0, 1},
        {0x1000, kItemHitThrown, 0, 0},                            // neither
        {0x0840 | kBreakableRefusesThrown, kItemHitThrown, 0, 0},
        {0x0840 | kBreakableRefusesThrown, kItemHitBash, 0, 1},    // refusing throws, not bashes
        {0x10840, kItemHitBash, 0, 0},                             // the kind's shiny bit
        {0x10840, kItemHitBash, kShiny, 1},
        {0x00940, kItemHitBash, 0, 0},                             // the other shiny bit
        {0x100840, kItemHitBash, kShiny, 0},                       // fire
        {0x100840, kItemHitBash, kFire, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.flags << " mode " << k.mode);
        BlowUpData kind;
        kind.typeFlags = k.flags;
        BlowUp b;
        b.data = &kind;
        b.flags |= kGizmoActive | kGizmoVisible;
        b.hitsLeft = 3;
        club.abilities = k.abilities;
        EXPECT_EQ(BlowUp_HitWithItem(&b, c, nullptr, item, k.mode), k.took);
        EXPECT_EQ(b.hitsLeft, k.took ? 2 : 3) << "the hit taken";
        EXPECT_EQ((b.state & kBlowUpPunched) != 0, k.took && (k.mode & kItemHitBash));
        b.data = nullptr;
    }
    // The bash's sound and rumble, only while playing.
    BlowUpData kind;
    BlowUp b;
    b.data = &kind;
    b.flags |= kGizmoActive | kGizmoVisible;
    b.hitsLeft = 3;
    rumble.calls.clear();
    int32_t before = sound.Voices("bash");
    ASSERT_EQ(BlowUp_HitWithItem(&b, c, nullptr, item, kItemHitBash), 1);
    EXPECT_EQ(sound.Voices("bash"), before + 1);
    // Half strength, then a tenth of a second.
    ASSERT_EQ(rumble.calls.size(), 2u);
    EXPECT_EQ(rumble.calls[0].pad, &padRecord);
    EXPECT_FLOAT_EQ(rumble.calls[0].strength, 0.5f);
    EXPECT_EQ(rumble.calls[0].level, 127);
    EXPECT_EQ(rumble.calls[1].pad, &padRecord);
    EXPECT_FLOAT_EQ(rumble.calls[1].seconds, 0.1f);
    KuboGameThing_Instance()->mode = 3;
    rumble.calls.clear();
    before = sound.Voices("bash");
    ASSERT_EQ(BlowUp_HitWithItem(&b, c, nullptr, item, kItemHitBash), 1);
    EXPECT_EQ(sound.Voices("bash"), before);
    EXPECT_TRUE(rumble.calls.empty());
    // A slot's item stands for the one given; no breakable, or one without its kind, takes nothing.
    EXPECT_EQ(BlowUp_HitWithItem(nullptr, c, nullptr, item, kItemHitBash), 0);
    b.data = nullptr;
    EXPECT_EQ(BlowUp_HitWithItem(&b, c, nullptr, item, kItemHitBash), 0);
    gCurrentWorld = nullptr;
    b.data = &kind;
    b.hitsLeft = 3;
    EXPECT_EQ(BlowUp_HitWithItem(&b, nullptr, nullptr, nullptr, kItemHitThrown), 1) << "taken, with no level to break it in";
    EXPECT_EQ(b.hitsLeft, 3);
    b.data = nullptr;
    c->typeBlock.control = nullptr;
}

} // namespace
