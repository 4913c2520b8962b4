#include "game/gizmos/GizmoPullChain.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoGround.h"
#include "game/gizmos/GizmoGroundTestSupport_test.h"
#include "game/gizmos/GizmoSoundTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kChainTypes[] = {{RegisterTestA, nullptr}, {PullChain_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeChain = 1;

class PullChainTest : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kChainTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        self = this;
        GizmoPullChain_SetStrengthHook(nullptr);
        // A level floor at 1.5 wherever the chains stand, up to 200 along each axis.
        floor_.emplace(ground);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        floor_.reset();
        GizmoPullChain_SetStrengthHook(nullptr);
        self = nullptr;
    }
    GizmoPullChainManager* Chains() { return static_cast<GizmoPullChainManager*>(GizmoSys_GetManager(sys, kTypeChain)); }
    GizmoPullChain* Make(float x, uint16_t angleY = 0, uint32_t chainFlags = 0)
    {
        auto* c = static_cast<GizmoPullChain*>(GizmoManager::CreateGizmo(Chains(), &world, nullptr, 0, 0));
        c->position[0] = x;
        c->position[1] = 3.0f;
        c->angleY = angleY;
        c->chainFlags = chainFlags;
        c->Reset(&world);
        return c;
    }
    // The piece plays an animation of its own: frames long, at the speed, placed at the translation
    // (its start, as a special made over an animated object takes its base for the start).
    static SceneObjectAnim* Animate(KuboSpecial* piece, int32_t frames, float speed, float x = 0.0f, float y = 0.0f)
    {
        auto* anim = new SceneObjectAnim;
        anim->owner = piece->object;
        anim->frameCount = frames;
        anim->speed = speed;
        anim->matrix[12] = x;
        anim->matrix[13] = y;
        piece->object->anim = anim;
        std::memcpy(piece->startMatrix, anim->matrix, sizeof piece->startMatrix);
        return anim;
    }
    float ground = 1.5f;
    std::optional<FloorScene> floor_;
    static inline PullChainTest* self = nullptr;
};

TEST_F(PullChainTest, ThePullerStandsBehindTheChainOnTheGround)
{
    // A floor through (0, 1.5, 0) rising toward +z: the marker leans with it.
    const float tilt = 0.25f;
    floor_.reset();
    floor_.emplace(ground, tilt);
    GizmoPullChain* c = Make(2.0f);
    EXPECT_NEAR(c->standPoint[0], 2.0f, 1e-6f);
    EXPECT_NEAR(c->standPoint[2], -kChainStandDistance, 1e-6f);
    EXPECT_NEAR(c->standPoint[1], 1.5f - kChainStandDistance * std::tan(tilt) + 0.01f, 1e-4f);
    const float up[3] = {0.0f, std::cos(tilt), -std::sin(tilt)};
    uint16_t a = 0, b = 0;
    Gizmo_NormalAngles(up, &a, &b);
    EXPECT_NE(a | b, 0);
    EXPECT_NEAR(c->groundAngleA, a, 2);
    EXPECT_NEAR(c->groundAngleB, b, 2);
    EXPECT_FLOAT_EQ(c->matrix[12], 2.0f);
    // A quarter turn puts the stand point off the chain's other side in x.
    GizmoPullChain* turned = Make(0.0f, 0x4000);
    EXPECT_NEAR(std::abs(turned->standPoint[0]), kChainStandDistance, 1e-5f);
    EXPECT_NEAR(turned->standPoint[2], 0.0f, 1e-5f);
    // No ground: the stand point says so and keeps the last marker angles.
    GizmoPullChain* air = Make(300.0f);
    EXPECT_EQ(air->standPoint[1], kChainNoGround);
    EXPECT_EQ(air->groundAngleA, 0);
}

TEST_F(PullChainTest, SpringingBackAndWhatADownChainSays)
{
    GizmoPullChain* c = Make(0.0f);
    c->chainFlags = kChainSpring | kChainDown | kChainDownGood;
    c->amount = 0.3f;
    Chains()->PostUpdate(&world, 1.0f / 30);
    EXPECT_NEAR(c->amount, 0.13f, 1e-6f);
    Chains()->PostUpdate(&world, 1.0f / 30);
    EXPECT_EQ(c->amount, 0.0f);
    EXPECT_FALSE(c->chainFlags & kChainSpring);
    // Not repeatable: it stays down.
    EXPECT_EQ(c->GetOutput(0, 0), 1u);
    EXPECT_EQ(c->GetOutput(1, 0), 1u);
    EXPECT_EQ(c->GetOutput(2, 0), 0u);
    EXPECT_STREQ(c->GetOutputName(1), "Down(Goodie)");
    EXPECT_EQ(c->GetOutputName(3), nullptr);
    c->SetActive(0);
    EXPECT_EQ(c->GetOutput(0, 0), 0u);
    EXPECT_EQ(c->GetOutput(0, 1), 1u);
    // A reset clears the down state of a chain that is not repeatable...
    c->Reset(&world);
    EXPECT_EQ(c->chainFlags & kChainDown, 0u);
    // ...and a repeatable one that is down keeps everything.
    c->chainFlags = kChainRepeatable | kChainDown | kChainDownBad | kChainInUse;
    c->Reset(&world);
    EXPECT_EQ(c->chainFlags, kChainRepeatable | kChainDown | kChainDownBad | kChainInUse);
    EXPECT_EQ(c->GetOutput(1, 0), 0u);
    EXPECT_EQ(c->GetOutput(2, 0), 1u);
    // Springing back to 0 makes a repeatable chain free again.
    c->chainFlags = kChainRepeatable | kChainSpring | kChainInUse | kChainDown | kChainDownBad;
    c->amount = 0.01f;
    Chains()->PostUpdate(&world, 1.0f / 30);
    EXPECT_EQ(c->chainFlags, kChainRepeatable | kChainSpring);
    Chains()->PostUpdate(&world, 1.0f / 30);
    EXPECT_EQ(c->chainFlags, kChainRepeatable);
}

TEST_F(PullChainTest, TheMarkerFadesWhileInUseAndTheHoldCountsFrames)
{
    GizmoPullChain* c = Make(0.0f);
    // The chain animation's object plays at half speed.
    LitDrawScene scene;
    KuboSpecial* chain4 = scene.Piece();
    Animate(chain4, 20, 0.5f);
    Chains()->objects[kChain4] = chain4;
    Chains()->PostUpdate(&world, 0.1f);
    EXPECT_NEAR(c->markerAlpha, 0.4f, 1e-6f);
    c->chainFlags |= kChainInUse | kChainHold;
    Chains()->PostUpdate(&world, 0.05f);
    EXPECT_NEAR(c->markerAlpha, 0.2f, 1e-6f);
    EXPECT_NEAR(c->amount, 0.5f * 0.05f * 30.0f, 1e-5f);
    Chains()->objects[kChain4] = nullptr;
}

// A chain hung on a level special goes where the special is, measured there.
TEST_F(PullChainTest, AChainOnASpecialFollowsItsPlace)
{
    LevelSpecials specials(world);
    KuboSpecial* const hook = specials.Add("hook");
    GizmoPullChain* c = Make(0.0f);
    c->special = hook;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4.0f, 1.0f, -2.0f, 1};
    hook->SetMatrix(m);
    Chains()->PostUpdate(&world, 0.0f);
    EXPECT_FLOAT_EQ(c->position[0], 4.0f);
    EXPECT_FLOAT_EQ(c->position[1], 1.0f);
    EXPECT_FLOAT_EQ(c->position[2], -2.0f);
}

TEST_F(PullChainTest, SectionsProgressAndClones)
{
    LevelSpecials specials(world);
    KuboSpecial* const door = specials.Add("door");
    Giz v1;
    v1.str("old").vec(1, 2, 3).i16(0x100).i8(1).i8(0).i8(1).str("door");
    v1.i32(1).i32(0); // the common record of file version 3: flag word and user value
    Giz section;
    section.i32(1).i32(1).raw(v1.bytes.data(), v1.bytes.size());
    Giz file;
    file.i32(3).section("PullChain", section).i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    auto* c = dynamic_cast<GizmoPullChain*>(Chains()->gizmos.Last());
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "old");
    EXPECT_FLOAT_EQ(c->position[1], 2.0f);
    EXPECT_EQ(c->angleY, 0x100);
    EXPECT_EQ(c->chainFlags, kChainRepeatable | kChainRemeasure);
    EXPECT_EQ(c->special, door);

    // Progress: active, visible and down per chain.
    GizmoPullChain* other = Make(5.0f);
    other->chainFlags |= kChainDown;
    c->SetVisible(0);
    GizmoProgress* progress = Chains()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Chains()->SaveProgress(&world, progress);
    other->chainFlags = 0;
    c->SetVisible(1);
    Chains()->LoadProgress(&world, progress);
    EXPECT_TRUE(other->chainFlags & kChainDown);
    EXPECT_FALSE(c->flags & kGizmoVisible);
    GizmoPullChain_SetProgressDefaults(&world, progress);
    EXPECT_EQ(progress->items[2]->GetBit(1), 0);
    EXPECT_EQ(progress->items[0]->GetBit(1), 1);
    delete progress;

    // A clone keeps the repeatable and re-measure flags, not the marker flag nor the special.
    c->chainFlags |= kChainNoMarker;
    const float at[3] = {7.0f, 0.0f, 0.0f};
    auto* copy = static_cast<GizmoPullChain*>(Chains()->CloneGizmo(&world, c, at, 0, 0x2000, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->chainFlags, kChainRepeatable | kChainRemeasure);
    EXPECT_EQ(copy->special, nullptr);
    EXPECT_EQ(copy->angleY, 0x2000);
    EXPECT_FLOAT_EQ(copy->matrix[12], 7.0f);
    EXPECT_EQ(Chains()->CloneGizmo(nullptr, c, at, 0, 0, 0, 0), nullptr);
}

// The shared objects are the level's specials of their names, drawn lit; the chain's three
// links are posed by their animations (20 frames, lifted 0.25, their x offset dropped).
TEST_F(PullChainTest, DrawingPlacesTheSharedObjectsAtTheHandle)
{
    LevelSpecialList specials(world);
    LitDrawScene scene;
    const char* const names[kChainObjects] = {"ChainBase", "Chain4", "Chain1", "Chain2", "Chain3"};
    KuboSpecial* pieces[kChainObjects];
    for (int i = 0; i < kChainObjects; ++i)
        pieces[i] = scene.Piece(specials, names[i]);
    for (ChainObject o : {kChain2, kChain3, kChain4})
        Animate(pieces[o], 20, 1.0f, 9.0f, 0.25f);
    GizmoPullChain* c = Make(1.0f);
    Chains()->Draw(&world, 0.0f); // the shared objects are not found yet
    EXPECT_TRUE(scene.Draws().empty());
    Chains()->EndLoad(&world);
    for (int i = 0; i < kChainObjects; ++i)
        EXPECT_EQ(Chains()->objects[i], pieces[i]) << names[i];
    c->chainFlags = kChainPull | kChainInUse;
    c->amount = 0.5f;
    Chains()->Draw(&world, 0.0f);
    const std::vector<LitDraw> drawn = scene.Draws();
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].piece, kChainBase);
    EXPECT_FLOAT_EQ(drawn[0].at[0], 1.0f);
    EXPECT_FLOAT_EQ(drawn[0].at[1], 3.0f);
    EXPECT_EQ(drawn[1].piece, kChain1);
    EXPECT_FLOAT_EQ(drawn[1].at[2], -0.2f); // the handle pulled 0.4 x amount toward the puller
    EXPECT_EQ((std::vector<int32_t>{drawn[2].piece, drawn[3].piece, drawn[4].piece}),
              (std::vector<int32_t>{kChain2, kChain3, kChain4}));
    for (size_t k = 2; k < 5; ++k) {
        EXPECT_FLOAT_EQ(drawn[k].at[0], 1.0f) << "the link's x offset is dropped";
        EXPECT_FLOAT_EQ(drawn[k].at[1], 3.25f) << "posed at the handle, lifted as its start placement";
        EXPECT_FLOAT_EQ(drawn[k].at[2], -0.2f);
    }
    // Holding, the chain animation is held within its frames.
    scene.Clear();
    c->chainFlags = kChainHold | kChainInUse;
    pieces[kChain4]->object->anim->time = 25.0f;
    Chains()->Draw(&world, 0.0f);
    EXPECT_EQ(scene.Draws().size(), 5u);
    EXPECT_FLOAT_EQ(pieces[kChain4]->GetAnimTime(), 20.0f);
    EXPECT_FLOAT_EQ(scene.Draws()[1].at[2], 0.0f) << "a held handle hangs where the chain is";
}

TEST_F(PullChainTest, TheStrengthHintsLookAtFreeChainsWithAPlayerAtTheStandPoint)
{
    GizmoPullChain* c = Make(0.0f);
    // A player at the stand point.
    CharacterInstance* const keptSlot = PlayerSlots[0];
    CharacterInstance player;
    player.stateFlags = kCharPlayerControlled;
    std::memcpy(player.centre, c->standPoint, sizeof player.centre);
    PlayerSlots[0] = &player;
    EXPECT_EQ(GizmoPullChain_StrengthHintDue(&world, 6), 1); // strong without a hook
    EXPECT_EQ(GizmoPullChain_StrengthHintDue(&world, 7), 0);
    GizmoPullChain_SetStrengthHook([](WorldInfo*, void*) { return 0; });
    EXPECT_EQ(GizmoPullChain_StrengthHintDue(&world, 7), 1);
    c->chainFlags |= kChainInUse;
    EXPECT_EQ(GizmoPullChain_StrengthHintDue(&world, 7), 0);
    c->chainFlags = kChainInUse | kChainHold;
    GizmoPullChain_ReleaseChain(c);
    EXPECT_EQ(c->chainFlags, 0u);
    c->chainFlags = kChainInUse | kChainDown;
    GizmoPullChain_ReleaseChain(c);
    EXPECT_EQ(c->chainFlags, kChainInUse | kChainDown);
    // A player farther than 0.4 from the stand point is no reason for a hint.
    c->chainFlags = 0;
    player.centre[0] += 0.5f;
    EXPECT_EQ(GizmoPullChain_StrengthHintDue(&world, 7), 0);
    PlayerSlots[0] = keptSlot;
}
} // namespace

namespace {
// The pullers are characters of a type whose model has the grab, pull and
// give-up animations, a second each; the chain they use is the one their own
// use record asks for.
class PullingTest : public PullChainTest {
public:
    void SetUp() override
    {
        PullChainTest::SetUp();
        sound.Start({"PullChain_Drop"});
        savedCharacter_ = gPullChainCharacter;
        gPullChainCharacter = PullChainCharacterHooks{};
        types_.emplace();
        for (int32_t anim : {kGrab, kPull, kFail})
            types_->Add(anim, 1.0f);
    }
    void TearDown() override
    {
        characters_.clear();
        types_.reset();
        gPullChainCharacter = savedCharacter_;
        sound.Stop();
        PullChainTest::TearDown();
    }
    ChainPuller Puller(GizmoPullChain* chain)
    {
        CharacterInstance& character = characters_.emplace_back();
        types_->Give(&character);
        ChainPuller c;
        c.character = &character;
        std::memcpy(c.searchPoint, chain->standPoint, sizeof c.searchPoint);
        std::memcpy(c.position, chain->standPoint, sizeof c.position);
        c.playerControlled = true;
        c.inputRequest = 1;
        c.padPressed = 0x20;
        return c;
    }
    static CharacterInstance* Of(const ChainPuller& c) { return static_cast<CharacterInstance*>(c.character); }
    // The chain the puller's use record asks for.
    static void* Used(const ChainPuller& c) { return Of(c)->typeBlock.useLink.requestedObject; }
    // The puller's animation controller plays its action's animation at the frame.
    static void Plays(ChainPuller& c, float frame)
    {
        Of(c)->animation.current = static_cast<int16_t>(c.actionAnim);
        Of(c)->animation.frame = frame;
    }
    // Runs the action and its movement for some time, moving the character as told.
    void Run(ChainPuller& c, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f / 30) {
            Character_PullChainUpdate(&world, &c, 1.0f / 30);
            if (c.actionId != 123)
                return;
            PullChainAction_Move(&world, &c);
            for (int i : {0, 2})
                c.position[i] += c.moveVelocity[i] / 30.0f;
        }
    }
    static constexpr int32_t kGrab = 193, kPull = 196, kFail = 197;
    SoundRig sound;
    std::optional<actiontest::TypeAnims> types_;
    std::deque<CharacterInstance> characters_;

private:
    PullChainCharacterHooks savedCharacter_{};
};

TEST_F(PullingTest, AStrongPullerHaulsTheChainDown)
{
    GizmoPullChain* chain = Make(0.0f);
    ChainPuller c = Puller(chain);
    Character_PullChainUpdate(&world, &c, 1.0f / 30); // found and recorded
    EXPECT_EQ(c.actionId, 123);
    EXPECT_EQ(c.actionObject, chain);
    EXPECT_EQ(chain->chainFlags & (kChainInUse | kChainGrab), kChainInUse | kChainGrab);
    Plays(c, 11.0f);
    Character_PullChainUpdate(&world, &c, 1.0f / 30);
    EXPECT_FALSE(chain->chainFlags & kChainHold) << "the grab holds from its twelfth frame";
    Plays(c, 12.0f);
    Character_PullChainUpdate(&world, &c, 1.0f / 30);
    EXPECT_TRUE(chain->chainFlags & kChainHold);
    Run(c, 1.0f); // the grab animation runs out: pulling
    ASSERT_TRUE(chain->chainFlags & kChainPull);
    EXPECT_EQ(c.actionAnim, 196);
    Run(c, 0.9f);
    // The amount is the walk back from the stand point over 0.4; the target is 0.4 behind.
    const float back = std::abs(c.position[2] - chain->standPoint[2]);
    EXPECT_NEAR(chain->amount, back / 0.4f, 1e-4f);
    EXPECT_GT(chain->amount, 0.9f);
    EXPECT_EQ(sound.Voices("PullChain_Drop"), 0);
    Run(c, 0.5f);
    EXPECT_EQ(c.actionId, -1);
    EXPECT_EQ(sound.Voices("PullChain_Drop"), 1); // the chain drops with its sound
    EXPECT_EQ(chain->chainFlags & (kChainDown | kChainDownGood | kChainDownBad), kChainDown | kChainDownGood);
    EXPECT_TRUE(chain->chainFlags & kChainSpring);
    // A chain that is down (or in use) is never found again.
    ChainPuller again = Puller(chain);
    Character_PullChainUpdate(&world, &again, 1.0f / 30);
    EXPECT_EQ(again.actionId, -1);
}

TEST_F(PullingTest, AWeakPullerBacksUpALittleAndLetsGo)
{
    GizmoPullChain* chain = Make(0.0f, 0, kChainRepeatable);
    GizmoPullChain_SetStrengthHook([](WorldInfo*, void*) { return 0; });
    ChainPuller c = Puller(chain);
    c.typeFlags = 0x4;
    Character_PullChainUpdate(&world, &c, 1.0f / 30);
    ASSERT_EQ(c.actionId, 123);
    Run(c, 1.1f); // the grab runs out and ends in the pull (the grab animation's end test)
    ASSERT_TRUE(chain->chainFlags & kChainPull);
    float furthest = 0.0f;
    for (int i = 0; i < 70 && (chain->chainFlags & kChainPull); ++i) {
        Run(c, 1.0f / 30);
        furthest = std::fmax(furthest, std::abs(c.position[2] - chain->standPoint[2]));
    }
    // The give-up: springing back with the drop sound, still in use, the repeatable flag kept.
    EXPECT_EQ(c.actionAnim, 197);
    EXPECT_EQ(sound.Voices("PullChain_Drop"), 1);
    EXPECT_LE(c.actionPeak, 0.3f + 1e-6f);
    EXPECT_LE(furthest, 0.4f * 0.3f + 1e-3f);
    EXPECT_EQ(chain->chainFlags & (kChainInUse | kChainSpring | kChainRepeatable),
              kChainInUse | kChainSpring | kChainRepeatable);
    Run(c, 1.5f); // the fail animation runs out: let go
    EXPECT_EQ(c.actionId, -1);
    EXPECT_TRUE(chain->chainFlags & kChainReleased);
    EXPECT_FALSE(chain->chainFlags & kChainDown);
}

TEST_F(PullingTest, WhatStartsNothing)
{
    GizmoPullChain* chain = Make(0.0f);
    ChainPuller busy = Puller(chain);
    busy.actionId = 5; // doing something else
    Character_PullChainUpdate(&world, &busy, 1.0f / 30);
    EXPECT_EQ(busy.actionId, 5);
    types_->Remove(kGrab); // a model without the grab
    ChainPuller plain = Puller(chain);
    Character_PullChainUpdate(&world, &plain, 1.0f / 30);
    EXPECT_EQ(plain.actionId, -1);
    EXPECT_EQ(Used(plain), nullptr);
    types_->Add(kGrab, 1.0f);
    // No drop button: recorded as the use candidate, not started.
    ChainPuller waiting = Puller(chain);
    waiting.padPressed = 0;
    Character_PullChainUpdate(&world, &waiting, 1.0f / 30);
    EXPECT_EQ(waiting.actionId, -1);
    EXPECT_EQ(Used(waiting), chain);
    // A chain on a spot without ground is never found.
    GizmoPullChain* air = Make(300.0f);
    ChainPuller far = Puller(air);
    far.searchPoint[1] = 0.0f;
    chain->SetActive(0);
    Character_PullChainUpdate(&world, &far, 1.0f / 30);
    EXPECT_EQ(far.actionId, -1);
    EXPECT_EQ(Used(far), nullptr);
}
} // namespace
