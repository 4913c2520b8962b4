#include "game/gizmos/GizmoSwitch.h"

#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoSwitchStep.h"
#include "game/gizmos/GizmoUse.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GameClockTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoSoundTestSupport_test.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/app/PermResources.h"
#include "game/characters/AnimationNames.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kSwitchTypes[] = {{RegisterTestA, nullptr}, {GizSwitch_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeSwitch = 1;

// The frames of each lever's handle animation.
constexpr int32_t kHandleFrames = 10;

class GizSwitchTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kSwitchTypes; }
    void SetUp() override
    {
        // The levers' down and return sounds and a sample a level file names.
        sound.Start({"down", "back", "clunk"});
        GizmoFixture::SetUp();
        // The levers' sets are the level's game animation sets over level objects of their own.
        anims = std::make_unique<LevelAnimSets>(world);
        // The level's floor, its top at 1, ending at x = 50.
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(0.0f, 0.75f, 0.0f);
        floor_.reset(kinetest::MakeBoxBody(KineVec(50.0f, 0.25f, 50.0f, 0.0f), pose, 0.0f));
        scene_.AddEntity(floor_.get());
        keptCollision_ = Collision_GetWorld();
        Collision_SetWorld(&scene_);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        anims.reset(); // after the switches have let go of their sets
        sound.Stop();
        Collision_SetWorld(keptCollision_);
        scene_.RemoveEntity(floor_.get());
        floor_.reset();
    }
    GizSwitchManager* Switches() { return static_cast<GizSwitchManager*>(GizmoSys_GetManager(sys, kTypeSwitch)); }
    GizSwitch* Make(float x, uint8_t positions = 1, uint32_t fileFlags = kSwitchReturns)
    {
        auto* sw = static_cast<GizSwitch*>(GizmoManager::CreateGizmo(Switches(), &world, nullptr, 0, 0));
        sw->position[0] = x;
        sw->position[1] = 1.0f; // on the floor
        sw->positionCount = positions;
        sw->switchFlags = (sw->switchFlags & ~kSwitchFileFlags) | fileFlags;
        sw->downSound = static_cast<int16_t>(sound.Index("down"));
        sw->returnSound = static_cast<int16_t>(sound.Index("back"));
        // Its handle: an animated level object standing where the switch does.
        AddObject(sw, ("handle" + std::to_string(handles_++)).c_str(), x, 1.0f, 0.0f);
        sw->Reset(&world);
        return sw;
    }
    // A level object of the name put into the switch's set and object list, as the file's list does.
    KuboSpecial* AddObject(GizSwitch* sw, const char* name, float x, float y, float z)
    {
        KuboSpecial* object = anims->Add(name, kHandleFrames, x, y, z);
        GizmoObjectRef ref{};
        std::snprintf(ref.name, sizeof ref.name, "%s", name);
        ref.a = 1.0f;
        ref.b = 1.0e9f;
        GizSwitch_AddSetObject(sw->animSet, ref);
        sw->objects.push_back(ref);
        return object;
    }
    static KuboSpecial* Handle(GizSwitch* sw) { return sw->animSet->objects->special; }
    // One game frame: the level's animations step, then the switches.
    void Frame()
    {
        anims->Frame();
        Switches()->PostUpdate(&world, 0.1f);
    }
    // Frames while the switch stays in the state (bounded); the frames it took.
    int FramesWhile(GizSwitch* sw, uint16_t state)
    {
        int frames = 0;
        while (sw->state == state && frames < 100) {
            Frame();
            ++frames;
        }
        return frames;
    }
    // One pull: taken, hit, the set plays down, the hold runs out, the set returns.
    void Cycle(GizSwitch* sw)
    {
        GizSwitch_Take(sw);
        GizSwitch_PullHit(sw);
        for (int i = 0; i < 100 && sw->state != kSwitchReady; ++i)
            Frame();
    }
    SoundRig sound;
    std::unique_ptr<LevelAnimSets> anims;
    GameFrameTime frameTime_{1.0f}; // one animation frame per game frame

private:
    int handles_ = 0;
    KineScene scene_{16};
    std::unique_ptr<RigidBody> floor_;
    KineScene* keptCollision_ = nullptr;
};

TEST_F(GizSwitchTest, OutputsByPositionCount)
{
    for (uint8_t count : {0, 1}) {
        GizSwitch* sw = Make(0.0f, count);
        EXPECT_EQ(sw->GetNumOutputs(), 3);
        EXPECT_EQ(sw->GetOutputName(3), nullptr);
    }
    GizSwitch* multi = Make(0.0f, 3);
    EXPECT_EQ(multi->GetNumOutputs(), 6);
    EXPECT_STREQ(multi->GetOutputName(1), "Down (Goodie)");
    EXPECT_STREQ(multi->GetOutputName(3), "Output 1");
    EXPECT_STREQ(multi->GetOutputName(5), "Output 3");
    EXPECT_EQ(multi->GetOutput(3, 0), 1u); // position 0
    EXPECT_EQ(multi->GetOutput(9, 0), 0u);
    EXPECT_EQ(multi->MainOutput(), 0);
    multi->mainOutputPosition = 2;
    EXPECT_EQ(multi->MainOutput(), 4);
    multi->SetActive(0);
    EXPECT_EQ(multi->GetOutput(3, 0), 0u);
    EXPECT_EQ(multi->GetOutput(3, 1), 1u);
}

TEST_F(GizSwitchTest, AReturningSwitchWithNoHoldGoesDownHoldsAndReturnsInConsecutiveFrames)
{
    GizSwitch* sw = Make(0.0f);
    EXPECT_FLOAT_EQ(sw->usePoint[1], 1.005f);
    EXPECT_FLOAT_EQ(sw->usePoint[2], -0.3f);
    GizSwitch_Take(sw);
    EXPECT_EQ(sw->state, kSwitchTaken);
    EXPECT_EQ(GizSwitch_IsBeingOperated(sw), 1);
    GizSwitch_MarkPulledBy(sw, 0);
    GizSwitch_PullHit(sw);
    EXPECT_EQ(sound.Voices("down"), 1);
    EXPECT_EQ(sound.Voices("back"), 0);
    Frame();
    EXPECT_EQ(sw->state, kSwitchMovingDown); // still playing
    FramesWhile(sw, kSwitchMovingDown);
    EXPECT_EQ(sw->state, kSwitchHeldDown);
    EXPECT_FLOAT_EQ(Handle(sw)->GetAnimTime(), static_cast<float>(kHandleFrames)); // played to its end
    EXPECT_EQ(sw->GetOutput(0, 0), 1u);
    EXPECT_EQ(sw->GetOutput(1, 0), 1u);
    EXPECT_EQ(sw->GetOutput(2, 0), 0u);
    Frame();
    EXPECT_EQ(sw->state, kSwitchReturning);
    Frame(); // without a down frame nothing plays on: the lever snaps back
    EXPECT_EQ(sw->state, kSwitchReady);
    EXPECT_EQ(sw->animSet->state, kGameAnimAtStart);
    EXPECT_FLOAT_EQ(Handle(sw)->GetAnimTime(), 1.0f);
    EXPECT_EQ(sound.Voices("back"), 1) << "heard as it returns";
    EXPECT_EQ(sw->switchFlags & (kSwitchHeld | kSwitchDown | kSwitchPulledGood), 0u);

    // A switch that does not return stays down for good and lets go of its character.
    GizSwitch* once = Make(1.0f, 1, 0);
    once->downFrame = 7.0f;
    GizSwitch_Take(once);
    GizSwitch_MarkPulledBy(once, 0x4);
    GizSwitch_PullHit(once);
    FramesWhile(once, kSwitchMovingDown);
    EXPECT_EQ(once->state, kSwitchDownForGood);
    EXPECT_FLOAT_EQ(Handle(once)->GetAnimTime(), 7.0f) << "played to its down frame";
    EXPECT_FALSE(once->switchFlags & kSwitchHeld);
    EXPECT_EQ(once->GetOutput(2, 0), 1u);
    EXPECT_EQ(once->GetOutput(1, 0), 0u);
}

TEST_F(GizSwitchTest, MultiPositionSwitchesExhaustOrWrap)
{
    GizSwitch* sw = Make(0.0f, 3);
    GizSwitch* wraps = Make(5.0f, 3, kSwitchReturns | kSwitchWraps);
    for (int i = 0; i < 3; ++i) {
        Cycle(sw);
        Cycle(wraps);
    }
    EXPECT_TRUE(sw->switchFlags & kSwitchExhausted);
    EXPECT_EQ(sw->Position(), 3);
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(sw->GetOutput(n, 0), 0u) << n;
    EXPECT_EQ(sw->GetOutput(0, 0), 0u);
    EXPECT_EQ(wraps->Position(), 0);
    EXPECT_EQ(wraps->GetOutput(3, 0), 1u);
    // The game's use marker is an engine-drawn piece; it is drawn at the wrapping one only.
    LitDrawScene drawn;
    KuboSpecial* marker = drawn.Piece();
    const TargetMarkers keptMarkers = gTargetMarkers;
    gTargetMarkers.markers[0].special = marker->object->drawn.special;
    gTargetMarkers.markers[1].special = {};
    sw->markerAlpha = 1.0f;
    wraps->markerAlpha = 1.0f;
    Switches()->Draw(&world, 0.1f);
    const std::vector<LitDraw> draws = drawn.Draws();
    gTargetMarkers = keptMarkers;
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].at[0], wraps->usePoint[0]);
    EXPECT_FLOAT_EQ(draws[0].at[1], wraps->usePoint[1]);
}

TEST_F(GizSwitchTest, ProgressRestoresDownAndPositionButNotAPull)
{
    GizSwitch* sw = Make(0.0f, 3);
    GizSwitch* other = Make(2.0f, 3);
    Cycle(other);
    sw->switchFlags |= kSwitchDown;
    GizmoProgress* progress = Switches()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Switches()->SaveProgress(&world, progress);
    progress->items[3]->SetByte(0, 0xFF);
    sw->switchFlags &= ~kSwitchDown;
    Switches()->LoadProgress(&world, progress);
    EXPECT_TRUE(sw->switchFlags & kSwitchDown);
    EXPECT_EQ(sw->state, kSwitchReady);
    EXPECT_EQ(sw->GetOutput(0, 0), 0u);
    EXPECT_EQ(sw->Position(), 0); // 0xFF is ignored
    EXPECT_EQ(other->Position(), 1);
    float d = 0.0f;
    const float at[3] = {0.0f, 1.0f, -0.3f};
    EXPECT_EQ(GizSwitch_FindNearest(&world, at, &d), other); // the down one is not offered
    GizSwitch_ClearProgress(&world, progress);
    EXPECT_EQ(progress->items[3]->GetByte(1), 0xFF);
    EXPECT_EQ(progress->items[0]->GetBit(1), 1);
    delete progress;
}

TEST_F(GizSwitchTest, OfTwoCharactersOnlyTheFirstTakesAFreeSwitch)
{
    GizSwitch* sw = Make(0.0f);
    GizSwitch* far = Make(60.0f);
    const float first[3] = {0.1f, 1.0f, -0.3f};
    float d = -1.0f;
    GizSwitch* found = GizSwitch_FindNearest(&world, first, &d);
    ASSERT_EQ(found, sw);
    EXPECT_NEAR(d, 0.01f + 0.005f * 0.005f, 1e-6f);
    GizSwitch_Take(found);
    EXPECT_EQ(GizSwitch_FindNearest(&world, first, &d), far); // the held one is no candidate
    GizSwitch_Take(far);
    EXPECT_EQ(GizSwitch_FindNearest(&world, first, &d), nullptr);
    GizSwitch_Release(sw);
    EXPECT_EQ(GizSwitch_FindNearest(&world, first, &d), sw);
}

// The character frame's later gizmo steps offer the switch to the character
// record, and the use button starts the pull on the recorded offer.
TEST_F(GizSwitchTest, APlayerCharacterAtASwitchPullsItWithTheUseButtonThroughTheCharacterFrame)
{
    GizSwitch* sw = Make(0.0f);
    CharacterInstance c;
    LinkRecord_Init(&c.typeBlock.useLink);
    // The offer lands in the character record's own use link.
    const UseLinkRecord& record = c.typeBlock.useLink;
    c.stateFlags = kCharInUse | 0x2u | kCharPlayerControlled;
    c.scaledRadius = 0.3f;
    std::memcpy(c.position, sw->usePoint, sizeof c.position);
    c.position[0] += 0.2f;
    Character_SetAction(&c.typeBlock.action, -1);
    WorldInfo* const keptWorld = gCurrentWorld;
    gCurrentWorld = &world;
    const float keptFrame = Game_FrameTime;
    Game_FrameTime = 0.1f;
    CharInputs idle, use;
    use.actionPressed = 1;
    CharControl_LaterGizmoSteps(&c, idle); // offered only
    EXPECT_EQ(record.requestedObject, Gizmo_Handle(sw));
    EXPECT_EQ(c.typeBlock.action.id, -1);
    CharControl_LaterGizmoSteps(&c, use);
    EXPECT_EQ(c.typeBlock.action.id, gSwitchUser.switchAction);
    EXPECT_EQ(c.typeBlock.action.animation, sw->pullAnim);
    EXPECT_TRUE(sw->switchFlags & kSwitchHeld);
    EXPECT_LT(c.velocity[0], 0.0f) << "drawn onto the use point";
    // Without the pull animation the hit comes at half a second, the end at one.
    for (int i = 0; i < 8 && sw->state == kSwitchTaken; ++i)
        CharControl_LaterGizmoSteps(&c, idle);
    EXPECT_EQ(sw->state, kSwitchMovingDown);
    for (int i = 0; i < 15 && c.typeBlock.action.id == gSwitchUser.switchAction; ++i)
        CharControl_LaterGizmoSteps(&c, idle);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    GizSwitch_ReleaseCharacter(&c);
    Game_FrameTime = keptFrame;
    gCurrentWorld = keptWorld;
}

TEST_F(GizSwitchTest, AMultiSwitchPieceShowsOneHandlePerPosition)
{
    BuilderPiece plain{}, multi{};
    multi.flags = 0x40;
    GizSwitch* sw = Make(0.0f, 3, kSwitchReturns | kSwitchWraps);
    // The set's two handle objects, found by their names in any case.
    KuboSpecial* first = AddObject(sw, "multiswich_handle", 0.0f, 1.0f, 0.0f);
    KuboSpecial* second = AddObject(sw, "MultiSwich_HandleB", 0.0f, 1.0f, 0.0f);
    const auto shown = [](KuboSpecial* s) { return s->object->IsVisible(); };
    first->SetVisible(0);
    sw->Reset(&world);
    EXPECT_FALSE(shown(first)); // not from a builder piece: untouched
    sw->builderPiece = &plain;
    sw->Reset(&world);
    EXPECT_FALSE(shown(first)); // a piece without the multi-switch flag: untouched
    sw->builderPiece = &multi;
    sw->Reset(&world);
    EXPECT_TRUE(shown(first));
    EXPECT_FALSE(shown(second));
    for (int cycle = 1; cycle <= 3; ++cycle) {
        Cycle(sw);
        const bool atStart = sw->Position() == 0;
        EXPECT_EQ(shown(first), atStart) << cycle;
        EXPECT_EQ(shown(second), !atStart) << cycle;
    }
    EXPECT_EQ(sw->Position(), 0); // wrapped
    sw->builderPiece = nullptr;
}

TEST_F(GizSwitchTest, InstancesPlaceTheirSetAndFollowTheirObject)
{
    // The root's handle stands at x = 0; the copy's set holds an instance of it, made at the identity.
    GizSwitch* root = Make(0.0f);
    const float at[3] = {9.0f, 0.0f, 0.0f};
    auto* copy = static_cast<GizSwitch*>(Switches()->CloneGizmo(&world, root, at, 0, 0x100, 0, 0));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->animSet, nullptr);
    ASSERT_EQ(copy->animSet->objectCount, 1);
    KuboSpecial* own = Handle(copy);
    EXPECT_NE(own, Handle(root));
    EXPECT_EQ(own->templateSpecial, Handle(root));
    EXPECT_TRUE(own->IsInstanceObject());
    EXPECT_EQ(copy->objects.size(), root->objects.size());
    copy->templateGizmo = root;
    copy->OnPlacementChanged();
    // The set moved from the root's centre to the instance's placement; the root's stays.
    EXPECT_NEAR(own->GetMatrix()[12], 9.0f, 1e-4f);
    EXPECT_NEAR(copy->objectOrigin[0], 9.0f, 1e-4f);
    EXPECT_NEAR(Handle(root)->GetMatrix()[12], 0.0f, 1e-4f);

    // Following a scene object: the placement comes from its matrix (the handle back at its start).
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    own->SetMatrix(identity);
    SceneSpecial object;
    object.MoveTo(5.0f, 0.0f, 0.0f);
    GizmoObjectLink link;
    link.kind = 1;
    link.linkFlags = kObjectLinkInUse;
    link.target = object.get();
    copy->objectLink = &link;
    copy->OnPlacementChanged();
    EXPECT_NEAR(own->GetMatrix()[12], 5.0f, 1e-4f);
    Frame();
    EXPECT_FLOAT_EQ(copy->position[0], 5.0f);
    object.MoveTo(6.0f, 0.0f, 0.0f);
    Switches()->Draw(&world, 0.1f);
    EXPECT_NEAR(own->GetMatrix()[12], 6.0f, 1e-4f) << "the draw follows the object";
    copy->objectLink = nullptr;

    EXPECT_EQ(Switches()->DrawPreview(root, at, 0, 0, 0, 1.0f, static_cast<int32_t>(0x40FFFFFFu), 0, 0), 1u);
}

TEST_F(GizSwitchTest, TheLevelsSoundListGetsEveryDownAndReturnSound)
{
    LevelSfxList_Clear(&world.levelSfx);
    Make(0.0f);
    GizSwitch* quiet = Make(1.0f);
    quiet->downSound = -1;
    quiet->returnSound = 7;
    GizSwitch* same = Make(2.0f);
    same->returnSound = 7;
    Switches()->PreloadSounds(&world, 0, 0, 0);
    // Each sample once, counted by its uses.
    std::vector<std::pair<int32_t, int32_t>> listed;
    for (int32_t i = 0; i < world.levelSfx.count; ++i)
        listed.emplace_back(world.levelSfx.entries[i].sample, world.levelSfx.entries[i].uses);
    const int32_t down = sound.Index("down"), back = sound.Index("back");
    EXPECT_EQ(listed, (std::vector<std::pair<int32_t, int32_t>>{{down, 2}, {back, 1}, {7, 2}}));
}

TEST_F(GizSwitchTest, SectionsOfEachVersion)
{
    // The pull is one of the game's animation names, the down sound a sample of the sound system.
    AnimationNames_Install();
    const char* pull = AnimationNames_Name(13);
    ASSERT_NE(pull, nullptr);
    const int16_t clunk = static_cast<int16_t>(sound.Index("clunk"));
    ASSERT_GE(clunk, 0);
    anims->Add("Lever", kHandleFrames);
    // Version 5: angle, objects, names, floats, counts, start position, sounds, flags.
    Giz body;
    body.u16(0x4000).i8(3).i8(2);
    body.str("Lever").f32(1).f32(2).i32(6).i16(9);
    body.i8(0).f32(0).f32(0).i32(0); // an unnamed entry carries no extra value
    body.str(pull).f32(2.0f).f32(0.5f).f32(4.0f).f32(1.5f).u8(2).u8(1).u8(9);
    body.str("clunk").str("unknown").i8(0).i8(1).i8(1).i8(0);
    body.i32(1).i32(0); // the common record of file version 3
    Giz v3;
    v3.str("old").vec(1, 2, 3).u16(0x10).i8(1).i8(0).str("nope").f32(1).f32(0.3f).f32(0).f32(0).u16(0x104);
    v3.u8(0).u8(0).i8(0).i8(0).i8(0).i8(0).str("dropped");
    v3.i32(1).i32(0);
    Giz s5, s1;
    s5.i32(5).i32(1).raw(body.bytes.data(), body.bytes.size());
    s1.i32(1).i32(1).raw(v3.bytes.data(), v3.bytes.size());
    Giz file;
    file.i32(3).section("GizSwitch", s5).section("GizSwitch", s1).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    ASSERT_EQ(Switches()->gizmos.count, 2u);
    auto* sw = static_cast<GizSwitch*>(Switches()->gizmos.First());
    EXPECT_EQ(sw->angleY, 0x4000);
    ASSERT_EQ(sw->objects.size(), 2u);
    EXPECT_STREQ(sw->objects[0].name, "Lever");
    EXPECT_EQ(sw->objects[0].flags, 6);
    EXPECT_EQ(sw->objects[0].extra, 9);
    EXPECT_EQ(sw->animSet->objectCount, 1) << "an unnamed entry makes no set object";
    EXPECT_EQ(sw->pullAnim, 13);
    EXPECT_FLOAT_EQ(sw->animSpeed, 2.0f);
    EXPECT_FLOAT_EQ(sw->useDistance, 0.5f);
    EXPECT_FLOAT_EQ(sw->holdTime, 1.5f);
    EXPECT_EQ(sw->positionCount, 2);
    EXPECT_EQ(sw->mainOutputPosition, 1);
    EXPECT_EQ(sw->StartPosition(), 2); // clamped to the count
    EXPECT_EQ(sw->downSound, clunk);
    EXPECT_EQ(sw->returnSound, -1); // unknown name keeps the default
    EXPECT_EQ(sw->switchFlags & kSwitchFileFlags, kSwitchWraps | kSwitchNoMarker);

    auto* old = static_cast<GizSwitch*>(CSListHeader<GizmoBase>::Next(sw));
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old->name, "old");
    EXPECT_FLOAT_EQ(old->position[2], 3.0f);
    EXPECT_EQ(old->pullAnim, 96);
    EXPECT_EQ(old->positionCount, 4); // low byte of 0x104
    EXPECT_TRUE(old->objects.empty());

    // A clone copies the file's settings and objects, not the progress bits.
    sw->switchFlags |= kSwitchDown;
    const float at[3] = {3.0f, 0.0f, 0.0f};
    auto* copy = static_cast<GizSwitch*>(Switches()->CloneGizmo(&world, sw, at, 0, 0x100, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->switchFlags & (kSwitchFileFlags | kSwitchDown), kSwitchWraps | kSwitchNoMarker);
    EXPECT_EQ(copy->objects.size(), 2u);
    EXPECT_EQ(copy->positionCount, 2);
    EXPECT_EQ(copy->downSound, clunk);
    EXPECT_EQ(Switches()->CloneGizmo(nullptr, sw, at, 0, 0, 0, 0), nullptr);
}

// A saved switch writes its set as it stands and reads back into the same
// objects, in order, each with its extra value; a name the level lacked when
// the switch was read made no object and is not written again.
TEST_F(GizSwitchTest, ASavedSwitchKeepsItsSetsObjectsInOrderWithTheirExtraValues)
{
    GizSwitch* sw = Make(2.0f); // its handle, "handle0"
    std::strcpy(sw->name, "lever");
    AddObject(sw, "wheel", 2.5f, 1.0f, 0.0f);
    GizmoObjectRef ghost{};
    std::strcpy(ghost.name, "ghost");
    GizSwitch_AddSetObject(sw->animSet, ghost);
    sw->objects.push_back(ghost);
    ASSERT_EQ(sw->animSet->objectCount, 2);
    const int16_t extras[] = {-3, 7}; // list order: the last added first, "wheel" then "handle0"
    int32_t i = 0;
    for (GameAnimObj* o = sw->animSet->objects; o; o = o->next)
        std::memcpy(o->userData, &extras[i++], sizeof(int16_t));

    ASSERT_TRUE(SaveAndReload());
    auto* back = static_cast<GizSwitch*>(Switches()->gizmos.First());
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "lever");
    ASSERT_EQ(back->objects.size(), 2u);
    EXPECT_STREQ(back->objects[0].name, "handle0");
    EXPECT_EQ(back->objects[0].extra, 7);
    EXPECT_STREQ(back->objects[1].name, "wheel");
    EXPECT_EQ(back->objects[1].extra, -3);
    ASSERT_NE(back->animSet->objects, nullptr);
    EXPECT_STREQ(back->animSet->objects->special->Name(), "wheel") << "the set's own order survives";
    ASSERT_EQ(back->animSet->objectCount, 2);
    int16_t first = 0;
    std::memcpy(&first, back->animSet->objects->userData, sizeof first);
    EXPECT_EQ(first, -3) << "the set's records hold the values read";
}

TEST_F(GizSwitchTest, CutSectionsReadWithoutCrashing)
{
    Giz body;
    body.u16(0x4000).i8(3).i8(100).str("Lever").f32(1);
    Giz section;
    section.i32(5).i32(1).raw(body.bytes.data(), body.bytes.size());
    Giz file;
    file.i32(3).section("GizSwitch", section).i32(0).u8(0);
    LoadGizBytes(file.bytes);
    EXPECT_LE(Switches()->gizmos.count, 1u);
}

// Operating a switch: a character record and the character services as a test double.
class SwitchUserTest : public GizSwitchTest {
public:
    void SetUp() override
    {
        GizSwitchTest::SetUp();
        // Each view stands for a player character of its own, whose use link keeps the offer.
        for (CharacterInstance* ch : {&ca, &cb}) {
            LinkRecord_Init(&ch->typeBlock.useLink);
            ch->stateFlags = kCharInUse | 0x2u | kCharPlayerControlled;
            Character_SetAction(&ch->typeBlock.action, -1);
        }
        a.character = &ca;
        b.character = &cb;
        a.playerControlled = b.playerControlled = true;
        a.position[1] = b.position[1] = 1.005f;
    }
    // The switch offered to the view's character, as its use link records it.
    static GizSwitch* Recorded(const CharacterInstance& ch)
    {
        return dynamic_cast<GizSwitch*>(Gizmo_AsBase(static_cast<GizmoHead*>(ch.typeBlock.useLink.requestedObject)));
    }
    CharacterInstance ca, cb;
    SwitchUser a, b;
};

TEST_F(SwitchUserTest, APullTakesTheSwitchDownAtTheHitFrameAndMarksThePuller)
{
    GizSwitch* sw = Make(0.0f);
    sw->angleY = 0x1234;
    a.position[2] = -0.2f;
    Character_UpdateSwitchUse(&world, &a, 0.1f);
    EXPECT_EQ(Recorded(ca), sw); // offered
    EXPECT_EQ(a.actionId, -1);   // not pressed
    a.usePressed = true;
    Character_UpdateSwitchUse(&world, &a, 0.1f);
    ASSERT_EQ(a.actionId, 126);
    EXPECT_EQ(a.actionObject, sw);
    EXPECT_EQ(a.actionAnim, 96);
    EXPECT_FLOAT_EQ(a.hitFrame, 0.5f); // without the animation
    EXPECT_FLOAT_EQ(a.actionLength, 1.0f);
    EXPECT_EQ(a.facing, 0x1234);
    EXPECT_EQ(sw->state, kSwitchTaken);
    GizSwitch_MoveToUsePoint(&a);
    EXPECT_FLOAT_EQ(a.steer[2], (sw->usePoint[2] - a.position[2]) * 5.0f);
    for (int i = 0; i < 3; ++i)
        Character_UpdateSwitchUse(&world, &a, 0.125f);
    EXPECT_EQ(sw->state, kSwitchTaken);
    Character_UpdateSwitchUse(&world, &a, 0.125f); // 0.5 s: the hit
    EXPECT_TRUE(a.pullComplete);
    EXPECT_EQ(sw->state, kSwitchMovingDown);
    EXPECT_FLOAT_EQ(a.approachBlend, 0.0f);
    a.actionTimer = 0.95f;
    Character_UpdateSwitchUse(&world, &a, 0.1f);
    EXPECT_EQ(a.actionId, -1);
    EXPECT_TRUE(sw->switchFlags & kSwitchPulledGood);
}

TEST_F(SwitchUserTest, OfTwoCharactersNearOneSwitchOnlyTheFirstTakesIt)
{
    GizSwitch* sw = Make(0.0f);
    a.position[2] = b.position[2] = -0.3f;
    a.usePressed = b.usePressed = true;
    Character_UpdateSwitchUse(&world, &a, 0.1f);
    Character_UpdateSwitchUse(&world, &b, 0.1f);
    EXPECT_EQ(a.actionObject, sw);
    EXPECT_EQ(b.actionId, -1);
    EXPECT_EQ(Recorded(cb), nullptr) << "a held switch is offered to nobody else";
    // Letting go before it is down frees it again.
    Character_ReleaseSwitch(&a);
    EXPECT_FALSE(sw->switchFlags & kSwitchHeld);
    Character_UpdateSwitchUse(&world, &a, 0.1f);
    EXPECT_EQ(a.actionId, -1); // its switch is no longer held: the action ends
}

TEST_F(SwitchUserTest, WhoDoesNotLookForASwitch)
{
    Make(0.0f);
    struct Case {
        const char* what;
        void (*set)(SwitchUser&);
    };
    const Case cases[] = {
        {"inactive", [](SwitchUser& c) { c.active = false; }},
        {"forbidden", [](SwitchUser& c) { c.forbidsObjectUse = true; }},
        {"state bits", [](SwitchUser& c) { c.stateWord = 0x2000; }},
        {"LightUp", [](SwitchUser& c) { c.actionId = 153; }},
        {"Purchase", [](SwitchUser& c) { c.actionId = 145; }},
        {"AI not in mode 13", [](SwitchUser& c) { c.playerControlled = false; }},
    };
    for (const Case& k : cases) {
        LinkRecord_Init(&ca.typeBlock.useLink);
        SwitchUser c;
        c.character = &ca;
        c.playerControlled = true;
        c.usePressed = true;
        c.position[1] = 1.005f;
        c.position[2] = -0.3f;
        k.set(c);
        const int32_t before = c.actionId;
        Character_UpdateSwitchUse(&world, &c, 0.1f);
        EXPECT_EQ(c.actionId, before) << k.what;
        EXPECT_EQ(Recorded(ca), nullptr) << k.what;
    }
    // Nothing while the level is being built.
    const int32_t keptMode = gBuilderMode;
    gBuilderMode = 1;
    Character_UpdateSwitchUse(&world, &a, 0.1f);
    gBuilderMode = keptMode;
    EXPECT_EQ(Recorded(ca), nullptr);
    // A computer character in control mode 13 takes the nearest switch itself.
    CharacterInstance computer;
    LinkRecord_Init(&computer.typeBlock.useLink);
    computer.stateFlags = kCharInUse | 0x2u;
    Character_SetAction(&computer.typeBlock.action, -1);
    SwitchUser ai;
    ai.character = &computer;
    ai.controlMode = 13;
    ai.usePressed = true;
    ai.position[1] = 1.005f;
    ai.position[2] = -0.3f;
    Character_UpdateSwitchUse(&world, &ai, 0.1f);
    EXPECT_EQ(ai.actionId, 126);
}

} // namespace

namespace {

// An instance made from a lever away from the world's origin stands at its own
// place as soon as it is made: its handle, origin and use point, before any frame.
TEST_F(GizSwitchTest, AnInstanceIsMeasuredWhereItStandsFromTheStart)
{
    GizSwitch* root = Make(3.0f);
    const float at[3] = {9.0f, 1.0f, 0.0f};
    auto* copy = static_cast<GizSwitch*>(GizmoManager::InstanceGizmo(Switches(), &world, root, at, 0, 0, 0, -1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(Handle(copy)->GetMatrix()[12], 9.0f, 1e-4f);
    EXPECT_NEAR(copy->objectOrigin[0], 9.0f, 1e-4f);
    // The use point: the use distance behind the lever, on the floor.
    EXPECT_NEAR(copy->usePoint[0], 9.0f, 1e-4f);
    EXPECT_NEAR(copy->usePoint[1], 1.005f, 1e-4f);
    EXPECT_NEAR(copy->usePoint[2], -copy->useDistance, 1e-4f);
    EXPECT_NEAR(Handle(root)->GetMatrix()[12], 3.0f, 1e-4f) << "the template stays";
}

} // namespace
