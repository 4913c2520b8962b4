#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoSecurityDoorStep.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/characters/AbilityRules.h"
#include "game/characters/ActionBlock.h"
#include "game/hud/Hints.h"
#include "game/front-end/AbilityPrompts.h"
#include "game/characters/SocialActions.h"
#include "game/actions/SuperCarry.h"
#include "game/app/GameRules.h"
#include "game/controls/GamePads.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharTable.h"
#include "game/hud/WorldText.h"
#include "game/levels/SpecialNames.h"
#include "game/app/GameServices.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kTypes[] = {{RegisterTestA, nullptr}, {SecurityDoor_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeSecurityDoor = 1;

// Action ids of the test's name table; "idle2" has no entry in the definition.
enum : int32_t {
    kAccessYes = 1, kAccessOpen, kAccessOpenIdle, kAccessClose, kAccessNo, kIdle, kIn, kOut, kSecurity3, kSecurity,
    kIdle2, kActionCount
};
const char* const kActionNames[] = {"none", "access_yes", "access_open", "access_openidle", "access_close",
                                    "access_no", "idle", "in", "out", "security3", "security", "idle2", nullptr};
constexpr int16_t kExitFrame = 10; // a third of a second at 30 frames per second

constexpr int32_t kGuardId = 2, kPlayerId = 1;

// A level with the security door type, a guard character (id 2, guarding type 1) and a player
// character type (id 1) loaded in the character table, both of one definition with every animation.
class SecurityDoorGuardTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        savedSocial_ = gSocialActions;
        savedTable_ = securityDoorTypes;
        savedIds_ = gSecurityDoorIds;
        savedRedbrick_ = redbrickTypeIndex;
        GizmoFixture::SetUp();
        std::memset(types_, 0, sizeof types_);
        for (int32_t i = 0; i < 4; ++i) {
            SecurityDoorType& t = types_[i];
            std::snprintf(t.name, sizeof t.name, "Type%d", i);
            t.frame = t.leftDoor = t.rightDoor = t.mobj = t.floorMarker = -1;
            t.leftHatch = 5;
            t.rightHatch = -1;
            t.hatchLength = 10.0f;
            t.hatchRate = 1.0f;
            t.doorLength = 20.0f;
            t.doorRate = 1.0f;
            t.standDistance = 1.0f;
            t.openSound = t.closeSound = -1;
            t.entryAnimation = kSecurity;
            t.failureAnimation = -1;
        }
        securityDoorTypes = {types_, 4};
        redbrickTypeIndex = -1;
        gSecurityDoorIds = {};
        gSecurityDoorIds.actionSecurity = 88;
        gSecurityDoorIds.animSecurity = kSecurity;
        gSecurityDoorIds.animIdle = kIdle;

        CharAnim_SetActionNameTables(kActionNames, kActionCount, nullptr);
        for (int32_t a = kAccessYes; a <= kSecurity; ++a) {
            CharAnimEntry* e = anims.Add({.action = a, .entryFrame = 0, .exitFrame = kExitFrame, .fps = 30,
                                          .blendIn = 0.1f, .blendOut = 0.1f, .cycle = 0});
            e->loaded = 1;
        }
        loader = ResLoader_Create(0, 0, 8);
        ASSERT_NE(loader, nullptr);
        guardParams.securityType = 1u << 1;
        list[kGuardId].params = &guardParams;
        list[kPlayerId].params = &playerParams;
        list[kPlayerId].radius = 0.3f;
        ASSERT_NE(CharTable_Create(4, 878, list, nullptr), nullptr);
        for (auto [record, id] : {std::pair{&guardRecord, kGuardId}, std::pair{&playerRecord, kPlayerId}}) {
            record->id = static_cast<int16_t>(id);
            record->definition = &anims.definition;
            record->context = loader->current;
            CharTable_AddRecord(nullptr, record);
        }
    }
    void TearDown() override
    {
        GizmoFixture::TearDown(); // the doors go first: their guards' instances are the definition's
        CharTable_Destroy();
        ResLoader_Destroy();
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        securityDoorTypes = savedTable_;
        gSecurityDoorIds = savedIds_;
        redbrickTypeIndex = savedRedbrick_;
        gSocialActions = savedSocial_;
    }
    // A character of the player type: its record's definition has every animation.
    std::unique_ptr<CharacterInstance> PlayerCharacter()
    {
        auto c = std::make_unique<CharacterInstance>();
        c->entry = &list[kPlayerId];
        c->record = &playerRecord;
        c->typeId = kPlayerId;
        c->typeBlock.action.id = -1;
        return c;
    }
    // The game's shrug, as its start-up installs it.
    void InstallShrug()
    {
        gSocialActions.shrug = kShrugAction;
        gSocialActions.animShrug = kAccessNo;
    }
    static constexpr int16_t kShrugAction = 7;
    GizmoManager* Doors() { return GizmoSys_GetManager(sys, kTypeSecurityDoor); }
    GizmoSecurityDoor* Make(int8_t type, float x = 0.0f)
    {
        auto* d = static_cast<GizmoSecurityDoor*>(GizmoManager::CreateGizmo(Doors(), &world, nullptr, 0, 0));
        d->typeIndex = type;
        d->position[0] = x;
        d->Reset(&world);
        return d;
    }
    // One frame of the gizmos around the character's part (here: the door marked when `here`).
    void Frame(GizmoSecurityDoor* d, bool here, float dt = 1.0f / 60.0f)
    {
        GizmoSys_Update(sys, &world, dt);
        if (here)
            d->doorFlags |= kSecDoorCharacterHere;
        GizmoSys_PostUpdate(sys, &world, dt);
    }

    charsys::test::CharWorld anims;
    ResourceLoader* loader = nullptr;
    CharListEntry list[4];
    CharacterParams guardParams, playerParams;
    CharRecord guardRecord, playerRecord;
    SecurityDoorType types_[4];

private:
    SocialActionIds savedSocial_;
    SecurityDoorTypeTable savedTable_;
    SecurityDoorIds savedIds_;
    int32_t savedRedbrick_ = -1;
};

TEST_F(SecurityDoorGuardTest, TheGuardIsTheLoadedCharacterGuardingTheTypeWithItsAnimationsAsFlags)
{
    GizmoSecurityDoor* d = Make(1);
    EXPECT_EQ(d->guardCharacterId, kGuardId);
    EXPECT_EQ(d->doorFlags & kSecDoorGuardAnimFlags, kSecDoorGuardIdle | kSecDoorGuardOpenAnims |
                                                         kSecDoorGuardAccessNo | kSecDoorGuardIn | kSecDoorGuardOut)
        << "no idle2 entry: no 0x800";
    ASSERT_NE(d->guard.instance, nullptr);
    EXPECT_EQ(d->guard.instance->charDef, &anims.definition);
    EXPECT_EQ(d->guard.current, kAccessYes) << "the resting animation";
    EXPECT_FLOAT_EQ(d->guard.frame, kExitFrame) << "at its exit frame";

    GizmoSecurityDoor* unguarded = Make(0);
    EXPECT_EQ(unguarded->guardCharacterId, -1) << "nobody guards type 0";
    EXPECT_EQ(unguarded->doorFlags & kSecDoorGuardAnimFlags, 0u);
    EXPECT_EQ(unguarded->guard.instance, nullptr);

    // An always-drawn guard rests in "in", or in "idle" when it lacks "in".
    types_[1].flags = kSecurityAlwaysDrawCharacter;
    d->Reset(&world);
    EXPECT_EQ(d->guard.current, kIn);
    anims.entries[kIn - 1]->loaded = 0;
    d->Reset(&world);
    EXPECT_FALSE(d->doorFlags & kSecDoorGuardIn);
    EXPECT_EQ(d->guard.current, kIdle);
    anims.entries[kIn - 1]->loaded = 1;

    // A reset searches again; the earlier instance is released, and deletion releases the last.
    d->Reset(&world);
    ASSERT_NE(d->guard.instance, nullptr);
    Doors()->OnGizmoDeleted(d);
    EXPECT_EQ(d->guard.instance, nullptr);
}

TEST_F(SecurityDoorGuardTest, TheGuardsAnimationsPaceTheDoorFromTheHatchToFinished)
{
    GizmoSecurityDoor* d = Make(1);
    ASSERT_TRUE(d->doorFlags & kSecDoorGuardOpenAnims);
    auto player = PlayerCharacter();
    SecurityDoorCharacter c;
    c.character = player.get();
    c.hasPlayerSlot = c.playerControlled = c.actionAllowsUse = true;
    c.statusBit0 = true;

    Frame(d, true);
    ASSERT_EQ(d->state, kSecHatchOpening);
    // The guard starts its opening animation: the open hatch waits for it to end.
    CharAnim_SetNow(&d->guard, kAccessOpen);
    int waited = 0;
    while (d->state == kSecHatchOpening && waited < 200) {
        Frame(d, true);
        if (d->partTime >= types_[1].hatchLength && d->state == kSecHatchOpening)
            ++waited;
    }
    ASSERT_EQ(d->state, kSecHatchOpen);
    EXPECT_GT(waited, 0) << "the hatch stood open until the guard's animation finished";
    EXPECT_EQ(d->guard.next, kAccessOpenIdle);

    // The character asks at the open hatch: the guard lets it in with "access_yes".
    SecurityDoor_TryEnter(&c, d);
    ASSERT_EQ(d->state, kSecEntryGranted);
    EXPECT_EQ(d->user, &c);
    EXPECT_EQ(d->guard.next, kAccessYes);
    EXPECT_EQ(c.actionAnim, kSecurity);

    std::vector<uint16_t> states{d->state};
    for (int i = 0; i < 600 && d->state != kSecFinished; ++i) {
        Frame(d, false);
        if (states.back() != d->state)
            states.push_back(d->state);
        if (d->state == kSecGuardLeaving) {
            EXPECT_EQ(d->guard.next, kAccessClose) << "the guard closes the hatch";
        }
    }
    EXPECT_EQ(states, (std::vector<uint16_t>{kSecEntryGranted, kSecGuardLeaving, kSecHatchClosing, kSecDoorsOpening,
                                             kSecFinished}));
    EXPECT_EQ(d->GetOutput(0, 0), 1u);
    EXPECT_EQ(d->GetOutput(2, 0), 1u);
    Frame(d, false);
    EXPECT_EQ(d->user, nullptr) << "the finished door lets its user go";
    EXPECT_EQ(c.action, -1);
    EXPECT_EQ(player->typeBlock.action.id, -1) << "and the character's own action ends";
}

TEST_F(SecurityDoorGuardTest, AGuardWithAccessNoRefusesAtTheOpenHatchWithoutAFailureAnimation)
{
    types_[1].flags = kSecurityCheckAccess;
    GizmoSecurityDoor* d = Make(1);
    InstallShrug();
    auto player = PlayerCharacter();
    SecurityDoorCharacter c; // no access to type 1
    c.character = player.get();
    c.action = -1;

    d->state = kSecClosed;
    d->partTime = 1.0f; // the hatch is shut: the approach starts, the decision waits
    SecurityDoor_TryEnter(&c, d);
    EXPECT_EQ(d->state, kSecClosed);
    EXPECT_EQ(d->user, &c) << "the approach";
    EXPECT_EQ(player->typeBlock.action.id, kShrugAction) << "no access, the hatch shut and no failure animation";
    player->typeBlock.action.id = -1;

    d->state = kSecHatchOpen;
    d->partTime = types_[1].hatchLength;
    SecurityDoor_TryEnter(&c, d);
    EXPECT_EQ(d->state, kSecEntryFailed);
    EXPECT_EQ(d->guard.next, kAccessNo);
    EXPECT_EQ(d->GetOutput(1, 0), 1u);
    EXPECT_NE(player->typeBlock.action.id, kShrugAction) << "the guard refuses: no shrug of its own";

    // Its animation over, the guard goes back to looking out.
    for (int i = 0; i < 60 && d->state == kSecEntryFailed; ++i)
        Frame(d, true);
    EXPECT_EQ(d->state, kSecHatchOpen);
    EXPECT_EQ(d->guard.next, kAccessOpenIdle);
    EXPECT_EQ(d->GetOutput(1, 0), 0u);
}

TEST_F(SecurityDoorGuardTest, ACloneHasAGuardInstanceOfItsOwn)
{
    GizmoSecurityDoor* d = Make(1);
    ASSERT_NE(d->guard.instance, nullptr);
    const float at[3] = {4.0f, 0.0f, 1.0f};
    auto* clone = static_cast<GizmoSecurityDoor*>(Doors()->CloneGizmo(&world, d, at, 0, 0x4000, 0, 0));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->guard.instance, nullptr);
    EXPECT_NE(clone->guard.instance, d->guard.instance) << "a shared instance would be released twice";
    EXPECT_EQ(clone->guard.current, d->guard.current);
    EXPECT_EQ(clone->guardCharacterId, kGuardId);
    EXPECT_FLOAT_EQ(clone->frameMatrix[12], 4.0f);
    // Both are deleted with the level (the sanitizer sees a double release).
}

// The parts' matrices for one placement: the level's things 0 to 4 are specials
// of a scene linked to one locator whose animation is a shift along x by the frame.
TEST_F(SecurityDoorGuardTest, ThePartsArePlacedAboutTheFrameAndTheHatchesMoveWithTheirDoors)
{
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    uint8_t* namesCursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &namesCursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    ASSERT_GT(SpecialNames_Count(), 4);
    RyGScene scene;
    RyAnimLocator locator{};
    locator.playerIndex = 0;
    int animation = 0; // the locator's animation view: the sampler below gives its poses
    RySceneAnimView* views[1] = {reinterpret_cast<RySceneAnimView*>(&animation)};
    scene.curveSetViews = views;
    scene.curveSetCount = 1;
    RySpecial things[5] = {};
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    for (int i = 0; i < 5; ++i) {
        things[i].linkPtr = &locator;
        handles[static_cast<size_t>(i)] = {{&scene, &things[i]}, 1, -1};
    }
    world.specialHandles = handles.data();
    struct Restore {
        WorldInfo& world;
        RySceneUpdateSamplers samplers = rySceneUpdateSamplers;
        ~Restore()
        {
            rySceneUpdateSamplers = samplers;
            world.specialHandles = nullptr;
            SpecialNames_Reset();
        }
    } restore{world};
    rySceneUpdateSamplers.jointMatrixAt = [](RySceneAnimView*, int32_t, float frame, float* m, float* opacity) {
        std::memcpy(m, RyMtxIdentity, 16 * sizeof(float));
        m[12] = frame * 0.01f;
        *opacity = 1.0f;
    };
    SecurityDoorType& t = types_[2];
    t.frame = 0;
    t.leftHatch = 1;
    t.rightHatch = 2;
    const float hatch[3] = {0.4f, 1.2f, 0.1f};
    const float door[3] = {0.5f, 0.0f, 0.2f};
    std::memcpy(t.hatchOffset, hatch, sizeof hatch);
    std::memcpy(t.doorOffset, door, sizeof door);
    GizmoSecurityDoor* d = Make(2, 2.0f);
    d->position[2] = 3.0f;
    d->angleY = 0x4000;

    struct Case {
        int16_t leftDoor, rightDoor;
        float hatchFrame, doorFrame;
    };
    for (const Case& k : {Case{-1, -1, 5.0f, 1.0f}, Case{3, 4, 1.0f, 7.0f}, Case{3, 4, 6.0f, 2.0f}}) {
        SCOPED_TRACE(testing::Message() << "doors " << k.leftDoor << " frames " << k.hatchFrame << "/" << k.doorFrame);
        t.leftDoor = k.leftDoor;
        t.rightDoor = k.rightDoor;
        SecurityDoor_PlaceParts(d, &world, k.hatchFrame, k.doorFrame);
        auto world3 = [&](const float* local) {
            float out[3];
            RyVecRotateY(out, local, d->angleY);
            return std::vector<float>{out[0] + 2.0f, out[1], out[2] + 3.0f};
        };
        auto translation = [](const float* m) { return std::vector<float>{m[12], m[13], m[14]}; };
        auto near = [](const std::vector<float>& a, const std::vector<float>& b) {
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(a[i], b[i], 1e-4f) << "axis " << i;
        };
        const float origin[3] = {};
        near(translation(d->frameMatrix), world3(origin));
        const bool doors = k.leftDoor >= 0;
        const float dx = k.doorFrame * 0.01f, hx = k.hatchFrame * 0.01f;
        if (doors) {
            const float left[3] = {dx + door[0], door[1], door[2]};
            const float right[3] = {dx - door[0], door[1], door[2]};
            near(translation(d->partMatrices[kSecPartLeftDoor]), world3(left));
            near(translation(d->partMatrices[kSecPartRightDoor]), world3(right));
        }
        // A hatch alone sits at its offset; in a door it moves with the door (the door's own shift added).
        const float leftHatch[3] = {hx + hatch[0] + (doors ? dx : 0.0f), hatch[1], hatch[2]};
        const float rightHatch[3] = {hx - hatch[0] + (doors ? dx : 0.0f), hatch[1], hatch[2]};
        near(translation(d->partMatrices[kSecPartLeftHatch]), world3(leftHatch));
        near(translation(d->partMatrices[kSecPartRightHatch]), world3(rightHatch));
        // Every part keeps the frame's heading.
        EXPECT_NEAR(d->partMatrices[kSecPartRightHatch][8], d->frameMatrix[8], 1e-5f);
        EXPECT_NEAR(d->partMatrices[kSecPartRightHatch][10], d->frameMatrix[10], 1e-5f);
    }
    float p[3];
    uint16_t a = 0;
    SecurityDoor_GetFramePlacement(d, p, &a);
    EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{2.0f, 0.0f, 3.0f})) << "no linked special: the door's";
    EXPECT_EQ(a, 0x4000);
}

// Without a sound system no sample is known; without a reward value no studs are thrown.
TEST_F(SecurityDoorGuardTest, WithoutTheirNeighboursTheGamesRoutinesAnswerNothing)
{
    EXPECT_EQ(SecurityDoor_SampleIndex("knock_panel_single"), -1);
    EXPECT_FALSE(SecurityDoor_SpawnRewardStuds(RyMtxIdentity, RyMtxIdentity, 2.0f));
}

// The parts the level loaded are drawn at their placed matrices through the
// game's special draw; a part the level did not load is not drawn.
TEST_F(SecurityDoorGuardTest, TheLoadedHatchesAndDoorsAreDrawnAtTheirMatrices)
{
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    uint8_t* cursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &cursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    ASSERT_GT(SpecialNames_Count(), 5);
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    enum { kLeftDoor, kRightDoor, kHatch };
    game::test::SpecialDraws<3> parts; // the parts' engine draws, read back
    handles[3] = {parts.Handle(kLeftDoor), 1, -1};
    handles[4] = {parts.Handle(kRightDoor), 0, -1}; // named but not loaded
    handles[5] = {parts.Handle(kHatch), 1, -1};
    world.specialHandles = handles.data();

    SecurityDoorType& t = types_[2];
    t.leftDoor = 3;
    t.rightDoor = 4;
    GizmoSecurityDoor* d = Make(2, 2.0f);
    SecurityDoor_PlaceParts(d, &world, 1.0f, 1.0f);
    d->partMatrices[kSecPartLeftHatch][12] = 7.0f;
    d->partMatrices[kSecPartLeftDoor][12] = 9.0f;
    Doors()->Draw(&world, 0.0f);
    world.specialHandles = nullptr;
    SpecialNames_Reset();

    const std::vector<game::test::SpecialDraw> drawn = parts.Draws();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].special, kHatch);
    EXPECT_EQ(drawn[0].At()[0], 7.0f);
    EXPECT_EQ(drawn[1].special, kLeftDoor);
    EXPECT_EQ(drawn[1].At()[0], 9.0f);
}

// The level's specials: a linked special places the frame; the type's frame thing, found by its
// name in the special-name table, becomes the door's frame special when its section is read.
TEST_F(SecurityDoorGuardTest, TheFrameFollowsALinkedSpecialAndTheFrameSpecialIsMadeFromTheLevels)
{
    const SpecialHooks savedHooks = gSpecialHooks;
    const int32_t savedSceneClass = gSpecialSceneClass;
    gSpecialSceneClass = 3;
    SpecialSystem specials;
    SpecialSystem_Init(&specials);
    auto scene = [&](const char* name) {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        object->SetVisible(1);
        return SpecialSystem_CreateSpecial(&specials, object, 3);
    };
    KuboSpecial* rail = scene("rail");
    scene("boo_door_frame"); // a level's specials carry the level prefix
    std::vector<uint8_t> names(64 * 1024);
    uint8_t* namesCursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &namesCursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    ASSERT_EQ(SpecialNames_Add("door_frame", 0), 1);
    const int32_t frameThing = SpecialNames_Find("door_frame");
    ASSERT_GE(frameThing, 0);
    world.specialSystem = &specials;

    // The linked special's heading: the forward row's x and z.
    GizmoSecurityDoor* d = Make(0, 9.0f);
    d->linkedSpecial = rail;
    struct Case {
        float fx, fz;
        uint16_t angle;
    };
    for (const Case& k : {Case{0, 1, 0}, Case{0, -1, 0x8000}, Case{1, 0, 0x4000}, Case{-1, 0, 0xC000},
                          Case{0.70710678f, 0.70710678f, 0x2000}}) {
        SCOPED_TRACE(testing::Message() << k.fx << ", " << k.fz);
        const float m[16] = {k.fz, 0, -k.fx, 0, 0, 1, 0, 0, k.fx, 0, k.fz, 0, 5, 1, 2, 1};
        rail->SetMatrix(m);
        float p[3];
        uint16_t a = 1;
        SecurityDoor_GetFramePlacement(d, p, &a);
        EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{5, 1, 2}));
        EXPECT_EQ(a, k.angle);
    }

    // A door of a framed type read from the level's gizmo file gets its frame special.
    types_[1].frame = static_cast<int16_t>(frameThing);
    ry::test::FileLayerRoot root;
    root.Write("levels\\framed.giz", "");
    auto* made = static_cast<GizmoSecurityDoor*>(GizmoManager::CreateGizmo(Doors(), &world, nullptr, 0, 0));
    made->typeIndex = 1;
    made->position[2] = 4.0f;
    std::strcpy(made->linkedName, "rail");
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\framed.giz", nullptr));
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\framed"));
    Doors()->LoadProgress(&world, nullptr); // the level start resets its doors
    GizmoSecurityDoor* framed = nullptr;
    for (GizmoBase* g = Doors()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* door = dynamic_cast<GizmoSecurityDoor*>(g); door && door->typeIndex == 1)
            framed = door;
    ASSERT_NE(framed, nullptr);
    ASSERT_NE(framed->frameSpecial, nullptr);
    EXPECT_NE(framed->engineObjects[0], -1);
    EXPECT_EQ(framed->linkedSpecial, rail) << "found by name, skipping instances";
    EXPECT_NE(framed->frameSpecial, rail);

    // The frame and its special stand where the linked rail is.
    EXPECT_FLOAT_EQ(framed->frameMatrix[12], 5.0f);
    EXPECT_FLOAT_EQ(framed->frameMatrix[14], 2.0f);
    float placed[16];
    std::memcpy(placed, framed->frameSpecial->GetMatrix(), sizeof placed);
    EXPECT_FLOAT_EQ(placed[14], 2.0f) << "the frame special follows the frame";

    // With a frame special a plain type lets its user in at once.
    framed->linkedSpecial = nullptr;
    framed->state = kSecEntryGranted;
    SecurityDoorCharacter c;
    framed->user = &c;
    Frame(framed, true);
    EXPECT_TRUE(framed->doorFlags & kSecDoorGranted);
    framed->user = nullptr;

    // Deleting the door gives its instance back; the level's specials go before its gizmos.
    GizmoManager::DeleteGizmo(Doors(), framed, 0);
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    world.specialSystem = nullptr;
    SpecialSystem_DeleteAll(&specials);
    SpecialNames_Reset();
    gSpecialHooks = savedHooks;
    gSpecialSceneClass = savedSceneClass;
}

// The draw pass over a pool with one player: the floor marker at the stand point, and the prompt
// glyph fading in with the player's nearness while no guard, user or frame special is there.
TEST_F(SecurityDoorGuardTest, TheFloorMarkerAndThePromptFollowTheNearestPlayer)
{
    // The level's marker thing 12 (and 11 of the guarded door), drawn by the engine and read back.
    enum { kMarkerThing, kGuardedMarker };
    game::test::SpecialDraws<2> things;
    struct Marker {
        int32_t special;
        std::vector<float> point;
    };
    const auto markers = [&] {
        std::vector<Marker> out;
        for (const game::test::SpecialDraw& m : things.Draws())
            out.push_back({m.special, {m.At()[0], m.At()[1], m.At()[2]}});
        return out;
    };
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    uint8_t* namesCursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &namesCursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    ASSERT_GT(SpecialNames_Count(), 12);
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    handles[12] = {things.Handle(kMarkerThing), 1, -1};
    handles[11] = {things.Handle(kGuardedMarker), 1, -1};
    world.specialHandles = handles.data();
    struct Restore {
        WorldInfo& world;
        ~Restore()
        {
            world.specialHandles = nullptr;
            SpecialNames_Reset();
        }
    } restore{world};
    WorldTextEntry* const savedPool = gWorldTextPool;
    CharacterInstance* const savedInstances = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    ASSERT_TRUE(WorldText_AllocPool(&cursor, &end));
    WorldText_Clear();
    auto player = std::make_unique<CharacterInstance>();
    player->stateFlags = 3 | kCharPlayerControlled;
    gCharacterInstances = player.get();
    gCharacterCount = 1;
    SecurityDoor_SetPromptMaterial(7);

    GizmoSecurityDoor* d = Make(0);
    types_[0].floorMarker = 12;
    for (int i = 0; i < 30; ++i)
        Frame(d, false);
    ASSERT_FLOAT_EQ(d->guardAlpha, 1.0f) << "a closed, active door eases its marker in";
    auto prompts = [] {
        std::vector<WorldTextEntry*> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse)
                out.push_back(&gWorldTextPool[i]);
        return out;
    };
    struct Case {
        float away;
        int expected; // prompt alpha at clock 0 (sin 0 = 0): closeness x 96 x 0.9
    };
    for (const Case& k : {Case{1.0f, 64}, Case{0.0f, 86}, Case{2.0f, -1}}) {
        SCOPED_TRACE(k.away);
        WorldText_Clear();
        things.Clear();
        static_cast<GizmoSecurityDoorManager*>(Doors())->clock = 0.0f;
        std::memcpy(player->position, d->standPoint, sizeof player->position);
        player->position[2] += k.away;
        Doors()->Draw(&world, 0.0f);
        ASSERT_EQ(markers().size(), 1u);
        EXPECT_EQ(markers()[0].special, kMarkerThing);
        EXPECT_EQ(markers()[0].point, std::vector<float>(d->standPoint, d->standPoint + 3));
        const auto shown = prompts();
        if (k.expected < 0) {
            EXPECT_TRUE(shown.empty()) << "no prompt at 2 units";
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->alpha, k.expected);
        EXPECT_NEAR(shown[0]->position[1], d->standPoint[1] + 0.35f, 1e-4f);
        EXPECT_EQ(shown[0]->flags, 0x87u);
        EXPECT_EQ(shown[0]->user1, 7u) << "the prompt's material";
    }
    // A guarded door shows no prompt; a letter door without a letter carrier shows nothing.
    player->position[2] = d->standPoint[2];
    GizmoSecurityDoor* guarded = Make(1, 10.0f);
    guarded->guardAlpha = 1.0f;
    types_[1].floorMarker = 11;
    types_[0].flags |= kSecurityRedbrick;
    WorldText_Clear();
    things.Clear();
    Doors()->Draw(&world, 0.0f);
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_EQ(markers()[0].special, kGuardedMarker) << "only the guarded door's marker";
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(Doors()->DrawPreview(d, d->position, 0, 0, 0, 1.0f, -1, 0, 0), 0u) << "no frame special";

    gWorldTextPool = savedPool;
    gCharacterInstances = savedInstances;
    gCharacterCount = savedCount;
    SecurityDoor_SetPromptMaterial(0);
}

// A player carrying the letter in the super-carry: its door view says so, only the letter door
// prompts it, the door's marker is drawn for it, and the entry takes the letter out of the level.
TEST_F(SecurityDoorGuardTest, ALetterCarrierIsPromptedAtTheLetterDoorAndDeliversTheLetter)
{
    ActionType* const savedActions = gActionTypes;
    const int32_t savedActionCount = gActionTypeCount;
    const FixedActionIds savedFixed = gFixedActions;
    const SuperCarryServices savedCarry = gSuperCarryServices;
    CharacterInstance* const savedSlot = PlayerSlots[0];
    WorldInfo* const savedWorld = gCurrentWorld;
    void* const savedCarried = redbrickCarriedObject;
    ActionTypes_Install();
    ASSERT_GE(gFixedActions.superCarry, 0);
    gCurrentWorld = &world;
    ItemType letterType;
    std::snprintf(letterType.name, sizeof letterType.name, "%s", kSecurityLetterItem);
    ItemTypeTable letterTable{&letterType, 1};
    ItemTypes_AddContainer(&world, &letterTable);

    types_[2].flags |= kSecurityRedbrick;
    redbrickTypeIndex = 2;
    GizmoSecurityDoor* plain = Make(0, 0.0f);
    GizmoSecurityDoor* letterDoor = Make(2, 3.0f);
    GizItem letter;
    letter.type = &letterType;
    letter.flags |= kGizmoActive | kGizmoVisible;
    letter.status = kGizItemInPlug | kGizItemBeingPickedUp | kGizItemLoaded;
    auto c = std::make_unique<CharacterInstance>();
    c->entry = &list[kPlayerId];
    c->record = &playerRecord;
    c->typeId = kPlayerId;
    c->playerIndex = 0;
    c->stateFlags |= kCharPlayerControlled;
    Character_SetAction(&c->typeBlock.action, static_cast<int16_t>(gFixedActions.superCarry));
    c->typeBlock.action.object = &letter;
    c->typeBlock.action.subState = kCarryWalk;
    std::memcpy(c->position, letterDoor->standPoint, sizeof c->position);

    EXPECT_TRUE(SecurityDoor_CarriesLetter(c.get()));
    SecurityDoor_CharacterStep(&world, c.get(), false, 1.0f / 30.0f);
    SecurityDoorCharacter* view = SecurityDoor_CharacterView(c.get());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->carriesLetter);
    EXPECT_TRUE(view->moveFlags & kMoveUsePrompt) << "prompted at the letter door";
    EXPECT_EQ(view->promptTypeIndex, 2);
    EXPECT_EQ(redbrickCarriedObject, &letter);
    // Standing at the plain door instead, the carrier is not prompted there.
    std::memcpy(c->position, plain->standPoint, sizeof c->position);
    SecurityDoor_CharacterStep(&world, c.get(), false, 1.0f / 30.0f);
    EXPECT_FALSE(view->moveFlags & kMoveUsePrompt);

    PlayerSlots[0] = c.get();
    EXPECT_TRUE(SecurityDoor_PlayerCarriesLetter());
    c->typeBlock.action.subState = kCarryThrow;
    EXPECT_FALSE(SecurityDoor_PlayerCarriesLetter()) << "a thrown letter is not carried";
    EXPECT_FALSE(SecurityDoor_CarriesLetter(c.get()));
    c->typeBlock.action.subState = kCarryWalk;

    // At the open hatch the letter door lets the carrier in and the letter leaves the level.
    letterDoor->state = kSecHatchOpen;
    letterDoor->partTime = types_[2].hatchLength;
    std::memcpy(c->position, letterDoor->standPoint, sizeof c->position);
    SecurityDoor_CharacterStep(&world, c.get(), true, 1.0f / 30.0f);
    EXPECT_EQ(letterDoor->state, kSecEntryGranted);
    EXPECT_FALSE(letter.flags & kGizmoVisible);
    EXPECT_FALSE(letter.flags & kGizmoActive);
    EXPECT_EQ(letter.status, kGizItemLoaded) << "no longer in a plug or being picked up";

    SecurityDoor_ForgetCharacterView(c.get());
    ItemTypes_RemoveLevel(&world);
    PlayerSlots[0] = savedSlot;
    gCurrentWorld = savedWorld;
    redbrickCarriedObject = savedCarried;
    gSuperCarryServices = savedCarry;
    gActionTypes = savedActions;
    gActionTypeCount = savedActionCount;
    gFixedActions = savedFixed;
}

// The carrier's put-down press: at a usable letter door the letter stays in the hands for the door;
// away from it, or at a door that has already let the carrier in, the letter is put down.
TEST_F(SecurityDoorGuardTest, ALetterCarrierAtTheLetterDoorKeepsTheLetterOnAPutDownPress)
{
    ActionType* const savedActions = gActionTypes;
    const int32_t savedActionCount = gActionTypeCount;
    const FixedActionIds savedFixed = gFixedActions;
    const SuperCarryIds savedCarryIds = gSuperCarryIds;
    const GameConfigValues savedConfig = gGameConfig;
    WorldInfo* const savedWorld = gCurrentWorld;
    ActionTypes_Install();
    ASSERT_GE(gFixedActions.superCarry, 0);
    gSuperCarryIds.putDown = kIdle; // the carrier's definition has it: a press starts the put-down phase
    gGameConfig.superCarryThrow = gGameConfig.superCarryBash = gGameConfig.superCarryAlwaysThrow = 0;
    gCurrentWorld = &world;
    ItemType letterType;
    std::snprintf(letterType.name, sizeof letterType.name, "%s", kSecurityLetterItem);
    ItemTypeTable letterTable{&letterType, 1};
    ItemTypes_AddContainer(&world, &letterTable);
    types_[2].flags |= kSecurityRedbrick;
    redbrickTypeIndex = 2;
    GizmoSecurityDoor* plain = Make(0, 0.0f);
    GizmoSecurityDoor* letterDoor = Make(2, 3.0f);
    GizItem letter;
    letter.type = &letterType;
    letter.flags |= kGizmoActive | kGizmoVisible;
    GamePadState pad{};
    auto c = std::make_unique<CharacterInstance>();
    c->entry = &list[kPlayerId];
    c->record = &playerRecord;
    c->typeId = kPlayerId;
    c->playerIndex = 0;
    c->stateFlags |= kCharPlayerControlled;
    c->typeBlock.control = &pad;
    c->onGround = 1;

    struct Case {
        const char* what;
        bool atLetterDoor, doorGranted, keepsLetter;
    };
    for (const Case& k : {Case{"at the letter door", true, false, true}, Case{"away from it", false, false, false},
                          Case{"at a letter door that has let it in", true, true, false}}) {
        SCOPED_TRACE(k.what);
        CharActionBlock& a = c->typeBlock.action;
        Character_SetAction(&a, static_cast<int16_t>(gFixedActions.superCarry));
        a.object = &letter;
        a.subState = kCarryWalk;
        a.animation = -1;
        letterDoor->doorFlags = k.doorGranted ? (letterDoor->doorFlags | kSecDoorGranted)
                                              : (letterDoor->doorFlags & ~kSecDoorGranted);
        std::memcpy(c->position, (k.atLetterDoor ? letterDoor : plain)->standPoint, sizeof c->position);
        c->groundHeight = c->position[1];
        pad.requested = 0x20;
        ASSERT_TRUE(SecurityDoor_CarriesLetter(c.get()));
        SuperCarry_Update(&world, c.get());
        EXPECT_EQ(a.object, &letter);
        EXPECT_EQ(a.subState, k.keepsLetter ? kCarryStand : kCarryPutDown) << "the stick is at rest";
        EXPECT_EQ(SecurityDoor_CarriesLetter(c.get()), k.keepsLetter);
    }

    // A level without a letter door type puts the letter down anywhere.
    redbrickTypeIndex = -1;
    Character_SetAction(&c->typeBlock.action, static_cast<int16_t>(gFixedActions.superCarry));
    c->typeBlock.action.object = &letter;
    c->typeBlock.action.subState = kCarryWalk;
    c->typeBlock.action.animation = -1;
    std::memcpy(c->position, letterDoor->standPoint, sizeof c->position);
    letterDoor->doorFlags &= ~kSecDoorGranted;
    SuperCarry_Update(&world, c.get());
    EXPECT_EQ(c->typeBlock.action.subState, kCarryPutDown);

    ItemTypes_RemoveLevel(&world);
    gCurrentWorld = savedWorld;
    gGameConfig = savedConfig;
    gSuperCarryIds = savedCarryIds;
    gActionTypes = savedActions;
    gActionTypeCount = savedActionCount;
    gFixedActions = savedFixed;
}

// A real character pressing use at each door until it is let in, with the game's prompt table
// built into the hints: the door it is prompted at is its special action, so either speech door
// retires both speech prompts, the time-device door its own, and any other door none.
TEST_F(SecurityDoorGuardTest, AnEntryRetiresThePromptsOfTheDoorTheCharacterIsPromptedAt)
{
    const HintSystem savedHints = gHints;
    uint32_t savedSeen[kHintSeenWords];
    std::memcpy(savedSeen, gHintSeenWords, sizeof savedSeen);
    int32_t savedIndex[9];
    std::memcpy(savedIndex, gSecurityDoorIndex, sizeof savedIndex);
    WorldInfo* const savedWorld = gCurrentWorld;
    ActionType* const savedActions = gActionTypes;
    const int32_t savedActionCount = gActionTypeCount;
    const FixedActionIds savedFixed = gFixedActions;
    ActionTypes_Install(); // the game's start-up
    gCurrentWorld = &world;
    std::fill(std::begin(gSecurityDoorIndex), std::end(gSecurityDoorIndex), -1);
    gSecurityDoorIndex[kDoorTypeSerpentSpeech] = 1;
    gSecurityDoorIndex[kDoorTypeTimeDevice] = 2;
    gSecurityDoorIndex[kDoorTypeSnake] = 3;
    playerParams.securityAccess = 0xFFFF;
    std::vector<uint8_t> region(64 * 1024);
    const auto freshPrompts = [&] {
        std::memset(gHintSeenWords, 0, sizeof gHintSeenWords);
        uint8_t* at = region.data();
        uint8_t* end = region.data() + region.size();
        AbilityPrompts_Setup(&at, &end);
    };
    const auto seen = [] {
        std::vector<uint8_t> out;
        for (int32_t id : {kPromptSpeechPossible, kPromptSpeechNeedsOther, kPromptTimeDevice})
            out.push_back(Hint_GetState(Hint_FindById(id)));
        return out;
    };
    constexpr uint8_t P = kHintPending, D = kHintDone;
    struct Case {
        int8_t type;
        std::vector<uint8_t> states; // prompts 77, 78, 79
    };
    const float dt = 1.0f / 30.0f;
    for (const Case& k : {Case{0, {P, P, P}}, Case{1, {D, D, P}}, Case{2, {P, P, D}}, Case{3, {D, D, P}}}) {
        SCOPED_TRACE(int(k.type));
        freshPrompts();
        ASSERT_EQ(seen(), (std::vector<uint8_t>{P, P, P}));
        GizmoSecurityDoor* d = Make(k.type, 100.0f * k.type); // well away from the doors before
        auto c = PlayerCharacter();
        c->playerIndex = 0;
        c->stateFlags |= kCharPlayerControlled;
        std::memcpy(c->position, d->standPoint, sizeof c->position);
        bool granted = false;
        for (int frame = 0; frame < 600 && !granted; ++frame) {
            // Use is pressed while the prompt is up, until the hatch opens and the door lets it in.
            const SecurityDoorCharacter* view = SecurityDoor_CharacterView(c.get());
            const bool press = view && (view->moveFlags & kMoveUsePrompt);
            GizmoSys_Update(sys, &world, dt);
            SecurityDoor_CharacterStep(&world, c.get(), press, dt);
            granted = d->state == kSecEntryGranted;
            GizmoSys_PostUpdate(sys, &world, dt);
        }
        EXPECT_TRUE(granted);
        EXPECT_EQ(seen(), k.states);
        if (k.type == 3) {
            // Stepped away from every door, the character has no special action left.
            freshPrompts();
            c->position[0] += 50.0f;
            SecurityDoor_CharacterStep(&world, c.get(), false, dt);
            Prompts_OnSecurityDoor(c.get());
            Prompts_OnSecurityDoor(nullptr);
            EXPECT_EQ(seen(), (std::vector<uint8_t>{P, P, P}));
        }
        SecurityDoor_ForgetCharacterView(c.get());
    }
    gCurrentWorld = savedWorld;
    gActionTypes = savedActions;
    gActionTypeCount = savedActionCount;
    gFixedActions = savedFixed;
    gHints = savedHints;
    std::memcpy(gHintSeenWords, savedSeen, sizeof savedSeen);
    std::memcpy(gSecurityDoorIndex, savedIndex, sizeof savedIndex);
}

// A "check_access" door whose object is the letter lets in a character without access, once
// the letter item exists; another object keeps to the access masks.
TEST_F(SecurityDoorGuardTest, ADoorWhoseObjectIsTheLetterLetsEveryoneIn)
{
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    uint8_t* namesCursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &namesCursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    const int32_t letterThing = SpecialNames_Find(kSecurityLetterItem);
    ASSERT_GE(letterThing, 0);
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    types_[1].flags |= kSecurityCheckAccess;
    GizmoSecurityDoor* d = Make(1);
    const SecurityDoorAccessView none{};
    types_[1].mobj = static_cast<int16_t>(letterThing);
    EXPECT_FALSE(SecurityDoor_HasAccess(none, d)) << "no letter item in the game";
    ItemType letterType;
    std::snprintf(letterType.name, sizeof letterType.name, "%s", kSecurityLetterItem);
    ItemTypeTable letterTable{&letterType, 1};
    ItemTypes_AddContainer(&world, &letterTable);
    EXPECT_TRUE(SecurityDoor_HasAccess(none, d));
    types_[1].mobj = static_cast<int16_t>(letterThing == 0 ? 1 : 0);
    EXPECT_FALSE(SecurityDoor_HasAccess(none, d)) << "another object";
    SecurityDoorAccessView granted{};
    granted.accessMask = 1u << 1;
    EXPECT_TRUE(SecurityDoor_HasAccess(granted, d));
    ItemTypes_RemoveLevel(&world);
    gCurrentWorld = savedWorld;
    SpecialNames_Reset();
}

// A character that may not use security doors is turned away with its shrug.
TEST_F(SecurityDoorGuardTest, ARefusedCharacterShrugs)
{
    InstallShrug(); // the game's start-up
    GizmoSecurityDoor* d = Make(0);
    auto c = PlayerCharacter();
    SecurityDoorCharacter v;
    v.character = c.get();
    v.action = -1;
    v.cannotUseSecurityDoors = true;
    SecurityDoor_TryEnter(&v, d);
    EXPECT_EQ(c->typeBlock.action.id, kShrugAction);
    EXPECT_EQ(c->typeBlock.action.animation, kAccessNo);
    EXPECT_EQ(d->user, nullptr) << "not let near the door";
}

// A player character of the pool's record walks to a security door of a level loaded from its
// ".giz", with the types read from their file; the character frame's door step and the start-up
// hooks do the rest.
class SecurityDoorWalkTest : public SecurityDoorGuardTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SecurityDoorWalkTest, ARealCharacterWalksUpPressesUseAndIsLetIn)
{
    const bool releaseAtGranted = GetParam();
    gSecurityDoorIds = {};
    ActionType* const savedActions = gActionTypes;
    const int32_t savedActionCount = gActionTypeCount;
    const FixedActionIds savedFixed = gFixedActions;
    ActionTypes_Install(); // the game's start-up: "Security" is action 88
    ry::test::FileLayerRoot root;
    root.Write("levels\\vault.giz", "");
    root.Write("Stuff\\SecurityDoorTypes.txt", "securitydoortype_start\nname Plain\nsecuritydoortype_end\n"
                                             "securitydoortype_start\nname Guarded\nflags dont_close_hatch\n"
                                             "playeroffset 1.5\naction security\nsecuritydoortype_end\n");
    SecurityDoorSys_Init("SecurityDoorTypes.txt", &cursor, &end);
    ASSERT_EQ(securityDoorTypes.count, 2);
    ASSERT_EQ(securityDoorTypes.records[1].entryAnimation, kSecurity) << "the animation name resolved";

    auto* made = static_cast<GizmoSecurityDoor*>(GizmoManager::CreateGizmo(Doors(), &world, nullptr, 0, 0));
    made->typeIndex = 1;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\vault.giz", nullptr));
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\vault"));
    auto* d = dynamic_cast<GizmoSecurityDoor*>(Doors()->gizmos.First());
    ASSERT_NE(d, nullptr);
    Doors()->LoadProgress(&world, nullptr); // the level start resets its doors
    ASSERT_EQ(d->typeIndex, 1);
    EXPECT_EQ(d->guardCharacterId, kGuardId);
    EXPECT_NEAR(d->standPoint[2], 1.5f, 1e-5f);

    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    auto c = std::make_unique<CharacterInstance>();
    c->entry = &list[kPlayerId];
    c->record = &playerRecord;
    c->typeId = kPlayerId;
    c->playerIndex = 0;
    c->stateFlags |= kCharPlayerControlled;
    c->typeBlock.action.id = -1;
    c->position[2] = 6.0f;
    CharInputs in;
    std::vector<uint16_t> states;
    bool prompted = false;
    const float dt = 1.0f / 30.0f;
    for (int frame = 0; frame < 600 && (d->state != kSecFinished || d->user); ++frame) {
        // It walks towards the door until it sees the prompt, then presses use once.
        const bool inAction = c->typeBlock.action.id >= 0 && c->typeBlock.action.id == gSecurityDoorIds.actionSecurity;
        if (!prompted && !inAction)
            c->position[2] -= 0.05f;
        SecurityDoorCharacter* view = SecurityDoor_CharacterView(c.get());
        const bool showsPrompt = view && (view->moveFlags & kMoveUsePrompt);
        in.actionPressed = showsPrompt && !prompted ? 1 : 0;
        prompted = prompted || showsPrompt;
        GizmoSys_Update(sys, &world, dt);
        CharControl_LaterGizmoSteps(c.get(), in);
        GizmoSys_PostUpdate(sys, &world, dt);
        if (states.empty() || states.back() != d->state)
            states.push_back(d->state);
        if (d->state == kSecEntryGranted) {
            EXPECT_EQ(c->typeBlock.action.id, 88) << "in the Security action at the door";
        }
        if (releaseAtGranted && d->state == kSecEntryGranted) {
            // The character lets go of everything: the door closes behind it.
            SecurityDoor_ReleaseCharacter(c.get());
            EXPECT_EQ(d->state, kSecClosed);
            EXPECT_EQ(d->user, nullptr);
            EXPECT_FALSE(d->doorFlags & kSecDoorGranted);
            break;
        }
    }
    if (releaseAtGranted) {
        gCurrentWorld = savedWorld;
        gActionTypes = savedActions;
        gActionTypeCount = savedActionCount;
        gFixedActions = savedFixed;
        SecurityDoor_ForgetCharacterView(c.get());
        return;
    }
    gCurrentWorld = savedWorld;
    gActionTypes = savedActions;
    gActionTypeCount = savedActionCount;
    gFixedActions = savedFixed;
    EXPECT_EQ(gSecurityDoorIds.actionSecurity, 88);
    EXPECT_TRUE(prompted);
    EXPECT_LT(c->position[2], 1.5f + 0.25f + 0.3f) << "prompted within r + 0.25 of the stand point";
    EXPECT_EQ(states, (std::vector<uint16_t>{kSecClosed, kSecHatchOpening, kSecHatchOpen, kSecEntryGranted,
                                             kSecGuardLeaving, kSecHatchClosing, kSecDoorsOpening, kSecFinished}));
    EXPECT_EQ(d->GetOutput(2, 0), 1u) << "Entry Granted";
    EXPECT_EQ(d->GetOutput(0, 0), 1u) << "Finished";
    EXPECT_EQ(c->typeBlock.action.id, -1) << "the finished door ended the character's action";
    SecurityDoor_ForgetCharacterView(c.get());
}
INSTANTIATE_TEST_SUITE_P(ToTheEndOrReleased, SecurityDoorWalkTest, ::testing::Bool());

} // namespace
