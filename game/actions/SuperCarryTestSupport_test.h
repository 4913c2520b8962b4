#pragma once

// A carrier and a carried object for the super-carry tests: the object is a
// real item gizmo whose special is a scene object with a box, the carrier's
// type runs at 4 and falls at -10 and holds the animations a test gives it,
// the flight parts are a real part pool's, and the world's answers are recorded.

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/GizItem.h"
#include "game/levels/GameWorld.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"
#include "game/actions/SuperCarryInternal.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A super-carry object: a free, resting item gizmo of a super-carry type whose
// special is a scene object with a box (a unit cube unless a test shapes it).
struct CarryCrate {
    RySpecial sceneSpecial{};
    RyGScene scene;
    RySceneDisplay display{};
    EdCreationContext context{1, 0, 0};
    std::unique_ptr<SceneObject> object;
    std::unique_ptr<KuboSpecial> special;
    ItemType type;
    GizItem item;
    float* boxMin = sceneSpecial.extentA;
    float* boxMax = sceneSpecial.extentB;

    CarryCrate()
    {
        for (int k = 0; k < 3; ++k)
            boxMin[k] = -0.5f, boxMax[k] = 0.5f;
        sceneSpecial.instance = -1;
        sceneSpecial.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        display.specialCount = 1;
        display.specials = &sceneSpecial;
        scene.displayRecord = &display;
        object = std::make_unique<SceneObject>(&context, RyHSpecial{&scene, &sceneSpecial}, uint8_t(0));
        special = std::make_unique<KuboSpecial>(object.get());
        type.abilities = kCarryTypeFlag;
        item.type = &type;
        item.special = special.get();
        item.flags |= kGizmoActive | kGizmoVisible;
        SetState(kCarryItemFree | kCarryItemAtRest);
    }
    ~CarryCrate()
    {
        // The scene object is the crate's own.
        special->object = nullptr;
        object->special = nullptr;
    }
    CarryCrate(const CarryCrate&) = delete;
    CarryCrate& operator=(const CarryCrate&) = delete;
    uint32_t State() const { return supercarry::State(&item); }
    void SetState(uint32_t state) { supercarry::ChangeState(&item, state, ~0u); }
};

// A level whose gizmo system holds the game's item manager, the one the carry searches; Add files a
// test's own item in the manager's list, and the items leave it before the system goes.
class LevelItems {
public:
    LevelItems()
    {
        arena_.assign(1 << 18, 0);
        const uintptr_t at = reinterpret_cast<uintptr_t>(arena_.data());
        uint8_t* cursor = arena_.data() + ((16 - (at & 15)) & 15);
        uint8_t* end = arena_.data() + arena_.size();
        gGizmoTypes = nullptr;
        static constexpr GizmoTypeTableRow kTypes[] = {{GizItem_Register, "GizItems"}, {nullptr, nullptr}};
        RegisterGizmoTypes(&cursor, &end, kTypes, 512);
        world.level = &record_;
        world.gizmoSys = CreateGizmoSys(&world, &cursor, &end);
    }
    ~LevelItems()
    {
        if (GizItemManager* m = GizItemManager_Get(&world))
            for (GizItem* item : added_)
                m->gizmos.Unlink(item);
        GizmoSys_Destroy(world.gizmoSys);
        gGizmoTypes = keptTypes_;
        gGizItemType = keptItemType_;
    }
    LevelItems(const LevelItems&) = delete;
    LevelItems& operator=(const LevelItems&) = delete;
    void Add(GizItem* item)
    {
        GizItemManager_Get(&world)->gizmos.Append(item);
        added_.push_back(item);
    }

    WorldInfo world;

private:
    GizmoTypeRegistry* keptTypes_ = gGizmoTypes;
    int32_t keptItemType_ = gGizItemType;
    LevelRecord record_;
    std::vector<uint8_t> arena_;
    std::vector<GizItem*> added_;
};

struct SuperCarryFixture : ::testing::Test {
    // The frame the action's animation plays at in an update, < 0 none playing.
    static inline float frame = -1.0f;
    static inline bool levitate = false;
    static inline std::vector<std::string> log;
    static inline int32_t plugged = 0;

    SuperCarryServices savedServices = gSuperCarryServices;
    partest::PartPoolScope pool;
    actiontest::TypeAnims typeAnims;
    CharacterParams carrierParams;
    CharListEntry carrierEntry;
    SuperCarryIds savedIds = gSuperCarryIds;
    SuperCarrySettings savedSettings = gSuperCarry;
    GameConfigValues savedConfig = gGameConfig;
    int16_t savedCarry = gFixedActions.superCarry;
    float savedFrame = Game_FrameTime;
    CharacterInstance* savedSlots[kMaxPlayers] = {};
    std::unique_ptr<CharacterInstance> carrier = std::make_unique<CharacterInstance>();
    // The carrier's own use links.
    UseLinkRecord& link = carrier->typeBlock.useLink;
    std::unique_ptr<GamePadState> pad = std::make_unique<GamePadState>();
    CarryCrate crate;
    LevelItems level; // the level's items: the crate once a test files it
    GizItem& item = crate.item;
    ItemType& type = crate.type;
    SceneObject* object = crate.object.get();
    float* boxMin = crate.boxMin;
    float* boxMax = crate.boxMax;

    uint32_t ItemState() const { return crate.State(); }
    // The object was sent home since the last ask: the item's respawn timer runs.
    bool WentHome()
    {
        const bool home = item.respawn > 0.0f;
        item.respawn = 0.0f;
        return home;
    }
    void SetItemState(uint32_t state) { crate.SetState(state); }

    void SetUp() override
    {
        frame = -1.0f;
        levitate = false;
        log.clear();
        plugged = 0;
        link = UseLinkRecord{};
        for (int i = 0; i < kMaxPlayers; ++i) {
            savedSlots[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        gFixedActions.superCarry = 84;
        gSuperCarryIds = SuperCarryIds{};
        SuperCarryIds& id = gSuperCarryIds;
        id.pickup = 1, id.putDown = 2, id.idle = 3, id.walk = 4, id.throwAnim = 5, id.bash = 6, id.jump = 7;
        id.land = 8, id.fall = 9;
        gSuperCarry = SuperCarrySettings{};
        GameRules_ResetDefaults();
        Game_FrameTime = 1.0f / 60.0f;

        SuperCarryServices& s = gSuperCarryServices;
        s = SuperCarryServices{};
        s.levitateCarry = [](const CharacterInstance*) { return levitate; };

        CharacterInstance& c = *carrier;
        typeAnims.Give(&c);
        // The carrier's type runs at 4 and falls at -10.
        carrierParams.runSpeed = 4.0f;
        carrierParams.airGravity = -10.0f;
        carrierEntry.params = &carrierParams;
        c.entry = &carrierEntry;
        c.stateFlags = kCharPlayerControlled | kCharStateMask;
        c.typeBlock.control = pad.get();
        c.scaledRadius = 1.0f;
        c.onGround = 1;
        c.centre[1] = 1.0f;
        c.topPoint[1] = 2.0f;
        c.groundHeight = 0.0f;
        c.groundObjectId = -1;
        item.current[2] = 2.2f;
        item.radius = 1.0f;
        item.centreHeight = 1.0f;
    }
    void TearDown() override
    {
        // A flight still going gives its slot back before the pool goes.
        for (const EffectPart* made : pool.Made())
            if (SuperCarry_Flight(made))
                Part_Kill(const_cast<EffectPart*>(made), PART_KILL_SILENT);
        gSuperCarryServices = savedServices;
        gSuperCarryIds = savedIds;
        gSuperCarry = savedSettings;
        gGameConfig = savedConfig;
        gFixedActions.superCarry = savedCarry;
        Game_FrameTime = savedFrame;
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots[i];
    }

    CharActionBlock& Action() { return carrier->typeBlock.action; }
    // The flight parts in the pool now.
    size_t Parts() const { return pool.Count(); }
    // The newest flight part (a test asks after checking one was made).
    const EffectPart& Part() const { return *pool.Made().back(); }
    // A loaded animation of the type: 1.25 s at 20 frames a second with a
    // quarter-second blend-out (1.0 s to play), its Hit at frame 10 (0.45 s)
    // and its End at frame 20 (0.95 s).
    void HaveAnim(int32_t anim)
    {
        typeAnims.Add(anim, 1.25f, 20, 0.25f);
        GameAnimData& data = typeAnims.Data(anim);
        data.keyFrames[0] = 10;
        data.keyFrames[1] = 20;
    }
    // The action's animation plays at the frame, as the animation system plays it.
    void PlayAnim()
    {
        CharAnim_SetNow(&carrier->animation, frame >= 0.0f ? Action().animation : -1);
        carrier->animation.frame = frame;
    }
    void Update()
    {
        PlayAnim();
        SuperCarry_Update(&level.world, carrier.get());
    }
    // The carrier in SuperCarry holding the object (phase 2, in the hands).
    void Holding()
    {
        typeAnims.Remove(gSuperCarryIds.pickup);
        Character_BeginSuperCarry(carrier.get(), &item, nullptr, 0);
        ASSERT_EQ(Action().subState, kCarryStand);
        frame = 0.0f;
    }
    void Press(uint32_t mask, float stick = 0.0f)
    {
        pad->requested = mask;
        pad->stickMagnitude = stick;
    }
};
