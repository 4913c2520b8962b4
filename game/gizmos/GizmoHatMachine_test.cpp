#include "game/gizmos/GizmoHatMachine.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/HatMachineCharacter.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/characters/UseTargets.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoTypeHooksKept_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "physics/testing/BoxBody.h"
#include "physics/KineScene.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/basics/GameRandom.h"
#include "game/actions/ActionNeighboursTestSupport_test.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kHatTypes[] = {{RegisterTestA, nullptr}, {HatMachine_Register, "Wardrobe (HatMachine)"},
                                           {nullptr, nullptr}};
constexpr int32_t kTypeHat = 1;
constexpr int32_t kShrug = 7;

// Machines on real neighbours: a physics floor at y = 0 under everything, the
// machines' four samples resident in the sound system (the voices they start
// are what was played), the game's own random numbers, and a character whose
// type has the machine's animations, half a second each.
class HatMachineTest : public GizmoFixtureOn<actiontest::ActionNeighboursTest> {
protected:
    const GizmoTypeTableRow* Types() const override { return kHatTypes; }
    void SetUp() override
    {
        savedIds_ = gHatMachineIds;
        savedId_ = GizmoHatMachine_TypeId;
        savedSeed_ = Game_GetRandomSeed();
        GizmoFixtureOn::SetUp();
        UseSamples({kHatMachineSoundNames[0], kHatMachineSoundNames[1], kHatMachineSoundNames[2],
                    kHatMachineSoundNames[3]});
        scene_ = new KineScene(64);
        Collision_SetWorld(scene_);
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(0.0f, -0.25f, 0.0f);
        floor_ = kinetest::MakeBoxBody(KineVec(100.0f, 0.25f, 100.0f, 0), pose, 0.0f);
        scene_->AddEntity(floor_);
        gHatMachineIds = HatMachineIds{};
        gHatMachineIds.actionShrug = kShrug;
        gHatMachineIds.animIn = 1;
        gHatMachineIds.animOut = 2;
        gHatMachineIds.animFail = 3;
        gHatMachineIds.animShrug = 4;
        AnimsOf(0.5f);
        anims.Give(&user);
    }
    void TearDown() override
    {
        Collision_SetWorld(nullptr);
        if (floor_)
            scene_->RemoveEntity(floor_);
        delete floor_;
        delete scene_;
        GizmoFixtureOn::TearDown();
        gHatMachineIds = savedIds_;
        GizmoHatMachine_TypeId = savedId_;
        Game_SetRandomSeed(savedSeed_);
    }
    // The machine's four animations, each of the length.
    void AnimsOf(float seconds) { anims.Have({1, 2, 3, 4}, seconds); }
    // No ground anywhere.
    void TakeUpTheFloor()
    {
        scene_->RemoveEntity(floor_);
        delete floor_;
        floor_ = nullptr;
    }
    // The game's generator gives this 16-bit value next.
    static void NextRandom(uint32_t value)
    {
        for (uint32_t seed = 0; seed < 0x10000u; ++seed)
            if (((seed * 9421u + 1u) & 0xFFFFu) == value) {
                Game_SetRandomSeed(seed);
                return;
            }
    }
    GizmoHatMachineManager* Machines()
    {
        return static_cast<GizmoHatMachineManager*>(GizmoSys_GetManager(sys, kTypeHat));
    }
    GizmoHatMachine* Make(int8_t kind, float x = 0.0f)
    {
        const float at[3] = {x, 0.0f, 0.0f};
        auto* m = static_cast<GizmoHatMachine*>(GizmoManager::CreateGizmo(Machines(), &world, at, 0, 0));
        m->machineKind = kind;
        m->Reset(&world);
        return m;
    }
    // The character standing on the machine's shadow point, asking to use it.
    HatMachineCharacter At(const GizmoHatMachine* m)
    {
        HatMachineCharacter ch;
        ch.character = &user;
        for (int32_t i = 0; i < 3; ++i)
            ch.centre[i] = ch.position[i] = m->shadowPoint[i];
        ch.hangDistance = 0.3f;
        ch.hat = 3;
        return ch;
    }
    // Frames until the character leaves the machine (or the limit), noting the samples each frame starts.
    void RunUse(HatMachineCharacter& ch, int32_t frames = 200)
    {
        for (int32_t i = 0; i < frames && ch.action == gHatMachineIds.actionHatMachine; ++i) {
            Character_UpdateHatMachine(&world, &ch, false, 1.0f / 60.0f);
            Machines()->PostUpdate(&world, 1.0f / 60.0f);
            NoteSounds();
        }
    }
    // The samples started since the last look, in the order of the frames that started them.
    void NoteSounds()
    {
        std::map<std::string, int32_t> now;
        for (const std::string& name : Started())
            ++now[name];
        for (const auto& [name, count] : now)
            for (int32_t k = playing_[name]; k < count; ++k)
                sounds.push_back(name);
        playing_ = now;
    }
    // How often the level's sound list holds each sample.
    std::map<std::string, int32_t> SoundList() const
    {
        std::map<std::string, int32_t> out;
        for (int32_t i = 0; i < world.levelSfx.count; ++i)
            out[sound_->samples[world.levelSfx.entries[i].sample].name] += world.levelSfx.entries[i].uses;
        return out;
    }
    std::vector<std::string> sounds;
    actiontest::TypeAnims anims;
    CharacterInstance user;

private:
    std::map<std::string, int32_t> playing_;
    KineScene* scene_ = nullptr;
    RigidBody* floor_ = nullptr;
    HatMachineIds savedIds_{};
    int32_t savedId_ = -1;
    uint32_t savedSeed_ = 0;
};

TEST_F(HatMachineTest, RegistersFromTheGameTable)
{
    EXPECT_EQ(GizmoHatMachine_TypeId, kTypeHat);
    const GizmoTypeRecord* r = GizmoTypes_Record(kTypeHat);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "HatMachine");
    EXPECT_EQ(r->hooks.flags, 0x180u);
    EXPECT_EQ(GizmoTypes_FindByName("Wardrobe (HatMachine)"), kTypeHat);
    // The game's own table carries the same routine in its row.
    bool found = false;
    for (const GizmoTypeTableRow* row = GameGizmoTypes_Table(); row->registration; ++row)
        found |= row->registration == HatMachine_Register;
    EXPECT_TRUE(found);
}

TEST_F(HatMachineTest, KindsGiveTheirHatsAndATypeWithoutHatsShrugs)
{
    GizmoHatMachine* off = Make(0);
    HatMachineCharacter ch = At(off);
    Character_UpdateHatMachine(&world, &ch, true, 1.0f / 60.0f);
    ASSERT_EQ(ch.action, 114);
    EXPECT_EQ(ch.actionObject, off);
    EXPECT_TRUE(off->machineFlags & kHatMachineInUse);
    RunUse(ch);
    EXPECT_EQ(ch.hat, kHatNone);
    EXPECT_EQ(ch.action, gHatMachineIds.actionNone);
    EXPECT_FALSE(ch.inMachine);
    EXPECT_EQ(off->useState, kHatIdle);
    EXPECT_FALSE(off->machineFlags & kHatMachineInUse);
    EXPECT_EQ(ch.yaw, 0x8000); // came out turned half round

    HatMachineCharacter plain = At(off);
    plain.hatSupport = false;
    Character_UpdateHatMachine(&world, &plain, true, 1.0f / 60.0f);
    EXPECT_EQ(plain.action, kShrug);
    EXPECT_EQ(plain.hat, 3);
    EXPECT_FALSE(off->machineFlags & kHatMachineInUse);
    // In the shrug the machine is left alone.
    Character_UpdateHatMachine(&world, &plain, true, 1.0f / 60.0f);
    EXPECT_EQ(plain.hat, 3);

    // Muffs by the random draw, and a character that cannot take a hat fails with none.
    struct Case {
        uint32_t random;
        bool shift;
        int32_t hat;
    } cases[] = {{2, false, kHatMuffsFirst}, {3, false, kHatMuffsFirst + 1}, {6, false, kHatMuffsFirst + 2},
                 {7, false, kHatMuffsFirst + 3}, {7, true, kHatMuffsFirst + 4}};
    GizmoHatMachine* muffs = Make(12, 5.0f);
    for (const Case& c : cases) {
        NextRandom(c.random);
        HatMachineCharacter w = At(muffs);
        w.shiftMuffs = c.shift;
        Character_UpdateHatMachine(&world, &w, true, 1.0f / 60.0f);
        RunUse(w);
        EXPECT_EQ(w.hat, c.hat) << c.random;
    }
    HatMachineCharacter refused = At(muffs);
    refused.canTakeHat = false;
    refused.hat = 5;
    Character_UpdateHatMachine(&world, &refused, true, 1.0f / 60.0f);
    RunUse(refused);
    EXPECT_EQ(refused.hat, kHatNone);
}

TEST_F(HatMachineTest, SoundsPlayOncePerUseInOrderAndTheListHasEachOnce)
{
    GizmoHatMachine* m = Make(12);
    Make(12, 4.0f);
    Machines()->PreloadSounds(&world, 0, 0, 0);
    std::map<std::string, int32_t> soundList = SoundList();
    ASSERT_EQ(soundList.size(), 4u);
    for (const char* name : kHatMachineSoundNames)
        EXPECT_EQ(soundList[name], 1) << name;

    // The in and out animations give the use about two seconds (frames 0 to 120).
    AnimsOf(1.0f);
    for (int32_t use = 0; use < 2; ++use) {
        sounds.clear();
        HatMachineCharacter ch = At(m);
        Character_UpdateHatMachine(&world, &ch, true, 1.0f / 60.0f);
        RunUse(ch);
        const std::vector<std::string> want = {"Wardrobeenter", "Wardrobeclose", "Wardrobeuse", "Wardrobeexit"};
        EXPECT_EQ(sounds, want) << use;
    }
}

TEST_F(HatMachineTest, AMachineInUseIsNotTakenBySecondCharacter)
{
    GizmoHatMachine* m = Make(12);
    HatMachineCharacter first = At(m), second = At(m);
    Character_UpdateHatMachine(&world, &first, true, 1.0f / 60.0f);
    ASSERT_EQ(first.action, 114);
    second.useCandidate = nullptr;
    Character_UpdateHatMachine(&world, &second, true, 1.0f / 60.0f);
    EXPECT_EQ(second.action, -1);
    EXPECT_EQ(second.useCandidate, nullptr);
    // Even with the machine offered by a stale candidate it stays with the first.
    second.useCandidate = m;
    Character_UpdateHatMachine(&world, &second, true, 1.0f / 60.0f);
    EXPECT_EQ(second.action, -1);
    // A machine switched off (-1) or without ground at its exit is not used either.
    Character_ReleaseHatMachine(&first);
    EXPECT_FALSE(m->machineFlags & kHatMachineInUse);
    m->machineKind = -1;
    HatMachineCharacter third = At(m);
    Character_UpdateHatMachine(&world, &third, true, 1.0f / 60.0f);
    EXPECT_EQ(third.action, -1);
    m->machineKind = 12;
    TakeUpTheFloor();
    m->Reset(&world);
    HatMachineCharacter fourth = At(m);
    Character_UpdateHatMachine(&world, &fourth, true, 1.0f / 60.0f);
    EXPECT_EQ(fourth.useCandidate, nullptr);
}

TEST_F(HatMachineTest, ProgressKeepsActiveAndVisibleBits)
{
    GizmoHatMachine* a = Make(12);
    GizmoHatMachine* b = Make(12, 3.0f);
    GizmoProgress* progress = Machines()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    ASSERT_EQ(progress->count, 2);
    progress->items[0]->SetAll(0);
    GizmoHatMachine_ProgressDefaults(&world, progress);
    EXPECT_EQ(progress->items[0]->GetBit(1), 1);
    a->SetFlag(kGizmoActive, 0);
    b->SetVisible(0);
    Machines()->SaveProgress(&world, progress);
    a->SetFlag(kGizmoActive, 1);
    b->SetVisible(1);
    Machines()->LoadProgress(&world, progress);
    EXPECT_EQ(a->flags & kGizmoActive, 0u);
    EXPECT_NE(a->flags & kGizmoVisible, 0u);
    EXPECT_NE(b->flags & kGizmoActive, 0u);
    EXPECT_EQ(b->flags & kGizmoVisible, 0u);
    delete progress;
}

TEST_F(HatMachineTest, SectionVersions)
{
    auto read = [&](int32_t version, const Giz& records) {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
        Giz section;
        section.i32(version).i32(1).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("HatMachine", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoHatMachine*>(Machines()->gizmos.Last());
    };
    Giz v2;
    v2.i32(5).raw("robe1", 5).vec(1, 2, 3).u16(0x4000).i8(11);
    GizmoHatMachine* m = read(2, v2);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "robe1");
    EXPECT_EQ(m->position[2], 3.0f);
    EXPECT_EQ(m->angleY, 0x4000);
    EXPECT_EQ(m->machineKind, 11);
    EXPECT_EQ(m->oldByte, 0x72);
    EXPECT_EQ(m->shadowOffset[2], -0.38f);
    EXPECT_EQ(m->useRadiusScale, 1.0f);

    // A name length past the field is cut and the rest passed over.
    const std::string longName(40, 'w');
    Giz v5;
    v5.i32(40).raw(longName.data(), 40).vec(0, 0, 0).u16(0).i8(0).u8(9).vec(0.5f, 0, -1).f32(2.0f).u8(1);
    m = read(5, v5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->name), std::string(31, 'w'));
    EXPECT_EQ(m->oldByte, 9);
    EXPECT_EQ(m->shadowOffset[0], 0.5f);
    EXPECT_EQ(m->useRadiusScale, 2.0f);
    EXPECT_TRUE(m->machineFlags & kHatMachineNoShadow);

    // Version 8 carries the common record; what the writer writes reads back the same.
    Giz v8;
    v8.u16(0x2000).i8(12).vec(0, 0, -0.5f).f32(1.5f).u8(0).str("robe8").vec(4, 5, 6).u8(1).u8(0).i32(0).u8(0);
    m = read(8, v8);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "robe8");
    EXPECT_EQ(m->position[1], 5.0f);
    EXPECT_EQ(m->useRadiusScale, 1.5f);
    EXPECT_EQ(sys->errorText[0], 0);
    ry::test::FileLayerRoot root;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    ASSERT_FALSE(bytes.empty());
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(bytes));
    auto* back = dynamic_cast<GizmoHatMachine*>(Machines()->gizmos.Last());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "robe8");
    EXPECT_EQ(back->angleY, 0x2000);
    EXPECT_EQ(back->shadowOffset[2], -0.5f);
    EXPECT_EQ(back->useRadiusScale, 1.5f);
}

// A player at a machine, run through the game's control steps: the machine is offered through the
// use links, the use button puts the player into the "HatMachine" row, whose movement draws it to
// the machine; it comes out in muffs with the machine free again. A second player let go of
// everything while inside frees the machine and leaves the action.
TEST_F(HatMachineTest, APlayerTakesMuffsThroughTheControlStepsAndAReleaseFreesTheMachine)
{
    ActionType* const keptTable = gActionTypes;
    const int32_t keptCount = gActionTypeCount;
    const DigIds keptDig = gDigIds;
    WorldInfo* const keptWorld = gCurrentWorld;
    const float keptFrame = Game_FrameTime;
    ActionTypes_Install();
    CharControl_InstallGizmoUseHooks();
    // The character's model has every animation, each half a second long.
    std::vector<int32_t> every(actiontest::TypeAnims::kActions);
    for (size_t a = 0; a < every.size(); ++a)
        every[a] = int32_t(a);
    anims.Have(every, 0.5f);
    gHatMachineIds.animIn = 1;
    gHatMachineIds.animOut = 2;
    gHatMachineIds.animFail = 3;
    gHatMachineIds.animShrug = 4;
    gCurrentWorld = &world;
    Game_FrameTime = 1.0f / 60.0f;
    const int32_t inside = ActionType_FindByName("HatMachine");
    ASSERT_EQ(inside, 114);
    EXPECT_EQ(gHatMachineIds.actionHatMachine, inside);
    const ActionType* row = ActionType_Get(inside);
    ASSERT_NE(row->handler, nullptr);

    GizmoHatMachine* m = Make(12);
    auto player = [&](CharacterHat* hat) {
        auto c = std::make_unique<CharacterInstance>();
        c->typeBlock.action.id = -1;
        c->typeBlock.hat = hat;
        anims.Give(c.get());
        c->playerIndex = -1;
        c->stateFlags |= kCharPlayerControlled | kCharInUse;
        c->onGround = 1;
        for (int32_t i = 0; i < 3; ++i)
            c->position[i] = c->centre[i] = m->shadowPoint[i];
        c->position[0] += 0.1f;
        c->scaledRadius = 0.3f;
        return c;
    };
    auto frame = [&](CharacterInstance* c, bool pressed) {
        c->typeBlock.useLink.requestedObject = nullptr;
        CharInputs in{};
        in.actionPressed = pressed ? 1 : 0;
        CharControl_LaterGizmoSteps(c, in);
        Character_UpdateUseMarker(c);
        Machines()->PostUpdate(&world, Game_FrameTime);
    };
    CharacterHat hat;
    hat.style = 3;
    auto c = player(&hat);
    frame(c.get(), false);
    EXPECT_EQ(c->typeBlock.useLink.currentObject, static_cast<GizmoBase*>(m)) << "the machine is offered";
    EXPECT_EQ(c->typeBlock.action.id, -1);
    frame(c.get(), true);
    ASSERT_EQ(c->typeBlock.action.id, inside);
    EXPECT_EQ(Gizmo_AsBase(c->actionGizmo), m);
    EXPECT_TRUE(m->machineFlags & kHatMachineInUse);
    float rates[3] = {};
    EXPECT_EQ(row->handler(c.get(), 0, nullptr, Game_FrameTime, rates), kActionHandled);
    EXPECT_LT(c->desiredVelocity[0], 0.0f) << "drawn back onto the machine";
    int32_t frames = 0;
    for (; frames < 600 && c->typeBlock.action.id == inside; ++frames)
        frame(c.get(), false);
    EXPECT_LT(frames, 600);
    // Which muffs is the game's random draw (the kinds test gives each draw's).
    EXPECT_GE(hat.style, kHatMuffsFirst) << "out in muffs";
    EXPECT_LE(hat.style, kHatMuffsFirst + 4) << "out in muffs";
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->actionGizmo, nullptr);
    EXPECT_FALSE(m->machineFlags & kHatMachineInUse);

    CharacterHat other;
    auto d = player(&other);
    frame(d.get(), false);
    frame(d.get(), true);
    ASSERT_EQ(d->typeBlock.action.id, inside);
    HatMachineCharacter_Release(d.get());
    EXPECT_EQ(d->typeBlock.action.id, -1);
    EXPECT_EQ(d->actionGizmo, nullptr);
    EXPECT_FALSE(m->machineFlags & kHatMachineInUse);
    EXPECT_EQ(m->useState, kHatIdle);

    gDigIds = keptDig;
    gCurrentWorld = keptWorld;
    Game_FrameTime = keptFrame;
    gActionTypes = keptTable;
    gActionTypeCount = keptCount;
}

// The game's hooks give each machine made at run time its own copy of the level's "Wardrobe" special, placed at the
// machine, standing at the end of its animation and shown or hidden with the machine.
TEST_F(HatMachineTest, EachMachineTakesItsOwnWardrobeFromTheLevelsSpecials)
{
    KeptGizmoTypeHooks kept;
    const SpecialHooks keptSpecials = gSpecialHooks;
    const int32_t keptSceneClass = gSpecialSceneClass;
    if (gSpecialSceneClass < 0)
        gSpecialSceneClass = 3;
    SpecialSystem specials;
    SpecialSystem_Init(&specials);
    auto* model = new SceneObject(nullptr, RyHSpecial{}, 3);
    model->SetName("boo_Wardrobe"); // the level scene's prefixed name of "Wardrobe"
    model->SetVisible(1);
    SpecialSystem_CreateSpecial(&specials, model, gSpecialSceneClass);
    world.specialSystem = &specials;

    // Machines made at run time, as level code makes them.
    const float atA[3] = {2.0f, 0.0f, 0.0f}, atB[3] = {-3.0f, 0.0f, 0.0f};
    auto* a = static_cast<GizmoHatMachine*>(Machines()->CloneGizmo(&world, nullptr, atA, 0, 0, 0, 0));
    auto* b = static_cast<GizmoHatMachine*>(Machines()->CloneGizmo(&world, nullptr, atB, 0, 0, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->wardrobeObject, nullptr);
    ASSERT_NE(b->wardrobeObject, nullptr);
    EXPECT_NE(a->wardrobeObject, b->wardrobeObject);
    EXPECT_TRUE(a->wardrobeObject->IsInstanceObject());
    EXPECT_NEAR(a->wardrobeObject->GetMatrix()[12], 2.0f, 1e-5f);
    EXPECT_NEAR(b->wardrobeObject->GetMatrix()[12], -3.0f, 1e-5f);
    EXPECT_NE(a->wardrobeObject->object->IsVisible(), 0);
    a->SetVisible(0);
    EXPECT_EQ(a->wardrobeObject->object->IsVisible(), 0);
    EXPECT_NE(b->wardrobeObject->object->IsVisible(), 0);

    world.specialSystem = nullptr;
    SpecialSystem_DeleteAll(&specials);
    gSpecialHooks = keptSpecials;
    gSpecialSceneClass = keptSceneClass;
}
} // namespace
